#pragma once

#include <QImageIOHandler>
#include <QProcessEnvironment>

class RawImageIOHandlerPrivate;
struct RawHelperReply;

// Reads camera-raw files: the embedded preview when the caller wants a picture smaller than it,
// else the full decode. LibRaw runs in the helper program vemlarix-rawdecode, one process per
// reading thread and restarted when it fails, so that a crash or hang in it only fails the read. Writing is
// not supported.
class RawImageIOHandler : public QImageIOHandler
{
public:
    // Pictures with more pixels than this are refused.
    static constexpr qint64 MaxPixels = qint64(1) << 29;
    // How long the helper may take for one read, looking at the file and decoding it together:
    // its own processor time, the wall clock a few times as long (decodecheck::TimeLimitScope
    // shortens it).
    static constexpr int ReadTimeLimitMs = 30000;

    RawImageIOHandler();
    ~RawImageIOHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

    // Whether the device's first bytes are those of a camera-raw file (with the file's suffix where
    // the bytes leave it open); looked at in this process, the helper is not asked. The device is
    // left where it was.
    static bool canReadDevice(QIODevice *device);
    // The same test on the first bytes of a file and its suffix (lower case, may be empty).
    static bool looksRaw(const QByteArray &head, const QString &suffix);
    // How many helper processes this process has started (tests see that a probe starts none).
    static int helperLaunches();

    // The helper program: beside the running program or in its installation's libexec or bin
    // folder, else (for the build tree's tests and benchmarks) the one setBuildTreeHelper()'s
    // function names; only one that belongs to the user or root, in a folder of the same, neither
    // writable by others. Empty when there is none (every raw file then fails to read).
    static QString helperPath();
    // For programs of the build tree that run away from the helper: `where` is asked at each
    // look-up. The program itself never sets it, so nothing from outside names its helper.
    static void setBuildTreeHelper(QString (*where)());
    // The environment the helper runs in: this process's, with transparent huge pages asked of
    // the allocator for LibRaw's large buffers unless the environment already says otherwise.
    static QProcessEnvironment helperEnvironment();

private:
    bool openLibRaw(QIODevice *device) const;
    void takeSize(const RawHelperReply &reply) const;

    RawImageIOHandlerPrivate *d;
};
