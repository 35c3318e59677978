// Neighbourhood and block filters: oil painting, bumpy relief, emboss and mosaic.

#include "edit/imageeffects.h"
#include "edit/imageeffects_p.h"

#include <atomic>
#include <cstring>

using namespace effects_detail;

// Four filters whose output depends on surrounding pixels, each run as a lambda that operate calls
// with the picture to change. The lambda returns false when scratch memory or the area setup
// fails. Three of them give visit a callback that rewrites pixels x0 to x1 of one row, both ends
// included; mosaic splits its work into block rows itself, since a block spans several rows.
// Pixels are overwritten in place, so neighbours are read from data taken beforehand: a full copy
// with intensity bins, a grey plane or a row of greys. Mosaic instead totals a block before
// filling it.
QImage *ImageEffects::oilPainting(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    const int radius = opt(option, 1);
    return operate(item_rect, path, option, radius > 0, true, [&](QImage *image_write) {
        const int W = image_write->width(), H = image_write->height();
        const size_t n = size_t(W) * size_t(H);
        // The neighbourhood is read from the untouched picture: its pixels and their intensity bins.
        const QImage source = scratchCopy(1, *image_write);
        quint8 *bin = source.isNull() ? nullptr : static_cast<quint8 *>(scratch(2, qint64(n)));
        if (!bin)
            return false;
        const qint64 levels = opt(option, 2);
        // Highest bin the search must reach. A white pixel lands exactly on bin `levels`, or on
        // 255 when levels is larger, so no filled bin lies above this one.
        const int topBin = int(std::clamp<qint64>(levels, 0, 255));
        const uchar *sbits = source.constBits();
        const qsizetype sbpl = source.bytesPerLine();
        forRows(0, H - 1, W, [&](int y0, int y1) {
            for (int y = y0; y <= y1; ++y) {
                const quint32 *line = reinterpret_cast<const quint32 *>(sbits + sbpl * y);
                for (int x = 0; x < W; ++x) {
                    const quint32 p = line[x];
                    // Mean brightness scaled to 0..levels: with levels 20, a mean of 128 gives
                    // 10.04 and so bin 10.
                    const double b = ((red(p) + green(p) + blue(p)) / 3.0) * double(levels) / 255;
                    // Bins outside 0..255 would index past the tables.
                    bin[size_t(y) * W + x] = quint8(b <= 0 ? 0 : b >= 255 ? 255 : int(b));
                }
            }
        });

        visit(
            image_write,
            [&](quint32 *line, int y, int x0, int x1) {
                int count[256] = {};
                qint64 sum[3][256] = {};
                std::vector<const quint32 *> rows(size_t(2 * radius + 1));
                std::vector<const quint8 *> binRows(rows.size());
                // Rows beyond the top or bottom repeat the edge row, so the window has 2 * radius
                // + 1 rows everywhere.
                for (int dy = -radius; dy <= radius; ++dy) {
                    const int yy = std::clamp(y + dy, 0, H - 1);
                    rows[size_t(dy + radius)] = reinterpret_cast<const quint32 *>(sbits + sbpl * yy);
                    binRows[size_t(dy + radius)] = bin + size_t(yy) * W;
                }
                // Adds (sign 1) or removes (sign -1) one window column in the histogram and colour
                // sums. Clamping cx the same way both times makes a removal cancel exactly what
                // was added, even where the edge column is counted repeatedly.
                auto column = [&](int cx, int sign) {
                    cx = std::clamp(cx, 0, W - 1);
                    for (size_t k = 0; k < rows.size(); ++k) {
                        const quint32 p = rows[k][cx];
                        const int b = binRows[k][cx];
                        count[b] += sign;
                        sum[0][b] += sign * red(p);
                        sum[1][b] += sign * green(p);
                        sum[2][b] += sign * blue(p);
                    }
                };
                for (int dx = -radius; dx <= radius; ++dx)
                    column(x0 + dx, 1);
                for (int x = x0; x <= x1; ++x) {
                    if (x > x0) {
                        // Slides the window instead of rebuilding it: with radius 2, moving to x =
                        // 10 drops column 7 and adds column 12.
                        column(x - 1 - radius, -1);
                        column(x + radius, 1);
                    }
                    // The fullest bin wins, and a tie goes to the darker one because the
                    // comparison is strict.
                    int best = 0;
                    for (int b = 1; b <= topBin; ++b)
                        if (count[b] > count[best])
                            best = b;
                    // Never zero: the window always holds (2 * radius + 1) squared samples, all in
                    // bins 0..topBin.
                    const int c = count[best];
                    line[x] = argb(255, int(sum[0][best] / c), int(sum[1][best] / c), int(sum[2][best] / c));
                }
            },
            true);
        return true;
    });
}

// Lights the picture along a diagonal: each pixel keeps its hue and saturation, while its HSV
// value is replaced by the grey difference between its lower-right and upper-left neighbours.
QImage *ImageEffects::bumpy(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    const int radius = opt(option, 1);
    return operate(item_rect, path, option, radius > 0, true, [&](QImage *image_write) {
        const int W = image_write->width(), H = image_write->height();
        const size_t n = size_t(W) * size_t(H);
        // Grey values of the untouched picture; each pixel's own colour is read before it is written.
        quint8 *g = static_cast<quint8 *>(scratch(1, qint64(n)));
        if (!g)
            return false;
        greyPlane(*image_write, g, 1);
        const qint64 s = opt(option, 2);
        visit(
            image_write,
            [&](quint32 *line, int y, int x0, int x1) {
                const int ya = std::max(y - radius, 0), yb = std::min(y + radius, H - 1);
                const quint8 *r0 = g + size_t(ya) * W, *r = g + size_t(y) * W, *r1 = g + size_t(yb) * W;
                const QtHsv &hsv = QtHsv::get();
                // Neighbours often share a colour; its hue and saturation are then reused.
                quint32 last = 0xffffffffu;
                // `last` starts with high bits that a masked colour never has, so the first bright
                // pixel of a span always fills h and sat.
                int h = -1, sat = 0;
                for (int x = x0; x <= x1; ++x) {
                    const int xa = std::max(x - radius, 0), xb = std::min(x + radius, W - 1);
                    // Flat areas cancel out to 128. With s = 1, three neighbours of 120 against
                    // three of 100 give 128 + 60 = 188.
                    const int w = clamp255(128 + s * (r[xb] + r1[x] + r1[xb] - r0[xa] - r0[x] - r[xa]));
                    const quint32 p = line[x];
                    if (red(p) > 10 || green(p) > 10 || blue(p) > 10) {
                        if ((p & 0xffffffu) != last) {
                            last = p & 0xffffffu;
                            hsv.hueSat(p, h, sat);
                        }
                        line[x] = hsv.fromHsv(h, sat, w);
                    } else {
                        // Near-black pixels, with every channel at most 10, keep their colour and
                        // only become opaque.
                        line[x] = p | 0xff000000u;
                    }
                }
            },
            true);
        return true;
    });
}

// Turns each pixel into a grey level showing how much brightness changes `offset` pixels to its
// right; no change gives 128.
QImage *ImageEffects::emboss(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    const int offset = opt(option, 1);
    return operate(item_rect, path, option, offset >= 1, true, [&](QImage *image_write) {
        const int W = image_write->width();
        const qint64 s = opt(option, 2);
        // The relief only looks along its own row, so a copy of that row is all the history needed.
        visit(image_write, [&](quint32 *line, int, int x0, int x1) {
            // Greys are needed past the span's end, up to `offset` further but not beyond the row.
            const int last = std::min(W - 1, x1 + offset);
            std::vector<quint8> g(size_t(last - x0 + 1));
            for (int x = x0; x <= last; ++x)
                g[size_t(x - x0)] = quint8(grey(line[x]));
            for (int x = x0; x <= x1; ++x) {
                // With s = 2 and greys 100 here and 130 ahead, f is 2 * 30 + 128 = 188. Near the
                // right edge the last column stands in for the pixel ahead.
                const qint64 f = s * (g[size_t(std::min(x + offset, W - 1) - x0)] - g[size_t(x - x0)]) + 128;
                line[x] = f < 0 ? 0xff000000u : f > 254 ? 0xffffffffu : argb(255, int(f), int(f), int(f));
            }
        });
        return true;
    });
}

// Replaces square blocks by their shifted average colour, on a grid anchored at the top-left
// corner of the apply rectangle rather than of the picture.
QImage *ImageEffects::mosaic(const QRect &item_rect, const QPainterPath &path, const Options &option)
{
    const int size = opt(option, 1);
    return operate(item_rect, path, option, true, false, [&](QImage *image_write) {
        const int W = image_write->width(), H = image_write->height();
        // Blocks of one pixel, or larger than half the picture's width or height, leave the
        // picture unchanged and still count as success.
        if (size <= 1 || size > W / 2 || size > H / 2)
            return true;
        if (!setApplyRect(image_write, item_rect, path, option))
            return false;
        const QRect r = m_applyRect;
        if (r.width() <= 0 || r.height() <= 0)
            return true;
        // Progress is measured in blocks here: a 400 x 200 area with size 10 gives 410 * 210 *
        // 0.01 / 100, cut to 8 blocks per percent.
        pixels_per_percent = int((r.width() + size) * 0.01 * (r.height() + size) / (qint64(size) * size));
        const qint64 shift = opt(option, 2);
        uchar *bits = image_write->bits();
        const qsizetype bpl = image_write->bytesPerLine();
        // Block rows start one block above the visited area; those above the picture are skipped.
        const int firstRow = r.top() - size;
        // For rows 0..99 and size 10, firstRow is -10 and this gives 11, of which the first is
        // skipped.
        const int blockRows = (r.bottom() - firstRow) / size + 1;
        const int blockCols = (r.right() - (r.left() - size)) / size + 1;
        m_runner.run(
            blockRows, 1, qint64(r.width()) * r.height(),
            [&](int begin, int end) {
                std::vector<Span> spans;
                for (int br = begin; br < end; ++br) {
                    const int by = firstRow + br * size;
                    if (by < 0)
                        continue;
                    // Blocks at the bottom and right edges are cut short, and the average divides
                    // by their real pixel count.
                    const int ey = std::min(by + size, H) - 1;
                    for (int bc = 0; bc < blockCols; ++bc) {
                        const int bx = r.left() - size + bc * size;
                        if (bx < 0)
                            continue;
                        const int ex = std::min(bx + size, W) - 1;
                        qint64 sr = 0, sg = 0, sb = 0;
                        for (int y = by; y <= ey; ++y) {
                            const quint32 *line = reinterpret_cast<const quint32 *>(bits + bpl * y);
                            for (int x = bx; x <= ex; ++x) {
                                sr += red(line[x]);
                                sg += green(line[x]);
                                sb += blue(line[x]);
                            }
                        }
                        const qint64 count = qint64(ey - by + 1) * (ex - bx + 1);
                        // The channels shift by different amounts: an average of 100 everywhere
                        // with shift 5 becomes 105, 115, 110.
                        const quint32 colour =
                            argb(255, clamp255(sr / count + shift), clamp255(sg / count + 3 * shift),
                                 clamp255(sb / count + 2 * shift));
                        for (int y = by; y <= ey; ++y) {
                            quint32 *line = reinterpret_cast<quint32 *>(bits + bpl * y);
                            // The average covers the whole block, but only the spans the mask
                            // returns are painted.
                            m_mask.spans(y, bx, ex, spans);
                            for (const Span &s : spans)
                                std::fill(line + s.x0, line + s.x1 + 1, colour);
                        }
                    }
                }
            },
            [&](int rows) { countVisited(qint64(rows) * blockCols); });
        return true;
    });
}
