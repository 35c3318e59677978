/*
 * Draws the cells of the browsing view and turns mouse clicks on them into signals. Painting,
 * sizing and mouse handling each start from the cell's decoration value, whose type tells a file
 * from a folder; a value of another type draws nothing. The rectangle helpers derive their
 * geometry from the cell and the sizes carried by that value, so painting and hit testing work
 * from the same numbers. Whether a file is tagged is not part of the value: it is looked up in the
 * browsing context's list, which init_pointers() must have supplied.
 */
#include "browse/customitemdelegate.h"

#include "browse/customtypedir.h"
#include "browse/customtypefile.h"
#include "platform/logging.h"
#include "store/browsingcontext.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>

CustomItemDelegate::CustomItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

CustomItemDelegate::~CustomItemDelegate() = default;

// Keeps the pointers without owning them, so the objects must stay alive while the delegate uses
// them. Each may be null: without a context no cell counts as tagged, and without a proxy the
// view's rows are taken as list rows.
void CustomItemDelegate::init_pointers(const BrowsingContext *context, QSortFilterProxyModel *proxy,
                                       bool *skipNextSelection)
{
    browsing = context;
    proxyModel = proxy;
    skip_next_selection = skipNextSelection;
}

QRect CustomItemDelegate::captionBandRect(const QRect &cell, int margin, int boxHeight, int textHeight)
{
    const int top = cell.top() + margin + boxHeight;
    // A QRect made from two corners includes both, hence the -1: top 124 and text height 20 give
    // rows 124 to 143.
    return QRect(QPoint(cell.left() + 5, top), QPoint(cell.right() - 5, top + textHeight - 1));
}

// A 20 x 20 square placed by the middle of the text height: cell top 0, box height 120 and text
// height 20 give y = 130 and rows 127 to 146.
QRect CustomItemDelegate::checkBoxRect(const QRect &cell, int boxHeight, int textHeight)
{
    const int y = cell.top() + boxHeight + textHeight / 2;
    return QRect(QPoint(cell.left() + 5, y - 3), QPoint(cell.left() + 24, y + 16));
}

// As large as the drawn box but one pixel further left and three lower, rows 130 to 149 in the
// same example. Move both together.
QRect CustomItemDelegate::checkHitRect(const QRect &cell, int boxHeight, int textHeight)
{
    const int y = cell.top() + boxHeight + textHeight / 2;
    return QRect(QPoint(cell.left() + 4, y), QPoint(cell.left() + 23, y + 19));
}

QRect CustomItemDelegate::selectionFrameRect(const QRect &cell, int margin)
{
    // The pen is as wide as the margin and centred on this outline, so an inset of half the margin
    // keeps the stroke inside the cell: 100 wide with margin 4 gives x = 2 and width 96.
    return QRect(cell.left() + margin / 2, cell.top() + margin / 2, cell.right() - cell.left() + 1 - margin,
                 cell.bottom() - cell.top() + 1 - margin);
}

bool CustomItemDelegate::isTagged(const QModelIndex &index) const
{
    if (!browsing)
        return false;
    const QList<JpgInfo> &list = browsing->list();
    // The index counts rows as sorted and filtered, the list in source order; without the mapping
    // a cell would show another entry's tag.
    const int row = proxyModel ? proxyModel->mapToSource(index).row() : index.row();
    // While a folder is being replaced the list and the model may disagree.
    if (row < 0 || row >= list.size())
        return false;
    // Category 0 is the one that stands for the tag.
    return list.at(row).categories.contains(0);
}

namespace {
void drawSelectionFrame(QPainter *painter, const QRect &cell, int margin)
{
    painter->setPen(QPen(QColor(QStringLiteral("#1e90ff")), margin, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(CustomItemDelegate::selectionFrameRect(cell, margin), 3, 3, Qt::AbsoluteSize);
}
} // namespace

void CustomItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    // Paired with the restore() at the end, so pen, brush and render hint do not leak into the
    // next cell; an early return in between would break the pair.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QVariant value = index.data(Qt::DecorationRole);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect &cell = option.rect;

    if (value.userType() == qMetaTypeId<CustomTypeFile>()) {
        const CustomTypeFile file = value.value<CustomTypeFile>();
        QStyleOptionButton box;
        box.rect = checkBoxRect(cell, file.thumb_height, file.text_height);
        if (isTagged(index)) {
            box.state = QStyle::State_Enabled | QStyle::State_On;
            // Filled before the file paints itself, so the caption lies over the yellow band. The
            // check box comes last, on top of everything else.
            painter->fillRect(captionBandRect(cell, file.margin, file.thumb_height, file.text_height),
                              QColor(Qt::yellow));
        } else {
            box.state = QStyle::State_Enabled | QStyle::State_Off;
        }
        if (selected)
            drawSelectionFrame(painter, cell, file.margin);
        file.paint(painter, cell, selected);
        QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter, nullptr);
    } else if (value.userType() == qMetaTypeId<CustomTypeDir>()) {
        const CustomTypeDir dir = value.value<CustomTypeDir>();
        if (selected)
            drawSelectionFrame(painter, cell, dir.margin);
        dir.paint(painter, cell, selected);
    }
    painter->restore();
}

QSize CustomItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::DecorationRole);
    if (value.userType() == qMetaTypeId<CustomTypeFile>())
        return value.value<CustomTypeFile>().sizeHint();
    return item_size;
}

// Returning true marks the event as handled; false leaves it to the caller.
bool CustomItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    // The cast is valid because only the three mouse button types get this far.
    auto *mouse = static_cast<QMouseEvent *>(event);

    const QVariant value = index.data(Qt::DecorationRole);
    if (value.userType() == qMetaTypeId<CustomTypeFile>()) {
        const CustomTypeFile file = value.value<CustomTypeFile>();
        if (checkHitRect(option.rect, file.thumb_height, file.text_height).contains(mouse->pos())) {
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                // The press toggles the tag; the view must not change the selection for it.
                if (skip_next_selection)
                    *skip_next_selection = true;
                // The delegate changes no tag itself, it only reports the click. The skip flag is
                // set first, so receivers already find it set.
                emit checkBoxClicked(index);
            } else if (type == QEvent::MouseButtonRelease) {
                emit mouseReleased();
            }
            // Every button event on the box ends here, so a double click on it does not emit
            // mouseDblClicked().
            return true;
        }
    }

    qCDebug(lcBrowse) << "event->type() == QEvent::MouseButtonDblClick: "
                      << (type == QEvent::MouseButtonDblClick)
                      << " event->type() == QEvent::MouseButtonPress: " << (type == QEvent::MouseButtonPress)
                      << " event->type() == QEvent::MouseButtonRelease: "
                      << (type == QEvent::MouseButtonRelease);
    if (type == QEvent::MouseButtonDblClick) {
        emit mouseDblClicked(index);
        return true;
    }
    return false;
}
