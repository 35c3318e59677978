#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>

// Decodes a JPEG held in memory straight to thumbnail size: libjpeg's DCT scaling to the
// smallest M/8 that still covers the target, written into the QImage's own rows, then the rest
// of the way by a smooth scale, or by dropping the odd row or column when that is all that is
// left. Only plain YCbCr, RGB and grey pictures are taken; others are left to Qt's reader.
class ThumbJpeg
{
public:
    // `bytes` must outlive the decoder.
    explicit ThumbJpeg(const QByteArray &bytes);
    ~ThumbJpeg();
    ThumbJpeg(const ThumbJpeg &) = delete;
    ThumbJpeg &operator=(const ThumbJpeg &) = delete;

    // The file starts like a JPEG (the start marker and another marker).
    static bool looksLikeJpeg(const QByteArray &head);

    // Reads the header; false when the data is no JPEG this decoder takes.
    bool readHeader();
    // The stored size, valid after readHeader().
    QSize size() const { return stored; }
    // The size libjpeg's scaling gives on the way to `target`.
    static QSize decodedSize(const QSize &stored, const QSize &target);
    // Decodes at `target` (once, after readHeader()); null on a decoding error.
    QImage decode(const QSize &target);

private:
    bool startDecode(const QSize &target);
    bool readRows(uchar *bits, qsizetype bytesPerLine);
    bool takeIcc(unsigned char **icc, unsigned int *length);

    struct State;
    std::unique_ptr<State> d;
    const QByteArray &bytes;
    QSize stored;
};
