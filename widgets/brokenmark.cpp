/*
 * Draws a crossed frame with a reason text below it inside a given box. The frame's geometry comes
 * from one helper that the text area is also derived from, so the two move together when the box
 * changes size.
 */
#include "widgets/brokenmark.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRect>

namespace brokenmark {

namespace {

QRect frameRect(const QRect &box)
{
    // A third of the shorter side, kept within 12 to 48: a 90 x 120 box gives a frame 30 wide and
    // 22 high.
    const int side = qBound(12, qMin(box.width(), box.height()) / 3, 48);
    return QRect(box.center().x() - side / 2, box.top() + qMax(2, box.height() / 8), side, side * 3 / 4);
}

} // namespace

QRect reasonRect(const QRect &box)
{
    const QRect frame = frameRect(box);
    return QRect(box.left() + 2, frame.bottom() + 4, box.width() - 4, box.bottom() - frame.bottom() - 4);
}

QFont reasonFont(const QFont &base)
{
    QFont font = base;
    // A font sized in pixels reports a point size of -1, which the lower bound turns into 6.
    font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.8));
    return font;
}

void paint(QPainter *painter, const QRect &box, const QString &reason)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRect frame = frameRect(box);
    painter->setPen(QPen(QColor(150, 40, 40), 2));
    painter->setBrush(QColor(240, 230, 230));
    painter->drawRect(frame);
    painter->drawLine(frame.topLeft(), frame.bottomRight());
    painter->drawLine(frame.topRight(), frame.bottomLeft());
    painter->setFont(reasonFont(painter->font()));
    painter->setPen(QColor(90, 20, 20));
    painter->drawText(reasonRect(box), ReasonFlags, reason);
    painter->restore();
}

} // namespace brokenmark
