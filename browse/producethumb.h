#pragma once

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

// Walks a whole folder list once, in list order, and makes every thumbnail that is missing or
// does not match the box. Works on its own copies of everything it is given; the only thing
// the GUI thread touches while it runs is the keep-running flag, through stop().
class ProduceThumb : public QThread
{
    Q_OBJECT
public:
    ProduceThumb(const QString &folder, const QString &thumbFolder, const QSize &box,
                 const QList<JpgInfo> &list, bool autoRotate);

    // Asks the run to end; the picture in hand is finished first. Never waits.
    void stop() { keep_running.store(false, std::memory_order_relaxed); }
    bool keepRunning() const { return keep_running.load(std::memory_order_relaxed); }

    // Set before start(): the failures of the current folder load, shared with the grid.
    void setFailures(const QSharedPointer<ThumbFailures> &failures) { this->failures = failures; }
    // Set before start(): at most this many pictures at once; 0 means one per core.
    void setMaxThreads(int threads) { maxThreads = threads; }

    bool exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip);

signals:
    // The EXIF orientation changed the run's copy of a record; carries the changed copy.
    void update_EXIFrotation_signal(JpgInfo info);

protected:
    void run() override;

private:
    std::atomic_bool keep_running{true};
    QSize thumb_box;
    QList<JpgInfo> list_jpginfo;
    bool autoRotate;
    ExifInfo exifInfo;
    ThumbnailWriter writer{&exifInfo}; // holds the transform and the working image
    QString current_dir;
    QString thumb_folder;
    QSharedPointer<ThumbFailures> failures;
    int maxThreads = 0;
};
