// Recursive Gaussian blur and the effects built on it: blur, sharpen and sketch.

#include "edit/imageeffects.h"
#include "edit/imageeffects_p.h"

#include <QColor>
#include <QDebug>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

using namespace effects_detail;

namespace {

// Sixteen rows (or columns) are filtered side by side: each lane does exactly the scalar
// arithmetic, so the result is the same as one line at a time, only faster.
constexpr int kLanes = 16;
typedef float Lanes __attribute__((vector_size(kLanes * sizeof(float))));

// x holds n groups of kLanes values, `stride` floats apart; w holds n packed groups. Forward pass into w,
// backward pass over x in place; indices beyond either end repeat the end value.
void filterLanes(float *x, size_t stride, float *w, int n, const ImageEffects::GaussCoefficients &c)
{
    const Lanes B = Lanes{} + c.B, b0 = Lanes{} + c.b0, b1 = Lanes{} + c.b1, b2 = Lanes{} + c.b2,
                b3 = Lanes{} + c.b3;
    constexpr size_t bytes = sizeof(Lanes);
    Lanes w1, w2, w3, xi;
    std::memcpy(&w1, x, bytes);
    std::memcpy(w, &w1, bytes);
    w2 = w3 = w1;
    for (int i = 1; i < n; ++i) {
        std::memcpy(&xi, x + size_t(i) * stride, bytes);
        const Lanes wi = B * xi + (b1 * w1 + b2 * w2 + b3 * w3) / b0;
        std::memcpy(w + size_t(i) * kLanes, &wi, bytes);
        w3 = w2;
        w2 = w1;
        w1 = wi;
    }
    Lanes x1, x2, x3, wv;
    std::memcpy(&x1, x + size_t(n - 1) * stride, bytes);
    x2 = x3 = x1;
    for (int i = n - 1; i >= 0; --i) {
        std::memcpy(&wv, w + size_t(i) * kLanes, bytes);
        const Lanes xn = B * wv + (b1 * x1 + b2 * x2 + b3 * x3) / b0;
        std::memcpy(x + size_t(i) * stride, &xn, bytes);
        if (i == n - 1) {
            // The ends repeat: past the last element reads the value just written.
            x1 = x2 = x3 = xn;
        } else {
            x3 = x2;
            x2 = x1;
            x1 = xn;
        }
    }
}

// The column pass runs down kWide groups at once, so that each step down the picture uses
// kWide * 64 bytes of a row instead of one cache line: far fewer pages touched per row. Each lane
// still does exactly the scalar arithmetic, so the result is that of filterLanes.
constexpr int kWide = 4;

void filterWide(float *x, size_t stride, float *w, int n, const ImageEffects::GaussCoefficients &c)
{
    const Lanes B = Lanes{} + c.B, b0 = Lanes{} + c.b0, b1 = Lanes{} + c.b1, b2 = Lanes{} + c.b2,
                b3 = Lanes{} + c.b3;
    constexpr size_t bytes = sizeof(Lanes);
    Lanes w1[kWide], w2[kWide], w3[kWide];
    for (int g = 0; g < kWide; ++g) {
        std::memcpy(&w1[g], x + g * kLanes, bytes);
        std::memcpy(w + g * kLanes, &w1[g], bytes);
        w2[g] = w3[g] = w1[g];
    }
    for (int i = 1; i < n; ++i) {
        const float *xr = x + size_t(i) * stride;
        float *wr = w + size_t(i) * kLanes * kWide;
        for (int g = 0; g < kWide; ++g) {
            Lanes xi;
            std::memcpy(&xi, xr + g * kLanes, bytes);
            const Lanes wi = B * xi + (b1 * w1[g] + b2 * w2[g] + b3 * w3[g]) / b0;
            std::memcpy(wr + g * kLanes, &wi, bytes);
            w3[g] = w2[g];
            w2[g] = w1[g];
            w1[g] = wi;
        }
    }
    Lanes x1[kWide], x2[kWide], x3[kWide];
    for (int g = 0; g < kWide; ++g) {
        std::memcpy(&x1[g], x + size_t(n - 1) * stride + g * kLanes, bytes);
        x2[g] = x3[g] = x1[g];
    }
    for (int i = n - 1; i >= 0; --i) {
        float *xr = x + size_t(i) * stride;
        const float *wr = w + size_t(i) * kLanes * kWide;
        for (int g = 0; g < kWide; ++g) {
            Lanes wv;
            std::memcpy(&wv, wr + g * kLanes, bytes);
            const Lanes xn = B * wv + (b1 * x1[g] + b2 * x2[g] + b3 * x3[g]) / b0;
            std::memcpy(xr + g * kLanes, &xn, bytes);
            if (i == n - 1) {
                x1[g] = x2[g] = x3[g] = xn;
            } else {
                x3[g] = x2[g];
                x2[g] = x1[g];
                x1[g] = xn;
            }
        }
    }
}

} // namespace

ImageEffects::GaussCoefficients ImageEffects::gaussianCoefficients(int sigma)
{
    float q;
    if (sigma < 2.5)
        q = float(3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * sigma));
    else
        q = float(0.98711 * sigma - 0.96330);
    GaussCoefficients c;
    c.b0 = float(1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q);
    c.b1 = float(2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q);
    c.b2 = float(-(1.4281 * q * q + 1.26661 * q * q * q));
    c.b3 = float(0.422205 * q * q * q);
    c.B = 1 - (c.b1 + c.b2 + c.b3) / c.b0;
    return c;
}

bool ImageEffects::smudgeA(QImage *image, const QRect &item_rect, const QPainterPath &path,
                           const Options &option)
{
    Run run(this);
    if (!run)
        return false;
    return smudge(image, item_rect, path, option);
}

bool ImageEffects::smudge(QImage *image, const QRect &item_rect, const QPainterPath &path,
                          const Options &option)
{
    const int sigma = opt(option, 1);
    if (sigma <= 0 || !image || image->isNull())
        return true;
    if (image->format() != QImage::Format_ARGB32) {
        *image = image->convertToFormat(QImage::Format_ARGB32);
        if (image->isNull())
            return fail(Status::OutOfMemory);
    }
    if (!setApplyRect(image, item_rect, path, option))
        return false;
    // The filter runs over the whole picture; the mask only decides who takes the result.
    m_applyRect = image->rect();
    if (!m_whole_image && m_mask.count(m_applyRect) == 0)
        return true;

    const int W = image->width(), H = image->height();
    const size_t n = size_t(W) * size_t(H);
    float *data = static_cast<float *>(scratch(0, qint64(n) * qint64(sizeof(float))));
    if (!data || !image->bits())
        return fail(Status::OutOfMemory);
    // One pair of line buffers per band running at a time, handed out from a small free list.
    const int slotCount = m_runner.threadCount();
    // Rows: a gathered line and its forward pass; columns: a gathered group and the wide pass.
    const size_t slotFloats = size_t(std::max(W, H)) * kLanes * (1 + kWide);
    float *lines = static_cast<float *>(scratch(3, qint64(slotFloats) * slotCount * qint64(sizeof(float))));
    if (!lines)
        return false;
    std::mutex slotMutex;
    std::vector<int> freeSlots;
    for (int i = 0; i < slotCount; ++i)
        freeSlots.push_back(i);
    auto takeSlot = [&] {
        std::lock_guard<std::mutex> lock(slotMutex);
        const int slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    };
    auto giveSlot = [&](int slot) {
        std::lock_guard<std::mutex> lock(slotMutex);
        freeSlots.push_back(slot);
    };
    const GaussCoefficients c = gaussianCoefficients(sigma);
    const uchar *bits = image->constBits();
    const qsizetype bpl = image->bytesPerLine();
    const float scale = 1.0f / 255;
    // A few bands per thread: enough to balance, few enough that line buffers are made rarely.
    auto bandOf = [&](int groups) { return std::max(1, groups / (m_runner.threadCount() * 4)); };

    for (const int shift : {16, 8, 0}) {
        // Rows, sixteen at a time: load the channel, filter, keep the result in gauss_data.
        const int rowGroups = (H + kLanes - 1) / kLanes;
        m_runner.run(rowGroups, bandOf(rowGroups), qint64(n), [&](int begin, int end) {
            const int slot = takeSlot();
            float *x = lines + slotFloats * size_t(slot), *w = x + size_t(W) * kLanes; // gauss_row
            for (int g = begin; g < end; ++g) {
                const int y0 = g * kLanes;
                for (int k = 0; k < kLanes; ++k) {
                    const int y = y0 + k;
                    if (y < H) {
                        const quint32 *line = reinterpret_cast<const quint32 *>(bits + bpl * y);
                        for (int i = 0; i < W; ++i)
                            x[size_t(i) * kLanes + k] = float((line[i] >> shift) & 0xff) * scale;
                    } else {
                        for (int i = 0; i < W; ++i)
                            x[size_t(i) * kLanes + k] = 0;
                    }
                }
                filterLanes(x, kLanes, w, W, c);
                for (int k = 0; k < kLanes && y0 + k < H; ++k) {
                    float *out = data + size_t(y0 + k) * W;
                    for (int i = 0; i < W; ++i)
                        out[i] = x[size_t(i) * kLanes + k];
                }
            }
            giveSlot(slot);
        });
        // Columns, sixty-four neighbours at a time, the last ones sixteen at a time.
        constexpr int wideColumns = kLanes * kWide;
        const int colGroups = (W + wideColumns - 1) / wideColumns;
        m_runner.run(colGroups, bandOf(colGroups), qint64(n), [&](int begin, int end) {
            const int slot = takeSlot();
            float *x = lines + slotFloats * size_t(slot), *w = x + size_t(H) * kLanes; // gauss_column
            for (int g = begin; g < end; ++g) {
                int x0 = g * wideColumns;
                if (W - x0 >= wideColumns) {
                    // Whole columns are filtered where they lie.
                    filterWide(data + x0, size_t(W), w, H, c);
                    continue;
                }
                for (; W - x0 >= kLanes; x0 += kLanes)
                    filterLanes(data + x0, size_t(W), w, H, c);
                const int cw = W - x0;
                if (cw == 0)
                    continue;
                for (int y = 0; y < H; ++y) {
                    float *dst = x + size_t(y) * kLanes;
                    std::memcpy(dst, data + size_t(y) * W + x0, size_t(cw) * sizeof(float));
                    for (int k = cw; k < kLanes; ++k)
                        dst[k] = 0;
                }
                filterLanes(x, kLanes, w, H, c);
                for (int y = 0; y < H; ++y)
                    std::memcpy(data + size_t(y) * W + x0, x + size_t(y) * kLanes,
                                size_t(cw) * sizeof(float));
            }
            giveSlot(slot);
        });
        // Store where the mask passes; those pixels become opaque.
        const quint32 keep = ~(0xffu << shift) & 0x00ffffffu;
        visit(image, [&](quint32 *line, int y, int x0, int x1) {
            const float *in = data + size_t(y) * W;
            for (int x = x0; x <= x1; ++x) {
                const float v = in[x] * 255;
                const quint32 level = !(v > 0) ? 0u : v >= 255 ? 255u : quint32(v);
                line[x] = (line[x] & keep) | (level << shift) | 0xff000000u;
            }
        });
    }
    return true;
}

QImage *ImageEffects::blur(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, opt(option, 1) > 0, false,
                   [&](QImage *image_write) { return smudge(image_write, item_rect, path, option); });
}

QImage *ImageEffects::sharpen(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    return operate(item_rect, path, option, opt(option, 1) > 0, true, [&](QImage *image_write) {
        QImage blurred = scratchCopy(1, *image_write);
        if (blurred.isNull())
            return false;
        if (!smudge(&blurred, item_rect, path, option))
            return false;
        const uchar *bbits = blurred.constBits();
        const qsizetype bbpl = blurred.bytesPerLine();
        visit(image_write, [&](quint32 *line, int y, int x0, int x1) {
            const quint32 *bline = reinterpret_cast<const quint32 *>(bbits + bbpl * y);
            for (int x = x0; x <= x1; ++x) {
                const quint32 o = line[x], b = bline[x];
                const int vo = std::max({red(o), green(o), blue(o)});
                const int vb = std::max({red(b), green(b), blue(b)});
                int h, s, v;
                QColor(o).getHsv(&h, &s, &v);
                line[x] = QColor::fromHsv(h, s, clamp255(2 * vo - vb)).rgb() | 0xff000000u;
            }
        });
        return true;
    });
}

QImage *ImageEffects::sketch(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    const qint64 level = opt(option, 1);
    return operate(item_rect, path, option, level >= 1, true, [&](QImage *image_write) {
        if (!smudge(image_write, item_rect, path, Options{opt(option, 0), 1}))
            return false;
        const int W = image_write->width(), H = image_write->height();
        const size_t n = size_t(W) * size_t(H);
        quint8 *g = static_cast<quint8 *>(scratch(1, qint64(n)));
        if (!g)
            return false;
        greyPlane(*image_write, g, level);
        m_applyRect = QRect(QPoint(1, 1), QPoint(W - 2, H - 2));
        visit(image_write, [&](quint32 *line, int y, int x0, int x1) {
            const quint8 *top = g + size_t(y - 1) * W, *mid = top + W, *bot = mid + W;
            for (int x = x0; x <= x1; ++x) {
                const int gx =
                    (top[x - 1] + 2 * mid[x - 1] + bot[x - 1]) - (top[x + 1] + 2 * mid[x + 1] + bot[x + 1]);
                const int gy =
                    (top[x - 1] + 2 * top[x] + top[x + 1]) - (bot[x - 1] + 2 * bot[x] + bot[x + 1]);
                const double m = std::sqrt(double(gx * gx + gy * gy));
                const int v = m >= 255 ? 0 : int(255 - m);
                line[x] = argb(255, v, v, v);
            }
        });
        return true;
    });
}
