#include "browse/thumbnailwriter.h"

#include "browse/thumbfailures.h"
#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "metadata/exifinfo.h"
#include "platform/logging.h"
#include "store/thumbnailname.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include "platform/savefile.h"

#include <algorithm>

namespace {

// Decoders that cannot scale while decoding build the full picture first. Above this many
// pixels only one such decode runs at a time, so that parallel producers stay within memory.
constexpr qint64 SerialFullDecodePixels = 32LL * 1024 * 1024;
// A picture stated this large would need a gigabyte at full size: no thumbnail for it.
constexpr qint64 MaxFullDecodePixels = decodecheck::kPixelBudget;

QMutex &largeDecodeLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

ThumbnailWriter::ThumbnailWriter(ExifInfo *exif) : exif(exif)
{
    reader.setAutoTransform(false);
}

ThumbnailWriter::ThumbnailWriter(QString *current_dir, QList<JpgInfo> *list_jpginfo, ExifInfo *exifInfo,
                                 QString *thumb_folder, QSize *thumb_box, std::function<bool()> autoRotate)
    : exif(exifInfo), current_dir(current_dir), list_jpginfo(list_jpginfo), thumb_folder(thumb_folder),
      thumb_box(thumb_box), autoRotate(std::move(autoRotate))
{
    reader.setAutoTransform(false);
}

void ThumbnailWriter::writeThumbnail(int row)
{
    if (!current_dir || !list_jpginfo || !thumb_folder || !thumb_box || row < 0 ||
        row >= list_jpginfo->size()) {
        qCDebug(lcBrowse) << "ThumbnailWriter::writeThumbnail: no such row" << row;
        return;
    }
    if (!QDir().mkpath(*thumb_folder)) {
        qCDebug(lcBrowse) << "ThumbnailWriter::writeThumbnail: cannot create" << *thumb_folder;
        return;
    }
    ThumbnailJob job;
    job.folder = *current_dir;
    job.thumbFolder = *thumb_folder;
    job.box = *thumb_box;
    job.autoRotate = autoRotate && autoRotate();
    JpgInfo record = list_jpginfo->at(row);
    writeThumbnail(record, job);
    releaseFile();
}

ThumbnailWriter::Result ThumbnailWriter::writeThumbnail(JpgInfo &record, const ThumbnailJob &job,
                                                        bool *exifApplied,
                                                        const std::atomic_bool *keepRunning)
{
    if (exifApplied)
        *exifApplied = false;
    const QString path = picturePath(job.folder, record.filename);
    const QString thumbPath = thumbnailPath(job.thumbFolder, job.folder, record.filename);

    if (job.keepMatching && QFile::exists(thumbPath)) {
        reader.setScaledSize(QSize());
        reader.setFileName(thumbPath);
        if (matchesBox(reader.size(), job.box))
            return Matched;
    }
    if (job.failures && job.failures->contains(path))
        return KnownBad;

    readfailure::clear();
    reader.setScaledSize(QSize());
    reader.setFileName(path);
    const QSize size = reader.size();
    // The EXIF reader knows JPEG only and reads the whole file: spare it other formats.
    const QByteArray format = reader.format();
    if (job.autoRotate && record.isUntouched() && (format == "jpeg" || format == "jpg")) {
        int rotation = 0;
        bool hflip = true, vflip = true;
        if (exifRotation(path, rotation, hflip, vflip)) {
            record.rotation = qint16(rotation);
            record.hflip = hflip;
            record.vflip = vflip;
            if (exifApplied)
                *exifApplied = true;
        }
    }

    auto unreadable = [&] {
        image = QImage();
        if (job.failures)
            job.failures->add(path, decodecheck::takeReason());
        return Unreadable;
    };
    const QSize scaled = scaledReadSize(size, record.rotation, job.box);
    if (!scaled.isValid())
        return unreadable();
    const qint64 pixels = qint64(size.width()) * size.height();
    const bool fullDecode = !decodecheck::scalesWhileDecoding(reader);
    // Also for readers that scale while decoding: a 535-byte JPEG claiming 65500 x 65500 pixels
    // still costs hundreds of megabytes and seconds at 1/8.
    if (pixels > MaxFullDecodePixels) {
        qCDebug(lcBrowse) << "ThumbnailWriter: too large to decode" << path << size;
        readfailure::set(decodecheck::tooLargeText(size));
        return unreadable();
    }
    if (!decodecheck::admit(reader, scaled))
        return unreadable();
    reader.setScaledSize(scaled);

    if (keepRunning && !keepRunning->load(std::memory_order_relaxed))
        return Stopped;

    bool read;
    if (fullDecode && pixels > SerialFullDecodePixels) {
        QMutexLocker lock(&largeDecodeLock());
        read = reader.read(&image);
    } else {
        read = reader.read(&image);
    }
    if (!read || image.isNull())
        return unreadable();
    transform = viewTransform(record);
    if (!transform.isIdentity())
        image = image.transformed(transform, Qt::FastTransformation);
    if (savePng(image, thumbPath))
        return Written;
    // Remembered as well: a full disk must not have the grid decode the same pictures over and over.
    if (job.failures)
        job.failures->add(path);
    return SaveFailed;
}

bool ThumbnailWriter::exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip)
{
    return exif && exifRotation(*exif, path, rotation, hflip, vflip);
}

void ThumbnailWriter::releaseFile()
{
    reader.setFileName(QString());
}

bool ThumbnailWriter::exifRotation(ExifInfo &exif, const QString &path, int &rotation, bool &hflip,
                                   bool &vflip)
{
    if (!exif.parse_file(path))
        return false;
    return orientationToRecord(exif.orientation, rotation, hflip, vflip);
}

bool ThumbnailWriter::orientationToRecord(int orientation, int &rotation, bool &hflip, bool &vflip)
{
    // Mirrored orientations become a horizontal mirror plus a turn, so vflip stays true.
    static const struct
    {
        int rotation;
        bool hflip;
    } table[] = {{0, true},   {0, false}, {180, true},  {180, false},
                 {90, false}, {90, true}, {270, false}, {270, true}};
    if (orientation < 1 || orientation > 8)
        return false;
    rotation = table[orientation - 1].rotation;
    hflip = table[orientation - 1].hflip;
    vflip = true;
    return true;
}

bool ThumbnailWriter::matchesBox(const QSize &thumbnail, const QSize &box)
{
    return thumbnail.isValid() && (thumbnail.width() == box.width() || thumbnail.height() == box.height());
}

QSize ThumbnailWriter::scaledReadSize(const QSize &picture, int rotation, const QSize &box)
{
    if (picture.width() <= 0 || picture.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return QSize();
    const bool turned = rotation % 180 != 0;
    const int shownWidth = turned ? picture.height() : picture.width();
    const int shownHeight = turned ? picture.width() : picture.height();
    const float scale = float(std::min(double(box.width()) / shownWidth, double(box.height()) / shownHeight));
    // A side that rounds to nothing would make the reader fall back to the full size.
    return QSize(std::max(1, qRound(scale * picture.width())), std::max(1, qRound(scale * picture.height())));
}

QString ThumbnailWriter::picturePath(const QString &folder, const QString &fileName)
{
    return folder + QLatin1Char('/') + fileName;
}

QString ThumbnailWriter::thumbnailPath(const QString &thumbFolder, const QString &folder,
                                       const QString &fileName)
{
    return thumbnailFilePath(thumbFolder, folder, fileName);
}

bool ThumbnailWriter::savePng(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    // The thumbnail folder may be shared: a name planted there as a link is not written through.
    return platform::saveRegularFile(path,
                                     [&image](QIODevice &device) { return image.save(&device, "png", -1); });
}
