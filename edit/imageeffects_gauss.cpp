// Recursive Gaussian blur and the effects built on it: blur, sharpen and sketch.

#include "edit/imageeffects.h"
#include "edit/imageeffects_p.h"

#include <QColor>
#include <QColorSpace>
#include <QDebug>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

using namespace effects_detail;

// Vectors only pass between inlined helpers, so their calling convention never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// N values side by side: each lane does exactly the scalar arithmetic of the filter, so the result
// is the same as one line at a time, only faster. Every build takes the same shape: one channel per
// pass (gauss_data is W x H floats, a third of what all three would take, and a fresh block of
// memory is costly), a row pass over R groups of N rows at once, and a column pass over strips of
// G vectors side by side. The widths suit each build's registers: sixteen lanes fill one AVX-512
// register; with AVX2 eight lanes fill one, and narrower groups and strips keep the filter's state
// in registers and a strip's forward results in the core's own cache.
template <int N> struct Vec
{
    typedef float F __attribute__((vector_size(N * sizeof(float))));
    typedef qint32 I __attribute__((vector_size(N * sizeof(qint32))));
    typedef quint32 U __attribute__((vector_size(N * sizeof(quint32))));
};

constexpr int kPrefetchBytes = 256;

#define GAUSS_INLINE inline __attribute__((always_inline))

template <int N> struct Coeffs
{
    typename Vec<N>::F B, b0, b1, b2, b3;
};

template <int N> GAUSS_INLINE Coeffs<N> splat(const ImageEffects::GaussCoefficients &c)
{
    using F = typename Vec<N>::F;
    return Coeffs<N>{F{} + c.B, F{} + c.b0, F{} + c.b1, F{} + c.b2, F{} + c.b3};
}

// One step of either direction: B x + (b1 p1 + b2 p2 + b3 p3) / b0, in the written order. Where
// the registers allow fused multiply-adds, `Fence` keeps each product rounded on its own, as the
// plain build computes it, so that every build gives the same bits.
template <bool Fence, int N, typename F = typename Vec<N>::F>
GAUSS_INLINE F step(const Coeffs<N> &k, F x, F p1, F p2, F p3)
{
    F bx = k.B * x, s1 = k.b1 * p1, s2 = k.b2 * p2, s3 = k.b3 * p3;
#if !defined(__clang__) // only GCC builds the fused-multiply-add variants
    if constexpr (Fence)
        asm("" : "+v"(bx), "+v"(s1), "+v"(s2), "+v"(s3));
#endif
    return bx + (s1 + s2 + s3) / k.b0;
}

template <typename V> GAUSS_INLINE V load(const float *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> GAUSS_INLINE void store(float *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Swaps the off-diagonal b x b blocks of each 2b x 2b block of rows r and r + b.
template <int b, int N, typename V, int... I>
GAUSS_INLINE void swapBlocks(V &lo, V &hi, std::integer_sequence<int, I...>)
{
    const V l = __builtin_shufflevector(lo, hi, ((I & b) ? N + I - b : I)...);
    const V h = __builtin_shufflevector(lo, hi, ((I & b) ? N + I : I + b)...);
    lo = l;
    hi = h;
}

template <int b, int N, typename V> GAUSS_INLINE void transposeStage(V *m)
{
    for (int r = 0; r < N; ++r)
        if (!(r & b))
            swapBlocks<b, N>(m[r], m[r + b], std::make_integer_sequence<int, N>{});
}

// In-register transpose of N x N values: m[r][j] becomes m[j][r]. Pure data movement.
template <int N, typename V> GAUSS_INLINE void transpose(V *m)
{
    if constexpr (N >= 16)
        transposeStage<8, N>(m);
    transposeStage<4, N>(m);
    transposeStage<2, N>(m);
    transposeStage<1, N>(m);
}

struct Plane
{
    const uchar *bits; // the picture, 0xAARRGGBB words
    qsizetype bpl;
    int W, H;
    float *data; // gauss_data: H rows of W floats
    uchar *out;  // where the levels go (the picture itself, or a copy when a mask decides)
    qsizetype outBpl;
    int shift;    // the channel's bit position
    quint32 keep; // the bits of an output pixel that stay
};

// Rows y0 .. y0 + N R - 1 of one channel: N rows in the lanes of each of R vectors, which run side
// by side so that one step's latency does not hold up the next. `line` holds the forward results,
// R W vectors, element i of group r at vector i R + r.
template <bool Fence, int N, int R>
GAUSS_INLINE void rowBandBody(const Plane &p, const ImageEffects::GaussCoefficients &coefficients, int y0,
                              float *line)
{
    using F = typename Vec<N>::F;
    using U = typename Vec<N>::U;
    const Coeffs<N> k = splat<N>(coefficients);
    const int W = p.W;
    const F scale = F{} + 1.0f / 255;
    const U low = U{} + 0xffu;
    F w1[R] = {}, w2[R] = {}, w3[R] = {}, last[R] = {};
    for (int i0 = 0; i0 < W; i0 += N) {
        const int n = std::min(N, W - i0);
        U tile[R][N];
        for (int r = 0; r < R; ++r) {
            for (int q = 0; q < N; ++q) {
                const int y = y0 + r * N + q;
                const uchar *from = p.bits + p.bpl * y + size_t(i0) * 4;
                // Whole chunks as one fixed-size load; only the last chunk of a row is shorter.
                if (y < p.H && n == N) {
                    // Many rows are read side by side, too many streams for the hardware to foresee.
                    __builtin_prefetch(from + kPrefetchBytes);
                    std::memcpy(&tile[r][q], from, sizeof(U));
                } else {
                    tile[r][q] = U{};
                    if (y < p.H)
                        std::memcpy(&tile[r][q], from, size_t(n) * 4);
                }
            }
            transpose<N>(tile[r]);
        }
        for (int j = 0; j < n; ++j) {
            const int i = i0 + j;
            float *wOut = line + size_t(i) * R * N;
            for (int r = 0; r < R; ++r) {
                const F x = __builtin_convertvector((tile[r][j] >> p.shift) & low, F) * scale;
                F w;
                if (i == 0) {
                    w = x;
                    w1[r] = w2[r] = w3[r] = x;
                } else {
                    w = step<Fence, N>(k, x, w1[r], w2[r], w3[r]);
                    w3[r] = w2[r];
                    w2[r] = w1[r];
                    w1[r] = w;
                }
                if (i == W - 1)
                    last[r] = x;
                store(wOut + r * N, w);
            }
        }
    }
    // Backward over the forward results, in place; past the end stands the last input value, and
    // once the last element is written, that result.
    F x1[R], x2[R], x3[R];
    for (int r = 0; r < R; ++r)
        x1[r] = x2[r] = x3[r] = last[r];
    for (int i = W - 1; i >= 0; --i) {
        float *at = line + size_t(i) * R * N;
        for (int r = 0; r < R; ++r) {
            const F x = step<Fence, N>(k, load<F>(at + r * N), x1[r], x2[r], x3[r]);
            store(at + r * N, x);
            if (i == W - 1) {
                x1[r] = x2[r] = x3[r] = x;
            } else {
                x3[r] = x2[r];
                x2[r] = x1[r];
                x1[r] = x;
            }
        }
    }
    // N columns at a time turned into N row chunks of gauss_data.
    for (int r = 0; r < R; ++r) {
        const int top = y0 + r * N;
        if (top >= p.H)
            break;
        for (int i0 = 0; i0 < W; i0 += N) {
            const int n = std::min(N, W - i0);
            F tile[N];
            for (int q = 0; q < N; ++q)
                tile[q] = q < n ? load<F>(line + (size_t(i0 + q) * R + r) * N) : F{};
            transpose<N>(tile);
            for (int q = 0; q < N && top + q < p.H; ++q) {
                float *to = p.data + size_t(W) * size_t(top + q) + i0;
                if (n == N)
                    store(to, tile[q]);
                else
                    std::memcpy(to, &tile[q], size_t(n) * sizeof(float));
            }
        }
    }
}

// Truncated and clamped levels of G N results into the channel's byte of opaque pixels.
template <int N, int G>
GAUSS_INLINE void packPixels(const typename Vec<N>::F *x, quint32 *out, int pixels, int shift, quint32 keep)
{
    using F = typename Vec<N>::F;
    using I = typename Vec<N>::I;
    qint32 level[G * N];
    for (int g = 0; g < G; ++g) {
        F v = x[g] * 255.0f;
        v = v > 0 ? v : F{};
        v = v < 255.0f ? v : F{} + 255.0f;
        const I l = __builtin_convertvector(v, I);
        std::memcpy(level + g * N, &l, sizeof l);
    }
    if (keep == 0) {
        for (int q = 0; q < pixels; ++q)
            out[q] = 0xff000000u | quint32(level[q]) << shift;
    } else {
        for (int q = 0; q < pixels; ++q)
            out[q] = (out[q] & keep) | 0xff000000u | quint32(level[q]) << shift;
    }
}

// One strip of columns of gauss_data, `pixels` (up to G N) wide starting at pixel x0, down and back
// up; the results go straight to the output rows. `packed` is used for a narrower last strip.
template <bool Fence, int N, int G>
GAUSS_INLINE void columnStripBody(const Plane &p, const ImageEffects::GaussCoefficients &coefficients, int x0,
                                  float *strip, float *packed)
{
    using F = typename Vec<N>::F;
    const Coeffs<N> k = splat<N>(coefficients);
    constexpr int width = G * N;
    const int H = p.H, pixels = std::min(width, p.W - x0);
    const float *src = p.data + x0;
    size_t stride = size_t(p.W);
    if (pixels < width) {
        // The last strip: copied into a full-width strip, the spare lanes zero.
        const size_t floats = size_t(pixels);
        for (int y = 0; y < H; ++y) {
            float *to = packed + size_t(y) * width;
            std::memcpy(to, src + stride * size_t(y), floats * sizeof(float));
            std::memset(to + floats, 0, (width - floats) * sizeof(float));
        }
        src = packed;
        stride = width;
    }
    F w1[G], w2[G], w3[G];
    for (int g = 0; g < G; ++g) {
        w1[g] = w2[g] = w3[g] = load<F>(src + g * N);
        store(strip + g * N, w1[g]);
    }
    // A strip's rows lie a whole picture row apart: the hardware does not fetch them ahead by
    // itself, and each row waits on memory without the hints.
    constexpr int ahead = 16;
    for (int y = 1; y < H; ++y) {
        const float *row = src + stride * size_t(y);
        float *to = strip + size_t(y) * width;
        if (y + ahead < H)
            for (int b = 0; b < width; b += 16)
                __builtin_prefetch(row + stride * ahead + b);
        for (int g = 0; g < G; ++g) {
            const F w = step<Fence, N>(k, load<F>(row + g * N), w1[g], w2[g], w3[g]);
            store(to + g * N, w);
            w3[g] = w2[g];
            w2[g] = w1[g];
            w1[g] = w;
        }
    }
    F x1[G], x2[G], x3[G], x[G];
    for (int g = 0; g < G; ++g)
        x1[g] = x2[g] = x3[g] = load<F>(src + stride * size_t(H - 1) + g * N);
    for (int y = H - 1; y >= 0; --y) {
        const float *from = strip + size_t(y) * width;
        if (y >= ahead)
            for (int b = 0; b < pixels; b += 16)
                __builtin_prefetch(reinterpret_cast<const quint32 *>(p.out + p.outBpl * (y - ahead)) + x0 + b,
                                   1);
        for (int g = 0; g < G; ++g) {
            x[g] = step<Fence, N>(k, load<F>(from + g * N), x1[g], x2[g], x3[g]);
            if (y == H - 1) {
                x1[g] = x2[g] = x3[g] = x[g];
            } else {
                x3[g] = x2[g];
                x2[g] = x1[g];
                x1[g] = x[g];
            }
        }
        packPixels<N, G>(x, reinterpret_cast<quint32 *>(p.out + p.outBpl * y) + x0, pixels, p.shift, p.keep);
    }
}

using RowBand = void (*)(const Plane &, const ImageEffects::GaussCoefficients &, int, float *);
using ColumnStrip = void (*)(const Plane &, const ImageEffects::GaussCoefficients &, int, float *, float *);

// The plain build and the AVX-512 one: sixteen lanes, three groups of rows, strips of six vectors.
constexpr int kWideLanes = 16, kWideRowGroups = 3, kWideStripVectors = 6;

void rowBandPlain(const Plane &p, const ImageEffects::GaussCoefficients &c, int y0, float *line)
{
    rowBandBody<false, kWideLanes, kWideRowGroups>(p, c, y0, line);
}
void columnStripPlain(const Plane &p, const ImageEffects::GaussCoefficients &c, int x0, float *strip,
                      float *packed)
{
    columnStripBody<false, kWideLanes, kWideStripVectors>(p, c, x0, strip, packed);
}

#if defined(__GNUC__) && !defined(__clang__) && (defined(__x86_64__) || defined(__i386__))
#define GAUSS_WIDE_VECTORS
// AVX2: eight lanes (one register), four groups of rows, strips of four vectors.
constexpr int kAvx2Lanes = 8, kAvx2RowGroups = 4, kAvx2StripVectors = 4;
// The same code with wider registers (AVX2 brings no fused multiply-add; AVX-512 does, and is fenced).
__attribute__((target("avx2"))) void rowBandAvx2(const Plane &p, const ImageEffects::GaussCoefficients &c,
                                                 int y0, float *line)
{
    rowBandBody<false, kAvx2Lanes, kAvx2RowGroups>(p, c, y0, line);
}
__attribute__((target("avx2"))) void columnStripAvx2(const Plane &p, const ImageEffects::GaussCoefficients &c,
                                                     int x0, float *strip, float *packed)
{
    columnStripBody<false, kAvx2Lanes, kAvx2StripVectors>(p, c, x0, strip, packed);
}
__attribute__((target("avx512f"))) void
rowBandAvx512(const Plane &p, const ImageEffects::GaussCoefficients &c, int y0, float *line)
{
    rowBandBody<true, kWideLanes, kWideRowGroups>(p, c, y0, line);
}
__attribute__((target("avx512f"))) void columnStripAvx512(const Plane &p,
                                                          const ImageEffects::GaussCoefficients &c, int x0,
                                                          float *strip, float *packed)
{
    columnStripBody<true, kWideLanes, kWideStripVectors>(p, c, x0, strip, packed);
}
#endif

// A build's two passes and the shapes they work in.
struct Kernels
{
    RowBand row;
    ColumnStrip column;
    int rowsPerBand;
    int stripFloats;
};

constexpr Kernels kWideShape{nullptr, nullptr, kWideLanes *kWideRowGroups, kWideLanes *kWideStripVectors};

std::atomic<int> vectorLimit{0};

Kernels kernels()
{
    Kernels wide = kWideShape;
#ifdef GAUSS_WIDE_VECTORS
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    const int limit = vectorLimit.load(std::memory_order_relaxed);
    if (avx512 && limit == 0) {
        wide.row = rowBandAvx512;
        wide.column = columnStripAvx512;
        return wide;
    }
    if (avx2 && limit != 1)
        return {rowBandAvx2, columnStripAvx2, kAvx2Lanes * kAvx2RowGroups, kAvx2Lanes * kAvx2StripVectors};
#endif
    wide.row = rowBandPlain;
    wide.column = columnStripPlain;
    return wide;
}

} // namespace

void effects_detail::setGaussVectorLimit(int limit)
{
    vectorLimit.store(limit, std::memory_order_relaxed);
}

int effects_detail::gaussVectorLimit()
{
    return vectorLimit.load(std::memory_order_relaxed);
}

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
    if (useDirectGauss(sigma))
        return smudgeDirect(image, sigma);
    // gauss_data: one channel of the whole picture as floats.
    float *data = static_cast<float *>(scratch(0, qint64(n) * qint64(sizeof(float))));
    if (!data)
        return false;
    if (!image->bits())
        return fail(Status::OutOfMemory);
    // With a mask the results go to a copy first, and only passing pixels take them.
    QImage fresh;
    uchar *out = image->bits();
    qsizetype outBpl = image->bytesPerLine();
    if (!m_whole_image) {
        out = static_cast<uchar *>(scratch(2, qint64(n) * 4));
        if (!out)
            return false;
        outBpl = qsizetype(W) * 4;
    }
    // One set of line buffers per band running at a time, handed out from a small free list.
    const int slotCount = m_runner.threadCount();
    // Rows: a band's forward results (gauss_row); columns: a strip's forward results (gauss_column)
    // and room to copy the last, narrower strip.
    const Kernels run = kernels();
    const size_t rowFloats = size_t(W) * size_t(run.rowsPerBand);
    const size_t columnFloats = size_t(H) * size_t(run.stripFloats);
    const size_t slotFloats = std::max(rowFloats, 2 * columnFloats);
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
    // A few bands per thread: enough to balance, few enough that line buffers are made rarely.
    auto bandOf = [&](int groups) { return std::max(1, groups / (m_runner.threadCount() * 4)); };
    const int rowGroups = (H + run.rowsPerBand - 1) / run.rowsPerBand;
    const int stripPixels = run.stripFloats;
    const int strips = (W + stripPixels - 1) / stripPixels;
    // Progress counts every pixel once per channel, as three stores over the picture would; with a
    // mask the last count comes from the store below.
    const qint64 total = qint64(n) * (m_whole_image ? 3 : 2);
    qint64 stripsDone = 0, reported = 0;
    const int passes = 3;
    for (int pass = 0; pass < passes; ++pass) {
        // Red, green, blue.
        const int shift = 16 - 8 * pass;
        const quint32 keep = !m_whole_image && pass == 0 ? 0u : ~(0xffu << shift) & 0x00ffffffu;
        const Plane plane{image->constBits(), image->bytesPerLine(), W, H, data, out, outBpl, shift, keep};
        // Rows, a band at a time: load, filter, keep the result in gauss_data.
        m_runner.run(rowGroups, bandOf(rowGroups), qint64(n), [&](int begin, int end) {
            const int slot = takeSlot();
            float *line = lines + slotFloats * size_t(slot);
            for (int g = begin; g < end; ++g)
                run.row(plane, c, g * run.rowsPerBand, line);
            giveSlot(slot);
        });
        // Columns, strip by strip, down and up; the results land in the output as opaque pixels.
        m_runner.run(
            strips, bandOf(strips), qint64(n),
            [&](int begin, int end) {
                const int slot = takeSlot();
                float *strip = lines + slotFloats * size_t(slot);
                for (int s = begin; s < end; ++s)
                    run.column(plane, c, s * stripPixels, strip, strip + columnFloats);
                giveSlot(slot);
            },
            [&](int items) {
                stripsDone += items;
                const qint64 now =
                    std::min(total, stripsDone * stripPixels * H * total / (qint64(n) * passes));
                countVisited(now - reported);
                reported = now;
            });
    }
    blurDone(image, fresh, out, outBpl);
    return true;
}

bool ImageEffects::blurTarget(QImage *image, QImage &fresh, uchar *&out, qsizetype &outBpl)
{
    // The direct convolution reads the source while it writes the result, so the result goes
    // elsewhere: into a fresh picture that then replaces the source, or with a mask into a copy
    // whose passing pixels are taken over.
    const int W = image->width(), H = image->height();
    const qint64 bytes = qint64(W) * H * 4;
    if (!m_whole_image) {
        out = static_cast<uchar *>(scratch(2, bytes));
        outBpl = qsizetype(W) * 4;
        return out != nullptr;
    }
    if (!reserve(bytes))
        return false;
    if (!m_results)
        m_results = std::make_shared<ResultPool>();
    fresh = ResultPool::take(m_results, W, H);
    if (fresh.isNull())
        return fail(Status::OutOfMemory);
    out = fresh.bits();
    outBpl = fresh.bytesPerLine();
    return true;
}

void ImageEffects::blurDone(QImage *image, QImage &fresh, const uchar *out, qsizetype outBpl)
{
    if (m_whole_image) {
        if (fresh.isNull())
            return; // written in place

        fresh.setDotsPerMeterX(image->dotsPerMeterX());
        fresh.setDotsPerMeterY(image->dotsPerMeterY());
        fresh.setOffset(image->offset());
        fresh.setDevicePixelRatio(image->devicePixelRatio());
        fresh.setColorSpace(image->colorSpace());
        for (const QString &key : image->textKeys())
            fresh.setText(key, image->text(key));
        *image = std::move(fresh);
        return;
    }
    // Only where the mask passes; those pixels become opaque (the copy already is).
    visit(image, [&](quint32 *line, int y, int x0, int x1) {
        std::memcpy(line + x0, out + outBpl * y + qsizetype(x0) * 4, size_t(x1 - x0 + 1) * 4);
    });
}

bool ImageEffects::smudgeDirect(QImage *image, int sigma)
{
    const int W = image->width(), H = image->height();
    const size_t n = size_t(W) * size_t(H);
    const DirectGaussKernel k = directGaussKernel(sigma);
    QImage fresh;
    uchar *out;
    qsizetype outBpl;
    if (!blurTarget(image, fresh, out, outBpl))
        return false;
    const uchar *src = image->constBits();
    const qsizetype srcBpl = image->bytesPerLine();
    const size_t lineValues = size_t(W + 2 * k.radius) * 4;
    // Progress counts every pixel once per channel, as three stores over the picture would; with a
    // mask the last count comes from the store below.
    const qint64 total = qint64(n) * (m_whole_image ? 3 : 2);
    qint64 rowsDone = 0, reported = 0;
    const int grain = std::max(1, H / (m_runner.threadCount() * 8));
    m_runner.run(
        H, grain, qint64(n) * (k.radius + 1),
        [&](int begin, int end) {
            std::vector<quint16> line(lineValues);
            directGaussRows(src, srcBpl, out, outBpl, W, H, begin, end, k, line.data());
        },
        [&](int rows) {
            rowsDone += rows;
            const qint64 now = rowsDone * total / H;
            countVisited(now - reported);
            reported = now;
        });
    blurDone(image, fresh, out, outBpl);
    return true;
}

void ImageEffects::releaseResultMemory()
{
    if (m_results)
        m_results->clear(false);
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
