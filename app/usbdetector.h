#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

// Counts the drives on each poll and says when the number changed, so that the folder tree can
// be rebuilt for a drive that was plugged in or pulled out. detect() runs on the watch thread;
// the counter is fixed before that thread starts.
class UsbDetector : public QObject
{
    Q_OBJECT

public:
    using Counter = std::function<int()>;

    // A mounted volume as the system lists it.
    struct Volume
    {
        QString rootPath;
        QByteArray device;
        QByteArray fileSystemType;
        bool removable = false; // the block device says it can be taken out
    };

    explicit UsbDetector(int count, Counter counter = Counter());

    static QList<Volume> mounted_volumes();
    // What a user calls a drive: a removable block device or one mounted under the media folders,
    // a network file system, a phone or camera mounted through FUSE. A tmpfs, a snap's loop
    // device, a container's overlay or a bind mount elsewhere are not.
    static bool is_drive(const Volume &volume);
    static int count_drives(const QList<Volume> &volumes);
    // The number of drives mounted now.
    static int count_volumes();

    std::atomic<int> drive_count;

public slots:
    void detect();

signals:
    void usbDetected_signal();

private:
    Counter counter;
};
