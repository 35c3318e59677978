// The colour operations of batch convert's effects, also used by printing (setBCG).

#include "convert/imagecomposer.h"

#include "platform/logging.h"
#include "platform/parallelrunner.h"

#include <QColor>
#include <QVector>

#include <array>
#include <cmath>
#include <vector>

namespace {

// Doubles as the null guard of the effects below, so they may read the picture right after it;
// other formats, such as RGB888, fail here and the caller returns without touching them.
bool is32bit(const QImage *image)
{
    return image && !image->isNull() &&
           (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32);
}

int clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Below 0 gives 0, 255 or more gives 255, else the value cut toward zero.
int cut255(double v)
{
    // The range is tested before the cast, because converting a double that does not fit into an
    // int is undefined.
    return v < 0 ? 0 : v >= 255 ? 255 : int(v);
}

// Rows per band. histogram() also divides by it to find a band's slot, so the runner and that
// division must use the same value.
constexpr int kRowGrain = 16;

// Runs row(line, width) over every row of a 32-bit picture, bands of rows on worker threads.
template <typename Row> void forEachRow(QImage *image, const Row &row)
{
    uchar *bits = image->bits(); // detaches here, on the calling thread
    // Held as qsizetype so that y * stride is not computed in int, which a very large picture
    // could overflow.
    const qsizetype stride = image->bytesPerLine();
    const int w = image->width();
    const int h = image->height();
    ParallelRunner().run(h, kRowGrain, qint64(w) * h, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            row(reinterpret_cast<QRgb *>(bits + y * stride), w);
    });
}

// Per-band histograms of 256 bins for `channels` channels, summed in band order.
template <int channels, typename Bin>
std::array<std::array<qint64, 256>, channels> histogram(const QImage *image, const Bin &bin)
{
    // constBits() does not detach, so counting makes no copy of shared pixels.
    const uchar *bits = image->constBits();
    const qsizetype stride = image->bytesPerLine();
    const int w = image->width();
    const int h = image->height();
    // Rounded up so that a short last band gets a slot too: 40 rows give (40 + 15) / 16 = 3 bands,
    // starting at rows 0, 16 and 32.
    const int bands = (h + kRowGrain - 1) / kRowGrain;
    std::vector<std::array<std::array<qint64, 256>, channels>> parts(size_t(qMax(bands, 0)));
    ParallelRunner().run(h, kRowGrain, qint64(w) * h, [&](int begin, int end) {
        // Each band counts into its own slot, so no locking is needed. This relies on begin being
        // a multiple of kRowGrain; two ranges starting within the same 16 rows would share a slot
        // and clear each other's counts.
        auto &part = parts[size_t(begin / kRowGrain)];
        for (auto &c : part)
            c.fill(0);
        for (int y = begin; y < end; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(bits + y * stride);
            for (int x = 0; x < w; ++x)
                bin(line[x], part);
        }
    });
    std::array<std::array<qint64, 256>, channels> sum{};
    for (const auto &part : parts)
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 256; ++i)
                sum[c][i] += part[c][i];
    return sum;
}

} // namespace

// Each level is shifted by brightness, pushed away from or toward 128 by contrast, then raised to
// a gamma exponent. With 20, 50, 0 level 100 becomes 120, lies 8 below the middle and ends at 120
// - 4 = 116; level 200 becomes 220, gains 46 and is clamped to 255.
void ImageComposer::bcgTable(const int params[3], unsigned char table[256])
{
    const int brightness = params[0];
    const int contrast = params[1];
    const int gamma = params[2];
    // Positive gamma is stretched tenfold to give the brightening side more reach: 50 gives g =
    // 500 and an exponent of 100 / 600, while -50 gives 100 / 50 = 2, which darkens.
    const int g = gamma > 0 ? gamma * 10 : gamma;
    for (int i = 0; i < 256; ++i) {
        const int n = i + brightness;
        int base, d;
        if (n < 0) {
            base = 0;
            // A level that brightness drives out of range is treated as sitting on the end it
            // passed, so contrast works on 0 - 128 here and on 255 - 128 below, not on the
            // overshoot.
            d = -128;
        } else if (n >= 255) {
            base = 255;
            d = 127;
        } else {
            base = n;
            d = n - 128;
        }
        const int v = clamp255(int(base + d * contrast / 100.0));
        int out;
        // Gamma -100 would divide by zero below. Under an infinite exponent every fraction below 1
        // goes to 0 and only 1 stays, hence the two values.
        if (g + 100 == 0)
            out = v == 255 ? 255 : 0; // an infinite exponent
        else if (g == 0)
            out = v; // exponent 1, kept exact rather than through pow's rounding
        else
            out = cut255(255.0 * std::pow(v / 255.0, 100.0 / (g + 100)));
        table[i] = static_cast<unsigned char>(out);
    }
}

void ImageComposer::setBCG(QImage *image, const int params[3])
{
    if (!image || image->isNull())
        return;
    unsigned char t[256];
    bcgTable(params, t);

    // In a palette picture the pixels are indexes, so changing the colour table recolours them
    // all. This has to come before the 32-bit check, which would turn such pictures away.
    if (image->colorCount() > 0) {
        QVector<QRgb> colors = image->colorTable();
        for (QRgb &rgb : colors)
            rgb = qRgb(t[qRed(rgb)], t[qGreen(rgb)], t[qBlue(rgb)]);
        image->setColorTable(colors);
        return;
    }
    if (!is32bit(image))
        return;
    if (image->hasAlphaChannel()) {
        qCDebug(lcConvert) << "image_write->hasAlphaChannel()";
        forEachRow(image, [&t](QRgb *line, int w) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(t[qRed(p)], t[qGreen(p)], t[qBlue(p)], t[qAlpha(p)]);
            }
        });
    } else {
        forEachRow(image, [&t](QRgb *line, int w) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = qRgb(t[qRed(p)], t[qGreen(p)], t[qBlue(p)]);
            }
        });
    }
}

void ImageComposer::setHueSaturation(QImage *image, const int params[2])
{
    if (!is32bit(image))
        return;
    const double theta = params[0] * double(3.1415927f) / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double root = 0.5773502691896257;
    // D, P and Q are the entries of the rotation matrix about the grey axis, with root being 1 /
    // sqrt(3). They add up to 1, so greys keep their value apart from rounding. At 0 degrees D is
    // 1 and the others 0; at 120 degrees Q is about 1 and the others about 0, so red moves to
    // green, green to blue and blue to red.
    const double D = c + (1 - c) / 3;
    const double P = (1 - c) / 3 - s * root;
    const double Q = (1 - c) / 3 + s * root;
    // Factor on each channel's distance from the luminance: -100 gives 0 and a grey picture, 0
    // gives 1 and no change, 100 gives 2 and doubles the distance.
    const double k = 1 + params[1] / 100.0;
    // The weighted squares of the luminance, one table per channel: the same doubles per pixel.
    std::array<double, 256> sr, sg, sb;
    for (int i = 0; i < 256; ++i) {
        sr[size_t(i)] = 0.299 * (i * i);
        sg[size_t(i)] = 0.587 * (i * i);
        sb[size_t(i)] = 0.114 * (i * i);
    }
    forEachRow(image, [&](QRgb *line, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            // Clamped before use because r1, g1 and b1 index the 256-entry tables below, and a
            // rotated colour can fall outside the range.
            const int r1 = clamp255(int(D * r + P * g + Q * b));
            const int g1 = clamp255(int(Q * r + D * g + P * b));
            const int b1 = clamp255(int(P * r + Q * g + D * b));
            const double L = std::sqrt(sr[size_t(r1)] + sg[size_t(g1)] + sb[size_t(b1)]);
            line[x] = qRgb(cut255(L + k * (r1 - L)), cut255(L + k * (g1 - L)), cut255(L + k * (b1 - L)));
        }
    });
}

void ImageComposer::improveColor(QImage *image, const int params[1])
{
    if (!is32bit(image) || params[0] <= 0)
        return;
    const auto hist = histogram<3>(image, [](QRgb p, std::array<std::array<qint64, 256>, 3> &h) {
        ++h[0][size_t(qRed(p))];
        ++h[1][size_t(qGreen(p))];
        ++h[2][size_t(qBlue(p))];
    });
    // Number of pixels that may be cut at each end, computed in double so that width times height
    // cannot overflow int. For 1000 x 1000 pixels and a level of 1 it is 10000.
    const double t = params[0] / 100.0 * (double(image->width()) * image->height());
    int low[3] = {0, 0, 0};
    int high[3] = {255, 255, 255};
    for (int c = 0; c < 3; ++c) {
        qint64 sum = 0;
        for (int i = 0; i < 256; ++i) {
            sum += hist[size_t(c)][size_t(i)];
            // The comparison is strict, so the levels below low hold at most t pixels. At 100
            // percent the sum cannot exceed t, and the starting 0 and 255 remain, which map each
            // level to itself.
            if (sum > t) {
                low[c] = i;
                break;
            }
        }
        sum = 0;
        for (int i = 255; i >= 0; --i) {
            sum += hist[size_t(c)][size_t(i)];
            if (sum > t) {
                high[c] = i;
                break;
            }
        }
    }
    std::array<std::array<unsigned char, 256>, 3> map;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            map[size_t(c)][size_t(v)] = static_cast<unsigned char>(
                low[c] < high[c] ? cut255((v - low[c]) * 255.0 / (high[c] - low[c])) : v);
    forEachRow(image, [&map](QRgb *line, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(map[0][size_t(qRed(p))], map[1][size_t(qGreen(p))], map[2][size_t(qBlue(p))]);
        }
    });
}

void ImageComposer::improveBrightness(QImage *image, const int params[1])
{
    if (!is32bit(image) || params[0] <= 0)
        return;
    const auto hist = histogram<1>(image, [](QRgb p, std::array<std::array<qint64, 256>, 1> &h) {
        // The HSV value of a colour is its largest channel, so the histogram needs no full
        // conversion.
        ++h[0][size_t(qMax(qRed(p), qMax(qGreen(p), qBlue(p))))];
    });
    const double t = double(image->width()) * image->height() * params[0] / 100.0;
    // Unlike in improveColor, an end that is not found stays -1; at 100 percent both do, and the
    // low < high test then leaves the picture alone.
    int low = -1, high = -1;
    qint64 sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += hist[0][size_t(i)];
        if (sum > t) {
            low = i;
            break;
        }
    }
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += hist[0][size_t(i)];
        if (sum > t) {
            high = i;
            break;
        }
    }
    qCDebug(lcConvert) << "i_low: " << low << " i_high: " << high;
    if (!(low < high))
        return;
    std::array<int, 256> value;
    for (int v = 0; v < 256; ++v)
        value[size_t(v)] = cut255(double(v - low) / (high - low) * 255);
    forEachRow(image, [&value](QRgb *line, int w) {
        for (int x = 0; x < w; ++x) {
            int h, s, v;
            // Greys come back with hue -1, which fromHsv() accepts, so they stay grey. QColor
            // built from a QRgb ignores alpha, and the result is opaque.
            QColor(line[x]).getHsv(&h, &s, &v);
            line[x] = QColor::fromHsv(h, s, value[size_t(v)]).rgb();
        }
    });
}

void ImageComposer::setSepia(QImage *image)
{
    if (!is32bit(image))
        return;
    // The nine products per level as doubles, summed per pixel in the same order.
    static const double m[3][3] = {{0.393, 0.769, 0.189}, {0.349, 0.686, 0.168}, {0.272, 0.534, 0.131}};
    // Table 3 * row + col holds output channel row's share from input channel col. The first two
    // rows of m add up to more than 1, so bright pixels need cut255: white gives 255, 255 and
    // 0.937 * 255, cut to 238.
    std::array<std::array<double, 256>, 9> prod;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            for (int i = 0; i < 256; ++i)
                prod[size_t(3 * row + col)][size_t(i)] = m[row][col] * i;
    forEachRow(image, [&prod](QRgb *line, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const size_t r = size_t(qRed(p)), g = size_t(qGreen(p)), b = size_t(qBlue(p));
            line[x] = qRgb(cut255(prod[0][r] + prod[1][g] + prod[2][b]),
                           cut255(prod[3][r] + prod[4][g] + prod[5][b]),
                           cut255(prod[6][r] + prod[7][g] + prod[8][b]));
        }
    });
}

void ImageComposer::setNegative(QImage *image)
{
    if (!is32bit(image))
        return;
    forEachRow(image, [](QRgb *line, int w) {
        // The XOR turns each colour byte v into 255 - v and the OR sets alpha to 255: 0x80102030
        // becomes 0xffefdfcf.
        for (int x = 0; x < w; ++x)
            line[x] = (line[x] ^ 0x00ffffffu) | 0xff000000u;
    });
}

void ImageComposer::addChannels(QImage *image, const int offsets[4])
{
    if (!is32bit(image))
        return;
    std::array<std::array<unsigned char, 256>, 4> map;
    // RGB32 pixels keep their opaque top byte: the format has no alpha to change.
    const bool alpha = image->hasAlphaChannel();
    // Clamping happens here once per level, so the pixel loop only looks values up: an offset of
    // 100 takes 200 to 255. For RGB32 offsets[3] has no effect.
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v)
            map[size_t(c)][size_t(v)] =
                static_cast<unsigned char>(c == 3 && !alpha ? 255 : clamp255(v + offsets[c]));
    forEachRow(image, [&map](QRgb *line, int w) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(map[0][size_t(qRed(p))], map[1][size_t(qGreen(p))], map[2][size_t(qBlue(p))],
                            map[3][size_t(qAlpha(p))]);
        }
    });
}
