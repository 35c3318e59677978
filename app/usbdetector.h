#pragma once

#include <QObject>

#include <atomic>
#include <functional>

// Counts the mounted volumes on each poll and says when the number changed, so that the folder
// tree can be rebuilt for a drive that was plugged in or pulled out. detect() runs on the watch
// thread; the counter is fixed before that thread starts.
class UsbDetector : public QObject
{
    Q_OBJECT

public:
    using Counter = std::function<int()>;

    explicit UsbDetector(int count, Counter counter = Counter());

    // The number of mounted volumes now.
    static int count_volumes();

    std::atomic<int> drive_count;

public slots:
    void detect();

signals:
    void usbDetected_signal();

private:
    Counter counter;
};
