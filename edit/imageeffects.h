#pragma once

#include "edit/selectionmask.h"
#include "platform/parallelrunner.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QVector>

#include <functional>
#include <memory>

namespace effects_detail {
class ResultPool;
}

// How a running effect tells its owner about progress (the edit window wires these to its bar).
struct EffectProgress
{
    std::function<void()> show;
    std::function<void(int percent)> setValue;
    std::function<void()> hide;
};

// The pixel operations of the edit window. The engine owns no picture: it reads the owner's base
// image and writes the owner's current image, both 32-bit ARGB. Every operation starts again from
// the base, so re-applying a tool with new values replaces its earlier result.
class ImageEffects
{
public:
    enum EffectMode { FullMode = 0, FitMode = 1 };

    enum class Status {
        Applied,
        NeedsRedEyeSelection, // type 22 without a selection
        NeedsDotSelection,    // type 21 without a selection
        UnknownType,
        Busy,        // another effect is still running (events are processed during some effects)
        NoTarget,    // no images, or a target mode that gives none
        OutOfMemory, // the work buffers for this picture do not fit
    };

    // Element 0 is "Invert Selection"; the rest belong to the operation. Elements a caller does
    // not pass read as 0.
    using Options = QVector<qint32>;

    ImageEffects(QImage *base_image, QImage *current_image, int *effect_mode, bool *new_edit,
                 EffectProgress progress = {});
    ~ImageEffects();
    ImageEffects(const ImageEffects &) = delete;
    ImageEffects &operator=(const ImageEffects &) = delete;

    // Runs effect `type` (1 to 22) inside `selection`, the union of the selected selection outlines
    // in image pixels (an empty path: no selection). Types 21 and 22 need a selection of non-zero
    // size. On success the current image holds the result.
    Status apply(int type, const QPainterPath &selection, const Options &option);
    // The same with the outline of each selected selection item (none: no selection). Items whose
    // outlines hold no area still count as a selection, one that contains no pixel.
    Status apply(int type, const QVector<QPainterPath> &selections, const Options &option);

    // The integer rectangle of a selection outline: x, y, width and height each rounded with halves
    // going up. Null for an empty path.
    static QRect selectionRect(const QPainterPath &path);
    // One outline for several selection items: winding fill, so that overlaps stay selected.
    static QPainterPath combineSelections(const QVector<QPainterPath> &paths);

    bool isBusy() const { return m_busy; }
    Status lastStatus() const { return m_status; }

    // Worker threads for large pictures (0: one per usable core, 1: none). Results do not depend on it.
    void setThreadCount(int threads);
    // Work memory is kept between runs for speed; the owner frees it when it closes the picture.
    void releaseWorkMemory()
    {
        for (Scratch &s : m_scratch)
            s = Scratch();
        releaseResultMemory();
    }
    // Upper bound for the work buffers of one operation, in bytes.
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }

    // The operations. `item_rect` is the selection's integer rectangle (null when none), `path` the
    // selection outline. Each returns the current image, or nullptr when it could not run (see
    // lastStatus()).
    QImage *adjustRGBA(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *adjustBCG(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *adjustHueSaturation(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *setOpacity(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *alterBit(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *grayScale(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *negative(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *sepiaMS(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *sepia(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *replaceColor(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *colorArea(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *blur(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *sharpen(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *sketch(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *oilPainting(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *bumpy(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *emboss(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *mosaic(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *improveColor(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *improveBrightness(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *removeUnwantedDot(const QRect &item_rect, const QPainterPath &path, const Options &option);
    QImage *fixRedEye(const QRect &item_rect, const QPainterPath &path, const Options &option);

    // Blurs `image` in place with sigma option[1] where the mask allows; does not touch the
    // base/current pair. Returns false when it could not run. Small sigmas (up to
    // kDirectGaussMaxSigma) take a direct separable convolution, larger ones the recursive filter.
    bool smudgeA(QImage *image, const QRect &item_rect, const QPainterPath &path, const Options &option);

    struct GaussCoefficients
    {
        float b0, b1, b2, b3, B;
    };
    static GaussCoefficients gaussianCoefficients(int sigma);

    // State of the last operation, for the owner and for tests.
    QRect applyRect() const { return m_applyRect; }
    bool wholeImage() const { return m_whole_image; }
    int percent() const { return m_percent; }
    const int *histPeak() const { return hist_peak; }

private:
    class Run;
    using Span = SelectionMask::Span;
    // Called with the row pointer, row number and one span of passing pixels.
    using SpanFn = std::function<void(quint32 *line, int y, int x0, int x1)>;

    // One operation: busy guard, a fresh copy of the base as target and, with `frame`, the visited
    // area and mask; then `body`, which returns false when it failed. Switched off (`on` false),
    // the target stays a copy of the base.
    QImage *operate(const QRect &item_rect, const QPainterPath &path, const Options &option, bool on,
                    bool frame, const std::function<bool(QImage *image_write)> &body);
    QImage *prepareTarget();
    bool setApplyRect(QImage *image, const QRect &item_rect, const QPainterPath &path, const Options &option);
    void stepProgress();
    void countVisited(qint64 pixels);
    void hideProgress();
    bool fail(Status status);
    bool reserve(qint64 bytes);
    static qint32 opt(const Options &option, int index);

    // Visits the passing pixels of applyRect in `image` row by row (rows split across threads);
    // every visited pixel counts for progress.
    void visit(QImage *image, const SpanFn &fn, bool pumpEvents = false, int rowGrain = 0);
    // Runs fn over rows [first, last] of image, without mask or progress.
    void forRows(int first, int last, int width, const std::function<void(int y0, int y1)> &fn);
    int rowGrainFor(int width) const;
    // factor x grey value of every pixel, 255 above 254, one byte per pixel.
    void greyPlane(const QImage &image, quint8 *out, qint64 factor);

    // Work memory kept between runs, so that repeated previews do not pay for fresh pages each
    // time. Slots 0 and 3 serve the Gaussian, slots 1 and 2 the copies and tables of other effects.
    void *scratch(int slot, qint64 bytes);
    // A copy of `image` in scratch memory (null when it does not fit).
    QImage scratchCopy(int slot, const QImage &image);

    bool smudge(QImage *image, const QRect &item_rect, const QPainterPath &path, const Options &option);
    // The small sigmas' blur, once smudge has set the mask up.
    bool smudgeDirect(QImage *image, int sigma);
    void releaseResultMemory();
    // Where a blur writes its result, and taking it over once written.
    bool blurTarget(QImage *image, QImage &fresh, uchar *&out, qsizetype &outBpl);
    void blurDone(QImage *image, QImage &fresh, const uchar *out, qsizetype outBpl);

    int pixels_per_percent = 0;
    qint64 pixel_count = 0;
    int m_percent = 0;
    EffectProgress m_progress;
    QImage *base_image_ptr;
    QImage *current_image_ptr;
    int *effect_mode_ptr;
    bool *new_edit_ptr;
    QRect m_applyRect;
    QPainterPath select_path;
    bool m_whole_image = true;
    bool invert_select = false;
    SelectionMask m_mask;
    int hist_red[256] = {};
    int hist_green[256] = {};
    int hist_blue[256] = {};
    int hist_peak[3] = {};

    struct Scratch
    {
        std::unique_ptr<quint64[]> data;
        qint64 bytes = 0;
    };
    Scratch m_scratch[4];
    std::shared_ptr<effects_detail::ResultPool> m_results; // memory of the blur's last result
    ParallelRunner m_runner;
    qint64 m_memoryLimit = qint64(4) << 30;
    bool m_busy = false;
    bool m_prepared = false;
    bool m_emptySelection = false; // a selection exists but holds no area
    Status m_status = Status::Applied;
};
