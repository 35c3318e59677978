/*
 * Runs one to four image viewers as a group and ties them to the file list's selection. The
 * viewers, their number and the current one live in a State reached through two callbacks, so a
 * change reads it, alters it and writes it back whole. A selection change goes to fileSelected,
 * which plans which row goes to which slot, unloads viewers left without a row and requests the
 * new pictures. alter_multiView changes the number of viewers, their layout and the selection
 * together. The rest finds rows for paging and read-ahead, marks the current viewer and links the
 * scroll bars.
 */
#include "viewer/viewermanager.h"

#include "store/browsingcontext.h"
#include "store/folderlist.h"
#include "viewer/fileinfotextitem.h"
#include "viewer/imageviewer.h"
#include "viewer/overlaymath.h"
#include "viewer/paging.h"
#include "viewer/viewerslots.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTimer>
#include <QVector>

ViewerManager::ViewerManager(std::function<State()> read, std::function<void(const State &)> write,
                             QObject *parent)
    : QObject(parent), read(std::move(read)), write(std::move(write))
{
}

void ViewerManager::set_views(QAbstractItemModel *p, QItemSelectionModel *s)
{
    // The selection model must work on this proxy: row numbers found in the one are used as rows
    // of the other.
    proxy = p;
    selection = s;
}

void ViewerManager::set_splitters(QSplitter *main, QSplitter *left, QSplitter *right)
{
    splitter_viewers = main;
    splitter_column_left = left;
    splitter_column_right = right;
}

void ViewerManager::set_browsing(const BrowsingContext *b)
{
    browsing = b;
}

void ViewerManager::set_current(ImageViewer *viewer)
{
    // The whole State is written, so it is read afresh to keep its other fields as they are.
    State s = read();
    s.current = viewer;
    write(s);
}

int ViewerManager::slot_of(const ImageViewer *viewer) const
{
    // Looks through all four slots, hidden ones too; -1 means the viewer is in none of them.
    for (int i = 0; i < 4; ++i)
        if (viewer_at(i) == viewer)
            return i;
    return -1;
}

bool ViewerManager::are_viewers_empty() const
{
    // A viewer whose picture is still on its way names it already: it pages on from there.
    for (int i = 0; i < shown_count(); ++i)
        if (!viewer_at(i)->get_current_fn().isEmpty())
            return false;
    return true;
}

// Rows

QModelIndexList ViewerManager::unique_row_indexes(const QModelIndexList &indexes)
{
    QModelIndexList rows;
    QSet<int> seen;
    for (const QModelIndex &i : indexes) {
        // A row selected across several columns comes once per column. The first index counts and
        // the order stays: rows 3, 3, 5 give 3, 5. Only row numbers are compared, so the indexes
        // must share one parent.
        if (seen.contains(i.row()))
            continue;
        seen.insert(i.row());
        rows.append(i.sibling(i.row(), 0));
    }
    return rows;
}

QString ViewerManager::name_of_row(int row) const
{
    // A row of -1, as the lookups below give for no match, yields an empty name.
    if (!proxy || row < 0 || row >= proxy->rowCount())
        return QString();
    return proxy->index(row, 0).data(Qt::DisplayRole).toString();
}

int ViewerManager::get_first_file_row() const
{
    if (!proxy)
        return 0;
    // Folder rows come first; a name the list does not hold is taken as a picture.
    const int rows = proxy->rowCount();
    // Two folders ahead of the pictures give 2. A list of folders alone gives the row count, one
    // past the last row.
    int r = 0;
    for (; r < rows; ++r) {
        const QString name = name_of_row(r);
        const int i = browsing ? folderlist::findFileThenFolder(browsing->list(), name) : -1;
        if (i < 0 || !browsing->list().at(i).isFolder())
            break;
    }
    return r;
}

int ViewerManager::get_selected_row_by_fn(const QString &name) const
{
    if (!selection || name.isEmpty())
        return -1;
    // Only selected rows are searched, so a name that is in the list but not selected gives -1.
    const QModelIndexList selected = selection->selectedIndexes();
    for (const QModelIndex &i : selected)
        if (i.sibling(i.row(), 0).data(Qt::DisplayRole).toString() == name)
            return i.row();
    return -1;
}

int ViewerManager::get_selected_row_of_viewer(const ImageViewer *viewer) const
{
    return get_selected_row_by_fn(viewer->get_current_fn());
}

QModelIndex ViewerManager::get_selected_index_of_viewer(const ImageViewer *viewer) const
{
    const int row = get_selected_row_of_viewer(viewer);
    return row < 0 ? QModelIndex() : proxy->index(row, 0);
}

int ViewerManager::get_min_row_of_viewers() const
{
    // Stays as it is when no shown viewer has a selected row, so callers must expect this value.
    int m = paging::NoneShown;
    for (int i = 0; i < shown_count(); ++i) {
        const int r = get_selected_row_of_viewer(viewer_at(i));
        // A missing row is skipped here, as -1 would win every minimum; in the maximum below it
        // loses by itself.
        if (r >= 0)
            m = qMin(m, r);
    }
    return m;
}

int ViewerManager::get_max_row_of_viewers() const
{
    int m = -1;
    for (int i = 0; i < shown_count(); ++i)
        m = qMax(m, get_selected_row_of_viewer(viewer_at(i)));
    return m;
}

QModelIndexList ViewerManager::get_selected_column0_indexes() const
{
    QModelIndexList found;
    if (!selection)
        return found;
    const QModelIndexList selected = selection->selectedIndexes();
    // Unlike unique_row_indexes, this leaves out a row whose first column is not selected.
    for (const QModelIndex &i : selected)
        if (i.column() == 0)
            found.append(i);
    return found;
}

// Layout

void ViewerManager::deselect_viewer_cell(int slot)
{
    if (!selection || !proxy)
        return;
    // The whole row: a row left half selected would load the picture straight back.
    const int row = get_selected_row_of_viewer(viewer_at(slot));
    // A viewer without a selected row gives row -1 and so an invalid index, and nothing is
    // deselected.
    const QModelIndex cell = proxy->index(row, 0);
    if (cell.isValid())
        selection->select(cell, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void ViewerManager::rebuild_splitters(int count)
{
    // A column splitter that is shown inside another splitter and has no shown child sets its
    // maximum size to nothing; the dock area then takes that as the dock's width and keeps it once
    // the column is filled again. So the columns leave the layout before they are emptied and are
    // filled, with their viewers shown, before they enter it.
    splitter_column_left->setParent(nullptr);
    splitter_column_right->setParent(nullptr);
    // Taking a widget out of a splitter drops its handle with it.
    for (int i = 0; i < 4; ++i) {
        // Without a parent a widget is a window of its own, so each viewer stays hidden until a
        // splitter holds it again. All four are taken out, whatever the new count.
        viewer_at(i)->hide();
        viewer_at(i)->setParent(nullptr);
    }
    if (count == 4) {
        // The left column takes slots 0 and 2 and the right one 1 and 3, so that the slots run row
        // by row across the columns.
        splitter_column_left->insertWidget(0, viewer_at(0));
        splitter_column_left->insertWidget(1, viewer_at(2));
        splitter_column_right->insertWidget(0, viewer_at(1));
        splitter_column_right->insertWidget(1, viewer_at(3));
        for (int i = 0; i < 4; ++i)
            viewer_at(i)->show();
        // Only the ratio counts: QSplitter shares out the room it has, here in equal halves.
        for (QSplitter *s : {splitter_column_left, splitter_column_right})
            s->setSizes({1000, 1000});
        splitter_viewers->insertWidget(0, splitter_column_left);
        splitter_viewers->insertWidget(1, splitter_column_right);
        splitter_column_left->show();
        splitter_column_right->show();
    } else {
        for (int i = 0; i < count; ++i) {
            splitter_viewers->insertWidget(i, viewer_at(i));
            viewer_at(i)->show();
        }
    }
    // Four viewers make two columns in the main splitter, so it gets two sizes; fewer viewers sit
    // in it directly, one size each.
    splitter_viewers->setSizes(QVector<int>(count == 4 ? 2 : count, 1000).toList());
}

void ViewerManager::unload_viewer(ImageViewer *viewer)
{
    // unload comes first in the test so that it runs for any viewer; the callback follows only if
    // it returns true and the viewer is the current one.
    if (viewer->unload() && viewer == current() && after_current_emptied)
        after_current_emptied();
}

void ViewerManager::unload_viewers()
{
    for (int i = 0; i < shown_count(); ++i)
        unload_viewer(viewer_at(i));
}

void ViewerManager::alter_multiView(int count)
{
    // A count of 0 becomes 1 and a count of 9 becomes 4.
    count = qBound(1, count, 4);
    const int n = shown_count();
    if (count == n)
        return;
    if (count < n) {
        State s = read();
        // The slots are turned by an amount worked out from the current viewer's slot, before
        // those from count up are cut off.
        viewerslots::rotateLeft(s.viewers.data(), n, viewerslots::shrinkRotation(n, count, slot_of(s.current)));
        // Written before the loop below, which goes by the new slot order. The count stays at n
        // for now, so if a deselection leads to fileSelected, the leaving viewers still count as
        // shown there.
        write(s);
        // The pictures leaving the layout leave the selection too, from the last slot down.
        for (int slot = n - 1; slot >= count; --slot)
            deselect_viewer_cell(slot);
        if (count == 1) { // a single viewer carries no highlight
            viewer_at(0)->get_fileInfo_textItem()->setDefaultTextColor(
                viewer_at(0)->get_overlay_looks().fileInfo_color);
            for (int i = 0; i < 4; ++i)
                viewer_at(i)->clear_current_mark();
        }
    }
    // With a splitter missing the layout is left alone, while the count and the viewers' modes
    // still change.
    if (splitter_viewers && splitter_column_left && splitter_column_right)
        rebuild_splitters(count);
    // Put off to the event loop, so it runs after this method has stored the new count.
    if (count == 4)
        QTimer::singleShot(2, this, &ViewerManager::refresh_transform);

    // Read again, as the deselections above may have led to changes that the earlier copy would
    // undo.
    State s = read();
    s.count = count;
    s.current = s.viewers[0];
    write(s);
    if (count > 1) {
        for (int i = 0; i < count; ++i)
            viewer_at(i)->multiView_mode = true;
    } else {
        viewer_at(0)->multiView_mode = false;
    }
    for (int i = 1; i < 4; ++i) {
        viewer_at(i)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewer_at(i)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Called after the bars of slots 1 to 3 are switched off, so what it sets has the last word.
    if (update_scrollBarPolicy)
        update_scrollBarPolicy();
    for (int i = 0; i < 4; ++i)
        viewer_at(i)->setSceneRect(viewer_at(i)->get_pixmapItem()->sceneBoundingRect());
    QTimer::singleShot(2, this, &ViewerManager::showRating);
}

// Selection

void ViewerManager::fileSelected(const QModelIndexList &deselected)
{
    if (!selection || !proxy)
        return;
    // Requesting a picture may change the selection and enter this method again. The number then
    // differs, and the outer run stops before it loads rows that are out of date.
    const quint64 pass = ++selection_pass;
    const QModelIndexList rows = unique_row_indexes(selection->selectedIndexes());
    const int n = shown_count();
    // The mode is set at most once, and before any new picture is requested.
    if (!rows.isEmpty() && set_zoom_mode) {
        for (int i = 0; i < n; ++i) {
            if (viewer_at(i)->is_fitted_to_zoom()) {
                set_zoom_mode();
                break;
            }
        }
    }

    // The names are in column 0; the other columns of a deselected row would add texts that are no
    // file names.
    QStringList gone;
    for (const QModelIndex &i : deselected)
        if (i.column() == 0)
            gone << i.data(Qt::DisplayRole).toString();
    QVector<bool> leaving(n, false);
    QStringList slotNames;
    for (int i = 0; i < n; ++i) {
        const QString fn = viewer_at(i)->get_current_fn();
        leaving[i] = !fn.isEmpty() && gone.contains(fn, Qt::CaseSensitive);
        // A viewer whose file was deselected is offered to the plan as an empty slot, though its
        // picture is still on screen.
        slotNames << (leaving[i] ? QString() : fn);
    }
    QList<QPair<int, int>> plan;
    if (!rows.isEmpty()) {
        QStringList rowNames;
        for (const QModelIndex &i : rows)
            rowNames << i.data(Qt::DisplayRole).toString();
        // Each pair is a position in rows and a slot: (1, 0) puts the second selected row into the
        // first viewer.
        plan = viewerslots::fillPlan(rowNames, slotNames);
    }
    // A viewer that gets a new picture keeps showing the old one until the new one is read.
    const QVector<bool> replaced = leaving;
    for (const auto &p : plan)
        leaving[p.second] = false;
    // Only viewers that lose their file and get no other are emptied at this point.
    for (int i = 0; i < n; ++i)
        if (leaving[i])
            unload_viewer(viewer_at(i));
    for (const auto &p : plan) {
        ImageViewer *v = viewer_at(p.second);
        fileSelected(rows.at(p.first).row(), v);
        if (pass != selection_pass)
            return;
        // A folder row or a name the list lost shows nothing: the old picture goes all the same.
        if (replaced[p.second] && v->get_current_fn() != name_of_row(rows.at(p.first).row()))
            unload_viewer(v);
    }

    // The first viewer that names a file becomes the current one; if none does, the current viewer
    // stays.
    for (int i = 0; i < n; ++i) {
        if (!viewer_at(i)->get_current_fn().isEmpty()) {
            set_current(viewer_at(i));
            break;
        }
    }
}

void ViewerManager::fileSelected(int row, ImageViewer *viewer)
{
    const QString name = name_of_row(row);
    if (name.isEmpty() || !browsing)
        return;
    // Asked of the disk and not of the list. A folder leaves the viewer untouched, and the caller
    // above then unloads it if its old file was deselected.
    if (QFileInfo(browsing->folder() + QLatin1Char('/') + name).isDir())
        return;
    viewer->request_file(name);
    // Runs right after the request, whether or not the picture has arrived.
    if (after_load)
        after_load(viewer);
}

void ViewerManager::change_current_viewer_current_index(ImageViewer *viewer)
{
    if (slot_of(viewer) < 0)
        return;
    set_current(viewer);
    if (!selection || !proxy)
        return;
    const int row = get_selected_row_of_viewer(viewer);
    // The column is kept so that the list does not jump sideways; with no current index it is -1
    // and becomes 0.
    const QModelIndex index = proxy->index(row, qMax(0, selection->currentIndex().column()));
    // The flag neither selects nor deselects, so the current row moves while the selected rows
    // stay as they are.
    if (index.isValid())
        selection->setCurrentIndex(index, QItemSelectionModel::Current);
}

ImageViewer *ViewerManager::next_viewer() const
{
    QVector<bool> empty;
    for (int i = 0; i < shown_count(); ++i)
        empty << viewer_at(i)->get_current_fn().isEmpty(); // one on its way counts
    // A current viewer found in no slot is treated as being in slot 0.
    const int j = qMax(0, slot_of(current()));
    return viewer_at(viewerslots::nextViewerSlot(j, empty));
}

void ViewerManager::highlight_current_viewer(const QColor &fileInfoColor)
{
    const QColor h = overlaymath::highlightColor(fileInfoColor);
    // Covers hidden viewers too, so that one shown later does not come back with an old highlight.
    for (int i = 0; i < 4; ++i) {
        const bool is_current = viewer_at(i) == current();
        viewer_at(i)->get_fileInfo_textItem()->setDefaultTextColor(is_current ? h : fileInfoColor);
        // The line may be hidden: a frame in its colour shows the current one of several viewers.
        viewer_at(i)->set_current_mark(is_current && shown_count() > 1 ? h : QColor());
    }
}

// Read-ahead

void ViewerManager::pre_read_images(int count)
{
    // Only the sign of count matters: above zero reads ahead forward, below zero backward.
    if (!proxy || count == 0)
        return;
    const int last = proxy->rowCount() - 1;
    const int first = get_first_file_row();
    const int n = shown_count();
    const QList<QPair<int, int>> plan =
        count > 0 ? viewerslots::readAheadForward(get_max_row_of_viewers(), first, last, n)
                  : viewerslots::readAheadBackward(get_min_row_of_viewers(), first, last, n);
    // These pairs hold the slot first and the row second, the other way round from the plan in
    // fileSelected.
    for (const auto &p : plan)
        viewer_at(p.first)->push_pixmap_in_queue(name_of_row(p.second));
}

QString ViewerManager::mark_direction_in_title(int direction)
{
    for (int i = 0; i < shown_count(); ++i) {
        ImageViewer *v = viewer_at(i);
        if (v->get_current_fn().isEmpty())
            v->fileNum_text.clear();
        else
            v->fileNum_text += direction > 0 ? QLatin1String("  >>") : QLatin1String("  <<");
        v->show_fileInfo_textItem();
    }
    const ImageViewer *c = current();
    // The title comes from the current viewer alone and is empty when that has no file.
    return c && !c->get_current_fn().isEmpty() ? c->fileInfo_text + c->fileNum_text : QString();
}

// Scroll bars

void ViewerManager::connect_sync_scrollBar()
{
    // Links each viewer to the three others in both directions. The echo ends because a scroll bar
    // sends valueChanged only when its value changes, and the unique connections let this be
    // called repeatedly without doubling any.
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            if (a == b)
                continue;
            connect(viewer_at(a)->horizontalScrollBar(), &QScrollBar::valueChanged,
                    viewer_at(b)->horizontalScrollBar(), &QScrollBar::setValue, Qt::UniqueConnection);
            connect(viewer_at(a)->verticalScrollBar(), &QScrollBar::valueChanged,
                    viewer_at(b)->verticalScrollBar(), &QScrollBar::setValue, Qt::UniqueConnection);
        }
    }
}

void ViewerManager::disconnect_sync_scrollBar()
{
    // Also undoes connect_scrollBars_from_last_viewer, whose connections are among these same
    // pairs.
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            if (a == b)
                continue;
            disconnect(viewer_at(a)->horizontalScrollBar(), &QScrollBar::valueChanged,
                       viewer_at(b)->horizontalScrollBar(), &QScrollBar::setValue);
            disconnect(viewer_at(a)->verticalScrollBar(), &QScrollBar::valueChanged,
                       viewer_at(b)->verticalScrollBar(), &QScrollBar::setValue);
        }
    }
}

namespace {

int last_shown(const ViewerManager::State &state)
{
    // Walks down from the last shown slot: with four viewers and pictures in slots 0 and 2 it
    // gives 2.
    for (int i = state.count - 1; i >= 0; --i)
        if (!state.viewers[i]->isEmpty())
            return i;
    return -1;
}

} // namespace

void ViewerManager::connect_scrollBars_from_last_viewer()
{
    const int source = last_shown(read());
    if (source < 0)
        return;
    // One way only: these connections move the other three with the source, while scrolling one of
    // them does not move the source.
    for (int b = 0; b < 4; ++b) {
        if (b == source)
            continue;
        connect(viewer_at(source)->horizontalScrollBar(), &QScrollBar::valueChanged,
                viewer_at(b)->horizontalScrollBar(), &QScrollBar::setValue, Qt::UniqueConnection);
        connect(viewer_at(source)->verticalScrollBar(), &QScrollBar::valueChanged,
                viewer_at(b)->verticalScrollBar(), &QScrollBar::setValue, Qt::UniqueConnection);
    }
}

void ViewerManager::follow_last_viewer()
{
    const int source = last_shown(read());
    if (source < 0)
        return;
    // Both values are read before any bar is set, since bars linked in both directions could move
    // the source meanwhile.
    const int x = viewer_at(source)->horizontalScrollBar()->value();
    const int y = viewer_at(source)->verticalScrollBar()->value();
    for (int b = 0; b < 4; ++b) {
        if (b == source)
            continue;
        viewer_at(b)->horizontalScrollBar()->setValue(x);
        viewer_at(b)->verticalScrollBar()->setValue(y);
    }
}

// Looks

void ViewerManager::set_background(const QColor &color)
{
    // Hidden viewers are included, so that they have the right background once they are shown.
    for (int i = 0; i < 4; ++i)
        viewer_at(i)->QGraphicsView::scene()->setBackgroundBrush(QBrush(color, Qt::SolidPattern));
}

void ViewerManager::showRating()
{
    for (int i = 0; i < shown_count(); ++i)
        viewer_at(i)->showRating();
}

void ViewerManager::refresh_transform()
{
    // The timer in alter_multiView calls this later, so it goes by the number of viewers shown at
    // that moment.
    for (int i = 0; i < shown_count(); ++i)
        viewer_at(i)->refresh_transform();
}
