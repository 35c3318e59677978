#include "buildtreehelper.h"

#include "imageformats/psdimageioplugin.h"
#include "imageformats/rawimageioplugin.h"
#include "syntheticfiles.h"

#include <QFile>
#include <QImageReader>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

// Our readers are plugins linked into the program; Qt makes a linked plugin's object on its first
// use, without a lock. Two thumbnail workers meeting the first PSD or camera-raw file of a run at
// once could each make one, or one find none. This program reads nothing before its test runs, as
// a program just started: keep it to that one test.
class TestReaderThreads : public QObject
{
    Q_OBJECT

private slots:
    // Two workers are the first to read a PSD and a camera-raw file, at the same moment: both get
    // both pictures, and the readers they used were made on the main thread, before them.
    void firstReadsOnTwoWorkersAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        synthetic::Psd p;
        p.width = 40;
        p.height = 30;
        p.planes = QByteArray(40 * 30, char(200)) + QByteArray(40 * 30, char(40)) + QByteArray(40 * 30, char(10));
        synthetic::Dng d;
        for (int i = 0; i < d.width * d.height * d.samples; ++i)
            d.pixels.append(30000);
        // The build's camera-raw helper, as the other reader tests find it.
        testsupport::useBuildTreeRawHelper();
        const QString psd = dir.filePath("layers.psd"), raw = dir.filePath("camera.dng");
        for (const auto &file : {qMakePair(psd, synthetic::psd(p)), qMakePair(raw, synthetic::dng(d))}) {
            QFile f(file.first);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file.second) == file.second.size());
        }

        std::atomic_int waiting{2};
        QImage got[2][2];
        QString why[2][2];
        const auto worker = [&](int w) {
            // Both start reading together, as two workers handed a folder's first files do.
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            const QString first = w == 0 ? psd : raw, second = w == 0 ? raw : psd;
            for (int k = 0; k < 2; ++k) {
                QImageReader reader(k == 0 ? first : second);
                got[w][k] = reader.read();
                why[w][k] = reader.errorString();
            }
        };
        std::thread a(worker, 0), b(worker, 1);
        a.join();
        b.join();
        for (int w = 0; w < 2; ++w) {
            const int psdAt = w == 0 ? 0 : 1, rawAt = 1 - psdAt;
            const QImage &fromPsd = got[w][psdAt], &fromRaw = got[w][rawAt];
            QVERIFY2(!fromPsd.isNull(), qPrintable(why[w][psdAt]));
            QVERIFY2(!fromRaw.isNull(), qPrintable(why[w][rawAt]));
            QCOMPARE(fromPsd.size(), QSize(40, 30));
            QCOMPARE(QColor(fromPsd.pixel(20, 15)), QColor(200, 40, 10));
            QCOMPARE(fromRaw.size(), QSize(d.width, d.height));
        }

        int ours = 0;
        for (QObject *plugin : QPluginLoader::staticInstances()) {
            if (!qobject_cast<PsdImageIOPlugin *>(plugin) && !qobject_cast<RawImageIOPlugin *>(plugin))
                continue;
            ++ours;
            QVERIFY2(plugin->thread() == QCoreApplication::instance()->thread(), plugin->metaObject()->className());
        }
        QCOMPARE(ours, 2);
    }
};

QTEST_MAIN(TestReaderThreads)
#include "tst_readerthreads.moc"
