#pragma once

#include <QString>

// The words of a failure without the box that shows it, for code that has no widgets.
namespace platform {

// The system's words for an errno value ("No space left on device").
QString systemReason(int err);

// "message: reason", or the message alone when no reason is known.
QString withReason(const QString &message, const QString &reason);

} // namespace platform
