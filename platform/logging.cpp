#include "platform/logging.h"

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
// on uncategorised; and the complaints of libjpeg and libpng, which Qt's readers pass on in their
// own categories: a damaged picture is reported by the reader that fails, not on the terminal.
bool fromImageReader(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const char *category = context.category ? context.category : "default";
    if (qstrncmp(category, "qt.gui.imageio", 14) == 0)
        return true;
    if (qstrcmp(category, "default") != 0)
        return false;
    // Qt's JPEG reader passes libjpeg's own texts on as they are.
    static const char *const libjpegStarts[] = {"Bogus ",
                                                "Quantization table",
                                                "Unsupported marker",
                                                "Empty input file",
                                                "Invalid component",
                                                "Sampling factors",
                                                "Inconsistent progression",
                                                "Invalid progressive"};
    if (message.contains(QLatin1String("JPEG")) || message.contains(QLatin1String("Huffman")) ||
        message.contains(QLatin1String("JFIF")))
        return true;
    for (const char *start : libjpegStarts)
        if (message.startsWith(QLatin1String(start)))
            return true;
    return message.startsWith(QLatin1String("TIFF")) || message.startsWith(QLatin1String("libpng"));
}

// What Qt's media player passes on from GStreamer, uncategorised, for every file it cannot play
// and on every pass of a music list over it: the music player tells the user once itself.
bool fromMediaLibrary(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    if (qstrcmp(context.category ? context.category : "default", "default") != 0)
        return false;
    return message.startsWith(QLatin1String("Error: \"")) || message.startsWith(QLatin1String("Warning: \"")) ||
           message.startsWith(QLatin1String("GStreamer; "));
}

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (fromImageReader(type, context, message)) {
        if (lcImageformats().isDebugEnabled())
            previousHandler(QtDebugMsg, context, message);
        return;
    }
    if (fromMediaLibrary(type, context, message)) {
        if (lcPrefs().isDebugEnabled()) {
            QMessageLogContext music(context.file, context.line, context.function, lcPrefs().categoryName());
            previousHandler(QtDebugMsg, music, message);
        }
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

void platform::installQuietMessageHandler()
{
    TIFFSetErrorHandler(libtiffMessage);
    TIFFSetWarningHandler(libtiffMessage);
    // Installed again, it passes on to whatever handler came in since.
    const QtMessageHandler current = qInstallMessageHandler(quietHandler);
    if (current != quietHandler)
        previousHandler = current;
}
