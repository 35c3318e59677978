/*
 * Runs Convert from the main window's batch menu and checks what the run does to the folder on
 * show: its rows, its records, the stored information and the viewers. Tests write small pictures,
 * open the folder, select rows and trigger the menu entry. Triggering blocks while the dialog is
 * open, so the dialog is driven from a ModalAnswers handler installed beforehand, and results are
 * checked after the trigger returns. The window's list and the manager's list have to agree after
 * a run.
 */
#include "mainwindowfixture.h"
#include "testsupport.h"

#include "windowfixture.h"
#include "modalanswers.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "convert/convertdlg.h"
#include "platform/folderwatch.h"
#include "platform/folderwatcher.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "viewer/imageviewer.h"
#include "widgets/filetreewidget.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

namespace {

// Events are processed before returning, so work that opening the folder has queued is done when
// the caller starts selecting.
std::unique_ptr<MainWindow> startWindow(const QString &folder)
{
    auto w = windowtest::startCleanWindow();
    windowfixture::openFolder(w, folder);
    QCoreApplication::processEvents();
    return w;
}

// Row numbers are those of the view's model, in the order shown, and not positions in the record
// list. The old selection is cleared first because Select adds to what is there. The events let
// the window react before the test goes on.
void selectRows(MainWindow *w, const QList<int> &rows)
{
    QItemSelectionModel *selection = w->tableView->selectionModel();
    QAbstractItemModel *proxy = w->tableView->model();
    selection->clearSelection();
    for (int row : rows)
        selection->select(QItemSelection(proxy->index(row, 0), proxy->index(row, proxy->columnCount() - 1)),
                          QItemSelectionModel::Select);
    QCoreApplication::processEvents();
}

QStringList shownNames(MainWindow *w)
{
    QStringList names;
    QAbstractItemModel *model = w->tableView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

// What the user sets before Convert: JPEG, the output folder, whether the originals go.
void runAsJpeg(ConvertDlg *dlg, const QString &outDir, bool deleteOriginal)
{
    // The callers pass the result of a qobject_cast, which is null when another window turned up.
    QVERIFY(dlg);
    dlg->fileTypeCombo->setCurrentIndex(dlg->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
    // An empty folder name leaves the output setting alone; the outputs then land beside their
    // sources, as the test with the summary expects.
    if (!outDir.isEmpty()) {
        dlg->checkBox_outDir->setChecked(true);
        dlg->lineEdit_outDir->setText(outDir);
    }
    dlg->checkBox_delete_original->setChecked(deleteOriginal);
    dlg->convert();
}

} // namespace

// The tests share one temporary folder but work in subfolders of their own, so files from one do
// not show up in the rows of another.
class TestConvertWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void actionOpensTheDialogWithTheSelection()
    {
        const QString folder = tmp.path() + QStringLiteral("/one");
        QDir().mkpath(folder + QStringLiteral("/sub"));
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(!testsupport::writePicture(folder, QLatin1String(name), QSize(8, 6), "PNG").isEmpty());
        testsupport::writePicture(folder + QStringLiteral("/sub"), QStringLiteral("s.png"), QSize(8, 6),
                                  "PNG");
        auto w = startWindow(folder);
        QAction *convert = windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."));
        QVERIFY(convert && convert->isEnabled());
        // Rows: sub, a.png, b.png, c.png.
        selectRows(w.get(), {0, 2});
        QStringList listed;
        QString title;
        // The handler only notes what the dialog shows and rejects it, so no conversion runs. The
        // variables are captured by reference and read once the trigger has returned.
        ModalAnswers modals({[&](QWidget *d) {
            auto *dlg = qobject_cast<ConvertDlg *>(d);
            QVERIFY(dlg);
            title = dlg->windowTitle();
            listed = dlg->fileTreeWidget->get_list_dirfn();
            dlg->reject();
        }});
        windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."))->trigger();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(title, QStringLiteral("Convert Image"));
        // The selected folder is replaced by the picture inside it, while a.png and c.png, which
        // were not selected, stay out.
        QCOMPARE(listed, (QStringList{folder + "/sub/s.png", folder + "/b.png"}));
        // The window holds no dialog pointer once the dialog is closed.
        QVERIFY(!w->convertDlg);
    }

    // Outputs written into the folder on show reach its rows.
    void runIntoTheCurrentFolderUpdatesTheRows()
    {
        const QString folder = tmp.path() + QStringLiteral("/two");
        QDir().mkpath(folder);
        for (const char *name : {"a.png", "b.png"})
            QVERIFY(!testsupport::writePicture(folder, QLatin1String(name), QSize(8, 6), "PNG").isEmpty());
        auto w = startWindow(folder);
        const int before = windowfixture::records(w).size();
        selectRows(w.get(), {0, 1});
        ModalAnswers modals({[&](QWidget *d) {
            auto *dlg = qobject_cast<ConvertDlg *>(d);
            dlg->fileTypeCombo->setCurrentIndex(
                dlg->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
            dlg->convert();
        }});
        windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."))->trigger();
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a.jpg")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/b.jpg")));
        // Two sources with one output each make two new records, and the view must gain the same
        // number of rows.
        QCOMPARE(windowfixture::records(w).size(), before + 2);
        QCOMPARE(w->tableView->model()->rowCount(), before + 2);
        // The manager has its own idea of the list and folder on show; a run that updated one side
        // alone would fail here.
        QCOMPARE(w->lji_manager_ptr->browsing(), windowfixture::browsing(w));
        QCOMPARE(w->lji_manager_ptr->shown_folder(), windowfixture::shownFolder(w));
    }

    // "Delete Original" into another folder: the originals leave the folder's rows and list, and
    // no viewer is left on a picture that is gone.
    void deletedOriginalsLeaveTheList()
    {
        const QString folder = tmp.path() + QStringLiteral("/three");
        const QString out = tmp.path() + QStringLiteral("/three_out");
        QDir().mkpath(folder);
        QDir().mkpath(out);
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(!testsupport::writePicture(folder, QLatin1String(name), QSize(8, 6), "PNG").isEmpty());
        auto w = startWindow(folder);
        selectRows(w.get(), {0, 1});
        // The viewer has to be on a.png before the run, otherwise its removal would not test a
        // viewer left on a deleted picture.
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("a.png"));
        ModalAnswers modals({[&](QWidget *d) { runAsJpeg(qobject_cast<ConvertDlg *>(d), out, true); }});
        windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."))->trigger();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(modals.unexpected, 0);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/a.jpg")));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/b.jpg")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/a.png")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/b.png")));
        QCOMPARE(shownNames(w.get()), QStringList{"c.png"});
        QCOMPARE(windowfixture::records(w).size(), 1);
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("c.png"));
        // Loading may still be going on after the name has changed, so the unreadable text is read
        // once the current viewer has finished. The loop covers the other viewers too, as one of
        // them could still hold a deleted picture.
        QTRY_VERIFY(!w->current_viewer->is_loading());
        for (ImageViewer *viewer : w->image_viewer) {
            QVERIFY2(viewer->get_unreadable_text().isEmpty(), qPrintable(viewer->get_unreadable_text()));
            QVERIFY(viewer->get_current_fn() != QLatin1String("a.png"));
            QVERIFY(viewer->get_current_fn() != QLatin1String("b.png"));
        }
    }

    // A file that comes from outside while the run's summary is read is seen, and the records the
    // run wrote for its outputs stay in the information file and in the list.
    void outsideChangeWhileTheSummaryIsRead()
    {
        const QString folder = tmp.path() + QStringLiteral("/four");
        QDir().mkpath(folder);
        QVERIFY(!testsupport::writePicture(folder, QStringLiteral("a.png"), QSize(8, 6), "PNG").isEmpty());
        {
            // This file has a picture's name but no picture data, so the run meets one source it
            // cannot convert.
            QFile bad(folder + QStringLiteral("/bad.png"));
            QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("not a picture") > 0);
        }
        platform::waitForTheFileClock();
        auto w = startWindow(folder);
        selectRows(w.get(), {0});
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("a.png"));
        // The fifth action sets rating 4, as the next check confirms. The rating serves as a
        // marker that the output a.jpg must inherit from a.png.
        w->actionGroup_filesRating->actions().at(4)->trigger();
        QCOMPARE(int(windowfixture::stored(folder).value(QStringLiteral("a.png")).rating), 4);
        selectRows(w.get(), {0, 1});

        // Counting starts before the run, so the folder watcher's timer is observed from the
        // beginning.
        QSignalSpy settled(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        bool seenMeanwhile = false;
        QString summaryTitle;
        ModalAnswers modals({[&](QWidget *d) {
            // The run's summary comes while the dialog's own answer runs: a timer of its own.
            QTimer summary;
            summary.setInterval(10);
            // convert() does not return while its message box is open, but the box's event loop
            // still delivers this timer. Until the box is up the active modal window is something
            // else, the cast gives null and the poll tries again.
            QObject::connect(&summary, &QTimer::timeout, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                // Stopped before the waits below, because they run the event loop and the timer
                // would enter this function again.
                summary.stop();
                summaryTitle = box->windowTitle();
                QVERIFY(!testsupport::writePicture(folder, QStringLiteral("z.png"), QSize(8, 6), "PNG")
                             .isEmpty());
                QTRY_VERIFY_WITH_TIMEOUT(settled.count() >= 1, 20000);
                QTRY_VERIFY(windowfixture::listRow(w, QStringLiteral("z.png")) >= 0);
                // Reached only if both waits succeeded, since a failing check returns from the
                // lambda. The test body checks the flag, so a summary that was not handled fails
                // there too.
                seenMeanwhile = true;
                box->accept();
            });
            summary.start();
            runAsJpeg(qobject_cast<ConvertDlg *>(d), QString(), false);
        }});
        windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."))->trigger();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(summaryTitle, QStringLiteral("Conversion"));
        QVERIFY(seenMeanwhile);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a.jpg")));
        // z.png arrived during the summary and a.jpg came from the run; both are in the rows.
        // bad.png gave no output but keeps its own row.
        QCOMPARE(shownNames(w.get()), (QStringList{"a.jpg", "a.png", "bad.png", "z.png"}));
        // The rating is checked in the list and in the stored information, since an update caused
        // by z.png could overwrite either of them.
        QCOMPARE(int(windowfixture::records(w).at(windowfixture::listRow(w, QStringLiteral("a.jpg"))).rating), 4);
        QCOMPARE(int(windowfixture::stored(folder).value(QStringLiteral("a.jpg")).rating), 4);
        QCOMPARE(int(windowfixture::stored(folder).value(QStringLiteral("a.png")).rating), 4);
        // Read again from the disk, as the next visit does.
        windowfixture::openFolder(w, tmp.path());
        windowfixture::openFolder(w, folder);
        QCOMPARE(int(windowfixture::records(w).at(windowfixture::listRow(w, QStringLiteral("a.jpg"))).rating), 4);
    }
};

VEMLARIX_TEST_MAIN(TestConvertWindow)
#include "tst_convertwindow.moc"
