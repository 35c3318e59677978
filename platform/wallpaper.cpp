#include "platform/wallpaper.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

struct Style
{
    const char *name;
    const char *pictureOption;
};

const Style styles[] = {{"Centered", "centered"},
                        {"Stretched", "stretched"},
                        {"Fit to Screen", "scaled"},
                        {"Cropped to Fill", "zoom"},
                        {"Tiled", "wallpaper"}};

const char schema[] = "org.gnome.desktop.background";

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString notSupported(const QString &why)
{
    return QCoreApplication::translate("platform", "Setting the wallpaper is not supported here: %1")
        .arg(why);
}

// A GVariant text string, so that gsettings never reads a file name as another type.
QString gvariantString(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Success only when gsettings exits normally with 0 and says nothing: it warns on stderr, yet
// exits 0, when it falls back to a memory backend or cannot commit, and then nothing is stored.
// Returns the reason for the user, empty on success; the backend's own words go to the log.
QString runGsettings(const QString &program, const QString &key, const QString &value)
{
    QProcess process;
    process.start(program, {QStringLiteral("set"), QLatin1String(schema), key, value});
    if (!process.waitForStarted())
        return notSupported(process.errorString());
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return notSupported(QCoreApplication::translate("platform", "%1 did not answer").arg(program));
    }
    const QString message = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !message.isEmpty()) {
        qCDebug(lcPlatform) << "setWallpaper:" << key << "refused, exit" << process.exitCode() << message;
        return QCoreApplication::translate("platform", "The desktop did not accept the wallpaper.");
    }
    return QString();
}

} // namespace

QStringList wallpaperStyles()
{
    QStringList names;
    for (const Style &s : styles)
        names << QLatin1String(s.name);
    return names;
}

bool setWallpaper(const QString &picturePath, const QString &style, QString *error,
                  const QString &gsettingsProgram)
{
    const char *option = nullptr;
    for (const Style &s : styles) {
        if (style == QLatin1String(s.name))
            option = s.pictureOption;
    }
    if (!option)
        return fail(error,
                    QCoreApplication::translate("platform", "Unknown wallpaper style \"%1\".").arg(style));
    const QFileInfo picture(picturePath);
    if (picturePath.isEmpty() || !picture.isFile())
        return fail(error, QCoreApplication::translate("platform", "%1 does not exist.").arg(picturePath));

    QString name = gsettingsProgram;
    if (name.isEmpty())
        name = QFile::decodeName(qgetenv("VEMLARIX_GSETTINGS"));
    if (name.isEmpty())
        name = QStringLiteral("gsettings");
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return fail(error,
                    notSupported(QCoreApplication::translate("platform", "%1 was not found").arg(name)));

    const QString uri =
        gvariantString(QUrl::fromLocalFile(picture.absoluteFilePath()).toString(QUrl::FullyEncoded));
    QString why = runGsettings(program, QStringLiteral("picture-uri"), uri);
    if (!why.isEmpty())
        return fail(error, why);
    // Desktops before GNOME 42 lack the dark variant; the wallpaper is set without it.
    why = runGsettings(program, QStringLiteral("picture-uri-dark"), uri);
    if (!why.isEmpty())
        qCDebug(lcPlatform) << "setWallpaper: picture-uri-dark not set:" << why;
    why = runGsettings(program, QStringLiteral("picture-options"), gvariantString(QLatin1String(option)));
    if (!why.isEmpty())
        return fail(error, why);
    return true;
}

} // namespace platform
