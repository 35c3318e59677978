// A decode the user no longer waits for holds nothing up: stepping on shows the next picture at
// once, and quitting ends the program, while the decode is still under way.

#include "heldpicture.h"
#include "windowfixture.h"

#include "convert/convertdlg.h"
#include "platform/detachedthreads.h"
#include "saveas/saveoptiondlg.h"
#include "viewer/imageviewer.h"

#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace windowfixture;

namespace {

QColor centre(const ImageViewer *viewer)
{
    const QImage image = viewer->get_current_pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Starts the program on `picture` with its own home (and shared temporary folder, when given),
// seeing the held reader.
void startProgram(QProcess &p, const QString &home, const QString &picture,
                  const QString &tempDir = QString())
{
    QProcessEnvironment env = testsupport::programEnvironment(home);
    env.insert("QT_PLUGIN_PATH", VEMLARIX_TEST_PLUGINS);
    if (!tempDir.isEmpty())
        env.insert("TMPDIR", tempDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(VEMLARIX_PROGRAM), {picture});
}

} // namespace

class TestQuitDuringDecode : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qApp->setQuitOnLastWindowClosed(false);
        heldpicture::usePlugin();
    }

    void init() { forgetSettings(); }

    // The quick way out, taken while a decode still runs, after the save options and the batch
    // convert preview made their private folders (the save options keep a full copy of the
    // picture there): the folders go with the program. Run in a child process, which ends there.
    void quickExitRemovesPrivateFolders()
    {
        int fds[2];
        QVERIFY(::pipe(fds) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(fds[0]);
            QByteArray paths;
            for (const QString &dir : {SaveOptionDlg::preview_folder(), ConvertDlg::previewFolder()}) {
                QFile copy(dir + "/picture.jpg");
                if (!dir.isEmpty() && copy.open(QIODevice::WriteOnly) && copy.write("a picture") > 0)
                    paths += QFile::encodeName(dir) + '\n';
                copy.close();
            }
            (void)!::write(fds[1], paths.constData(), size_t(paths.size()));
            ::close(fds[1]);
            detachedthreads::exitNow(0);
        }
        ::close(fds[1]);
        QByteArray paths;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            paths.append(buffer, int(n));
        ::close(fds[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        const QList<QByteArray> made = paths.trimmed().split('\n');
        QCOMPARE(made.size(), 2);
        for (const QByteArray &dir : made) {
            QVERIFY2(QFileInfo(QFile::decodeName(dir)).fileName().startsWith("vemlarix-"), dir.constData());
            QVERIFY2(!QFileInfo::exists(QFile::decodeName(dir)), dir.constData());
        }
    }

    // A start after a crash: the private folders of runs that are gone are swept; those of a run
    // still alive and anything not named as ours stay.
    void startSweepsDeadRunsFolders()
    {
        QTemporaryDir home, shared;
        const QString dead = shared.filePath("vemlarix-4194305-Ab12Cd");
        const QString alive =
            shared.filePath(QStringLiteral("vemlarix-%1-Ef34Gh").arg(QCoreApplication::applicationPid()));
        const QStringList others{shared.filePath("vemlarix-notours"),
                                 shared.filePath("other-4194305-Ab12Cd")};
        for (const QString &dir : QStringList{dead, alive} + others) {
            QVERIFY(QDir().mkpath(dir));
            QFile f(dir + "/picture.jpg");
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("a picture") > 0);
        }
        // A thumbnail write cut short by a kill long ago, and one of a run that may be under way.
        const QString thumbs = home.path() + "/.local/share/Vemlarix/thumbnails";
        const QString staleThumb = thumbs + "/0123456789abcdef0123456789abcdef.png.1a2b3c4d.tmp";
        const QString freshThumb = thumbs + "/fedcba9876543210fedcba9876543210.png.5e6f7a8b.tmp";
        QVERIFY(QDir().mkpath(thumbs));
        for (const QString &file : {staleThumb, freshThumb}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("png") > 0);
        }
        const time_t then = time(nullptr) - 2 * 3600;
        const utimbuf times{then, then};
        QVERIFY(::utime(QFile::encodeName(staleThumb).constData(), &times) == 0);
        const QString dir = tmp.filePath("sweep");
        QVERIFY(QDir().mkpath(dir));
        heldpicture::Hold hold(tmp.filePath("hold-sweep"));
        QVERIFY(heldpicture::write(dir + "/m.dds", QSize(400, 300), hold, 1));
        QProcess p;
        startProgram(p, home.path(), dir + "/m.dds", shared.path());
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 20000);
        hold.release();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(QFileInfo::exists(alive + "/picture.jpg"));
        for (const QString &other : others)
            QVERIFY2(QFileInfo::exists(other + "/picture.jpg"), qPrintable(other));
        QVERIFY(!QFileInfo::exists(staleThumb));
        QVERIFY(QFileInfo::exists(freshThumb));
        // And the run itself left none of its own.
        QCOMPARE(QDir(shared.path()).entryList({"vemlarix-*"}, QDir::Dirs).size(), 2);
    }

    void steppingOnLeavesTheDecodeBehind_data()
    {
        QTest::addColumn<QStringList>("pictures");
        // Opening a.png reads the held picture ahead: the step waits on the read-ahead's decode.
        QTest::newRow("decoding ahead") << QStringList{"a.png", "m.dds", "z.png"};
        // b.png is read ahead instead: the held picture is decoded when it is asked for.
        QTest::newRow("decoding when shown") << QStringList{"a.png", "b.png", "m.dds", "z.png"};
    }

    void steppingOnLeavesTheDecodeBehind()
    {
        QFETCH(QStringList, pictures);
        QStringList plain = pictures;
        plain.removeAll("m.dds");
        // The window first, so that a failure lets the held reads go before the window waits for them.
        auto w = startWindow();
        const QString dir = makeFolder(tmp, files(plain));
        heldpicture::Hold hold(tmp.filePath(QStringLiteral("hold-%1").arg(QTest::currentDataTag())));
        QVERIFY(heldpicture::write(dir + "/m.dds", QSize(4000, 3000), hold));
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->image_viewer[0];
        QTRY_COMPARE(v->get_current_fn(), QString("a.png"));

        // The user steps on to z.png while m.dds is still being read.
        bool stepped = false;
        QTimer::singleShot(0, w.get(), [&] {
            selectNames(w.get(), {"z.png"});
            stepped = v->get_current_fn() == "z.png";
        });
        selectNames(w.get(), {"m.dds"});
        QVERIFY(stepped);
        QCOMPARE(v->get_current_fn(), QString("z.png"));
        QCOMPARE(selectedNames(w.get()), QStringList{"z.png"});
        QVERIFY(!v->get_current_pixmap().isNull());
        QVERIFY(centre(v) != QColor(Qt::darkCyan));
        QTRY_VERIFY(hold.started() >= 1);
        QVERIFY(hold.held());
        QCOMPARE(hold.ended(), 0);

        // When the held read ends, its picture is dropped: z.png stays on screen.
        hold.release();
        QTRY_COMPARE(hold.ended(), hold.started());
        QTRY_VERIFY(w->readAhead->waiting() == 0);
        w->readAhead->wait_idle();
        QCoreApplication::processEvents();
        QCOMPARE(v->get_current_fn(), QString("z.png"));
        QVERIFY(centre(v) != QColor(Qt::darkCyan));
        QVERIFY(!v->is_unreadable());

        // Shown once more, the held picture is read and shown.
        selectNames(w.get(), {"m.dds"});
        QTRY_COMPARE(v->get_current_fn(), QString("m.dds"));
        QCOMPARE(centre(v), QColor(Qt::darkCyan));
    }

    // Closing the window while the viewer waits for a picture: the window's close writes what it
    // keeps, and the application's quit ends the wait at once, the read still held.
    void quittingWhileTheViewerWaits()
    {
        auto w = startWindow();
        const QString dir = makeFolder(tmp, files({"a.png"}));
        heldpicture::Hold hold(tmp.filePath("hold-close"));
        QVERIFY(heldpicture::write(dir + "/m.dds", QSize(4000, 3000), hold));
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->image_viewer[0];
        QTRY_COMPARE(v->get_current_fn(), QString("a.png"));
        const QColor shown = centre(v);

        bool closed = false;
        QTimer::singleShot(0, w.get(), [&] {
            closed = w->close();
            QCoreApplication::quit(); // what closing the last window does in the program
        });
        windowtest::selectRows(w.get(), {windowfixture::tableRow(w, "m.dds")}, false);
        QTRY_VERIFY(closed);
        QVERIFY(hold.held());
        QCOMPARE(hold.ended(), 0);
        // Nothing of the held picture was shown: the viewer still waits for it.
        QVERIFY(v->is_load_pending());
        QCOMPARE(centre(v), shown);
        const QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva"));
        QCOMPARE(settings.value("current_dir_SE").toString(), dir);
        QVERIFY(stored(dir).contains("m.dds"));
        hold.release();
        QTRY_COMPARE(hold.ended(), hold.started());
        settle();
    }

    // The program quits (File > Exit, triggered by the held reader once the reads are held) while
    // the picture it was started with and its thumbnail are both still being read.
    void quittingDuringADecodeEndsTheProgram()
    {
        QTemporaryDir home;
        const QString dir = tmp.filePath("quit");
        QVERIFY(QDir().mkpath(dir));
        heldpicture::Hold hold(tmp.filePath("hold-quit"));
        QVERIFY(heldpicture::write(dir + "/m.dds", QSize(4000, 3000), hold, 2));
        QProcess p;
        startProgram(p, home.path(), dir + "/m.dds");
        QVERIFY(p.waitForStarted());

        QTRY_VERIFY_WITH_TIMEOUT(p.state() == QProcess::NotRunning, 20000);
        const bool stillHeld = hold.held();
        const int started = hold.started();
        hold.release();
        QVERIFY(started >= 2);
        QVERIFY(stillHeld);
        QCOMPARE(hold.ended(), 0);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);

        // What quitting writes is written: the settings and the folder's information file.
        const QSettings settings(home.path() + "/.config/turvanelo/turva.conf", QSettings::IniFormat);
        QCOMPARE(settings.value("current_dir_SE").toString(), dir);
        QVERIFY(QFile::exists(dir + "/.showInfo.lji"));
        QVERIFY(stored(dir).contains("m.dds"));
    }
};

VEMLARIX_TEST_MAIN(TestQuitDuringDecode)
#include "tst_quitduringdecode.moc"
