#include "logging.h"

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
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromLibtiff = type == QtWarningMsg && qstrcmp(context.category, "default") == 0 &&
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
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(quietHandler);
}
