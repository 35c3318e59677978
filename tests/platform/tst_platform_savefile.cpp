#include "testsupport.h"

#include "platform/savefile.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

// The one atomic-rewrite path that the information files, data files, thumbnails and JPEG edits
// share.
class TestSaveFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    static QByteArray contents(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    void replacesContentsAndKeepsPermissions()
    {
        const QString p = path("keep.dat");
        QVERIFY(platform::saveFile(p, QByteArray("old")));
        QVERIFY(QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(platform::saveFile(p, QByteArray("new contents")));
        QCOMPARE(contents(p), QByteArray("new contents"));
        QCOMPARE(QFile::permissions(p) & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions(QFile::ReadGroup));
    }

    void cancelledWriteLeavesOldFile()
    {
        const QString p = path("cancel.dat");
        QVERIFY(platform::saveFile(p, QByteArray("whole")));
        QVERIFY(!platform::saveFile(p, [](QIODevice &d) { return d.write("par") == 3 && false; }));
        QCOMPARE(contents(p), QByteArray("whole"));
        QVERIFY(!entries().filter(QStringLiteral("cancel.dat.")).size());
    }

    // A write that fails only when the last buffer is flushed (here: a file-size limit, which
    // holds even for root) must not replace the old file with a truncated one.
    void failedFinalFlushLeavesOldFile()
    {
        const QString p = path("full.dat");
        const QByteArray old(100, 'o');
        QVERIFY(platform::saveFile(p, old));
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Small writes stay in the device's buffer until the flush.
        const bool ok = platform::saveFile(p, [](QIODevice &d) {
            for (int i = 0; i < 100; ++i)
                if (d.write("0123456789") != 10)
                    return false;
            return true;
        });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!ok);
        QCOMPARE(contents(p), old);
        QCOMPARE(entries().filter(QStringLiteral("full.dat")), QStringList{QStringLiteral("full.dat")});
    }

    void missingFolderFails()
    {
        QString error;
        QVERIFY(!platform::saveFile(path("no/such/folder/x.dat"), QByteArray("x"), &error));
        QVERIFY(!error.isEmpty());
    }
};

VEMLARIX_TEST_MAIN(TestSaveFile)
#include "tst_platform_savefile.moc"
