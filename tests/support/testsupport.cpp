/*
 * Gives the test programs a home of their own, the environment for running the real program, and
 * generated pictures. The home is set up by a static object before main(), and its path then
 * reaches both this process and its children through environment variables. A shared pointer holds
 * the folder, which a normal exit deletes. Failures in the picture writers come back as an empty
 * path, and those of a child run as a last line in its output.
 */
#include "testsupport.h"

#include "buildtreehelper.h"

#include "imageformats/decodecheck.h"
#include "platform/detachedthreads.h"
#include "platform/filenamecodec.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QThread>

#include <cstdlib>

namespace testsupport {

namespace {
// A plain pointer, so it is null without any constructor running and can be set by the earliest
// static object; a static QTemporaryDir object would be constructed after that use.
QTemporaryDir *home = nullptr;
}

void installProgramCodecs()
{
    platform::installFileNameCodec();
}

void isolateHome()
{
    // The test's main() calls this again after the static object below has done so; the first
    // folder and its variables stay.
    if (home)
        return;
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vemlarix-test-home-XXXXXX"));
    if (!home->isValid())
        qFatal("cannot make a temporary home");
    const QByteArray root = QFile::encodeName(home->path());
    const struct
    {
        const char *name;
        const char *sub;
    } vars[] = {{"HOME", ""},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_CACHE_HOME", "/.cache"},
                {"XDG_RUNTIME_DIR", "/.runtime"}};
    // The empty suffix makes HOME the root itself, while "/.config" gives root/.config; each
    // folder exists before its variable names it.
    for (const auto &v : vars) {
        const QByteArray path = root + v.sub;
        QDir().mkpath(QFile::decodeName(path));
        qputenv(v.name, path);
    }
    // A runtime folder must be open to its owner only, and mkpath() leaves the mode to the umask.
    QFile::setPermissions(QFile::decodeName(root + "/.runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Pictures, Desktop and the other user folders come from XDG_*_DIR or fall back below HOME.
    qunsetenv("XDG_PICTURES_DIR");
    // Exit handlers run in reverse order of registration, so registering this early lets statics
    // constructed later be destroyed while the folder still exists.
    std::atexit([] { delete home; });
}

namespace {
// Runs before ordinary static initialisers (such as the program's standard-folder paths), so that
// even those see the temporary home.
struct EarlyIsolation
{
    EarlyIsolation()
    {
        isolateHome();
        useBuildTreeRawHelper();
    }
};
// Lower priorities run first, and those up to 100 are reserved for the implementation.
__attribute__((init_priority(101))) EarlyIsolation earlyIsolation;
} // namespace

QString homePath()
{
    return home ? home->path() : QString();
}

int endDetachedWork(int code)
{
    // Our readers stop at once and the test pictures are small, so what is left ends within a
    // moment; the temporary home goes with a normal exit only.
    decodecheck::stopAll();
    const QDeadlineTimer deadline(10000);
    while (detachedthreads::unfinished() > 0 && !deadline.hasExpired())
        QThread::msleep(2);
    // Counted again because the loop also ends at the deadline, after ten seconds.
    if (detachedthreads::unfinished() > 0)
        detachedthreads::exitNow(code);
    return code;
}

QProcessEnvironment programEnvironment(const QString &home)
{
    // Starts from this process's environment, so XDG_RUNTIME_DIR, which is not replaced below,
    // stays the one isolateHome() set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

QByteArray runUntilWindowComplete(const QString &program, QProcessEnvironment env,
                                  const QStringList &arguments)
{
    env.insert("VEMLARIX_FIRST_PAINT", "quit");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForStarted())
        return "not started\n";
    const bool finished = p.waitForFinished(60000);
    if (!finished) {
        p.kill();
        // Waits for the killed process to end, so that the output read next is complete.
        p.waitForFinished();
    }
    QByteArray output = p.readAllStandardOutput();
    // Tested first: a killed process also reports an abnormal exit and would be called crashed.
    if (!finished)
        output += "the start hangs\n";
    else if (p.exitStatus() != QProcess::NormalExit)
        output += "crashed\n";
    else if (p.exitCode() != 0)
        output += "exit code " + QByteArray::number(p.exitCode()) + "\n";
    return output;
}

QImage makePicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Red and green run from 0 to 255 across the picture: at width 8, x = 3 gives 109 and x =
        // 7 gives 255. qMax() keeps a side of one pixel from dividing by zero.
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / qMax(1, size.width() - 1), y * 255 / qMax(1, size.height() - 1),
                           (x + y) & 0xff);
    }
    return image;
}

QString writePicture(const QString &dir, const QString &name, const QSize &size, const char *format,
                     int quality)
{
    const QString path = QDir(dir).filePath(name);
    // With a null format the writer goes by the suffix of the name.
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(makePicture(size)))
        return QString();
    return path;
}

// A JPEG whose EXIF block holds only the orientation tag.
QString writeJpegWithOrientation(const QString &dir, const QString &name, const QImage &image,
                                 int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 95))
        return QString();
    // Big-endian TIFF header with its directory at offset 8; the explicit lengths keep the zero
    // bytes in these literals.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, count 1
    // A SHORT sits at the front of its four-byte value field: orientation 6 is stored as 00 06 00
    // 00.
    tiff += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The length counts its own two bytes but not the marker: 6 + 26 bytes of payload give 34,
    // written as 00 22 in hex.
    const int length = payload.size() + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    jpeg.insert(2, segment); // right after the start-of-image marker
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return QString();
    return path;
}

} // namespace testsupport
