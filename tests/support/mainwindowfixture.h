#pragma once

#include "app/mainwindow.h"
#include "volumecount.h"
#include "browse/tableview.h"
#include "store/keymap.h"
#include "viewer/imageviewer.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelection>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace windowtest {

namespace detail {
inline std::unique_ptr<MainWindow> showWindow()
{
    auto w = std::make_unique<MainWindow>();
    testsupport::holdVolumeCount(w.get());
    w->show();
    w->init();
    return w;
}
} // namespace detail

// A main window shown and set up as the program starts it, with whatever an earlier window of
// the test program left behind. Children added to a shown window appear once the event loop
// runs, as in the program.
inline std::unique_ptr<MainWindow> startWindow()
{
    auto w = detail::showWindow();
    QCoreApplication::processEvents();
    return w;
}

// A main window as a new user's first run sees it: no settings, data folder or key map left by
// an earlier window of the test program (nor the settings groups named), thumbnail threads off
// (the tests make and read thumbnails themselves).
inline std::unique_ptr<MainWindow> startCleanWindow(const QStringList &settingsGroups = {})
{
    // A destroyed window quits the application, after which every modal window would return at
    // once until an exec() ends: run one short exec() first.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    QFile::remove(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName());
    for (const QString &group : settingsGroups)
        QSettings(QStringLiteral("turvanelo"), group).clear();
    QDir(MainWindow::dataFolder()).removeRecursively();
    QFile::remove(KeyMap::filePath());
    auto w = detail::showWindow();
    w->actionThumb_nail->setChecked(false);
    w->showHide_ThumbNail();
    QCoreApplication::processEvents();
    return w;
}

// Readies a test program's shared folder: windows may close without ending the program, and
// the 40 x 30 PNG pictures named (relative paths, their folders made) are written. False when
// the folder or a picture could not be made.
inline bool preparePictureFolder(const QTemporaryDir &tmp, const QStringList &pictures = {})
{
    if (!tmp.isValid())
        return false;
    qApp->setQuitOnLastWindowClosed(false);
    for (const QString &name : pictures) {
        const QFileInfo info(QDir(tmp.path()).filePath(name));
        if (!QDir().mkpath(info.absolutePath()) ||
            testsupport::writePicture(info.absolutePath(), info.fileName(), QSize(40, 30), "PNG").isEmpty())
            return false;
    }
    return true;
}

// The viewers read their pictures without holding the window up: waits until they show them.
inline void waitForViewerPictures(MainWindow *w)
{
    const bool shown = QTest::qWaitFor(
        [w] {
            for (ImageViewer *v : w->image_viewer)
                if (v->is_load_pending())
                    return false;
            return true;
        },
        30000);
    if (!shown)
        qWarning("a viewer is still reading its picture");
}

// Selects whole table rows (proxy rows), the first one current; unless asked not to, waits until
// the viewers show their pictures.
inline void selectRows(MainWindow *w, const QList<int> &rows, bool waitForPictures = true)
{
    QItemSelectionModel *selection = w->tableView->selectionModel();
    QAbstractItemModel *proxy = w->tableView->model();
    selection->clearSelection();
    QItemSelection whole;
    for (int row : rows)
        whole.select(proxy->index(row, 0), proxy->index(row, proxy->columnCount() - 1));
    selection->select(whole, QItemSelectionModel::Select);
    if (!rows.isEmpty())
        selection->setCurrentIndex(proxy->index(rows.first(), 0), QItemSelectionModel::Current);
    QCoreApplication::processEvents();
    if (waitForPictures)
        waitForViewerPictures(w);
}

} // namespace windowtest
