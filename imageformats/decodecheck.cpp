#include "imageformats/decodecheck.h"

#include "imageformats/readfailure.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QImageReader>

namespace decodecheck {

namespace {

qint64 pixelsOf(const QSize &size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height());
}

bool isJpeg(const QByteArray &format)
{
    return format == "jpeg" || format == "jpg";
}

} // namespace

bool scalesWhileDecoding(QImageReader &reader)
{
    if (!reader.supportsOption(QImageIOHandler::ScaledSize))
        return false;
    // JPEG scales in the DCT domain; our raw helper and PSD reader build only the asked size.
    const QByteArray format = reader.format();
    return isJpeg(format) || format == "raw" || format == "psd" || format == "psb";
}

qint64 decodedPixels(QImageReader &reader, const QSize &stored, const QSize &target)
{
    const qint64 whole = pixelsOf(stored);
    if (!target.isValid() || target.isEmpty() || !scalesWhileDecoding(reader))
        return qMax(whole, pixelsOf(target));
    qint64 reduced = pixelsOf(target);
    // libjpeg reduces by at most 1/8 a side and Qt scales the rest of the way.
    if (isJpeg(reader.format()))
        reduced = qMax(reduced, pixelsOf(QSize((stored.width() + 7) / 8, (stored.height() + 7) / 8)));
    return reduced;
}

bool admit(QImageReader &reader, const QSize &target)
{
    const QSize stored = reader.size();
    if (!stored.isValid())
        return pixelsOf(target) <= kPixelBudget;
    if (decodedPixels(reader, stored, target) <= kPixelBudget)
        return true;
    qCDebug(lcImageformats) << "decodecheck: too large to read" << reader.fileName() << stored << target;
    readfailure::set(tooLargeText(stored));
    return false;
}

bool read(QImageReader &reader, QImage *image, const QSize &target)
{
    readfailure::clear();
    *image = QImage();
    if (!admit(reader, target))
        return false;
    if (target.isValid() && !target.isEmpty())
        reader.setScaledSize(target);
    const bool ok = reader.read(image) && !image->isNull();
    if (!ok) {
        *image = QImage();
        qCDebug(lcImageformats) << "decodecheck:" << reader.fileName() << reader.errorString();
    }
    return ok;
}

QImage read(QImageReader &reader, const QSize &target)
{
    QImage image;
    read(reader, &image, target);
    return image;
}

QImage readFile(const QString &path, const QSize &target)
{
    QImageReader reader(path);
    return read(reader, target);
}

QString tooLargeText(const QSize &size)
{
    return QCoreApplication::translate("decodecheck", "Cannot read this picture: it is too large (%1 x %2)")
        .arg(size.width())
        .arg(size.height());
}

QString damagedText()
{
    return QCoreApplication::translate("decodecheck",
                                       "Cannot read this picture: the file is damaged or not a picture");
}

QString takeReason()
{
    const QString reason = readfailure::take();
    return reason.isEmpty() ? damagedText() : reason;
}

namespace {
thread_local const std::atomic_bool *stopFlag = nullptr;
thread_local bool stopFlagValue = true;
std::atomic_bool everything{false};
} // namespace

StopScope::StopScope(const std::atomic_bool *flag, bool stopValue)
    : previous(stopFlag), previousValue(stopFlagValue)
{
    stopFlag = flag;
    stopFlagValue = stopValue;
}

StopScope::~StopScope()
{
    stopFlag = previous;
    stopFlagValue = previousValue;
}

bool stopRequested()
{
    return everything.load(std::memory_order_relaxed) ||
           (stopFlag && stopFlag->load(std::memory_order_relaxed) == stopFlagValue);
}

void stopAll()
{
    everything.store(true);
}

bool stoppingAll()
{
    return everything.load();
}

} // namespace decodecheck
