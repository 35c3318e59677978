#include "platform/imagescale.h"

#include "platform/parallelrunner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#if defined(__GNUC__)
#include <immintrin.h>
#endif
#endif

namespace imagescale {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kOne = 1 << kWeightBits;
constexpr int kHalf = 1 << (kWeightBits - 1);

inline uchar clampByte(int v)
{
    return uchar(v < 0 ? 0 : v > 255 ? 255 : v);
}

#if defined(__SSE2__)
// Pairs of adjacent weights packed for a multiply-add of two 16-bit lanes at once, four times over.
struct WeightPair
{
    __m128i v;
};
std::vector<WeightPair> pairWords(const Taps &t)
{
    std::vector<WeightPair> words(t.weights.size() / 2);
    for (size_t i = 0; i < words.size(); ++i)
        words[i].v = _mm_set1_epi32(
            int32_t(uint16_t(t.weights[2 * i]) | (uint32_t(uint16_t(t.weights[2 * i + 1])) << 16)));
    return words;
}

// Channels of two pixels interleaved as 16-bit lanes (c0 of both, c1 of both...) times a weight
// pair: four 32-bit sums, one per channel.
inline __m128i pairSum(__m128i twoPixels, __m128i weights)
{
    const __m128i mixed = _mm_unpacklo_epi8(twoPixels, _mm_srli_si128(twoPixels, 4));
    return _mm_madd_epi16(_mm_unpacklo_epi8(mixed, _mm_setzero_si128()), weights);
}

inline void storePixel(__m128i acc, uchar *dst)
{
    acc = _mm_srai_epi32(acc, kWeightBits);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(acc, acc), _mm_setzero_si128());
    const int32_t out = _mm_cvtsi128_si32(packed);
    std::memcpy(dst, &out, 4);
}

// A fixed window length lets the compiler unroll the taps; Pairs 0 takes the length at run time.
template <int Pairs>
void filterRowFixed(const uchar *src, uchar *dst, int dstW, const int *start, const WeightPair *words,
                    int pairs)
{
    if (Pairs > 0)
        pairs = Pairs;
    const __m128i half = _mm_set1_epi32(kHalf);
    for (int x = 0; x < dstW; ++x) {
        const uchar *p = src + size_t(start[x]) * 4;
        const WeightPair *w = words + size_t(x) * pairs;
        __m128i acc = half;
        int k = 0;
        // Four pixels a load: pixels 0-1 from its low half, 2-3 from its high half.
        for (; k + 2 <= pairs; k += 2) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k * 8));
            acc = _mm_add_epi32(acc, pairSum(v, w[k].v));
            acc = _mm_add_epi32(acc, pairSum(_mm_srli_si128(v, 8), w[k + 1].v));
        }
        if (k < pairs)
            acc = _mm_add_epi32(
                acc, pairSum(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + k * 8)), w[k].v));
        storePixel(acc, dst + size_t(x) * 4);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define IMAGESCALE_DISPATCH 1
// The same with one byte shuffle in place of the shift and two unpacks: four taps cost three
// instructions fewer.
template <int Pairs>
__attribute__((target("ssse3"))) void filterRowShuffled(const uchar *src, uchar *dst, int x0, int dstW,
                                                        const int *start, const WeightPair *words, int pairs)
{
    if (Pairs > 0)
        pairs = Pairs;
    const __m128i half = _mm_set1_epi32(kHalf);
    const __m128i low = _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m128i high = _mm_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    for (int x = x0; x < dstW; ++x) {
        const uchar *p = src + size_t(start[x]) * 4;
        const WeightPair *w = words + size_t(x) * pairs;
        __m128i acc = half;
        int k = 0;
        for (; k + 2 <= pairs; k += 2) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k * 8));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_shuffle_epi8(v, low), w[k].v));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_shuffle_epi8(v, high), w[k + 1].v));
        }
        if (k < pairs) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + k * 8));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_shuffle_epi8(v, low), w[k].v));
        }
        storePixel(acc, dst + size_t(x) * 4);
    }
}

bool hasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Weight pairs for two outputs side by side, as the 256-bit kernel reads them: for outputs 2j
// and 2j + 1 and each pair k, four copies of output 2j's pair word, then four of 2j + 1's.
std::vector<int32_t> widePairWords(const Taps &t)
{
    const int pairs = t.taps / 2;
    const int outputs = int(t.start.size());
    std::vector<int32_t> wide(size_t(outputs / 2) * pairs * 8);
    for (int j = 0; j < outputs / 2; ++j)
        for (int k = 0; k < pairs; ++k)
            for (int half = 0; half < 2; ++half) {
                const int16_t *w = t.weights.data() + size_t(2 * j + half) * t.taps + 2 * k;
                const int32_t word = int32_t(uint16_t(w[0]) | (uint32_t(uint16_t(w[1])) << 16));
                std::fill_n(wide.data() + (size_t(j) * pairs + k) * 8 + half * 4, 4, word);
            }
    return wide;
}

// Two outputs at a time, one in each 128-bit half, each computed exactly as filterRowShuffled
// computes it. Gives the number of outputs done.
template <int Pairs>
__attribute__((target("avx2"))) int filterRowWide(const uchar *src, uchar *dst, int dstW, const int *start,
                                                  const int32_t *wide, int pairs)
{
    if (Pairs > 0)
        pairs = Pairs;
    const __m256i half = _mm256_set1_epi32(kHalf);
    const __m256i low = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1,
                                         1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i high = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1,
                                          12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    int x = 0;
    for (; x + 2 <= dstW; x += 2) {
        const uchar *p0 = src + size_t(start[x]) * 4;
        const uchar *p1 = src + size_t(start[x + 1]) * 4;
        const __m256i *w = reinterpret_cast<const __m256i *>(wide + size_t(x / 2) * pairs * 8);
        __m256i acc = half;
        int k = 0;
        for (; k + 2 <= pairs; k += 2) {
            const __m256i v = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p0 + k * 8))),
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(p1 + k * 8)), 1);
            acc = _mm256_add_epi32(acc,
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(v, low), _mm256_loadu_si256(w + k)));
            acc = _mm256_add_epi32(
                acc, _mm256_madd_epi16(_mm256_shuffle_epi8(v, high), _mm256_loadu_si256(w + k + 1)));
        }
        if (k < pairs) {
            const __m256i v = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p0 + k * 8))),
                _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p1 + k * 8)), 1);
            acc = _mm256_add_epi32(acc,
                                   _mm256_madd_epi16(_mm256_shuffle_epi8(v, low), _mm256_loadu_si256(w + k)));
        }
        acc = _mm256_srai_epi32(acc, kWeightBits);
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(acc, acc), _mm256_setzero_si256());
        const int32_t a = _mm256_extract_epi32(packed, 0);
        const int32_t b = _mm256_extract_epi32(packed, 4);
        std::memcpy(dst + size_t(x) * 4, &a, 4);
        std::memcpy(dst + size_t(x + 1) * 4, &b, 4);
    }
    return x;
}

template <int Pairs>
void filterRowDispatched(const uchar *src, uchar *dst, int dstW, const int *start, const WeightPair *words,
                         const int32_t *wide, int pairs)
{
    const int done = wide ? filterRowWide<Pairs>(src, dst, dstW, start, wide, pairs) : 0;
    filterRowShuffled<Pairs>(src, dst, done, dstW, start, words, pairs);
}
#endif
#endif

// One row filtered along x: every output pixel is the weighted sum of `taps` source pixels.
// The source row must hold start + taps pixels for every output (the caller pads short rows).
#if defined(__SSE2__)
void filterRow(const uchar *src, uchar *dst, int dstW, const Taps &t, const std::vector<WeightPair> &words,
               const int32_t *wide)
{
    const int pairs = t.taps / 2;
    const int *start = t.start.data();
#if defined(IMAGESCALE_DISPATCH)
    if (hasSsse3()) {
        const WeightPair *w = words.data();
        switch (pairs) {
        case 3:
            return filterRowDispatched<3>(src, dst, dstW, start, w, wide, pairs);
        case 4:
            return filterRowDispatched<4>(src, dst, dstW, start, w, wide, pairs);
        case 5:
            return filterRowDispatched<5>(src, dst, dstW, start, w, wide, pairs);
        case 6:
            return filterRowDispatched<6>(src, dst, dstW, start, w, wide, pairs);
        case 7:
            return filterRowDispatched<7>(src, dst, dstW, start, w, wide, pairs);
        case 8:
            return filterRowDispatched<8>(src, dst, dstW, start, w, wide, pairs);
        default:
            return filterRowDispatched<0>(src, dst, dstW, start, w, wide, pairs);
        }
    }
#else
    (void)wide;
#endif
    switch (pairs) {
    case 2:
        return filterRowFixed<2>(src, dst, dstW, start, words.data(), pairs);
    case 3:
        return filterRowFixed<3>(src, dst, dstW, start, words.data(), pairs);
    case 4:
        return filterRowFixed<4>(src, dst, dstW, start, words.data(), pairs);
    case 5:
        return filterRowFixed<5>(src, dst, dstW, start, words.data(), pairs);
    case 6:
        return filterRowFixed<6>(src, dst, dstW, start, words.data(), pairs);
    case 7:
        return filterRowFixed<7>(src, dst, dstW, start, words.data(), pairs);
    case 8:
        return filterRowFixed<8>(src, dst, dstW, start, words.data(), pairs);
    default:
        return filterRowFixed<0>(src, dst, dstW, start, words.data(), pairs);
    }
}
#else
void filterRow(const uchar *src, uchar *dst, int dstW, const Taps &t, const std::vector<int> &,
               const int32_t *)
{
    const int taps = t.taps;
    for (int x = 0; x < dstW; ++x) {
        const uchar *p = src + size_t(t.start[x]) * 4;
        const int16_t *w = t.weights.data() + size_t(x) * taps;
        int acc[4] = {kHalf, kHalf, kHalf, kHalf};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += w[k] * p[k * 4 + c];
        for (int c = 0; c < 4; ++c)
            dst[size_t(x) * 4 + c] = clampByte(acc[c] >> kWeightBits);
    }
}
#endif

#if defined(IMAGESCALE_DISPATCH)
// The vertical filter 32 bytes at a time; each 128-bit half computes exactly what the 16-byte
// loop below does. Gives the number of bytes done.
__attribute__((target("avx2"))) int filterColumnWide(const uchar *const *rows, const int32_t *pairWords,
                                                     int taps, uchar *dst, int bytes)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(kHalf);
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i a0 = half, a1 = half, a2 = half, a3 = half;
        for (int k = 0; k < taps; k += 2) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[k] + i));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[k + 1] + i));
            const __m256i wk = _mm256_set1_epi32(pairWords[k / 2]);
            const __m256i lo = _mm256_unpacklo_epi8(va, vb);
            const __m256i hi = _mm256_unpackhi_epi8(va, vb);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wk));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wk));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wk));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wk));
        }
        a0 = _mm256_srai_epi32(a0, kWeightBits);
        a1 = _mm256_srai_epi32(a1, kWeightBits);
        a2 = _mm256_srai_epi32(a2, kWeightBits);
        a3 = _mm256_srai_epi32(a3, kWeightBits);
        const __m256i out = _mm256_packus_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(a2, a3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), out);
    }
    return i;
}
#endif

// One output row filtered along y from `taps` source rows (bytes of all channels alike).
void filterColumn(const uchar *const *rows, const int16_t *w, int taps, uchar *dst, int bytes)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(kHalf);
    // The weights in pairs, as the multiply-adds take them.
    int32_t words[128];
    const bool fits = taps / 2 <= 128;
    if (fits)
        for (int k = 0; k < taps; k += 2)
            words[k / 2] = int32_t(uint16_t(w[k]) | (uint32_t(uint16_t(w[k + 1])) << 16));
#if defined(IMAGESCALE_DISPATCH)
    if (fits && hasAvx2())
        i = filterColumnWide(rows, words, taps, dst, bytes);
#endif
    for (; i + 16 <= bytes; i += 16) {
        __m128i a0 = half, a1 = half, a2 = half, a3 = half;
        for (int k = 0; k < taps; k += 2) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k + 1] + i));
            const __m128i wk = _mm_set1_epi32(
                fits ? words[k / 2] : int32_t(uint16_t(w[k]) | (uint32_t(uint16_t(w[k + 1])) << 16)));
            const __m128i lo = _mm_unpacklo_epi8(va, vb);
            const __m128i hi = _mm_unpackhi_epi8(va, vb);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wk));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wk));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wk));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wk));
        }
        a0 = _mm_srai_epi32(a0, kWeightBits);
        a1 = _mm_srai_epi32(a1, kWeightBits);
        a2 = _mm_srai_epi32(a2, kWeightBits);
        a3 = _mm_srai_epi32(a3, kWeightBits);
        const __m128i out = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), out);
    }
#endif
    for (; i < bytes; ++i) {
        int acc = kHalf;
        for (int k = 0; k < taps; ++k)
            acc += w[k] * rows[k][i];
        dst[i] = clampByte(acc >> kWeightBits);
    }
}

// A view of 32-bit pixels in memory.
struct Plane
{
    uchar *bits;
    qsizetype stride;
    int width;
    int height;
    uchar *row(int y) const { return bits + y * stride; }
};

void runRows(int count, qint64 work, int threads, const ParallelRunner::Band &band)
{
    if (threads <= 1) {
        band(0, count);
        return;
    }
    ParallelRunner(threads).run(count, std::max(1, count / (threads * 4)), work, band);
}

// Both passes at once, a band of output rows at a time: the rows filtered along x wait in a ring
// of as many rows as the vertical window is long (small enough to stay in the cache) until the
// vertical pass has used them, so no picture-sized middle step is built.
void resample(const Plane &src, const Plane &dst, const Taps &tx, const Taps &ty, int threads)
{
    const bool alongX = src.width != dst.width;
    const bool alongY = src.height != dst.height;
#if defined(__SSE2__)
    const std::vector<WeightPair> words = alongX ? pairWords(tx) : std::vector<WeightPair>();
#if defined(IMAGESCALE_DISPATCH)
    const std::vector<int32_t> wide =
        alongX && hasSsse3() && hasAvx2() ? widePairWords(tx) : std::vector<int32_t>();
#else
    const std::vector<int32_t> wide;
#endif
#else
    const std::vector<int> words;
    const std::vector<int32_t> wide;
#endif
    // A row shorter than the window is read from a copy padded with zeros (their weight is 0).
    const bool pad = alongX && tx.taps > src.width;
    const qint64 work = qint64(dst.width) * (qint64(src.height) * (alongX ? tx.taps : 1) +
                                             qint64(dst.height) * (alongY ? ty.taps : 1));
    runRows(dst.height, work, threads, [&](int begin, int end) {
        std::vector<uchar> padded(pad ? size_t(tx.taps) * 4 : 0, 0);
        const auto filterX = [&](int y, uchar *out) {
            const uchar *row = src.row(y);
            if (pad) {
                std::memcpy(padded.data(), row, size_t(src.width) * 4);
                row = padded.data();
            }
            filterRow(row, out, dst.width, tx, words, wide.empty() ? nullptr : wide.data());
        };
        if (!alongY) {
            for (int y = begin; y < end; ++y)
                filterX(y, dst.row(y));
            return;
        }
        const int ringRows = ty.taps;
        const size_t rowBytes = size_t(dst.width) * 4;
        std::vector<uchar> ring(alongX ? ringRows * rowBytes : 0);
        std::vector<int> held(size_t(ringRows), -1);
        std::vector<const uchar *> rows(size_t(ty.taps));
        for (int y = begin; y < end; ++y) {
            for (int k = 0; k < ty.taps; ++k) {
                // The window's rows are consecutive, so they never share a slot.
                const int r = std::min(ty.start[size_t(y)] + k, src.height - 1);
                if (!alongX) {
                    rows[size_t(k)] = src.row(r);
                    continue;
                }
                const int slot = r % ringRows;
                uchar *line = ring.data() + size_t(slot) * rowBytes;
                if (held[size_t(slot)] != r) {
                    filterX(r, line);
                    held[size_t(slot)] = r;
                }
                rows[size_t(k)] = line;
            }
            filterColumn(rows.data(), ty.weights.data() + size_t(y) * ty.taps, ty.taps, dst.row(y),
                         dst.width * 4);
        }
    });
}

Plane planeOf(QImage &image)
{
    return {image.bits(), image.bytesPerLine(), image.width(), image.height()};
}

// Read only: the passes never write to their source.
Plane planeOf(const QImage &image)
{
    return {const_cast<uchar *>(image.constBits()), image.bytesPerLine(), image.width(), image.height()};
}

} // namespace

double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = kPi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

Taps lanczosTaps(int sourceLength, int targetLength)
{
    Taps t;
    if (sourceLength <= 0 || targetLength <= 0)
        return t;
    const double scale = double(sourceLength) / targetLength;
    // Shrinking stretches the kernel over the source so that it stays a low-pass of the target.
    const double stretch = std::max(1.0, scale);
    const double support = 3.0 * stretch;
    const int span = std::min(sourceLength, int(std::floor(2.0 * support)) + 1);
    t.taps = span + (span & 1);
    t.start.resize(size_t(targetLength));
    t.weights.assign(size_t(targetLength) * t.taps, 0);
    std::vector<double> w(size_t(t.taps));
    for (int i = 0; i < targetLength; ++i) {
        const double center = (i + 0.5) * scale - 0.5;
        const int first = int(std::ceil(center - support));
        const int last = int(std::floor(center + support));
        // Samples beyond the edges count as the edge pixel.
        const int lo = std::clamp(first, 0, sourceLength - 1);
        const int start = std::max(0, std::min(lo, sourceLength - t.taps));
        std::fill(w.begin(), w.end(), 0.0);
        double sum = 0;
        for (int s = first; s <= last; ++s) {
            const double v = lanczos3((s - center) / stretch);
            const int at = std::clamp(s, 0, sourceLength - 1) - start;
            if (at >= 0 && at < t.taps)
                w[size_t(at)] += v;
            sum += v;
        }
        int16_t *out = t.weights.data() + size_t(i) * t.taps;
        int total = 0, biggest = 0;
        for (int k = 0; k < t.taps; ++k) {
            out[k] = int16_t(std::lround(w[size_t(k)] / sum * kOne));
            total += out[k];
            if (out[k] > out[biggest])
                biggest = k;
        }
        // The rounding error goes to the largest weight: flat stays exactly flat.
        out[biggest] = int16_t(out[biggest] + (kOne - total));
        t.start[size_t(i)] = start;
    }
    return t;
}

QImage lanczos(const QImage &image, const QSize &size, int threads)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    const QImage::Format original = image.format();
    QImage src;
    if (original == QImage::Format_RGB32 || original == QImage::Format_ARGB32_Premultiplied)
        src = image;
    else
        src = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    const QImage::Format work = src.format();
    if (src.size() == size) {
        if (original == QImage::Format_ARGB32 || work == original)
            return image;
        return src.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }

    const int sw = src.width(), sh = src.height();
    const int dw = size.width(), dh = size.height();
    const Taps tx = lanczosTaps(sw, dw);
    const Taps ty = lanczosTaps(sh, dh);
    QImage out(size, work);
    if (out.isNull())
        return QImage();
    // Read through the const view: the source may be shared with the caller and must not detach.
    resample(planeOf(qAsConst(src)), planeOf(out), tx, ty, threads);

    if (work == QImage::Format_ARGB32_Premultiplied) {
        // The lobes may overshoot: a premultiplied channel never exceeds its alpha.
        for (int y = 0; y < dh; ++y) {
            QRgb *p = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < dw; ++x) {
                const int a = qAlpha(p[x]);
                p[x] = qRgba(std::min(qRed(p[x]), a), std::min(qGreen(p[x]), a), std::min(qBlue(p[x]), a), a);
            }
        }
        if (original != QImage::Format_ARGB32_Premultiplied)
            out = out.convertToFormat(QImage::Format_ARGB32);
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

namespace {

// The sum of the eight byte lanes of a word, each at most 255.
inline int laneSum(quint64 v)
{
    v = (v & 0x00ff00ff00ff00ffULL) + ((v >> 8) & 0x00ff00ff00ff00ffULL);
    return int((v * 0x0001000100010001ULL) >> 48);
}

// A 1-bit picture reduced by `factor` each way: each output pixel mixes the two colours by how
// many of its factor x factor source pixels have each. Grey when both colours are opaque greys.
QImage countedDown(const QImage &mono, int factor)
{
    const int w = mono.width(), h = mono.height();
    const int ow = (w + factor - 1) / factor, oh = (h + factor - 1) / factor;
    const QRgb c0 = mono.colorCount() > 0 ? mono.color(0) : qRgb(255, 255, 255);
    const QRgb c1 = mono.colorCount() > 1 ? mono.color(1) : qRgb(0, 0, 0);
    const bool grey = qAlpha(c0) == 255 && qAlpha(c1) == 255 && qGray(c0) == qRed(c0) &&
                      qGray(c0) == qBlue(c0) && qRed(c0) == qGreen(c0) && qRed(c1) == qGreen(c1) &&
                      qRed(c1) == qBlue(c1);
    QImage out(ow, oh, grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const bool lsb = mono.format() == QImage::Format_MonoLSB;
    const QRgb p0 = qPremultiply(c0), p1 = qPremultiply(c1);

    // A byte spread to one byte lane per pixel, the leftmost pixel in the lowest lane: the rows of
    // a band are summed a byte at a time into per-column counts, and the columns are given to
    // their boxes once per band.
    quint64 spread[256];
    for (int v = 0; v < 256; ++v) {
        spread[v] = 0;
        for (int i = 0; i < 8; ++i)
            if ((v >> (lsb ? i : 7 - i)) & 1)
                spread[v] |= quint64(1) << (8 * i);
    }
    // Every row splits its bytes among the boxes alike: the pieces (box, lanes of the byte) of
    // byte b are pieces[first[b] .. first[b + 1]).
    struct Piece
    {
        int box;
        quint64 lanes;
    };
    const int bytes = (w + 7) / 8;
    std::vector<Piece> pieces;
    std::vector<int> first(size_t(bytes) + 1);
    for (int b = 0; b < bytes; ++b) {
        first[size_t(b)] = int(pieces.size());
        for (int x = 8 * b, end = std::min(w, 8 * b + 8); x < end; ++x) {
            if (x == 8 * b || pieces.back().box != x / factor)
                pieces.push_back({x / factor, 0});
            pieces.back().lanes |= quint64(0xff) << (8 * (x - 8 * b));
        }
    }
    first[size_t(bytes)] = int(pieces.size());

    std::vector<quint64> columns(size_t(bytes), 0);
    std::vector<int> ones(static_cast<size_t>(ow));
    const auto toBoxes = [&] {
        for (int k = 0; k < bytes; ++k) {
            const quint64 c = columns[size_t(k)];
            if (c == 0)
                continue;
            for (int p = first[size_t(k)], last = first[size_t(k) + 1]; p < last; ++p)
                ones[size_t(pieces[size_t(p)].box)] += laneSum(c & pieces[size_t(p)].lanes);
            columns[size_t(k)] = 0;
        }
    };
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(ones.begin(), ones.end(), 0);
        const int y0 = oy * factor, y1 = std::min(h, y0 + factor);
        for (int y = y0; y < y1; ++y) {
            const uchar *line = mono.constScanLine(y);
            for (int b = 0; b < bytes; b += 8) {
                const int end = std::min(bytes, b + 8);
                if (end - b == 8) {
                    // A page is mostly blank: eight bytes without a set bit at a glance.
                    quint64 word;
                    std::memcpy(&word, line + b, 8);
                    if (word == 0)
                        continue;
                }
                for (int k = b; k < end; ++k)
                    columns[size_t(k)] += spread[line[k]];
            }
            // A lane holds at most 255.
            if ((y - y0) % 255 == 254)
                toBoxes();
        }
        toBoxes();
        uchar *dst = out.scanLine(oy);
        const int rows = y1 - y0;
        for (int ox = 0; ox < ow; ++ox) {
            const int n = rows * (std::min(w, (ox + 1) * factor) - ox * factor);
            const int k = ones[size_t(ox)];
            const auto mix = [n, k](int a, int b) { return (a * (n - k) + b * k + n / 2) / n; };
            if (grey) {
                dst[ox] = uchar(mix(qRed(c0), qRed(c1)));
            } else {
                reinterpret_cast<QRgb *>(dst)[ox] = qRgba(mix(qRed(p0), qRed(p1)), mix(qGreen(p0), qGreen(p1)),
                                                          mix(qBlue(p0), qBlue(p1)), mix(qAlpha(p0), qAlpha(p1)));
            }
        }
    }
    return out;
}

// Half the size each way, every output byte the rounded mean of four: `channels` bytes a pixel.
QImage halved(const QImage &image, int channels)
{
    const int ow = image.width() / 2, oh = image.height() / 2;
    QImage out(ow, oh, image.format());
    if (out.isNull())
        return out;
    for (int y = 0; y < oh; ++y) {
        const uchar *a = image.constScanLine(2 * y);
        const uchar *b = image.constScanLine(2 * y + 1);
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < ow; ++x, a += 2 * channels, b += 2 * channels, dst += channels) {
            for (int c = 0; c < channels; ++c)
                dst[c] = uchar((a[c] + a[c + channels] + b[c] + b[c + channels] + 2) >> 2);
        }
    }
    return out;
}

} // namespace

QImage reduced(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    QImage work = image;
    if (work.format() == QImage::Format_Mono || work.format() == QImage::Format_MonoLSB) {
        const int factor = std::min(work.width() / size.width(), work.height() / size.height());
        if (factor >= 2)
            work = countedDown(work, factor);
    }
    int channels = 0;
    switch (work.format()) {
    case QImage::Format_Grayscale8:
        channels = 1;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        channels = 4;
        break;
    default:
        if (work.width() / 2 >= size.width() && work.height() / 2 >= size.height()) {
            work = work.convertToFormat(work.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
            channels = 4;
        }
        break;
    }
    while (channels > 0 && work.width() / 2 >= size.width() && work.height() / 2 >= size.height()) {
        work = halved(work, channels);
        if (work.isNull())
            return work;
    }
    return work.size() == size ? work : work.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace imagescale
