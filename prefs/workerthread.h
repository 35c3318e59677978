#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

// One measured folder: the folder's own files under its own path, then each sub-folder.
using DirSizeList = QList<QPair<QString, qint64>>;
Q_DECLARE_METATYPE(DirSizeList)

// Sums the sizes below one folder. Each worker gets a stop token of its own, so that a Stop meant
// for one measurement never reaches the next one.
class WorkerThread : public QThread
{
    Q_OBJECT

public:
    using StopToken = std::shared_ptr<std::atomic<bool>>;

    WorkerThread(const QString &dirdn, StopToken running, QObject *parent = nullptr);

    // The measurement itself, usable without a thread. Hidden sub-folders are never listed,
    // hidden files always count, and links to folders are not followed (no loops).
    static DirSizeList dirs_size_recursive(const QString &path, const std::atomic<bool> &running,
                                           int threads = 4);

    const QString dirdn;
    DirSizeList results;
    StopToken running;

signals:
    void resultReady(const QString &dirdn, const DirSizeList &results);

protected:
    void run() override;
};
