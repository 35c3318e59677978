#pragma once

#include "browse/thumbclaims.h"
#include "browse/thumbfailures.h"
#include "browse/thumbnailwriter.h"
#include "metadata/exifinfo.h"
#include "store/jpginfo.h"

#include <QList>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>

// What both thumbnail producer threads share: their own copies of the folder, the thumbnail
// folder, the box, the folder list and the auto-rotate setting, their EXIF reader and writer,
// and the keep-running flag, the only thing the GUI thread touches while a run goes on.
class ThumbProducer : public QThread
{
    Q_OBJECT
public:
    // Asks the run to end; the picture in hand is finished first. Never waits.
    void stop() { keep_running.store(false, std::memory_order_relaxed); }
    bool keepRunning() const { return keep_running.load(std::memory_order_relaxed); }

    // Set before start(): the failures of the current folder load, shared with the grid.
    void setFailures(const QSharedPointer<ThumbFailures> &failures) { this->failures = failures; }
    // Set before start(): the pictures taken on by the runs of this folder load (none: no sharing).
    void setClaims(const QSharedPointer<ThumbClaims> &claims) { this->claims = claims; }
    // Set before start(): at most this many pictures at once; 0 means one per core.
    void setMaxThreads(int threads) { maxThreads = threads; }

    bool exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip);

protected:
    ThumbProducer(const QString &folder, const QString &thumbFolder, const QSize &box,
                  const QList<JpgInfo> &list, bool autoRotate);

    // The folder checks before a run; `failureText` is shown when the thumbnail folder cannot be made.
    bool prepare(const QString &failureText);
    ThumbnailJob job() const;
    void finish() { keep_running.store(false, std::memory_order_relaxed); }

    std::atomic_bool keep_running{true};
    QString current_dir;
    QString thumb_folder;
    QSize thumb_box;
    QList<JpgInfo> list_jpginfo;
    bool autoRotate;
    ExifInfo exifInfo;
    ThumbnailWriter writer{&exifInfo}; // holds the transform and the working image
    QSharedPointer<ThumbFailures> failures;
    QSharedPointer<ThumbClaims> claims;
    int maxThreads = 0;
    // False when another run of this folder load has already taken the picture.
    bool take(const JpgInfo &record) const { return !claims || record.isFolder() || claims->claim(record.filename); }
    // The result of a taken picture; one not decoded because the run stopped is handed back.
    ThumbnailWriter::Result settle(const JpgInfo &record, ThumbnailWriter::Result result) const
    {
        if (claims && result == ThumbnailWriter::Stopped && !record.isFolder())
            claims->release(record.filename);
        return result;
    }
};
