/*
 * Drives three tools of the main window from the outside: the subfolder size window, the music
 * page of the preferences dialog and the GIF player. One temporary folder is filled before the
 * first test and shared by them all: a six-frame GIF, a one-frame GIF and a subfolder with 3000
 * bytes. Each test starts its own window, triggers the action or calls the window's method, and
 * then reads the members of the widgets behind it. Measuring a folder and showing a picture finish
 * later, so the tests wait for a signal or a shown path before they compare.
 */
#include "gifwriter.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "windowfixture.h"
#include "prefs/movieplayer.h"
#include "prefs/preferencedlg.h"
#include "prefs/subdirsizewidget.h"
#include "viewer/imageviewer.h"
#include "widgets/udtablewidget.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {
using windowtest::startWindow;

bool writeFile(const QString &path, const QByteArray &data)
{
    // A short write counts as failure too, and QFile closes itself on return, so the data is out
    // before a test reads it.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace

class TestMainWindowTools : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("pics/sub"));
        QVERIFY(writeFile(tmp.filePath("pics/moving.gif"), gifwriter::counting(QSize(40, 30), 6)));
        QVERIFY(writeFile(tmp.filePath("pics/still.gif"), gifwriter::counting(QSize(40, 30), 1)));
        QVERIFY(writeFile(tmp.filePath("pics/sub/data.bin"), QByteArray(3000, 'x')));
    }

    void sizeOfSubfoldersOpensTheWindow()
    {
        auto w = startWindow();
        QVERIFY(w->subDirSizeWidget);
        QVERIFY(w->menuTools->actions().contains(w->actionSize_of_Subfolders));
        QCOMPARE(w->actionSize_of_Subfolders->text(), QStringLiteral("Size of Subfolders..."));
        QVERIFY(windowfixture::openFolder(w, tmp.filePath("pics")));
        QSignalSpy spy(w->subDirSizeWidget, &SubDirSizeWidget::measured);
        w->actionSize_of_Subfolders->trigger();
        QVERIFY(w->subDirSizeWidget->isVisible());
        QCOMPARE(w->subDirSizeWidget->dirdn, windowfixture::shownFolder(w));
        // A window of its own, named and standing over the main window's middle.
        QCOMPARE(w->subDirSizeWidget->windowTitle(), QStringLiteral("Size of Subfolders"));
        const QPoint offset = w->subDirSizeWidget->frameGeometry().center() - w->frameGeometry().center();
        // Centres are whole pixels, so odd and even window sizes can differ by a pixel on each
        // axis: 1 + 1 = 2 still passes.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
        QVERIFY(spy.wait(10000));
        QVERIFY(w->subDirSizeWidget->hash.contains(windowfixture::shownFolder(w)));
        // The last pair of the folder's entry holds 3000, the size of sub/data.bin; the two GIFs
        // lying directly in pics do not add to it.
        QCOMPARE(w->subDirSizeWidget->hash.value(windowfixture::shownFolder(w)).last().second, qint64(3000));
        // Once more: from the cache.
        w->actionSize_of_Subfolders->trigger();
        QVERIFY(!w->subDirSizeWidget->isRunning());
    }

    void preferencesBuildTheMusicPage()
    {
        auto w = startWindow();
        QVERIFY(!w->preferenceDlg->tableWidget_mp3s);
        // The timer dies with the dialog, so it cannot outlive the window.
        auto *dlg = w->preferenceDlg;
        // Queued before the trigger, because a dialog that runs its own event loop would otherwise
        // block the test with nobody to close it.
        QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
        w->actionPreference->trigger();
        QCoreApplication::processEvents();
        QVERIFY(w->preferenceDlg->tableWidget_mp3s);
        QVERIFY(w->preferenceDlg->player);
    }

    void gifAnimationFollowsTheViewer()
    {
        auto w = startWindow();
        QCOMPARE(w->gif_frame_count(tmp.filePath("pics/moving.gif")), 6);
        QCOMPARE(w->gif_frame_count(tmp.filePath("pics/still.gif")), 1);
        QVERIFY(w->moviePlayer);
        // Counting leaves the file free.
        QVERIFY(w->moviePlayer->get_dirfn().isEmpty());

        w->open_dirfn(tmp.filePath("pics/moving.gif"));
        QVERIFY(QTest::qWaitFor([&] {
            return w->current_viewer && windowfixture::shownPath(w).endsWith("moving.gif");
        }, 5000));
        // Acts on the picture now shown, hence the wait above: called too early it would see the
        // previous picture or no viewer.
        w->show_gif_animation();
        QVERIFY(w->moviePlayer->isVisible());
        QCOMPARE(w->moviePlayer->movie->state(), QMovie::Running);

        w->open_dirfn(tmp.filePath("pics/still.gif"));
        QVERIFY(QTest::qWaitFor([&] {
            return w->current_viewer && windowfixture::shownPath(w).endsWith("still.gif");
        }, 5000));
        // The player is still open from moving.gif here, so a picture with one frame has to hide
        // it, not merely fail to open it.
        w->show_gif_animation();
        QVERIFY(!w->moviePlayer->isVisible());

        // Leaving the folder hides and empties the player.
        w->open_dirfn(tmp.filePath("pics/moving.gif"));
        QVERIFY(QTest::qWaitFor([&] {
            return w->current_viewer && windowfixture::shownPath(w).endsWith("moving.gif");
        }, 5000));
        w->show_gif_animation();
        QVERIFY(w->moviePlayer->isVisible());
        QVERIFY(windowfixture::openFolder(w, tmp.filePath("pics/sub")));
        QVERIFY(!w->moviePlayer->isVisible());
        QVERIFY(w->moviePlayer->get_dirfn().isEmpty());
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowTools)
#include "tst_mainwindow_tools.moc"
