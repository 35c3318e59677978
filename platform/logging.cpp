#include "logging.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

Q_LOGGING_CATEGORY(lcApp, "vemlarix.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBrowse, "vemlarix.browse", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "vemlarix.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcViewer, "vemlarix.viewer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFileops, "vemlarix.fileops", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMetadata, "vemlarix.metadata", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEdit, "vemlarix.edit", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSaveas, "vemlarix.saveas", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConvert, "vemlarix.convert", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrint, "vemlarix.print", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPrefs, "vemlarix.prefs", QtWarningMsg)
Q_LOGGING_CATEGORY(lcImageformats, "vemlarix.imageformats", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "vemlarix.platform", QtWarningMsg)

namespace {

// libtiff, which Qt's TIFF reader uses, prints its warnings and errors straight to the terminal;
// a damaged file is already reported as unreadable by the reader, so they are diagnostics.
void libtiffMessage(const char *module, const char *format, va_list args)
{
    if (!lcImageformats().isDebugEnabled())
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcImageformats, "%s: %s", module ? module : "libtiff", text);
}

QtMessageHandler previousHandler = nullptr;

// The same messages when Qt's reader has put its own libtiff handler in place, which passes them
// on uncategorised.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromLibtiff = (type == QtWarningMsg || type == QtCriticalMsg) &&
                             qstrcmp(context.category, "default") == 0 &&
                             message.startsWith(QLatin1String("TIFF"));
    if (fromLibtiff) {
        if (lcImageformats().isDebugEnabled())
            previousHandler(QtDebugMsg, context, message);
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

void platform::installQuietMessageHandler()
{
    TIFFSetErrorHandler(libtiffMessage);
    TIFFSetWarningHandler(libtiffMessage);
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(quietHandler);
}
