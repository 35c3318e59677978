#pragma once

#include <QString>

class QFont;
class QPainter;
class QRect;

// The mark of a picture that cannot be shown: a picture frame crossed out, with the reason
// below it in small type, drawn into `box` (the place of the thumbnail). The thumbnail grid
// and the search results draw the same mark.
namespace brokenmark {
void paint(QPainter *painter, const QRect &box, const QString &reason);
// Where, in what type and how the reason is laid out in the mark's box.
QRect reasonRect(const QRect &box);
QFont reasonFont(const QFont &base);
constexpr int ReasonFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
} // namespace brokenmark
