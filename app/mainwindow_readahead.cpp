// The viewers read the next page ahead on a worker thread; the window only schedules it.

#include "app/mainwindow.h"

#include "viewer/imageviewer.h"
#include "viewer/readahead.h"
#include "viewer/viewermanager.h"

#include <QThread>
#include <QTimer>

void MainWindow::setup_read_ahead()
{
    // Two workers keep four viewers' next page within a pause, and the memory of two decodes.
    readAhead = new ReadAhead(qBound(1, QThread::idealThreadCount() / 2, 2), this);
    for (ImageViewer *v : image_viewer)
        v->set_read_ahead(readAhead);
    readAheadTimer = new QTimer(this);
    readAheadTimer->setSingleShot(true);
    readAheadTimer->setInterval(40);
    connect(readAheadTimer, &QTimer::timeout, this, [this] {
        // The pictures asked for come first: the workers serve the newest request first, so the
        // next page waits while an asked one still waits for a worker. Once every asked picture
        // is being read, the next page is read beside it: on a loaded machine a decode takes
        // longer than the user's pause between keys, and one read only after the last has shown
        // would never catch up.
        for (int i = 0; i < num_viewers; ++i) {
            if (image_viewer[i]->is_load_pending() && readAhead->waiting() > 0) {
                readAheadTimer->start();
                return;
            }
        }
        if (!readAheadMarksTitle)
            viewerManager->pre_read_images(readAheadDirection * num_viewers);
        else if (readAheadDirection > 0)
            pre_read_next_image1();
        else if (readAheadDirection < 0)
            pre_read_prev_image();
    });
}

void MainWindow::schedule_read_ahead(int direction, bool markTitle)
{
    if (!readAheadTimer || direction == 0)
        return;
    readAheadDirection = direction;
    readAheadMarksTitle = markTitle;
    readAheadTimer->start();
}
