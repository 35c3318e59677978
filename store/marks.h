#pragma once

#include "store/jpginfo.h"

#include <QList>
#include <QStringList>

#include <functional>

// The marks a record carries in its category list: the tag (id 0) and the category ids. Every
// change appends an id only when it is missing, so an id stands at most once in lists made here.
namespace marks {

constexpr qint16 TagId = 0;

inline bool isTagged(const JpgInfo &e)
{
    return e.categories.contains(TagId);
}

// Removes the first tag mark, or appends one.
void toggleTag(JpgInfo &e);
// Appends the tag mark when it is missing (on), or removes the first one (off).
void setTag(JpgInfo &e, bool on);
// "Assign Category": a category id goes when present and is appended otherwise; id 0 ("None")
// empties the list but keeps the tag mark.
void toggleCategory(JpgInfo &e, qint16 id);
void addCategory(JpgInfo &e, qint16 id);
void removeCategory(JpgInfo &e, qint16 id);
// Empties the categories, keeping the tag mark.
void clearCategories(JpgInfo &e);

// Walks `list` once from its start, finding each of `names` (exact, case-sensitive) after the
// record found for the name before it; `names` must be in the list's own order. `act` gets the
// index of each record found and returns false to stop. A name that is not found ends the walk.
// Returns the number of records found.
int forwardPass(const QList<JpgInfo> &list, const QStringList &names, const std::function<bool(int)> &act);

} // namespace marks
