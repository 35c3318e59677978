#pragma once

#include <QColor>
#include <QList>
#include <QModelIndexList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class BrowsingContext;
class ImageViewer;
class QAbstractItemModel;
class QItemSelectionModel;
class QSplitter;

// Arranges the main window's four viewers in one to four splitter cells and keeps them in step
// with the shared table/grid selection. The viewer state it works on stays the window's, which the
// rest of the window reads directly; the manager reads it and hands its changes back through the
// two functions it is made with, at the time of use.
class ViewerManager : public QObject
{
    Q_OBJECT

public:
    // The four viewers in layout order, how many of them are shown (slots 0 to count - 1) and the
    // one that single-viewer commands act on.
    struct State
    {
        std::array<ImageViewer *, 4> viewers{};
        int count = 1;
        ImageViewer *current = nullptr;
    };

    ViewerManager(std::function<State()> read, std::function<void(const State &)> write,
                  QObject *parent = nullptr);

    void set_views(QAbstractItemModel *proxy, QItemSelectionModel *selection);
    void set_splitters(QSplitter *main, QSplitter *left, QSplitter *right);
    // The shown folder and its records, read where a row's name is looked up.
    void set_browsing(const BrowsingContext *browsing);

    // Hooks into the main window's zoom commands and tool bar; unset ones are skipped.
    std::function<void()> set_zoom_mode;           // before filling, when a viewer was fitted to zoom
    std::function<void()> update_scrollBarPolicy;  // slot 0's scroll bars after a layout change
    std::function<void(ImageViewer *)> after_load; // the rotate buttons' turn of a new picture
    std::function<void()> after_current_emptied;   // the panels that describe the current picture

    int slot_of(const ImageViewer *viewer) const;
    bool are_viewers_empty() const;

    // Rows of the table.
    static QModelIndexList unique_row_indexes(const QModelIndexList &indexes);
    QString name_of_row(int row) const;
    int get_first_file_row() const;
    int get_selected_row_by_fn(const QString &name) const;
    int get_selected_row_of_viewer(const ImageViewer *viewer) const;
    QModelIndex get_selected_index_of_viewer(const ImageViewer *viewer) const;
    int get_min_row_of_viewers() const;
    int get_max_row_of_viewers() const;
    QModelIndexList get_selected_column0_indexes() const;

    // Empties a viewer; when it was the current one, after_current_emptied follows, so that no panel
    // goes on describing a picture that no viewer shows.
    void unload_viewer(ImageViewer *viewer);
    // The same for every shown viewer.
    void unload_viewers();

    void alter_multiView(int count);
    // Unloads the viewers of deselected pictures and fills the empty ones from the selection.
    void fileSelected(const QModelIndexList &deselected);
    void fileSelected(int row, ImageViewer *viewer);
    // Makes the viewer current and its picture the current index, leaving the selection alone.
    void change_current_viewer_current_index(ImageViewer *viewer);
    ImageViewer *next_viewer() const;
    void highlight_current_viewer(const QColor &fileInfoColor);

    // Reads the pictures of the next (count > 0) or previous page into the viewers' rings.
    void pre_read_images(int count);
    // Appends the paging direction to each shown viewer's counter; returns the window title.
    QString mark_direction_in_title(int direction);

    void connect_sync_scrollBar();
    void disconnect_sync_scrollBar();
    void connect_scrollBars_from_last_viewer();
    // The other viewers take the scroll position of the last one showing a picture.
    void follow_last_viewer();

    void set_background(const QColor &color);

public slots:
    void showRating();
    void refresh_transform();

private:
    void deselect_viewer_cell(int slot);
    void rebuild_splitters(int count);

    // The window's state as it stands now: a selection pass may wait for a picture while the
    // layout or the current viewer change.
    ImageViewer *viewer_at(int slot) const { return read().viewers[slot]; }
    int shown_count() const { return read().count; }
    ImageViewer *current() const { return read().current; }
    void set_current(ImageViewer *viewer);

    std::function<State()> read;
    std::function<void(const State &)> write;
    QAbstractItemModel *proxy = nullptr;
    QItemSelectionModel *selection = nullptr;
    // Counts selection passes: a viewer waiting for its picture lets a newer pass run meanwhile,
    // and the older one then stops instead of loading the page the user has left.
    quint64 selection_pass = 0;
    QSplitter *splitter_viewers = nullptr;
    QSplitter *splitter_column_left = nullptr;
    QSplitter *splitter_column_right = nullptr;
    const BrowsingContext *browsing = nullptr;
};
