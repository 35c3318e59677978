/*
 * Blocks its caller in a nested event loop until a single-shot timer quits it.
 */
#include "fileops/waitmsec.h"

#include <QEventLoop>
#include <QTimer>

#include <limits>

void wait_msec(qint64 msec)
{
    if (msec <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // QTimer takes an int, so longer waits are cut to its maximum.
    timer.start(int(qMin<qint64>(msec, std::numeric_limits<int>::max())));
    loop.exec();
}
