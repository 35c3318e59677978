/*
 * Mirrors the viewers' override cursors in a list that records their kinds, since Qt's own stack
 * can only drop its top entry. push() adds to both, and pop() unwinds both down to the wanted
 * entry.
 */
#include "viewer/cursorstack.h"

#include <QApplication>
#include <QList>
#include <QPair>

namespace cursorstack {
namespace {

QList<QPair<Kind, QCursor>> &pushed()
{
    static QList<QPair<Kind, QCursor>> list;
    return list;
}

} // namespace

void push(Kind kind, const QCursor &cursor)
{
    QApplication::setOverrideCursor(cursor);
    pushed().append(qMakePair(kind, cursor));
}

bool pop(Kind kind)
{
    QList<QPair<Kind, QCursor>> &list = pushed();
    int i = list.size() - 1;
    while (i >= 0 && list.at(i).first != kind)
        --i;
    if (i < 0)
        return false;
    // Take the ones above it off, drop it, and put them back in their order.
    const QList<QPair<Kind, QCursor>> above = list.mid(i + 1);
    // With Wait, Magnifier and Hidden pushed, popping Magnifier finds i = 1: two restores, then
    // Hidden is pushed again.
    for (int k = list.size() - 1; k >= i; --k)
        QApplication::restoreOverrideCursor();
    list.erase(list.begin() + i, list.end());
    for (const auto &entry : above)
        push(entry.first, entry.second);
    return true;
}

bool holds(Kind kind)
{
    for (const auto &entry : pushed())
        if (entry.first == kind)
            return true;
    return false;
}

int depth()
{
    return pushed().size();
}

} // namespace cursorstack
