#pragma once

#include "testsupport.h"

#include "store/jpginfo.h"
#include "viewer/imageviewer.h"

// Shows a viewer on the given folder list and waits until it is on screen.
inline void showViewer(ImageViewer &v, QList<JpgInfo> *list, const QString &dir, const QSize &size,
                       int zoomMode, const ViewerSettings &settings = {})
{
    v.set_shared_list(list);
    v.current_dir = dir;
    v.set_settings(settings);
    v.set_view_zoom_mode(zoomMode);
    v.resize(size);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
}

// Waits until the viewer has settled its load, checking every few milliseconds rather than in the
// 50 ms steps of QTRY_VERIFY: the many small loads of the viewer tests add up. The bound is wide:
// on a machine busy with other work a camera-raw helper alone can take seconds to start.
inline bool settled(const ImageViewer &v)
{
    return QTest::qWaitFor([&v] { return !v.is_loading(); }, 30000);
}

// Asks for the picture and waits until it is shown: the viewer itself never waits for a read.
inline bool showPicture(ImageViewer &v, const QString &name)
{
    return v.request_file(name) && settled(v);
}
