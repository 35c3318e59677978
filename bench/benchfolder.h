#pragma once

// Entries of a generated folder as the grid and table benches fill it: folders first, then
// pictures of mixed-case camera names with ratings, categories and real files of varied size.

#include "store/jpginfo.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace benchfolder {

// Entry i of a folder in `dir` whose first `folders` entries are sub-folders; picture names are
// spread over 0..nameRange-1. Makes the sub-folder or the file on disk.
inline JpgInfo makeEntry(const QString &dir, int i, int folders, int nameRange)
{
    const bool folder = i < folders;
    const QString name = folder ? QString("Album %1").arg(i)
                                : QString(i % 3 ? "IMG_%1.jpg" : "img_%1.JPG").arg(i * 7919 % nameRange);
    JpgInfo e = JpgInfo::newEntry(name, folder);
    e.rating = qint8(i % 6);
    if (i % 5 == 0)
        e.categories = {0, 1};
    const QString path = dir + "/" + name;
    if (folder) {
        QDir().mkpath(path);
    } else {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.resize(1024 * (i % 977));
    }
    return e;
}

} // namespace benchfolder
