/*
 * Turns a picture, a printer's page and the layout choices into one painted page. The control path
 * runs through paint: it measures the room of the two texts, has place work out turn, size and
 * position in what remains, draws the picture clipped to that area, and sets the texts last.
 * Nothing is kept between calls, so the caller reads the geometry again after changing paper,
 * margins or orientation. Placeholders must be replaced before painting, because an empty text
 * takes no room and any other takes some.
 */
#include "print/printpage.h"

#include "platform/fileparts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <cmath>

namespace printpage {

namespace {
// Far beyond any paper: a box this size is already clipped to the page.
constexpr double MaxBoxPixels = 10000000.0;
} // namespace

Geometry geometryOf(QPrinter *printer)
{
    Geometry g;
    g.dpi = printer->resolution();
    // pageRect is the area within the margins and paperRect the whole sheet; both are rounded to
    // whole pixels.
    g.printable = printer->pageRect(QPrinter::DevicePixel).toRect();
    g.paper = printer->paperRect(QPrinter::DevicePixel).toRect().size();
    return g;
}

int lengthToPixels(const QString &text, double unit_per_mm, int dpi)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Written as !(x > 0) so that a unit that is not a number is refused too.
    if (!ok || !std::isfinite(value) || value <= 0 || !(unit_per_mm > 0) || dpi <= 0)
        return 0;
    // With 0.1 units per millimetre, "4" is 40 mm; at 600 dpi that makes 944.88 and so 944 pixels.
    const double pixels = value / unit_per_mm * dpi / 25.4;
    return int(qMin(pixels, MaxBoxPixels));
}

bool isLandscape(const QSize &size)
{
    // A square counts as not landscape, like an upright picture.
    return size.width() > size.height();
}

// With the aspect kept, gives the largest size of d's shape that fits the box. 4000 x 3000 into
// 3000 x 4000: the full height would need a width of 5333, so the width decides and the result is
// 3000 x 2250. Without the aspect, or for an empty d, it is the box itself.
QSize scaleInto(const QSize &d, const QSize &box, bool keepAspect)
{
    // 64 bits, because a box side may reach ten million and its product with a picture side would
    // overflow an int.
    const qint64 bw = box.width();
    const qint64 bh = box.height();
    if (!keepAspect || d.width() <= 0 || d.height() <= 0)
        return box;
    const qint64 rw = bh * d.width() / d.height();
    if (rw <= bw)
        return QSize(int(rw), int(bh));
    return QSize(int(bw), int(bw * d.height() / d.width()));
}

namespace {

// The font a text is set in: twice its size on paper, whatever the picture's scale.
QFont paperFont(const Text &t)
{
    // A font has either a point size or a pixel size, and Qt gives -1 for the one not set;
    // whichever is set gets doubled.
    QFont font = t.font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 2);
    else if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 2);
    return font;
}

int bandOf(const Text &t, QPaintDevice *device)
{
    if (t.text.isEmpty())
        return 0;
    // Measured on the target device, whose resolution decides the pixels, and with the same font
    // drawText uses, so that band and text agree.
    const double line = QFontMetricsF(paperFont(t), device).height();
    // A quarter of a line keeps the text off the picture.
    return int(std::ceil(line * 1.25));
}

} // namespace

Bands bandsOf(const Text &header, const Text &footer, QPaintDevice *device)
{
    return Bands{bandOf(header, device), bandOf(footer, device)};
}

QRect pictureArea(const Geometry &page, const Bands &bands)
{
    const int W = page.printable.width();
    const int H = page.printable.height();
    // The header is capped at the page height and the remaining height at 0, so oversized bands
    // leave an empty area, not a negative one. With H 6000 and two bands of 125, the picture gets
    // 5750 from y 125.
    const int top = qMin(bands.header, H);
    return QRect(0, top, W, qMax(0, H - top - bands.footer));
}

// Decides in a fixed order: the turn first, then the size from the turned picture, then the
// position from that size.
Placement place(const QSize &picture, const Geometry &page, const Layout &layout, const Bands &bands)
{
    Placement p;
    const QRect area = pictureArea(page, bands);
    const QSize pageSize = area.size();
    // At original size a differing orientation is not enough: the picture must also be wider than
    // the area. On an area of 4000 x 6000 a picture of 3000 x 2000 stays as it is, while one of
    // 5000 x 2000 is turned. A custom size is compared with its box, not with the page.
    const bool differs = [&] {
        switch (layout.mode) {
        case OriginalSize:
            return isLandscape(pageSize) != isLandscape(picture) && picture.width() > pageSize.width();
        case CustomSize:
            return isLandscape(layout.customBox) != isLandscape(picture);
        default:
            return isLandscape(pageSize) != isLandscape(picture);
        }
    }();
    p.turn = layout.rotateFit && differs && !picture.isEmpty();
    p.dsize = p.turn ? picture.transposed() : picture;
    switch (layout.mode) {
    case OriginalSize:
        p.placed = p.dsize;
        break;
    case CustomSize:
        p.placed = scaleInto(p.dsize, layout.customBox, layout.keepAspect);
        break;
    default:
        p.placed = scaleInto(p.dsize, pageSize, layout.keepAspect);
        break;
    }
    const int anchor = layout.anchor >= 0 && layout.anchor <= 8 ? layout.anchor : 0;
    // Anchor 5 gives column 2 and row 1: the right edge, halfway down.
    const int column = anchor % 3;
    const int row = anchor / 3;
    // Column and row take 0, half or all of the spare room. 1000 spare pixels in the middle column
    // give an offset of 500; a picture 1000 too wide gives -500 and so sticks out equally on both
    // sides.
    p.topLeft = QPointF(area.x() + double(pageSize.width() - p.placed.width()) * column / 2.0,
                        area.y() + double(pageSize.height() - p.placed.height()) * row / 2.0);
    return p;
}

// Matching is case-sensitive, which keeps "$M" (month) apart from "$m" (minute) and "$S" (size)
// from "$s" (second).
QString replacePlaceholders(QString text, const QString &path, int index, int count, const QSize &dsize,
                            const QDateTime &now)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString base = fileparts::beforeFirstDot(name);
    const QString ext = fileparts::afterFirstDot(name);
    const bool exists = info.exists();
    const QDateTime modified = exists ? info.lastModified() : QDateTime();
    // Without the file its date placeholders become empty; those of the current time are still
    // filled.
    auto modifiedPart = [&](const char *format) {
        return exists ? modified.toString(QLatin1String(format)) : QString();
    };

    text.replace(QLatin1String("$i"), QString::number(index));
    text.replace(QLatin1String("$n"), QString::number(count));
    // Only the folder's own name: /photos/summer/a.jpg gives "summer".
    text.replace(QLatin1String("$P"), QFileInfo(info.absolutePath()).fileName());
    text.replace(QLatin1String("$B"), base);
    text.replace(QLatin1String("$E"), ext);
    // Whole kilobytes, rounded down: 1500 bytes give 1, and a missing file gives 0.
    text.replace(QLatin1String("$S"), QString::number(exists && info.isFile() ? info.size() / 1024 : 0));
    text.replace(QLatin1String("$X"), QStringLiteral("%1 X %2").arg(dsize.width()).arg(dsize.height()));
    // The three tables run in parallel: entry i of each must mean the same part of the date.
    const char *const formats[6] = {"yyyy", "MM", "dd", "hh", "mm", "ss"};
    const char *const current[6] = {"$CY", "$CM", "$CD", "$Ch", "$Cm", "$Cs"};
    const char *const file[6] = {"$Y", "$M", "$D", "$h", "$m", "$s"};
    for (int i = 0; i < 6; ++i)
        text.replace(QLatin1String(current[i]), now.toString(QLatin1String(formats[i])));
    for (int i = 0; i < 6; ++i)
        text.replace(QLatin1String(file[i]), modifiedPart(formats[i]));
    return text;
}

namespace {

// Saves and restores the painter, so font and pen of one text do not reach the next. As a single
// line, a line break in the text prints as a space.
void drawText(QPainter &painter, const Geometry &page, const Text &t, bool header)
{
    if (t.text.isEmpty())
        return;
    painter.save();
    painter.setFont(paperFont(t));
    painter.setPen(t.color);
    // Within the printable area: what lies beyond it is the printer's to cut.
    const QRectF rect(0, 0, page.printable.width(), page.printable.height());
    const int horizontal = t.align == 0 ? Qt::AlignLeft : t.align == 2 ? Qt::AlignRight : Qt::AlignHCenter;
    painter.drawText(rect, horizontal | (header ? Qt::AlignTop : Qt::AlignBottom) | Qt::TextSingleLine,
                     t.text);
    painter.restore();
}

} // namespace

void paint(QPainter &painter, const Geometry &page, const Layout &layout, const QImage &picture,
           const QSize &prepared, const Text &header, const Text &footer, bool preview)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const int px = page.printable.x();
    const int py = page.printable.y();
    const int W = page.printable.width();
    const int H = page.printable.height();
    QPen pen(Qt::black, 8, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    if (preview) {
        // The guides mark the edges of the printable area and run on into the margins, hence the
        // negative starts.
        painter.drawLine(-px, 0, W + px, 0);
        painter.drawLine(-px, H, W + px, H);
        painter.drawLine(0, -py, 0, H + py);
        painter.drawLine(W, -py, W, H + py);
    }

    // Placement uses the prepared size, so a reduced copy lands exactly where the full picture
    // would. A null picture counts as 0 x 0: nothing is drawn for it, but the texts still are.
    const QSize full = picture.isNull() ? QSize(0, 0) : prepared;
    const Bands bands = bandsOf(header, footer, painter.device());
    const Placement p = place(full, page, layout, bands);
    if (!full.isEmpty() && !p.placed.isEmpty()) {
        // The whole picture goes to its anchor; the page between the bands cuts what lies beyond.
        painter.save();
        // Set after save, so that restore lifts the clip again; otherwise the texts, which lie
        // outside this area, would be cut away.
        painter.setClipRect(pictureArea(page, bands));
        const QRectF target(p.topLeft, QSizeF(p.placed));
        if (p.turn) {
            // With the origin at the target's top-right corner and a quarter turn clockwise, the
            // picture's x runs down the page and its y to the left. Width and height are therefore
            // swapped: a target of 2000 x 3000 is drawn as 3000 x 2000.
            painter.translate(target.right(), target.top());
            painter.rotate(90);
            painter.drawImage(QRectF(0, 0, target.height(), target.width()), picture);
        } else {
            painter.drawImage(target, picture);
        }
        painter.restore();
    }
    drawText(painter, page, header, true);
    drawText(painter, page, footer, false);
}

} // namespace printpage
