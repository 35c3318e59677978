#pragma once

// Small pixel helpers shared by the effect sources; not part of the engine's interface.

#include "edit/imageeffects.h"
#include "edit/largepages.h"

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace effects_detail {

inline int red(quint32 p)
{
    return int((p >> 16) & 0xff);
}
inline int green(quint32 p)
{
    return int((p >> 8) & 0xff);
}
inline int blue(quint32 p)
{
    return int(p & 0xff);
}
inline int alpha(quint32 p)
{
    return int(p >> 24);
}
// Grey value used by the relief and sketch filters: (11 R + 16 G + 5 B) / 32.
inline int grey(quint32 p)
{
    return (11 * red(p) + 16 * green(p) + 5 * blue(p)) >> 5;
}

inline quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

inline int clamp255(qint64 v)
{
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}

// Truncates toward zero into 0..255; NaN gives 0.
inline int clampTrunc(double v)
{
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : int(v);
}

// QColor(p).getHsv() then QColor::fromHsv(h, s, v).rgb() as Qt 5.15 computes them, in the same
// doubles and roundings so that results are bit-identical, minus QColor's per-call overhead and most
// of its divisions. QColor keeps channels as 16-bit values (8-bit x 257) and rounds to 8 bits by 257.
class QtHsv
{
public:
    static const QtHsv &get()
    {
        static const QtHsv tables;
        return tables;
    }

    // Hue 0..359 (-1 for grey) and saturation 0..255, as getHsv() gives them.
    void hueSat(quint32 p, int &h, int &s) const
    {
        const int c[5] = {red(p), green(p), blue(p), red(p), green(p)};
        // The largest channel, the first one on ties; its sector's hue runs from the next two channels.
        const int k = c[0] >= c[1] && c[0] >= c[2] ? 0 : c[1] >= c[2] ? 1 : 2;
        const double max = m_unit[c[k]], delta = max - m_unit[std::min(c[k + 1], c[k + 2])];
        if (delta == 0) {
            h = -1;
            s = 0;
            return;
        }
        s = from16(delta / max);
        double hue = (2.0 * k + (m_unit[c[k + 1]] - m_unit[c[k + 2]]) / delta) * 60.0;
        if (hue < 0)
            hue += 360.0;
        h = int(hue * 100 + 0.5) / 100;
    }

    // Opaque RGB of fromHsv(h, s, v); h is -1 or 0..359.
    quint32 fromHsv(int h, int s, int v) const
    {
        if (h < 0 || s == 0)
            return argb(255, v, v, v);
        const double sd = m_unit[s], vd = m_unit[v];
        const int p = from16(vd * (1.0 - sd)), m = from16(vd * (1.0 - sd * m_fall[h]));
        const quint8 *at = m_shift[h];
        return 0xff000000u | quint32(v) << at[0] | quint32(m) << at[1] | quint32(p) << at[2];
    }

private:
    QtHsv()
    {
        for (int c = 0; c < 256; ++c)
            m_unit[c] = double(c * 257) / 65535.0;
        // Bit positions of v, the varying channel and p in each sixth of the hue circle.
        static const quint8 shifts[6][3] = {{16, 8, 0}, {8, 16, 0}, {8, 0, 16},
                                            {0, 8, 16}, {0, 16, 8}, {16, 0, 8}};
        for (int h = 0; h < 360; ++h) {
            const double hh = (h * 100) / 6000.0;
            const int i = int(hh);
            const double f = hh - i;
            m_fall[h] = i & 1 ? f : 1.0 - f;
            std::copy(shifts[i], shifts[i] + 3, m_shift[h]);
        }
    }
    // qRound (for unit >= 0) to 16 bits, then the nearest of c / 257.
    static int from16(double unit)
    {
        const int c = int(unit * 65535 + 0.5);
        return (c - ((c + 0x80) >> 8) + 0x80) >> 8;
    }

    double m_unit[256]; // an 8-bit channel as QColor's fraction of 65535
    double m_fall[360]; // per hue: how far the varying channel falls below v, per unit of saturation
    quint8 m_shift[360][3];
};

// Large pages for a block that is about to be written whole, and its pages made present in one
// call: taking them one fault at a time costs far more, above all when memory has to be compacted
// for large pages. Only a hint; nothing depends on it.
inline void prepareLargeBlock(void *data, size_t bytes)
{
    adviseLargePages(data, bytes);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const uintptr_t page = 4096;
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

// An uninitialised array whose size was computed in size_t; null when it does not fit. Blocks of
// picture size are advised for large pages before anything touches them: a fresh work buffer
// otherwise costs more in page faults than a whole blur.
template <typename T> std::unique_ptr<T[]> allocate(size_t count)
{
    if (count == 0 || count > size_t(-1) / sizeof(T))
        return nullptr;
    std::unique_ptr<T[]> block(new (std::nothrow) T[count]);
    if (block && count * sizeof(T) >= (size_t(4) << 20))
        prepareLargeBlock(block.get(), count * sizeof(T));
    return block;
}

// Which build of the Gaussian's vector code runs: 0 the widest the processor has, 1 the plain one,
// 2 at most AVX2. Every build gives the same bits; this lets a test compare them on one machine.
void setGaussVectorLimit(int limit);
int gaussVectorLimit();

// The sampled Gaussian of one sigma in 16-bit fixed point for the direct convolution: weights are
// fractions of 65536 summing to 65536 over both sides.
struct DirectGaussKernel
{
    int radius = 0;
    quint32 centre = 0;        // the middle tap
    std::vector<quint16> pair; // pair[t - 1]: twice the weight of each of the taps t away
    quint32 bias = 0;          // half the truncation loss to expect in each pass
};
DirectGaussKernel directGaussKernel(int sigma);

// Sigmas up to this one blur faster by direct convolution than by the recursive filter.
constexpr int kDirectGaussMaxSigma = 3;
// Whether sigma takes the direct convolution.
bool useDirectGauss(int sigma);
// Makes every sigma take the recursive filter, so that a test can hold it against its own form.
void setGaussRecursiveOnly(bool on);

// Keeps the memory of a dropped result picture for the next one: written into pages that are
// already there, a result costs far less than in fresh pages, which the system must clear first.
class ResultPool
{
public:
    // A W x H 32-bit ARGB picture on pooled memory; null when it does not fit.
    static QImage take(const std::shared_ptr<ResultPool> &pool, int W, int H);
    // Frees the kept memory; once closed, returned memory is freed at once.
    void clear(bool close);

private:
    struct Block;
    static void giveBack(void *block);
    std::mutex m_mutex;
    std::unique_ptr<quint64[]> m_spare;
    size_t m_spareBytes = 0;
    bool m_closed = false;
};

// Rows [y0, y1) of the W x H picture `src` blurred into `dst` (0xAARRGGBB both, no overlap),
// opaque; rows and columns past the edges repeat the edge ones. `line`: 4 (W + 2 radius) values.
void directGaussRows(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int W, int H, int y0,
                     int y1, const DirectGaussKernel &k, quint16 *line);

} // namespace effects_detail

// Marks the engine busy for one operation and hides the progress bar when it ends. Events are
// processed during some operations, so a second call arriving meanwhile is turned away.
class ImageEffects::Run
{
public:
    explicit Run(ImageEffects *engine) : m_engine(engine), m_ok(!engine->m_busy)
    {
        if (m_ok) {
            m_engine->m_busy = true;
            m_engine->m_status = Status::Applied;
        }
    }
    ~Run()
    {
        if (m_ok) {
            // A run that ran out of memory leaves the picture as it was.
            if (m_engine->m_status == Status::OutOfMemory && m_engine->m_prepared)
                *m_engine->current_image_ptr = *m_engine->base_image_ptr;
            m_engine->m_prepared = false;
            m_engine->hideProgress();
            m_engine->m_busy = false;
        }
    }
    explicit operator bool() const { return m_ok; }

private:
    ImageEffects *m_engine;
    bool m_ok;
};
