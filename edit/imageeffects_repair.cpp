// Automatic level stretches and the repairs made inside a selection: dot and red-eye removal.

#include "edit/imageeffects.h"
#include "edit/imageeffects_p.h"
#include "platform/logging.h"

#include <QColor>

#include <cstring>
#include <mutex>

using namespace effects_detail;

namespace {

// Both ends stay -1 when no level passes the threshold, so a test of low < high also rejects this
// case.
struct Cut
{
    int low = -1;
    int high = -1;
};

// Levels where the darkest and the brightest `d` pixels are cut off.
Cut cutThresholds(const qint64 *h, double d)
{
    // The comparison is strict, so exactly `d` pixels may still be cut. With 5 pixels at level 0,
    // 10 at level 1 and d = 5, the sum 5 does not pass and low becomes 1. When `d` is more than
    // half of the pixels, low can end up above high.
    Cut c;
    qint64 sum = 0;
    for (int k = 0; k < 256; ++k) {
        sum += h[k];
        if (sum > d) {
            c.low = k;
            break;
        }
    }
    sum = 0;
    for (int k = 255; k >= 0; --k) {
        sum += h[k];
        if (sum > d) {
            c.high = k;
            break;
        }
    }
    return c;
}

// Distance from the peak to the sixth consecutive level below 0.606 of the peak's count, walking
// away from the middle of the scale; 255 when the scale ends first.
int spreadOf(const int *h, int peak)
{
    // A level at or above this count resets the run, so a single narrow gap in the histogram does
    // not end the walk. With the peak at 100 and levels 101 to 106 all below the limit, the result
    // is 6, the smallest distance possible.
    const double low = 0.606 * h[peak];
    // Walking towards the farther end leaves at least 128 levels beyond the peak, whichever half
    // it lies in.
    const int step = peak <= 127 ? 1 : -1;
    int run = 0;
    for (int level = peak; level >= 0 && level <= 255; level += step) {
        if (h[level] < low) {
            if (++run == 6)
                return std::abs(level - peak);
        } else {
            run = 0;
        }
    }
    return 255;
}

} // namespace

QImage *ImageEffects::improveColor(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    // Stretches red, green and blue separately, so the balance between the channels can shift. The
    // histograms must be complete before visit starts, because visit overwrites the pixels they
    // are counted from.
    return operate(item_rect, path, option, opt(option, 1) > 0, true, [&](QImage *image_write) {
        // The histograms cover the whole picture even when only a selection changes.
        qint64 hist[3][256] = {};
        std::mutex merge;
        const int W = image_write->width(), H = image_write->height();
        const uchar *bits = image_write->constBits();
        const qsizetype bpl = image_write->bytesPerLine();
        // Each call counts its rows, y0 to y1 inclusive, in a table of its own and takes the lock
        // only once to add it up. Calls that run at the same time then neither lose counts nor
        // wait for each other at every pixel.
        forRows(0, H - 1, W, [&](int y0, int y1) {
            qint64 local[3][256] = {};
            for (int y = y0; y <= y1; ++y) {
                const quint32 *line = reinterpret_cast<const quint32 *>(bits + bpl * y);
                for (int x = 0; x < W; ++x) {
                    ++local[0][red(line[x])];
                    ++local[1][green(line[x])];
                    ++local[2][blue(line[x])];
                }
            }
            std::lock_guard<std::mutex> lock(merge);
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 256; ++k)
                    hist[c][k] += local[c][k];
        });
        // Option 1 is a percentage of all pixels, cut at each end: 1 on a 200 x 100 picture gives
        // 200. The sides are multiplied as doubles, so a large picture cannot overflow an int.
        const double d = opt(option, 1) / 100.0 * (double(W) * double(H));
        quint8 table[3][256], opaque[256];
        for (int c = 0; c < 3; ++c) {
            const Cut cut = cutThresholds(hist[c], d);
            if (c == 0)
                qCDebug(lcEdit) << "ImageEffects::improveColor: red cut" << cut.low << cut.high;
            // With a cut of 20 and 220, level 120 becomes 100 * 255 / 200 = 127.5 before
            // clampTrunc. Levels outside the cut give values below 0 or above 255, which have to
            // be limited before the cast to quint8. Without a usable cut the channel maps to
            // itself, which also avoids a division by zero.
            for (int v = 0; v < 256; ++v)
                table[c][v] = quint8(
                    cut.low < cut.high ? clampTrunc(double((v - cut.low) * 255) / (cut.high - cut.low)) : v);
        }
        std::memset(opaque, 255, sizeof opaque);
        visit(
            image_write,
            [&](quint32 *line, int, int x0, int x1) {
                for (int x = x0; x <= x1; ++x) {
                    const quint32 p = line[x];
                    line[x] = argb(255, table[0][red(p)], table[1][green(p)], table[2][blue(p)]);
                }
            },
            true);
        return true;
    });
}

QImage *ImageEffects::improveBrightness(const QRect &item_rect, const QPainterPath &path,
                                        const Options &option)
{
    // Counts the largest of the three channels, which is the V of HSV, and stretches only that.
    // Hue and saturation are carried over, so colours keep their tint, unlike in improveColor.
    return operate(item_rect, path, option, opt(option, 1) > 0, true, [&](QImage *image_write) {
        qint64 hist[256] = {};
        std::mutex merge;
        const int W = image_write->width(), H = image_write->height();
        const uchar *bits = image_write->constBits();
        const qsizetype bpl = image_write->bytesPerLine();
        forRows(0, H - 1, W, [&](int y0, int y1) {
            qint64 local[256] = {};
            for (int y = y0; y <= y1; ++y) {
                const quint32 *line = reinterpret_cast<const quint32 *>(bits + bpl * y);
                for (int x = 0; x < W; ++x)
                    ++local[std::max({red(line[x]), green(line[x]), blue(line[x])})];
            }
            std::lock_guard<std::mutex> lock(merge);
            for (int k = 0; k < 256; ++k)
                hist[k] += local[k];
        });
        const Cut cut = cutThresholds(hist, opt(option, 1) / 100.0 * (double(W) * double(H)));
        qCDebug(lcEdit) << "ImageEffects::improveBrightness: cut" << cut.low << cut.high;
        // Leaving here keeps the pixels untouched and protects the division below when all counted
        // levels are equal.
        if (cut.low >= cut.high)
            return true;
        quint8 value[256];
        for (int v = 0; v < 256; ++v)
            value[v] = quint8(clampTrunc(double(v - cut.low) / (cut.high - cut.low) * 255));
        visit(
            image_write,
            [&](quint32 *line, int, int x0, int x1) {
                for (int x = x0; x <= x1; ++x) {
                    int h, s, v;
                    // A grey pixel gets hue -1, which fromHsv accepts again, so greys stay grey.
                    QColor(line[x]).getHsv(&h, &s, &v);
                    line[x] = QColor::fromHsv(h, s, value[v]).rgb() | 0xff000000u;
                }
            },
            true);
        return true;
    });
}

QImage *ImageEffects::removeUnwantedDot(const QRect &item_rect, const QPainterPath &path,
                                        const Options &option)
{
    const qint64 tolerance = opt(option, 1);
    return operate(item_rect, path, option, tolerance > 0, true, [&](QImage *image_write) {
        // These tables are declared outside this method, so counts from an earlier run have to be
        // cleared first.
        std::memset(hist_red, 0, sizeof hist_red);
        std::memset(hist_green, 0, sizeof hist_green);
        std::memset(hist_blue, 0, sizeof hist_blue);
        std::memset(hist_peak, 0, sizeof hist_peak);
        // The peaks come from this rectangle alone, not from the whole picture. It must lie inside
        // the image, as the loops index rows and pixels without a check.
        const QRect r = m_applyRect;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const quint32 *line = reinterpret_cast<const quint32 *>(image_write->constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                ++hist_red[red(line[x])];
                ++hist_green[green(line[x])];
                ++hist_blue[blue(line[x])];
            }
        }
        const int *hists[3] = {hist_red, hist_green, hist_blue};
        qint64 reach[3];
        for (int c = 0; c < 3; ++c) {
            int peak = 0;
            // On a tie the lowest level wins, because only a larger count replaces the peak.
            for (int k = 1; k < 256; ++k)
                if (hists[c][k] > hists[c][peak])
                    peak = k;
            hist_peak[c] = peak;
            reach[c] = tolerance * spreadOf(hists[c], peak);
        }
        // With a peak of 200, a spread of 10 and a tolerance of 2, the reach is 20: levels 181 to
        // 219 stay and others become 200. Each channel is judged alone, so a pixel may change in
        // only one of them.
        auto fix = [&](int value, int c) {
            return std::abs(value - hist_peak[c]) < reach[c] ? value : hist_peak[c];
        };
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const quint32 p = line[x];
                line[x] = argb(255, fix(red(p), 0), fix(green(p), 1), fix(blue(p), 2));
            }
        });
        return true;
    });
}

QImage *ImageEffects::fixRedEye(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    // A higher setting lowers the bar and catches more pixels: 10 gives 1.3, 5 gives 2.3.
    const float threshold = float(float(10 - qint64(opt(option, 1))) * 0.2f + 1.3);
    return operate(item_rect, path, option, true, true, [&](QImage *image_write) {
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            for (int x = x0; x <= x1; ++x) {
                const quint32 p = line[x];
                const float R = float(red(p)), G = float(green(p)), B = float(blue(p));
                // Without red there is no redness to measure.
                if (!(R > 0) || !((4 * R - 2 * (G + B)) / R > threshold))
                    continue;
                // A pixel of 200, 60, 40 has a redness of (800 - 200) / 200 = 3 and passes a
                // threshold of 2.3. Here v is 12.5, and the pixel turns into the dark 12, 24, 17.
                const double v = (G + B) * 0.125;
                line[x] = argb(255, int(v), int((G + v) / 3), int((B + v) / 3));
            }
        });
        // Runs after all pixels are recoloured, over the same area. Option 2 moves to index 1,
        // where smudge gets it as its own second option.
        return smudge(image_write, item_rect, path, Options{opt(option, 0), opt(option, 2)});
    });
}
