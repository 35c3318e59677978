#pragma once

// Builders for small PSD/PSB and DNG files, used by the reader tests, the benchmark and the fuzz
// seeds. Everything is written byte by byte here, so the files do not depend on the readers.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace synthetic {

inline void putBE(QByteArray &out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// PackBits as Photoshop writes it: repeats of 3 or more bytes become runs, the rest literals.
inline QByteArray packBits(const QByteArray &in)
{
    QByteArray out;
    int i = 0;
    const int n = in.size();
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i])
            ++run;
        if (run >= 3) {
            out.append(char(1 - run));
            out.append(in[i]);
            i += run;
            continue;
        }
        int start = i;
        int len = 0;
        while (i < n && len < 128) {
            if (i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2])
                break;
            ++i;
            ++len;
        }
        out.append(char(len - 1));
        out.append(in.mid(start, len));
    }
    return out;
}

struct Psd
{
    int version = 1;
    int channels = 3;
    quint32 width = 1;
    quint32 height = 1;
    int depth = 8;
    int mode = 3;
    QByteArray colorData;
    QByteArray resources;
    QByteArray layers;
    int compression = 0;
    // All planes one after another, rows padded to whole bytes.
    QByteArray planes;
};

inline QByteArray header(const Psd &p)
{
    QByteArray out("8BPS");
    putBE(out, quint64(p.version), 2);
    out.append(6, '\0');
    putBE(out, quint64(p.channels), 2);
    putBE(out, p.height, 4);
    putBE(out, p.width, 4);
    putBE(out, quint64(p.depth), 2);
    putBE(out, quint64(p.mode), 2);
    return out;
}

inline QByteArray psd(const Psd &p)
{
    QByteArray out = header(p);
    putBE(out, quint64(p.colorData.size()), 4);
    out.append(p.colorData);
    putBE(out, quint64(p.resources.size()), 4);
    out.append(p.resources);
    putBE(out, quint64(p.layers.size()), p.version == 2 ? 8 : 4);
    out.append(p.layers);
    putBE(out, quint64(p.compression), 2);
    if (p.compression != 1) {
        out.append(p.planes);
        return out;
    }
    // One packed stream per row of every plane, after the table of their lengths.
    const int rowBytes = int((qint64(p.width) * p.depth + 7) / 8);
    const int rows = p.planes.size() / qMax(1, rowBytes);
    QByteArray table;
    QByteArray body;
    for (int r = 0; r < rows; ++r) {
        const QByteArray packed = packBits(p.planes.mid(r * rowBytes, rowBytes));
        putBE(table, quint64(packed.size()), p.version == 2 ? 4 : 2);
        body.append(packed);
    }
    out.append(table);
    out.append(body);
    return out;
}

// Planes from per-pixel values: samples[k] holds plane k, one value per pixel.
inline QByteArray planes(const QVector<QVector<int>> &samples, int depth)
{
    QByteArray out;
    for (const QVector<int> &plane : samples)
        for (int v : plane)
            putBE(out, quint64(v), depth / 8);
    return out;
}

// The layer section of a document with one layer over the whole canvas: its channels (the layer's
// transparency first, then its colours) stored raw. A negative count marks the composite's first
// extra channel as transparency; with tagged set the layers sit in an "Lr16" block after an empty
// layer information, as Photoshop keeps them for 16-bit documents.
inline QByteArray layerSection(const Psd &p, const QVector<QVector<int>> &channels, int count, bool tagged)
{
    const bool psb = p.version == 2;
    QByteArray records;
    putBE(records, 0, 4);
    putBE(records, 0, 4);
    putBE(records, p.height, 4);
    putBE(records, p.width, 4);
    putBE(records, quint64(channels.size()), 2);
    QByteArray image;
    for (int k = 0; k < channels.size(); ++k) {
        const QByteArray plane = planes({channels[k]}, p.depth);
        putBE(records, quint64(k - 1) & 0xffff, 2); // ids -1, 0, 1, 2
        putBE(records, quint64(plane.size() + 2), psb ? 8 : 4);
        putBE(image, 0, 2);
        image.append(plane);
    }
    records.append("8BIMnorm");
    records.append(QByteArray("\xff\x00\x00\x00", 4)); // opacity, clipping, flags, filler
    QByteArray extra;
    putBE(extra, 0, 4); // no mask
    putBE(extra, 0, 4); // no blending ranges
    extra.append(QByteArray("\x01L\x00\x00", 4));
    putBE(records, quint64(extra.size()), 4);
    records.append(extra);
    QByteArray info;
    putBE(info, quint64(count) & 0xffff, 2);
    info.append(records);
    info.append(image);
    if (info.size() % 2)
        info.append('\0');
    QByteArray section;
    if (tagged) {
        putBE(section, 0, psb ? 8 : 4);
        putBE(section, 0, 4);
        section.append(p.depth == 32 ? "8BIMLr32" : "8BIMLr16");
        putBE(section, quint64(info.size()), psb ? 8 : 4);
        section.append(info);
    } else {
        putBE(section, quint64(info.size()), psb ? 8 : 4);
        section.append(info);
        putBE(section, 0, 4);
    }
    return section;
}

// One image resource block: signature, id, an empty name, and the data padded to an even size.
inline QByteArray resource(quint16 id, const QByteArray &data)
{
    QByteArray out("8BIM");
    putBE(out, id, 2);
    out.append(QByteArray(2, '\0'));
    putBE(out, quint64(data.size()), 4);
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
    return out;
}

// The version information (1057) as Photoshop writes it; realComposite false marks the stored
// composite as a placeholder.
inline QByteArray versionInfo(bool realComposite)
{
    auto unicode = [](const QString &text) {
        QByteArray out;
        putBE(out, quint64(text.size()), 4);
        for (const QChar c : text)
            putBE(out, c.unicode(), 2);
        return out;
    };
    QByteArray data;
    putBE(data, 1, 4);
    data.append(char(realComposite ? 1 : 0));
    data.append(unicode(QStringLiteral("Adobe Photoshop")));
    data.append(unicode(QStringLiteral("Adobe Photoshop CS6")));
    putBE(data, 1, 4);
    return resource(1057, data);
}

// --- DNG ---------------------------------------------------------------------------------------

struct Dng
{
    int width = 64;
    int height = 48;
    // 1: CFA (RGGB), 3: linear RGB.
    int samples = 3;
    int orientation = 1;
    // Samples of 16 bits, row by row, pixel by pixel.
    QVector<quint16> pixels;
    // An optional preview in a sub-IFD: JPEG data, or 8-bit RGB pixels when previewJpeg is false.
    QByteArray preview;
    bool previewJpeg = true;
    int previewWidth = 0;
    int previewHeight = 0;
    // The preview's entry points past the end of the file, as in a file whose preview was lost.
    bool previewPastEnd = false;
};

class TiffWriter
{
public:
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray data; // little-endian values
    };

    static QByteArray le(quint64 v, int bytes)
    {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
        return out;
    }
    static Entry shorts(quint16 tag, const QVector<int> &values)
    {
        QByteArray d;
        for (int v : values)
            d.append(le(quint64(v), 2));
        return {tag, 3, quint32(values.size()), d};
    }
    static Entry longs(quint16 tag, const QVector<quint32> &values)
    {
        QByteArray d;
        for (quint32 v : values)
            d.append(le(v, 4));
        return {tag, 4, quint32(values.size()), d};
    }
    static Entry bytes(quint16 tag, const QByteArray &values)
    {
        return {tag, 1, quint32(values.size()), values};
    }
    static Entry ascii(quint16 tag, const QByteArray &text)
    {
        return {tag, 2, quint32(text.size() + 1), text + '\0'};
    }
    static Entry rationals(quint16 tag, quint16 type, const QVector<QPair<qint32, qint32>> &values)
    {
        QByteArray d;
        for (const auto &v : values) {
            d.append(le(quint32(v.first), 4));
            d.append(le(quint32(v.second), 4));
        }
        return {tag, type, quint32(values.size()), d};
    }

    // Writes an IFD at the end of out; values longer than 4 bytes follow it. Returns the
    // offset of the IFD.
    static quint32 writeIfd(QByteArray &out, QVector<Entry> entries)
    {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.tag < b.tag; });
        if (out.size() % 2)
            out.append('\0');
        const quint32 ifd = quint32(out.size());
        quint32 extra = ifd + 2 + 12 * quint32(entries.size()) + 4;
        QByteArray dir = le(quint64(entries.size()), 2);
        QByteArray tail;
        for (const Entry &e : entries) {
            dir.append(le(e.tag, 2));
            dir.append(le(e.type, 2));
            dir.append(le(e.count, 4));
            if (e.data.size() <= 4) {
                QByteArray v = e.data;
                v.append(4 - v.size(), '\0');
                dir.append(v);
            } else {
                dir.append(le(extra + quint32(tail.size()), 4));
                tail.append(e.data);
                if (tail.size() % 2)
                    tail.append('\0');
            }
        }
        dir.append(le(0, 4));
        out.append(dir);
        out.append(tail);
        return ifd;
    }
};

inline QByteArray dng(const Dng &d)
{
    using T = TiffWriter;
    QByteArray out("II");
    out.append(T::le(42, 2));
    out.append(T::le(8, 4)); // IFD0 follows at once; its size is known only after building.

    QByteArray raw(d.pixels.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < d.pixels.size(); ++i)
        qToLittleEndian<quint16>(d.pixels[i], raw.data() + 2 * i);

    // Lay out: header, IFD0 (fixed size, written below), preview IFD, preview data, raw data.
    // Offsets inside IFD0 are resolved by building it twice.
    auto buildIfd0 = [&](quint32 rawOffset, quint32 subIfd) {
        QVector<T::Entry> e = {
            T::longs(254, {0}),
            T::longs(256, {quint32(d.width)}),
            T::longs(257, {quint32(d.height)}),
            T::shorts(258, QVector<int>(d.samples, 16)),
            T::shorts(259, {1}),
            T::shorts(262, {d.samples == 1 ? 32803 : 34892}),
            T::ascii(271, "Vemlarix"),
            T::ascii(272, "Synthetic"),
            T::longs(273, {rawOffset}),
            T::shorts(274, {d.orientation}),
            T::shorts(277, {d.samples}),
            T::longs(278, {quint32(d.height)}),
            T::longs(279, {quint32(raw.size())}),
            T::shorts(284, {1}),
            T::bytes(50706, QByteArray("\x01\x04\x00\x00", 4)),
            T::ascii(50708, "Vemlarix Synthetic"),
            T::longs(50714, {0}),
            T::longs(50717, {65535}),
            T::rationals(50721, 10, {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}}),
            T::rationals(50728, 5, {{1, 1}, {1, 1}, {1, 1}}),
            T::shorts(50778, {21}),
        };
        if (d.samples == 1) {
            e.append(T::shorts(33421, {2, 2}));
            e.append(T::bytes(33422, QByteArray("\x00\x01\x01\x02", 4)));
        }
        if (subIfd)
            e.append(T::longs(330, {subIfd}));
        return e;
    };

    const bool hasPreview = !d.preview.isEmpty();
    QByteArray probe = out;
    T::writeIfd(probe, buildIfd0(0, hasPreview ? 1 : 0));
    quint32 next = quint32(probe.size());
    next += next % 2;

    quint32 subIfd = 0;
    QByteArray previewPart;
    quint32 rawOffset = next;
    if (hasPreview) {
        // The preview IFD, then its data, then the raw data.
        auto buildPreview = [&](quint32 dataOffset) {
            QVector<T::Entry> e = {
                T::longs(254, {1}),
                T::longs(256, {quint32(d.previewWidth)}),
                T::longs(257, {quint32(d.previewHeight)}),
                T::shorts(258, {8, 8, 8}),
                T::shorts(259, {d.previewJpeg ? 7 : 1}),
                T::shorts(262, {d.previewJpeg ? 6 : 2}),
                T::longs(273, {d.previewPastEnd ? 0x10000000u : dataOffset}),
                T::shorts(277, {3}),
                T::longs(278, {quint32(d.previewHeight)}),
                T::longs(279, {quint32(d.preview.size())}),
                T::shorts(284, {1}),
            };
            return e;
        };
        QByteArray pre(int(next), '\0');
        T::writeIfd(pre, buildPreview(0));
        quint32 dataOffset = quint32(pre.size());
        dataOffset += dataOffset % 2;
        previewPart = QByteArray(int(next), '\0');
        subIfd = T::writeIfd(previewPart, buildPreview(dataOffset));
        previewPart.append(int(dataOffset) - previewPart.size(), '\0');
        previewPart.append(d.preview);
        if (previewPart.size() % 2)
            previewPart.append('\0');
        rawOffset = quint32(previewPart.size());
        previewPart = previewPart.mid(int(next));
    }

    T::writeIfd(out, buildIfd0(rawOffset, subIfd));
    out.append(int(next) - out.size(), '\0');
    out.append(previewPart);
    out.append(raw);
    return out;
}

} // namespace synthetic
