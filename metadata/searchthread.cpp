/*
 * Runs a picture search on a worker thread: run() walks depth first from criteria.start_dir, and
 * each folder's entries go through matches(), then hand_over(), then announce(). The criteria are
 * read without a lock, so they have to be set before start() and left alone until the thread has
 * finished. Where both locks are needed, receiver_lock is taken before searchResult_mutex. Ending
 * early is cooperative: the walk looks at running between folders and entries.
 */
#include "metadata/searchthread.h"

#include "platform/detachedthreads.h"
#include "platform/fileparts.h"
#include "platform/files.h"
#include "platform/logging.h"
#include "store/richtext.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QRegExp>

#include <cmath>

#include <sys/stat.h>

namespace {

QString joined(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

} // namespace

SearchThread::SearchThread(QObject *parent) : QThread(parent)
{
    // set_scan() sets up own_store only; a caller that points this at another store has to
    // configure that one itself.
    lji_manager_ptr = &own_store;
}

SearchThread::~SearchThread()
{
    // Without the stop, the wait below would last for the rest of the walk. The members the walk
    // uses must not be destroyed before run() has returned.
    stop();
    // Also when it deletes itself: finished() comes before the thread's last steps.
    wait();
    // Pairs with the leaveRunning() call in leave().
    if (left)
        detachedthreads::leftRunningEnded();
}

void SearchThread::set_scan(const QStringList &name_filters, const QString &lji_file_name)
{
    scan_filters = name_filters;
    scan_lji_name = lji_file_name;
    scan_context.setNameFilters(scan_filters);
    // own_store is given the address of scan_context, which is declared before it and is therefore
    // destroyed after it.
    own_store.set_browsing(&scan_context);
    own_store.set_lji_file_name(scan_lji_name);
    // The worker's context shows no folder: every list comes from its file.
}

void SearchThread::stop()
{
    // Set before running is cleared: if run() then overwrites running with true, its check of
    // stop_requested still sees the stop. It is never reset, so a later start() walks nothing.
    stop_requested = true;
    running = false;
}

void SearchThread::leave()
{
    stop();
    {
        // Waits for an append under way to finish. The caller must not hold searchResult_mutex
        // here: the worker may have receiver_lock and be waiting for that mutex, and neither would
        // go on.
        QMutexLocker lock(&receiver_lock);
        searchResult_list = nullptr;
        searchResult_mutex = nullptr;
        left = true;
    }
    disconnect(this, &SearchThread::update_searchResult_signal, nullptr, nullptr);
    // Until it is deleted the end of the program must not take down what the walk still uses.
    detachedthreads::leaveRunning();
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // Ended before the connection was made: deleteLater() more than once is harmless.
    if (isFinished())
        deleteLater();
}

void SearchThread::run()
{
    running = true;
    // A stop asked for before the thread got here must not be lost.
    if (stop_requested)
        running = false;
    visited.clear();
    unannounced = 0;
    announce_pending = false;
    // An invalid timer lets the first match through announce() without waiting for the interval.
    since_announced.invalidate();
    search_dir(criteria.start_dir);
    // Signals matches the interval was still holding back, also after a stop.
    announce(true);
    running = false;
}

void SearchThread::announce(bool last)
{
    if (unannounced == 0)
        return;
    // With a signal at 0 ms, a match at 20 ms stays counted in unannounced and goes out with the
    // first call at 50 ms or later.
    if (!last && since_announced.isValid() && since_announced.elapsed() < announce_interval_ms)
        return;
    {
        QMutexLocker receiver(&receiver_lock);
        if (left)
            return;
        if (searchResult_mutex) {
            QMutexLocker lock(searchResult_mutex);
            // The signal on its way will be read after these matches were appended.
            if (announce_pending)
                return;
            announce_pending = true;
        }
    }
    // Reached only when a signal is really sent; the returns above keep the count, so a later call
    // tries again.
    unannounced = 0;
    since_announced.start();
    // Emitted with both locks released, so a directly connected slot can take searchResult_mutex
    // itself.
    emit update_searchResult_signal();
}

void SearchThread::search_dir(const QString &dir)
{
    if (!running)
        return;
    const QFileInfo info(dir);
    if (!info.isDir())
        return;
    struct stat st;
    // stat() follows links, so a linked folder has the identity of its target. A folder reachable
    // by two paths is searched once, under the path met first.
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0)
        return;
    const QPair<quint64, quint64> id(quint64(st.st_dev), quint64(st.st_ino));
    if (visited.contains(id))
        return;
    // Entered before the descent below, or a link back to this folder would recurse without end.
    visited.insert(id);
    // Skipped, but never in silence: the dialog names such folders after the search.
    const QString why = platform::folderReadError(dir);
    if (!why.isEmpty()) {
        unreadable_dirs.append(tr("%1: %2").arg(dir, why));
        return;
    }

    // Sub-folders come first, so the matches of the deepest folders are handed over before those
    // of their parents.
    if (criteria.recursive) {
        // Hidden folders are not entered; linked folders are, the visited set ends their loops.
        const QStringList subdirs = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QString &name : subdirs) {
            if (!running)
                return;
            announce(false);
            search_dir(joined(dir, name));
        }
    }

    QString last_fn;
    const QList<JpgInfo> list = lji_manager_ptr->scan_list_jpginfo(dir, last_fn, false);
    QImageReader reader;
    for (const JpgInfo &record : list) {
        if (!running)
            return;
        // Also between matches: a slow test must not hold back what was found before it.
        announce(false);
        const QString path = joined(dir, record.filename);
        if (!matches(path, record, reader))
            continue;
        hand_over(path, record);
        qCDebug(lcMetadata) << "SearchThread::search_dir: match" << record.filename;
        // Counted after the append, so a signal never runs ahead of the entry it stands for.
        ++unannounced;
        announce(false);
    }
}

void SearchThread::hand_over(const QString &path, const JpgInfo &record)
{
    QMutexLocker receiver(&receiver_lock);
    if (!searchResult_list || !searchResult_mutex)
        return;
    // receiver_lock stays held during the append, which keeps leave() from returning while the
    // receiver's list is in use.
    QMutexLocker lock(searchResult_mutex);
    searchResult_list->append(SearchResult(path, record));
}

QSize SearchThread::displayed_size(const QString &path, const JpgInfo &record, QImageReader &reader) const
{
    reader.setFileName(path);
    QSize size = reader.size();
    if (!size.isValid())
        size = QSize(-1, -1);
    // A quarter turn swaps the sides: 4000x3000 with rotation 90 gives 3000x4000, while 180 leaves
    // it as it is. The unknown size -1x-1 is unaffected.
    if (record.rotation % 180 != 0)
        size.transpose();
    return size;
}

bool SearchThread::matches(const QString &path, const JpgInfo &record, QImageReader &reader)
{
    const SearchCriteria &c = criteria;
    // Index 0 asks for folders, any other index for entries that are not folders; the orientation
    // and tag tests compare with index 0 in the same way.
    if (c.dirfile_on && record.isFolder() != (c.dirfile_index == 0))
        return false;
    if (c.orientation_on) {
        if (!QFileInfo(path).isFile())
            return false;
        const QSize s = displayed_size(path, record, reader);
        // A square is not portrait: 100x100 passes only when orientation_index is not 0.
        const bool portrait = s.height() > s.width();
        if (portrait != (c.orientation_index == 0))
            return false;
    }
    if (c.tag_on && record.categories.contains(0) != (c.tag_index == 0))
        return false;
    if (c.dimension_on) {
        const QSize s = displayed_size(path, record, reader);
        if (s.width() < c.width_from || s.width() > c.width_to || s.height() < c.height_from ||
            s.height() > c.height_to)
            return false;
    }
    if (c.size_on) {
        const QFileInfo file(path);
        if (!file.isFile())
            return false;
        // Whole kilobytes, rounded down: a range of 1 to 1 takes files of 1024 to 2047 bytes.
        const qint64 kb = file.size() / 1024;
        if (kb < qint64(c.size_from) || kb > qint64(c.size_to))
            return false;
    }
    // Only the entry's side is lowered, so c.type has to be in lower case already.
    if (c.type_on && fileparts::afterFirstDot(record.filename).toLower() != c.type)
        return false;
    if (c.category_on && !record.categories.contains(qint16(c.category_id)))
        return false;
    // The range test comes first because the rating is used as an index into c.ratings.
    if (c.ratings_on && (record.rating < 0 || record.rating > 5 || !c.ratings[int(record.rating)]))
        return false;
    if (c.pattern_on && !pattern_test(path, record, reader))
        return false;
    if (c.date_on) {
        const QDate day = QFileInfo(path).lastModified().toLocalTime().date();
        // Both end days are included. A file that is missing has no valid date and fails.
        if (!day.isValid() || day < c.date_from || day > c.date_to)
            return false;
    }
    if (c.gps_on) {
        // Each parse overwrites the shared exifInfo member, so matches() must not be called from
        // another thread during a walk.
        if (!exifInfo.parse_file(path) || !has_gps_position(exifInfo))
            return false;
        bool ok = false;
        const double d = distance_between(c.gps_position, exifInfo.gps_latitude, exifInfo.gps_longitude,
                                          c.gps_unit_factor, &ok);
        // A picture exactly at the limit is left out.
        if (!ok || !(double(c.gps_distance) > d))
            return false;
    }
    return true;
}

bool SearchThread::text_holds(const QString &text) const
{
    const Qt::CaseSensitivity cs = criteria.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // keyword wins when regexp is set as well. The expression below may match anywhere in the
    // text, and an invalid one matches nothing.
    if (criteria.keyword)
        return text.contains(criteria.pattern, cs);
    QRegExp rx(criteria.pattern, cs);
    return rx.indexIn(text) >= 0;
}

bool SearchThread::pattern_test(const QString &path, const JpgInfo &record, QImageReader &reader)
{
    const SearchCriteria &c = criteria;
    // An empty pattern is contained in every text; refusing it here makes such a search find
    // nothing instead of everything.
    if ((!c.keyword && !c.regexp) || c.pattern.isEmpty())
        return false;
    if (c.caption) {
        for (const Tiption &t : record.list_tiption) {
            if (text_holds(t.caption) || text_holds(richtext::plainText(t.textt)))
                return true;
        }
    }
    if (c.filename && text_holds(record.filename))
        return true;
    // Comes last, so the picture file is opened only when the stored texts and the name did not
    // match.
    if (c.comment && QFileInfo(path).isFile()) {
        reader.setFileName(path);
        QString all;
        for (const QString &key : reader.textKeys())
            all += reader.text(key);
        if (text_holds(all))
            return true;
    }
    return false;
}

double SearchThread::distance_between(const QString &position, double lat2, double lon2, float unit_factor,
                                      bool *ok)
{
    const QStringList parts = position.split(QLatin1Char(','));
    if (ok)
        *ok = false;
    // A position that names no longitude measures from nowhere.
    if (parts.size() < 2)
        return std::nan("");
    const double lat1 = parts.at(0).trimmed().toDouble();
    const double lon1 = parts.at(1).trimmed().toDouble();
    const double k = 0.017453292519943295;
    // Cosine of the angle between the two points on a sphere, with k turning degrees into radians.
    double c = std::sin(lat1 * k) * std::sin(lat2 * k) +
               std::cos((lon1 - lon2) * k) * (std::cos(lat1 * k) * std::cos(lat2 * k));
    // Rounding can push c just past 1 for a picture at the place itself.
    c = qBound(-1.0, c, 1.0);
    // From "0,0" to latitude 1, longitude 0 the angle is 1 degree, giving 60 * 1.853159616, about
    // 111.19, times unit_factor.
    const double d = std::acos(c) * 57.29577951308232 * 60 * 1.853159616 * double(unit_factor);
    if (ok)
        *ok = !std::isnan(d);
    return d;
}

bool SearchThread::has_gps_position(const ExifInfo &e)
{
    // A direction alone is enough, so a point on the equator, with all numbers 0, still counts.
    // Both latitude and longitude have to be present.
    const bool lat = e.gps_lat_direction != '?' || e.gps_lat_degrees != 0 || e.gps_lat_minutes != 0 ||
                     e.gps_lat_seconds != 0;
    const bool lon = e.gps_lon_direction != '?' || e.gps_lon_degrees != 0 || e.gps_lon_minutes != 0 ||
                     e.gps_lon_seconds != 0;
    return lat && lon;
}
