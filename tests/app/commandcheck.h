#pragma once

// Whether an entry's signal is connected to the receiver's slot (signatures as for SIGNAL/SLOT,
// without the code digit). The connection is taken apart to find out and made again.

#include <QByteArray>
#include <QObject>

namespace commandcheck {

inline bool reaches(QObject *sender, const char *signal, QObject *receiver, const char *slot)
{
    const QByteArray s = QByteArray("2") + QMetaObject::normalizedSignature(signal);
    const QByteArray r = QByteArray("1") + QMetaObject::normalizedSignature(slot);
    if (!QObject::disconnect(sender, s.constData(), receiver, r.constData()))
        return false;
    QObject::connect(sender, s.constData(), receiver, r.constData());
    return true;
}

// An action's trigger, with or without the checked flag.
inline bool triggers(QObject *action, QObject *receiver, const char *slot)
{
    return reaches(action, "triggered()", receiver, slot) || reaches(action, "triggered(bool)", receiver, slot);
}

} // namespace commandcheck
