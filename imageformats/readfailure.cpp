/*
 * Keeps one failure reason per thread, so that reads running in parallel don't mix their messages.
 */
#include "imageformats/readfailure.h"

namespace {
thread_local QString lastReason;
}

namespace readfailure {

void set(const QString &reason)
{
    lastReason = reason;
}

QString take()
{
    QString reason;
    reason.swap(lastReason);
    return reason;
}

void clear()
{
    lastReason.clear();
}

} // namespace readfailure
