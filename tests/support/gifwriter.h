#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QVector>

// Writes small animated GIF files for tests and benchmarks (Qt reads GIF but cannot write it).
// Pixels are stored as plain LZW literals: a clear code after every two keeps the code width at
// three bits, so no dictionary is needed.
namespace gifwriter {

struct Frame
{
    QRect rect;   // where the frame lies on the canvas
    char index;   // colour 0..3 of the whole frame rectangle
    int delay_cs; // delay in hundredths of a second
};

inline void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

inline QByteArray lzwLiterals(char index, qint64 count)
{
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    auto code = [&](int c) {
        acc |= quint32(c) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xff));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (qint64 i = 0; i < count; ++i) {
        if (i % 2 == 0)
            code(4); // clear
        code(index);
    }
    code(5); // end of information
    if (bits > 0)
        data.append(char(acc & 0xff));
    return data;
}

inline QByteArray make(const QSize &canvas, const QVector<QRgb> &palette, const QVector<Frame> &frames)
{
    QByteArray out("GIF89a");
    put16(out, canvas.width());
    put16(out, canvas.height());
    out.append(char(0x91)); // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb c = palette.value(i);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (frames.size() > 1)
        out.append(QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (const Frame &f : frames) {
        out.append(QByteArray("\x21\xf9\x04\x04", 4)); // keep the previous frame
        put16(out, f.delay_cs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2c));
        put16(out, f.rect.x());
        put16(out, f.rect.y());
        put16(out, f.rect.width());
        put16(out, f.rect.height());
        out.append(char(0));
        out.append(char(2)); // minimum code size
        const QByteArray data = lzwLiterals(f.index, qint64(f.rect.width()) * f.rect.height());
        for (int pos = 0; pos < data.size(); pos += 255) {
            const int n = qMin(255, data.size() - pos);
            out.append(char(n));
            out.append(data.constData() + pos, n);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

// n frames on a canvas: the first fills it with colour 0, each further one paints a small
// square of colour 1 at the next place, so a frame's content tells its number.
inline QByteArray counting(const QSize &canvas, int n, int square = 10)
{
    QVector<Frame> frames;
    frames.append({QRect(QPoint(0, 0), canvas), 0, 5});
    const int perRow = qMax(1, canvas.width() / square);
    for (int i = 1; i < n; ++i) {
        const int k = i - 1;
        frames.append({QRect((k % perRow) * square, (k / perRow) * square % qMax(square, canvas.height()),
                             square, square),
                       1, 5});
    }
    return make(canvas, {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)}, frames);
}

inline QPoint countingSquare(const QSize &canvas, int frame, int square = 10)
{
    const int perRow = qMax(1, canvas.width() / square);
    const int k = frame - 1;
    return QPoint((k % perRow) * square + square / 2,
                  (k / perRow) * square % qMax(square, canvas.height()) + square / 2);
}

} // namespace gifwriter
