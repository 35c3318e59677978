/*
 * Encodes a picture in memory on a one-thread pool, writes the bytes to the preview file and
 * decodes them again. request() replaces the waiting job under the mutex and starts a worker only
 * when none is running; the worker loops until nothing waits, storing each result and announcing
 * its number. The numbers tie it together: a result counts as current when its generation equals
 * latest(), which invalidate() also moves on.
 */
#include "saveas/previewencoder.h"

#include "imageformats/decodecheck.h"
#include "metadata/exifsegment.h"
#include "platform/logging.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMetaObject>
#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>

void PreviewWriterOptions::apply(QImageWriter &writer) const
{
    // A negative value leaves the format's own default in place.
    if (quality >= 0)
        writer.setQuality(quality);
    if (compression >= 0)
        writer.setCompression(compression);
    if (setScanOptions) {
        writer.setProgressiveScanWrite(progressive);
        writer.setOptimizedWrite(optimized);
    }
}

QString PreviewWriterOptions::text() const
{
    // Quality 90, no compression set and an optimized, non-progressive write give "q90 c-1 s101".
    return QStringLiteral("q%1 c%2 s%3%4%5")
        .arg(quality)
        .arg(compression)
        .arg(int(setScanOptions))
        .arg(int(progressive))
        .arg(int(optimized));
}

PreviewEncoder::PreviewEncoder(QObject *parent) : QObject(parent), pool(new QThreadPool(this))
{
    // One encode at a time: they all write the one preview file.
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(30000);
}

PreviewEncoder::~PreviewEncoder()
{
    // With the waiting job dropped first, only an encode already running is waited for.
    invalidate();
    pool->waitForDone();
}

quint64 PreviewEncoder::request(PreviewJob job)
{
    QMutexLocker lock(&mutex);
    pending = std::move(job);
    pendingGeneration = ++newest;
    hasPending = true;
    // The worker clears `running` under this same lock, in the step that finds nothing waiting. So
    // a job set here is either taken by the running loop or starts a new one; it cannot be left
    // lying.
    if (!running) {
        running = true;
        pool->start(QRunnable::create([this] { work(); }));
    }
    return pendingGeneration;
}

void PreviewEncoder::invalidate()
{
    QMutexLocker lock(&mutex);
    // Raising the number without a job makes a running encode's result older than latest().
    ++newest;
    hasPending = false;
    pending = PreviewJob();
}

quint64 PreviewEncoder::latest() const
{
    QMutexLocker lock(&mutex);
    return newest;
}

void PreviewEncoder::wait()
{
    QMutexLocker lock(&mutex);
    while (running)
        idle.wait(&mutex);
}

PreviewResult PreviewEncoder::result() const
{
    QMutexLocker lock(&mutex);
    return last;
}

int PreviewEncoder::encodes() const
{
    QMutexLocker lock(&mutex);
    return encodeCount;
}

void PreviewEncoder::work()
{
    for (;;) {
        PreviewJob job;
        quint64 generation = 0;
        {
            QMutexLocker lock(&mutex);
            if (!hasPending) {
                running = false;
                idle.wakeAll();
                return;
            }
            job = std::move(pending);
            pending = PreviewJob();
            generation = pendingGeneration;
            hasPending = false;
        }
        PreviewResult r = encode(job);
        r.generation = generation;
        {
            QMutexLocker lock(&mutex);
            last = std::move(r);
            ++encodeCount;
        }
        // By the time this queued call is delivered, result() may already hold a later generation.
        QMetaObject::invokeMethod(
            this, [this, generation] { emit finished(generation); }, Qt::QueuedConnection);
    }
}

PreviewResult PreviewEncoder::encode(const PreviewJob &job)
{
    PreviewResult r;
    r.key = job.key;
    r.path = job.path;
    r.format = job.format;
    const QImage image =
        job.image.format() == job.pixelFormat ? job.image : job.image.convertToFormat(job.pixelFormat);
    // Encoded in memory, so that the bytes written are decoded again without reading the file back.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, job.format.toLatin1());
        job.options.apply(writer);
        if (!writer.write(image))
            r.error = writer.errorString();
    }
    // When the segment cannot be put in, `bytes` keeps the encoding as it was and is written
    // without it.
    QByteArray withExif;
    if (r.error.isEmpty() && !job.exif.isEmpty() &&
        exifsegment::replace(bytes, job.exif, job.exifLength, &withExif))
        bytes = withExif;
    if (r.error.isEmpty()) {
        QFile file(job.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
            !file.flush())
            r.error = file.errorString();
    }
    if (!r.error.isEmpty()) {
        // No preview is better than a stale one that a save would take for this picture.
        qCDebug(lcSaveas) << "preview not written:" << r.error;
        QFile::remove(job.path);
        return r;
    }
    // Set once the bytes are in the file, whatever the decode below gives.
    r.written = true;
    r.size = bytes.size();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, job.format.toLatin1());
    r.image = decodecheck::read(reader);
    return r;
}
