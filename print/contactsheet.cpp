/*
 * Computes the layout and the texts of contact sheets without drawing anything. Lengths typed by
 * the user become pixels, and pageGeometry turns page size, margins and grid into cell sizes, from
 * which the PageGeometry methods derive each cell's frame, picture box and text band. The
 * remaining functions scale sizes, fill in placeholders and name sheets. No state is kept between
 * calls; only fileText looks at the disk, for a picture's date and size.
 */
#include "print/contactsheet.h"

#include "convert/convertengine.h"
#include "imageformats/decodecheck.h"
#include "platform/fileparts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontInfo>

#include <cmath>

namespace contactsheet {

float unitFactor(int unitIndex)
{
    switch (unitIndex) {
    case 1:
        return 25.4f;
    case 2:
        return 1.0f;
    default:
        return 2.54f;
    }
}

QString pixelsToLength(int pixels, int unitIndex, int dpi)
{
    if (dpi <= 0)
        return QString();
    // 300 pixels at 300 dpi give "2.54" in cm and "25.4" in mm.
    const double length = double(pixels) * double(unitFactor(unitIndex)) / dpi;
    return QString::number(length, 'f', unitIndex == 1 ? 1 : 2);
}

int lengthToPixels(const QString &text, int unitIndex, int dpi)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || dpi <= 0)
        return 0;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // The small addition offsets binary rounding before the cut: "0.29" inch at 100 dpi comes out
    // just under 29 and would otherwise be cut to 28.
    const long double pixels = (long double)value / ((long double)unitFactor(unitIndex) / dpi) + 0.0001L;
    if (!(pixels > 0))
        return 0;
    // Bounded while still a floating-point number: "1e300" must not overflow the int.
    return int(qMin(pixels, (long double)MaxPixels));
}

int pointSize(const QFont &font)
{
    return QFontInfo(font).pointSize();
}

int pointsToPixels(double points, int dpi)
{
    // 12 points at 300 dpi are 50 pixels.
    return qRound(points * dpi / 72.0);
}

int textBand(const QString &fileText, const QFont &font, int dpi)
{
    if (fileText.isEmpty())
        return 0;
    // A font sized in pixels is drawn at its pixels whatever the resolution.
    if (font.pixelSize() > 0)
        return 2 * font.pixelSize();
    // A 10 point font at 300 dpi gives 20 points, or 83 pixels.
    return pointsToPixels(2 * qMax(0, pointSize(font)), dpi);
}

QImage newSheet(const QSize &size, int dpi)
{
    // The pixels start out undefined, so the caller has to fill the sheet before drawing on it.
    QImage sheet(size, QImage::Format_RGB32);
    if (dpi > 0)
        convertengine::setDpi(sheet, dpi);
    return sheet;
}

PageGeometry pageGeometry(const QSize &page, int rows, int columns, int spacing, const Margins &margins,
                          int textH)
{
    PageGeometry g;
    g.page = page;
    g.margins = margins;
    // At least one row and one column, as both are divisors below and in cellOrigin.
    g.rows = qMax(1, rows);
    g.columns = qMax(1, columns);
    g.spacing = spacing;
    g.textH = textH;
    g.contentW = page.width() - margins.left - margins.right;
    // There is one gap fewer than columns: 1000 pixels, 3 columns and a spacing of 20 give (1000 -
    // 40) / 3 = 320. Too much spacing makes this negative, which pictureBox turns into an empty
    // box.
    g.cellW = int((double(g.contentW) + double(1 - g.columns) * spacing) / g.columns);
    g.cellH =
        int((double(page.height()) - margins.top - margins.bottom + double(1 - g.rows) * spacing) / g.rows);
    g.perPage = g.rows * g.columns;
    g.rx = g.cellW / 32;
    g.ry = g.cellH / 32;
    return g;
}

QPoint PageGeometry::cellOrigin(int i) const
{
    const int col = i % columns;
    // The row wraps at the page end, so a running index works too: with 3 columns and 2 rows,
    // picture 7 is in column 1, row 0 of its page.
    const int row = (i / columns) % rows;
    return QPoint(margins.left + col * (cellW + spacing), margins.top + row * (cellH + spacing));
}

QRect PageGeometry::frame(int i) const
{
    return QRect(cellOrigin(i), QSize(cellW, cellH - textH));
}

QSize PageGeometry::pictureBox() const
{
    // Leaves 6 pixels on each side, as picturePos centres the picture in the same area.
    const QSize box(cellW - 12, cellH - textH - 12);
    return box.width() > 0 && box.height() > 0 ? box : QSize(0, 0);
}

QPoint PageGeometry::picturePos(int i, const QSize &size) const
{
    const QPoint o = cellOrigin(i);
    return QPoint(int(o.x() + (cellW - size.width()) / 2.0),
                  int(o.y() + (cellH - textH - size.height()) / 2.0));
}

QRect PageGeometry::textRect(int i) const
{
    const QPoint o = cellOrigin(i);
    return QRect(o.x(), o.y() + cellH - textH, cellW - 6, textH);
}

QSize fitted(const QSize &size, const QSize &box)
{
    if (size.isEmpty() || box.isEmpty())
        return QSize(0, 0);
    return size.scaled(box, Qt::KeepAspectRatio);
}

int widthAtHeight(const QSize &size, int height)
{
    if (size.isEmpty() || height <= 0)
        return 0;
    // 400 x 300 at height 150 gives a width of 200.
    return qRound(double(height) / size.height() * size.width());
}

int heightAtWidth(const QSize &size, int width)
{
    if (size.isEmpty() || width <= 0)
        return 0;
    return qRound(double(width) / size.width() * size.height());
}

bool holdable(const QSize &size)
{
    // Widened before multiplying, as two sides of MaxPixels would overflow an int.
    return size.width() > 0 && size.height() > 0 &&
           qint64(size.width()) * size.height() <= decodecheck::kPixelBudget;
}

QString fileText(QString text, const QString &path, const QSize &pictureSize, bool kbUnit)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const bool exists = info.exists();
    const QDateTime modified = exists ? info.lastModified() : QDateTime();
    const qint64 kb = exists ? info.size() / 1024 : 0;
    auto part = [&](const char *format) {
        // For a file that does not exist the date placeholders become empty and the size 0, while
        // the name placeholders still work from the path.
        return modified.isValid() ? modified.toString(QLatin1String(format)) : QString();
    };
    const QSize shown = pictureSize.isValid() ? pictureSize : QSize(0, 0);
    text.replace(QLatin1String("$P"), QFileInfo(info.absolutePath()).fileName());
    text.replace(QLatin1String("$B"), fileparts::beforeFirstDot(name));
    text.replace(QLatin1String("$E"), fileparts::afterFirstDot(name));
    text.replace(QLatin1String("$S"), kbUnit ? QStringLiteral("%1 KB").arg(kb) : QString::number(kb));
    text.replace(QLatin1String("$X"), QStringLiteral("%1 X %2").arg(shown.width()).arg(shown.height()));
    text.replace(QLatin1String("$Y"), part("yyyy"));
    // Case matters: $M is the month, $m the minute.
    text.replace(QLatin1String("$M"), part("MM"));
    text.replace(QLatin1String("$D"), part("dd"));
    text.replace(QLatin1String("$h"), part("hh"));
    text.replace(QLatin1String("$m"), part("mm"));
    text.replace(QLatin1String("$s"), part("ss"));
    return text;
}

QString pageText(QString text, const QString &sheetName, const QString &groupFolder, int page, int pages)
{
    // Here $P stands for the sheet's name; in fileText it is the picture's folder.
    text.replace(QLatin1String("$P"), sheetName);
    text.replace(QLatin1String("$C"), groupFolder);
    text.replace(QLatin1String("$i"), QString::number(page));
    text.replace(QLatin1String("$n"), QString::number(pages));
    return text;
}

QString sheetName(const QStringList &group, bool separate, const QString &currentFolder)
{
    QString folder = currentFolder;
    if (separate && !group.isEmpty())
        folder = QFileInfo(group.first()).absolutePath();
    // "/photos/rome" gives "rome", and "/" gives an empty name.
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? folder : folder.mid(slash + 1);
    // At the root the folder has no name; a file name must not start with the extension's dot.
    return name.isEmpty() ? QStringLiteral("ContactSheet") : name;
}

} // namespace contactsheet
