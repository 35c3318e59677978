#include "store/folderlist.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace folderlist {

int compareNames(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

void sortNames(QStringList &names)
{
    // A folder of 10,000 pictures takes some 140,000 comparisons. For names of ASCII alone, name
    // order is the order of the lower-case bytes, then of the bytes as they are: those are
    // compared from one buffer; any other pair takes compareNames.
    struct Item
    {
        int at;     // offset of the lower-case bytes in `bytes`, the bytes as they are follow
        int length; // in bytes; -1 for a name that is not ASCII alone
        int index;  // in `names`
    };
    std::vector<Item> items;
    items.reserve(size_t(names.size()));
    std::string bytes;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const int n = name.size();
        const QChar *c = name.constData();
        bool ascii = true;
        for (int k = 0; k < n && ascii; ++k)
            ascii = c[k].unicode() < 0x80;
        if (!ascii) {
            items.push_back({0, -1, i});
            continue;
        }
        const int at = int(bytes.size());
        bytes.resize(bytes.size() + 2 * size_t(n));
        char *d = &bytes[size_t(at)];
        for (int k = 0; k < n; ++k) {
            const char b = char(c[k].unicode());
            d[k] = b >= 'A' && b <= 'Z' ? char(b + ('a' - 'A')) : b;
            d[n + k] = b;
        }
        items.push_back({at, n, i});
    }
    const char *base = bytes.data();
    const auto bytesLess = [](const char *a, int na, const char *b, int nb, int *order) {
        const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
        *order = c != 0 ? c : na - nb;
        return *order < 0;
    };
    const auto less = [&](const Item &a, const Item &b) {
        if (a.length < 0 || b.length < 0)
            return nameLess(names.at(a.index), names.at(b.index));
        int order;
        if (bytesLess(base + a.at, a.length, base + b.at, b.length, &order) || order != 0)
            return order < 0;
        return bytesLess(base + a.at + a.length, a.length, base + b.at + b.length, b.length, &order);
    };
    std::stable_sort(items.begin(), items.end(), less);
    QStringList sorted;
    sorted.reserve(names.size());
    for (const Item &item : items)
        sorted.append(names.at(item.index));
    names.swap(sorted);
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

bool renameEntries(QList<JpgInfo> &list, const QStringList &from, const QStringList &to)
{
    QHash<QString, int> index;
    index.reserve(list.size());
    for (int i = list.size() - 1; i >= 0; --i)
        index.insert(list.at(i).filename, i); // the first of duplicate names wins
    QVector<bool> stale(list.size(), false);
    bool changed = false;
    for (int k = 0; k < from.size() && k < to.size(); ++k) {
        const auto it = index.find(from.at(k));
        if (it == index.end())
            continue;
        const int i = it.value();
        index.erase(it);
        const auto taken = index.constFind(to.at(k));
        if (taken != index.constEnd())
            stale[taken.value()] = true;
        list[i].filename = to.at(k);
        index.insert(to.at(k), i);
        changed = true;
    }
    if (!changed)
        return false;
    for (int i = list.size() - 1; i >= 0; --i)
        if (stale.at(i))
            list.removeAt(i);
    sortList(list);
    return true;
}

} // namespace folderlist
