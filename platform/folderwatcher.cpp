#include "platform/folderwatcher.h"

#include "platform/folderwatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

FolderWatcher::FolderWatcher(QObject *parent)
    : QObject(parent), fs(new QFileSystemWatcher(this)), debounce(new QTimer(this))
{
    debounce->setSingleShot(true);
    connect(fs, &QFileSystemWatcher::directoryChanged, this, [this] { noticed(); });
}

void FolderWatcher::setOwnEntries(const QByteArray &name, const QByteArray &prefix)
{
    skip = name;
    skipPrefix = prefix;
}

QByteArray FolderWatcher::snapshot(const QString &dir) const
{
    return platform::folderSnapshot(dir, skip, skipPrefix);
}

void FolderWatcher::watch(const QStringList &more)
{
    for (const QString &dir : more) {
        if (dir.isEmpty() || dirs.contains(dir))
            continue;
        // While suspended the folder is only listed; resume() hands it to the system.
        if (depth == 0 && !fs->addPath(dir))
            continue;
        dirs.append(dir);
        states.insert(dir, snapshot(dir));
    }
}

void FolderWatcher::unwatchAll()
{
    const QStringList held = fs->directories();
    if (!held.isEmpty())
        fs->removePaths(held);
    dirs.clear();
    states.clear();
    outside.clear();
}

bool FolderWatcher::changed(const QString &dir) const
{
    const auto state = states.constFind(dir);
    return state == states.cend() || outside.contains(dir) ||
           platform::folderChangedSince(dir, state.value(), skip, skipPrefix);
}

void FolderWatcher::retake(const QString &dir)
{
    if (states.contains(dir))
        states.insert(dir, snapshot(dir));
    outside.removeAll(dir);
}

void FolderWatcher::noticed()
{
    if (depth == 0)
        debounce->start(DebounceMs);
}

void FolderWatcher::suspend()
{
    if (depth++ > 0)
        return;
    if (debounce->isActive()) {
        debounce->stop();
        for (const QString &dir : qAsConst(dirs))
            if (changed(dir) && !outside.contains(dir))
                outside.append(dir);
    }
    // Removed, not just ignored: the notices our own changes queue meanwhile go with them.
    const QStringList held = fs->directories();
    if (!held.isEmpty())
        fs->removePaths(held);
}

void FolderWatcher::resume()
{
    if (--depth > 0)
        return;
    bool gone = false;
    QStringList again;
    for (const QString &dir : qAsConst(dirs)) {
        if (QFileInfo(dir).isDir())
            again.append(dir);
        else
            gone = true;
    }
    if (!again.isEmpty()) {
        fs->addPaths(again);
        // A file we changed in the clock's present tick would still count as changed.
        platform::waitForTheFileClock();
    }
    // Ours are the folders' present state; a change from outside that came before ours still counts.
    for (const QString &dir : qAsConst(again))
        states.insert(dir, snapshot(dir));
    if (!outside.isEmpty() || gone)
        debounce->start(DebounceMs);
}

FolderWatcher::Suspension::Suspension(FolderWatcher *watcher) : w(watcher)
{
    if (w)
        w->suspend();
}

FolderWatcher::Suspension::~Suspension()
{
    if (w)
        w->resume();
}
