// The geometry transforms of batch convert: turn and mirror, crop, scale and canvas. Each keeps the
// record's captions on their spots of the picture.

#include "convert/convertdlg.h"

#include "convert/convertengine.h"
#include "convert/imagecomposer.h"
#include "convert/previewdlg.h"
#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "platform/cores.h"
#include "platform/imagescale.h"
#include "platform/logging.h"
#include "store/lji_manager.h"
#include "widgets/addspacewidget.h"
#include "widgets/captions.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QTransform>

#include <algorithm>

#include <cmath>

namespace {

// Nearest integer, halves upward.
double roundHalfUp(double v)
{
    // Halves go towards plus infinity, so -2.5 becomes -2, where std::round would give -3. Offsets
    // left and right of zero therefore round in the same direction.
    return std::floor(v + 0.5);
}

// Inside the rectangle, edges included; a rectangle without area holds nothing.
bool inside(double px, double py, double x, double y, double w, double h)
{
    return w > 0 && h > 0 && px >= x && px <= x + w && py >= y && py <= y + h;
}

// Drops the fraction towards zero, so -0.7 becomes 0. The clamp comes before the cast because
// converting a double outside the range of int is undefined behaviour in C++.
int truncated(double v)
{
    return int(qBound(-2147483648.0, std::trunc(v), 2147483647.0));
}

} // namespace

int ConvertDlg::scaleThreads() const
{
    // A run converts several pictures at once already; the preview has the cores to itself.
    return inRun() ? 1 : platform::usableCores();
}

// Runs one transform on the picture and its record. The boolean results of rotate, crop,
// setScaleImage and resizeCanvas are dropped here, so a caller tells a failure from a skipped step
// by the text in transformError(). Effects, watermark and text are not handed the record.
void ConvertDlg::applyTransform(Transform transform, QImage &image, JpgInfo &info, const QString &dirfn_src)
{
    switch (transform) {
    case Transform::Rotate:
        rotate(image, info);
        break;
    case Transform::Crop:
        crop(image, info);
        break;
    case Transform::Scale:
        setScaleImage(image, info, dirfn_src);
        break;
    case Transform::Canvas:
        resizeCanvas(image, info);
        break;
    case Transform::Effects:
        setEffects(image);
        break;
    case Transform::Watermark:
        watermark(image);
        break;
    case Transform::Text:
        addText(image, dirfn_src);
        break;
    }
}

void ConvertDlg::show_result_size(const QImage &image)
{
    // During a run the transforms may work on another thread: no widget is touched.
    if (inRun())
        return;
    if (previewDlg && previewDlg->label_result)
        previewDlg->label_result->setText(
            QStringLiteral("%1 x %2     ").arg(image.width()).arg(image.height()));
}

bool ConvertDlg::fitsBudget(double width, double height, const QString &what)
{
    // The product is taken in double, since 100000 x 100000 would overflow an int. A side of zero
    // or less passes, because callers treat such a size as an emptied picture and allocate nothing
    // for it.
    if (width <= 0 || height <= 0 || width * height <= double(decodecheck::kPixelBudget))
        return true;
    transformError() = tr("The %1 result of %2 x %3 pixels is larger than the program can hold.")
                           .arg(what)
                           .arg(width, 0, 'f', 0)
                           .arg(height, 0, 'f', 0);
    return false;
}

bool ConvertDlg::rotate(QImage &image, JpgInfo &info)
{
    const convertoptions::Options o = options();
    if (!o.has(Transform::Rotate))
        return false;
    // The size is taken before the turn, since the captions further down are still measured in the
    // unturned picture.
    const int W = image.width();
    const int H = image.height();
    const int angle = o.rotate.angle;
    const bool flipH = o.rotate.flipH;
    const bool flipV = o.rotate.flipV;
    // Turned first, mirrored after: the matrix applies its last operation first.
    QTransform m;
    m.scale(flipH ? -1 : 1, flipV ? -1 : 1);
    m.rotate(angle);
    // Quarter turns and mirrorings move whole pixels, so the fast mode loses no sharpness with
    // them. Without a turn or a mirroring the pixels are left alone.
    if (!image.isNull() && (angle != 0 || flipH || flipV))
        image = image.transformed(m, Qt::FastTransformation);
    show_result_size(image);

    for (Tiption &tip : info.list_tiption)
        tip.pos = captions::turnedPoint(QPointF(tip.pos), QSize(W, H), angle, flipH, flipV).toPoint();
    // These three are overwritten even when the angle is 0 and nothing is mirrored, so what the
    // record held before is gone after this step.
    info.rotation = 0;
    info.hflip = true;
    info.vflip = true;
    return true;
}

bool ConvertDlg::crop(QImage &image, JpgInfo &info)
{
    const convertoptions::Options o = options();
    if (!o.has(Transform::Crop))
        return false;
    qCDebug(lcConvert) << "croppp:";
    const convertoptions::Crop &c = o.crop;
    const double W = image.width();
    const double H = image.height();
    double x, y, w, h;
    // Percentages give two corners, not a corner and a size. On 4000 x 3000, start 10, 20 and end
    // 60, 70 give x = 400, y = 600, w = 2000 and h = 1500.
    if (c.inPercent) {
        const int sx = c.startX;
        const int sy = c.startY;
        const int ex = c.endX;
        const int ey = c.endY;
        // With the same numbers on 3000 x 4000 the columns trade places: x = 600, y = 400, w =
        // 1500, h = 2000, which keeps the proportions of the landscape crop.
        if (c.longSideFirst && W < H) {
            // The first column is the long side, here the height.
            x = W * sy / 100.0;
            y = H * sx / 100.0;
            w = W * (ey - sy) / 100.0;
            h = H * (ex - sx) / 100.0;
        } else {
            x = W * sx / 100.0;
            y = H * sy / 100.0;
            w = W * (ex - sx) / 100.0;
            h = H * (ey - sy) / 100.0;
        }
    } else {
        x = c.x;
        y = c.y;
        w = c.width;
        h = c.height;
        // The box is turned to lie the way the picture does: 800 x 600 becomes 600 x 800 on a
        // portrait picture. The start point is not swapped. A square picture counts as portrait
        // here.
        if (c.matchLongSide && (W > H) != (w > h))
            std::swap(w, h);
    }
    // Cuts the box off at the right and bottom edges. A start beyond the picture makes the side
    // negative: x = 5000 on a width of 4000 leaves at most -1000, which the tests below sort out.
    w = std::min(w, W - x);
    h = std::min(h, H - y);

    const double rx = roundHalfUp(x), ry = roundHalfUp(y), rw = roundHalfUp(w), rh = roundHalfUp(h);
    if (rw == 0 && rh == 0) {
        // The toolkit's copy of a 0 x 0 rectangle is the whole picture.
    } else if (rw <= 0 || rh <= 0) {
        image = QImage();
    } else {
        // Checked before anything is changed, so a refused crop leaves the picture and its
        // captions matching each other.
        if (!fitsBudget(rw, rh, tr("crop")))
            return false;
        image = image.copy(QRect(int(rx), int(ry), int(rw), int(rh)));
    }
    show_result_size(image);

    // Walks backwards, because removeAt moves the later entries down by one and a forward walk
    // would skip the one after a removed caption. A caption at 500, 700 in a crop starting at 400,
    // 600 moves to 100, 100; one outside the crop is dropped.
    for (int i = info.list_tiption.size() - 1; i >= 0; --i) {
        const QPoint p = info.list_tiption.at(i).pos;
        if (inside(p.x(), p.y(), x, y, w, h))
            info.list_tiption[i].pos = QPoint(truncated(p.x() - x), truncated(p.y() - y));
        else
            info.list_tiption.removeAt(i);
    }
    return true;
}

// Works in three steps: find the size to measure against, turn the user's choice into a target
// box, then scale either the picture in memory or a new read of the source file. Both ways report
// their factors, which move the captions at the end. False means that nothing was to be done or
// that a step failed.
bool ConvertDlg::setScaleImage(QImage &image, JpgInfo &info, const QString &dirfn_src)
{
    if (!checkedTransforms().contains(Transform::Scale))
        return false;
    qCDebug(lcConvert) << "setScaleImage()";
    const ScaleChoice choice = scaleChoice();
    QSize reference = image.size();
    if (choice.fromSource) {
        QImageReader reader(dirfn_src);
        reference = reader.size();
        reader.setFileName(QString());
    }
    // Nothing to measure against: a failed read, an emptied picture or a reader without a size.
    if (reference.width() <= 0 || reference.height() <= 0)
        return false;
    ScaleTarget target = scaleTarget(choice, reference);
    if (scaleGuardStops(choice, target, reference))
        return false;
    // Read from the source, the picture keeps its aspect as the check box says, in every mode.
    if (choice.fromSource)
        target.keepAspect = choice.keepAspectRatio;
    // Filled by whichever of the two ways runs. They are horizontal and vertical factors in the
    // frame of the finished picture.
    QSizeF factors;
    const bool scaled = choice.fromSource
                            ? scaleFromSource(image, info, dirfn_src, reference, target, factors)
                            : scaleInMemory(image, target, reference, factors);
    if (!scaled)
        return false;
    show_result_size(image);
    scaleCaptions(info, factors);
    return true;
}

ConvertDlg::ScaleChoice ConvertDlg::scaleChoice() const
{
    return options().scale;
}

// Turns the choice into a box in pixels; the fitting to the aspect comes later. Both sides of the
// reference must be above zero, as they are divisors here, and setScaleImage checks that before
// calling.
ConvertDlg::ScaleTarget ConvertDlg::scaleTarget(const ScaleChoice &choice, const QSizeF &reference)
{
    const double W = reference.width();
    const double H = reference.height();
    ScaleTarget target;
    switch (choice.mode) {
    case ScaleChoice::WidthHeight: {
        double w = choice.width;
        double h = choice.height;
        if (choice.matchLongSide && (W > H) != (w > h))
            std::swap(w, h);
        target = {w, h, choice.keepAspectRatio};
        break;
    }
    case ScaleChoice::Percent:
        // The two percentages are independent, so the aspect is not kept: 50 and 25 percent of
        // 4000 x 3000 give 2000 x 750.
        target = {std::trunc(W * choice.percentWidth / 100.0), std::trunc(H * choice.percentHeight / 100.0),
                  false};
        break;
    case ScaleChoice::MegaPixels: {
        // The area grows with the square of the factor, hence the root. For 3 megapixels from 4000
        // x 3000, k = sqrt(3000000 / 12000000) = 0.5, giving 2000 x 1500.
        const double k = std::sqrt(choice.megaPixels * 1000000.0 / (W * H));
        target = {std::trunc(W * k), std::trunc(H * k), true};
        break;
    }
    case ScaleChoice::OneSide: {
        const double v = choice.sideLength;
        double k = 1;
        // The length applies to the width (0), the height (1), the longer side (2) or the shorter
        // side (3). A length of 1000 for the longer side of 4000 x 3000 gives k = 0.25 and a box
        // of 1000 x 750. Other values keep the size.
        switch (choice.side) {
        case 0:
            k = v / W;
            break;
        case 1:
            k = v / H;
            break;
        case 2:
            k = W > H ? v / W : v / H;
            break;
        case 3:
            k = W >= H ? v / H : v / W;
            break;
        default:
            break;
        }
        target = {std::trunc(W * k), std::trunc(H * k), true};
        break;
    }
    case ScaleChoice::NoMode:
        break;
    }
    return target;
}

// Compares the box as asked for, before it is fitted to the aspect. Both sides must reach the
// limit: with enlarging barred, 5000 x 2000 for a 4000 x 3000 picture still goes ahead because the
// height shrinks. An equal size is stopped by either box.
bool ConvertDlg::scaleGuardStops(const ScaleChoice &choice, const ScaleTarget &target,
                                 const QSizeF &reference)
{
    const double W = reference.width();
    const double H = reference.height();
    // With both boxes ticked only the enlarge test applies.
    if (choice.dontEnlarge)
        return target.width >= W && target.height >= H;
    return choice.dontShrink && target.width <= W && target.height <= H;
}

QSizeF ConvertDlg::scaledSizeWithin(const ScaleTarget &target, const QSizeF &reference)
{
    if (target.width <= 0 || target.height <= 0)
        return QSizeF(0, 0);
    const double W = reference.width();
    const double H = reference.height();
    double nw = target.width, nh = target.height;
    // The height is tried first, and the width takes over if the result would be too wide. Fitting
    // 4000 x 3000 into 1000 x 1000 gives w2 = 1333, which is too wide, so the height becomes 750.
    if (target.keepAspect) {
        // The side that follows the aspect is rounded, as the edit window's scale makes it, so
        // that the same box gives the same size in both.
        const double w2 = roundHalfUp(target.height * W / H);
        if (w2 <= target.width)
            nw = w2;
        else
            nh = roundHalfUp(target.width * H / W);
    }
    // A very long, thin picture could round down to nothing: 10000 x 10 fitted into 100 x 100 has
    // a height of 0.1, which is raised to 1.
    return QSizeF(std::max(1.0, nw), std::max(1.0, nh));
}

bool ConvertDlg::scaleInMemory(QImage &image, const ScaleTarget &target, const QSizeF &reference,
                               QSizeF &factors)
{
    const QSizeF size = scaledSizeWithin(target, reference);
    // A box without area empties the picture and still counts as done. The factors of zero send
    // the captions to the origin.
    if (size.isEmpty()) {
        image = QImage();
        factors = QSizeF(0, 0);
        return true;
    }
    if (!fitsBudget(size.width(), size.height(), tr("scale")))
        return false;
    const QSize whole(int(size.width()), int(size.height()));
    if (whole != image.size())
        image = imagescale::lanczos(image, whole, scaleThreads());
    // Taken from the rounded size, not from the box, so that captions follow the pixels as they
    // were really scaled.
    factors = QSizeF(size.width() / reference.width(), size.height() / reference.height());
    return true;
}

// Reads the source file again at the wanted size instead of resampling the picture in memory.
// Image and info are both rebuilt from the source and its stored record, so their earlier contents
// are replaced.
bool ConvertDlg::scaleFromSource(QImage &image, JpgInfo &info, const QString &dirfn_src,
                                 const QSize &reference, ScaleTarget target, QSizeF &factors)
{
    const JpgInfo stored = storedRecordOf(dirfn_src);
    const int W0 = reference.width();
    const int H0 = reference.height();
    // The target is meant for the turned picture; the reading happens in the stored frame.
    const bool quarter = stored.rotation % 180 != 0;
    // Take a box of 1000 x 2000 for a 4000 x 3000 file stored with a quarter turn. Swapped to 2000
    // x 1000 it gives factors 0.5 and 0.333; with the aspect kept the file is read at 1333 x 1000
    // and turned to 1000 x 1333, inside the box.
    if (quarter)
        std::swap(target.width, target.height);
    double rx = target.width / W0;
    double ry = target.height / H0;
    if (target.keepAspect)
        rx = ry = std::min(rx, ry);
    const double dw = roundHalfUp(W0 * rx);
    const double dh = roundHalfUp(H0 * ry);
    if (!fitsBudget(dw, dh, tr("scale")))
        return false;
    info = ImageComposer::transform_tiptions(stored, W0, H0, 1.0f);
    QImage read;
    // If a side rounds to zero nothing is read; the null picture passes through turnedAsStored and
    // the step still counts as done.
    if (dw > 0 && dh > 0 && !readSourceScaled(dirfn_src, reference, QSize(int(dw), int(dh)), read))
        return false;
    image = turnedAsStored(read, stored);
    // After a quarter turn the finished picture's width comes from the stored height, so the
    // factors change places before they reach the captions.
    factors = quarter ? QSizeF(ry, rx) : QSizeF(rx, ry);
    return true;
}

JpgInfo ConvertDlg::storedRecordOf(const QString &dirfn_src) const
{
    const QFileInfo fi(dirfn_src);
    // A run passes the record it read from the store, so that no thread but the GUI thread reads it.
    if (inRun())
        return renderSource();
    // Without a manager a new entry made from the file name stands in for the stored record.
    return convertengine::shownRecord(dirfn_src, lji_manager ? lji_manager->get_jpginfo(fi.absolutePath(), fi.fileName())
                                                             : JpgInfo::newEntry(fi.fileName(), false));
}

// Decodes the file near the wanted size, then resamples to exactly that size where the decoder did
// not hit it. Both sizes are in the stored frame. On failure the reason goes to transformError()
// and read is left as it was.
bool ConvertDlg::readSourceScaled(const QString &dirfn_src, const QSize &reference, const QSize &target,
                                  QImage &read)
{
    QImageReader reader(dirfn_src);
    // Keeps the pixels in the stored frame, which reference and target are given in. The turn is
    // applied afterwards from the record, in turnedAsStored, and would otherwise come twice.
    reader.setAutoTransform(false);
    // Read at a reduced size where the reader can, yet large enough for a sharp resample.
    const QSize load = convertengine::decodeSizeFor(reader, reference, target);
    // A pool thread decodes every picture of a run into the same buffer, which spares the
    // page faults of a fresh picture each time.
    thread_local QImage buffer;
    QImage fresh;
    // The GUI thread usually lives as long as the program, and a buffer there would hold on to the
    // memory of its last picture for that long.
    const bool reuse = inRun() && QThread::currentThread() != qApp->thread();
    QImage &decoded = reuse ? buffer : fresh;
    readfailure::clear();
    // Most readers build the whole picture before scaling it: the check looks at both.
    bool ok = decodecheck::admit(reader, load);
    if (ok) {
        // An invalid size means that the reader is not asked to scale, so it delivers the full
        // picture and the resample below does the whole reduction.
        if (load.isValid())
            reader.setScaledSize(load);
        ok = reader.read(&decoded) && !decoded.isNull();
    }
    reader.setFileName(QString());
    if (!ok) {
        decoded = QImage();
        transformError() = decodecheck::takeReason();
        return false;
    }
    // After a resample the result is a new picture, and the buffer stays with this thread for the
    // next file.
    read = convertengine::to32bit(decoded);
    if (read.size() != target)
        read = imagescale::lanczos(read, target, scaleThreads());
    else if (reuse)
        buffer = QImage(); // handed on: the next picture must not decode into it
    return true;
}

QImage ConvertDlg::turnedAsStored(const QImage &read, const JpgInfo &stored)
{
    const QTransform m = viewTransform(stored);
    if (read.isNull() || m.isIdentity())
        return read;
    return read.transformed(m, Qt::SmoothTransformation);
}

void ConvertDlg::scaleCaptions(JpgInfo &info, const QSizeF &factors)
{
    // Truncated rather than rounded: with factors of 0.25 a caption at 401, 299 moves to 100, 74.
    for (Tiption &tip : info.list_tiption)
        tip.pos = QPoint(truncated(tip.pos.x() * factors.width()), truncated(tip.pos.y() * factors.height()));
}

// Works out the canvas size (nw, nh) and the picture's top left corner on it (ox, oy), paints the
// picture there and shifts the captions by the same offset. Negative offsets cut the picture.
bool ConvertDlg::resizeCanvas(QImage &image, JpgInfo &info)
{
    const convertoptions::Options o = options();
    if (!o.has(Transform::Canvas))
        return false;
    const convertoptions::Canvas &c = o.canvas;
    qCDebug(lcConvert) << "resizeCanvas()";
    const double W = image.width();
    const double H = image.height();
    // An emptied picture has no place on a canvas.
    if (W <= 0 || H <= 0)
        return false;
    if (!inRun()) {
        AddSpaceWidget *space = widget_resizeCanvas_addspace;
        space->baseWidth = W;
        space->baseHeight = H;
    }
    // A square picture is not portrait, so its settings are used as entered.
    const bool portrait = c.switchForPortrait && H > W;

    // The size stays at -1 if the mode is neither of the two below, which ends in an emptied
    // picture and no captions.
    double nw = -1, nh = -1, ox = 0, oy = 0;
    if (c.mode == convertoptions::Canvas::SetSize) {
        const double w = c.width;
        const double h = c.height;
        nw = portrait ? h : w;
        nh = portrait ? w : h;
        if (c.inPercent) {
            nw = nw * W / 100;
            nh = nh * H / 100;
        }
        int a = c.anchor;
        // Anchors are numbered row by row from the top left. The table turns them clockwise by a
        // quarter: top left (0) goes to top right (2), bottom left (6) to top left (0), and the
        // centre (4) stays.
        static const int turned[9] = {2, 5, 8, 1, 4, 7, 0, 3, 6};
        if (portrait && a >= 0 && a < 9)
            a = turned[a];
        // Column and row 0, 1 or 2 take none, half or the whole of the spare room. Centred, a
        // width of 4000 on 5000 gets ox = 500, and on 3000 it gets -500, cutting both sides alike.
        // An anchor outside the range leaves the picture at the top left.
        if (a >= 0 && a < 9) {
            ox = (a % 3) * (nw - W) / 2;
            oy = (a / 3) * (nh - H) / 2;
        }
    } else if (c.mode == convertoptions::Canvas::AddSpace) {
        double top = c.top;
        double left = c.left;
        double right = c.right;
        double bottom = c.bottom;
        // The same clockwise quarter turn as for the anchors: the top space goes to the right,
        // right to bottom, bottom to left and left to top. The copies are needed because the four
        // values replace one another.
        if (portrait) {
            const double t0 = top, l0 = left, r0 = right, b0 = bottom;
            top = l0;
            left = b0;
            right = t0;
            bottom = r0;
        }
        if (c.spaceInPixels) {
            nw = left + W + right;
            nh = top + H + bottom;
            ox = left;
            oy = top;
        } else {
            // Percentages refer to the picture's own sides: 10 left and 10 right on a width of
            // 4000 give 120 percent, so nw = 4800 and ox = 400.
            nw = (left + right + 100) * W / 100;
            nh = (top + bottom + 100) * H / 100;
            ox = left * W / 100;
            oy = top * H / 100;
        }
    }

    const double cw = roundHalfUp(nw);
    const double ch = roundHalfUp(nh);
    if (cw <= 0 || ch <= 0) {
        image = QImage();
    } else {
        if (!fitsBudget(cw, ch, tr("canvas")))
            return false;
        // The alpha channel lets a translucent fill survive. A new QImage holds undefined pixels,
        // so the fill has to come before the painting.
        QImage canvas(int(cw), int(ch), QImage::Format_ARGB32);
        if (canvas.isNull()) {
            transformError() = tr("No memory for a canvas of %1 x %2 pixels.").arg(int(cw)).arg(int(ch));
            return false;
        }
        QColor fill = c.fill;
        if (!fill.isValid())
            fill = QColor(255, 255, 255, c.fillAlpha);
        canvas.fill(fill);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QPointF(ox, oy), image);
        // Ended before the assignment, because copying a QImage that is still being painted on
        // makes a deep copy instead of sharing the pixels.
        painter.end();
        image = canvas;
    }
    show_result_size(image);

    for (int i = info.list_tiption.size() - 1; i >= 0; --i) {
        const QPoint p = info.list_tiption.at(i).pos;
        // The canvas seen from the picture starts at -ox, -oy. With ox = -500 and nw = 3000 the
        // captions from x = 500 to 3500 stay, and one at 600 moves to 100.
        if (inside(p.x(), p.y(), -ox, -oy, nw, nh))
            info.list_tiption[i].pos = QPoint(truncated(p.x() + ox), truncated(p.y() + oy));
        else
            info.list_tiption.removeAt(i);
    }
    return true;
}
