#pragma once

// Sound pictures of kinds met in the wild that the installed readers handle in part or not at
// all, made byte by byte by the tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QColor>
#include <QSize>
#include <QVector>

#include <zlib.h>

namespace wild {

inline void putLE(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// An 8-bit palette BMP stored top down (a negative height in its header): the top half red, the
// bottom half blue.
inline QByteArray topDownBmp(const QSize &size)
{
    const int stride = (size.width() + 3) / 4 * 4;
    const int palette = 2 * 4;
    const int offset = 14 + 40 + palette;
    QByteArray out("BM");
    putLE(out, quint64(offset + stride * size.height()), 4);
    putLE(out, 0, 4);
    putLE(out, quint64(offset), 4);
    putLE(out, 40, 4);
    putLE(out, quint64(size.width()), 4);
    putLE(out, quint64(quint32(-size.height())), 4);
    putLE(out, 1, 2);
    putLE(out, 8, 2);
    putLE(out, 0, 4); // no compression
    putLE(out, quint64(stride * size.height()), 4);
    putLE(out, 2835, 4);
    putLE(out, 2835, 4);
    putLE(out, 2, 4);
    putLE(out, 0, 4);
    out.append(QByteArray("\x00\x00\xff\x00\xff\x00\x00\x00", 8)); // red, blue (stored B, G, R, 0)
    for (int y = 0; y < size.height(); ++y) {
        QByteArray row(stride, '\0');
        row.fill(y < size.height() / 2 ? '\0' : '\1', size.width());
        row.resize(stride);
        out.append(row);
    }
    return out;
}

// A BMP whose info header has `headerSize` bytes (52 and 56 are Adobe's, 64 OS/2's), with
// `compression`, 24-bit pixels of 4 x 2.
inline QByteArray bmpWithHeader(int headerSize, int compression = 0)
{
    const int stride = 12;
    const int offset = 14 + headerSize;
    QByteArray out("BM");
    putLE(out, quint64(offset + 2 * stride), 4);
    putLE(out, 0, 4);
    putLE(out, quint64(offset), 4);
    QByteArray info;
    putLE(info, quint64(headerSize), 4);
    putLE(info, 4, 4);
    putLE(info, 2, 4);
    putLE(info, 1, 2);
    putLE(info, 24, 2);
    putLE(info, quint64(compression), 4);
    putLE(info, quint64(2 * stride), 4);
    info.append(QByteArray(headerSize - info.size(), '\0'));
    out.append(info);
    out.append(QByteArray(2 * stride, '\x40'));
    return out;
}

// The 128-byte header of a DDS file and a few pixels (4 x 4, 32-bit uncompressed).
inline QByteArray ddsFile()
{
    QByteArray out("DDS ");
    QByteArray h;
    putLE(h, 124, 4);
    putLE(h, 0x1 | 0x2 | 0x4 | 0x1000, 4);
    putLE(h, 4, 4); // height
    putLE(h, 4, 4); // width
    putLE(h, 16, 4);
    h.append(QByteArray(4 + 4 + 44, '\0'));
    putLE(h, 32, 4); // pixel format size
    putLE(h, 0x41, 4); // RGB with alpha
    putLE(h, 0, 4);
    putLE(h, 32, 4);
    putLE(h, 0x00ff0000, 4);
    putLE(h, 0x0000ff00, 4);
    putLE(h, 0x000000ff, 4);
    putLE(h, 0xff000000, 4);
    putLE(h, 0x1000, 4);
    h.append(QByteArray(16, '\0'));
    out.append(h);
    out.append(QByteArray(4 * 4 * 4, '\x7f'));
    return out;
}

// A TGA of 4 x 2 pixels: `type` 1 (palette), 2 (true colour), 3 (grey), 9 to 11 (the same, RLE),
// at `depth` bits a pixel. The pixels are stored as plain runs, which every type's decoder takes.
// Version 2 files end in a footer, version 1 files (most of those in the wild) do not.
inline QByteArray tgaFile(int type, int depth, bool footer = true)
{
    const bool palette = type == 1 || type == 9;
    QByteArray out;
    out.append(char(0));
    out.append(char(palette ? 1 : 0));
    out.append(char(type));
    putLE(out, 0, 2);
    putLE(out, palette ? 2 : 0, 2);
    out.append(char(palette ? 24 : 0));
    putLE(out, 0, 2);
    putLE(out, 0, 2);
    putLE(out, 4, 2);
    putLE(out, 2, 2);
    out.append(char(depth));
    out.append(char(0x20)); // top down
    if (palette)
        out.append(QByteArray("\x00\x00\xff\xff\x00\x00", 6));
    const int bytes = (depth + 7) / 8;
    const bool rle = type >= 9;
    for (int row = 0; row < 2; ++row) {
        if (rle)
            out.append(char(0x03)); // four raw pixels
        out.append(QByteArray(4 * bytes, palette ? '\x01' : '\x60'));
    }
    if (footer)
        out.append(QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18));
    return out;
}

// A little-endian TIFF of 2 x 2 grey (or RGB with three samples) pixels: `bits` a sample,
// `sampleFormat` 1 (unsigned), 3 (float).
inline QByteArray tiffFile(int bits, int sampleFormat, int samples = 1)
{
    const int width = 2, height = 2;
    const int dataBytes = width * height * samples * ((bits + 7) / 8);
    struct Entry
    {
        quint16 tag, type;
        quint32 count, value;
    };
    QVector<Entry> entries = {
        {256, 3, 1, quint32(width)},
        {257, 3, 1, quint32(height)},
        {258, 3, quint32(samples), quint32(bits)},
        {259, 3, 1, 1},
        {262, 3, 1, quint32(samples == 3 ? 2 : 1)},
        {273, 4, 1, 0}, // filled below
        {277, 3, 1, quint32(samples)},
        {278, 3, 1, quint32(height)},
        {279, 4, 1, quint32(dataBytes)},
        {284, 3, 1, 1},
        {339, 3, quint32(samples), quint32(sampleFormat)},
    };
    const int ifdSize = 2 + 12 * entries.size() + 4;
    const int extraAt = 8 + ifdSize;
    // Per-sample values of three samples live after the directory.
    QByteArray extra;
    auto valueOf = [&](const Entry &e) -> quint32 {
        if (e.count == 1 || e.type != 3 || e.count * 2 <= 4)
            return e.value;
        const quint32 at = quint32(extraAt + extra.size());
        for (quint32 i = 0; i < e.count; ++i)
            putLE(extra, e.value, 2);
        return at;
    };
    QByteArray ifd;
    putLE(ifd, quint64(entries.size()), 2);
    QVector<quint32> values;
    for (const Entry &e : entries)
        values << valueOf(e);
    const quint32 dataAt = quint32(extraAt + extra.size());
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        putLE(ifd, e.tag, 2);
        putLE(ifd, e.type, 2);
        putLE(ifd, e.count, 4);
        putLE(ifd, e.tag == 273 ? dataAt : values.at(i), 4);
    }
    putLE(ifd, 0, 4);
    QByteArray out("II*\0", 4);
    putLE(out, 8, 4);
    out.append(ifd);
    out.append(extra);
    out.append(QByteArray(dataBytes, '\x20'));
    return out;
}

// A cursor of 32 x 32 pixels at `bits` a pixel (1, 4, 8: black and white; 16, 24, 32: grey) with
// its 1-bit AND mask: the top half white, the left 8 columns transparent. With `heightWithMask`
// the directory states the height of colour and mask together, as the picture's own header does;
// `cut` bytes are taken off its end.
inline QByteArray curFile(int bits = 1, bool heightWithMask = false, int cut = 0)
{
    const int side = 32;
    const int colourStride = (side * bits + 31) / 32 * 4;
    const int maskStride = (side + 31) / 32 * 4;
    const int colours = bits <= 8 ? 1 << bits : 0;
    QByteArray image;
    putLE(image, 40, 4);
    putLE(image, side, 4);
    putLE(image, 2 * side, 4);
    putLE(image, 1, 2);
    putLE(image, quint64(bits), 2);
    putLE(image, 0, 4);
    putLE(image, quint64((colourStride + maskStride) * side), 4);
    putLE(image, 0, 4);
    putLE(image, 0, 4);
    putLE(image, 0, 4);
    putLE(image, 0, 4);
    for (int i = 0; i < colours; ++i)
        putLE(image, i == 0 ? 0 : 0xffffff, 4);
    // Rows bottom up: the last rows written are the top of the picture.
    for (int y = side - 1; y >= 0; --y)
        image.append(QByteArray(colourStride, y < side / 2 ? '\xff' : '\x00'));
    for (int y = 0; y < side; ++y) {
        QByteArray row(maskStride, '\0');
        row[0] = '\xff';
        image.append(row);
    }
    QByteArray out;
    putLE(out, 0, 2);
    putLE(out, 2, 2); // a cursor
    putLE(out, 1, 2);
    out.append(char(side));
    out.append(char(heightWithMask ? 2 * side : side));
    out.append(char(colours == 2 ? 2 : 0));
    out.append(char(0));
    putLE(out, 5, 2); // the hot spot
    putLE(out, 3, 2);
    putLE(out, quint64(image.size()), 4);
    putLE(out, 22, 4);
    out.append(image);
    out.chop(cut);
    return out;
}

// An icon family as apps ship them: PNG pictures of 16 x 16 (green, first), 256 x 256 (red) and
// 1024 x 1024 (blue), each filled with its colour.
inline QByteArray icnsFamily()
{
    const auto big32 = [](QByteArray &out, quint32 v) {
        for (int i = 3; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray entries;
    const struct
    {
        const char *type;
        int side;
        Qt::GlobalColor colour;
    } icons[] = {{"icp4", 16, Qt::green}, {"ic08", 256, Qt::red}, {"ic10", 1024, Qt::blue}};
    for (const auto &icon : icons) {
        QImage picture(icon.side, icon.side, QImage::Format_ARGB32);
        picture.fill(icon.colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        entries += icon.type;
        big32(entries, quint32(8 + png.size()));
        entries += png;
    }
    QByteArray out("icns");
    big32(out, quint32(8 + entries.size()));
    return out + entries;
}

// A PNG of `size` whose `count` compressed texts ("Comment 1"...) each inflate to `textBytes`
// bytes of "lorem ipsum ": a few kilobytes of file, megabytes of text.
inline QByteArray pngWithBigTexts(const QSize &size, int count, int textBytes)
{
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out;
        for (int i = 3; i >= 0; --i)
            out.append(char((quint32(data.size()) >> (8 * i)) & 0xff));
        const QByteArray body = type + data;
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()));
        out += body;
        for (int i = 3; i >= 0; --i)
            out.append(char((crc >> (8 * i)) & 0xff));
        return out;
    };
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QByteArray text;
    while (text.size() < textBytes)
        text += "lorem ipsum ";
    text.truncate(textBytes);
    uLongf packedSize = compressBound(uLong(text.size()));
    QByteArray packed(int(packedSize), '\0');
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize, reinterpret_cast<const Bytef *>(text.constData()),
              uLong(text.size()), 9);
    packed.resize(int(packedSize));
    QByteArray chunks;
    for (int i = 1; i <= count; ++i)
        chunks += chunk("zTXt", "Comment " + QByteArray::number(i) + QByteArray("\0\0", 2) + packed);
    png.insert(8 + 25, chunks); // after the signature and the header chunk
    return png;
}

} // namespace wild
