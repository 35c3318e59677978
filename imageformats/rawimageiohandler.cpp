#include "imageformats/rawimageiohandler.h"

#include "imageformats/rawdecodeprotocol.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QVariant>

#include <cstring>

#ifndef VEMLARIX_RAWDECODE_BUILD_PATH
#define VEMLARIX_RAWDECODE_BUILD_PATH ""
#endif

namespace {

const char HelperName[] = "vemlarix-rawdecode";

struct HelperReply
{
    bool ok = false; // the helper ran to its end and answered
    rawdecode::Reply reply;
    QByteArray data;
};

// Runs the helper on the device's file: by name when it is a plain file on disk, else with the
// bytes on its input. The device is left where it was.
HelperReply runHelper(QIODevice *device, QStringList arguments, int timeoutMs)
{
    HelperReply out;
    const QString helper = RawImageIOHandler::helperPath();
    if (helper.isEmpty() || !device || device->isSequential() || !device->isReadable())
        return out;
    QString path;
    if (auto *file = qobject_cast<QFile *>(device)) {
        const QString name = file->fileName();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char(':')) && QFileInfo(name).isFile())
            path = QFileInfo(name).absoluteFilePath();
    }
    QByteArray bytes;
    if (path.isEmpty()) {
        const qint64 pos = device->pos();
        if (!device->seek(0))
            return out;
        bytes = device->readAll();
        device->seek(pos);
    }
    arguments.insert(1, path.isEmpty() ? QStringLiteral("-") : path);
    // Replies come back in a file of a private folder; a pipe is slow for tens of megabytes.
    static QTemporaryDir replies;
    static QAtomicInteger<quint64> replyNumber;
    const QString replyPath =
        replies.isValid() ? replies.filePath(QStringLiteral("reply%1").arg(replyNumber.fetchAndAddRelaxed(1)))
                          : QString();
    if (!replyPath.isEmpty())
        arguments.append(replyPath);
    struct RemoveReply
    {
        QString path;
        ~RemoveReply()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removeReply{replyPath};

    QProcess process;
    process.setProgram(helper);
    process.setArguments(arguments);
    process.start(path.isEmpty() ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        qDebug() << "RawImageIOHandler: cannot start" << helper << process.errorString();
        return out;
    }
    if (path.isEmpty()) {
        process.write(bytes);
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(timeoutMs)) {
        qDebug() << "RawImageIOHandler: the decoder took too long, stopped";
        process.kill();
        process.waitForFinished(-1);
        return out;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qDebug() << "RawImageIOHandler: the decoder failed" << process.exitStatus() << process.exitCode();
        return out;
    }
    QByteArray answer;
    if (replyPath.isEmpty()) {
        answer = process.readAllStandardOutput();
    } else {
        QFile reply(replyPath);
        if (!reply.open(QIODevice::ReadOnly))
            return out;
        answer = reply.readAll();
    }
    if (answer.size() < int(sizeof(rawdecode::Reply)))
        return out;
    std::memcpy(&out.reply, answer.constData(), sizeof out.reply);
    if (out.reply.magic != rawdecode::Magic || out.reply.dataSize != answer.size() - qint64(sizeof out.reply))
        return out;
    out.data = answer.mid(int(sizeof out.reply));
    out.ok = true;
    return out;
}

// The helper's picture, checked against what it claims.
QImage pictureOf(const HelperReply &r)
{
    const rawdecode::Reply &h = r.reply;
    if (!r.ok || h.type != rawdecode::Bitmap || h.pictureWidth <= 0 || h.pictureHeight <= 0 ||
        qint64(h.pictureWidth) * h.pictureHeight > RawImageIOHandler::MaxPixels || h.format <= 0 ||
        h.format >= QImage::NImageFormats)
        return {};
    QImage image(h.pictureWidth, h.pictureHeight, QImage::Format(h.format));
    if (image.isNull() || image.colorCount() > 0 || image.bytesPerLine() != h.bytesPerLine ||
        qint64(h.bytesPerLine) * h.pictureHeight != h.dataSize)
        return {};
    std::memcpy(image.bits(), r.data.constData(), size_t(h.dataSize));
    return image;
}

} // namespace

class RawImageIOHandlerPrivate
{
public:
    bool probed = false;
    bool opened = false;
    QSize defaultSize{-1, -1};
    QSize scaledSize{-1, -1};
};

RawImageIOHandler::RawImageIOHandler() : d(new RawImageIOHandlerPrivate) {}

RawImageIOHandler::~RawImageIOHandler()
{
    delete d;
}

QString RawImageIOHandler::helperPath()
{
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(HelperName);
    // Tests and benchmarks run from the build tree.
    candidates << QString::fromLocal8Bit(VEMLARIX_RAWDECODE_BUILD_PATH);
    for (const QString &c : qAsConst(candidates)) {
        const QFileInfo info(c);
        if (!c.isEmpty() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

bool RawImageIOHandler::openLibRaw(QIODevice *device) const
{
    if (!device || device->isSequential() || !device->isReadable())
        return false;
    if (d->probed)
        return d->opened;
    d->probed = true;
    const HelperReply r = runHelper(device, {QStringLiteral("info")}, ProbeTimeoutMs);
    d->opened = r.ok && r.reply.opened && r.reply.width > 0 && r.reply.height > 0 &&
                qint64(r.reply.width) * r.reply.height <= MaxPixels;
    if (d->opened)
        d->defaultSize = QSize(r.reply.width, r.reply.height);
    return d->opened;
}

bool RawImageIOHandler::canReadDevice(QIODevice *device)
{
    if (!device || device->isSequential())
        return false;
    RawImageIOHandler probe;
    return probe.openLibRaw(device);
}

bool RawImageIOHandler::canRead() const
{
    if (!openLibRaw(device()))
        return false;
    setFormat("raw");
    return true;
}

bool RawImageIOHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize || option == ImageFormat;
}

QVariant RawImageIOHandler::option(ImageOption option) const
{
    switch (option) {
    case Size:
        return openLibRaw(device()) ? d->defaultSize : QSize(-1, -1);
    case ScaledSize:
        return d->scaledSize;
    case ImageFormat:
        return int(QImage::Format_RGB32);
    default:
        return {};
    }
}

void RawImageIOHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        d->scaledSize = value.toSize();
}

bool RawImageIOHandler::read(QImage *image)
{
    if (!image || !openLibRaw(device()))
        return false;
    const QSize wanted =
        d->scaledSize.width() >= 0 && d->scaledSize.height() >= 0 ? d->scaledSize : d->defaultSize;
    // The helper scales too, so only the wanted pixels ever reach this process.
    const HelperReply r = runHelper(
        device(), {QStringLiteral("read"), QString::number(wanted.width()), QString::number(wanted.height())},
        DecodeTimeoutMs);
    const QImage result = pictureOf(r);
    if (result.isNull() || result.size() != wanted)
        return false;
    *image = result;
    return true;
}
