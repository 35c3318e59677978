/*
 * Puts an errno value into words and joins such a reason to a message.
 */
#include "platform/failurereason.h"

#include <QCoreApplication>

namespace platform {

QString systemReason(int err)
{
    return qt_error_string(err);
}

QString withReason(const QString &message, const QString &reason)
{
    if (reason.isEmpty())
        return message;
    // One arg() call fills both places, so a "%1" inside the message stays as it is.
    return QCoreApplication::translate("platform", "%1: %2").arg(message, reason);
}

} // namespace platform
