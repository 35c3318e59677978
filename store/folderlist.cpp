#include "store/folderlist.h"

#include <algorithm>

namespace folderlist {

int compareNames(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

void sortNames(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), nameLess);
}

int folderBlockEnd(const QList<JpgInfo> &list)
{
    int i = 0;
    while (i < list.size() && list.at(i).isFolder())
        ++i;
    return i;
}

int search(const QList<JpgInfo> &list, const QString &name, int lo, int hi, int *insertAt)
{
    lo = qMax(lo, 0);
    hi = qMin(hi, list.size() - 1);
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const QString &entry = list.at(mid).filename;
        const int c = compareNames(entry, name);
        if (c == 0)
            return mid;
        if (c > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (insertAt)
        *insertAt = lo;
    return -1;
}

void sortList(QList<JpgInfo> &list)
{
    const auto less = [](const JpgInfo &a, const JpgInfo &b) { return nameLess(a.filename, b.filename); };
    // A damaged file may hold folder records among the files. Sorted where they stand, one could
    // move to the front of the file block and join the folder block out of order, where lookups
    // would no longer find it; every folder record goes to the folder block instead.
    const int split =
        int(std::stable_partition(list.begin(), list.end(), [](const JpgInfo &e) { return e.isFolder(); }) -
            list.begin());
    std::stable_sort(list.begin(), list.begin() + split, less);
    std::stable_sort(list.begin() + split, list.end(), less);
}

int findFileThenFolder(const QList<JpgInfo> &list, const QString &name)
{
    const int split = folderBlockEnd(list);
    const int i = search(list, name, split, list.size() - 1);
    return i >= 0 ? i : search(list, name, 0, split - 1);
}

int findFolderThenFile(const QList<JpgInfo> &list, const QString &name)
{
    const int split = folderBlockEnd(list);
    const int i = search(list, name, 0, split - 1);
    return i >= 0 ? i : search(list, name, split, list.size() - 1);
}

} // namespace folderlist
