#pragma once

// Hand-built JPEG files for the metadata tests: an Exif block laid out from directory entries in
// either byte order, wrapped in marker segments in front of a real encoded picture.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSize>
#include <QVector>

namespace fixtures {

enum Ifd { Ifd0, ExifIfd, GpsIfd };

class TiffBuilder
{
public:
    explicit TiffBuilder(bool intel) : m_intel(intel) {}

    QByteArray u16(quint16 v) const
    {
        QByteArray b(2, 0);
        b[m_intel ? 0 : 1] = char(v & 0xFF);
        b[m_intel ? 1 : 0] = char(v >> 8);
        return b;
    }
    QByteArray u32(quint32 v) const
    {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i)
            b[m_intel ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }
    QByteArray rationals(const QVector<QPair<quint32, quint32>> &values) const
    {
        QByteArray b;
        for (const auto &v : values)
            b += u32(v.first) + u32(v.second);
        return b;
    }

    // An entry whose values are given in file order; they go into the value field or the data area.
    void add(Ifd ifd, quint16 tag, quint16 format, quint32 count, const QByteArray &values)
    {
        m_entries.append({ifd, tag, format, count, values, false, 0});
    }
    // An entry with its value field given as a number, for offsets that point anywhere.
    void addRaw(Ifd ifd, quint16 tag, quint16 format, quint32 count, quint32 valueField)
    {
        m_entries.append({ifd, tag, format, count, QByteArray(), true, valueField});
    }
    void ascii(Ifd ifd, quint16 tag, const QByteArray &text)
    {
        add(ifd, tag, 2, text.size() + 1, text + '\0');
    }
    void shortValue(Ifd ifd, quint16 tag, quint16 v) { add(ifd, tag, 3, 1, u16(v)); }
    void longValue(Ifd ifd, quint16 tag, quint32 v) { add(ifd, tag, 4, 1, u32(v)); }
    void rational(Ifd ifd, quint16 tag, const QVector<QPair<quint32, quint32>> &values, quint16 format = 5)
    {
        add(ifd, tag, format, quint32(values.size()), rationals(values));
    }
    // An embedded thumbnail: IFD1 with the JPEG's offset and length, both behind everything else.
    void setThumbnail(const QByteArray &jpeg) { m_thumbnail = jpeg; }
    // Replaces the pointer that IFD0 would get to a sub-directory.
    void setPointer(Ifd ifd, quint32 value) { (ifd == ExifIfd ? m_exifPointer : m_gpsPointer) = value; }

    // "Exif\0\0" followed by the TIFF block.
    QByteArray block() const
    {
        QVector<Entry> dirs[3];
        for (const Entry &e : m_entries)
            dirs[e.ifd].append(e);
        const bool hasExif = !dirs[ExifIfd].isEmpty() || m_exifPointer >= 0;
        const bool hasGps = !dirs[GpsIfd].isEmpty() || m_gpsPointer >= 0;
        const int n0 = dirs[Ifd0].size() + (hasExif ? 1 : 0) + (hasGps ? 1 : 0);
        auto dirSize = [](int n) { return 2 + 12 * n + 4; };
        const quint32 ifd0At = 8;
        const quint32 exifAt = ifd0At + dirSize(n0);
        const quint32 gpsAt = exifAt + (dirs[ExifIfd].isEmpty() ? 0 : dirSize(dirs[ExifIfd].size()));
        quint32 dataAt = gpsAt + (dirs[GpsIfd].isEmpty() ? 0 : dirSize(dirs[GpsIfd].size()));

        QByteArray data;
        auto writeDir = [&](QVector<Entry> entries) {
            QByteArray dir = u16(quint16(entries.size()));
            for (const Entry &e : entries) {
                dir += u16(e.tag) + u16(e.format) + u32(e.count);
                if (e.raw) {
                    dir += u32(e.valueField);
                } else if (e.values.size() <= 4) {
                    dir += e.values + QByteArray(4 - e.values.size(), '\0');
                } else {
                    dir += u32(dataAt + quint32(data.size()));
                    data += e.values;
                    if (data.size() % 2)
                        data += '\0';
                }
            }
            return dir + u32(0);
        };
        QVector<Entry> ifd0 = dirs[Ifd0];
        if (hasExif)
            ifd0.append({Ifd0, 0x8769, 4, 1, QByteArray(), true,
                         m_exifPointer >= 0 ? quint32(m_exifPointer) : exifAt});
        if (hasGps)
            ifd0.append(
                {Ifd0, 0x8825, 4, 1, QByteArray(), true, m_gpsPointer >= 0 ? quint32(m_gpsPointer) : gpsAt});
        QByteArray tiff = QByteArray(m_intel ? "II" : "MM") + u16(42) + u32(ifd0At);
        tiff += writeDir(ifd0);
        if (!dirs[ExifIfd].isEmpty())
            tiff += writeDir(dirs[ExifIfd]);
        if (!dirs[GpsIfd].isEmpty())
            tiff += writeDir(dirs[GpsIfd]);
        tiff += data;
        if (!m_thumbnail.isEmpty()) {
            const quint32 ifd1At = quint32(tiff.size());
            tiff.replace(int(ifd0At) + 2 + 12 * n0, 4, u32(ifd1At));
            tiff += u16(3);
            tiff += u16(0x0103) + u16(3) + u32(1) + u16(6) + u16(0);
            tiff += u16(0x0201) + u16(4) + u32(1) + u32(ifd1At + dirSize(3));
            tiff += u16(0x0202) + u16(4) + u32(1) + u32(quint32(m_thumbnail.size()));
            tiff += u32(0);
            tiff += m_thumbnail;
        }
        return QByteArray("Exif\0\0", 6) + tiff;
    }

private:
    struct Entry
    {
        Ifd ifd;
        quint16 tag;
        quint16 format;
        quint32 count;
        QByteArray values;
        bool raw;
        quint32 valueField;
    };
    bool m_intel;
    QVector<Entry> m_entries;
    qint64 m_exifPointer = -1;
    qint64 m_gpsPointer = -1;
    QByteArray m_thumbnail;
};

inline QByteArray segment(quint8 marker, const QByteArray &payload)
{
    const int length = payload.size() + 2;
    QByteArray s;
    s += char(0xFF);
    s += char(marker);
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + payload;
}

inline QByteArray app1(const QByteArray &payload)
{
    return segment(0xE1, payload);
}

// A camera's Exif block: make, model, PixelXDimension x PixelYDimension of `size` and an embedded
// thumbnail, the given JPEG.
inline QByteArray cameraBlockWithThumbnail(bool intel, const QSize &size, const QByteArray &thumbnail)
{
    TiffBuilder t(intel);
    t.ascii(Ifd0, 0x010f, "Turvacam");
    t.ascii(Ifd0, 0x0110, "Model 7");
    t.shortValue(Ifd0, 0x0112, 1);
    t.ascii(ExifIfd, 0x9003, "2024:05:06 07:08:09");
    t.shortValue(ExifIfd, 0xA002, quint16(size.width()));
    t.longValue(ExifIfd, 0xA003, quint32(size.height()));
    t.setThumbnail(thumbnail);
    return t.block();
}

// The picture as the JPEG writer saves it.
inline QByteArray encodedJpeg(const QImage &picture, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", quality);
    return bytes;
}

// A camera's JPEG: the picture behind the Exif block above, with `thumbnail` embedded.
inline QByteArray cameraJpeg(const QImage &picture, const QByteArray &thumbnail, bool intel = true)
{
    return QByteArray("\xFF\xD8", 2) + app1(cameraBlockWithThumbnail(intel, picture.size(), thumbnail)) +
           encodedJpeg(picture).mid(2);
}

inline QByteArray xmpApp1()
{
    return app1(QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta>GPS?</x:xmpmeta>", 56));
}

// A small picture as the JPEG writer saves it: SOI, APP0, tables, SOS, scan data, EOI.
inline QByteArray plainJpeg()
{
    static QByteArray bytes;
    if (bytes.isEmpty()) {
        QImage image(24, 16, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 10, y * 15, (x * y) & 0xFF));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
    }
    return bytes;
}

inline QByteArray pngBytes()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    return png;
}

// SOI, the given segments, then the rest of plainJpeg() after its SOI.
inline QByteArray jpegWith(const QList<QByteArray> &segments)
{
    QByteArray out("\xFF\xD8", 2);
    for (const QByteArray &s : segments)
        out += s;
    return out + plainJpeg().mid(2);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Positions of every segment marker in front of the scan, as a plain list of marker bytes.
inline QList<int> markers(const QByteArray &jpeg)
{
    QList<int> out;
    int pos = 2;
    while (pos + 1 < jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const int m = uchar(jpeg[pos + 1]);
        out.append(m);
        if (m == 0xDA || m == 0xD9 || pos + 3 >= jpeg.size())
            break;
        pos += 2 + ((uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]));
    }
    return out;
}

} // namespace fixtures
