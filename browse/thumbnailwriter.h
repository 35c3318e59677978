#pragma once

#include "store/jpginfo.h"

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QTransform>

#include <atomic>
#include <functional>

class BrowsingContext;
class ExifInfo;
class ThumbFailures;
class ThumbJpeg;

// What one run of thumbnail making works with; copied by every maker.
struct ThumbnailJob
{
    QString folder;      // the folder as the main window holds it: no trailing slash
    QString thumbFolder; // the one thumbnail folder
    QSize box;           // every thumbnail fills the box in one direction
    bool autoRotate = false;
    bool keepMatching = false; // leave a thumbnail that already matches the box alone
    // Pictures that failed before in this folder load; may be null.
    QSharedPointer<ThumbFailures> failures;
};

// Turns a picture into its thumbnail file. One writer holds one image reader, transform and
// working image, so it belongs to one thread; the main window keeps one for the GUI thread and
// every producer thread has its own.
class ThumbnailWriter
{
public:
    enum Result {
        Written,    // a new thumbnail is in place
        SaveFailed, // the picture was read but the thumbnail could not be stored
        Unreadable, // the picture cannot be read (missing, unsupported, corrupt, empty, too large)
        Matched,    // keepMatching: the existing thumbnail already fits the box
        KnownBad,   // the picture failed before and has not changed since
        Stopped,    // the keep-running flag went down before or during decoding: no verdict
        Skipped     // not a row of the producer's list; never returned by the writer
    };

    // How long one picture may take to read for its thumbnail (where the reader can be timed).
    static constexpr int ReadTimeLimitMs = 5000;
    // The limit every writer uses from now on; tests on a busy machine give a crashing reader
    // the time its crash takes there. 0 leaves a thumbnail read only the viewer's limits.
    static void setReadTimeLimit(int ms);
    static int readTimeLimit();

    // The picture was tried: the grid is told about it, success or not.
    static bool wasAttempted(Result result)
    {
        return result == Written || result == SaveFailed || result == Unreadable;
    }

    // A writer for a worker thread; exif is the thread's own reader and must outlive the writer.
    explicit ThumbnailWriter(ExifInfo *exif);
    // The main window's writer: the folder, its list, the thumbnail folder and box are read from the
    // context at each call. Both must outlive the writer.
    ThumbnailWriter(const BrowsingContext *context, ExifInfo *exifInfo, std::function<bool()> autoRotate);
    ThumbnailWriter(const ThumbnailWriter &) = delete;
    ThumbnailWriter &operator=(const ThumbnailWriter &) = delete;

    // Re-creates the thumbnail of list row `row` of the main window's folder list, whatever
    // thumbnail exists. Creates a missing thumbnail folder. Failure is silent.
    void writeThumbnail(int row);

    // The procedure every maker runs for one record. `record` is a copy; when the EXIF
    // orientation was applied it holds the new values and *exifApplied is set.
    Result writeThumbnail(JpgInfo &record, const ThumbnailJob &job, bool *exifApplied = nullptr,
                          const std::atomic_bool *keepRunning = nullptr);

    // Maps the picture's EXIF orientation through this writer's EXIF reader.
    bool exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip);

    // Releases the file the reader still points at, and the buffer the pictures were read into.
    void releaseFile();

    static bool exifRotation(ExifInfo &exif, const QString &path, int &rotation, bool &hflip, bool &vflip);
    // The orientation table: false (outputs untouched) for 0 and values outside 1 to 8.
    static bool orientationToRecord(int orientation, int &rotation, bool &hflip, bool &vflip);
    // A thumbnail matches the box when one of its sides equals the box's.
    static bool matchesBox(const QSize &thumbnail, const QSize &box);
    // The size to decode the unrotated picture at so that, turned by `rotation`, it fills the box.
    static QSize scaledReadSize(const QSize &picture, int rotation, const QSize &box);
    static QString picturePath(const QString &folder, const QString &fileName);
    static QString thumbnailPath(const QString &thumbFolder, const QString &folder, const QString &fileName);
    // Writes a PNG beside the target and renames it into place; the old file stays whole on failure.
    static bool savePng(const QImage &image, const QString &path);
    // The steps of savePng: the PNG's bytes (empty on failure), and their atomic write.
    static QByteArray encodePng(const QImage &image);
    static bool storeFile(const QString &path, const QByteArray &bytes);
    // The whole file when it is a regular file that starts like a JPEG and is not too large to hold;
    // *empty tells a regular file of no bytes.
    static bool readJpegFile(const QString &path, QByteArray *bytes, bool *empty = nullptr);

private:
    Result writeJpegThumbnail(ThumbJpeg &jpeg, const QByteArray &bytes, JpgInfo &record,
                              const ThumbnailJob &job, bool *exifApplied,
                              const std::atomic_bool *keepRunning);
    // Empties the file buffer for the next picture; one grown too large is freed.
    void keepFileBuffer();
    // Turns the working image as the record says and writes it.
    Result store(const JpgInfo &record, const ThumbnailJob &job, const QString &path,
                 const QString &thumbPath);

    QImage image;
    QTransform transform;
    QImageReader reader;
    // Every JPEG of a run is read into this one buffer.
    QByteArray fileBytes;
    ExifInfo *exif = nullptr;

    const BrowsingContext *context = nullptr;
    std::function<bool()> autoRotate;
};
