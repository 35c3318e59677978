/*
 * Counts the cores in the process's affinity mask on Linux; otherwise takes Qt's count, raised to
 * at least 1.
 */
#include "platform/cores.h"

#include <QThread>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace platform {

int usableCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return qMax(1, QThread::idealThreadCount());
}

} // namespace platform
