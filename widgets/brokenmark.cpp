#include "widgets/brokenmark.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QRect>

namespace brokenmark {

void paint(QPainter *painter, const QRect &box, const QString &reason)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const int side = qBound(12, qMin(box.width(), box.height()) / 3, 48);
    const QRect frame(box.center().x() - side / 2, box.top() + qMax(2, box.height() / 8), side, side * 3 / 4);
    painter->setPen(QPen(QColor(150, 40, 40), 2));
    painter->setBrush(QColor(240, 230, 230));
    painter->drawRect(frame);
    painter->drawLine(frame.topLeft(), frame.bottomRight());
    painter->drawLine(frame.topRight(), frame.bottomLeft());
    QFont font = painter->font();
    font.setPointSizeF(qMax(6.0, font.pointSizeF() * 0.8));
    painter->setFont(font);
    painter->setPen(QColor(90, 20, 20));
    const QRect text(box.left() + 2, frame.bottom() + 4, box.width() - 4, box.bottom() - frame.bottom() - 4);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, reason);
    painter->restore();
}

} // namespace brokenmark
