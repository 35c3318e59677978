// The main window's commands on the shown pictures: the file-information line and title, rotate
// and flip with their thumbnails, wallpaper, open, file times, comparison, category selection and
// the tag filter, and the viewers' shared context menu.

#include "app/appicons.h"
#include "app/lastmodifieddialog.h"
#include "app/mainwindow.h"
#include "app/timerdownbutton.h"

#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/thumbnailwriter.h"
#include "imageformats/decodecheck.h"
#include "platform/filenamecodec.h"
#include "platform/fileproperties.h"
#include "platform/files.h"
#include "platform/folderwatcher.h"
#include "platform/savefile.h"
#include "platform/wallpaper.h"
#include "prefs/preferencedlg.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/viewermanager.h"
#include "viewer/zoommath.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Truncates toward zero, as the line shows whole percents.
int truncatedPercent(double value)
{
    // A fit ratio of 0.667 reaches this as about 66.7 and is shown as 66, not rounded up to 67.
    return int(value);
}

} // namespace

// The order of the steps below matters. The wallpaper menu is built before the context menu takes
// it in, and create_key_actions() runs before actionOpen_Folder gets its icon. The lambdas and
// slots wired here run later, when a picture loads, a preference changes or an entry is chosen.
void MainWindow::setup_viewer_commands()
{
    // File-information line: the action and the preference follow each other.
    connect(actionShow_fileInfo, &QAction::toggled, this, &MainWindow::actionShow_fileInfo_toggled);
    // The signal hands over the preferences as they were before the change, so comparing them with
    // the present ones lets only a change of this one setting refresh the text. It also ends the
    // round trip with the action: setting the action to the state it already has emits no toggled
    // signal.
    connect(preferenceDlg, &PreferenceDlg::preferencesChanged, this, [this](const Preferences &before) {
        if (preferenceDlg->preferences().look.showFileInfoText != before.look.showFileInfoText)
            comboBox_show_fileInfoText_currentIndexChanged();
    });
    // The loop covers the whole of image_viewer, not just the first num_viewers, so a later change
    // of layout needs no new connections.
    for (ImageViewer *v : image_viewer) {
        connect(v, &ImageViewer::imageLoaded, this, &MainWindow::set_fileInfo_text);
        // The title and the zoom box follow the viewers when they let their pictures go.
        connect(v, &ImageViewer::imageUnloaded, this, [this] { set_fileInfo_text(nullptr); });
        // Qt emits customContextMenuRequested only under this policy, so the connection below
        // depends on it.
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this, &MainWindow::view_contextMenuRequested);
    }

    // Rotate, flip, Open and Unset Filter reach their slots through the key-action table
    // (connect_key_actions), which connects each row once.
    // A locked rotate button turns every picture that a selection change shows.
    viewerManager->after_load = [this](ImageViewer *) {
        // Each slot unchecks the other button, so a load leads to one turn at most. The slot turns
        // the thumbnail on disk along with the picture.
        if (rotateClockwiseButton->isChecked())
            rotate_clockwiseClicked();
        else if (rotateCounterButton->isChecked())
            rotate_counterClicked();
    };

    connect(actionTool_Open, &QAction::triggered, this, &MainWindow::open);
    connect(clearHistoryButton, &QPushButton::clicked, this, &MainWindow::visitedComboBox_clearHistory);

    // "Set as Wallpaper", in the viewer menu and in the Tools menu.
    wallpaperMenu = new QMenu(tr("Set as Wallpaper"), this);
    actionGroup_wallpaper = new QActionGroup(wallpaperMenu);
    const QStringList styleTexts{tr("Centered"), tr("Stretched"), tr("Fit to Screen"), tr("Cropped to Fill"),
                                 tr("Tiled")};
    const QStringList styles = platform::wallpaperStyles();
    // Texts and styles are paired by position, so styleTexts must keep the order of
    // wallpaperStyles(). A style beyond the five texts, at i = 5 for instance, shows its own name
    // instead. The untranslated style name travels in the action's data, and set_wallpaper()
    // passes that on, so the interface language has no effect on the call.
    for (int i = 0; i < styles.size(); ++i) {
        QAction *a = wallpaperMenu->addAction(styleTexts.value(i, styles.at(i)));
        a->setData(styles.at(i));
        actionGroup_wallpaper->addAction(a);
    }
    connect(actionGroup_wallpaper, &QActionGroup::triggered, this, &MainWindow::set_wallpaper);
    menuTools->insertMenu(actionScreen_Shot, wallpaperMenu);

    // Entries of the file table and the grid.
    actionSet_Timestamp = new QAction(tr("Set Timestamp..."), this);
    connect(actionSet_Timestamp, &QAction::triggered, this, &MainWindow::set_lastModified_file);
    actionCompare_Images = new QAction(tr("Compare Images"), this);
    connect(actionCompare_Images, &QAction::triggered, this, &MainWindow::compareImages);
    actionFix_Icons = new QAction(tr("Fix Icons"), this);
    connect(actionFix_Icons, &QAction::triggered, this, &MainWindow::fix_icons);
    batchMenu = new QMenu(tr("Batch"), this);
    actionConvert = batchMenu->addAction(tr("Convert..."));
    connect(actionConvert, &QAction::triggered, this, &MainWindow::batch_convert);
    // The table's and the grid's menus are made with the other context menus.

    // The viewers' context menu.
    actionCreate_Caption = new QAction(AppIcons::own("createcaption"), tr("Create Caption..."), this);
    actionPaste_Caption = new QAction(tr("Paste Caption"), this);
    // The key map's actions, which the key-action table connects.
    create_key_actions();
    actionOpen_Folder->setIcon(AppIcons::themed("folder-open", "folder.png"));
    actionProperties =
        new QAction(AppIcons::themed("document-properties", "properties"), tr("Properties"), this);
    connect(actionProperties, &QAction::triggered, this, &MainWindow::show_properties);

    QMenu *m = new QMenu(this);
    viewerContextMenu = m;
    m->addAction(actionOpen);
    m->addMenu(menuOpen_With);
    m->addAction(actionSave_as);
    m->addAction(actionPrint);
    m->addAction(actionPreference);
    m->addSeparator();
    m->addAction(actionCopy_to);
    m->addAction(actionMove_to);
    copyToMenu = m->addMenu(tr("Copy to"));
    moveToMenu = m->addMenu(tr("Move to"));
    switchToMenu = m->addMenu(tr("Switch to"));
    m->addAction(actionDelete);
    m->addAction(actionRename);
    m->addAction(actionCreate_Caption);
    m->addAction(actionPaste_Caption);
    m->addSeparator();
    zoomFitMenu = m->addMenu(tr("Zoom") + QLatin1Char('/') + tr("Fit"));
    zoomFitMenu->addActions({actionZoom_In, actionZoom_Out, actionDefault_Zoom, actionFit_to_Window,
                             actionFit_to_Width, actionFit_to_Height});
    rotateFlipMenu = m->addMenu(tr("Rotate") + QLatin1Char('/') + tr("Flip"));
    rotateFlipMenu->addActions({actionRotate_ClockWise, actionRotate_Counter_ClockWise,
                                actionFlip_Horizontally, actionFlip_Vertically});
    m->addAction(actionFull_Screen);
    m->addAction(actionStart_Slideshow);
    m->addAction(actionPlay_Animation);
    m->addSeparator();
    m->addMenu(assignCategoryMenu);
    m->addMenu(ratingMenu);
    // "Set Magnifier" joins here with the viewer input (setup_viewer_input).
    m->addAction(actionEdit_Window);
    editMenu = m->addMenu(tr("Edit"));
    fill_edit_popup(editMenu);
    m->addMenu(wallpaperMenu);
    m->addSeparator();
    m->addAction(actionOpen_Folder);
    m->addAction(actionProperties);
    m->addSeparator();
    m->addAction(actionQuit);

    // These wait for a picture: the enabling rule wakes them when the menu opens.
    for (QAction *a : {actionCreate_Caption, actionPaste_Caption})
        a->setEnabled(false);
    for (QMenu *menu : {copyToMenu, moveToMenu, switchToMenu})
        menu->setEnabled(false);

    // The action starts as the preference says.
    actionShow_fileInfo->setChecked(preferenceDlg->preferences().look.showFileInfoText == 0);
}

// File-information text

QString MainWindow::fileNum_text_of(const ImageViewer *viewer) const
{
    // selectedIndexes() gives one index for each selected cell, so the cells are reduced to
    // distinct rows before they are counted. The S[n] mark appears only when more rows are
    // selected than there are viewers to show them.
    const int n = unique_row_indexes(tableView->selectionModel()->selectedIndexes()).size();
    const QString mark = n > num_viewers ? QStringLiteral("S[%1]").arg(n) : QString();
    const int f = get_first_file_row();
    const int r = proxyModel->rowCount();
    const int p = proxy_row_of_viewer(viewer);
    // The rows before f are left out of both numbers, and counting starts at 1. With f = 3, 10
    // rows in all and the picture in row 5, the text ends in 3/7; with 6 rows selected and 4
    // viewers it reads S[6]  3/7.
    return QStringLiteral("%1  %2/%3").arg(mark).arg(p - f + 1).arg(r - f);
}

// Only joins the two texts stored in the current viewer and works out nothing itself, so callers
// must refresh those texts before they set the title.
QString MainWindow::title_of_current_viewer() const
{
    // A picture on its way is named at once.
    if (!current_viewer || current_viewer->get_current_fn().isEmpty())
        return QString();
    return current_viewer->fileInfo_text + current_viewer->fileNum_text;
}

// Rebuilds the viewer's two stored texts, then the zoom box and the window title from them. A null
// viewer or one without a picture skips the rebuilding and goes straight to the box and title,
// which is how the unload signal uses it. The result is true on every path.
bool MainWindow::set_fileInfo_text(ImageViewer *viewer)
{
    if (viewer && !viewer->get_current_fn().isEmpty()) {
        // A view mode other than the two tested below keeps 100. The fit ratio is a factor and is
        // multiplied, so 0.5 gives 50, while the record's zoom is already in percent and is only
        // truncated. A picture that has no row in the list falls back to 100 in zoom mode.
        int z = 100;
        const int row = row_of_fn(viewer->get_current_fn());
        const JpgInfo *record = row >= 0 ? &list_jpginfo()->at(row) : nullptr;
        if (viewer->get_view_mode() == zoommath::FitView)
            z = truncatedPercent(double(viewer->get_fv_ratio3() * 100.0f));
        else if (viewer->get_view_mode() == zoommath::ZoomView)
            z = record ? truncatedPercent(double(record->zoom)) : 100;
        // Category id 0 is the tag, the same id that tag_show() filters by.
        const QString tag = record && record->categories.contains(0) ? QStringLiteral("[T]") : QString();
        // Whole kilobytes, rounded down: 2560 bytes show as 2KB and 1023 bytes as 0KB. QFileInfo
        // reports size 0 for a file that no longer exists, so that also shows as 0KB.
        const qint64 kb = QFileInfo(viewer->get_current_dirfn()).size() / 1024;
        // A byte of the name that is not UTF-8 is written out, as the grid does, not dropped.
        const QString name = platform::shownFileName(viewer->get_current_fn());
        // A picture not read yet has no size or zoom to tell.
        if (viewer->is_load_pending())
            viewer->fileInfo_text = QStringLiteral("%1  %2KB  %3").arg(name).arg(kb).arg(tag);
        // A picture that was not read has no size or zoom to tell: a word says why instead.
        else if (viewer->is_unreadable())
            viewer->fileInfo_text = QStringLiteral("%1  %2  %3").arg(name, viewer->get_size_text(), tag);
        else
            viewer->fileInfo_text = QStringLiteral("%1  %2  %3KB  %4%  %5")
                                        .arg(name, viewer->get_size_text())
                                        .arg(kb)
                                        .arg(z)
                                        .arg(tag);
        // Added after the branches above, so the note can follow whichever form of the line was
        // chosen.
        if (viewer->is_cut_short())
            viewer->fileInfo_text += QStringLiteral("  ") + tr("the file is cut short");
        viewer->fileNum_text = fileNum_text_of(viewer);
        if (!viewer->is_load_pending())
            comboBox_zoomTo->setEditText(QStringLiteral("%1 %").arg(z));
    }
    // No picture, no zoom to tell.
    if (!current_viewer || current_viewer->get_current_fn().isEmpty())
        comboBox_zoomTo->setEditText(QString());
    // Comes last because the title is put together from the texts written above.
    setWindowTitle(title_of_current_viewer());
    return true;
}

// The light refresh for when only the selection or the positions change: it rewrites the number
// text of each shown picture and leaves the stored file text alone, so no file size is read again.
void MainWindow::update_fileNum_text()
{
    for (int i = 0; i < num_viewers; ++i) {
        ImageViewer *v = image_viewer[i];
        if (v->get_current_fn().isEmpty())
            continue;
        v->fileNum_text = fileNum_text_of(v);
        v->show_fileInfo_textItem();
    }
    setWindowTitle(title_of_current_viewer());
}

void MainWindow::show_fileInfo_textItem()
{
    // Each viewer's text is rebuilt before its item is shown, so that the item does not appear
    // with the previous text.
    for (int i = 0; i < num_viewers; ++i) {
        set_fileInfo_text(image_viewer[i]);
        image_viewer[i]->show_fileInfo_textItem();
    }
    if (num_viewers != 1)
        highlight_current_viewer();
}

void MainWindow::actionShow_fileInfo_toggled()
{
    // Works on a copy and hands the whole set back through apply(). Checked means 0. Unchecked
    // turns 0 into 2 but leaves 1 alone: when 1 is chosen in the preferences, the other slot
    // unchecks this action, which leads back here, and without the test the 1 just chosen would be
    // overwritten with 2.
    Preferences p = preferenceDlg->preferences();
    if (actionShow_fileInfo->isChecked())
        p.look.showFileInfoText = 0;
    else if (p.look.showFileInfoText != 1)
        p.look.showFileInfoText = 2;
    preferenceDlg->apply(p);
    show_fileInfo_textItem();
}

void MainWindow::comboBox_show_fileInfoText_currentIndexChanged()
{
    // If this changes the action's state, the toggled slot has already refreshed the text. The
    // call below is still needed for a change between 1 and 2, where the action stays unchecked
    // and emits nothing.
    actionShow_fileInfo->setChecked(preferenceDlg->preferences().look.showFileInfoText == 0);
    show_fileInfo_textItem();
}

void MainWindow::show_cursorPos()
{
    show_fileInfo_textItem();
}

// Rotate and flip

void MainWindow::rotate_clockwiseClicked()
{
    // Done before the empty-list test, so the two locks exclude each other even when there is
    // nothing to turn.
    rotateCounterButton->setChecked(false);
    if (list_jpginfo()->isEmpty())
        return;
    // The thumbnail is turned only when the viewer reports that it turned the picture, which keeps
    // the two in step. The two true flags mean no mirroring; see transform_thumbnail().
    if (current_viewer->rotate(90))
        transform_thumbnail(current_viewer->get_current_dirfn(), true, true, 90);
}

void MainWindow::rotate_counterClicked()
{
    rotateClockwiseButton->setChecked(false);
    if (list_jpginfo()->isEmpty())
        return;
    if (current_viewer->rotate(-90))
        transform_thumbnail(current_viewer->get_current_dirfn(), true, true, -90);
}

void MainWindow::flip_horizontallyClicked()
{
    if (list_jpginfo()->isEmpty() || !current_viewer->current_record())
        return;
    current_viewer->flip(true, false);
    // The flags run opposite to those of flip() above: here false mirrors an axis, so (false,
    // true) swaps left and right, just as flip(true, false) does.
    transform_thumbnail(current_viewer->get_current_dirfn(), false, true, 0);
}

void MainWindow::flip_verticallyClicked()
{
    if (list_jpginfo()->isEmpty() || !current_viewer->current_record())
        return;
    current_viewer->flip(false, true);
    transform_thumbnail(current_viewer->get_current_dirfn(), true, false, 0);
}

// Turns or mirrors the stored thumbnail file itself, so the grid matches the viewer without making
// the thumbnail again from the picture. A flag of true leaves its axis alone and false mirrors it;
// the angle is in degrees, clockwise when positive.
void MainWindow::transform_thumbnail(QString dirfn, bool hflip, bool vflip, qint16 angle)
{
    // Splits the full path at its last slash: /a/b/c.jpg gives the folder /a/b and the name c.jpg,
    // the two parts from which the thumbnail's path is made.
    const int slashAt = dirfn.lastIndexOf(QLatin1Char('/'));
    const QString path =
        ThumbnailWriter::thumbnailPath(thumb_folder(), dirfn.left(slashAt), dirfn.mid(slashAt + 1));
    QImage image;
    {
        // The inner block and the emptied file name let go of the thumbnail before savePng()
        // writes to the same path. On Windows a file still held open could not be replaced.
        QImageReader reader(path);
        image = reader.read();
        reader.setFileName(QString());
    }
    if (image.isNull())
        return; // the grid makes a missing thumbnail anew when it needs one
    // The same order as the viewer's: turned first, then mirrored.
    QTransform t;
    // QTransform applies the operation written last first, so scale() has to stand before rotate()
    // to get the order named above. With the flags (false, true) a point at (10, 5) goes to (-10,
    // 5), and transformed() then shifts the result back into the image's own area.
    t.scale(hflip ? 1 : -1, vflip ? 1 : -1);
    t.rotate(angle);
    image = image.transformed(t, Qt::FastTransformation);
    if (!ThumbnailWriter::savePng(image, path))
        return;
    QAbstractItemModel *model = iconView->model();
    const QModelIndex current = iconView->currentIndex();
    // Only a file on disk has changed, which the model is not told of anywhere above, so its
    // signals are sent by hand to make the grid draw the thumbnail again. A failed save has
    // already returned, leaving the grid as it was.
    emit model->dataChanged(current, current);
    emit model->layoutChanged();
}

void MainWindow::fix_icons()
{
    for (const QModelIndex &index : unique_row_indexes(tableView->selectionModel()->selectedIndexes())) {
        // The selection speaks in rows of the sorted and filtered view, while writeThumbnail()
        // takes a row of the list. The range test drops an index that maps to no record, since an
        // invalid index has row -1.
        const int row = proxyModel->mapToSource(index).row();
        if (row >= 0 && row < list_jpginfo()->size())
            thumbnailWriter->writeThumbnail(row);
    }
    iconView->viewport()->update();
}

// Wallpaper

QImage MainWindow::get_transformed_image(const QString &path) const
{
    // Through the budget check: a failure leaves its reason for the caller (decodecheck::takeReason).
    QImage image = decodecheck::readFile(path);
    if (image.isNull())
        return image;
    const QFileInfo info(path);
    JpgInfo record;
    // Both paths are cleaned first, so a trailing slash or a ".." does not make the same folder
    // look different. The lookup by name is valid only inside the current folder, because a file
    // of the same name elsewhere is another picture; for those the record is fetched by full path.
    const bool here = QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(current_dir());
    const int row = here ? row_of_fn(info.fileName()) : -1;
    if (row >= 0)
        record = list_jpginfo()->at(row);
    else
        record = lji_manager_ptr->get_jpginfo_by_path(path);
    // A folder's record says nothing about a picture, so a default record takes its place.
    if (record.isFolder())
        record = JpgInfo();
    return image.transformed(viewTransform(record), Qt::FastTransformation);
}

bool MainWindow::write_wallpaper_file(const QImage &image, const QString &path, QString *error) const
{
    // The old wallpaper stays whole until the new one is completely written.
    return platform::saveFile(
        path, [&image](QIODevice &device) { return QImageWriter(&device, "jpg").write(image); }, error);
}

// Saves the picture, turned and mirrored as its record says, to one fixed file in the data folder
// and gives that file to the platform. Each use overwrites the file of the one before.
void MainWindow::set_wallpaper(QAction *action)
{
    if (!action || current_viewer->isEmpty())
        return;
    const QString source = current_viewer->get_current_dirfn();
    const QImage image = get_transformed_image(source);
    const QString path = data_dir + QStringLiteral("/wallpaper.jpg");
    QString error;
    bool ok = false;
    // Each step runs only when the one before it succeeded, so error holds the reason of the step
    // that failed, and ok becomes true only when the platform accepts the file.
    if (image.isNull())
        error = decodecheck::takeReason();
    else if (write_wallpaper_file(image, path, &error))
        ok = platform::setWallpaper(path, action->data().toString(), &error);
    if (!ok) {
        const CursorPause pause;
        QMessageBox::warning(this, tr("Failed"),
                             tr("Could not set the wallpaper.") + QLatin1Char('\n') + error);
    }
}

// Open

void MainWindow::open()
{
    // Names need no suffix here, so "All files" is every file.
    const QString filter = tr("Image Files") +
                           QStringLiteral(" (%1);;").arg(name_filters().join(QLatin1Char(' '))) +
                           tr("All files") + QStringLiteral(" (*)");
    QString path;
    {
        // The block ends the pause as soon as the dialog closes, before open_dirfn() starts to
        // load. A cancelled dialog gives an empty path, and then nothing is opened.
        const CursorPause pause;
        path = QFileDialog::getOpenFileName(this, tr("Open Image"), current_dir(), filter);
    }
    if (!path.isEmpty())
        open_dirfn(path);
}

void MainWindow::open_after_contactSheetDlg(QString dirfn)
{
    // Lets the sheet's file settle on disk before its folder is read.
    QTimer::singleShot(600, this, [this, dirfn] { open_dirfn(dirfn); });
}

// File times

void MainWindow::set_lastModified_file()
{
    // Made once and kept: it offers the time chosen last.
    if (!timestampDialog)
        timestampDialog = new lastModifiedDialog(this);
    // Held to the end of the method, so it covers the warning box at the bottom as well as the
    // dialog.
    const CursorPause pause;
    // exec() alone: a dialog shown first would not become modal.
    const int answer = timestampDialog->exec();
    if (answer != QDialog::Accepted)
        return;
    // The minute as text, checked: a time that is not a real local minute changes no file.
    const QDateTime when = lastModifiedDialog::parse_time_text(timestampDialog->time_text());
    if (!when.isValid())
        return;
    QStringList failures;
    const QList<int> rows = selected_list_rows();
    {
        // Stands in a block of its own so that the watcher is quiet just while the files are being
        // changed and resumes before the rows are announced.
        const FolderWatcher::Suspension quiet(folderWatcher);
        for (const int row : rows) {
            const QString path = current_dir() + slash + list_jpginfo()->at(row).filename;
            QString error;
            // A failure is noted and the loop goes on, so one locked file does not keep the others
            // from getting their time. All the failures then appear in a single box.
            if (!platform::setFileTimes(path, when, QDateTime(), &error))
                failures << QStringLiteral("%1: %2").arg(path, error);
        }
    }
    // The folder is not read again for an own change: the rows show their new times now, and
    // take their places when the list is sorted by date.
    announce(rows, 0, listModel->columnCount() - 1);
    if (!failures.isEmpty())
        QMessageBox::warning(this, tr("Failed"),
                             tr("Could not set the timestamp of") + QLatin1Char('\n') + failures.join('\n'));
}

// Comparison

void MainWindow::compareImages()
{
    // Reduces the selection to picture rows, opens as many viewers as are needed, up to 4, and
    // selects those rows again with synchronised scrolling switched on.
    const QModelIndexList selected = get_selected_column0_indexes();
    if (selected.isEmpty())
        return;
    const int first = get_first_file_row();
    QList<int> rows;
    // Rows before the first file row are dropped, and so are repeats. With first = 3, a selection
    // of 7, 1 and 4 leaves 7 and 4, which the sort puts in view order as 4 and 7.
    for (const QModelIndex &index : selected)
        if (index.row() >= first && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.size() < 2) {
        const CursorPause pause;
        QMessageBox::information(this, QString(),
                                 tr("In order to compare images, select two or more image files."),
                                 QMessageBox::Ok);
        return;
    }
    QItemSelectionModel *selection = tableView->selectionModel();
    selection->clearSelection();
    // Six selected pictures open four viewers, but all six rows are selected again below.
    alter_multiView(std::min(int(rows.size()), 4));
    const int lastColumn = proxyModel->columnCount() - 1;
    QItemSelection whole;
    // The rows are gathered into one selection and applied in one call, so the selection model
    // reports one change rather than one for each row.
    for (int row : rows)
        whole.select(proxyModel->index(row, 0), proxyModel->index(row, lastColumn));
    selection->select(whole, QItemSelectionModel::Select);
    // With neither a clear nor a select flag, this moves the current index to the topmost row and
    // leaves the other rows selected.
    selection->setCurrentIndex(proxyModel->index(rows.first(), 0), QItemSelectionModel::Current);
    QTimer::singleShot(100, this, &MainWindow::wobble_dock_viewers);
    QAction *multi = rows.size() == 2   ? actionMultiView2
                     : rows.size() == 3 ? actionMultiView3
                                        : actionMultiView4;
    multi->setChecked(true);
    // Done only when synchronising was off, so the scroll bars are not connected a second time
    // here.
    if (!actionSync->isChecked()) {
        actionSync->setChecked(true);
        connect_sync_scrollBar();
    }
}

// Category selection and the tag filter

void MainWindow::select_category(QAction *action)
{
    if (!action)
        return;
    // By id: a category whose name is part of another's must not select the other's rows.
    const qint16 id = qint16(action->data().toInt());
    tableView->selectionModel()->clearSelection();
    QModelIndexList kept;
    for (int row = 0; row < proxyModel->rowCount(); ++row) {
        const int listRow = proxyModel->mapToSource(proxyModel->index(row, 0)).row();
        // Looks up the record through the list row, since the view's row numbers differ from it
        // once the table is sorted or filtered. Rows that are filtered out are not visited, so
        // they are never selected.
        if (listRow >= 0 && listRow < list_jpginfo()->size() &&
            list_jpginfo()->at(listRow).categories.contains(id))
            kept << proxyModel->index(row, 0);
    }
    select_whole_rows(kept);
}

// Widens each index to its full row, from column 0 to the last. It adds to the existing selection,
// so a caller that wants only these rows must clear it first, as select_category() does.
void MainWindow::select_whole_rows(const QModelIndexList &indexes)
{
    const int lastColumn = proxyModel->columnCount() - 1;
    QItemSelection whole;
    for (const QModelIndex &index : unique_row_indexes(indexes))
        whole.select(proxyModel->index(index.row(), 0), proxyModel->index(index.row(), lastColumn));
    tableView->selectionModel()->select(whole, QItemSelectionModel::Select);
}

void MainWindow::tag_show()
{
    if (!actionShow_Tagged_Only->isChecked()) {
        unsetFilterTable_and_show_fileInfo_textItem();
        return;
    }
    QStringList tagged;
    // Reads the whole list rather than the visible rows, so tagged pictures hidden by an earlier
    // filter are found too. The names must be handed over before filterTable() applies them.
    for (const JpgInfo &record : *list_jpginfo())
        if (record.categories.contains(0))
            tagged.append(record.filename);
    browsing->setFilterNames(std::move(tagged));
    filterTable();
    show_fileInfo_textItem();
}

void MainWindow::filterTable_unCheckTagShow()
{
    filterTable();
    show_fileInfo_textItem();
    actionShow_Tagged_Only->setChecked(false);
}

void MainWindow::unsetFilterTable_and_show_fileInfo_textItem()
{
    if (list_jpginfo()->isEmpty())
        return;
    // The list of names and the proxy's fixed filter are separate, and clearing just one could
    // leave rows hidden by the other.
    browsing->setFilterNames({});
    proxyModel->setFixedFilter(QString());
    actionShow_Tagged_Only->setChecked(false);
    show_fileInfo_textItem();
}

// Visited folders

void MainWindow::visitedComboBox_clearHistory()
{
    QMessageBox box(QMessageBox::Question, tr("Clear History"), tr("Do you want to clear the history?"));
    QPushButton *all = box.addButton(tr("Clear All"), QMessageBox::YesRole);
    QPushButton *missing = box.addButton(tr("Delete nonexistent elements"), QMessageBox::YesRole);
    QPushButton *current = box.addButton(tr("Delete current element"), QMessageBox::YesRole);
    box.addButton(QMessageBox::Cancel);
    {
        const CursorPause pause;
        box.exec();
    }
    QAbstractButton *clicked = box.clickedButton();
    if (clicked == all) {
        // Entry 0 always stays. Removing from the end means that no remaining entry changes its
        // index.
        while (visitedComboBox->count() > 1)
            visitedComboBox->removeItem(visitedComboBox->count() - 1);
    } else if (clicked == missing) {
        // Runs backwards because removeItem() moves the later entries up: going forwards, removing
        // entry 2 would put entry 3 in its place and the next step would skip it. Entry 0 is not
        // tested.
        for (int i = visitedComboBox->count() - 1; i >= 1; --i)
            if (!QFileInfo::exists(visitedComboBox->itemText(i)))
                visitedComboBox->removeItem(i);
    } else if (clicked == current) {
        // The entry is only marked here, not removed. The return that follows is needed, because
        // the loop at the end would overwrite the -2 with 1.
        if (visitedComboBox->currentIndex() >= 0)
            visitedComboBox->setItemData(visitedComboBox->currentIndex(), -2, Qt::UserRole);
        return;
    } else {
        return;
    }
    // Reached only after the first two choices, so Cancel leaves every entry's data as it was.
    for (int i = 0; i < visitedComboBox->count(); ++i)
        visitedComboBox->setItemData(i, 1, Qt::UserRole);
}

// The viewers' context menu

void MainWindow::view_contextMenuRequested(const QPoint &)
{
    set_favorite_actions_text(true);
    // Unlike exec(), popup() returns at once, so the check marks and the visibility set below are
    // in place before the user can choose an entry.
    viewerContextMenu->popup(QCursor::pos());
    viewer_menu_pos = QCursor::pos();
    build_category_actions_once();
    const JpgInfo *record = nullptr;
    if (!current_viewer->isEmpty()) {
        const int row = row_of_fn(current_viewer->get_current_fn());
        // Points into the list itself, so it must not be kept beyond this call: a change to the
        // list could leave it dangling.
        record = row >= 0 ? &list_jpginfo()->at(row) : nullptr;
    }
    if (record) {
        for (QAction *a : ratingMenu->actions()) {
            if (a->data().toInt() == record->rating) {
                a->setChecked(true);
                break;
            }
        }
        for (QAction *a : actionGroup_magnifier->actions()) {
            if (a->data().toFloat() == scale_magnify) {
                a->setChecked(true);
                break;
            }
        }
        // A picture can be in several categories, so each entry is set or cleared in turn, without
        // the early break of the two loops above.
        for (QAction *a : actionGroup_category->actions())
            a->setChecked(record->categories.contains(qint16(a->data().toInt())));
    }

    bool animated = false;
    // The cheap tests come first, so the file is opened only for a gif and only when the
    // preference is off. The suffix is compared in lower case, so a.GIF counts too. A single
    // frame, or a count of 0 from a file that cannot be read, keeps the entry hidden.
    if (!preferenceDlg->preferences().viewer.show_gif_animation && !current_viewer->isEmpty()) {
        const QString path = current_viewer->get_current_dirfn();
        if (path.section(QLatin1Char('.'), -1).toLower() == QLatin1String("gif")) {
            QImageReader reader(path);
            animated = reader.imageCount() > 1;
        }
    }
    actionPlay_Animation->setVisible(animated);
    enDisable_menuActions(1);
}

void MainWindow::open_folder()
{
    // The folder of the shown picture, which a search result may hold outside the current folder.
    const QString folder = !current_viewer->isEmpty()
                               ? QFileInfo(current_viewer->get_current_dirfn()).absolutePath()
                               : current_dir();
    // fromLocalFile() treats characters such as # as part of the path, where a plain URL string
    // would cut the folder's name there.
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
