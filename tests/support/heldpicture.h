#pragma once

// Pictures whose reads the test holds until it lets them go (the test reader in heldplugin/):
// a decode that lasts as long as the test wants, without timing anything.

#include "platform/folderwatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSize>
#include <QString>

namespace heldpicture {

// Makes the program's readers see the test reader; call before the first picture is read.
inline void usePlugin()
{
    QCoreApplication::addLibraryPath(QStringLiteral(VEMLARIX_TEST_PLUGINS));
}

struct Hold
{
    QString path; // the hold file: reads wait while it exists

    explicit Hold(const QString &holdPath) : path(holdPath) { hold(); }
    ~Hold() { release(); }
    // Holds the reads (again, after a release).
    void hold()
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
    void release() { QFile::remove(path); }
    bool held() const { return QFile::exists(path); }
    int started() const { return count(path + QStringLiteral(".started")); }
    int ended() const { return count(path + QStringLiteral(".ended")); }

    static int count(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    }
};

// The picture's file: its size, its hold and `extra`, a line of options or nothing.
inline bool writeWith(const QString &path, const QSize &size, const Hold &hold, const QByteArray &extra)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "VMXHELD\n" + QByteArray::number(size.width()) + ' ' +
                            QByteArray::number(size.height()) + '\n' + hold.path.toUtf8() + '\n' + extra;
    if (f.write(text) != text.size())
        return false;
    f.close();
    // The folder is usually opened next: within the same clock tick the picture would count as
    // changed since, and the folder would be read again under the test's feet.
    platform::waitForTheFileClock();
    return true;
}

// A held picture of `size` at `path` (named *.dds); `quitAt` > 0 quits the program at that read.
// With `quarters` it reads as four colours: red, green on top, blue, yellow below.
inline bool write(const QString &path, const QSize &size, const Hold &hold, int quitAt = 0,
                  bool quarters = false)
{
    QByteArray extra;
    if (quitAt > 0)
        extra += "quit-at " + QByteArray::number(quitAt) + '\n';
    if (quarters)
        extra += "quarters\n";
    return writeWith(path, size, hold, extra);
}

// A held picture whose size, too, is held: a reader asked only for the size waits as well.
inline bool writeSizeHeld(const QString &path, const QSize &size, const Hold &hold)
{
    return writeWith(path, size, hold, "hold-size\n");
}

} // namespace heldpicture
