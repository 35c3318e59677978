/*
 * Counts the mounted volumes that a user would call drives and signals when that number differs
 * from the last one stored. Volumes are listed with a removable flag taken from sysfs, then judged
 * by file system type, device and mount path. detect() gets its number from the counter, which is
 * this count unless the constructor was given another.
 */
#include "app/usbdetector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// The kernel's word on a block device: a partition's own folder has no "removable", its disk's
// folder (the parent in sysfs) has.
bool blockDeviceRemovable(const QByteArray &device)
{
    // Symbolic links are resolved to the kernel's own name, as sysfs lists devices under it:
    // /dev/sdb1 gives "sdb1". A node that no longer exists gives an empty name.
    const QString name = QFileInfo(QFile::decodeName(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        return false;
    const QString own = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (own.isEmpty())
        return false;
    // The device's own folder is tried first, so a whole disk answers for itself; for sdb1 the
    // flag is found one level up, in sdb. The first flag that opens decides.
    for (const QString &folder : {own, QFileInfo(own).absolutePath()}) {
        QFile flag(folder + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly))
            return flag.read(1) == "1";
    }
    return false;
}

bool underMediaFolders(const QString &path)
{
    // The closing slash limits the match to entries below the folder: "/media/stick" matches,
    // "/mediafiles" does not.
    for (const QLatin1String media : {QLatin1String("/media/"), QLatin1String("/run/media/")})
        if (path.startsWith(media))
            return true;
    return false;
}

} // namespace

UsbDetector::UsbDetector(int count, Counter counter_)
    : QObject(nullptr), drive_count(count), counter(std::move(counter_))
{
    // An empty counter is replaced here, so detect() can call it without a check.
    if (!counter)
        counter = &UsbDetector::count_volumes;
}

QList<UsbDetector::Volume> UsbDetector::mounted_volumes()
{
    QList<Volume> volumes;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : mounted) {
        Volume v;
        v.rootPath = info.rootPath();
        v.device = info.device();
        v.fileSystemType = info.fileSystemType();
        v.removable = v.device.startsWith("/dev/") && blockDeviceRemovable(v.device);
        volumes.append(v);
    }
    return volumes;
}

bool UsbDetector::is_drive(const Volume &volume)
{
    static const QList<QByteArray> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                              "davfs", "fuse.sshfs", "fuse.davfs2", "fuse.rclone"};
    static const QList<QByteArray> phones = {"fuse.jmtpfs",  "fuse.simple-mtpfs",    "fuse.go-mtpfs",
                                             "fuse.mtpfs",   "fuse.aft-mtp-mount",   "fuse.gphotofs",
                                             "fuse.gphoto2", "fuse.ifuse"};
    const QByteArray &type = volume.fileSystemType;
    // Tested before the device, because network and phone mounts usually name no node under /dev/
    // and would be turned away below.
    if (network.contains(type) || phones.contains(type))
        return true;
    if (!volume.device.startsWith("/dev/"))
        return false;
    return volume.removable || underMediaFolders(volume.rootPath);
}

int UsbDetector::count_drives(const QList<Volume> &volumes)
{
    int count = 0;
    for (const Volume &v : volumes)
        if (is_drive(v))
            ++count;
    return count;
}

int UsbDetector::count_volumes()
{
    return count_drives(mounted_volumes());
}

void UsbDetector::detect()
{
    if (counter() == drive_count)
        return;
    drive_count = counter();
    // Emitted after the new number is stored, so a directly connected slot already reads it from
    // drive_count. A drop in the number signals just as a rise does.
    emit usbDetected_signal();
}
