#include "viewer/viewdecode.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "platform/logging.h"
#include "platform/pngread.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QStringList>

#include <cstring>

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
    qint64 size = file.size();
    const uchar *data = file.map(0, size);
    QByteArray held;
    if (!data) {
        file.seek(0);
        held = file.readAll();
        data = reinterpret_cast<const uchar *>(held.constData());
        size = held.size();
    }
    // The picture ends at its end marker, found by walking the segments by their lengths and the
    // compressed data to its next marker: an end marker inside a segment (a thumbnail's) does not
    // count, and what follows the picture's own (a phone's video) is no part of it.
    qint64 pos = 2;
    while (pos + 1 < size) {
        if (data[pos] != 0xff) {
            const void *next = std::memchr(data + pos, 0xff, size_t(size - pos));
            if (!next)
                break;
            pos = static_cast<const uchar *>(next) - data;
            continue;
        }
        const uchar marker = data[pos + 1];
        if (marker == 0xd9)
            return false;
        // Stuffed bytes and restart markers within the compressed data, fill bytes, TEM.
        if (marker == 0x00 || marker == 0xff || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            pos += marker == 0xff ? 1 : 2;
            continue;
        }
        if (pos + 4 > size)
            break;
        pos += 2 + ((qint64(data[pos + 2]) << 8) | data[pos + 3]);
    }
    return true;
}

namespace {

// A picture file whose reads fail once this thread's decode is asked to stop: Qt's readers then
// go on as at a cut-off file, with nothing left to unpack, and the core goes sooner to the
// picture the user wants now.
class StoppableFile : public QFile
{
public:
    using QFile::QFile;

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (decodecheck::stopRequested())
            return -1;
        return QFile::readData(data, maxlen);
    }
};

} // namespace

ViewDecodeResult decode(QImageReader &reader, const ViewDecodeRequest &request, Qt::TransformationMode mode)
{
    ViewDecodeResult d;
    readfailure::clear();
    StoppableFile file(request.path);
    if (file.open(QIODevice::ReadOnly))
        reader.setDevice(&file);
    else
        reader.setFileName(request.path);
    // A PNG's long texts are cut before Qt's reader inflates them whole: the panel shows only
    // their start.
    QByteArray cutPng = pngread::withTextsCut(request.path);
    QBuffer cutBuffer(&cutPng);
    if (!cutPng.isEmpty() && cutBuffer.open(QIODevice::ReadOnly))
        reader.setDevice(&cutBuffer);
    reader.setAutoTransform(false); // the record's rotation and flips say how to show it
    decodecheck::chooseLargestImage(reader);
    d.stored = decodecheck::statedSize(reader);
    // A reader that tells no size before reading (ICNS) is read whole, within the budget, and
    // the picture scaled here as the reader would have.
    const bool sized = d.stored.isValid();
    QSize smaller; // invalid: read whole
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
            smaller = target;
    }
    // Texts are taken from the header; some readers cannot go back to it after the read.
    d.text = readerText(reader);
    if (!decodecheck::readAt(reader, &d.image, smaller)) {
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
