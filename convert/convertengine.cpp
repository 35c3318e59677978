/*
 * Takes a picture from its source file to encoded bytes in memory, and works out the folder and
 * name for the output. On the way in, shownRecord() settles the turn and mirroring that
 * loadPicture() applies to the decoded pixels; on the way out, encodeImage() or encodePdf()
 * returns the finished bytes, and addExif() can put metadata into a JPEG. Nothing is kept here
 * between calls, but loadPicture() clears readfailure first and takes its error text from
 * decodecheck. Failure shows as a null picture, empty bytes or false.
 */
#include "convert/convertengine.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "metadata/exifinfo.h"
#include "metadata/exifsegment.h"
#include "platform/fileparts.h"
#include "platform/leftovers.h"
#include "platform/logging.h"
#include "viewer/zoommath.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtMath>

namespace convertengine {

QStringList writerFormats()
{
    QStringList names;
    for (const QByteArray &name : QImageWriter::supportedImageFormats())
        names.append(QString::fromLatin1(name));
    names.sort(Qt::CaseSensitive);
    return names;
}

QString numberedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString suffix = fileparts::afterFirstDot(info.fileName());
    static const QRegularExpression trailingNumber(QStringLiteral("_\\d+$"));
    QString base = fileparts::beforeFirstDot(info.fileName());
    base.remove(trailingNumber);
    QString candidate = path;
    // exists() follows links and is false for a dangling one, so the link test keeps a broken
    // link's name from counting as free.
    for (qint64 i = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++i) {
        QString name = base + QStringLiteral("_%1").arg(i);
        if (!suffix.isEmpty())
            name += QLatin1Char('.') + suffix;
        candidate = folder + QLatin1Char('/') + name;
    }
    return candidate;
}

QString outputFolder(const QString &srcFolder, const QString &cur, const QString &out)
{
    const QString src = QDir::cleanPath(srcFolder);
    const QString base = QDir::cleanPath(cur);
    if (base.isEmpty())
        return out;
    // The closing slash makes the match stop at folder borders: with cur /pics, /pics2 is not
    // below it, while /pics/a/b gives out/a/b. A source equal to cur has no slash to match and
    // gets out itself.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!src.startsWith(prefix))
        return out;
    const QString rel = src.mid(prefix.size());
    return rel.isEmpty() ? out : QDir::cleanPath(out + QLatin1Char('/') + rel);
}

WriterSettings writerSettings(const WriteOptions &options)
{
    WriterSettings s;
    const QString &suffix = options.suffix;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        s.quality = options.quality;
        s.progressive = options.progressive;
        s.optimized = options.optimized;
    } else if (suffix == QLatin1String("png")) {
        // Qt's PNG writer takes a lower quality as stronger compression, so the scale is turned
        // round: level 0 gives 95, 5 gives 45 and 9 gives 5.
        s.quality = 95 - 10 * qBound(0, options.pngCompression, 9);
    } else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        s.compression = options.tiffCompression ? 1 : 0;
    } else if (suffix == QLatin1String("webp")) {
        s.quality = options.quality;
    }
    return s;
}

QImage to32bit(const QImage &image)
{
    const QImage::Format want = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return image.format() == want ? image : image.convertToFormat(want);
}

// 4000x3000 wanted at 1000x750 needs at least 1250x937.5 with the default margin: m = 1 and 2 give
// widths of 500 and 1000, too few, and m = 3 gives 1500x1125, which is returned.
QSize jpegDecodeSize(const QSize &stored, const QSize &target, double margin)
{
    const int W = stored.width(), H = stored.height();
    if (W <= 0 || H <= 0 || target.isEmpty())
        return QSize();
    for (int m = 1; m < 8; ++m) {
        // libjpeg's output size for the scale m/8.
        const QSize decoded(int((W * qint64(m) + 7) / 8), int((H * qint64(m) + 7) / 8));
        if (decoded.width() < margin * target.width() || decoded.height() < margin * target.height())
            continue;
        // The scale Qt's JPEG reader derives from a requested size; only when it is m/8 again does
        // the reader give libjpeg's output untouched.
        const double f = qMin(double(W) / decoded.width(), double(H) / decoded.height());
        // A side that was rounded up makes f too small and the ceiling one too high: 1001 at m = 4
        // decodes to 501, 8 / f is about 4.004 and Qt would pick 5, so m = 4 is passed over.
        if (qBound(1, qCeil(8 / f), 8) == m)
            return decoded;
    }
    return QSize();
}

QSize decodeSizeFor(QImageReader &reader, const QSize &stored, const QSize &target)
{
    if (!decodecheck::scalesWhileDecoding(reader))
        return QSize();
    const QByteArray format = reader.format();
    if (format == "jpeg" || format == "jpg")
        return jpegDecodeSize(stored, target);
    return target;
}

bool readHeader(const QString &path, QSize *storedSize, QMap<QString, QString> *texts)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // Both out parameters are written only past this test, so a failure leaves the caller's values
    // as they were.
    if (!size.isValid() || size.isEmpty())
        return false;
    *storedSize = size;
    texts->clear();
    for (const QString &key : reader.textKeys())
        texts->insert(key, reader.text(key));
    return true;
}

JpgInfo shownRecord(const QString &path, const JpgInfo &record)
{
    if (!record.isUntouched())
        return record;
    JpgInfo shown = record;
    int rotation = 0;
    // true means not mirrored: loadPicture() scales by 1 for true and by -1 for false.
    bool hflip = true, vflip = true;
    if (zoommath::fromExifOrientation(ExifInfo::read_orientation(path), &rotation, &hflip, &vflip)) {
        shown.rotation = qint16(rotation);
        shown.hflip = hflip;
        shown.vflip = vflip;
    }
    return shown;
}

QImage loadPicture(const QString &path, const JpgInfo &record, QSize *storedSize,
                   QMap<QString, QString> *texts, QString *error, QImage *buffer)
{
    readfailure::clear();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (storedSize)
        *storedSize = size;
    if (!decodecheck::admit(reader)) {
        if (error)
            *error = decodecheck::takeReason();
        return QImage();
    }
    if (texts) {
        texts->clear();
        for (const QString &key : reader.textKeys())
            texts->insert(key, reader.text(key));
    }
    QImage image;
    // After a successful read, image and *buffer share pixels. When neither to32bit() nor the
    // record changes the picture, the returned one shares them too, and the caller has to let it
    // go before the buffer can be reused.
    if (buffer) {
        if (reader.read(buffer))
            image = *buffer;
    } else {
        image = reader.read();
    }
    if (image.isNull()) {
        qCDebug(lcConvert) << "loadPicture:" << path << reader.errorString();
        if (error)
            *error = decodecheck::takeReason();
        return QImage();
    }
    if (storedSize && !size.isValid())
        *storedSize = image.size();
    image = to32bit(image);
    if (!record.isUntouched()) {
        QTransform t;
        // QTransform applies the operation added last first, so the picture is rotated and then
        // mirrored. Swapping the calls would change the result of a quarter turn with one
        // mirroring.
        t.scale(record.hflip ? 1 : -1, record.vflip ? 1 : -1);
        t.rotate(record.rotation);
        image = image.transformed(t, Qt::FastTransformation);
    }
    return image;
}

void setDpi(QImage &image, int dpi)
{
    // An inch is 0.0254 m, so 300 dpi becomes 11811 dots per metre.
    const int perMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

QByteArray encodeImage(const QImage &image, const QMap<QString, QString> &texts, const WriteOptions &options,
                       QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("empty picture");
        return QByteArray();
    }
    // QImage copies on write, so the resolution and texts set below stay out of the caller's
    // picture.
    QImage out = image.convertToFormat(QImage::Format(options.pixelFormat));
    // The writers state the resolution they find in the picture.
    if (options.dpi > 0)
        setDpi(out, options.dpi);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        out.setText(it.key(), it.value());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, options.suffix.toLatin1());
    const WriterSettings s = writerSettings(options);
    if (s.quality >= 0)
        writer.setQuality(s.quality);
    if (s.compression >= 0)
        writer.setCompression(s.compression);
    if (s.progressive)
        writer.setProgressiveScanWrite(true);
    if (s.optimized)
        writer.setOptimizedWrite(true);
    if (!writer.write(out) || bytes.isEmpty()) {
        if (error)
            *error = writer.errorString();
        return QByteArray();
    }
    return bytes;
}

QByteArray encodePdf(const QImage &image, int dpi, QString *error)
{
    if (image.isNull() || dpi <= 0) {
        if (error)
            *error = QStringLiteral("empty picture");
        return QByteArray();
    }
    // The printer writes to a file: a private one, read back so that the output is written atomically.
    QTemporaryDir dir(leftovers::privateTemplate());
    if (!dir.isValid()) {
        if (error)
            *error = dir.errorString();
        return QByteArray();
    }
    const QString temp = dir.filePath(QStringLiteral("page.pdf"));
    {
        // Printer and painter are both destroyed at the end of this block, the painter first,
        // before the file is read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        printer.setFullPage(true);
        // One inch is 72 points: 3000 pixels at 300 dpi give 720 points, ten inches.
        const QSizeF points(image.width() * 72.0 / dpi, image.height() * 72.0 / dpi);
        // ExactMatch keeps a page that is nearly a standard paper size from snapping to that size.
        printer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&printer)) {
            if (error)
                *error = QStringLiteral("cannot start the PDF");
            return QByteArray();
        }
        const QRect rect = painter.viewport();
        QSize size = image.size();
        size.scale(rect.size(), Qt::KeepAspectRatio);
        // The window counts in the picture's pixels and the viewport in the printer's, so drawing
        // at 0, 0 without scaling fills the page.
        painter.setViewport(rect.x(), rect.y(), size.width(), size.height());
        painter.setWindow(image.rect());
        painter.drawImage(0, 0, image);
        if (!painter.end()) {
            if (error)
                *error = QStringLiteral("cannot finish the PDF");
            return QByteArray();
        }
    }
    QFile file(temp);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QByteArray();
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() && error)
        *error = QStringLiteral("empty PDF");
    return bytes;
}

bool addExif(QByteArray &jpeg, QByteArray exifData, const char length[2], bool turned, bool changed,
             const QSize &size)
{
    // carryOver() works on copies of the data and the length bytes, and jpeg is assigned only
    // after both steps succeed.
    char fitted[2] = {length[0], length[1]};
    if (!exifsegment::carryOver(exifData, fitted, turned, changed, size))
        return false;
    QByteArray out;
    if (!exifsegment::replace(jpeg, exifData, fitted, &out))
        return false;
    jpeg = out;
    return true;
}

} // namespace convertengine
