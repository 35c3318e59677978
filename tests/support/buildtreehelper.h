#pragma once

#include "imageformats/rawimageiohandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>

namespace testsupport {

// The build tree's programs run away from the camera-raw helper: they name it in
// VEMLARIX_TEST_RAWDECODE (the shared CTest function sets it), read at each look-up so that a
// test may point it elsewhere. Only tests and benchmarks include this; the program never reads it.
inline void useBuildTreeRawHelper()
{
    RawImageIOHandler::setBuildTreeHelper([] { return QFile::decodeName(qgetenv("VEMLARIX_TEST_RAWDECODE")); });
}

// The camera-raw helper processes running as children of this process. A killed child not yet
// reaped is a zombie; it runs no more.
inline QList<int> runningRawHelpers()
{
    QList<int> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == QCoreApplication::applicationPid() &&
            fields[0] != "Z" && line.contains("(vemlarix-rawdec"))
            found << pid.toInt();
    }
    return found;
}

} // namespace testsupport
