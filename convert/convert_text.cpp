// The text transform of batch convert: a template with file placeholders drawn on a coloured box.

#include "convert/convertdlg.h"

#include "convert/convertengine.h"
#include "convert/textitembgcolor.h"
#include "imageformats/decodecheck.h"
#include "platform/fileparts.h"
#include "platform/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

// The box is filled first, so that the base class draws the text over it. The pen is fully
// transparent, which leaves the box without an outline.
void TextItemBgColor::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->setBrush(QBrush(bgColor));
    painter->setPen(QColor(255, 255, 255, 0));
    painter->drawRect(boundingRect());
    QGraphicsTextItem::paint(painter, option, widget);
}

// Placeholders are case-sensitive: $M is the month and $m the minute, $S the size in KB and $s the
// second. Because the replacements are chained, a folder called "a$B" inserted for $P has its own
// $B replaced on the next line.
QString ConvertDlg::expand_text(const QString &text, const QString &dirfn_src, const QSize &size)
{
    const QFileInfo info(dirfn_src);
    const QString name = info.fileName();
    const QDateTime time = info.lastModified().toLocalTime();
    QString s = text;
    // In this order, each on the result of the ones before.
    s.replace(QLatin1String("$P"), info.absoluteDir().dirName());
    s.replace(QLatin1String("$B"), fileparts::beforeFirstDot(name));
    s.replace(QLatin1String("$E"), fileparts::afterFirstDot(name));
    s.replace(QLatin1String("$S"), QString::number(info.size() / 1024));
    s.replace(QLatin1String("$X"), QStringLiteral("%1 X %2").arg(size.width()).arg(size.height()));
    s.replace(QLatin1String("$Y"), time.toString(QStringLiteral("yyyy")));
    s.replace(QLatin1String("$M"), time.toString(QStringLiteral("MM")));
    s.replace(QLatin1String("$D"), time.toString(QStringLiteral("dd")));
    s.replace(QLatin1String("$h"), time.toString(QStringLiteral("hh")));
    s.replace(QLatin1String("$m"), time.toString(QStringLiteral("mm")));
    s.replace(QLatin1String("$s"), time.toString(QStringLiteral("ss")));
    return s;
}

// False means only that the transform is not selected; true is also returned when nothing could be
// drawn.
bool ConvertDlg::addText(QImage &image, const QString &dirfn_src)
{
    const convertoptions::Options o = options();
    if (!o.has(Transform::Text))
        return false;
    qCDebug(lcConvert) << "addText()";
    if (image.isNull())
        return true;
    const convertoptions::Text &t = o.text;
    const double W = image.width();
    const double H = image.height();

    TextItemBgColor item;
    item.bgColor = t.background;
    item.setPlainText(expand_text(t.text, dirfn_src, image.size()));
    item.setFont(t.font);
    QTextOption option = item.document()->defaultTextOption();
    option.setAlignment(t.alignment);
    item.document()->setDefaultTextOption(option);
    // Alignment has no effect until the document has a fixed width. It is set to the natural
    // width, so it must come after the text and the font.
    item.document()->setTextWidth(item.boundingRect().width());
    item.setDefaultTextColor(t.color);

    // Enlarges the text on pictures bigger than the screen, so that it keeps its size when the
    // picture is fitted to it. For 4000 x 2000 on a 1000 x 1000 screen, m is min(0.25, 0.5) = 0.25
    // and s is 4. Smaller pictures keep 1.
    double s = 1;
    if (t.smartSizeHint) {
        const QSize screenSize = o.screenSize;
        if (screenSize.isValid()) {
            const float m = std::min(float(screenSize.width() / W), float(screenSize.height() / H));
            if (m < 1 && m > 0)
                s = 1 / m;
        }
    }
    const QRectF box = item.boundingRect();
    const QSizeF scaled(s * box.width(), s * box.height());
    const QPointF at = place_box(image.size(), scaled, t.place);

    const double bw = std::floor(scaled.width() + 0.5);
    const double bh = std::floor(scaled.height() + 0.5);
    // The product is taken in doubles, so it cannot overflow an int before the comparison. A box
    // over the budget leaves the picture without text.
    if (bw <= 0 || bh <= 0 || bw * bh > double(decodecheck::kPixelBudget))
        return true;
    QImage rendered(int(bw), int(bh), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels.
    rendered.fill(Qt::transparent);
    {
        QPainter painter(&rendered);
        // Scaling the painter rather than a finished bitmap draws the letters at their final size,
        // so they stay sharp.
        painter.scale(s, s);
        QStyleOptionGraphicsItem style;
        style.exposedRect = box;
        item.paint(&painter, &style, nullptr);
    }
    // QPainter cannot draw on palette images, so other formats are converted before it is opened.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = convertengine::to32bit(image);
    QPainter painter(&image);
    painter.drawImage(at, rendered);
    return true;
}
