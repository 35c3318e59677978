// The removable-drive watcher: a thread that counts mounted volumes every 3 s, and the folder
// tree's rebuild when the count changes.

#include "app/mainwindow.h"

#include "app/usbdetector.h"
#include "browse/treemodel.h"
#include "platform/logging.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>

void MainWindow::create_usb_detector()
{
    const UsbDetector::Counter counter = volume_counter ? volume_counter : UsbDetector::Counter();
    usbDetector = new UsbDetector(counter ? counter() : UsbDetector::count_volumes(), counter);
    usbThread = new QThread(this);
    usbTimer = new QTimer;
    usbTimer->setInterval(volume_poll_ms);
    usbTimer->moveToThread(usbThread);
    // detect() runs in the timer's thread, so the counting never blocks the window.
    connect(usbTimer, &QTimer::timeout, usbDetector, &UsbDetector::detect, Qt::DirectConnection);
    connect(usbThread, &QThread::started, usbTimer, QOverload<>::of(&QTimer::start));
    connect(usbDetector, &UsbDetector::usbDetected_signal, this, &MainWindow::usbDetected);
    usbThread->start(QThread::InheritPriority);
}

void MainWindow::stop_usb_detector()
{
    if (usbThread && usbThread->isRunning()) {
        usbThread->quit();
        usbThread->wait();
    }
}

namespace {

// The folders open in the tree, parents before their children.
void collectExpanded(const QTreeView *view, const TreeModel *model, const QModelIndex &parent, QStringList *out)
{
    const int rows = model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, parent);
        if (!view->isExpanded(child))
            continue;
        out->append(model->filePath(child));
        collectExpanded(view, model, child, out);
    }
}

} // namespace

void MainWindow::usbDetected()
{
    qCDebug(lcApp) << "usb detected";
    // A drive that comes or goes elsewhere leaves the shown folder as it is: the new tree opens
    // the same folders at the same place, and the folder is not read again.
    const bool keep = !current_dir().isEmpty() && QFileInfo(current_dir()).isDir();
    QStringList expanded;
    collectExpanded(treeView, treeModel, treeView->rootIndex(), &expanded);
    const QString currentPath = treeModel->filePath(treeView->currentIndex());
    const int treeTop = treeView->verticalScrollBar()->value();
    const int treeLeft = treeView->horizontalScrollBar()->value();

    TreeModel *old = treeModel;
    QItemSelectionModel *oldSelection = treeView->selectionModel();
    treeModel = new TreeModel(this);
    treeView->setModel(treeModel);
    treeView->setRootIndex(QModelIndex());
    for (int column : {1, 2, 3})
        treeView->hideColumn(column);
    // The view does not free the selection model it made for the old model.
    delete oldSelection;
    delete old;
    connect(treeModel, QOverload<QString, QString, Qt::DropAction>::of(&TreeModel::drop), this,
            &MainWindow::dragDrop_copy_move_dir_to);
    connect(treeModel, QOverload<QList<int>, QString, Qt::DropAction>::of(&TreeModel::drop), this,
            &MainWindow::dragDrop_copy_move_dirs_files_to);
    if (keep) {
        for (const QString &path : qAsConst(expanded)) {
            const QModelIndex index = treeModel->index(path);
            if (index.isValid())
                treeView->expand(index);
        }
        // Before the load is wired: the keys stay where they were, and nothing is read again.
        const QModelIndex current = treeModel->index(currentPath.isEmpty() ? current_dir() : currentPath);
        treeView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        treeView->doItemsLayout();
        treeView->verticalScrollBar()->setValue(treeTop);
        treeView->horizontalScrollBar()->setValue(treeLeft);
    }
    connect(treeView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            QOverload<const QModelIndex &>::of(&MainWindow::dirSelected));
    if (keep)
        return;
    dirSelected(current_dir());
    num_viewers_fullscreen = num_viewers;
    QTimer::singleShot(500, this, &MainWindow::scrollToCurrentIndexTableIcon);
    QTimer::singleShot(1000, this, &MainWindow::scrollToIndexTree);
}
