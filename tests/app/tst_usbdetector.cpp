// The removable-drive watcher: a change in the number of mounted volumes rebuilds the folder tree
// once, on the window's thread, and the watch thread ends with the window.

#include "../metadata/modalhelpers.h"
#include "../support/modalanswers.h"
#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "app/usbdetector.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "store/list_jpginfo_model.h"
#include "prefs/preferencedlg.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QThread>
#include <QTreeView>

#include <atomic>
#include <memory>

// The detect tests call UsbDetector directly on the test's thread with a made-up count. The window
// tests go through startWindow(), which puts a shared counter in place of the real one. A test
// "plugs in" a drive by storing another number there.
class TestUsbDetector : public QObject
{
    Q_OBJECT

    // Starts a window whose drive watch counts `volumes` instead of the machine's volumes, every
    // `pollMs` when given.
    std::unique_ptr<MainWindow> startWindow(std::shared_ptr<std::atomic<int>> volumes, int pollMs = 0)
    {
        windowfixture::settle();
        auto w = std::make_unique<MainWindow>();
        // The function holds its own copy of the shared pointer, so the counter lives at least as
        // long as the window's use of it, whatever the test lets go of first. It is atomic because
        // the watch thread may read it while the test stores a new count. It is set before init(),
        // so that the watch begins with the count 2 or 1 the test chose rather than the machine's.
        w->volume_counter = [volumes] { return volumes->load(); };
        // With 0 the window keeps its own interval, which threadEndsWithWindow() finds to be 3000
        // ms.
        if (pollMs > 0)
            w->volume_poll_ms = pollMs;
        w->show();
        w->init();
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    // Qt Test calls this slot after each test function and each data row, passed or failed.
    void cleanup() { windowfixture::forgetSettings(); }

    // The counts seen at successive polls, and how many of those polls report a change.
    void detect_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("polls");
        QTest::addColumn<int>("changes");
        QTest::newRow("steady") << 3 << QList<int>{3, 3, 3} << 0;
        QTest::newRow("one plugged in") << 3 << QList<int>{4} << 1;
        QTest::newRow("plugged in, then steady") << 3 << QList<int>{4, 4, 4} << 1;
        // 3 to 4 is a change, 4 to 4 is not, 4 to 3 is one again: two reports, though the last
        // count equals the first.
        QTest::newRow("plugged in and pulled out") << 3 << QList<int>{4, 4, 3} << 2;
        QTest::newRow("two changes in a row") << 3 << QList<int>{2, 5} << 2;
        // A drop to 0 counts like any other change, and the second 0 is steady.
        QTest::newRow("last drive pulled out") << 1 << QList<int>{0, 0} << 1;
    }
    void detect()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, polls);
        QFETCH(int, changes);
        int now = start;
        // The counter reads `now` by reference, so the loop below decides what the next detect()
        // sees. No thread and no timer take part.
        UsbDetector detector(start, [&now] { return now; });
        QSignalSpy spy(&detector, &UsbDetector::usbDetected_signal);
        for (int count : polls) {
            now = count;
            detector.detect();
            // The stored count must follow each poll, because the next poll is compared with it
            // and not with the start. With 2 then 5 after a start of 3, a stale 3 would still give
            // two reports, but 4, 4, 4 would give three instead of one.
            QCOMPARE(detector.drive_count.load(), count);
        }
        QCOMPARE(spy.count(), changes);
    }

    // Only what a user calls a drive counts: a mount of the system's own (a tmpfs, a snap's loop
    // device, a container's overlay, a bind mount) rebuilds nothing.
    void countsDrivesOnly_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("removable");
        QTest::addColumn<int>("changes");
        QTest::newRow("tmpfs") << "/run/user/1000/doc" << QByteArray("tmpfs") << QByteArray("tmpfs") << false << 0;
        QTest::newRow("snap loop device")
            << "/snap/core22/1380" << QByteArray("/dev/loop7") << QByteArray("squashfs") << false << 0;
        QTest::newRow("container overlay") << "/var/lib/docker/overlay2/4f1/merged" << QByteArray("overlay")
                                           << QByteArray("overlay") << false << 0;
        // An internal ext4 partition, not removable and outside the media folders: a device under
        // /dev is not enough to count.
        QTest::newRow("bind mount") << "/srv/pictures" << QByteArray("/dev/sda2") << QByteArray("ext4") << false
                                    << 0;
        QTest::newRow("proc in a chroot") << "/srv/chroot/proc" << QByteArray("proc") << QByteArray("proc")
                                          << false << 0;
        QTest::newRow("USB stick") << "/media/user/STICK" << QByteArray("/dev/sdb1") << QByteArray("vfat") << true
                                   << 1;
        // The system does not call this disk removable, yet it has to count.
        QTest::newRow("USB disk in the media folder")
            << "/run/media/user/DISK" << QByteArray("/dev/sdc1") << QByteArray("exfat") << false << 1;
        // Here it is the other way round: the mount point is an ordinary folder and the removable
        // flag is set.
        QTest::newRow("card mounted elsewhere")
            << "/mnt/card" << QByteArray("/dev/mmcblk0p1") << QByteArray("vfat") << true << 1;
        QTest::newRow("NFS share") << "/net/server/photos" << QByteArray("server:/photos") << QByteArray("nfs4")
                                   << false << 1;
        QTest::newRow("SMB share") << "/mnt/share" << QByteArray("//server/share") << QByteArray("cifs") << false
                                   << 1;
        // The root lies under /run/user/1000 like that of the tmpfs row, which expects no change,
        // so the mount point alone cannot settle the matter.
        QTest::newRow("phone") << "/run/user/1000/phone" << QByteArray("jmtpfs") << QByteArray("fuse.jmtpfs")
                               << false << 1;
        QTest::newRow("camera") << "/home/user/camera" << QByteArray("gphotofs") << QByteArray("fuse.gphotofs")
                                << false << 1;
    }
    void countsDrivesOnly()
    {
        QFETCH(QString, root);
        QFETCH(QByteArray, device);
        QFETCH(QByteArray, type);
        QFETCH(bool, removable);
        QFETCH(int, changes);
        // The list starts with a system disk, a tmpfs and a stick that is already in, so the row's
        // volume is added to a mixed set and not to an empty one.
        QList<UsbDetector::Volume> volumes = {
            {QStringLiteral("/"), "/dev/sda1", "ext4", false},
            {QStringLiteral("/dev/shm"), "tmpfs", "tmpfs", false},
            {QStringLiteral("/media/user/OLD"), "/dev/sdd1", "vfat", true},
        };
        // The start count and the later counts come from the same function over the same list, so
        // a difference can only come from the volume appended below. The counter holds a
        // reference, hence `volumes` is declared before the detector and outlives it.
        UsbDetector detector(UsbDetector::count_drives(volumes),
                             [&volumes] { return UsbDetector::count_drives(volumes); });
        QSignalSpy spy(&detector, &UsbDetector::usbDetected_signal);
        volumes.append({root, device, type, removable});
        detector.detect();
        QCOMPARE(spy.count(), changes);
        // And it going away again.
        volumes.removeLast();
        detector.detect();
        // The spy adds up both polls: a row with 1 change has 2 signals by now, a row with 0 still
        // has none.
        QCOMPARE(spy.count(), 2 * changes);
    }

    void countsMountedVolumes()
    {
        // Only the start count is passed, so detect() below uses the detector's default counter on
        // the real machine. No exact number can be expected here, just the bounds, and a drive
        // mounted during the test would upset the last check.
        UsbDetector detector(UsbDetector::count_volumes());
        QSignalSpy spy(&detector, &UsbDetector::usbDetected_signal);
        QVERIFY(detector.drive_count.load() >= 0);
        QVERIFY(detector.drive_count.load() <= QStorageInfo::mountedVolumes().size());
        detector.detect();
        QCOMPARE(spy.count(), 0);
    }

    // A drive that comes while the shown folder stays: the tree keeps its open folders, its scroll
    // and its current row, and the grid its scroll and current picture; the folder is not read again.
    void rebuildKeepsThePlace()
    {
        QTemporaryDir tmp;
        QStringList pictures;
        // The names run from p000.png to p239.png, with zeros in front so that sorting by name is
        // sorting by number. So many pictures, and the 80 folders below, overfill the grid and the
        // tree, since a view without a scroll range could not show a lost position.
        for (int i = 0; i < 240; ++i)
            pictures << QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'));
        const QString folder = windowfixture::makeFolder(tmp, windowfixture::files(pictures));
        for (int i = 0; i < 80; ++i)
            QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("side%1/inner").arg(i, 2, 10, QLatin1Char('0'))));
        auto volumes = std::make_shared<std::atomic<int>>(2);
        auto w = startWindow(volumes, 50);
        w->resize(1000, 700);
        QVERIFY(windowfixture::openFolder(w, folder));
        QTRY_COMPARE(windowfixture::shownFolder(w), folder);
        QVERIFY(w->centralGroupBox->isVisible());

        // The user walks down the grid and the tree.
        const QModelIndex picked = windowfixture::tableIndex(w, QStringLiteral("p187.png"));
        QVERIFY(picked.isValid());
        w->tableView->selectionModel()->setCurrentIndex(picked, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("p187.png"));
        QScrollBar *grid = w->iconView->verticalScrollBar();
        QTRY_VERIFY(grid->maximum() > 0);
        // The grid is moved to a third of its range, while the current picture p187 sits at about
        // three quarters of the list. A rebuild that scrolled to the current row would therefore
        // move the grid and be noticed.
        grid->setValue(grid->maximum() / 3);
        const int gridTop = grid->value();
        QVERIFY(gridTop > 0);
        // One folder far down the tree is opened besides the root of the temporary directory, so
        // that the new tree has more to restore than the path to the shown folder.
        const QString opened = tmp.filePath(QStringLiteral("side40"));
        w->treeView->expand(w->treeModel->index(opened));
        w->treeView->expand(w->treeModel->index(tmp.path()));
        QScrollBar *tree = w->treeView->verticalScrollBar();
        QTRY_VERIFY(tree->maximum() > 10);
        tree->setValue(tree->maximum() / 2);
        const int treeTop = tree->value();
        QVERIFY(treeTop > 0);

        // Reading the folder again would reset the list model, which this spy would count.
        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        // QPointer turns null when its object is deleted. The old model going away is thus the
        // sign that the rebuild took place, and comparing addresses could be fooled by a new model
        // allocated at the same place.
        QPointer<TreeModel> first = w->treeModel;
        volumes->store(3);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 15000);
        // Past the moments a rebuild used to scroll to the current rows.
        QTest::qWait(1500);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(windowfixture::shownFolder(w), folder);
        // Paths are compared, not indexes: an index belongs to the model that made it, and the old
        // model is gone. For the same reason the lines below ask the new model for its indexes.
        QCOMPARE(w->treeModel->filePath(w->treeView->currentIndex()), folder);
        QVERIFY(w->treeView->isExpanded(w->treeModel->index(opened)));
        QVERIFY(w->treeView->isExpanded(w->treeModel->index(tmp.path())));
        QCOMPARE(tree->value(), treeTop);
        QCOMPARE(grid->value(), gridTop);
        QCOMPARE(w->tableView->selectionModel()->currentIndex().data().toString(), QStringLiteral("p187.png"));
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("p187.png"));

        // Down in the tree goes on from the folder it was at.
        w->treeView->setFocus();
        // The expected folder is taken before the key is pressed, so it does not depend on how the
        // view handles the key.
        const QModelIndex below = w->treeView->indexBelow(w->treeView->currentIndex());
        QVERIFY(below.isValid());
        QTest::keyClick(w->treeView, Qt::Key_Down);
        QCOMPARE(w->treeView->currentIndex(), below);
        QTRY_COMPARE(windowfixture::shownFolder(w), w->treeModel->filePath(below));
    }

    // The watch thread runs the 3 s poll; a new volume gives one rebuild that keeps the folder.
    void newVolumeRebuildsTree()
    {
        QTemporaryDir tmp;
        const QString folder = windowfixture::makeFolder(tmp, windowfixture::files({"a.png"}));
        const QString other = windowfixture::makeFolder(tmp, windowfixture::files({"b.png"}));
        auto volumes = std::make_shared<std::atomic<int>>(2);
        auto w = startWindow(volumes, 50);
        QVERIFY(w->usbThread->isRunning());
        QCOMPARE(w->usbDetector->drive_count.load(), 2);
        QCOMPARE(w->usbTimer->interval(), 50);
        // A QTimer fires in the thread it belongs to, so it has to live in usbThread for the ticks
        // to come there. The detector itself belongs to the window's thread, as the next line
        // checks.
        QCOMPARE(w->usbTimer->thread(), w->usbThread);
        QCOMPARE(w->usbDetector->thread(), w->thread());
        QVERIFY(windowfixture::openFolder(w, folder));
        QCOMPARE(windowfixture::shownFolder(w), folder);

        QPointer<TreeModel> first = w->treeModel;
        int rebuilds = 0;
        // The test object as context makes the count go up on the test's own thread, also when the
        // signal is emitted from the watch thread, so a plain int will do.
        connect(w->usbDetector, &UsbDetector::usbDetected_signal, this, [&rebuilds] { ++rebuilds; });
        volumes->store(3);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 15000);
        // At 50 ms many polls may see the 3, but only the first of them differs from the stored 2.
        QCOMPARE(rebuilds, 1);
        QCOMPARE(w->treeView->model(), w->treeModel);
        // As a child of the window the new model is deleted with it, like the one it replaced.
        QCOMPARE(w->treeModel->parent(), w.get());
        QCOMPARE(w->treeModel->filePath(w->treeView->currentIndex()), folder);
        QCOMPARE(windowfixture::shownFolder(w), folder);
        QVERIFY(w->treeView->isColumnHidden(1));

        // The new tree still opens folders.
        w->treeView->setCurrentIndex(w->treeModel->index(other));
        // There is no waiting here: the shown folder has to be the new one as soon as
        // setCurrentIndex() returns.
        QCOMPARE(windowfixture::shownFolder(w), other);
    }

    // The folder shown went away with its drive: the rebuild says so.
    void folderGoneWithDrive()
    {
        QTemporaryDir tmp;
        const QString folder = windowfixture::makeFolder(tmp, windowfixture::files({"a.png"}));
        auto volumes = std::make_shared<std::atomic<int>>(2);
        // The counter never changes in this test, so the one rebuild is the direct call to
        // usbDetected() below.
        auto w = startWindow(volumes);
        QVERIFY(windowfixture::openFolder(w, folder));
        QVERIFY(QDir(folder).removeRecursively());
        QString text;
        QString title;
        // The answer has to be in place before usbDetected(), because a modal message keeps that
        // call from returning until it is closed.
        testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
        w->usbDetected();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Sorry"));
        QVERIFY2(text.startsWith(QStringLiteral("There is no such folder")), qPrintable(text));
    }

    // A drive comes or goes while a folder command asks its question: the tree is rebuilt under
    // the dialog, and the answer still acts on the folder it was asked about.
    void rebuildUnderFolderQuestions_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("create folder") << "create";
        QTest::newRow("delete a folder that is not empty") << "delete";
    }
    void rebuildUnderFolderQuestions()
    {
        QFETCH(QString, command);
        QTemporaryDir tmp;
        const QString parent = tmp.filePath(QStringLiteral("parent"));
        const QString child = parent + QStringLiteral("/child");
        QVERIFY(QDir().mkpath(child));
        // The picture makes the folder non-empty, which is the case where deleting asks its
        // question.
        QVERIFY(!testsupport::writePicture(child, QStringLiteral("a.png"), QSize(40, 30), "PNG").isEmpty());
        auto volumes = std::make_shared<std::atomic<int>>(2);
        auto w = startWindow(volumes);
        w->preferenceDlg->checkBox_moveToTrash->setChecked(false);
        QVERIFY(windowfixture::openFolder(w, child));
        QCOMPARE(windowfixture::shownFolder(w), child);

        MainWindow *window = w.get();
        // Wraps an answer so that the rebuild happens first, while the dialog is open and the
        // command is still in the middle of its call. When the command goes on, the tree model it
        // started with has been replaced, so an index kept across the question would no longer be
        // valid.
        const auto rebuildThen = [window](ModalAnswers::Handler answer) {
            return [window, answer](QWidget *dialog) {
                window->usbDetected();
                answer(dialog);
            };
        };
        if (command == "create") {
            // left() at 0 tells that the question did come and was answered, and unexpected at 0
            // that no other dialog joined it.
            ModalAnswers answers({rebuildThen(ModalAnswers::text(QStringLiteral("made")))});
            w->actionCreate_New_Folder->trigger();
            QCOMPARE(answers.left(), 0);
            QCOMPARE(answers.unexpected, 0);
            QVERIFY(QFileInfo(child + QStringLiteral("/made")).isDir());
            QCOMPARE(windowfixture::shownFolder(w), child);
        } else {
            ModalAnswers answers({rebuildThen(ModalAnswers::button(QMessageBox::Yes))});
            w->actionDir_Delete->trigger();
            QCOMPARE(answers.left(), 0);
            QCOMPARE(answers.unexpected, 0);
            QVERIFY(!QFileInfo::exists(child));
            QCOMPARE(windowfixture::shownFolder(w), parent);
        }
        QCOMPARE(w->treeView->model(), w->treeModel);
    }

    // Closing ends the watch thread before the window's children go.
    void threadEndsWithWindow()
    {
        auto volumes = std::make_shared<std::atomic<int>>(1);
        auto w = startWindow(volumes);
        QCOMPARE(w->usbTimer->interval(), 3000); // the drives are counted every 3 s
        QThread *thread = w->usbThread;
        QVERIFY(thread->isRunning());
        auto finished = std::make_shared<std::atomic<bool>>(false);
        // A direct connection runs the function in the ending thread at once. A queued one would
        // need an event loop to deliver it, and the thread object may be deleted before that
        // happens.
        connect(
            thread, &QThread::finished, thread, [finished] { finished->store(true); }, Qt::DirectConnection);
        // Starts as true and is cleared only when the thread object is destroyed after `finished`
        // was set. A thread that is never destroyed therefore fails the test just like one
        // destroyed too early, and destroying a running QThread ends the program.
        bool running_at_destruction = true;
        connect(thread, &QObject::destroyed, this,
                [&running_at_destruction, finished] { running_at_destruction = !finished->load(); });
        w->close();
        w.reset();
        QVERIFY(finished->load());
        QVERIFY(!running_at_destruction);
    }
};

VEMLARIX_TEST_MAIN(TestUsbDetector)
#include "tst_usbdetector.moc"
