/*
 * Turns images, sizes and caption lists into their cropped, turned, resampled or extended forms,
 * keeping no state between calls. Functions that take a budget check the wanted size before they
 * allocate, and report a refusal as a null image or false, which callers must test. Crop, scale
 * and canvas work have separate caption functions, which must be given the same rectangle, factors
 * or offset as the picture. For a tilt, tiltScale() gives the ideal factor, tiltCropRect() shrinks
 * it to whole opaque pixels, and its result is in the coordinates of tiltedImage().
 */
#include "edit/editgeometry.h"

#include "edit/largepages.h"
#include "imageformats/decodecheck.h"
#include "platform/logging.h"
#include "platform/parallelrunner.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace editgeometry {

// The result is height over width, the reverse of the order in the text: "16:9" gives 9 / 16 =
// 0.5625.
double ratioFromText(const QString &text)
{
    const QString xy = text.simplified();
    qCDebug(lcEdit) << "xy : " << xy;
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\s*(X|x|:)\\s*(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(xy);
    if (!match.hasMatch())
        return -1.0;
    // A number too long for a float becomes infinite and is turned away by the isfinite() tests
    // below.
    const float width = match.captured(1).toFloat();
    const float height = match.captured(3).toFloat();
    // A zero width has no ratio; a zero height would make a flat shape. Both are free.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
        return -1.0;
    return double(height / width);
}

int roundHalfUp(double v)
{
    // floor() makes halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where
    // std::round() would give -3.
    return int(std::floor(v + 0.5));
}

QRect cropRect(const QRectF &bounds)
{
    // Width and height are rounded by themselves, not taken from a rounded right or bottom edge: x
    // 0.5 with width 10.5 gives 1 and 11.
    return QRect(roundHalfUp(bounds.x()), roundHalfUp(bounds.y()), roundHalfUp(bounds.width()),
                 roundHalfUp(bounds.height()));
}

bool sizeAllowed(const QSize &size, qint64 budget)
{
    // The product is formed in 64 bits; 100000 x 100000 would overflow an int and could slip under
    // the budget.
    return size.width() >= 1 && size.height() >= 1 && qint64(size.width()) * size.height() <= budget;
}

QImage cropImage(const QImage &image, const QRectF &rect, const QPainterPath &outline, qint64 budget)
{
    // Tested before the casts below, because converting a NaN or a too large double to int is
    // undefined.
    if (!std::isfinite(rect.width()) || !std::isfinite(rect.height()) || rect.width() >= 1e9 ||
        rect.height() >= 1e9)
        return QImage();
    // The size is cut down while cropRect() rounds: a width of 10.6 gives a result 10 wide and a
    // cut 11 wide, whose last column falls outside the result.
    const QSize size(int(rect.width()), int(rect.height()));
    if (!sizeAllowed(size, budget))
        return QImage();
    const QRect part = cropRect(rect);
    // copy() also accepts a rectangle reaching beyond the image, so the cut keeps the full size of
    // `part`.
    const QImage cut = image.copy(part);
    QImage result(size, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The outline is in the rectangle's own frame, which is why the cut is drawn at (0, 0).
        // Pixels outside the outline keep the transparent fill.
        painter.setClipPath(outline, Qt::ReplaceClip);
        painter.drawImage(QPointF(0, 0), cut);
    }
    // The result is a new image and starts without text entries, so they are carried over one by
    // one.
    const QStringList keys = image.textKeys();
    for (const QString &key : keys)
        result.setText(key, image.text(key));
    return result;
}

void cropCaptions(QList<Tiption> &captions, const QRectF &rect)
{
    // Runs backward so that removeAt() shifts only entries already handled. With the corner at
    // (10.5, 10.5), a caption at (50, 40) moves to (39, 29), since int() drops the fraction.
    for (int i = captions.size() - 1; i >= 0; --i) {
        const QPointF pos(captions.at(i).pos);
        if (rect.contains(pos))
            captions[i].pos = QPoint(int(pos.x() - rect.x()), int(pos.y() - rect.y()));
        else
            captions.removeAt(i);
    }
}

double tiltScale(double degrees, const QSize &size)
{
    // Only the long and short side matter, so portrait and landscape share one formula. The short
    // side is the limit: a frame scaled by k reaches k * (S/2 * cos + L/2 * sin) across it, which
    // may be S/2 at most.
    const double L = qMax(size.width(), size.height());
    const double S = qMin(size.width(), size.height());
    if (!(S > 0))
        return 1.0;
    // The sign of the tilt does not change the fit. The formula suits tilts up to 90 degrees,
    // where sine and cosine are not negative.
    const double theta = std::abs(degrees) * 0.017453292519943295;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // p0 and p1 feed the log line and have no part in the result.
    const QPointF p0(S / 2 * s - L / 2 * c, S / 2 * c + L / 2 * s);
    const QPointF p1(S / 2 * s + L / 2 * c, S / 2 * c - L / 2 * s);
    // For 400 x 300 at 10 degrees: 1 / (0.9848 + 1.3333 * 0.1736) = about 0.822, a frame of
    // roughly 329 x 247.
    const double scale = 1.0 / (c + (L / S) * s);
    qCDebug(lcEdit) << "degree: " << degrees << " w: " << L << " h: " << S << " p0x: " << p0.x()
                    << " p0y: " << p0.y() << " p1x: " << p1.x() << " p1y: " << p1.y();
    qCDebug(lcEdit) << "crop_ratio : " << scale;
    return scale;
}

QSizeF tiltFrameSize(double degrees, const QSize &size)
{
    const double s = tiltScale(degrees, size);
    return QSizeF(s * size.width(), s * size.height());
}

QRect tiltCropRect(double degrees, const QSize &size)
{
    const double W = size.width(), H = size.height();
    if (!(W > 0) || !(H > 0))
        return QRect();
    QTransform turn;
    turn.rotate(degrees);
    // Where tiltedImage() draws the picture: QImage::transformed() places it by this matrix.
    const QTransform placed = QImage::trueMatrix(turn, size.width(), size.height());
    // Listed in order around the outline, because the test below takes each corner and its
    // successor as an edge.
    const QPointF corners[4] = {placed.map(QPointF(0, 0)), placed.map(QPointF(W, 0)), placed.map(QPointF(W, H)),
                                placed.map(QPointF(0, H))};
    const QPointF centre = placed.map(QPointF(W / 2, H / 2));
    // The smooth turn covers the pixels on the outline only in part: a pixel is opaque when its
    // whole square lies within the outline, which for a rectangle on whole pixels means its corners.
    auto within = [&corners, &centre](const QPointF &p) {
        for (int i = 0; i < 4; ++i) {
            const QPointF a = corners[i], b = corners[(i + 1) % 4];
            const double dx = b.x() - a.x(), dy = b.y() - a.y();
            const double length = std::hypot(dx, dy);
            // The centre lies inside, so the sign of this product tells which side of the edge is
            // inward, whichever way round the corners run.
            const double inner = dx * (centre.y() - a.y()) - dy * (centre.x() - a.x());
            // Signed distance from the edge, inward positive.
            const double distance = (dx * (p.y() - a.y()) - dy * (p.x() - a.x())) / length * (inner < 0 ? -1 : 1);
            // A slanted edge is drawn with a coverage that may fall short of full right on it.
            const bool slanted = std::abs(dx) > 1e-9 * length && std::abs(dy) > 1e-9 * length;
            // Slanted edges need 1/32 pixel of clearance and straight ones none. The 1e-6 absorbs
            // rounding error, so that at 0 degrees a corner exactly on the outline still passes.
            if (distance < (slanted ? 1.0 / 32 : 0.0) - 1e-6)
                return false;
        }
        return true;
    };
    // Each step moves a side of the frame by at most 0.125 pixel: for a long side of 4000 the step
    // is 0.0000625, and half of 4000 times that is 0.125. Larger steps could jump over a fitting
    // rectangle.
    const double step = 0.25 / std::max(W, H);
    for (double k = tiltScale(degrees, size); k > 0; k -= step) {
        // Sides are rounded inward to whole pixels. The 1e-9 keeps a side that is whole but for
        // rounding error: 12.0000000001 would otherwise become 13.
        const int left = int(std::ceil(centre.x() - k * W / 2 - 1e-9));
        const int top = int(std::ceil(centre.y() - k * H / 2 - 1e-9));
        const int right = int(std::floor(centre.x() + k * W / 2 + 1e-9));
        const int bottom = int(std::floor(centre.y() + k * H / 2 + 1e-9));
        // Smaller factors only shrink the rectangle further, so the search ends here with a null
        // rectangle.
        if (right <= left || bottom <= top)
            break;
        if (within(QPointF(left, top)) && within(QPointF(right, top)) && within(QPointF(right, bottom)) &&
            within(QPointF(left, bottom)))
            return QRect(left, top, right - left, bottom - top);
    }
    return QRect();
}

QImage tiltedImage(const QImage &image, double degrees)
{
    QTransform turn;
    turn.rotate(degrees);
    // The result has the size of the turned bounding box: 400 x 300 at 10 degrees needs about 446
    // x 365. No budget is checked here.
    return image.transformed(turn, Qt::SmoothTransformation);
}

QImage scaledImage(const QImage &image, const QSize &target, qint64 budget)
{
    if (image.isNull() || !sizeAllowed(target, budget))
        return QImage();
    QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return scaled;
    // Successful results are ARGB32 whatever came in. The conversion can itself fail and return a
    // null image, so the caller's null test covers it too.
    return scaled.format() == QImage::Format_ARGB32 ? scaled : scaled.convertToFormat(QImage::Format_ARGB32);
}

void scaleCaptions(QList<Tiption> &captions, double sw, double sh)
{
    for (int i = captions.size() - 1; i >= 0; --i) {
        const QPoint p = captions.at(i).pos;
        // Drops no caption, unlike the crop and canvas functions. A coordinate of 33 at factor 0.5
        // gives 16.
        captions[i].pos = QPoint(int(p.x() * sw), int(p.y() * sh));
    }
}

bool scaleFromFile(const QString &path, const JpgInfo &record, const QSize &target, qint64 budget,
                   QImage *out, double *sw, double *sh, QString *error)
{
    // Each failure leaves through here before *out, *sw and *sh are written, so they keep their
    // old values. `error` may be null; the other three pointers may not.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return fail(QStringLiteral("missing"));
    if (info.size() == 0)
        return fail(QStringLiteral("empty"));
    if (target.width() < 1 || target.height() < 1)
        return fail(QStringLiteral("size"));
    QImageReader reader(path);
    // The record already holds the orientation the viewer shows.
    reader.setAutoTransform(false);
    // Asks the reader for the size without decoding the picture. A format that cannot tell its
    // size ends here as a failure.
    const QSize own = reader.size();
    if (!own.isValid() || own.isEmpty())
        return fail(reader.errorString());
    // At 90 or 270 degrees the file's width is the displayed height, so the target is swapped to
    // the file's orientation for reading and the factors are swapped back afterwards.
    const bool turned = record.rotation % 180 != 0;
    int tw = target.width();
    int th = target.height();
    if (turned)
        std::swap(tw, th);
    // A 4000 x 3000 file turned by 90 degrees with target 1500 x 1000 is read as 1000 x 1500: fx
    // 0.25, fy 0.5. After the swap below, sw is 0.5 and sh is 0.25.
    double fx = double(tw) / own.width();
    double fy = double(th) / own.height();
    // The product can land just below a whole number, and int() would then lose a pixel; the 0.001
    // prevents that.
    const QSize read(int(own.width() * fx + 0.001), int(own.height() * fy + 0.001));
    if (!sizeAllowed(read, budget))
        return fail(QStringLiteral("size"));
    // Most readers build the whole picture before scaling it down: the check knows which.
    QImage image = decodecheck::read(reader, read);
    if (image.isNull())
        return fail(decodecheck::takeReason());
    if (turned)
        std::swap(fx, fy);
    const QTransform transform = viewTransform(record);
    if (!transform.isIdentity())
        image = image.transformed(transform, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // One test after both steps, since turning as well as converting returns a null image when
    // memory runs out.
    if (image.isNull())
        return fail(QStringLiteral("memory"));
    *out = image;
    *sw = fx;
    *sh = fy;
    return true;
}

QPointF anchorOffset(int id, const QSize &base, const QSizeF &canvas)
{
    if (id < 0 || id > 8)
        return QPointF(0, 0);
    const double dx = canvas.width() - base.width();
    const double dy = canvas.height() - base.height();
    const double fx[3] = {0.0, 0.5, 1.0};
    // The remainder picks the column and the quotient the row. Id 5 with a 100 x 80 base on a 300
    // x 200 canvas gives (200, 60). A canvas smaller than the base gives negative offsets, which
    // cut the picture.
    return QPointF(dx * fx[id % 3], dy * fx[id / 3]);
}

QPointF addSpaceOffset(int top, int left, bool percent, const QSizeF &original)
{
    // Left goes with the width and top with the height: left 10 percent of 800 is 80 pixels.
    if (percent)
        return QPointF(left * original.width() / 100, top * original.height() / 100);
    return QPointF(left, top);
}

QSizeF addedSpace(int top, int left, int right, int bottom, bool percent, const QSizeF &original)
{
    // Opposite margins are added before the percentage is taken: left 10 and right 5 percent of
    // 800 give 120.
    QSizeF space(left + right, top + bottom);
    if (percent)
        space = QSizeF(space.width() * original.width() / 100, space.height() * original.height() / 100);
    return space;
}

QSize pixelSize(const QSizeF &size)
{
    auto side = [](double v) {
        // Keeps qRound() inside the int range. The 0 returned instead makes sizeAllowed() refuse
        // the size.
        if (!std::isfinite(v) || v < -2e9 || v > 2e9)
            return 0;
        return qRound(v);
    };
    return QSize(side(size.width()), side(size.height()));
}

namespace {

// The canvas for a 32-bit picture at a whole-pixel offset, made row by row: the background
// around the picture, the picture's pixels copied. Drawing an opaque pixel over the background
// gives that pixel, so this equals the painter's result; false, and nothing to rely on in
// `result`, as soon as a pixel that is not opaque turns up.
bool copyOntoCanvas(QImage &result, const QImage &base, int dx, int dy, const QColor &background)
{
    // The background as QImage::fill() stores it in this format.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(background);
    const quint32 fill = *reinterpret_cast<const quint32 *>(dot.constScanLine(0));
    // The top byte of an RGB32 pixel is undefined, so it is forced to opaque; ARGB32 pixels keep
    // their own alpha.
    const quint32 force = base.format() == QImage::Format_RGB32 ? 0xff000000u : 0u;
    const int W = result.width();
    // The visible part of the picture in canvas coordinates, empty when the offset puts it wholly
    // outside.
    const QRect on = QRect(dx, dy, base.width(), base.height()).intersected(result.rect());
    // Taken once before the rows are shared out: bits() may detach the image, which must not
    // happen while several threads write.
    uchar *bits = result.bits();
    const qsizetype bpl = result.bytesPerLine();
    adviseLargePages(bits, size_t(bpl) * size_t(result.height()));
    std::atomic<bool> opaque{true};
    const ParallelRunner runner;
    // The second argument falls with the width and stays within 1 to 64: 4 for a width of 4000, 64
    // for a width of 100. The lambda uses locals by reference, so run() must not return before the
    // rows are done.
    runner.run(result.height(), std::clamp(16384 / std::max(W, 1), 1, 64), qint64(W) * result.height(),
               [&](int y0, int y1) {
                   // The flag stops work early and guards no pixel data, so relaxed order is
                   // enough here.
                   for (int y = y0; y < y1 && opaque.load(std::memory_order_relaxed); ++y) {
                       quint32 *line = reinterpret_cast<quint32 *>(bits + bpl * y);
                       if (on.isEmpty() || y < on.top() || y > on.bottom()) {
                           std::fill(line, line + W, fill);
                           continue;
                       }
                       std::fill(line, line + on.left(), fill);
                       // Skips source columns left of the canvas: with dx = -10, on.left() is 0
                       // and reading starts at column 10.
                       const quint32 *from =
                           reinterpret_cast<const quint32 *>(base.constScanLine(y - dy)) + (on.left() - dx);
                       quint32 *to = line + on.left();
                       const int n = on.width();
                       // Collects the alpha of the whole row with AND, so one test after the loop
                       // finds a pixel below 255 without a branch per pixel.
                       quint32 all = 0xff000000u;
                       for (int x = 0; x < n; ++x) {
                           const quint32 p = from[x] | force;
                           all &= p;
                           to[x] = p;
                       }
                       // QRect::right() is the last column inside the rectangle, hence the + 1.
                       std::fill(line + on.right() + 1, line + W, fill);
                       if ((all & 0xff000000u) != 0xff000000u)
                           opaque = false;
                   }
               });
    return opaque;
}

} // namespace

QImage canvasImage(const QImage &base, const QSizeF &canvas, const QPointF &offset, const QColor &background,
                   qint64 budget)
{
    const QSize size = pixelSize(canvas);
    if (!sizeAllowed(size, budget))
        return QImage();
    QImage result(size, QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    // Whole-pixel offsets of an opaque 32-bit picture need no compositing.
    const bool whole = std::floor(offset.x()) == offset.x() && std::floor(offset.y()) == offset.y() &&
                       std::abs(offset.x()) < 1e9 && std::abs(offset.y()) < 1e9;
    const bool direct = base.format() == QImage::Format_ARGB32 || base.format() == QImage::Format_RGB32;
    // The limits on `whole` make the casts to int valid. When this returns false some rows may
    // already be written, so the fill below has to cover the canvas again.
    if (whole && direct && !base.isNull() &&
        copyOntoCanvas(result, base, int(offset.x()), int(offset.y()), background))
        return result;
    result.fill(background);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Blends the base over the background, which is what semi-transparent pixels and fractional
    // offsets need.
    painter.drawImage(offset, base);
    painter.end();
    return result;
}

void canvasCaptions(QList<Tiption> &captions, const QPointF &offset, const QSizeF &canvas)
{
    // The canvas seen from the base picture. Offset (200, 60) on 300 x 200 covers x from -200 to
    // 100 and y from -60 to 140; a caption at (10, 10) moves to (210, 70).
    const QRectF area(-offset.x(), -offset.y(), canvas.width(), canvas.height());
    for (int i = captions.size() - 1; i >= 0; --i) {
        const QPointF pos(captions.at(i).pos);
        if (area.contains(pos))
            captions[i].pos = QPoint(int(pos.x() + offset.x()), int(pos.y() + offset.y()));
        else
            captions.removeAt(i);
    }
}

} // namespace editgeometry
