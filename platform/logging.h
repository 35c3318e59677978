#pragma once

#include <QLoggingCategory>

// Diagnostics by area. Debug and info lines are off by default so that the program stays quiet
// in a terminal; QT_LOGGING_RULES="vemlarix.browse.debug=true" (or "vemlarix.*.debug=true")
// turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcBrowse)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcViewer)
Q_DECLARE_LOGGING_CATEGORY(lcFileops)
Q_DECLARE_LOGGING_CATEGORY(lcMetadata)
Q_DECLARE_LOGGING_CATEGORY(lcEdit)
Q_DECLARE_LOGGING_CATEGORY(lcSaveas)
Q_DECLARE_LOGGING_CATEGORY(lcConvert)
Q_DECLARE_LOGGING_CATEGORY(lcPrint)
Q_DECLARE_LOGGING_CATEGORY(lcPrefs)
Q_DECLARE_LOGGING_CATEGORY(lcImageformats)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace platform {
// libtiff (under Qt's TIFF reader) prints its complaints about damaged files to the terminal, or
// Qt passes them to qWarning, as it does those of libjpeg and libpng; all go to the
// "vemlarix.imageformats" category instead (debug level, off by default).
void installQuietMessageHandler();
} // namespace platform
