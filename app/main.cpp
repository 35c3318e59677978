#include "app/mainwindow.h"
#include "imageformats/decodecheck.h"
#include "platform/detachedthreads.h"
#include "platform/filenamecodec.h"
#include "platform/freememory.h"
#include "platform/leftovers.h"
#include "platform/logging.h"
#include "platform/settingsfiles.h"
#include "platform/trash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    freememory::setUp();
    platform::installQuietMessageHandler();
    // Everything is drawn by the raster engine: on X11 an OpenGL integration would only load the
    // GL driver (tenths of a second and tens of MB at start-up). The user's own choice stands, and
    // the programs started from ours (Open With) make their own.
    const bool glChosen = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    if (!glChosen)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    platform::installFileNameCodec();
    // The private temporary folders of runs that ended without removing them (a crash, a kill).
    leftovers::sweepTemporaryFolders();
    platform::sweepTrashLeftovers();
    // Before any settings are read: Qt's parser believes the counts inside a stored value.
    settingsfiles::mendFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                              QStringLiteral("/turvanelo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Turvanelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Vemlarix"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.20"));
    // The desktop matches the windows to the installed entry (and its icon) by this name; every
    // window, dialogs too, shows the icon the entry installs, embedded (set behind the first frame).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.turvanelo.Vemlarix"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("main", "Image file to display"));
    QCommandLineOption fullscreenOption(QStringList{QStringLiteral("f"), QStringLiteral("fullscreen")},
                                        QCoreApplication::translate("main", "Full Screen Mode"));
    parser.addOption(fullscreenOption);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const bool fullscreen = parser.isSet(fullscreenOption);

    int code = 0;
    {
        MainWindow w;
        w.start(args.isEmpty() ? QString() : args.first(), fullscreen);
        // The toolkit has read it with the first window.
        if (!glChosen)
            qunsetenv("QT_XCB_GL_INTEGRATION");
        code = app.exec();
        // Nothing waits for a decode no one wants any more: our readers stop (the raw helper is
        // killed), the thumbnail runs stop, and those still inside a decode are left to it.
        decodecheck::stopAll();
    } // the window and its dialogs write what they keep here
    // A decode still running could be using what the static destructors take down; everything
    // the program keeps is written by now.
    if (detachedthreads::unfinished() > 0)
        detachedthreads::exitNow(code);
    return code;
}
