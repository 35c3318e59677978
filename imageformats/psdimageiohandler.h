#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>

// Reads the merged composite of a Photoshop document (PSD, version 1) or large document (PSB,
// version 2). Layers are not read; writing is not supported.
class PsdImageIOHandler : public QImageIOHandler
{
public:
    // Pictures with more pixels than this are refused before anything is allocated.
    static constexpr qint64 MaxPixels = qint64(1) << 29;
    // What one read may hold at once, the planes it keeps and the picture it makes: the
    // program's picture budget (256 Mi pixels of 4 bytes).
    static constexpr qint64 MaxDecodeBytes = qint64(1) << 30;

    PsdImageIOHandler();
    ~PsdImageIOHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    // True when the device's next four bytes are "8BPS"; consumes nothing.
    static bool canReadDevice(QIODevice *device);

    enum ColorMode {
        Bitmap = 0,
        Grayscale = 1,
        Indexed = 2,
        RGB = 3,
        CMYK = 4,
        Multichannel = 7,
        Duotone = 8,
        Lab = 9
    };

private:
    // One converter per colour mode; each gets the planes it needs (plane k at k * planeSize)
    // and the channel count of the file.
    bool readBitmap(QImage &image, const uchar *data, int width, int height);
    bool readGrayscale(QImage &image, const uchar *data, int width, int height, int depth, int channels,
                       qint64 planeSize);
    bool readIndexed(QImage &image, const uchar *data, int width, int height, int depth, int channels,
                     const QByteArray &colorData);
    bool readRGB(QImage &image, const uchar *data, int width, int height, int depth, int channels,
                 qint64 planeSize);
    bool readCMYK(QImage &image, const uchar *data, int width, int height, int depth, int channels,
                  qint64 planeSize);
    bool readDuotone(QImage &image, const uchar *data, int width, int height, int depth, int channels);
    bool readLab(QImage &image, const uchar *data, int width, int height, int depth, int channels,
                 qint64 planeSize);

    bool readFrom(QIODevice *device, QImage *image);
    // Sample i of a plane, reduced to 8 bits.
    int sample8(const uchar *plane, qint64 i, int depth) const
    {
        if (depth == 8)
            return plane[i];
        const uchar *p = plane + 2 * i;
        return int(((p[0] << 8) | p[1]) * depth16Factor);
    }

    double depth16Factor = 1.0 / 257.0;
    // Set by the layer section: the composite's first channel after its colours is its
    // transparency, and the colours were matted on white.
    bool mergedTransparency = false;
};
