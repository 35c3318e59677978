#include "platform/folderwatch.h"

#include <QFile>

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

const QByteArray Unlistable("unlistable");

quint64 mix(quint64 h)
{
    // splitmix64's finaliser: every input bit reaches every output bit.
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

quint64 fnv1a(const char *data, size_t length, quint64 h = 0xcbf29ce484222325ULL)
{
    for (size_t i = 0; i < length; ++i)
        h = (h ^ uchar(data[i])) * 0x100000001b3ULL;
    return h;
}

bool skipped(const char *name, const QByteArray &skip, const QByteArray &skipPrefix)
{
    return !std::strcmp(name, ".") || !std::strcmp(name, "..") || skip == name ||
           (!skipPrefix.isEmpty() && !std::strncmp(name, skipPrefix.constData(), size_t(skipPrefix.size())));
}

struct Listing
{
    quint64 sum = 0, exclusive = 0, count = 0;
    QByteArray digest() const
    {
        QByteArray bytes;
        for (quint64 v : {sum, exclusive, count})
            bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
        return bytes;
    }
};

// Lists the folder into an order-free digest of names, kinds and file numbers; `each` sees every
// entry counted and may end the listing early by returning false.
template <typename Each>
bool list(const QString &dir, const QByteArray &skip, const QByteArray &skipPrefix, Listing *out, Each each)
{
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return false;
    const int fd = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
        const char *name = e->d_name;
        if (skipped(name, skip, skipPrefix))
            continue;
        const quint64 fields[] = {quint64(e->d_ino), quint64(e->d_type)};
        quint64 h = fnv1a(name, std::strlen(name) + 1);
        h = mix(fnv1a(reinterpret_cast<const char *>(fields), sizeof fields, h));
        out->sum += h;
        out->exclusive ^= mix(h + 0x9e3779b97f4a7c15ULL);
        ++out->count;
        if (!each(fd, e))
            break;
    }
    ::closedir(d);
    return true;
}

} // namespace

QByteArray folderSnapshot(const QString &dir, const QByteArray &skip, const QByteArray &skipPrefix)
{
    // The file system stamps changes with the coarse clock (or a finer one, never earlier): a file
    // changed after this moment has a status-change time no earlier than it. One changed within
    // the same tick before it counts as changed too, which costs at most one needless reload.
    // The status-change time, unlike the modification time, cannot be set by anyone.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    Listing listing;
    if (!list(dir, skip, skipPrefix, &listing, [](int, const dirent *) { return true; }))
        return Unlistable;
    QByteArray state = listing.digest();
    const qint64 taken[] = {qint64(now.tv_sec), qint64(now.tv_nsec)};
    state.append(reinterpret_cast<const char *>(taken), sizeof taken);
    return state;
}

bool folderChangedSince(const QString &dir, const QByteArray &snapshot, const QByteArray &skip,
                        const QByteArray &skipPrefix)
{
    const auto all = [](int, const dirent *) { return true; };
    Listing listing;
    const bool listed = list(dir, skip, skipPrefix, &listing, all);
    const int digestSize = 3 * int(sizeof(quint64));
    if (snapshot.size() != digestSize + 2 * int(sizeof(qint64)))
        return listed || snapshot != Unlistable;
    if (!listed || listing.digest() != snapshot.left(digestSize))
        return true;
    // The same entries: a file changed in place, or touched, shows in its times.
    qint64 taken[2];
    std::memcpy(taken, snapshot.constData() + digestSize, sizeof taken);
    const auto since = [&taken](const struct timespec &t) {
        return qint64(t.tv_sec) > taken[0] || (qint64(t.tv_sec) == taken[0] && qint64(t.tv_nsec) >= taken[1]);
    };
    bool touched = false;
    Listing again;
    list(dir, skip, skipPrefix, &again, [&](int fd, const dirent *e) {
        if (e->d_type == DT_DIR)
            return true;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, 0) != 0 && ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        touched = !S_ISDIR(st.st_mode) && since(st.st_ctim);
        return !touched;
    });
    return touched;
}

void waitForTheFileClock()
{
    // A change is stamped with the present time when its file's times were looked at since its
    // last change, and the coarse clock can lag the present by more than a tick: it must pass the
    // present itself, not merely move on.
    struct timespec present, coarse, resolution;
    ::clock_gettime(CLOCK_REALTIME, &present);
    ::clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    const long step = qBound(100000L, resolution.tv_nsec / 4, 5000000L);
    // Bounded, should the clock be stepped back meanwhile.
    for (int i = 0; i < 400; ++i) {
        ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
        if (coarse.tv_sec > present.tv_sec ||
            (coarse.tv_sec == present.tv_sec && coarse.tv_nsec > present.tv_nsec))
            return;
        const struct timespec pause = {0, step};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace platform
