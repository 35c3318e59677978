/*
 * Edits a record's category list in place, with the tag stored as one more id in that list, and
 * matches file names against records in one pass.
 */
#include "store/marks.h"

namespace marks {

void toggleTag(JpgInfo &e)
{
    if (!e.categories.removeOne(TagId))
        e.categories.append(TagId);
}

void setTag(JpgInfo &e, bool on)
{
    if (on) {
        if (!e.categories.contains(TagId))
            e.categories.append(TagId);
    } else {
        e.categories.removeOne(TagId);
    }
}

void toggleCategory(JpgInfo &e, qint16 id)
{
    if (id == TagId) {
        clearCategories(e);
        return;
    }
    if (!e.categories.removeOne(id))
        e.categories.append(id);
}

void addCategory(JpgInfo &e, qint16 id)
{
    if (!e.categories.contains(id))
        e.categories.append(id);
}

void removeCategory(JpgInfo &e, qint16 id)
{
    e.categories.removeOne(id);
}

void clearCategories(JpgInfo &e)
{
    // The tag is read before the list is emptied, since clear() drops it too.
    const bool tagged = isTagged(e);
    e.categories.clear();
    if (tagged)
        e.categories.append(TagId);
}

int forwardPass(const QList<JpgInfo> &list, const QStringList &names, const std::function<bool(int)> &act)
{
    int done = 0;
    int i = 0;
    const int size = list.size();
    for (const QString &name : names) {
        while (i < size && list.at(i).filename != name)
            ++i;
        if (i >= size)
            break;
        ++done;
        if (!act(i))
            break;
        // A record matches once: for the names a, a and the records a, b the second a runs to the
        // end and the count is 1.
        ++i;
    }
    return done;
}

} // namespace marks
