/*
 * Finds a module's library in a list of folders, loads it on first request and hands out entry
 * points from it. Successful loads go into one process-wide table keyed by module name, which
 * resolve() consults before it searches and isLoaded() reads without loading. Failures are not
 * stored, so a later call searches again.
 */
#include "prefs/moduleloader.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>

#ifndef VEMLARIX_BUILD_MODULE_DIR
#define VEMLARIX_BUILD_MODULE_DIR ""
#endif

namespace {
QHash<QString, QLibrary *> &loaded()
{
    static QHash<QString, QLibrary *> libraries;
    return libraries;
}
} // namespace

QStringList moduleloader::searchFolders()
{
    QStringList folders;
    const QString app = QCoreApplication::applicationDirPath();
    if (!app.isEmpty()) {
        // cleanPath() folds the "..", so a program in /opt/x/bin looks in /opt/x/lib/vemlarix.
        folders << QDir::cleanPath(app + QStringLiteral("/../lib/vemlarix"));
        folders << app + QStringLiteral("/modules");
    }
    const QString build = QString::fromUtf8(VEMLARIX_BUILD_MODULE_DIR);
    if (!build.isEmpty() && !folders.contains(build))
        folders << build;
    return folders;
}

bool moduleloader::isLoaded(const char *module)
{
    return loaded().contains(QString::fromLatin1(module));
}

QFunctionPointer moduleloader::resolve(const char *module, const char *entry, QString *error)
{
    const QString name = QString::fromLatin1(module);
    QLibrary *library = loaded().value(name);
    QStringList reasons;
    if (!library) {
        for (const QString &folder : searchFolders()) {
            auto *candidate = new QLibrary(folder + QLatin1Char('/') + name);
            if (candidate->load()) {
                library = candidate;
                // Stored libraries are not unloaded or deleted here, which keeps function pointers
                // handed out earlier valid.
                loaded().insert(name, library);
                qCDebug(lcPlatform) << "module loaded" << library->fileName();
                break;
            }
            reasons << candidate->errorString();
            delete candidate;
        }
    }
    if (!library) {
        // The caller gets only the last folder's reason; the log line below lists them all.
        if (error)
            *error = reasons.isEmpty() ? QStringLiteral("%1 not found").arg(name) : reasons.last();
        qCDebug(lcPlatform) << "module" << name << "not loaded:" << reasons;
        return nullptr;
    }
    // A missing entry point gives null, yet the module stays loaded and isLoaded() reports true.
    const QFunctionPointer f = library->resolve(entry);
    if (!f && error)
        *error = library->errorString();
    return f;
}
