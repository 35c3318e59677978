#pragma once

#include "store/jpginfo.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

class BrowsingContext;
class QSortFilterProxyModel;

// Draws the thumbnail grid's cells from the model's decoration values and turns presses on a
// picture's check mark into tag toggles and other double clicks into the open command.
class CustomItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CustomItemDelegate(QObject *parent = nullptr);
    ~CustomItemDelegate() override;

    // The records come from the context, the rows through the proxy; the flag is the grid's. Set
    // once right after construction.
    void init_pointers(const BrowsingContext *browsing, QSortFilterProxyModel *proxy,
                       bool *skipNextSelection);
    // The size of a cell without a thumbnail, as the window lays the grid out.
    void set_item_size(const QSize &size) { item_size = size; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Geometry of a picture cell `cell` with box height h, text height T and margin m.
    static QRect captionBandRect(const QRect &cell, int margin, int boxHeight, int textHeight);
    static QRect checkBoxRect(const QRect &cell, int boxHeight, int textHeight);
    static QRect checkHitRect(const QRect &cell, int boxHeight, int textHeight);
    static QRect selectionFrameRect(const QRect &cell, int margin);

    const BrowsingContext *browsing = nullptr;
    QSortFilterProxyModel *proxyModel = nullptr;
    QSize item_size;
    bool *skip_next_selection = nullptr;

signals:
    void mouseDblClicked(QModelIndex index);
    void checkBoxClicked(QModelIndex index);
    void mouseReleased();

private:
    bool isTagged(const QModelIndex &index) const;
};
