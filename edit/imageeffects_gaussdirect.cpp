// The Gaussian of small sigmas as a direct separable convolution: columns first, straight from the
// 8-bit picture into one line of 16-bit values, then along that line into the output. Short
// kernels make this far cheaper than the recursive filter, whose cost does not fall with sigma.
//
// Fixed point: a level p enters as p << 8 and every value stays in 8.8 bits; weights are
// fractions of 65536 and each product keeps its upper half (truncated). The kernel is symmetric, so
// the two taps k apart are averaged first and multiplied once with twice their weight. Every build
// (scalar, SSE2, AVX2) does exactly this arithmetic and gives the same bits.

#include "edit/imageeffects_p.h"

#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define GAUSS_DIRECT_X86
#include <immintrin.h>
#endif

namespace effects_detail {

namespace {

std::atomic<bool> recursiveOnly{false};

// Four sigmas each side: what lies beyond is below a hundredth of a level.
constexpr int kRadiusPerSigma = 4;
constexpr int kMaxRadius = kRadiusPerSigma * kDirectGaussMaxSigma;

inline quint32 mulHigh(quint32 a, quint32 w)
{
    return (a * w) >> 16;
}

// One line of column sums for bytes [from, bytes) of the rows, rows[r] being the middle one.
void columnsScalar(const uchar *const *rows, int from, int bytes, const DirectGaussKernel &k, quint16 *out)
{
    const int r = k.radius;
    for (int j = from; j < bytes; ++j) {
        quint32 acc = k.bias + mulHigh(quint32(rows[r][j]) << 8, k.centre);
        for (int t = 1; t <= r; ++t) {
            const quint32 a = quint32(rows[r - t][j]) << 8, b = quint32(rows[r + t][j]) << 8;
            acc += mulHigh((a + b + 1) >> 1, k.pair[size_t(t - 1)]);
        }
        out[j] = quint16(acc);
    }
}

// Output bytes [from, bytes) of one row from a line of column sums padded by r pixels each side.
void rowScalar(const quint16 *line, int from, int bytes, const DirectGaussKernel &k, uchar *out)
{
    const int r = k.radius;
    const quint16 *mid = line + 4 * r;
    for (int j = from; j < bytes; ++j) {
        quint32 acc = k.bias + mulHigh(mid[j], k.centre);
        for (int t = 1; t <= r; ++t)
            acc += mulHigh((quint32(mid[j - 4 * t]) + mid[j + 4 * t] + 1) >> 1, k.pair[size_t(t - 1)]);
        // Every fourth byte is alpha, which the blur makes opaque.
        out[j] = (j & 3) == 3 ? 0xff : uchar(acc >> 8);
    }
}

#ifdef GAUSS_DIRECT_X86

void columnsSse2(const uchar *const *rows, int bytes, const DirectGaussKernel &k, quint16 *out)
{
    const int r = k.radius;
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(short(k.bias));
    const __m128i centre = _mm_set1_epi16(short(k.centre));
    __m128i weight[kMaxRadius + 1];
    for (int t = 1; t <= r; ++t)
        weight[t] = _mm_set1_epi16(short(k.pair[size_t(t - 1)]));
    int j = 0;
    for (; j + 16 <= bytes; j += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r] + j));
        __m128i lo = _mm_add_epi16(bias, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, x), centre));
        __m128i hi = _mm_add_epi16(bias, _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, x), centre));
        for (int t = 1; t <= r; ++t) {
            const __m128i w = weight[t];
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r - t] + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r + t] + j));
            lo = _mm_add_epi16(
                lo,
                _mm_mulhi_epu16(_mm_avg_epu16(_mm_unpacklo_epi8(zero, a), _mm_unpacklo_epi8(zero, b)), w));
            hi = _mm_add_epi16(
                hi,
                _mm_mulhi_epu16(_mm_avg_epu16(_mm_unpackhi_epi8(zero, a), _mm_unpackhi_epi8(zero, b)), w));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + j), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + j + 8), hi);
    }
    columnsScalar(rows, j, bytes, k, out);
}

void rowSse2(const quint16 *line, int bytes, const DirectGaussKernel &k, uchar *out)
{
    const int r = k.radius;
    const quint16 *mid = line + 4 * r;
    const __m128i bias = _mm_set1_epi16(short(k.bias)), centre = _mm_set1_epi16(short(k.centre));
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    __m128i weight[kMaxRadius + 1];
    for (int t = 1; t <= r; ++t)
        weight[t] = _mm_set1_epi16(short(k.pair[size_t(t - 1)]));
    int j = 0;
    for (; j + 16 <= bytes; j += 16) {
        __m128i acc[2];
        for (int h = 0; h < 2; ++h) {
            const quint16 *at = mid + j + 8 * h;
            __m128i s = _mm_add_epi16(
                bias, _mm_mulhi_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), centre));
            for (int t = 1; t <= r; ++t) {
                const __m128i w = weight[t];
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at - 4 * t));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 4 * t));
                s = _mm_add_epi16(s, _mm_mulhi_epu16(_mm_avg_epu16(a, b), w));
            }
            acc[h] = _mm_srli_epi16(s, 8);
        }
        const __m128i px = _mm_or_si128(_mm_packus_epi16(acc[0], acc[1]), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + j), px);
    }
    rowScalar(line, j, bytes, k, out);
}

__attribute__((target("avx2"))) void columnsAvx2(const uchar *const *rows, int bytes,
                                                 const DirectGaussKernel &k, quint16 *out)
{
    const int r = k.radius;
    const __m256i zero = _mm256_setzero_si256(), bias = _mm256_set1_epi16(short(k.bias));
    const __m256i centre = _mm256_set1_epi16(short(k.centre));
    __m256i weight[kMaxRadius + 1];
    for (int t = 1; t <= r; ++t)
        weight[t] = _mm256_set1_epi16(short(k.pair[size_t(t - 1)]));
    int j = 0;
    for (; j + 32 <= bytes; j += 32) {
        // Unpacking works within each half of the register; the sums are put in order at the end.
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r] + j));
        __m256i lo = _mm256_add_epi16(bias, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, x), centre));
        __m256i hi = _mm256_add_epi16(bias, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, x), centre));
        for (int t = 1; t <= r; ++t) {
            const __m256i w = weight[t];
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r - t] + j));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[r + t] + j));
            lo = _mm256_add_epi16(
                lo, _mm256_mulhi_epu16(
                        _mm256_avg_epu16(_mm256_unpacklo_epi8(zero, a), _mm256_unpacklo_epi8(zero, b)), w));
            hi = _mm256_add_epi16(
                hi, _mm256_mulhi_epu16(
                        _mm256_avg_epu16(_mm256_unpackhi_epi8(zero, a), _mm256_unpackhi_epi8(zero, b)), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + j), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + j + 16),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    columnsScalar(rows, j, bytes, k, out);
}

__attribute__((target("avx2"))) void rowAvx2(const quint16 *line, int bytes, const DirectGaussKernel &k,
                                             uchar *out)
{
    const int r = k.radius;
    const quint16 *mid = line + 4 * r;
    const __m256i bias = _mm256_set1_epi16(short(k.bias)), centre = _mm256_set1_epi16(short(k.centre));
    const __m256i opaque = _mm256_set1_epi32(int(0xff000000u));
    __m256i weight[kMaxRadius + 1];
    for (int t = 1; t <= r; ++t)
        weight[t] = _mm256_set1_epi16(short(k.pair[size_t(t - 1)]));
    int j = 0;
    for (; j + 32 <= bytes; j += 32) {
        __m256i acc[2];
        for (int h = 0; h < 2; ++h) {
            const quint16 *at = mid + j + 16 * h;
            __m256i s = _mm256_add_epi16(
                bias, _mm256_mulhi_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), centre));
            for (int t = 1; t <= r; ++t) {
                const __m256i w = weight[t];
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at - 4 * t));
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 4 * t));
                s = _mm256_add_epi16(s, _mm256_mulhi_epu16(_mm256_avg_epu16(a, b), w));
            }
            acc[h] = _mm256_srli_epi16(s, 8);
        }
        // Packing also works per half: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(acc[0], acc[1]), 0xd8);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + j), _mm256_or_si256(packed, opaque));
    }
    rowScalar(line, j, bytes, k, out);
}

#endif

using Columns = void (*)(const uchar *const *, int, const DirectGaussKernel &, quint16 *);
using Row = void (*)(const quint16 *, int, const DirectGaussKernel &, uchar *);

void columnsPlain(const uchar *const *rows, int bytes, const DirectGaussKernel &k, quint16 *out)
{
    columnsScalar(rows, 0, bytes, k, out);
}
void rowPlain(const quint16 *line, int bytes, const DirectGaussKernel &k, uchar *out)
{
    rowScalar(line, 0, bytes, k, out);
}

} // namespace

void setGaussRecursiveOnly(bool on)
{
    recursiveOnly.store(on, std::memory_order_relaxed);
}

bool useDirectGauss(int sigma)
{
    return sigma >= 1 && sigma <= kDirectGaussMaxSigma && !recursiveOnly.load(std::memory_order_relaxed);
}

struct ResultPool::Block
{
    std::shared_ptr<ResultPool> pool;
    std::unique_ptr<quint64[]> data;
    size_t bytes;
};

QImage ResultPool::take(const std::shared_ptr<ResultPool> &pool, int W, int H)
{
    const size_t bytes = size_t(W) * size_t(H) * 4;
    auto block = std::make_unique<Block>();
    block->pool = pool;
    {
        std::lock_guard<std::mutex> lock(pool->m_mutex);
        if (pool->m_spare && pool->m_spareBytes >= bytes) {
            block->data = std::move(pool->m_spare);
            block->bytes = pool->m_spareBytes;
            pool->m_spareBytes = 0;
        }
    }
    if (!block->data) {
        // Large pages, but none made present here: the workers take them as they write, side by
        // side, which costs less than one thread making them all present first.
        block->data.reset(new (std::nothrow) quint64[(bytes + 7) / 8]);
        if (!block->data)
            return QImage();
        adviseLargePages(block->data.get(), bytes);
        block->bytes = bytes;
    }
    uchar *data = reinterpret_cast<uchar *>(block->data.get());
    QImage image(data, W, H, qsizetype(W) * 4, QImage::Format_ARGB32, &ResultPool::giveBack, block.get());
    if (image.isNull())
        return QImage();
    block.release();
    return image;
}

void ResultPool::giveBack(void *info)
{
    std::unique_ptr<Block> block(static_cast<Block *>(info));
    {
        ResultPool &pool = *block->pool;
        std::lock_guard<std::mutex> lock(pool.m_mutex);
        // One block is kept, the larger.
        if (!pool.m_closed && block->bytes > pool.m_spareBytes) {
            pool.m_spare = std::move(block->data);
            pool.m_spareBytes = block->bytes;
        }
    }
    // Anything not kept goes with the block after the lock, and the pool too when this was the
    // last picture to hold it.
}

void ResultPool::clear(bool close)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spare.reset();
    m_spareBytes = 0;
    m_closed = m_closed || close;
}

DirectGaussKernel directGaussKernel(int sigma)
{
    DirectGaussKernel k;
    k.radius = kRadiusPerSigma * std::clamp(sigma, 1, kDirectGaussMaxSigma);
    std::vector<double> g(size_t(k.radius) + 1);
    double total = 0;
    for (int t = 0; t <= k.radius; ++t) {
        g[size_t(t)] = std::exp(-double(t) * t / (2.0 * sigma * sigma));
        total += t ? 2 * g[size_t(t)] : g[0];
    }
    // Rounded weights; the middle one takes what is left, so that a flat area keeps its level.
    quint32 sides = 0;
    for (int t = 1; t <= k.radius; ++t) {
        const quint32 w = quint32(std::lround(65536.0 * g[size_t(t)] / total));
        k.pair.push_back(quint16(2 * w));
        sides += 2 * w;
    }
    k.centre = 65536 - sides;
    // Each of the radius + 1 products loses half a unit on average.
    k.bias = quint32(k.radius + 1) / 2;
    return k;
}

void directGaussRows(const uchar *src, qsizetype srcBpl, uchar *dst, qsizetype dstBpl, int W, int H, int y0,
                     int y1, const DirectGaussKernel &k, quint16 *line)
{
    Columns columns = columnsPlain;
    Row row = rowPlain;
#ifdef GAUSS_DIRECT_X86
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    columns = columnsSse2;
    row = rowSse2;
    if (avx2 && gaussVectorLimit() != 1) {
        columns = columnsAvx2;
        row = rowAvx2;
    }
#endif
    const int r = k.radius;
    const int bytes = 4 * W;
    std::vector<const uchar *> rows(size_t(2 * r + 1));
    quint16 *mid = line + 4 * r;
    for (int y = y0; y < y1; ++y) {
        // Rows past the picture's edges repeat its edge rows, columns its edge columns.
        for (int t = -r; t <= r; ++t)
            rows[size_t(t + r)] = src + srcBpl * std::clamp(y + t, 0, H - 1);
        columns(rows.data(), bytes, k, mid);
        for (int t = 1; t <= r; ++t) {
            std::memcpy(mid - 4 * t, mid, 4 * sizeof(quint16));
            std::memcpy(mid + bytes + 4 * (t - 1), mid + bytes - 4, 4 * sizeof(quint16));
        }
        row(line, bytes, k, dst + dstBpl * y);
    }
}

} // namespace effects_detail
