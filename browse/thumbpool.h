#pragma once

#include "browse/thumbnailwriter.h"

#include <atomic>
#include <functional>

// Runs the records of one producer run on several threads at once. The calling thread works
// too; helper threads are started and joined inside run(). Every thread has its own writer and
// EXIF reader. Decodes of all producers together are bounded by the number of cores, to one
// while a viewer decodes, and none is begun while a viewer waits for the picture asked for.
class ThumbPool
{
public:
    // Works on `index` with the thread's own writer.
    using Task = std::function<ThumbnailWriter::Result(int index, ThumbnailWriter &writer)>;
    // Called in increasing index order, without gaps, for every index that was taken.
    using Done = std::function<void(int index, ThumbnailWriter::Result result)>;

    // Checks the picture folder and makes the thumbnail folder. When the thumbnail folder cannot be
    // made, the GUI thread shows `failureText` in a message box and false is returned.
    static bool prepareFolders(const QString &folder, const QString &thumbFolder, const QString &failureText);

    // Lowers the calling thread's priority below the rest of the program's, once.
    static void runInBackground();

    // The workers of all runs waiting now because a viewer decodes (at most one thumbnail is
    // made meanwhile) or waits for its picture (none is begun).
    static int heldBackForViewer();

    // 0 or less: as many threads as cores.
    static int threadCount(int wanted, int count);

    // Hands out the indexes 0 .. count-1 in order while keepRunning holds. `own` is the caller's
    // writer, used on the calling thread, a producer's own, which runInBackground() too.
    static void run(int count, int threads, ThumbnailWriter &own, const std::atomic_bool &keepRunning,
                    const Task &task, const Done &done = Done());
};
