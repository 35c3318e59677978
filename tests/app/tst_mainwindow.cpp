/*
 * Starts the main window against real settings and data files and checks what it builds, restores
 * and stores. Before each case init() removes those files, so a case that needs earlier state
 * either writes the files itself or closes one window and starts a second. The path helpers lead
 * straight to the files, which keeps what was written apart from what a window holds in memory.
 * Most cases use startWindow(), which brings the window through its setup; a bare MainWindow shows
 * the form alone and stores nothing when closed.
 */
#include "testsupport.h"

#include "app/bwskinstyle.h"
#include "app/datafiles.h"
#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "platform/folderwatcher.h"
#include "platform/gvar.h"
#include "prefs/preferencedlg.h"
#include "store/keymap.h"
#include "viewer/imageviewer.h"
#include "windowfixture.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDataStream>
#include <QDockWidget>
#include <QHeaderView>
#include <QImageReader>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <memory>

namespace {

// Works without a window because dataFolder() is static. It only builds the path: init() has
// removed the folder, so a case that writes a file before the first start must create the folder
// itself.
QString dataFile(const char *name)
{
    return MainWindow::dataFolder() + QLatin1Char('/') + QLatin1String(name);
}

// Asks QSettings for the path so that the cases need not know where the platform keeps it. Only
// the name is read and nothing is set, so the call does not bring the file into being, which the
// cases that expect no store depend on.
QString mainStorePath()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName();
}

// Writes raw stream data, so that a case can produce contents the program's own writers would not,
// such as a count with too few entries after it. An older file is replaced. The result is false
// when the file cannot be opened, for example in a missing folder, or when the stream reports an
// error.
bool writeStream(const QString &path, const std::function<void(QDataStream &)> &fill)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    // Fixes the byte layout, which would otherwise follow the default of the Qt version in use.
    out.setVersion(QDataStream::Qt_5_6);
    fill(out);
    return out.status() == QDataStream::Ok;
}

using windowtest::startWindow;

// Flattens one level of a menu into names, so that order and separators can be compared in one go.
// Object names are used because they stay the same in every language. A submenu appears under its
// own menu's name and is not entered: the Help menu gives "menuLanguage", "actionInfo",
// "actionAbout".
QStringList entryNames(const QMenu *menu)
{
    QStringList names;
    for (QAction *a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("sep")
                  : a->menu()      ? a->menu()->objectName()
                                   : a->objectName());
    return names;
}

} // namespace

// All cases share one process and one application object. init() resets files only, so
// application-wide state such as the style or an earlier request to quit carries over from case to
// case.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Every case starts as a first run: no main store, no data folder, no key map.
    void init()
    {
        QFile::remove(mainStorePath());
        QDir(MainWindow::dataFolder()).removeRecursively();
        QFile::remove(KeyMap::filePath());
        // The removals above ignore their results, because a file that is not there is the normal
        // case. This check stops the run when an old data folder could not be cleared.
        QVERIFY(!QFileInfo::exists(MainWindow::dataFolder()));
    }

    // The defaults here are those of a start with no files at all. Several later cases rely on the
    // same numbers, such as ten ratios, eight categories and four favorites, so a changed default
    // has to be followed through there too.
    void firstRunDefaults()
    {
        auto w = startWindow();
        // Setup has to be over by now: a window closed before that point writes nothing, as
        // closeDuringSetupWritesNothing() shows.
        QVERIFY(!w->in_setup);
        QVERIFY(QFileInfo(MainWindow::dataFolder()).isDir());
        QCOMPARE(w->data_dir, MainWindow::dataFolder());
        QCOMPARE(windowfixture::thumbnailFolder(w), w->data_dir + QStringLiteral("/thumbnails"));

        QVERIFY(w->actionFit_Both->isChecked());
        // The first four belong to the same choice as Fit Both. Enlarge Smaller is a switch of its
        // own, which restartRoundTrip() turns on together with Fit Width.
        for (QAction *a : {w->actionPrevious_Zoom, w->actionZoom_by_Factor, w->actionFit_Width,
                           w->actionFit_Height, w->actionEnlarge_Smaller})
            QVERIFY2(!a->isChecked(), qPrintable(a->objectName()));
        for (QAction *a :
             {w->actionShow_captions, w->actionShow_rating, w->actionThumb_nail, w->actionMenuBar})
            QVERIFY(a->isChecked());
        QCOMPARE(w->current_skin_style, 0);
        QCOMPARE(w->scale_magnify, 5.0f);
        QCOMPARE(w->current_dir_saved, Gvar::PicturesLocation);
        QCOMPARE(w->list_favorites,
                 (QList<QPair<QString, QString>>{{Gvar::PicturesLocation, QStringLiteral("Pictures")},
                                                 {Gvar::HomeLocation, QStringLiteral("Home")},
                                                 {Gvar::DesktopLocation, QStringLiteral("Desktop")},
                                                 {Gvar::DocumentsLocation, QStringLiteral("Document")}}));
        QCOMPARE(w->visitedComboBox->count(), 0);
        QStringList ratios;
        for (const auto &r : w->list_rectRatio) {
            ratios << r.first;
            // The second half of each pair is empty in the built-in entries, but it is stored and
            // read back like the first.
            QVERIFY(r.second.isEmpty());
        }
        QCOMPARE(ratios, (QStringList{"Free Ratio", "Same as the original", "Screen Size", "1366 x 768",
                                      "1024 x 768", "800 x 600", "1:1", "3:2", "4:3", "16:9"}));
        QVERIFY(w->list_openWith.isEmpty());
        QCOMPARE(w->categories_hash(), (QHash<int, QString>{{1, "Family"},
                                                            {2, "Friends"},
                                                            {3, "Travel"},
                                                            {4, "Birthday"},
                                                            {5, "Events"},
                                                            {6, "Pet"},
                                                            {7, "Animal"},
                                                            {8, "Nature"}}));
        // A hash has no order of its own, so the order of the categories is kept as a separate
        // list and compared separately.
        QCOMPARE(w->categories_hash_keyOrder(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(w->tiption_font.family(), QStringLiteral("Arial"));
        QCOMPARE(w->tiption_font.pointSize(), 12);
        QCOMPARE(w->tiption_font.weight(), int(QFont::Normal));
        QVERIFY(!w->tiption_font.italic());
        // The folder lists what an installed reader opens: JPEG, camera raw, and DDS only with its reader.
        QVERIFY(windowfixture::nameFilters(w).contains(QStringLiteral("*.jpg")));
        QVERIFY(windowfixture::nameFilters(w).contains(QStringLiteral("*.cr3")));
        QCOMPARE(windowfixture::nameFilters(w).contains(QStringLiteral("*.dds")),
                 QImageReader::supportedImageFormats().contains("dds"));
        QCOMPARE(w->lji_file_name(), QStringLiteral(".showInfo.lji"));

        // Reading wrote nothing: no main store, no data file.
        QVERIFY(!QFile::exists(mainStorePath()));
        // These four files are written when the window closes. Writing them at start would turn
        // the defaults into stored values before the user had changed anything.
        for (const char *name : {MainWindow::RectRatioFile, MainWindow::OpenWithFile,
                                 MainWindow::CategoriesFile, MainWindow::CategoriesOrderFile})
            QVERIFY(!QFile::exists(dataFile(name)));
    }

    void formActionsAndMenus()
    {
        // Built directly and not through startWindow(), so the checks see the form before settings
        // and key map have been applied.
        MainWindow w;
        // The form alone: nothing checked but the first multi-view entry, save-as and print blank.
        for (QAction *a : {w.actionFit_Both, w.actionPrevious_Zoom, w.actionMultiView2, w.actionSync})
            QVERIFY(!a->isChecked());
        QVERIFY(w.actionMultiView1->isChecked());
        // These two get their text only when the key map is applied, since the text includes the
        // key; keyMapDefaultsOnActions() checks the result.
        QVERIFY(w.actionSave_as->text().isEmpty());
        QVERIFY(w.actionPrint->text().isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Main Window"));
        // Counts only the window's direct children. Actions owned by menus, groups or docks are
        // left out, so the number changes when an action is given another parent.
        QCOMPARE(w.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly).size(), 30);

        QStringList bar;
        for (QAction *a : w.main_menubar->actions())
            bar << a->menu()->objectName();
        QCOMPARE(bar,
                 (QStringList{"menuFile", "menuEdit", "menuView", "menuFavorites", "menuTools", "menuHelp"}));
        QCOMPARE(entryNames(w.menuFile), (QStringList{"actionOpen", "menuOpen_With", "actionSave_as",
                                                      "actionPrint", "sep", "actionQuit"}));
        QCOMPARE(entryNames(w.menuEdit),
                 (QStringList{"menuSelection", "actionEdit_Window", "menuColor", "menuEffects", "menuEnhance",
                              "actionDraw", "menuCanvas", "sep", "actionCopy_Image",
                              "actionCopy_Image_This_Size", "actionPaste_Image"}));
        QCOMPARE(entryNames(w.menuView_Mode),
                 (QStringList{"actionPrevious_Zoom", "actionZoom_by_Factor", "actionFit_Both",
                              "actionFit_Width", "actionFit_Height", "sep", "actionEnlarge_Smaller"}));
        QCOMPARE(entryNames(w.menuTools),
                 (QStringList{"actionSearch_Filter", "actionUnset_Filter", "actionShuffle_Images",
                              "actionContact_Sheet", "actionScreen_Shot", "sep", "menuSkins",
                              "actionPreference"}));
        QCOMPARE(entryNames(w.menuHelp), (QStringList{"menuLanguage", "actionInfo", "actionAbout"}));
        // The visible words differ from the object names here and in the next check, so neither
        // can be worked out from the other.
        QCOMPARE(w.menuEnhance->title(), QStringLiteral("Improve"));
        QCOMPARE(w.actionZoom_by_Factor->text(), QStringLiteral("Default Zoom"));
        QVERIFY(!w.menuFile->acceptDrops());
        QVERIFY(!w.main_menubar->isNativeMenuBar());
    }

    void viewsAndDocks()
    {
        auto w = startWindow();
        // One row for each dock. The object names matter beyond this case, because Qt identifies
        // docks by them when it saves and restores a window's layout.
        const struct
        {
            QDockWidget *dock;
            const char *name;
            Qt::DockWidgetArea area;
        } docks[] = {{w->dock_treeView, "dock_treeView", Qt::LeftDockWidgetArea},
                     {w->dock_tableView, "dock_tableView", Qt::LeftDockWidgetArea},
                     {w->dock_exif, "dock_exif", Qt::LeftDockWidgetArea},
                     {w->dock_viewers, "dock_viewers", Qt::RightDockWidgetArea}};
        for (const auto &d : docks) {
            QCOMPARE(d.dock->objectName(), QLatin1String(d.name));
            QCOMPARE(w->dockWidgetArea(d.dock), d.area);
        }
        // The list leaves out the dock that was asked about, so two means that all three docks on
        // the left share one group of tabs.
        QCOMPARE(w->tabifiedDockWidgets(w->dock_treeView).size(), 2);
        QCOMPARE(w->dock_treeView->widget(), w->treeView);
        QCOMPARE(w->dock_viewers->widget(), w->view_splitter);
        QCOMPARE(w->view_splitter->widget(0), reinterpret_cast<QWidget *>(w->image_viewer[0]));
        QCOMPARE(w->current_viewer, w->image_viewer[0]);
        QCOMPARE(w->centralWidget(), w->centralGroupBox);
        QCOMPARE(w->iconView->parentWidget(), static_cast<QWidget *>(w->centralGroupBox));
        QCOMPARE(w->iconView->objectName(), QStringLiteral("iconView"));
        QCOMPARE(w->dock_tableView->widget(), static_cast<QWidget *>(w->tableView));

        // One proxy and one selection for table and grid.
        QCOMPARE(w->tableView->model(), windowfixture::tableModel(w));
        QCOMPARE(w->iconView->model(), windowfixture::tableModel(w));
        // With one shared selection model, a selection made in the grid is also the table's and
        // the other way round, and no code has to copy it.
        QCOMPARE(w->iconView->selectionModel(), w->tableView->selectionModel());
        // The two views differ on purpose: a drop on the grid copies by default, while one on the
        // tree moves.
        QCOMPARE(w->iconView->defaultDropAction(), Qt::CopyAction);
        QCOMPARE(w->treeView->defaultDropAction(), Qt::MoveAction);
        QVERIFY(w->tableView->verticalHeader()->isHidden());
        QCOMPARE(w->tableView->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(w->tableView->verticalHeader()->defaultSectionSize(), 20);
        // Gives the selected rows the same colour whether or not the table's window is active.
        QCOMPARE(w->tableView->palette().color(QPalette::Inactive, QPalette::Highlight),
                 w->tableView->palette().color(QPalette::Active, QPalette::Highlight));
        for (int column : {1, 2, 3})
            QVERIFY(w->treeView->isColumnHidden(column));
        QVERIFY(!w->treeView->isColumnHidden(0));
        QCOMPARE(w->toolBar->objectName(), QStringLiteral("toolBar"));
        QCOMPARE(w->comboBox_zoomTo->count(), 30);
        QCOMPARE(w->comboBox_zoomTo->itemText(0), QStringLiteral("2 %"));
        QCOMPARE(w->comboBox_zoomTo->itemText(29), QStringLiteral("10000 %"));
        // The Show menu reopens every dock and the tool bar.
        const QList<QAction *> shown = w->menuShow->actions();
        for (QDockWidget *d : {w->dock_treeView, w->dock_tableView, w->dock_exif, w->dock_viewers})
            QVERIFY(shown.contains(d->toggleViewAction()));
        QVERIFY(shown.contains(w->toolBar->toggleViewAction()));
    }

    // Going to four viewers and back leaves the viewer dock as wide as the user made it.
    void multiViewsKeepTheViewerDockWidth()
    {
        // One picture for each of the four viewers, so that every viewer has something to show
        // when all are open.
        QTemporaryDir tmp;
        QVERIFY(windowtest::preparePictureFolder(tmp, {"a.png", "b.png", "c.png", "d.png"}));
        auto w = startWindow();
        w->resize(1400, 900);
        QVERIFY(windowfixture::openFolder(w, tmp.path()));
        w->resizeDocks({w->dock_viewers}, {680}, Qt::Horizontal);
        // Docks take their new size while events are processed, and the layout need not grant
        // exactly 680 pixels, hence the wait and the margin of 10.
        QTRY_VERIFY(qAbs(w->dock_viewers->width() - 680) <= 10);
        // The width actually reached is the measure from here on, not the 680 asked for. That
        // allows the closer limit of 4 pixels in the loop.
        const int width = w->dock_viewers->width();
        // The order goes down step by step and then jumps from four to one and on to two. A small
        // loss on each change would add up over the seven steps and go past the limit.
        for (QAction *count :
             {w->actionMultiView4, w->actionMultiView3, w->actionMultiView2, w->actionMultiView1,
              w->actionMultiView4, w->actionMultiView1, w->actionMultiView2}) {
            count->trigger();
            QCoreApplication::processEvents();
            // The group lists the actions by number of viewers, so the position gives the count:
            // actionMultiView3 is at index 2 and stands for three.
            const int n = w->actionGroup_multiView->actions().indexOf(count) + 1;
            QTRY_COMPARE(w->num_viewers, n);
            // The number of viewers can be right before the layout has followed, so pending events
            // run once more before anything is measured.
            QCoreApplication::processEvents();
            QVERIFY2(qAbs(w->dock_viewers->width() - width) <= 4,
                     qPrintable(QStringLiteral("%1: %2 px, was %3 px")
                                    .arg(count->objectName())
                                    .arg(w->dock_viewers->width())
                                    .arg(width)));
            // The shown viewers share the dock's width between their columns.
            const int columns = n == 4 ? 2 : n;
            for (int i = 0; i < n; ++i)
                QVERIFY2(w->image_viewer[i]->width() >= width / columns - 10,
                         qPrintable(QStringLiteral("%1: viewer %2 is %3 px wide")
                                        .arg(count->objectName())
                                        .arg(i)
                                        .arg(w->image_viewer[i]->width())));
        }
    }

    void iconGeometry_data()
    {
        // The cell is the thumbnail plus 12 pixels each way, with the text height added below: 100
        // + 12 = 112 and 70 + 20 + 12 = 102. The grid step uses the spacing in place of the 12:
        // 100 + 20 = 120 and 70 + 20 + 20 = 110. The minimum width is one grid step plus 20, so
        // 120 + 20 = 140.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<int>("minimumWidth");
        QTest::newRow("defaults") << 100 << 70 << 20 << 20 << false << QSize(112, 102) << QSize(120, 110)
                                  << 140;
        // The spacing of 8 is less than the 12 in the cell, so here the grid step is smaller than
        // the cell: 250 + 8 = 258 against 262. The minimum width still follows the grid step: 258
        // + 20 = 278.
        QTest::newRow("large, smooth")
            << 250 << 180 << 30 << 8 << true << QSize(262, 222) << QSize(258, 218) << 278;
    }

    void iconGeometry()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, text);
        QFETCH(int, spacing);
        QFETCH(bool, smooth);
        QFETCH(QSize, cell);
        QFETCH(QSize, grid);
        QFETCH(int, minimumWidth);
        auto w = startWindow();
        w->preferenceDlg->spinBox_thumb_width->setValue(width);
        w->preferenceDlg->spinBox_thumb_height->setValue(height);
        w->preferenceDlg->spinBox_thumb_text_height->setValue(text);
        w->preferenceDlg->spinBox_thumb_spacing->setValue(spacing);
        w->preferenceDlg->chekBox_smooth_thumbnail->setChecked(smooth);
        // Takes the values from the dialog's controls, so all of them have to be set before this
        // call.
        w->setIconSize();
        QCOMPARE(w->thumb_box(), QSize(width, height));
        QCOMPARE(w->item_size, cell);
        // A cell the grid draws without a thumbnail of its own takes that size.
        QStandardItemModel bare(1, 1);
        QCOMPARE(w->iconView->itemDelegate()->sizeHint(QStyleOptionViewItem(), bare.index(0, 0)), cell);
        QCOMPARE(w->thumb_text_height, text);
        // One spin box sets the spacing in both directions.
        QCOMPARE(w->thumb_spacing_x, spacing);
        QCOMPARE(w->thumb_spacing_y, spacing);
        QCOMPARE(w->smooth_thumbnail, smooth ? 1 : 0);
        QCOMPARE(w->iconView->gridSize(), grid);
        QCOMPARE(w->iconView->minimumWidth(), minimumWidth);
    }

    void skins()
    {
        auto w = startWindow();
        // Style names are compared in lower case because their spelling differs between Qt
        // versions and platforms.
        QCOMPARE(QApplication::style()->objectName().toLower(), QStringLiteral("fusion"));
        QStringList shown;
        for (QAction *a : w->menuSkins->actions())
            if (!a->isSeparator() && a->isVisible())
                shown << a->text();
        QCOMPARE(shown, (QStringList{QStringLiteral("Default"), QStringLiteral("Gray")}));
        // The group holds more skins than the menu shows. The hidden ones can still be triggered
        // from code, as "winter" is below.
        QCOMPARE(w->actionGroup_skin->actions().size(), 13);
        QVERIFY(w->actionGroup_skin->actions().at(0)->isChecked());

        // Looks a skin up by its data, which also reaches entries the menu hides. An unknown name
        // gives null, and the calls below use the result directly.
        auto skinAction = [&](const QString &data) -> QAction * {
            for (QAction *a : w->actionGroup_skin->actions())
                if (a->data().toString() == data)
                    return a;
            return nullptr;
        };
        skinAction(QStringLiteral("gray"))->trigger();
        QCOMPARE(w->current_skin_style, 1);
        QCOMPARE(w->treeView->viewport()->styleSheet(), QStringLiteral("background: lightgrey"));
        QCOMPARE(w->iconView->style(), static_cast<QStyle *>(w->bwSkinStyle));
        // A skin without a look of its own re-applies the one in effect.
        skinAction(QStringLiteral("winter"))->trigger();
        QCOMPARE(w->current_skin_style, 1);
        // Triggering "winter" first moved the check mark to it, as the group is exclusive. The
        // mark has to go back, or the menu would name a skin that is not in use.
        QVERIFY(skinAction(QStringLiteral("gray"))->isChecked());
        skinAction(QStringLiteral("default"))->trigger();
        QCOMPARE(w->current_skin_style, 0);
        QCOMPARE(w->treeView->viewport()->styleSheet(), QStringLiteral("background: none"));

        // Drop targets in the tree and the grid get a wide orange frame.
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOption option;
        // The frame covers pixels 10 to 29 each way. The pixel at (10, 20) lies on its left edge
        // and must be orange; (20, 20) is in the middle and must stay white, so the target is
        // framed and not filled.
        option.rect = QRect(10, 10, 20, 20);
        w->bwSkinStyle->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, nullptr);
        // Drawing has to be finished before the image is read.
        painter.end();
        QCOMPARE(image.pixelColor(10, 20), QColor(QStringLiteral("#ff5500")));
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
    }

    void preferenceAndQuitCommands()
    {
        // Earlier cases destroyed windows, which quits the application; until an exec() ends,
        // every modal dialog would return at once. Run one short exec() to clear that.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        auto w = startWindow();
        // The dialog runs modally; a timer that lives only in this scope closes it.
        bool shown = false;
        QTimer closer;
        closer.setInterval(10);
        // The lambda holds references to locals of this case. The timer is declared after them and
        // so is destroyed first, which means that it cannot fire once they are gone.
        connect(&closer, &QTimer::timeout, [&] {
            if (w->preferenceDlg->isVisible()) {
                // Read while the dialog is still open; it also records that the dialog did appear,
                // since the flag starts as false.
                shown = w->preferenceDlg->isModal();
                w->preferenceDlg->close();
            }
        });
        closer.start();
        // Returns only when the dialog has closed. The timer keeps firing in the meantime because
        // the dialog runs an event loop of its own.
        w->actionPreference->trigger();
        closer.stop();
        QVERIFY(shown);
        QVERIFY(!w->preferenceDlg->isVisible());

        QVERIFY(w->isVisible());
        w->actionQuit->trigger();
        QVERIFY(!w->isVisible());
        // Quitting went through the close handler, which stores the settings.
        QVERIFY(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
                    .contains(QStringLiteral("saved_geometry_SE")));
    }

    void historyMarks()
    {
        auto w = startWindow();
        // The two entries start differently, one with the mark -2 and one with none. Both must end
        // up with the same mark, so the slot has to set every entry and not just change those
        // already marked.
        w->visitedComboBox->addItem(QStringLiteral("/a"), -2);
        w->visitedComboBox->addItem(QStringLiteral("/b"));
        for (bool on : {false, true}) {
            w->preferenceDlg->checkBox_save_folder_history->setChecked(on);
            // Called directly because setChecked() does not emit clicked(), the signal that a
            // user's click would send.
            w->checkBox_save_folder_history_clicked();
            for (int i = 0; i < 2; ++i)
                QCOMPARE(w->visitedComboBox->itemData(i, Qt::UserRole), QVariant(on ? 1 : -1));
        }
    }

    // Ten notices in a burst give one reload, 500 ms after the last of them.
    void watcherTimerIsDebounced()
    {
        // The notices are given by direct calls, so the case does not depend on how fast the file
        // system reports a change.
        auto w = startWindow();
        QVERIFY(windowfixture::folderWatcher(w)->timer()->isSingleShot());
        // Counts the timer's timeouts, each of which stands for one reload.
        QSignalSpy reloads(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        for (int i = 0; i < 10; ++i) {
            windowfixture::folderWatcher(w)->noticed();
            QCOMPARE(windowfixture::folderWatcher(w)->timer()->interval(), 500);
            QVERIFY(windowfixture::folderWatcher(w)->timer()->isActive());
        }
        // The long limit only allows for a slow machine; the wait ends as soon as the first
        // timeout is counted.
        QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, 10000);
        // Single-shot and not started again: no second reload can follow.
        QCoreApplication::processEvents();
        QVERIFY(!windowfixture::folderWatcher(w)->timer()->isActive());
        QCOMPARE(reloads.count(), 1);
    }

    void keyMapDefaultsOnActions()
    {
        auto w = startWindow();
        // Pairs each action with its default key in portable notation, which QKeySequence turns
        // into the same sequence on every platform.
        const struct
        {
            QAction *action;
            const char *key;
        } bound[] = {{w->actionOpen, "Ctrl+O"},
                     {w->actionQuit, "Alt+X"},
                     {w->actionTool_Save_As, "Ctrl+S"},
                     {w->actionTool_Print, "Ctrl+P"},
                     {w->actionTool_Zoom_In, "+"},
                     {w->actionTool_Fit_to_Window, "W"},
                     {w->actionKey_Rotate_Clockwise, "R"},
                     {w->actionKey_Rotate_Counter, "Shift+R"},
                     {w->actionFit_to_Width, "Shift+W"},
                     {w->actionFull_Screen, "F"},
                     {w->actionEdit_Window, "E"},
                     {w->actionCreate_New_Folder, "Ctrl+N"},
                     {w->actionRename, "F2"},
                     {w->actionDelete, "Del"},
                     {w->actionMove_to, "M"}};
        for (const auto &b : bound)
            QCOMPARE(b.action->shortcut(), QKeySequence(QLatin1String(b.key)));
        // Hints carry the key in their text and own no shortcut.
        QCOMPARE(w->actionZoom_In->text(), QStringLiteral("Zoom In\t +"));
        // The key is written in the platform's own notation, so the expected text is built the
        // same way; a fixed "Shift+R" would fail where modifiers appear as symbols.
        QCOMPARE(w->actionRotate_Counter_ClockWise->text(),
                 QStringLiteral("Rotate Counter-ClockWise\t ") +
                     QKeySequence(QStringLiteral("Shift+R")).toString(QKeySequence::NativeText));
        QCOMPARE(w->actionSave_as->text(),
                 QStringLiteral("Save As...\t ") +
                     QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText));
        // Each of these stands beside another action that owns the key. If both had the shortcut,
        // Qt would treat the key press as ambiguous and trigger neither.
        for (QAction *hint : {w->actionZoom_In, w->actionRotate_ClockWise, w->actionSave_as, w->actionPrint})
            QVERIFY(hint->shortcut().isEmpty());
        // Keys that work without a visible menu entry belong to the window itself.
        QVERIFY(w->actions().contains(w->actionKey_Flip_Vertically));
        QVERIFY(!w->actions().contains(w->actionCreate_New_Folder));
    }

    void keyMapFileOverrides()
    {
        // The key map's folder may not exist yet, and writeStream() does not create it.
        QVERIFY(QDir().mkpath(QFileInfo(KeyMap::filePath()).path()));
        QVERIFY(writeStream(KeyMap::filePath(), [](QDataStream &out) {
            // Two entries follow the count. Number 16 gets Ctrl+Q, which becomes the key of Quit;
            // number 4 gets 0, which leaves Zoom In without a key. Entries not named in the file
            // keep their defaults, as Open does with Ctrl+O.
            out << quint32(2) << qint32(16) << qint32(Qt::CTRL | Qt::Key_Q) << qint32(4) << qint32(0);
        }));
        auto w = startWindow();
        QCOMPARE(w->actionQuit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QVERIFY(w->actionTool_Zoom_In->shortcut().isEmpty());
        // With no key the hint keeps its tab and blank and ends there.
        QCOMPARE(w->actionZoom_In->text(), QStringLiteral("Zoom In\t "));
        QCOMPARE(w->actionOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    }

    // Changes one value of nearly every stored kind in a first window, closes it and reads all of
    // them back in a second. The inner block destroys the first window before the second starts,
    // so nothing can pass between them except through the files.
    void restartRoundTrip()
    {
        const QString shown = QDir(testsupport::homePath()).filePath(QStringLiteral("shown"));
        QVERIFY(QDir().mkpath(shown));
        {
            auto w = startWindow();
            w->actionFit_Width->trigger();
            w->actionShow_captions->setChecked(false);
            w->actionEnlarge_Smaller->setChecked(true);
            w->actionThumb_nail->setChecked(false);
            w->actionMenuBar->setChecked(false);
            w->scale_magnify = 2.5f;
            w->browsing->setFolder(shown);
            w->paste_dest_dir_last = QStringLiteral("/last/dest");
            w->current_skin_style = 1;
            w->list_favorites = {{Gvar::DesktopLocation, QStringLiteral("My desk")},
                                 {shown, QStringLiteral("Shown")}};
            // Ten more than are kept. Entry 49 comes back as "/visited/49", so the first fifty
            // survive and the rest are dropped.
            for (int i = 0; i < 60; ++i)
                w->visitedComboBox->addItem(QStringLiteral("/visited/%1").arg(i));
            w->list_rectRatio.append({QStringLiteral("5:4"), QStringLiteral("kept")});
            w->list_openWith = {{QStringLiteral("Editor"), QStringLiteral("/usr/bin/editor")}};
            {
                QHash<int, QString> names = w->categories_hash();
                names.insert(9, QStringLiteral("Sea"));
                // The order names only three of the nine categories. It comes back as it is,
                // without the others added, because the file with the names is there as well;
                // compare orderWithoutCategoryNames().
                windowfixture::browsing(w)->setCategories(names, {9, 2, 1});
            }
            w->tiption_font = QFont(QStringLiteral("Serif"), 17, QFont::Bold, true);
            w->resize(900, 640);
            w->dock_exif->hide();
            // Closing is what stores everything, so all changes have to be made before this line.
            QVERIFY(w->close());
        }
        QVERIFY(QFile::exists(mainStorePath()));
        auto w = startWindow();
        QVERIFY(w->actionFit_Width->isChecked());
        QVERIFY(!w->actionFit_Both->isChecked());
        QVERIFY(!w->actionShow_captions->isChecked());
        QVERIFY(w->actionEnlarge_Smaller->isChecked());
        QVERIFY(!w->actionThumb_nail->isChecked());
        // The menu bar always comes back.
        QVERIFY(w->actionMenuBar->isChecked());
        QCOMPARE(w->scale_magnify, 2.5f);
        QCOMPARE(w->current_dir_saved, shown);
        QCOMPARE(w->paste_dest_dir_last, QStringLiteral("/last/dest"));
        QCOMPARE(w->current_skin_style, 1);
        // The label "My desk" is lost because a favorite for one of the Gvar locations gets its
        // standard name again at start. An ordinary folder keeps the label that was stored.
        QCOMPARE(w->list_favorites,
                 (QList<QPair<QString, QString>>{{Gvar::DesktopLocation, QStringLiteral("Desktop")},
                                                 {shown, QStringLiteral("Shown")}}));
        QCOMPARE(w->visitedComboBox->count(), 50);
        QCOMPARE(w->visitedComboBox->itemText(49), QStringLiteral("/visited/49"));
        QCOMPARE(w->list_rectRatio.size(), 11);
        QCOMPARE(w->list_rectRatio.at(0).first, QStringLiteral("Free Ratio"));
        QCOMPARE(w->list_rectRatio.last(), qMakePair(QStringLiteral("5:4"), QStringLiteral("kept")));
        QCOMPARE(w->list_openWith, (QList<QPair<QString, QString>>{{"Editor", "/usr/bin/editor"}}));
        QCOMPARE(w->categories_hash().value(9), QStringLiteral("Sea"));
        QCOMPARE(w->categories_hash().size(), 9);
        QCOMPARE(w->categories_hash_keyOrder(), (QList<int>{9, 2, 1}));
        QCOMPARE(w->tiption_font.family(), QStringLiteral("Serif"));
        QCOMPARE(w->tiption_font.pointSize(), 17);
        QVERIFY(w->tiption_font.italic());
        QCOMPARE(w->size(), QSize(900, 640));
        // isHidden() tells whether the dock itself was hidden. isVisible() would not do for the
        // next check, because a dock can also be out of sight behind another tab.
        QVERIFY(w->dock_exif->isHidden());
        QVERIFY(!w->dock_treeView->isHidden());

        QSettings store(QStringLiteral("turvanelo"), QStringLiteral("turva"));
        QVERIFY(!store.contains(QStringLiteral("spinBox_capacity_SE")));
        // The language entry checked at start is what closing stores.
        QCOMPARE(store.value(QStringLiteral("locale_saved")).toString(), w->current_locale);
        QVERIFY(w->current_locale != QLatin1String("NIS"));
        // The factor is stored as a real float and not as text, so its type survives the round
        // trip together with its value.
        QCOMPARE(store.value(QStringLiteral("scale_magnify_SE")).userType(), int(QMetaType::Float));
    }

    void emptiedFavoritesComeBackAsDefaults()
    {
        {
            auto w = startWindow();
            w->list_favorites.clear();
            QVERIFY(w->close());
        }
        QSettings store(QStringLiteral("turvanelo"), QStringLiteral("turva"));
        // The array is there but has no entries, so the defaults come back at the next start and
        // not at the close. As a result, a user cannot keep an empty list across a restart.
        QCOMPARE(store.beginReadArray(QStringLiteral("favorites_stringList_SE")), 0);
        // Each beginReadArray() needs its endArray(), or later keys would be looked up inside the
        // array.
        store.endArray();
        auto w = startWindow();
        QCOMPARE(w->list_favorites.size(), 4);
        QCOMPARE(w->list_favorites.first().first, Gvar::PicturesLocation);
    }

    void closeDuringSetupWritesNothing()
    {
        {
            // A bare window has read no settings, so storing its state would replace the user's
            // values with those of the form.
            MainWindow w;
            w.show();
            QVERIFY(w.close());
        }
        QVERIFY(!QFile::exists(mainStorePath()));
        QVERIFY(!QFile::exists(dataFile(MainWindow::CategoriesFile)));
    }

    void exclusiveZoomModes()
    {
        {
            // Three modes are stored as on, which an exclusive group cannot show. Fit Height ends
            // up checked and the others give way. The block closes the settings object, so the
            // values are written before the window starts.
            QSettings store(QStringLiteral("turvanelo"), QStringLiteral("turva"));
            store.setValue(QStringLiteral("actionPrevious_Zoom_SE"), true);
            store.setValue(QStringLiteral("actionFit_Both_SE"), true);
            store.setValue(QStringLiteral("actionFit_Height_SE"), true);
        }
        auto w = startWindow();
        QCOMPARE(w->actionGroup_viewMode->checkedAction(), w->actionFit_Height);
    }

    void storedRatiosKeepFixedEntriesFirst_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("expected");
        // The first three entries are translated words and not ratios, so they are always put in
        // again in the current language, whatever the file says.
        const QStringList fixed{"Free Ratio", "Same as the original", "Screen Size"};
        // A list too short to hold the fixed entries is replaced by just those three; ratios such
        // as 4:3 do not come back with them.
        QTest::newRow("fewer than three") << QStringList{"a", "b"} << fixed;
        // The first three are replaced by position, without comparing their text, and what follows
        // is kept: "5:4" stays in fourth place.
        QTest::newRow("another language")
            << QStringList{"Frei", "Gleich", "Bildschirm", "5:4"} << fixed + QStringList{"5:4"};
    }

    void storedRatiosKeepFixedEntriesFirst()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QVERIFY(QDir().mkpath(MainWindow::dataFolder()));
        DataFiles::PairList list;
        for (const QString &s : stored)
            list.append({s, QString()});
        // Written with the program's own writer, so the file is valid and only its contents are
        // unusual.
        QVERIFY(DataFiles::writePairList(dataFile(MainWindow::RectRatioFile), list));
        auto w = startWindow();
        QStringList got;
        for (const auto &r : w->list_rectRatio)
            got << r.first;
        QCOMPARE(got, expected);
    }

    void orderWithoutCategoryNames()
    {
        QVERIFY(QDir().mkpath(MainWindow::dataFolder()));
        // Only the order file exists, so the names come from the defaults. The stored ids stay in
        // front, 12 included although no default category has it. The default ids still missing
        // then follow in rising order, and 3 is not repeated.
        QVERIFY(DataFiles::writeIdList(dataFile(MainWindow::CategoriesOrderFile), {12, 3}));
        auto w = startWindow();
        QCOMPARE(w->categories_hash().size(), 8);
        QCOMPARE(w->categories_hash_keyOrder(), (QList<int>{12, 3, 1, 2, 4, 5, 6, 7, 8}));
    }

    // A cut category file brings the defaults back; the order file keeps each id once, run
    // after run, and the Add menu lists each category once.
    void damagedCategoryFileKeepsOrderOnce()
    {
        QVERIFY(QDir().mkpath(MainWindow::dataFolder()));
        const QList<int> defaults{1, 2, 3, 4, 5, 6, 7, 8};
        {
            // A first start and close writes a complete set of files, which the loop then damages.
            auto w = startWindow();
            QVERIFY(w->close());
        }
        const QString hashPath = dataFile(MainWindow::CategoriesFile);
        const QString orderPath = dataFile(MainWindow::CategoriesOrderFile);
        // The second round starts from the order file the first one wrote. If missing ids were
        // appended without a check, the list would grow with each start, and a single round might
        // not show it.
        for (int run = 0; run < 2; ++run) {
            // Cuts the file to its first ten bytes, too few for the eight stored names.
            QVERIFY(QFile::resize(hashPath, 10));
            auto w = startWindow();
            QCOMPARE(w->categories_hash().size(), 8);
            w->reload_add_category_actions();
            QCOMPARE(w->categoryAddMenu->actions().size(), 8);
            QVERIFY(w->close());
            // Read from the file and not from the window, because repeated ids would do their harm
            // at the next start.
            QList<int> stored;
            DataFiles::readIdList(orderPath, stored);
            QCOMPARE(stored, defaults);
        }
    }

    // A damaged file is kept as ".bak"; the defaults reach the file at close.
    void damagedDataFilesAreKept()
    {
        QVERIFY(QDir().mkpath(MainWindow::dataFolder()));
        const QString hashPath = dataFile(MainWindow::CategoriesFile);
        const QString ratioPath = dataFile(MainWindow::RectRatioFile);
        // The count promises a million entries, but only a single number follows. The reader has
        // to give up at the end of the data and not trust the count.
        QVERIFY(writeStream(hashPath, [](QDataStream &out) { out << quint32(1000000) << qint32(1); }));
        // The count says two pairs, but the data ends after the first half of the first one.
        QVERIFY(writeStream(ratioPath, [](QDataStream &out) { out << quint32(2) << QStringLiteral("4:3"); }));
        QFile hashFile(hashPath);
        QVERIFY(hashFile.open(QIODevice::ReadOnly));
        // Taken before the window starts, because afterwards the file under this name holds the
        // defaults.
        const QByteArray damagedHash = hashFile.readAll();
        hashFile.close();
        {
            auto w = startWindow();
            QCOMPARE(w->categories_hash().size(), 8);
            QCOMPARE(w->list_rectRatio.size(), 10);
            QVERIFY(w->close());
        }
        QFile backup(DataFiles::backupPath(hashPath));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The backup must match byte for byte, so that whatever was in the damaged file can still
        // be recovered by hand.
        QCOMPARE(backup.readAll(), damagedHash);
        QVERIFY(QFile::exists(DataFiles::backupPath(ratioPath)));
        QHash<int, QString> hash;
        // The original path holds a readable file again after the close, so the next start reads
        // it normally.
        QCOMPARE(DataFiles::readCategoryHash(hashPath, hash), DataFiles::ReadResult::Read);
        QCOMPARE(hash.size(), 8);
    }
};

// As with other test classes defined in a source file, the generated moc code has to be included
// after the class.
VEMLARIX_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
