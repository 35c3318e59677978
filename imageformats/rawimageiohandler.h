#pragma once

#include <QImageIOHandler>

class RawImageIOHandlerPrivate;

// Reads camera-raw files through LibRaw: the embedded preview when the caller wants a picture
// smaller than it, else the full decode. Writing is not supported.
class RawImageIOHandler : public QImageIOHandler
{
public:
    // Pictures with more pixels than this are refused.
    static constexpr qint64 MaxPixels = qint64(1) << 29;

    RawImageIOHandler();
    ~RawImageIOHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

    // Whether LibRaw opens the device; the device is left where it was.
    static bool canReadDevice(QIODevice *device);

private:
    bool openLibRaw(QIODevice *device) const;

    RawImageIOHandlerPrivate *d;
};
