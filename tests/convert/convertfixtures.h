#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace convertfixtures {

// Exif data as it follows "Exif" in an APP1 segment: two NULs, then a TIFF block whose IFD0
// holds an Orientation entry and an ImageDescription of the given text.
inline QByteArray exifData(int orientation, bool bigEndian = false, const QByteArray &text = "camera text")
{
    auto put16 = [bigEndian](QByteArray &b, int v) {
        if (bigEndian)
            b.append(char(v >> 8)).append(char(v & 0xff));
        else
            b.append(char(v & 0xff)).append(char(v >> 8));
    };
    auto put32 = [&](QByteArray &b, quint32 v) {
        if (bigEndian) {
            put16(b, int(v >> 16));
            put16(b, int(v & 0xffff));
        } else {
            put16(b, int(v & 0xffff));
            put16(b, int(v >> 16));
        }
    };
    QByteArray tiff(bigEndian ? "MM" : "II");
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 2); // entries
    // ImageDescription (ASCII), stored after the IFD.
    const QByteArray desc = text + '\0';
    put16(tiff, 0x010e);
    put16(tiff, 2);
    put32(tiff, quint32(desc.size()));
    put32(tiff, 8 + 2 + 2 * 12 + 4);
    // Orientation (SHORT, one value, left-justified in the value field).
    put16(tiff, 0x0112);
    put16(tiff, 3);
    put32(tiff, 1);
    put16(tiff, orientation);
    put16(tiff, 0);
    put32(tiff, 0); // no next IFD
    tiff.append(desc);
    return QByteArray(2, '\0') + tiff;
}

// An APP1 Exif segment with that data.
inline QByteArray exifSegment(const QByteArray &data)
{
    const int length = data.size() + 6;
    QByteArray seg("\xff\xe1", 2);
    seg.append(char(length >> 8)).append(char(length & 0xff));
    seg.append("Exif").append(data);
    return seg;
}

// A JPEG of the picture with the Exif segment behind its SOI.
inline QByteArray jpegWithExif(const QImage &image, const QByteArray &data, int quality = 95)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    if (data.isEmpty())
        return bytes;
    return bytes.left(2) + exifSegment(data) + bytes.mid(2);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Width and height of the first page box of a PDF; empty when there is none.
inline QSizeF mediaBox(const QByteArray &pdf)
{
    const int at = pdf.indexOf("/MediaBox");
    const int open = pdf.indexOf('[', at);
    const int close = pdf.indexOf(']', open);
    if (at < 0 || open < 0 || close < 0)
        return QSizeF();
    const QList<QByteArray> v = pdf.mid(open + 1, close - open - 1).simplified().split(' ');
    if (v.size() != 4)
        return QSizeF();
    return QSizeF(v.at(2).toDouble() - v.at(0).toDouble(), v.at(3).toDouble() - v.at(1).toDouble());
}

} // namespace convertfixtures
