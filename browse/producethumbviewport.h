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

// Makes the thumbnails of a short batch of list rows that the grid needs now, in the order the
// rows came, and reports each one it made so that the grid repaints that cell at once.
class ProduceThumbViewport : public QThread
{
    Q_OBJECT
public:
    ProduceThumbViewport(const QList<int> &rows, const QString &folder, const QString &thumbFolder,
                         const QSize &box, const QList<JpgInfo> &list, bool autoRotate);

    // Asks the run to end; the picture in hand is finished first. Never waits.
    void stop() { keep_running.store(false, std::memory_order_relaxed); }
    bool keepRunning() const { return keep_running.load(std::memory_order_relaxed); }

    // Set before start(): the failures of the current folder load, shared with the grid.
    void setFailures(const QSharedPointer<ThumbFailures> &failures) { this->failures = failures; }
    // Set before start(): at most this many pictures at once; 0 means one per core.
    void setMaxThreads(int threads) { maxThreads = threads; }

    bool exifRotation(const QString &path, int &rotation, bool &hflip, bool &vflip);

signals:
    // A thumbnail of list row `row` was made (saved or not); in the order of the rows.
    void thumb_produced(int row);

protected:
    void run() override;

private:
    std::atomic_bool keep_running{true};
    QList<int> rows;
    QString current_dir;
    QString thumb_folder;
    QSize thumb_box;
    QList<JpgInfo> list_jpginfo;
    bool autoRotate;
    ExifInfo exifInfo;
    ThumbnailWriter writer{&exifInfo}; // holds the transform and the working image
    QSharedPointer<ThumbFailures> failures;
    int maxThreads = 0;
};
