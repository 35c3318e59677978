#include "browse/thumbnailwriter.h"

#include "browse/thumbfailures.h"
#include "browse/thumbjpeg.h"
#include "browse/thumbnailheld.h"
#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "metadata/exifinfo.h"
#include "platform/logging.h"
#include "platform/pngread.h"
#include "store/browsingcontext.h"
#include "store/thumbnailname.h"

#include "platform/savefile.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic_int readLimitMs{ThumbnailWriter::ReadTimeLimitMs};

// Decoders that cannot scale while decoding build the full picture first. Above this many
// pixels only one such decode runs at a time, so that parallel producers stay within memory.
constexpr qint64 SerialFullDecodePixels = 32LL * 1024 * 1024;
// A picture stated this large would need a gigabyte at full size: no thumbnail for it.
constexpr qint64 MaxFullDecodePixels = decodecheck::kPixelBudget;

// A JPEG larger than this is streamed by Qt's reader instead of being held whole.
constexpr qint64 MaxHeldJpegBytes = 256LL * 1024 * 1024;
// The file buffer a writer keeps between pictures, at most.
constexpr int MaxKeptFileBytes = 48 * 1024 * 1024;
// Thumbnails are small: zlib's fastest level costs them a few per cent in size. Qt maps its
// 0-100 onto zlib's 0-9, so 11 is level 1 (below it, level 0 stores the pixels unpacked).
constexpr int PngCompression = 11;

QMutex &largeDecodeLock()
{
    static QMutex lock;
    return lock;
}

// The run this picture belongs to was stopped, or the program is ending.
bool stopped(const std::atomic_bool *keepRunning)
{
    return (keepRunning && !keepRunning->load(std::memory_order_relaxed)) || decodecheck::stopRequested();
}

bool readAll(int fd, QByteArray *bytes, qint64 size)
{
    // The caller's buffer keeps its pages from one picture to the next: a fresh one of a few MB
    // is a new mapping that the read faults in page by page.
    if (bytes->capacity() < size)
        bytes->reserve(int(size));
    bytes->resize(int(size));
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes->data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    // A file cut short meanwhile decodes as far as it goes, as from a stream.
    bytes->resize(int(got));
    return got > 0;
}

} // namespace

bool ThumbnailWriter::readJpegFile(const QString &path, QByteArray *bytes, bool *empty)
{
    // Emptied, not freed: a reserved buffer keeps its capacity.
    bytes->resize(0);
    if (empty)
        *empty = false;
    // Not blocking: a pipe planted under a picture's name is never waited on.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    char head[3];
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (empty && regular && st.st_size == 0)
        *empty = true;
    const bool ok =
        regular && st.st_size >= 3 && st.st_size <= MaxHeldJpegBytes && ::pread(fd, head, 3, 0) == 3 &&
        ThumbJpeg::looksLikeJpeg(QByteArray::fromRawData(head, 3)) && readAll(fd, bytes, st.st_size);
    ::close(fd);
    if (!ok)
        bytes->resize(0);
    return ok;
}

void ThumbnailWriter::setReadTimeLimit(int ms)
{
    readLimitMs = ms;
}

int ThumbnailWriter::readTimeLimit()
{
    return readLimitMs;
}

ThumbnailWriter::ThumbnailWriter(ExifInfo *exif) : exif(exif)
{
    reader.setAutoTransform(false);
}

ThumbnailWriter::ThumbnailWriter(const BrowsingContext *context, ExifInfo *exifInfo,
                                 std::function<bool()> autoRotate)
    : exif(exifInfo), context(context), autoRotate(std::move(autoRotate))
{
    reader.setAutoTransform(false);
}

void ThumbnailWriter::writeThumbnail(int row)
{
    if (!context || row < 0 || row >= context->list().size()) {
        qCDebug(lcBrowse) << "ThumbnailWriter::writeThumbnail: no such row" << row;
        return;
    }
    // Without the folder the thumbnail is only held in memory.
    if (!QDir().mkpath(context->thumbFolder()))
        qCDebug(lcBrowse) << "ThumbnailWriter::writeThumbnail: cannot create" << context->thumbFolder();
    ThumbnailJob job;
    job.folder = context->folder();
    job.thumbFolder = context->thumbFolder();
    job.box = context->thumbBox();
    job.autoRotate = autoRotate && autoRotate();
    JpgInfo record = context->list().at(row);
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
        // Our thumbnails are PNGs: no other reader is asked.
        QImageReader thumbnail(thumbPath);
        pngread::useBuiltInReader(thumbnail);
        if (matchesBox(thumbnail.size(), job.box))
            return Matched;
    }
    if (job.failures && job.failures->contains(path))
        return KnownBad;

    readfailure::clear();
    // JPEGs are read once, whole, for their EXIF block and their pixels; what this decoder does
    // not take goes through Qt's reader as before.
    bool empty = false;
    if (readJpegFile(path, &fileBytes, &empty)) {
        ThumbJpeg jpeg(fileBytes);
        if (jpeg.readHeader()) {
            const Result result = writeJpegThumbnail(jpeg, fileBytes, record, job, exifApplied, keepRunning);
            keepFileBuffer();
            return result;
        }
    }
    keepFileBuffer();
    // No reader takes an empty file; asking every one of them in turn is all it would cost.
    if (empty) {
        image = QImage();
        if (job.failures)
            job.failures->add(path, decodecheck::takeReason());
        return Unreadable;
    }

    reader.setScaledSize(QSize());
    reader.setFileName(path);
    // No thumbnail shows a PNG's texts: long ones are cut before Qt's reader inflates them.
    QByteArray cutPng = pngread::withTextsCut(path);
    QBuffer cutBuffer(&cutPng);
    if (!cutPng.isEmpty() && cutBuffer.open(QIODevice::ReadOnly))
        reader.setDevice(&cutBuffer);
    // The reader outlives this read; the buffer does not.
    const std::unique_ptr<QImageReader, void (*)(QImageReader *)> leaveBuffer(
        cutPng.isEmpty() ? nullptr : &reader, [](QImageReader *r) { r->setDevice(nullptr); });
    // A thumbnail is not worth the wait a viewer accepts.
    const decodecheck::TimeLimitScope limit(readTimeLimit());
    decodecheck::chooseLargestImage(reader);
    const QSize size = decodecheck::statedSize(reader);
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
    // A reader that tells no size before reading (ICNS) is read whole, within the budget, and
    // the picture scaled here.
    const bool sized = size.isValid();
    const qint64 pixels = qint64(size.width()) * size.height();
    const bool fullDecode = !sized || !decodecheck::scalesWhileDecoding(reader);
    QSize smaller;
    if (sized) {
        const QSize scaled = scaledReadSize(size, record.rotation, job.box);
        if (!scaled.isValid())
            return unreadable();
        // Also for readers that scale while decoding: a 535-byte JPEG claiming 65500 x 65500
        // pixels still costs hundreds of megabytes and seconds at 1/8.
        if (pixels > MaxFullDecodePixels) {
            qCDebug(lcBrowse) << "ThumbnailWriter: too large to decode" << path << size;
            readfailure::set(decodecheck::tooLargeText(size));
            return unreadable();
        }
        if (!decodecheck::admit(reader, scaled))
            return unreadable();
        smaller = scaled;
    }

    if (keepRunning && !keepRunning->load(std::memory_order_relaxed))
        return Stopped;

    bool read;
    if (fullDecode && (!sized || pixels > SerialFullDecodePixels)) {
        QMutexLocker lock(&largeDecodeLock());
        read = decodecheck::readAt(reader, &image, smaller);
    } else {
        read = decodecheck::readAt(reader, &image, smaller);
    }
    if (!read || image.isNull()) {
        // Our readers give up when the run is stopped: that says nothing about the file.
        if (stopped(keepRunning)) {
            image = QImage();
            return Stopped;
        }
        decodecheck::explainFailure(reader);
        return unreadable();
    }
    if (!sized) {
        const QSize scaled = scaledReadSize(image.size(), record.rotation, job.box);
        if (!scaled.isValid())
            return unreadable();
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return store(record, job, path, thumbPath);
}

ThumbnailWriter::Result ThumbnailWriter::writeJpegThumbnail(ThumbJpeg &jpeg, const QByteArray &bytes,
                                                            JpgInfo &record, const ThumbnailJob &job,
                                                            bool *exifApplied,
                                                            const std::atomic_bool *keepRunning)
{
    const QString path = picturePath(job.folder, record.filename);
    auto unreadable = [&] {
        image = QImage();
        if (job.failures)
            job.failures->add(path, decodecheck::takeReason());
        return Unreadable;
    };
    const QSize size = jpeg.size();
    if (job.autoRotate && record.isUntouched() && exif &&
        exif->parse_buffer(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size()) ==
            ExifInfo::Success) {
        int rotation = 0;
        bool hflip = true, vflip = true;
        if (orientationToRecord(exif->orientation, rotation, hflip, vflip)) {
            record.rotation = qint16(rotation);
            record.hflip = hflip;
            record.vflip = vflip;
            if (exifApplied)
                *exifApplied = true;
        }
    }
    const QSize scaled = scaledReadSize(size, record.rotation, job.box);
    if (!scaled.isValid())
        return unreadable();
    // Scaling while decoding or not, a stated size this large is refused unread.
    if (qint64(size.width()) * size.height() > MaxFullDecodePixels) {
        qCDebug(lcBrowse) << "ThumbnailWriter: too large to decode" << path << size;
        readfailure::set(decodecheck::tooLargeText(size));
        return unreadable();
    }
    if (keepRunning && !keepRunning->load(std::memory_order_relaxed))
        return Stopped;
    image = jpeg.decode(scaled);
    if (image.isNull())
        return stopped(keepRunning) ? Stopped : unreadable();
    return store(record, job, path, thumbnailPath(job.thumbFolder, job.folder, record.filename));
}

ThumbnailWriter::Result ThumbnailWriter::store(const JpgInfo &record, const ThumbnailJob &job,
                                               const QString &path, const QString &thumbPath)
{
    transform = viewTransform(record);
    if (!transform.isIdentity())
        image = image.transformed(transform, Qt::FastTransformation);
    if (savePng(image, thumbPath)) {
        thumbnailheld::forget(thumbPath);
        return Written;
    }
    // The grid shows it all the same; remembered as failed, so that a full disk does not have the
    // grid decode the same pictures over and over.
    thumbnailheld::keep(thumbPath, path, image);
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
    fileBytes = QByteArray();
}

void ThumbnailWriter::keepFileBuffer()
{
    // A camera picture's buffer serves the next one; a rare huge file's is not held meanwhile.
    if (fileBytes.capacity() > MaxKeptFileBytes)
        fileBytes = QByteArray();
    else
        fileBytes.resize(0);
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

QByteArray ThumbnailWriter::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    QImageWriter writer(&buffer, "png");
    writer.setCompression(PngCompression);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

bool ThumbnailWriter::storeFile(const QString &path, const QByteArray &bytes)
{
    // The thumbnail folder may be shared: a name planted there as a link is not written through.
    if (bytes.isEmpty() || !platform::isPlainTarget(path))
        return false;
    // Written beside the target and renamed into place, as QSaveFile does, but not forced to
    // the disk one by one: a thumbnail lost to a power cut is made again, while a sync per
    // thumbnail costs more than its decode.
    const QFileInfo target(path);
    const QByteArray base =
        QFile::encodeName(target.absolutePath() + QLatin1String("/.") + target.fileName());
    const QByteArray final = QFile::encodeName(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", QRandomGenerator::global()->generate());
        const QByteArray temp = base + QByteArray(suffix);
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            qCDebug(lcBrowse) << "ThumbnailWriter: cannot create" << QFile::decodeName(temp) << errno;
            return false;
        }
        qint64 written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            written += n;
        }
        const bool ok =
            ::close(fd) == 0 && written == bytes.size() && ::rename(temp.constData(), final.constData()) == 0;
        if (!ok) {
            qCDebug(lcBrowse) << "ThumbnailWriter: cannot write" << path << errno;
            ::unlink(temp.constData());
        }
        return ok;
    }
    return false;
}

bool ThumbnailWriter::savePng(const QImage &image, const QString &path)
{
    return !image.isNull() && storeFile(path, encodePng(image));
}
