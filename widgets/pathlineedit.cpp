/*
 * Draws a path shortened from the left when it is wider than the line edit and the edit has no
 * focus. The stored text is never changed: paintEvent asks shownText what to draw, which measures
 * with elided against the width from lineRect. If nothing was cut, the base class paints.
 */
#include "widgets/pathlineedit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The line edit's own room around its line of text.
constexpr int HorizontalMargin = 2;
const QString Ellipsis = QStringLiteral("\u2026");
} // namespace

PathLineEdit::PathLineEdit(QWidget *parent) : QLineEdit(parent) {}

QString PathLineEdit::elided(const QFontMetrics &metrics, const QString &path, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // The leading folders go first, whole: what is left is still a path to read.
    const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    // The search starts at 1 to pass over a leading separator. "/a/docs/pics" is tried as
    // "…/docs/pics", then "…/pics"; if neither fits, elidedText cuts within the name.
    int cut = path.indexOf(separator, 1);
    // A separator at the very end is no place to cut, as only "…/" would remain.
    while (cut > 0 && cut < path.size() - 1) {
        const QString tail = Ellipsis + path.mid(cut);
        if (metrics.horizontalAdvance(tail) <= width)
            return tail;
        cut = path.indexOf(separator, cut + 1);
    }
    return metrics.elidedText(path, Qt::ElideLeft, width);
}

QRect PathLineEdit::lineRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this) - textMargins();
    const QFontMetrics fm = fontMetrics();
    // Centred as a line edit centres its text.
    const int top = r.y() + (r.height() - fm.height() + 1) / 2;
    return QRect(r.x() + HorizontalMargin, top, r.width() - 2 * HorizontalMargin, fm.height());
}

QString PathLineEdit::shownText() const
{
    if (hasFocus() || echoMode() != Normal)
        return text();
    return elided(fontMetrics(), text(), lineRect().width());
}

void PathLineEdit::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    // The base class also draws cursor, selection and placeholder, which the code below does not.
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
    const QRect line = lineRect();
    p.setClipRect(style()->subElementRect(QStyle::SE_LineEditContents, &panel, this) - textMargins());
    p.setPen(palette().color(QPalette::Text));
    // drawText() takes the baseline, hence the ascent added to the top.
    p.drawText(QPoint(line.x(), line.y() + fontMetrics().ascent()), shown);
}
