#pragma once

#include "metadata/exifinfo.h"
#include "metadata/searchcriteria.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <atomic>
#include <utility>

class QImageReader;

// Walks a folder (and, when asked, its sub-folders) on a thread of its own and hands every entry
// that meets the criteria to the dialog's result list at once. The signal announces them in
// batches: the first match at once, then at most one signal per announce_interval_ms, and never
// a second one before the receiver has called announcement_taken(): each signal stands for every
// entry appended before the receiver reads the list, and finished() for those after. It reads
// only files and its own copies of what it was given, so the GUI thread may change its own state
// meanwhile.
class SearchThread : public QThread
{
    Q_OBJECT

public:
    explicit SearchThread(QObject *parent = nullptr);
    ~SearchThread() override;

    // The folder scan this worker uses: picture names by these patterns, information files of
    // this name. Copies, taken before the worker starts.
    void set_scan(const QStringList &name_filters, const QString &lji_file_name);

    // Asks the walk to end after the entry under way; safe from any thread, also before start().
    void stop();

    // For a receiver that goes away while the walk may still be inside a read that does not end
    // soon: the walk is asked to stop, touches nothing of the receiver's from now on (what it
    // still finds goes nowhere) and the thread deletes itself once it has ended. Nobody waits.
    void leave();

    void search_dir(const QString &dir);

    // The tests of one entry, in their order; public for the tests of this class.
    bool matches(const QString &path, const JpgInfo &record, QImageReader &reader);

    std::atomic<bool> running{false};
    ExifInfo exifInfo;
    SearchCriteria criteria;
    Lji_manager *lji_manager_ptr = nullptr;
    SearchResultList *searchResult_list = nullptr;
    QMutex *searchResult_mutex = nullptr;
    // Folders of the walk that could not be listed, each as "path: reason"; read once the
    // thread has finished.
    QStringList unreadable_dirs;

    // Thousands of matches a second would otherwise queue as many signals, each one a title
    // change the window has to catch up with.
    static constexpr qint64 announce_interval_ms = 50;
    // The receiver of the signal is about to read the result list; with searchResult_mutex held.
    void announcement_taken() { announce_pending = false; }

    // Distance in the criteria's unit from the position text to a point; NaN when undefined.
    static double distance_between(const QString &position, double lat2, double lon2, float unit_factor,
                                   bool *ok = nullptr);
    // Whether the reader's last parse found a GPS position (reference or coordinate tags).
    static bool has_gps_position(const ExifInfo &exif);

signals:
    void update_searchResult_signal();

protected:
    void run() override;

private:
    bool pattern_test(const QString &path, const JpgInfo &record, QImageReader &reader);
    bool text_holds(const QString &text) const;
    QSize displayed_size(const QString &path, const JpgInfo &record, QImageReader &reader) const;
    // Signals the matches appended since the last signal, when there are any and it is time (or
    // `last`, at the end of the walk).
    void announce(bool last);

    // Appends a match to the receiver's list, unless the receiver has left.
    void hand_over(const QString &path, const JpgInfo &record);

    std::atomic<bool> stop_requested{false};
    // Guards searchResult_list and searchResult_mutex against leave(): the walk takes it before
    // it touches them, so once leave() has it they are never touched again.
    QMutex receiver_lock;
    bool left = false;
    BrowsingContext scan_context;
    Lji_manager own_store;
    QStringList scan_filters;
    QString scan_lji_name;
    // Folders entered in this walk, by device and inode: a link back up the tree ends there.
    QSet<QPair<quint64, quint64>> visited;
    int unannounced = 0;
    // A signal is on its way and not yet taken; guarded by searchResult_mutex.
    bool announce_pending = false;
    QElapsedTimer since_announced;
};
