#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>

// Names of the pictures taken on by the thumbnail runs of one folder load: the folder walk and
// the batches of painted cells run side by side, and a picture one of them has taken is not
// decoded by the other as well. Whoever took it reports it when done.
class ThumbClaims
{
public:
    // True for the first caller with this name only.
    bool claim(const QString &name)
    {
        QMutexLocker lock(&mutex);
        if (names.contains(name))
            return false;
        names.insert(name);
        return true;
    }

    // A run stopped before it decoded the picture hands it back.
    void release(const QString &name)
    {
        QMutexLocker lock(&mutex);
        names.remove(name);
    }

    bool claimed(const QString &name) const
    {
        QMutexLocker lock(&mutex);
        return names.contains(name);
    }

private:
    mutable QMutex mutex;
    QSet<QString> names;
};
