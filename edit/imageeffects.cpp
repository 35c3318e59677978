/*
 * Applies tone and colour effects to the owner's current image, starting from the base image.
 * apply() checks the selection and picks an operation by its number. The operations here hand
 * their pixel loop to operate(), which has prepareTarget() refresh the target and setApplyRect()
 * set the visited area and the mask. visit() then splits the rows over threads and calls the loop
 * for each span the mask lets through, so the loops may share nothing but tables built beforehand.
 * Mask, progress and failure status are members, so one engine runs one effect at a time.
 */
#include "edit/imageeffects.h"
#include "edit/imageeffects_p.h"
#include "edit/largepages.h"
#include "platform/logging.h"

#include <QColor>
#include <QColorSpace>
#include <QStringList>

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using namespace effects_detail;

// The pointers are kept as given, so what they point to must live as long as effects are run. Null
// ones are caught in prepareTarget(), which reports NoTarget.
ImageEffects::ImageEffects(QImage *base_image, QImage *current_image, int *effect_mode, bool *new_edit,
                           EffectProgress progress)
    : m_progress(std::move(progress)), base_image_ptr(base_image), current_image_ptr(current_image),
      effect_mode_ptr(effect_mode), new_edit_ptr(new_edit)
{
}

ImageEffects::~ImageEffects()
{
    // Results may outlive the engine; their memory is then freed when they go.
    if (m_results)
        m_results->clear(true);
}

void ImageEffects::setThreadCount(int threads)
{
    // Replaces the whole runner, so this must not be called while an effect is running, for
    // instance from an event handled during one.
    m_runner = ParallelRunner(threads);
}

qint32 ImageEffects::opt(const Options &option, int index)
{
    // Only the upper end is checked, so index must not be negative.
    return index < option.size() ? option.at(index) : 0;
}

// The constant false lets a caller record the reason and leave in one statement; apply() hands
// that reason on when an operation gives no image.
bool ImageEffects::fail(Status status)
{
    m_status = status;
    return false;
}

// Allocates nothing: it tests a single request against the limit, without adding up earlier ones.
// A request equal to the limit passes.
bool ImageEffects::reserve(qint64 bytes)
{
    if (bytes < 0 || bytes > m_memoryLimit) {
        qCDebug(lcEdit) << "ImageEffects: work buffers of" << bytes << "bytes exceed the limit";
        return fail(Status::OutOfMemory);
    }
    return true;
}

QRect ImageEffects::selectionRect(const QPainterPath &path)
{
    if (path.isEmpty())
        return QRect();
    const QRectF b = path.boundingRect();
    // Halves go up below zero too: -2.5 gives -2, where std::round would give -3. Position and
    // size are rounded apart, so x 0.4 with width 1.4 gives 0 and 1 although the outline ends at
    // 1.8.
    auto round = [](qreal v) { return int(std::floor(v + 0.5)); };
    return QRect(round(b.x()), round(b.y()), round(b.width()), round(b.height()));
}

QPainterPath ImageEffects::combineSelections(const QVector<QPainterPath> &paths)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QPainterPath &p : paths)
        path.addPath(p);
    return path;
}

ImageEffects::Status ImageEffects::apply(int type, const QVector<QPainterPath> &selections,
                                         const Options &option)
{
    if (m_busy)
        return Status::Busy;
    const QPainterPath path = combineSelections(selections);
    // No items at all, or a union with some outline in it, goes the plain way. What remains below
    // is a list of items whose outlines are all empty.
    if (selections.isEmpty() || !path.isEmpty())
        return apply(type, path, option);
    if (type == 22)
        return Status::NeedsRedEyeSelection;
    if (type == 21)
        return Status::NeedsDotSelection;
    // Tells setApplyRect() that the empty path stands for an empty selection and not for none. It
    // must be cleared again, or the next run without a selection would visit no pixel.
    m_emptySelection = true;
    const Status status = apply(type, path, option);
    m_emptySelection = false;
    return status;
}

ImageEffects::Status ImageEffects::apply(int type, const QPainterPath &selection, const Options &option)
{
    if (m_busy)
        return Status::Busy;
    const QRect rect = selectionRect(selection);
    // A selection of no area counts as none for the repairs, which only make sense inside one.
    const bool noSelection = selection.isEmpty() || rect.width() <= 0 || rect.height() <= 0;
    if (type == 22 && noSelection)
        return Status::NeedsRedEyeSelection;
    if (type == 21 && noSelection)
        return Status::NeedsDotSelection;
    using Op = QImage *(ImageEffects::*)(const QRect &, const QPainterPath &, const Options &);
    // The position in the table is the effect number less one, so the order must not change, and a
    // new entry needs the range check below widened.
    static const Op ops[] = {
        &ImageEffects::adjustRGBA,
        &ImageEffects::adjustBCG,
        &ImageEffects::adjustHueSaturation,
        &ImageEffects::setOpacity,
        &ImageEffects::alterBit,
        &ImageEffects::grayScale,
        &ImageEffects::negative,
        &ImageEffects::sepiaMS,
        &ImageEffects::sepia,
        &ImageEffects::replaceColor,
        &ImageEffects::colorArea,
        &ImageEffects::blur,
        &ImageEffects::sharpen,
        &ImageEffects::sketch,
        &ImageEffects::oilPainting,
        &ImageEffects::bumpy,
        &ImageEffects::emboss,
        &ImageEffects::mosaic,
        &ImageEffects::improveColor,
        &ImageEffects::improveBrightness,
        &ImageEffects::removeUnwantedDot,
        &ImageEffects::fixRedEye,
    };
    if (type < 1 || type > 22)
        return Status::UnknownType;
    // m_status counts only when the operation returned null. An operation that is switched off
    // still returns its target and so reports Applied.
    return (this->*ops[type - 1])(rect, selection, option) ? Status::Applied : m_status;
}

// Brings the current image back to the base and returns it, by one of three ways: copying into its
// own buffer, copying into a fresh one, or converting or sharing. On null the reason is in
// m_status.
QImage *ImageEffects::prepareTarget()
{
    if (!base_image_ptr || !current_image_ptr || !effect_mode_ptr || !new_edit_ptr) {
        fail(Status::NoTarget);
        return nullptr;
    }
    if (*effect_mode_ptr != FullMode) {
        // No mode but the full one gives a target; never run on an unset one.
        qCDebug(lcEdit) << "ImageEffects::prepareTarget: no target in mode" << *effect_mode_ptr;
        fail(Status::NoTarget);
        return nullptr;
    }
    // A new edit takes the current picture as its base, which keeps the results so far. The two
    // images share their pixels after this, so the reuse test below fails on this run and a fresh
    // buffer is made; later runs of the same edit can reuse that one.
    if (*new_edit_ptr) {
        *base_image_ptr = *current_image_ptr;
        *new_edit_ptr = false;
    }
    QImage *image_write = current_image_ptr;
    const QImage &base = *base_image_ptr;
    // Goes row by row because the two images may differ in bytes per line. Four bytes a pixel
    // holds because both callers have checked the base for ARGB32.
    auto copyRows = [&](uchar *to, qsizetype toLine) {
        const uchar *from = base.constBits();
        const qsizetype fromLine = base.bytesPerLine();
        const size_t rowBytes = size_t(base.width()) * 4;
        forRows(0, base.height() - 1, base.width(), [&](int y0, int y1) {
            for (int y = y0; y <= y1; ++y)
                std::memcpy(to + toLine * y, from + fromLine * y, rowBytes);
        });
    };
    // The buffer must belong to this image alone, since bits() on a shared one would first copy
    // the whole picture. Size and format must match because only pixels are copied into it.
    if (base.format() == QImage::Format_ARGB32 && image_write->isDetached() &&
        image_write->size() == base.size() && image_write->format() == QImage::Format_ARGB32 &&
        !base.isNull() && image_write->constBits() != base.constBits()) {
        // Reuse the current picture's own buffer: same pixels as a fresh copy, without the cost of
        // new pages on every slider move.
        copyRows(image_write->bits(), image_write->bytesPerLine());
        image_write->setDotsPerMeterX(base.dotsPerMeterX());
        image_write->setDotsPerMeterY(base.dotsPerMeterY());
        image_write->setOffset(base.offset());
        m_prepared = true;
        return image_write;
    }
    if (base.format() == QImage::Format_ARGB32 && !base.isNull()) {
        // What QImage::copy() gives, written on all cores into memory advised for large pages.
        QImage fresh(base.size(), QImage::Format_ARGB32);
        // QImage signals failed allocation by a null image. The current image then shares the base
        // again, so the owner still has a picture to show.
        if (fresh.isNull()) {
            *image_write = base;
            fail(Status::OutOfMemory);
            return nullptr;
        }
        // The advice comes before copyRows() because memory gets its pages when it is first
        // written.
        adviseLargePages(fresh.bits(), size_t(fresh.bytesPerLine()) * size_t(fresh.height()));
        copyRows(fresh.bits(), fresh.bytesPerLine());
        fresh.setDotsPerMeterX(base.dotsPerMeterX());
        fresh.setDotsPerMeterY(base.dotsPerMeterY());
        fresh.setOffset(base.offset());
        fresh.setDevicePixelRatio(base.devicePixelRatio());
        fresh.setColorSpace(base.colorSpace());
        const QStringList keys = base.textKeys();
        for (const QString &key : keys)
            fresh.setText(key, base.text(key));
        *image_write = std::move(fresh);
        m_prepared = true;
        return image_write;
    }
    // Only a null base or one in another format gets here. A null one is passed on as it is, and
    // operate() returns it without running the effect.
    if (base.format() == QImage::Format_ARGB32 || base.isNull())
        *image_write = *base_image_ptr;
    else
        *image_write = base_image_ptr->convertToFormat(QImage::Format_ARGB32);
    // Detach now, so that a copy that does not fit is noticed here and not as a null scan line.
    if (!image_write->isNull() && !image_write->bits()) {
        *image_write = *base_image_ptr;
        fail(Status::OutOfMemory);
        return nullptr;
    }
    m_prepared = true;
    return image_write;
}

bool ImageEffects::setApplyRect(QImage *image, const QRect &item_rect, const QPainterPath &path,
                                const Options &option)
{
    if (m_progress.show)
        m_progress.show();
    // Must be read before the rectangle is chosen, which depends on it.
    invert_select = opt(option, 0) != 0;
    const QRect R = image->rect();
    m_whole_image = item_rect.isNull() && path.isEmpty() && !m_emptySelection;
    // An inverted selection can pass pixels anywhere, so the whole picture is visited and the mask
    // alone decides.
    if (m_whole_image || invert_select) {
        m_applyRect = R;
    } else if (m_emptySelection) {
        // A default QRect has width 0, so visit() returns at once.
        m_applyRect = QRect();
    } else {
        // Also for a selection whose rectangle rounds to nothing: it is still a selection, and the
        // grown rectangle holds every pixel position inside its outline.
        m_applyRect = QRect(
            QPoint(std::max(item_rect.left(), 0), std::max(item_rect.top(), 0)),
            QPoint(std::min(item_rect.right() + 1, R.right()), std::min(item_rect.bottom() + 1, R.bottom())));
    }
    // A rectangle may come without an outline. The outline then covers the picture, and without
    // inversion the rectangle alone limits the effect.
    if (path.isEmpty()) {
        select_path = QPainterPath();
        select_path.addRect(0, 0, image->width(), image->height());
    } else {
        select_path = path;
    }
    pixel_count = 0;
    m_percent = 0;
    const bool visits = m_applyRect.width() > 0 && m_applyRect.height() > 0;
    // One hundredth of the visited area: 200 x 100 pixels give 200. An area under 100 pixels gives
    // 0, which countVisited() handles apart because it divides by this number.
    pixels_per_percent = visits ? int(m_applyRect.width() * 0.01 * m_applyRect.height()) : 0;
    // Without a selection inversion changes nothing, and the inverse of a selection holding no
    // pixel is the whole picture too.
    if (m_whole_image || (m_emptySelection && invert_select)) {
        m_mask.setWhole(R);
        return true;
    }
    if (m_emptySelection) {
        m_mask.build(QPainterPath(), R, false);
        return true;
    }
    // Row table plus a few spans per row.
    if (!reserve((qint64(R.height()) + 1) * 4 + qint64(R.height()) * 64))
        return false;
    m_mask.build(select_path, R, invert_select);
    return true;
}

// Restarts the count towards the next step at 0, which is why countVisited() saves its remainder
// around the call.
void ImageEffects::stepProgress()
{
    pixel_count = 0;
    ++m_percent;
    if (m_progress.setValue)
        m_progress.setValue(m_percent);
}

// Turns visited pixels into steps and carries the remainder over. With 200 pixels per percent and
// 150 already counted, 500 more make 650: 3 steps, and 50 are kept.
void ImageEffects::countVisited(qint64 pixels)
{
    if (pixels <= 0)
        return;
    int steps;
    if (pixels_per_percent <= 0) {
        // Each pixel is a step of its own here; the cap keeps the number within int.
        steps = int(std::min<qint64>(pixels, 1 << 30));
        pixel_count = 0;
    } else {
        pixel_count += pixels;
        steps = int(pixel_count / pixels_per_percent);
        pixel_count %= pixels_per_percent;
    }
    if (steps > 0) {
        const qint64 kept = pixel_count;
        // stepProgress() adds the last step itself, so several steps reach the owner as one call.
        m_percent += steps - 1;
        stepProgress();
        pixel_count = kept;
    }
}

void ImageEffects::hideProgress()
{
    if (m_progress.hide)
        m_progress.hide();
}

// The guard is a local object, so it lasts until whichever return is taken. Target, area and mask
// must be set in that order before the body runs, since the mask is built for the target's size.
QImage *ImageEffects::operate(const QRect &item_rect, const QPainterPath &path, const Options &option,
                              bool on, bool frame, const std::function<bool(QImage *image_write)> &body)
{
    Run run(this);
    if (!run)
        return nullptr;
    QImage *image_write = prepareTarget();
    // Leaving here with the refreshed target is what makes a switched-off tool show the base
    // again.
    if (!image_write || image_write->isNull() || !on)
        return image_write;
    if (frame && !setApplyRect(image_write, item_rect, path, option))
        return nullptr;
    // A body that returns false should have recorded its reason with fail(), because apply() reads
    // it from m_status.
    return body(image_write) ? image_write : nullptr;
}

// A slot grows but does not shrink here, so old contents may still be in it. The pointer holds
// until the slot is grown or released; two buffers needed at once must use two slots.
void *ImageEffects::scratch(int slot, qint64 bytes)
{
    if (!reserve(bytes))
        return nullptr;
    Scratch &s = m_scratch[slot];
    if (s.bytes < bytes) {
        // The old block goes first, so that old and new are not held together. Setting the size to
        // 0 keeps the slot consistent if the allocation fails.
        s.data.reset();
        s.bytes = 0;
        // Rounds up to whole 8-byte words: 13 bytes take 2 words.
        s.data = allocate<quint64>(size_t(bytes + 7) / 8);
        if (!s.data) {
            fail(Status::OutOfMemory);
            return nullptr;
        }
        s.bytes = bytes;
    }
    return s.data.get();
}

// The returned image only wraps the scratch memory and does not own it, so it must not be used
// after the slot is handed out again or released. Rows are packed at width x 4 bytes.
QImage ImageEffects::scratchCopy(int slot, const QImage &image)
{
    const qint64 rowBytes = qint64(image.width()) * 4;
    uchar *to = static_cast<uchar *>(scratch(slot, rowBytes * image.height()));
    if (!to || image.format() != QImage::Format_ARGB32)
        return QImage();
    const uchar *from = image.constBits();
    const qsizetype fromLine = image.bytesPerLine();
    forRows(0, image.height() - 1, image.width(), [&](int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            std::memcpy(to + rowBytes * y, from + fromLine * y, size_t(rowBytes));
    });
    return QImage(to, image.width(), image.height(), qsizetype(rowBytes), QImage::Format_ARGB32);
}

// The image must have 32-bit pixels, and `out` needs width x height bytes, as its rows are packed
// without padding.
void ImageEffects::greyPlane(const QImage &image, quint8 *out, qint64 factor)
{
    const int W = image.width();
    const uchar *bits = image.constBits();
    const qsizetype bpl = image.bytesPerLine();
    forRows(0, image.height() - 1, W, [&](int y0, int y1) {
        for (int y = y0; y <= y1; ++y) {
            const quint32 *line = reinterpret_cast<const quint32 *>(bits + bpl * y);
            quint8 *to = out + size_t(y) * W;
            for (int x = 0; x < W; ++x) {
                // The 64-bit product cannot overflow for a factor taken from a 32-bit option.
                // Factor 2 turns grey 100 into 200, while grey 130 would be 260 and becomes 255.
                const qint64 v = factor * grey(line[x]);
                to[x] = quint8(v > 254 ? 255 : v);
            }
        }
    });
}

int ImageEffects::rowGrainFor(int width) const
{
    // Aims at about 16384 pixels per grain, within 1 to 64 rows: width 1000 gives 16, width 100
    // gives 64 instead of 163, and width 20000 gives 1 instead of 0. The inner max avoids dividing
    // by 0.
    return std::clamp(16384 / std::max(width, 1), 1, 64);
}

void ImageEffects::forRows(int first, int last, int width, const std::function<void(int y0, int y1)> &fn)
{
    if (last < first)
        return;
    const int rows = last - first + 1;
    // The runner counts from 0 with an open end, while fn takes picture rows with both ends
    // included: first 10 with the range 0 to 16 becomes fn(10, 25). Calls may overlap in time, so
    // fn should write only to what belongs to its own rows.
    m_runner.run(rows, rowGrainFor(width), qint64(rows) * width,
                 [&](int begin, int end) { fn(first + begin, first + end - 1); });
}

// fn may run on several threads at once and should change only its own line, from x0 to x1
// inclusive. Progress counts the full width of the rectangle for each row, whatever the mask lets
// through, to match pixels_per_percent.
void ImageEffects::visit(QImage *image, const SpanFn &fn, bool pumpEvents, int rowGrain)
{
    const QRect r = m_applyRect;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // Taken once before the threads start, because bits() detaches a shared image and so may move
    // its pixels.
    uchar *bits = image->bits();
    const qsizetype bpl = image->bytesPerLine();
    const int grain = rowGrain > 0 ? rowGrain : rowGrainFor(r.width());
    m_runner.run(
        r.height(), grain, qint64(r.width()) * r.height(),
        [&](int begin, int end) {
            // One list per range of rows: threads do not share it, and its memory is reused from
            // row to row.
            std::vector<Span> spans;
            for (int y = r.top() + begin; y < r.top() + end; ++y) {
                quint32 *line = reinterpret_cast<quint32 *>(bits + bpl * y);
                m_mask.spans(y, r.left(), r.right(), spans);
                for (const Span &s : spans)
                    fn(line, y, s.x0, s.x1);
            }
        },
        [&](int rows) { countVisited(qint64(rows) * r.width()); }, pumpEvents);
}

// ---- Colour and tone -------------------------------------------------------------------------

namespace {

// Applies four channel tables to every pixel of a span.
void mapChannels(quint32 *line, int x0, int x1, const quint8 *a, const quint8 *r, const quint8 *g,
                 const quint8 *b)
{
    // Both ends are included. Each index is one byte of the pixel, so it stays within the 256
    // entries.
    for (int x = x0; x <= x1; ++x) {
        const quint32 p = line[x];
        line[x] = argb(a[p >> 24], r[(p >> 16) & 0xff], g[(p >> 8) & 0xff], b[p & 0xff]);
    }
}

// Applies brightness, then contrast around 128, then gamma. Level 100 with brightness 20 and
// contrast 50 becomes 120, then 120 - 4 = 116; gamma 0 gives exponent 1.
int bcgValue(int v, int brightness, int contrast, int gamma)
{
    const int b = clamp255(qint64(v) + brightness);
    const qint64 d = b - 128;
    const double c = std::trunc(b + double(d * contrast) / 100);
    if (c >= 255)
        return 255;
    // pow() of a negative base with a fractional exponent is not a number, so levels below 0 are
    // raised first.
    const double f = c < 0 ? 0 : c / 255;
    // Positive settings count tenfold: gamma 10 gives 200 and exponent 0.5, which brightens; gamma
    // -50 gives 50 and exponent 2, which darkens.
    const qint64 e = gamma > 0 ? qint64(gamma) * 10 + 100 : qint64(gamma) + 100;
    if (e == 0) // infinite exponent: every level below full becomes 0
        return f < 1 ? 0 : 255;
    return clampTrunc(std::pow(f, 100.0 / double(e)) * 255);
}

} // namespace

QImage *ImageEffects::adjustRGBA(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        quint8 t[4][256];
        // The options hold red, green, blue and alpha as 1 to 4, while mapChannels() takes alpha
        // first.
        const qint32 amount[4] = {opt(option, 4), opt(option, 1), opt(option, 2), opt(option, 3)};
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 256; ++v)
                t[c][v] = quint8(clamp255(qint64(v) + amount[c]));
        visit(image_write,
              [&](quint32 *line, int, int x0, int x1) { mapChannels(line, x0, x1, t[0], t[1], t[2], t[3]); });
        return true;
    });
}

QImage *ImageEffects::adjustBCG(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        quint8 table[256], same[256];
        for (int v = 0; v < 256; ++v) {
            // The curve needs pow(), so it is worked out once for each of the 256 levels instead
            // of for each pixel.
            table[v] = quint8(bcgValue(v, opt(option, 1), opt(option, 2), opt(option, 3)));
            same[v] = quint8(v);
        }
        // The alpha keeps its value: the tone curve is for colour only.
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            mapChannels(line, x0, x1, same, table, table, table);
        });
        return true;
    });
}

// ---- Hue and saturation ----------------------------------------------------------------------

namespace {

// The hue turn as a 3 x 3 matrix (m on the diagonal, p and q around it) and the saturation factor.
struct HueSatCoefficients
{
    // m + p + q is 1 apart from rounding, so turning the hue leaves greys grey. A k of 1 keeps the
    // saturation and 0 removes it.
    double m, p, q, k;
};

// One pixel, the reference arithmetic: every faster path below computes exactly this.
inline quint32 hueSatPixel(quint32 px, const HueSatCoefficients &c)
{
    const int R = red(px), G = green(px), B = blue(px);
    // The turned channels are cut to whole levels before L is taken from them. The vector path has
    // to cut at the same place to give the same pixels.
    const int r1 = clampTrunc(R * c.m + G * c.p + B * c.q);
    const int g1 = clampTrunc(R * c.q + G * c.m + B * c.p);
    const int b1 = clampTrunc(R * c.p + G * c.q + B * c.m);
    // L is the brightness that the saturation step works around: with L 100, a channel of 150 goes
    // to 175 for k 1.5 and to 100 for k 0. The result is opaque, whatever alpha the pixel had.
    const double L = std::sqrt(0.299 * r1 * r1 + 0.587 * g1 * g1 + 0.114 * b1 * b1);
    return argb(255, clampTrunc(L + (r1 - L) * c.k), clampTrunc(L + (g1 - L) * c.k),
                clampTrunc(L + (b1 - L) * c.k));
}

void hueSatScalar(quint32 *line, int n, const HueSatCoefficients &c)
{
    for (int x = 0; x < n; ++x)
        line[x] = hueSatPixel(line[x], c);
}

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VEMLARIX_HUESAT_AVX2 1
#pragma GCC push_options
// AVX2 only, no FMA: each lane rounds every product and sum as the scalar code does.
#pragma GCC target("avx2", "no-fma")

// max/min before truncation equals clampTrunc() for the finite values that occur here.
inline __m128i truncate255(__m256d v)
{
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// (a wa + b wb) + c wc, rounded step by step.
inline __m256d mix3(__m256d a, __m256d wa, __m256d b, __m256d wb, __m256d c, __m256d wc)
{
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, wa), _mm256_mul_pd(b, wb)), _mm256_mul_pd(c, wc));
}

// Four pixels per step, in doubles, with the reference's order of operations.
void hueSatAvx2(quint32 *line, int n, const HueSatCoefficients &c)
{
    const __m256d m = _mm256_set1_pd(c.m), p = _mm256_set1_pd(c.p), q = _mm256_set1_pd(c.q),
                  k = _mm256_set1_pd(c.k);
    const __m256d wr = _mm256_set1_pd(0.299), wg = _mm256_set1_pd(0.587), wb = _mm256_set1_pd(0.114);
    const __m128i low = _mm_set1_epi32(0xff), opaque = _mm_set1_epi32(int(0xff000000u));
    int x = 0;
    // A span may start at any x, hence the unaligned load and store.
    for (; x + 4 <= n; x += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x));
        const __m256d R = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(px, 16), low));
        const __m256d G = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(px, 8), low));
        const __m256d B = _mm256_cvtepi32_pd(_mm_and_si128(px, low));
        const __m256d r1 = _mm256_cvtepi32_pd(truncate255(mix3(R, m, G, p, B, q)));
        const __m256d g1 = _mm256_cvtepi32_pd(truncate255(mix3(R, q, G, m, B, p)));
        const __m256d b1 = _mm256_cvtepi32_pd(truncate255(mix3(R, p, G, q, B, m)));
        // Grouped as the scalar expression is evaluated, (0.299 * r1) * r1 and so on; another
        // grouping could round differently and shift a level.
        const __m256d L = _mm256_sqrt_pd(_mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(wr, r1), r1), _mm256_mul_pd(_mm256_mul_pd(wg, g1), g1)),
            _mm256_mul_pd(_mm256_mul_pd(wb, b1), b1)));
        const __m128i ro = truncate255(_mm256_add_pd(L, _mm256_mul_pd(_mm256_sub_pd(r1, L), k)));
        const __m128i go = truncate255(_mm256_add_pd(L, _mm256_mul_pd(_mm256_sub_pd(g1, L), k)));
        const __m128i bo = truncate255(_mm256_add_pd(L, _mm256_mul_pd(_mm256_sub_pd(b1, L), k)));
        // Each result lies in 0 to 255, so the shifted fields cannot run into one another.
        const __m128i out = _mm_or_si128(_mm_or_si128(opaque, _mm_slli_epi32(ro, 16)),
                                         _mm_or_si128(_mm_slli_epi32(go, 8), bo));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(line + x), out);
    }
    // Takes the last 0 to 3 pixels: with n 10, two steps do 8 and this does 2. Equal arithmetic
    // means no visible seam.
    hueSatScalar(line + x, n - x, c);
}

#pragma GCC pop_options
#endif

using HueSatSpan = void (*)(quint32 *line, int n, const HueSatCoefficients &c);

// The processor is asked at run time, because one without AVX2 cannot execute that version's
// instructions.
HueSatSpan hueSatSpan()
{
#ifdef VEMLARIX_HUESAT_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return hueSatAvx2;
#endif
    return hueSatScalar;
}

} // namespace

QImage *ImageEffects::adjustHueSaturation(const QRect &item_rect, const QPainterPath &path,
                                          const Options &option)
{
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        // Degrees to radians in float, widened only afterwards. Working in double from the start
        // could change some results slightly.
        const float a = float(opt(option, 1)) * 3.1415927f / 180;
        const double c = std::cos(double(a));
        const double s = std::sin(double(a));
        // A turn around the grey axis, with 1/3 and 1/sqrt(3) as its constants. At 120 degrees m
        // and p come out near 0 and q near 1, so red turns into green, green into blue and blue
        // into red.
        const double t = (1 - c) * 0.3333333333333333;
        const double u = s * 0.5773502691896257;
        const HueSatCoefficients coefficients{c + (1 - c) / 3, t - u, t + u, opt(option, 2) / 100.0 + 1};
        // Chosen on first use and kept for later runs.
        static const HueSatSpan run = hueSatSpan();
        visit(image_write,
              [&](quint32 *line, int, int x0, int x1) { run(line + x0, x1 - x0 + 1, coefficients); });
        return true;
    });
}

QImage *ImageEffects::setOpacity(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        // Takes the low 8 bits instead of clamping, so 300 becomes 44. ARGB32 is not
        // premultiplied, so the colour bits can stay as they are.
        const quint32 alpha = quint32(opt(option, 1) & 0xff) << 24;
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x)
                line[x] = (line[x] & 0x00ffffffu) | alpha;
        });
        return true;
    });
}

QImage *ImageEffects::alterBit(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    const int n = opt(option, 1);
    // Level settings outside 1..9 have no step to quantise with.
    return operate(item_rect, path, option, n >= 1 && n <= 9, true, [&](QImage *image_write) {
        // The step between levels: n 2 gives 127, n 4 gives 31 and n 8 gives 1. For n 9 it is 0,
        // so that case must be taken before the divisions by g.
        const int g = int(128 / std::pow(2.0, n - 2) - 1);
        const int h = g / 2;
        const bool perChannel = opt(option, 2) != 0;
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const quint32 px = line[x];
                const int R = red(px), G = green(px), B = blue(px);
                if (n == 1) {
                    // Picks the nearer of white and black by squared distance, white on a tie:
                    // grey 128 becomes white and 127 black.
                    const int toWhite = (255 - R) * (255 - R) + (255 - G) * (255 - G) + (255 - B) * (255 - B);
                    const int toBlack = R * R + G * G + B * B;
                    line[x] = toWhite <= toBlack ? 0xffffffffu : 0xff000000u;
                } else if (n == 9) {
                    line[x] = px | 0xff000000u;
                } else if (n == 2 || perChannel) {
                    // The integer division drops to the step below: with g 31, a channel of 100
                    // becomes 31 * 3 = 93.
                    line[x] = argb(255, clamp255(g * (R / g)), clamp255(g * (G / g)), clamp255(g * (B / g)));
                } else {
                    // One grey from the channel average, moved up by half a step: average 100 with
                    // g 31 gives 15 + 93 = 108. The top step can pass 255, hence the clamp.
                    const int v = clamp255(h + g * (((R + G + B) / 3) / g));
                    line[x] = argb(255, v, v, v);
                }
            }
        });
        return true;
    });
}

QImage *ImageEffects::grayScale(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, opt(option, 1) != 0, true, [&](QImage *image_write) {
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const quint32 px = line[x];
                const int v = grey(px);
                // Alpha 0 in argb() leaves those bits free for the pixel's own alpha, which is
                // kept.
                line[x] = (px & 0xff000000u) | argb(0, v, v, v);
            }
        });
        return true;
    });
}

QImage *ImageEffects::negative(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, opt(option, 1) != 0, true, [&](QImage *image_write) {
        // Flipping the bits turns each channel v into 255 - v. Alpha is flipped as well, so it is
        // set to opaque afterwards.
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x)
                line[x] = ~line[x] | 0xff000000u;
        });
        return true;
    });
}

QImage *ImageEffects::sepiaMS(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, opt(option, 1) != 0, true, [&](QImage *image_write) {
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const quint32 px = line[x];
                const int R = red(px), G = green(px), B = blue(px);
                // The red and green weights add up to more than 1, so bright pixels need the
                // clamp: white gives 344 for red, cut to 255, but 238 for blue.
                line[x] = argb(255, clampTrunc(0.393 * R + 0.769 * G + 0.189 * B),
                               clampTrunc(0.349 * R + 0.686 * G + 0.168 * B),
                               clampTrunc(0.272 * R + 0.534 * G + 0.131 * B));
            }
        });
        return true;
    });
}

QImage *ImageEffects::sepia(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, opt(option, 1) != 0, true, [&](QImage *image_write) {
        const QColor tint(clamp255(opt(option, 2)), clamp255(opt(option, 3)), clamp255(opt(option, 4)));
        int hue, saturation, value;
        // Only hue and saturation of the tint are used; its value gives way to the luminance. A
        // grey tint has hue -1, which fromHsv() accepts.
        tint.getHsv(&hue, &saturation, &value);
        // The result depends on the luminance alone.
        quint32 table[256];
        for (int y = 0; y < 256; ++y)
            table[y] = QColor::fromHsv(hue, saturation, y).rgb() | 0xff000000u;
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const quint32 px = line[x];
                // The weights add up to 1, so Y stays within the table.
                const int Y = clampTrunc(0.2125 * red(px) + 0.7154 * green(px) + 0.0721 * blue(px));
                line[x] = table[Y];
            }
        });
        return true;
    });
}

QImage *ImageEffects::replaceColor(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        // Held in 64 bits so that source - range and source + range cannot overflow. A negative
        // range matches no level.
        const qint64 range = opt(option, 7);
        quint8 t[3][256], opaque[256];
        // Each channel is judged alone: source 100, range 10 and replacement 200 turn red 95 into
        // 200 even where green and blue do not match.
        for (int c = 0; c < 3; ++c) {
            const qint64 source = opt(option, 1 + c);
            const int replacement = clamp255(opt(option, 4 + c));
            for (int v = 0; v < 256; ++v)
                t[c][v] = quint8(source - range <= v && v <= source + range ? replacement : v);
        }
        for (int v = 0; v < 256; ++v)
            opaque[v] = 255;
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            mapChannels(line, x0, x1, opaque, t[0], t[1], t[2]);
        });
        return true;
    });
}

QImage *ImageEffects::colorArea(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        // Alpha is the last option but the first argument of argb(). The fill overwrites pixels,
        // alpha included, without blending.
        const quint32 fill = argb(clamp255(opt(option, 4)), clamp255(opt(option, 1)),
                                  clamp255(opt(option, 2)), clamp255(opt(option, 3)));
        visit(image_write,
              [&](quint32 *line, int, int x0, int x1) { std::fill(line + x0, line + x1 + 1, fill); });
        return true;
    });
}
