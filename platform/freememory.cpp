/*
 * Caps and trims glibc's heaps, doing nothing with other C libraries; soon() funnels calls from
 * several threads into one timer, whose timeout runs now().
 */
#include "platform/freememory.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace freememory {

void setUp()
{
#ifdef __GLIBC__
    // mallopt would override the user's setting, so even an empty MALLOC_ARENA_MAX prevents the
    // call.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") &&
        !qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("arena_max")))
        mallopt(M_ARENA_MAX, 2);
#endif
}

void now()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void soon()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued so that only the application's thread touches the static timer, which therefore needs
    // no lock.
    QMetaObject::invokeMethod(
        app,
        [app] {
            // Made on the application's thread and owned by it; gone with it.
            static QPointer<QTimer> timer;
            if (!timer) {
                timer = new QTimer(app);
                timer->setSingleShot(true);
                timer->setInterval(IdleMs);
                QObject::connect(timer, &QTimer::timeout, [] { now(); });
            }
            // Restarts a running wait: calls at 0 and 600 ms trim once, at about 1600 ms.
            timer->start();
        },
        Qt::QueuedConnection);
}

} // namespace freememory
