#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// Watches the shown folder and its parent and tells, once a burst of notices has settled, which
// of them really changed (platform/folderwatch.h). The program's own file operations run inside a
// Suspension: their changes are never taken for someone else's.
class FolderWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int DebounceMs = 500;

    explicit FolderWatcher(QObject *parent = nullptr);

    // Entries named `skip`, or starting with `skipPrefix`, are our own and never count.
    void setOwnEntries(const QByteArray &skip, const QByteArray &skipPrefix);

    // Adds the folders not yet watched, each with a snapshot of how it stands now.
    void watch(const QStringList &dirs);
    void unwatchAll();
    QStringList folders() const { return dirs; }
    // Whether a watched folder changed since its snapshot; retake() makes the present its snapshot.
    bool changed(const QString &dir) const;
    void retake(const QString &dir);

    // A notice: (re)starts the debounce, unless a file operation of ours is running.
    void noticed();

    QFileSystemWatcher *watcher() const { return fs; }
    // Single-shot; its timeout is the settled burst.
    QTimer *timer() const { return debounce; }

    // While one lives, the folders are not watched; at its end they are watched again, what was
    // done meanwhile is taken as the folders' present state, and a folder that went is reported.
    // Nests: the outermost one resumes. Without a watcher (a dialog used alone) it does nothing.
    class Suspension
    {
    public:
        explicit Suspension(FolderWatcher *watcher);
        ~Suspension();
        Suspension(const Suspension &) = delete;
        Suspension &operator=(const Suspension &) = delete;

    private:
        FolderWatcher *w;
    };

private:
    void suspend();
    void resume();
    QByteArray snapshot(const QString &dir) const;

    QFileSystemWatcher *fs = nullptr;
    QTimer *debounce = nullptr;
    QStringList dirs;
    QHash<QString, QByteArray> states;
    QByteArray skip, skipPrefix;
    int depth = 0;
    // Folders changed from outside before a suspension began, their notices not yet settled: they
    // stay changed whatever the suspension's end takes as their state.
    QStringList outside;
};
