#pragma once

#include "store/jpginfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

// The pictures of the current folder load whose thumbnail could not be made, so that a bad file
// visible in the grid is tried once and not queued again. A file counts as the same while its
// size and modification time stay; a changed file is tried again. Shared by the grid and the
// producer threads, hence the lock.
class ThumbFailures
{
public:
    // True when the file at `path`, as it is now, failed before.
    bool contains(const QString &path) const;
    // `reason` is the sentence the grid cell shows; empty for a picture that was read but whose
    // thumbnail could not be stored.
    void add(const QString &path, const QString &reason = QString());
    // Why the picture at `path` failed, as recorded; empty when it did not or no reason was given.
    QString reason(const QString &path) const;
    // Drops everything; called when another folder is loaded.
    void clear();
    int size() const;

    // The rows of `rows` (list rows of `list`, pictures in `folder`) worth queuing: known bad
    // pictures and rows outside the list are left out, the order is kept.
    QList<int> filterRows(const QList<int> &rows, const QList<JpgInfo> &list, const QString &folder) const;

private:
    struct Stamp
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &o) const { return size == o.size && modified == o.modified; }
    };
    static Stamp stampOf(const QString &path);

    struct Failure
    {
        Stamp stamp;
        QString reason;
    };

    mutable QMutex mutex;
    QHash<QString, Failure> failed;
};
