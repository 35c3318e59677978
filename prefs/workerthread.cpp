/*
 * Adds up file sizes below a folder by walking it through open descriptors rather than path
 * strings. run() calls dirs_size_recursive, which scans the top folder, shares its sub-folders out
 * among a few threads and lets each walk its part with tree_size. The threads share an index
 * counter and the stop flag, and write to separate slots of the result vectors. A stopped walk
 * still delivers the sums reached so far.
 */
#include "prefs/workerthread.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Entry
{
    std::string name;
    bool isDir = false;
};

// Lists a folder by its descriptor and adds the sizes of its files (hidden ones included) to
// `files`; returns the visible sub-folders. Links count as the file they name; links to folders
// are skipped so that a walk can never loop.
std::vector<std::string> scan(int dirfd, qint64 &files)
{
    std::vector<std::string> subdirs;
    // closedir also closes the descriptor it was given, so the listing works on a duplicate and
    // dirfd stays open for the fstatat calls here and the caller's openat.
    const int fd = ::dup(dirfd);
    if (fd < 0)
        return subdirs;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return subdirs;
    }
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = e->d_type;
        struct stat st;
        if (type == DT_DIR) {
            if (name[0] != '.')
                subdirs.emplace_back(name);
            continue;
        }
        if (type == DT_REG) {
            if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                files += st.st_size;
            continue;
        }
        // Some file systems do not report a type, so the entry itself is examined. A link falls
        // through to the last check.
        if (type == DT_UNKNOWN) {
            if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (name[0] != '.')
                    subdirs.emplace_back(name);
                continue;
            }
            if (S_ISREG(st.st_mode)) {
                files += st.st_size;
                continue;
            }
            if (!S_ISLNK(st.st_mode))
                continue;
        } else if (type != DT_LNK) {
            continue; // devices, pipes, sockets are no files to count
        }
        // Only links get here. This call follows them, and a broken link fails and adds nothing.
        if (::fstatat(dirfd, name, &st, 0) == 0 && S_ISREG(st.st_mode))
            files += st.st_size;
    }
    ::closedir(dir);
    return subdirs;
}

qint64 tree_size(int dirfd, const std::atomic<bool> &running)
{
    qint64 total = 0;
    const std::vector<std::string> subdirs = scan(dirfd, total);
    for (const std::string &name : subdirs) {
        // After a stop the sum so far is returned, and the callers up the recursion end the same
        // way.
        if (!running.load(std::memory_order_relaxed))
            break;
        // O_NOFOLLOW refuses a folder that was replaced by a link since it was listed.
        const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue; // unreadable or vanished: counts 0
        total += tree_size(fd, running);
        ::close(fd);
    }
    return total;
}

} // namespace

WorkerThread::WorkerThread(const QString &dirdn_tmp, StopToken running_tmp, QObject *parent)
    : QThread(parent), dirdn(dirdn_tmp), running(std::move(running_tmp))
{
    static const int registered = qRegisterMetaType<DirSizeList>("DirSizeList");
    Q_UNUSED(registered)
}

DirSizeList WorkerThread::dirs_size_recursive(const QString &path, const std::atomic<bool> &running,
                                              int threads)
{
    DirSizeList results;
    const int top = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0)
        return results;
    qint64 own = 0;
    const std::vector<std::string> subdirs = scan(top, own);
    results.append({path, own});

    // First-level folders are shared out in listing order, so what a Stop leaves is always the
    // first folders of the listing.
    const int n = int(subdirs.size());
    std::vector<qint64> sizes(size_t(n), 0);
    // char and not bool: vector<bool> packs its elements into shared bytes, and threads writing
    // neighbouring ones would race.
    std::vector<char> started(size_t(n), 0);
    std::atomic<int> next{0};
    auto work = [&] {
        for (;;) {
            // Tested before an index is taken, so each index taken below n is also started, and
            // the started ones form an unbroken run from 0.
            if (!running.load(std::memory_order_relaxed))
                return;
            const int i = next.fetch_add(1);
            if (i >= n)
                return;
            started[size_t(i)] = 1;
            const int fd =
                ::openat(top, subdirs[size_t(i)].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                sizes[size_t(i)] = tree_size(fd, running);
                ::close(fd);
            }
        }
    };
    // The calling thread works too: 4 threads and 10 folders give 3 helpers, while one folder or
    // none gives 0.
    const int helpers = qBound(0, qMin(threads, n) - 1, 15);
    std::vector<std::thread> pool;
    pool.reserve(size_t(helpers));
    for (int t = 0; t < helpers; ++t)
        pool.emplace_back(work);
    work();
    // Only after the joins may sizes and started be read, and top be closed, as the helpers use
    // all three.
    for (std::thread &t : pool)
        t.join();
    ::close(top);

    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    for (int i = 0; i < n; ++i) {
        if (!started[size_t(i)])
            break;
        results.append({prefix + QFile::decodeName(subdirs[size_t(i)].c_str()), sizes[size_t(i)]});
    }
    return results;
}

void WorkerThread::run()
{
    // A stopped run emits its signal as well; the widget relies on that to leave its measuring
    // state.
    results = dirs_size_recursive(dirdn, *running);
    running->store(false);
    emit resultReady(dirdn, results);
}
