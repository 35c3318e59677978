#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

class QImageWriter;
class QThreadPool;

// The writer options of the save options, taken from the widgets so that another thread can use them.
struct PreviewWriterOptions
{
    int quality = -1;
    int compression = -1;
    bool progressive = false;
    bool optimized = false;
    bool setScanOptions = false;

    void apply(QImageWriter &writer) const;
    QString text() const;
};

// One preview to make: the picture (captions already painted in), converted to `pixelFormat`,
// encoded as `format`, written to `path` and decoded back.
struct PreviewJob
{
    QImage image;
    QImage::Format pixelFormat = QImage::Format_RGB32;
    QString path;
    QString format;
    PreviewWriterOptions options;
    QString key; // what the preview is made of: picture, format and options
    // The Exif segment the save carries (data after "Exif" and its length bytes); empty for none.
    QByteArray exif;
    char exifLength[2] = {0, 0};
};

struct PreviewResult
{
    quint64 generation = 0;
    QString key;
    QString path;
    QString format;
    bool written = false;
    QString error;
    QImage image; // decoded from the bytes written
    qint64 size = 0;
};

// Encodes the save preview off the GUI thread, one request at a time. Only the newest request
// counts: one still waiting when a newer one comes is dropped, and the result of an older one that
// was already running is kept from being taken for the newest.
class PreviewEncoder : public QObject
{
    Q_OBJECT

public:
    explicit PreviewEncoder(QObject *parent = nullptr);
    ~PreviewEncoder() override;

    // Returns the request's number; newer requests have greater numbers.
    quint64 request(PreviewJob job);
    // What waits or runs now is for another picture: none of it counts any more.
    void invalidate();
    quint64 latest() const;
    // Blocks until nothing runs or waits.
    void wait();
    // The result of the last encode that ran; generation 0 when none has.
    PreviewResult result() const;
    int encodes() const;

    // The work of one request, as the worker does it.
    static PreviewResult encode(const PreviewJob &job);

signals:
    // Sent in the encoder's own thread after every encode that ran.
    void finished(quint64 generation);

private:
    void work();

    QThreadPool *pool = nullptr;
    mutable QMutex mutex;
    QWaitCondition idle;
    quint64 newest = 0;
    bool running = false;
    bool hasPending = false;
    quint64 pendingGeneration = 0;
    PreviewJob pending;
    PreviewResult last;
    int encodeCount = 0;
};
