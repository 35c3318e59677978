#include "app/usbdetector.h"

#include <QStorageInfo>

UsbDetector::UsbDetector(int count, Counter counter_)
    : QObject(nullptr), drive_count(count), counter(std::move(counter_))
{
    if (!counter)
        counter = &UsbDetector::count_volumes;
}

int UsbDetector::count_volumes()
{
    return QStorageInfo::mountedVolumes().size();
}

void UsbDetector::detect()
{
    if (counter() == drive_count)
        return;
    drive_count = counter();
    emit usbDetected_signal();
}
