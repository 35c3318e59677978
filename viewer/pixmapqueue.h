#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

// A viewer's ring of recently read pictures, keyed by full path. One slot always stays free, the
// oldest entry is evicted first and storing an entry again makes it the newest. Pictures are held
// by value (implicitly shared), so a picture handed out stays valid after its entry is evicted.
class PixmapQueue
{
public:
    explicit PixmapQueue(int capacity = 12);

    // `stored`: the size of the file's picture, so that a hit need not open the file again.
    bool insert(const QString &name, const QPixmap &picture, const QString &text,
                const QSize &stored = QSize());
    bool find(const QString &name, QPixmap *picture, QString *text, QSize *stored = nullptr) const;
    bool set_text(const QString &name, const QString &text);
    bool invalidate(const QString &name);
    bool invalidate_all();
    // Releases every entry; the capacity is kept within 2 and the slot count given at construction.
    void reset(int capacity);
    bool remove_oldest();
    bool move_to_newest(const QString &name);

    int capacity() const { return m_capacity; }
    int count() const;
    bool isFull() const;
    // Entry names from oldest to newest; blanked entries appear as empty names.
    QStringList names() const;

private:
    struct Entry
    {
        QString name;
        QPixmap picture;
        QString text;
        QSize stored;
    };

    int next(int slot) const { return (slot + 1) % m_capacity; }
    int indexOf(const QString &name) const;

    QVector<Entry> m_slots;
    int m_head = 0;
    int m_tail = 0;
    int m_capacity;
};
