#include "viewer/viewdecode.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "platform/logging.h"

#include <QFile>
#include <QImageReader>
#include <QStringList>

bool ViewDecodeRequest::operator==(const ViewDecodeRequest &o) const
{
    const zoommath::FitInput &a = fitting, &b = o.fitting;
    return path == o.path && fit == o.fit && transform == o.transform && a.widget == b.widget &&
           a.rotation == b.rotation && a.mode == b.mode && a.scrollBarRoom == b.scrollBarRoom &&
           a.enlargeSmaller == b.enlargeSmaller;
}

namespace viewdecode {

QString readerText(QImageReader &reader)
{
    QStringList parts;
    const QStringList keys = reader.textKeys();
    for (const QString &key : keys) {
        const QString value = reader.text(key);
        if (key.isEmpty() && value.isEmpty())
            continue;
        const QString shown = value.left(kTextLimit);
        parts.append(key == QLatin1String("Description") ? shown : key + QLatin1String(": ") + shown);
    }
    return parts.join(QLatin1String("\n\n"));
}

bool endsEarly(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(2) != QByteArray("\xff\xd8", 2))
        return false; // only JPEG files tell where they end
    // The entropy-coded data never holds the end marker: a whole file has it near its end.
    const qint64 tail = qMin<qint64>(file.size(), 4096);
    if (!file.seek(file.size() - tail))
        return false;
    return !file.read(tail).contains(QByteArray("\xff\xd9", 2));
}

namespace {

// An icon file holds the same picture at several sizes; the first is often the smallest.
void chooseLargestImage(QImageReader &reader)
{
    const QByteArray format = reader.format();
    if (format != "ico" && format != "cur")
        return;
    const int count = reader.imageCount();
    int best = 0;
    qint64 bestArea = -1;
    for (int i = 0; i < count && i < 256; ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QSize size = reader.size();
        if (qint64(size.width()) * size.height() > bestArea) {
            bestArea = qint64(size.width()) * size.height();
            best = i;
        }
    }
    reader.jumpToImage(best);
}

} // namespace

ViewDecodeResult decode(QImageReader &reader, const ViewDecodeRequest &request, Qt::TransformationMode mode)
{
    ViewDecodeResult d;
    readfailure::clear();
    reader.setFileName(request.path);
    reader.setAutoTransform(false); // the record's rotation and flips say how to show it
    chooseLargestImage(reader);
    d.stored = decodecheck::statedSize(reader);
    // A reader that tells no size before reading (ICNS) is read whole, within the budget, and
    // the picture scaled here as the reader would have.
    const bool sized = d.stored.isValid();
    const auto ratioFor = [&request](const QSize &stored) -> double {
        if (!request.fit)
            return qMin(1.0, zoommath::budgetRatio(stored));
        zoommath::FitInput in = request.fitting;
        in.stored = stored;
        return zoommath::fitRatio(in);
    };
    if (sized) {
        d.ratio = ratioFor(d.stored);
        const QSize target = zoommath::scaledSize(d.stored, d.ratio);
        if (!decodecheck::admit(reader, target)) {
            reader.setFileName(QString());
            d.failure = decodecheck::takeReason();
            d.tooLarge = true;
            return d;
        }
        if (target != d.stored)
            reader.setScaledSize(target);
    }
    // Texts are taken from the header; some readers cannot go back to it after the read.
    d.text = readerText(reader);
    if (!reader.read(&d.image) || d.image.isNull()) {
        qCDebug(lcViewer) << "viewdecode:" << request.path << reader.errorString();
        d.image = QImage();
        decodecheck::explainFailure(reader);
        d.failure = decodecheck::takeReason();
        if (!sized)
            d.stored = QSize();
    } else if (!sized) {
        d.stored = d.image.size();
        d.ratio = ratioFor(d.stored);
        const QSize target = zoommath::scaledSize(d.stored, d.ratio);
        if (target != d.stored)
            d.image = d.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!d.image.isNull())
        d.cutShort = endsEarly(request.path);
    reader.setScaledSize(QSize());
    reader.setFileName(QString());
    if (!d.image.isNull() && !request.transform.isIdentity())
        d.image = d.image.transformed(request.transform, mode);
    return d;
}

} // namespace viewdecode
