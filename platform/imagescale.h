#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// High-quality resampling of 32-bit pictures: a separable windowed sinc (Lanczos, three lobes),
// widened by the reduction factor when shrinking so that fine detail does not alias, in 8-bit
// fixed point with SSE2 where the machine has it. Sharper than the toolkit's smooth scaling,
// which averages boxes when shrinking and blends two pixels when enlarging.
namespace imagescale {

// Source positions and weights of one axis: output i takes `taps` source samples from start[i]
// on, weighted by weights[i * taps ...] (14 fractional bits, summing to exactly 1 << 14, so that
// a flat area stays flat). `taps` is even; samples past the source's end carry weight 0.
struct Taps
{
    int taps = 0;
    std::vector<int> start;
    std::vector<int16_t> weights;
};
constexpr int kWeightBits = 14;
Taps lanczosTaps(int sourceLength, int targetLength);

// The Lanczos-3 kernel, 0 outside (-3, 3).
double lanczos3(double x);

// `image` resampled to exactly `size` (the aspect is not kept). RGB32 stays RGB32, ARGB32 and
// ARGB32_Premultiplied keep their format (filtered premultiplied, so transparent pixels lend no
// colour); other formats come back as RGB32, or ARGB32 when they have alpha. A null picture or
// an empty size gives a null picture. `threads` above 1 splits the rows among that many threads.
QImage lanczos(const QImage &image, const QSize &size, int threads = 1);

// `image` brought down to `size` cheaply, for pictures a reader could not decode small: a 1-bit
// picture goes straight to a grey (or colour) copy a whole number of times smaller by counting
// its pixels, others are halved by averaging 2 x 2 pixels while they stay at least `size`, and
// only the last step is the toolkit's smooth scaling. A null picture or an empty size gives a
// null picture; a picture already no larger than `size` is smoothly scaled alone.
QImage reduced(const QImage &image, const QSize &size);

} // namespace imagescale
