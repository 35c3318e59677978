#include "viewer/viewdecode.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "platform/logging.h"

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
        parts.append(key == QLatin1String("Description") ? value : key + QLatin1String(": ") + value);
    }
    return parts.join(QLatin1String("\n\n"));
}

ViewDecodeResult decode(QImageReader &reader, const ViewDecodeRequest &request, Qt::TransformationMode mode)
{
    ViewDecodeResult d;
    readfailure::clear();
    reader.setFileName(request.path);
    reader.setAutoTransform(false); // the record's rotation and flips say how to show it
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
    reader.setScaledSize(QSize());
    reader.setFileName(QString());
    if (!d.image.isNull() && !request.transform.isIdentity())
        d.image = d.image.transformed(request.transform, mode);
    return d;
}

} // namespace viewdecode
