#pragma once

#include "testsupport.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtEndian>

// Fixture pictures for the thumbnail tests.
namespace thumbfixtures {

// Four flat quadrants, so that a turn or mirror of a small copy can be told apart.
inline const QColor quadrantColors[4] = {Qt::red, Qt::green, Qt::blue, Qt::white}; // TL, TR, BL, BR

inline QImage quadrantPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    p.fillRect(0, 0, w, h, quadrantColors[0]);
    p.fillRect(w, 0, size.width() - w, h, quadrantColors[1]);
    p.fillRect(0, h, w, size.height() - h, quadrantColors[2]);
    p.fillRect(w, h, size.width() - w, size.height() - h, quadrantColors[3]);
    return image;
}

// Index into quadrantColors of the colour nearest to `c`.
inline int nearestQuadrant(QRgb c)
{
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < 4; ++i) {
        const QRgb q = quadrantColors[i].rgb();
        const int d = qAbs(qRed(c) - qRed(q)) + qAbs(qGreen(c) - qGreen(q)) + qAbs(qBlue(c) - qBlue(q));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The quadrant colours seen at the four quadrant centres of `image`, as indexes (TL, TR, BL, BR).
inline QVector<int> quadrantsOf(const QImage &image)
{
    const int w = image.width(), h = image.height();
    return {nearestQuadrant(image.pixel(w / 4, h / 4)), nearestQuadrant(image.pixel(3 * w / 4, h / 4)),
            nearestQuadrant(image.pixel(w / 4, 3 * h / 4)),
            nearestQuadrant(image.pixel(3 * w / 4, 3 * h / 4))};
}

// An APP1 segment (marker included) holding an EXIF block with only the orientation tag.
inline QByteArray exifSegment(quint16 orientation)
{
    QByteArray tiff("II*\0", 4);
    auto put16 = [&tiff](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        tiff.append(b, 2);
    };
    auto put32 = [&tiff](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        tiff.append(b, 4);
    };
    put32(8);      // IFD0 right after the header
    put16(1);      // one entry
    put16(0x0112); // orientation
    put16(3);      // SHORT
    put32(1);
    put16(orientation);
    put16(0);
    put32(0); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

// Saves `image` as a JPEG; a non-zero orientation puts an EXIF block right after the start marker.
inline QString writeJpeg(const QString &dir, const QString &name, const QImage &image,
                         quint16 orientation = 0)
{
    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPG", 95))
            return QString();
    }
    if (orientation)
        data.insert(2, exifSegment(orientation));
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace thumbfixtures
