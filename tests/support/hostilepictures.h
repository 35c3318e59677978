#pragma once

// Pictures from the wild that the program must refuse or cannot read, made by the tests.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <vector>
#include <zlib.h>

namespace hostile {

// A one-colour 1-bit grey PNG of any size: every row is a filter byte and zeros, so a
// 50000 x 50000 picture deflates to a few hundred KB while it would take 10 GB at 32 bits.
inline bool writePngBomb(const QString &path, int width = 50000, int height = 50000)
{
    QByteArray idat;
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        return false;
    const std::vector<unsigned char> row(size_t(1 + (width + 7) / 8), 0);
    std::vector<unsigned char> out(1 << 16);
    auto drain = [&](int flush) {
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<const char *>(out.data()), int(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    for (int y = 0; y < height; ++y) {
        z.next_in = const_cast<unsigned char *>(row.data());
        z.avail_in = uInt(row.size());
        drain(Z_NO_FLUSH);
    }
    z.avail_in = 0;
    drain(Z_FINISH);
    deflateEnd(&z);

    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray c(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), c.data());
        const QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(
            quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
            crc.data());
        return c + body + crc;
    };
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(quint32(width), ihdr.data());
    qToBigEndian<quint32>(quint32(height), ihdr.data() + 4);
    ihdr[8] = 1; // bit depth; colour type 0 (grey), no interlace
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) +
                           chunk("IEND", QByteArray());
    return f.write(png) == png.size();
}

// 64 bytes on which the camera-raw decoder crashes.
inline QByteArray crashingRaw()
{
    return QByteArray::fromHex(
        "49492a00080000001700fe00000000004949494902008e8201002400000000010112c6010001000000"
        "6d6c060161030300004d00006d06014d4d4d4d06016103");
}

// A JPEG cut off inside its header: its size is known, its pixels are not there.
inline QByteArray truncatedJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    const int scan = bytes.indexOf(QByteArray("\xff\xda", 2)); // start of scan
    return bytes.left(scan > 0 ? scan : bytes.size() / 2);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Peak resident memory of this process so far, in KB (VmHWM), or -1 when unknown.
inline qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace hostile
