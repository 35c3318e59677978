#pragma once

#include "store/jpginfo.h"
#include "store/listcolumns.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMimeData>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include <functional>

class BrowsingContext;
class Lji_manager;

// Drag payload of the model's rows. Its own class, so a drop can tell a drag that began in this
// process from bytes of the same format offered by another program.
class RowsMimeData : public QMimeData
{
    Q_OBJECT
public:
    // Rows are of the list this many records long when the drag began; a drop checks against it.
    int source_row_count = 0;
};

// The cell values the views paint (stars, thumbnail and folder cells) belong to the views' layer;
// it hands the model these makers. Unset makers give the rating as a plain number and no decoration.
struct ListCellValueMakers
{
    std::function<QVariant(int starCount, int maxStarCount)> rating;
    std::function<QVariant(const QString &dirName, int boxWidth, int boxHeight, int textHeight,
                           int transformationMode, int *skinStyle)>
        folder;
    std::function<QVariant(const QString &thumbPath, const QString &fileName, int boxWidth, int boxHeight,
                           int textHeight, int transformationMode, int *skinStyle)>
        file;
    // Whether a thumbnail that could not be stored at this path is shown from memory.
    std::function<bool(const QString &thumbPath)> held;
};

// The current folder's list as a table of ten columns. The list belongs to the browsing context;
// the model reads it there on every call and is told of rows that came or went. The folder, the
// thumbnail folder and box, the category names and the filter's names are the context's too; the
// look of the cells and whether the view scrolls are given by the window as they change.
class List_jpgInfo_model : public QAbstractTableModel
{
    Q_OBJECT

public:
    static const QString RowsMimeType; // "application/copy_cut_row.list"
    static constexpr int FolderRole = Qt::UserRole + 1;
    // Sizes and dates as plain numbers (KB, ms since the epoch), for sorting; other columns none.
    static constexpr int SortKeyRole = Qt::UserRole + 2;

    explicit List_jpgInfo_model(BrowsingContext *browsing, QObject *parent = nullptr);
    ~List_jpgInfo_model() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The drop's own check. Deliberately not the virtual one: while dragging, the views keep the
    // generic check; this one applies when the drop lands.
    using QAbstractTableModel::canDropMimeData;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent);
    // Announces rows that the caller has already taken out of the list.
    bool notifyRowsRemoved(int row, int count, const QModelIndex &parent = QModelIndex());
    // Runs `change` (which replaces the list's contents) between the begin and the end of a model
    // reset: proxies and views must never read the list while it changes under them.
    void reset_list(const std::function<void()> &change);

    void set_cell_value_makers(const ListCellValueMakers &makers) { cell_makers = makers; }

    // The height of a thumbnail cell's name line, whether thumbnails are scaled smoothly, and the
    // skin: read when a cell is made (the skin also when a cell is painted).
    void set_text_height(int height) { text_height = height; }
    void set_smooth_thumbnails(bool smooth) { smooth_thumbnails = smooth; }
    void set_skin_style(int style) { skin_style = style; }
    // While the view scrolls, cells ask for no thumbnails.
    void set_scrolling(bool on) { scrolling = on; }

    int columns = listcolumn::Count;
    Lji_manager *lji_manager_ptr = nullptr;

signals:
    void drop(const QList<int> &rows, const QString &target, const Qt::DropAction &action);
    void timer_viewportThumb_timeout_sig(QList<int> rows);

public slots:
    void timer_viewportThumb_timeout();
    void rows_viewportItems_clear();

private:
    QVariant displayValue(const JpgInfo &e, int column) const;
    QVariant decoration(const JpgInfo &e, int row) const;
    QString entryPath(const JpgInfo &e) const;
    // Whether the table filter's names hold `name` (exact, case-sensitive).
    bool in_proxy_filters(const QString &name) const;

    BrowsingContext *const browsing;
    int text_height = 0;
    bool smooth_thumbnails = false;
    // The cells keep its address, to paint with the skin of the moment; mutable as they take it
    // from the const data().
    mutable int skin_style = 0;
    bool scrolling = false;
    QTimer *timer_viewportThumb;
    // Rows waiting for a thumbnail; changed from data(), which is const.
    mutable QList<int> rows_viewportItems;
    mutable QSet<int> rows_waiting;
    bool first_batch_sent = false; // since the last reset
    ListCellValueMakers cell_makers;
    mutable QStringList proxy_filters_seen;
    mutable QSet<QString> proxy_filter_set;
};
