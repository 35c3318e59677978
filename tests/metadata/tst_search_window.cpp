/*
 * Drives the search dialog together with the main window it belongs to, over pictures written to
 * temporary folders. Some tests open the dialog through the window's action; as that blocks in a
 * modal loop, a ModalAnswer with a callback is set up first. Others call prepare(), set the
 * criteria, start the search directly and let waitForSearch() run events until it ends. Choosing
 * results moves the window to their folder and selects rows there, and actions on results change
 * files and stored records, so the checks look at the window and the disk as well as the dialog.
 */
#include "exiffixtures.h"
#include "filemodes.h"
#include "testsupport.h"
#include "windowfixture.h"

#include "../support/modalanswers.h"
#include "modalhelpers.h"

#include "app/mainwindow.h"
#include "browse/customtypefile.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "fileops/overwritedlg.h"
#include "metadata/exifgroupbox.h"
#include "metadata/latitudewidget.h"
#include "metadata/searchdialog.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "viewer/imageviewer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <memory>

using testmodal::ModalAnswer;

namespace {

// Every test takes a new window from here, so the results and selections of one test do not reach
// the next.
std::unique_ptr<MainWindow> startWindow()
{
    return windowtest::startCleanWindow({QStringLiteral("turva_search")});
}

// WaitForMoreEvents sleeps until something arrives instead of spinning, so the search has to post
// an event when it finishes or this would never return. The last call delivers whatever the end of
// the search has queued, such as changes to the window's selection.
void waitForSearch(SearchDialog *d)
{
    while (d->is_searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

QStringList shownNames(MainWindow *w)
{
    QStringList names;
    for (int r = 0; r < windowfixture::tableModel(w)->rowCount(); ++r)
        names << windowfixture::tableModel(w)->index(r, 0).data().toString();
    return names;
}

QStringList selectedNames(MainWindow *w)
{
    QStringList names;
    // selectedIndexes() gives an index for each selected cell, so a selected row can turn up
    // several times. Going to column 0 and skipping known names leaves one entry per file, and the
    // sort makes the result independent of the order of selection.
    for (const QModelIndex &i : w->tableView->selectionModel()->selectedIndexes()) {
        const QString name = i.sibling(i.row(), 0).data().toString();
        if (!names.contains(name))
            names << name;
    }
    names.sort();
    return names;
}

// A filter-mode search for names holding the pattern, started from the window's action as the
// user starts it; true once the dialog was shown and answered.
bool filterByName(MainWindow *w, const QString &pattern)
{
    // The callback must be in place before the trigger, because trigger() does not return until
    // the dialog has closed. It fills in the pattern and starts the search from inside the
    // dialog's own event loop.
    ModalAnswer answer([pattern](QWidget *m) {
        auto *d = qobject_cast<SearchDialog *>(m);
        d->gGroupBox_pattern->setChecked(true);
        d->patternLineEdit->setText(pattern);
        d->search_pushButton->click();
    });
    w->actionSearch_Filter->trigger();
    return answer.answered == 1;
}

// Returns null when no shortcut has this key, so callers check the pointer before they use it.
QShortcut *windowShortcut(MainWindow *w, const QKeySequence &key)
{
    for (QShortcut *s : w->window_shortcuts)
        if (s->key() == key)
            return s;
    return nullptr;
}

} // namespace

class TestSearchWindow : public QObject
{
    Q_OBJECT

private slots:
    void action_opens_the_dialog()
    {
        auto w = startWindow();
        QVERIFY(w->actionSearch_Filter->isEnabled());
        QWidget *seen = nullptr;
        // Closing the dialog from the callback ends the modal loop, and only then does trigger()
        // below return. The pointer is kept just to compare it with the window's own dialog.
        ModalAnswer answer([&seen](QWidget *m) {
            seen = m;
            m->close();
        });
        w->actionSearch_Filter->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(seen, static_cast<QWidget *>(w->searchDialog));
        QVERIFY(w->searchDialog->is_built());
        QVERIFY(w->searchDialog->isModal());
    }

    void filter_mode_filters_the_table()
    {
        QTemporaryDir tmp;
        for (const char *name : {"beach1.jpg", "city.jpg", "beach2.jpg"})
            QVERIFY(
                !testsupport::writePicture(tmp.path(), QLatin1String(name), QSize(8, 8), "JPG").isEmpty());
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownFolder(w), tmp.path());
        // Three names before the search show that the shorter list afterwards is the work of the
        // filter.
        QCOMPARE(shownNames(w.get()).size(), 3);
        // The dialog closes itself when the search ends; the table then shows the matches only.
        QVERIFY(filterByName(w.get(), QStringLiteral("beach")));
        QCOMPARE(shownNames(w.get()), (QStringList{"beach1.jpg", "beach2.jpg"}));
        // The window's filter list has to agree with the rows that pass it.
        QCOMPARE(w->proxy_filters(), (QStringList{"beach1.jpg", "beach2.jpg"}));
    }

    // The filter empties the viewers; the EXIF panel then shows nothing either, so no Map
    // button is left for a picture no viewer shows.
    void filter_mode_empties_the_exif_panel()
    {
        using namespace fixtures;
        QTemporaryDir tmp;
        // The two positions are degrees, minutes and seconds as fractions: 64 + 8/60 + 47/3600 is
        // about 64.1464 north, and 21 + 56/60 + 33/3600 is 21.9425 west. The counts of 2 for N and
        // W include the closing zero byte.
        TiffBuilder exif(true);
        exif.ascii(Ifd0, 0x010F, "Canon");
        exif.add(GpsIfd, 1, 2, 2, QByteArray("N\0", 2));
        exif.rational(GpsIfd, 2, {{64, 1}, {8, 1}, {47, 1}});
        exif.add(GpsIfd, 3, 2, 2, QByteArray("W\0", 2));
        exif.rational(GpsIfd, 4, {{21, 1}, {56, 1}, {33, 1}});
        const QString shown = tmp.filePath(QStringLiteral("reykjavik.jpg"));
        QVERIFY(writeFile(shown, jpegWith({app1(exif.block())})));
        for (const char *name : {"beach1.jpg", "beach2.jpg"})
            QVERIFY(
                !testsupport::writePicture(tmp.path(), QLatin1String(name), QSize(8, 8), "JPG").isEmpty());
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        w->dock_exif->raise();
        w->open_dirfn(shown);
        // The picture and its EXIF rows may arrive some events after the call, so both are polled
        // instead of checked once.
        QTRY_COMPARE(windowfixture::shownPath(w), shown);
        QTRY_VERIFY(w->exifGroupBox && !w->exifGroupBox->rows().isEmpty());
        // Shows that the position widget was there before the filter. Without this the checks for
        // an empty panel could pass on a panel that had never been filled.
        QVERIFY(qobject_cast<LatitudeWidget *>(w->exifGroupBox->tableWidget->cellWidget(0, 0)));

        QVERIFY(filterByName(w.get(), QStringLiteral("beach")));
        QCOMPARE(shownNames(w.get()), (QStringList{"beach1.jpg", "beach2.jpg"}));
        // The filter leaves the picture with the coordinates out, and no viewer may go on showing
        // it. The row list, the table and the text box are then checked one by one, as each could
        // keep old content.
        QTRY_VERIFY(windowfixture::shownPath(w).isEmpty());
        QTRY_COMPARE(w->exifGroupBox->rows(), (QList<QPair<QString, QString>>()));
        QCOMPARE(w->exifGroupBox->tableWidget->rowCount(), 0);
        QCOMPARE(w->exifGroupBox->textEdit->toPlainText(), QString());
    }

    void results_select_rows_of_their_folder()
    {
        QTemporaryDir tmp;
        const QString sub = tmp.path() + QStringLiteral("/sub");
        QVERIFY(QDir().mkpath(sub));
        // Neither y.jpg nor top.jpg contains an x, so the recursive search has exactly two
        // matches, both in the subfolder. The start folder has none, which makes the later change
        // of folder visible.
        for (const char *name : {"x1.jpg", "x2.jpg", "y.jpg"})
            QVERIFY(!testsupport::writePicture(sub, QLatin1String(name), QSize(8, 8), "JPG").isEmpty());
        QVERIFY(
            !testsupport::writePicture(tmp.path(), QStringLiteral("top.jpg"), QSize(8, 8), "JPG").isEmpty());
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        SearchDialog *d = w->searchDialog;
        // Does the setup that opening the dialog would do, with the shown folder as the place to
        // start. The check boxes and fields used next do not exist in a new window until the
        // dialog has been built.
        d->prepare(windowfixture::shownFolder(w));
        d->recursiveCheckBox->setChecked(true);
        d->gGroupBox_pattern->setChecked(true);
        d->patternLineEdit->setText(QStringLiteral("x"));
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(d->searchResult_proxy->rowCount(), 2);

        // Choosing results of another folder opens it and selects their rows there.
        QItemSelection both(d->searchResult_proxy->index(0, 0), d->searchResult_proxy->index(1, 0));
        d->listView->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
        // The window follows the choice of results while events are handled, so they have to run
        // before the folder and the rows are compared. The same holds after each step below.
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownFolder(w), sub);
        QCOMPARE(selectedNames(w.get()), (QStringList{"x1.jpg", "x2.jpg"}));

        // Dropping one of them from the dialog's choice drops its row.
        d->listView->selectionModel()->select(d->searchResult_proxy->index(1, 0),
                                              QItemSelectionModel::Deselect);
        QCoreApplication::processEvents();
        QCOMPARE(selectedNames(w.get()), QStringList{"x1.jpg"});

        // The window's "]" key steps through the results while the dialog is closed.
        QShortcut *next = windowShortcut(w.get(), QKeySequence(Qt::Key_BracketRight));
        QVERIFY(next);
        QVERIFY(next->isEnabled());
        // Both keys are found before either is used. Starting from row 0, the next key goes to row
        // 1 and x2.jpg, and the previous key returns to row 0 and x1.jpg.
        QShortcut *previous = windowShortcut(w.get(), QKeySequence(Qt::Key_BracketLeft));
        QVERIFY(previous && previous->isEnabled());
        d->listView->setCurrentIndex(d->searchResult_proxy->index(0, 0));
        QCoreApplication::processEvents();
        // The signal is emitted directly, because a simulated key press would also depend on which
        // window has the focus.
        emit next->activated();
        QCoreApplication::processEvents();
        QCOMPARE(d->listView->currentIndex().row(), 1);
        QCOMPARE(selectedNames(w.get()), QStringList{"x2.jpg"});
        emit previous->activated();
        QCoreApplication::processEvents();
        QCOMPARE(selectedNames(w.get()), QStringList{"x1.jpg"});

        // A new search takes the window back to the start folder, and its end clears the table's choice.
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(windowfixture::shownFolder(w), tmp.path());
        QVERIFY(selectedNames(w.get()).isEmpty());
    }

    // A search over a tree with a folder it cannot read names that folder when it ends.
    void unreadable_folders_are_named_after_a_search()
    {
        QTemporaryDir tmp;
        const QString locked = tmp.path() + QStringLiteral("/locked");
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(!testsupport::writePicture(locked, QStringLiteral("x9.jpg"), QSize(8, 8), "JPG").isEmpty());
        QVERIFY(
            !testsupport::writePicture(tmp.path(), QStringLiteral("x1.jpg"), QSize(8, 8), "JPG").isEmpty());
        // Without the read right the folder cannot be listed, so x9.jpg stays out of the results
        // although it matches the pattern. That is why one result is expected later and not two.
        QVERIFY(QFile::setPermissions(locked, QFile::WriteOwner | QFile::ExeOwner));
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        SearchDialog *d = w->searchDialog;
        d->prepare(windowfixture::shownFolder(w));
        d->recursiveCheckBox->setChecked(true);
        d->gGroupBox_pattern->setChecked(true);
        d->patternLineEdit->setText(QStringLiteral("x"));
        // Root may read a folder whatever its mode says, and the search would then find nothing to
        // report. The guard tells whether modes count for this process, and the test is skipped if
        // they do not.
        testsupport::FileModesApply modes;
        if (!modes.active())
            QSKIP("running as root, and the system keeps root's override of file modes on");
        QString note, title;
        // Prepared before the search, since the message box comes up at its end and may already
        // open while waitForSearch() is handling events. The callback stores the text and title
        // for the checks and closes the box with OK.
        ModalAnswer answer(testmodal::pressOk(&note, &title));
        d->search_pushButtonClicked();
        waitForSearch(d);
        QTRY_COMPARE(answer.answered, 1);
        QCOMPARE(d->searchResult_proxy->rowCount(), 1);
        QVERIFY2(note.startsWith(QStringLiteral("1 folder could not be read")), qPrintable(note));
        QVERIFY2(note.contains(locked + QStringLiteral(": Permission denied")), qPrintable(note));
        // The box is a note of its own, not a second copy of the result count.
        QCOMPARE(title, QStringLiteral("Unreadable folders"));
        // The read right is given back so that the temporary folder can be listed and removed with
        // its contents.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A file that is no picture shows in the results with the grid's broken mark, not as a blank.
    void unreadable_results_show_the_grids_mark()
    {
        QTemporaryDir tmp;
        QVERIFY(
            !testsupport::writePicture(tmp.path(), QStringLiteral("x1.jpg"), QSize(8, 8), "JPG").isEmpty());
        // The name ends like a picture's, so the file is listed and searched as one, and its
        // content shows itself as unreadable only when it is decoded.
        QFile notes(tmp.filePath(QStringLiteral("x2.jpg")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        QVERIFY(notes.write("a shopping list, not a picture\n") > 0);
        notes.close();
        auto w = startWindow();
        // Thumbnails are switched on before the folder opens, so that the table has a cell for the
        // broken file to compare the result with.
        w->actionThumb_nail->setChecked(true);
        w->showHide_ThumbNail();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        const QModelIndex cell = windowfixture::tableIndex(w, QStringLiteral("x2.jpg"));
        // The cell is marked as broken some time after the folder has opened, hence the polling.
        // The copy taken next supplies the sizes and the painting for the comparison.
        QTRY_VERIFY(cell.data(Qt::DecorationRole).value<CustomTypeFile>().isBroken());
        const CustomTypeFile grid = cell.data(Qt::DecorationRole).value<CustomTypeFile>();

        SearchDialog *d = w->searchDialog;
        d->prepare(windowfixture::shownFolder(w));
        d->gGroupBox_pattern->setChecked(true);
        d->patternLineEdit->setText(QStringLiteral("x"));
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(d->searchResult_proxy->rowCount(), 2);
        // Keyed by file name, so the order in which the two results are listed does not matter.
        QMap<QString, QImage> shown;
        for (int row = 0; row < 2; ++row) {
            const QModelIndex result = d->searchResult_proxy->index(row, 0);
            shown.insert(
                result.data().toString(),
                result.data(Qt::DecorationRole).value<QIcon>().pixmap(d->listView->iconSize()).toImage());
        }
        QVERIFY(!shown.value("x1.jpg").isNull());
        // Brought to the same format as the grid's image below, so both sides hold their pixels in
        // the same way when they are compared.
        const QImage mark = shown.value("x2.jpg").convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(mark.size(), QSize(grid.thumb_width, grid.thumb_height));

        // The grid's cell of the same file, drawn on nothing; its box holds the mark.
        const QRect cellRect(QPoint(0, 0), grid.sizeHint());
        QImage gridImage(cellRect.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels. On a transparent ground, whatever is not
        // painted compares equal to the unpainted parts of the mark.
        gridImage.fill(Qt::transparent);
        {
            // The braces end the painter before the image is read, so that all drawing has reached
            // it.
            QPainter painter(&gridImage);
            grid.paint(&painter, cellRect, true);
        }
        const QRect box =
            CustomTypeFile::markRect(cellRect, grid.thumb_width, grid.thumb_height, grid.text_height);
        // The upper part of the box, clear of the caption below it.
        const QRect upper(0, 0, box.width(), box.height() / 2);
        // Moves the region by the corner of the box: with the box at (10, 4), pixel (0, 0) of the
        // mark is compared with pixel (10, 4) of the grid's cell.
        QCOMPARE(mark.copy(upper), gridImage.copy(upper.translated(box.topLeft())));
        // Two blank images would also be equal. Counting the pixels with an alpha above 64 shows
        // that there is really a mark to see.
        int painted = 0;
        for (int y = 0; y < upper.height(); ++y)
            for (int x = 0; x < upper.width(); ++x)
                painted += qAlpha(mark.pixel(x, y)) > 64;
        QVERIFY(painted > 50);
    }

    void delete_acts_on_the_exact_file()
    {
        QTemporaryDir tmp;
        const QString other = tmp.path() + QStringLiteral("/other");
        QVERIFY(QDir().mkpath(other));
        // The two names differ in case alone, so the test needs a file system that keeps them
        // apart. A lookup that ignored case could delete the wrong one.
        const QString upper = testsupport::writePicture(other, QStringLiteral("B.jpg"), QSize(8, 8), "JPG");
        const QString lower = testsupport::writePicture(other, QStringLiteral("b.jpg"), QSize(8, 8), "JPG");
        QVERIFY(!upper.isEmpty() && !lower.isEmpty());
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        SearchDialog *d = w->searchDialog;
        d->prepare(windowfixture::shownFolder(w));
        d->recursiveCheckBox->setChecked(true);
        // With this group checked and nothing typed into it, the search returns both pictures of
        // the subfolder.
        d->hGroupBox_dirfile->setChecked(true);
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(d->searchResult_proxy->rowCount(), 2);
        // The row is looked up by its exact name, so the test does not rest on how the list sorts
        // B and b.
        int row = -1;
        for (int r = 0; r < 2; ++r)
            if (d->searchResult_proxy->index(r, 0).data().toString() == QLatin1String("b.jpg"))
                row = r;
        QVERIFY(row >= 0);
        d->listView->selectionModel()->select(d->searchResult_proxy->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect);
        QCoreApplication::processEvents();
        // delete_files() waits for the answer to its question, so the Yes has to be ready before
        // the call.
        ModalAnswer answer([](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            QVERIFY(box);
            box->button(QMessageBox::Yes)->click();
        });
        d->delete_files();
        QCOMPARE(answer.answered, 1);
        QVERIFY(!QFileInfo::exists(lower));
        QVERIFY(QFileInfo::exists(upper));
        QCOMPARE(d->searchResult_proxy->rowCount(), 1);
        QCOMPARE(d->searchResult_proxy->index(0, 0).data().toString(), QStringLiteral("B.jpg"));
    }

    // Two results of one name in two folders, both moved to one folder; the second meets the
    // overwrite question, answered No while the window's list and the result page are rebuilt
    // under it. The first result goes, the second stays with its file.
    void move_to_keeps_paths_across_the_question()
    {
        QTemporaryDir tmp;
        const QString first = tmp.path() + QStringLiteral("/first");
        const QString second = tmp.path() + QStringLiteral("/second");
        const QString target = tmp.path() + QStringLiteral("/target");
        for (const QString &dir : {first, second, target})
            QVERIFY(QDir().mkpath(dir));
        // The different sizes serve as a signature: once a file lies in the target folder, its
        // dimensions tell which of the two it is.
        const QString a = testsupport::writePicture(first, QStringLiteral("same.jpg"), QSize(8, 8), "JPG");
        const QString b = testsupport::writePicture(second, QStringLiteral("same.jpg"), QSize(9, 9), "JPG");
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        SearchDialog *d = w->searchDialog;
        d->prepare(windowfixture::shownFolder(w));
        d->recursiveCheckBox->setChecked(true);
        d->hGroupBox_dirfile->setChecked(true);
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(d->searchResult_proxy->rowCount(), 2);
        // Both results are displayed as same.jpg, so they are told apart by their full path. The
        // rows are searched anew at each call, because the first move takes one of them away.
        const auto selectResult = [d](const QString &path) {
            for (int r = 0; r < d->searchResult_proxy->rowCount(); ++r) {
                const QModelIndex index = d->searchResult_proxy->index(r, 0);
                if (index.data(SearchDialog::PathRole).toString() == path) {
                    d->listView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
                    QCoreApplication::processEvents();
                    return true;
                }
            }
            return false;
        };
        const auto chooseTarget = [target](QWidget *m) {
            auto *dialog = qobject_cast<QFileDialog *>(m);
            QVERIFY(dialog);
            modaltest::chooseFile(dialog, target);
        };

        QVERIFY(selectResult(a));
        {
            // The target folder is still empty, so choosing it is the one answer needed. The block
            // ends this set of answers before the next one is built.
            ModalAnswers answers({chooseTarget});
            d->move_files_to();
            QCOMPARE(answers.left(), 0);
            QCOMPARE(answers.unexpected, 0);
        }
        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/same.jpg")));

        QVERIFY(selectResult(b));
        MainWindow *window = w.get();
        ModalAnswers answers({chooseTarget, [window, d](QWidget *m) {
                                  auto *question = qobject_cast<OverwriteFileDlg *>(m);
                                  QVERIFY(question);
                                  // Both lists are rebuilt while move_files_to() is waiting for
                                  // the answer. Row numbers or indexes taken before the question
                                  // may no longer fit afterwards, so the move has to go by paths.
                                  window->iconView_refresh();
                                  d->show_result_page();
                                  question->buttonBox->button(QDialogButtonBox::No)->click();
                              }});
        d->move_files_to();
        QCOMPARE(answers.left(), 0);
        QCOMPARE(answers.unexpected, 0);
        QVERIFY(QFileInfo::exists(b));
        // Still 8 by 8, the first picture: the answer No has kept the 9 by 9 one from replacing
        // it.
        QCOMPARE(QImage(target + QStringLiteral("/same.jpg")).size(), QSize(8, 8));
        QStringList listed;
        for (int r = 0; r < d->searchResult_proxy->rowCount(); ++r)
            listed << d->searchResult_proxy->index(r, 0).data(SearchDialog::PathRole).toString();
        QCOMPARE(listed, QStringList{b});
    }

    void copy_or_cut_results_then_paste_in_the_window_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << true;
        QTest::newRow("cut") << false;
    }

    // The user searches a tree, copies or cuts two of the results from the dialog's menu, closes
    // it, opens another folder in the window and pastes there: the pictures and their records
    // arrive, and a cut takes them out of their folder.
    void copy_or_cut_results_then_paste_in_the_window()
    {
        QFETCH(bool, copy);
        QTemporaryDir tmp;
        // The last two fields of an entry are its categories and its rating. x1.jpg has the rating
        // 3 and x2.jpg the category 5, so each kind of record can be followed to the target, while
        // y.jpg must stay out of the transfer.
        const QString source = windowfixture::makeFolder(tmp, {{QStringLiteral("x1.jpg"), false, {}, 3},
                                                               {QStringLiteral("x2.jpg"), false, {5}, 0},
                                                               {QStringLiteral("y.jpg"), false, {}, 0}});
        const QString target = tmp.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        // Read before anything is moved, because after a cut the originals are no longer there to
        // compare with.
        QHash<QString, QByteArray> bytes;
        for (const QString &name : {QStringLiteral("x1.jpg"), QStringLiteral("x2.jpg")}) {
            QFile file(source + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes.insert(name, file.readAll());
        }
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();

        // The whole visit to the dialog happens in this callback, while trigger() is waiting. The
        // search is waited for in here too, since its results must be there before they can be
        // selected.
        ModalAnswer answer([copy](QWidget *m) {
            auto *d = qobject_cast<SearchDialog *>(m);
            QVERIFY(d);
            d->recursiveCheckBox->setChecked(true);
            d->gGroupBox_pattern->setChecked(true);
            d->patternLineEdit->setText(QStringLiteral("x"));
            d->search_pushButton->click();
            waitForSearch(d);
            QCOMPARE(d->searchResult_proxy->rowCount(), 2);
            QItemSelection both(d->searchResult_proxy->index(0, 0), d->searchResult_proxy->index(1, 0));
            d->listView->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect);
            QCoreApplication::processEvents();
            // The menu is prepared first, as it would be for a user opening it, and must report
            // success before one of its actions is triggered.
            QVERIFY(d->prepare_context_menu());
            (copy ? d->actionCopy : d->actionCut)->trigger();
            d->close();
        });
        w->actionSearch_Filter->trigger();
        QCOMPARE(answer.answered, 1);

        windowfixture::openFolder(w, target);
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownFolder(w), target);
        w->actionPaste->trigger();

        for (const QString &name : {QStringLiteral("x1.jpg"), QStringLiteral("x2.jpg")}) {
            QFile pasted(target + QLatin1Char('/') + name);
            QVERIFY2(pasted.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(pasted.readAll(), bytes.value(name));
            // The flag doubles as the expected state: originals remain after a copy (true) and are
            // gone after a cut (false).
            QCOMPARE(QFileInfo::exists(source + QLatin1Char('/') + name), copy);
        }
        QVERIFY(QFileInfo::exists(source + QStringLiteral("/y.jpg")));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/y.jpg")));
        const QHash<QString, JpgInfo> arrived = windowfixture::stored(target);
        QCOMPARE(arrived.value(QStringLiteral("x1.jpg")).rating, qint8(3));
        QCOMPARE(arrived.value(QStringLiteral("x2.jpg")).categories, QList<qint16>{5});
        // The stored record follows the same rule as the file, so a cut must not leave an entry
        // for x1.jpg in the list of the source folder.
        QCOMPARE(windowfixture::stored(source).contains(QStringLiteral("x1.jpg")), copy);
        QVERIFY(windowfixture::listedNames(w).contains(QStringLiteral("x2.jpg")));
    }

    // A search writes the shown folder's list before reading the folders; the file keeps the
    // picture the user looked at last, even one chosen while the dialog was up.
    void search_writes_the_folder_with_the_last_seen_picture()
    {
        QTemporaryDir tmp;
        const QString folder =
            windowfixture::makeFolder(tmp, windowfixture::files({"a.jpg", "b.jpg", "c.jpg"}));
        auto w = startWindow();
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        windowfixture::selectNames(w, {QStringLiteral("b.jpg")});
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.jpg"));
        // Reads the list file from disk at every call, so it reports what has been written and not
        // what the window holds in memory.
        const auto storedLast = [&folder] {
            QList<JpgInfo> list;
            QString last;
            ljifile::readFile(folder + QStringLiteral("/.showInfo.lji"), &list, &last);
            return last;
        };
        // Shows that choosing b.jpg has not yet reached the file. If the name is there after the
        // search, the search has written it.
        QVERIFY(storedLast() != QLatin1String("b.jpg"));

        SearchDialog *d = w->searchDialog;
        d->prepare(windowfixture::shownFolder(w));
        d->gGroupBox_pattern->setChecked(true);
        d->patternLineEdit->setText(QStringLiteral("jpg"));
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(storedLast(), QStringLiteral("b.jpg"));

        windowfixture::selectNames(w, {QStringLiteral("c.jpg")});
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("c.jpg"));
        // The same dialog searches again without another prepare(), so the name of the last
        // picture has to be fetched at each search and not once when the dialog is set up.
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(storedLast(), QStringLiteral("c.jpg"));
    }

    // The dialog's "Open With" menu lists the window's programs as they are at each opening.
    void open_with_menu_follows_the_window_programs()
    {
        auto w = startWindow();
        // Opens and closes the dialog once per call and returns each entry as text=command. If the
        // dialog does not appear, the result is a marker text and not an empty list, because an
        // empty list is the right answer for the last check.
        const auto menuTexts = [&w] {
            QStringList texts;
            ModalAnswer answer([&texts](QWidget *m) {
                auto *d = qobject_cast<SearchDialog *>(m);
                QVERIFY(d);
                for (QAction *a : d->openWithMenu->actions())
                    texts << a->text() + QLatin1Char('=') + a->data().toString();
                m->close();
            });
            w->actionSearch_Filter->trigger();
            return answer.answered == 1 ? texts : QStringList{QStringLiteral("not shown")};
        };
        w->list_openWith = {{QStringLiteral("Show"), QStringLiteral("/usr/bin/show")}};
        QCOMPARE(menuTexts(), QStringList{"Show=/usr/bin/show"});
        w->list_openWith.append({QStringLiteral("Edit"), QStringLiteral("/usr/bin/edit")});
        QCOMPARE(menuTexts(), (QStringList{"Show=/usr/bin/show", "Edit=/usr/bin/edit"}));
        // Emptying the list must empty the menu as well, so entries from an earlier opening may
        // not remain.
        w->list_openWith.clear();
        QCOMPARE(menuTexts(), QStringList());
    }

    void clear_categories_finds_records_after_the_question_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("folder reloaded") << false;
        QTest::newRow("folder left") << true;
    }

    // Clearing categories asks first; while the question is up the window reloads its folder (as
    // after a drive change) or goes to another one. Yes then clears the selected pictures' records
    // in their own folder's list, and nothing else.
    void clear_categories_finds_records_after_the_question()
    {
        QFETCH(bool, leave);
        QTemporaryDir tmp;
        const QString here = tmp.path() + QStringLiteral("/here");
        const QString away = tmp.path() + QStringLiteral("/away");
        for (const QString &dir : {here, away})
            QVERIFY(QDir().mkpath(dir));
        for (const QString &name :
             {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")})
            QVERIFY(!testsupport::writePicture(here, name, QSize(8, 8), "JPG").isEmpty());
        QVERIFY(!testsupport::writePicture(away, QStringLiteral("d.jpg"), QSize(8, 8), "JPG").isEmpty());
        auto w = startWindow();
        MainWindow *window = w.get();
        windowfixture::openFolder(w, here);
        QCoreApplication::processEvents();
        SearchDialog *d = w->searchDialog;
        d->prepare(windowfixture::shownFolder(w));
        d->hGroupBox_dirfile->setChecked(true);
        d->search_pushButtonClicked();
        waitForSearch(d);
        QCOMPARE(d->searchResult_proxy->rowCount(), 3);
        const auto selectNames = [d](const QStringList &names) {
            QItemSelection picked;
            for (int r = 0; r < d->searchResult_proxy->rowCount(); ++r) {
                const QModelIndex index = d->searchResult_proxy->index(r, 0);
                if (names.contains(index.data().toString()))
                    picked.select(index, index);
            }
            d->listView->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect);
            QCoreApplication::processEvents();
        };
        // Asks the manager for the record by folder and name, which works for a folder the window
        // is not showing.
        const auto categories = [window](const QString &dir, const QString &name) {
            return window->lji_manager_ptr->get_jpginfo(dir, name).categories;
        };

        selectNames({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        // The category travels as a number in the data of the action. Here 5 is added to all three
        // pictures; the action further down carries 0, which asks for clearing and leads to the
        // question.
        QAction add(QStringLiteral("Trips"), nullptr);
        add.setData(5);
        d->add_category(&add);
        QCOMPARE(categories(here, QStringLiteral("c.jpg")), QList<qint16>{5});

        // c.jpg is left out on purpose. It keeps category 5 and so shows that clearing stays
        // within the selection.
        selectNames({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        QAction clear(QStringLiteral("Clear"), nullptr);
        clear.setData(0);
        ModalAnswer answer([window, leave, away](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            QVERIFY(box);
            // Either branch replaces the window's list before the answer is given, so records
            // found earlier by row may be out of date, or belong to a folder that is no longer
            // shown.
            if (leave)
                windowfixture::openFolder(window, away);
            else
                window->iconView_refresh();
            box->button(QMessageBox::Yes)->click();
        });
        d->remove_category(&clear);
        QCOMPARE(answer.answered, 1);
        // Clearing must not pull the window back to the folder of the pictures.
        QCOMPARE(windowfixture::shownFolder(w), leave ? away : here);
        QCOMPARE(categories(here, QStringLiteral("a.jpg")), QList<qint16>());
        QCOMPARE(categories(here, QStringLiteral("b.jpg")), QList<qint16>());
        QCOMPARE(categories(here, QStringLiteral("c.jpg")), QList<qint16>{5});
        QCOMPARE(categories(away, QStringLiteral("d.jpg")), QList<qint16>());
        // The same once the window has written its folder and read both back from their files.
        windowfixture::openFolder(w, leave ? here : away);
        QCoreApplication::processEvents();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        const QList<JpgInfo> stored = w->lji_manager_ptr->load_list_jpginfo(here);
        QStringList names;
        // Each record becomes its name and its number of categories, so a missing, doubled or
        // wrongly cleared record changes the list.
        for (const JpgInfo &r : stored)
            names << r.filename + QLatin1Char('=') + QString::number(r.categories.size());
        names.sort();
        QCOMPARE(names, (QStringList{"a.jpg=0", "b.jpg=0", "c.jpg=1"}));
        QCOMPARE(categories(away, QStringLiteral("d.jpg")), QList<qint16>());
    }

    void brackets_before_first_show_do_nothing()
    {
        auto w = startWindow();
        QShortcut *next = windowShortcut(w.get(), QKeySequence(Qt::Key_BracketRight));
        QVERIFY(next && next->isEnabled());
        emit next->activated();
        // Stepping through results needs a search to have run. The key must do nothing and, in
        // particular, must not build the dialog as a side effect.
        QVERIFY(!w->searchDialog->is_built());
    }
};

VEMLARIX_TEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
