/*
 * Keeps entries in a circular slot array that runs from m_head, the oldest, up to but not
 * including m_tail, the next slot to fill. Equal indexes mean empty, which is why a full ring
 * still has a free slot. Lookups by name go through indexOf(), and both insert() and
 * move_to_newest() keep the age order that eviction relies on.
 */
#include "viewer/pixmapqueue.h"

#include <QtGlobal>

PixmapQueue::PixmapQueue(int capacity) : m_slots(qMax(2, capacity)), m_capacity(qMax(2, capacity)) {}

int PixmapQueue::indexOf(const QString &name) const
{
    // Invalidated entries have empty names, so an empty search would otherwise match one of them.
    if (name.isEmpty())
        return -1;
    for (int i = m_head; i != m_tail; i = next(i)) {
        if (m_slots.at(i).name == name)
            return i;
    }
    return -1;
}

int PixmapQueue::count() const
{
    // Adding the capacity covers a wrapped tail: head 10, tail 1, capacity 12 gives 3.
    return (m_tail - m_head + m_capacity) % m_capacity;
}

bool PixmapQueue::isFull() const
{
    return next(m_tail) == m_head % m_capacity;
}

QStringList PixmapQueue::names() const
{
    QStringList list;
    for (int i = m_head; i != m_tail; i = next(i))
        list.append(m_slots.at(i).name);
    return list;
}

bool PixmapQueue::remove_oldest()
{
    if (m_head % m_capacity == m_tail % m_capacity)
        return false;
    m_slots[m_head] = Entry();
    m_head = next(m_head);
    return true;
}

bool PixmapQueue::insert(const QString &name, const QPixmap &picture, const QString &text,
                         const QSize &stored)
{
    // A name already present only becomes the newest; the picture, text and size passed in are not
    // stored.
    if (name.isEmpty() || move_to_newest(name))
        return false;
    if (isFull())
        remove_oldest();
    m_slots[m_tail] = Entry{name, picture, text, stored};
    m_tail = next(m_tail);
    return true;
}

bool PixmapQueue::find(const QString &name, QPixmap *picture, QString *text, QSize *stored) const
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    if (picture)
        *picture = m_slots.at(i).picture;
    if (text)
        *text = m_slots.at(i).text;
    if (stored)
        *stored = m_slots.at(i).stored;
    return true;
}

bool PixmapQueue::set_text(const QString &name, const QString &text)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    m_slots[i].text = text;
    return true;
}

bool PixmapQueue::invalidate(const QString &name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    // The slot stays in the ring, still counted and still holding its picture, until it is evicted
    // or reset.
    m_slots[i].name.clear();
    return true;
}

bool PixmapQueue::invalidate_all()
{
    for (int i = m_head; i != m_tail; i = next(i))
        m_slots[i].name.clear();
    return true;
}

void PixmapQueue::reset(int capacity)
{
    for (Entry &e : m_slots)
        e = Entry();
    m_head = m_tail = 0;
    m_capacity = qBound(2, capacity, m_slots.size());
}

bool PixmapQueue::move_to_newest(const QString &name)
{
    int i = indexOf(name);
    if (i < 0)
        return false;
    const int newest = (m_capacity + m_tail - 1) % m_capacity;
    if (i == newest)
        return true;
    // Copied first because the shift overwrites its slot: moving B in A B C D gives A C D B.
    Entry found = m_slots.at(i);
    for (int j = next(i);; j = next(j)) {
        m_slots[i] = m_slots.at(j);
        i = j;
        if (j == newest)
            break;
    }
    m_slots[newest] = found;
    return true;
}
