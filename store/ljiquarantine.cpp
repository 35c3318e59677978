/*
 * Keeps the bytes of an information file as a new file in a backup folder, named after the source
 * folder and the time, and returns its path, or a null string on failure.
 */
#include "platform/logging.h"
#include "store/ljiquarantine.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ljiquarantine {

QString copyName(const QString &folder, const QDateTime &when)
{
    QString name = folder;
    // Doubled before the separators become single underscores: "/a_b" gives "_a__b", "/a/b" gives
    // "_a_b".
    name.replace(QLatin1Char('_'), QStringLiteral("__"));
    for (const QChar c : QStringLiteral("/:*?<>|\""))
        name.replace(c, QLatin1Char('_'));
    return QStringLiteral(".damaged") + name + QLatin1Char('_') +
           when.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QStringLiteral(".lji");
}

QString keepCopy(const QString &backupFolder, const QString &folder, const QByteArray &bytes,
                 const QDateTime &when)
{
    if (backupFolder.isEmpty() || !QDir().mkpath(backupFolder))
        return QString();
    const QString base = backupFolder + QLatin1Char('/') + copyName(folder, when);
    for (int n = 0; n < 1000; ++n) {
        // A name already taken moves on to ".lji.1", then ".lji.2", up to 999.
        const QString path = n == 0 ? base : base + QLatin1Char('.') + QString::number(n);
        QFile file(path);
        // NewOnly: an earlier copy or a planted name is never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // exists() follows links, so a dangling one needs its own test; other open failures
            // would recur under each number.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            break;
        }
        if (file.write(bytes) == bytes.size() && file.flush()) {
            file.close();
            // Closing can still report an error, so success is decided after it.
            if (file.error() == QFileDevice::NoError)
                return path;
        }
        file.close();
        file.remove();
        break;
    }
    qCDebug(lcStore) << "ljiquarantine: cannot keep a copy of the information file of" << folder;
    return QString();
}

} // namespace ljiquarantine
