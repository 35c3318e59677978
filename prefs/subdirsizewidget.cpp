/*
 * Shows the sizes of a folder's direct sub-folders in a table and lets the user move through the
 * tree from it. Up, refresh, a unit change and a double click end in runThread, which fills the
 * table from the cache in hash or starts a WorkerThread. The worker's queued result comes back
 * through handleResults, which caches it and redraws the table if it still fits dirdn. Each worker
 * gets a new stop token in running, while measuring stays true until the newest worker's result is
 * handled. The child widgets are first made by runThread, so code that touches them needs one such
 * call before it.
 */
#include "prefs/subdirsizewidget.h"

#include "platform/logging.h"
#include "widgets/fitscreen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Cut to whole units, 9.7 MB would read 9 and 120 KB none at all: under ten units one decimal
// stays. Whole numbers stay whole numbers, so that large counts are not shown in exponent form;
// both sort by their value.
QVariant shownSize(qint64 bytes, qint64 divisor)
{
    const qint64 whole = bytes / divisor;
    // With a divisor of 1048576, 125829120 bytes give the integer 120, while 122880 bytes give
    // 0.117 and are shown as 0.1. Less than a twentieth of a unit is shown as 0.
    if (whole >= 10)
        return qlonglong(whole);
    return qRound(double(bytes) / double(divisor) * 10.0) / 10.0;
}

QIcon iconOr(const QString &path, QStyle::StandardPixmap fallback, const QWidget *w)
{
    // QIcon loads its file on demand, so a missing resource is noticed by its empty size list.
    QIcon icon(path);
    return icon.availableSizes().isEmpty() ? w->style()->standardIcon(fallback) : icon;
}
} // namespace

SubDirSizeWidget::SubDirSizeWidget(QWidget *parent) : QWidget(parent)
{
    // handleResults is connected as a queued slot, and Qt can only store the arguments of such a
    // call when their type is registered under its name.
    qRegisterMetaType<DirSizeList>("DirSizeList");
    fitscreen::keepOnScreen(this);
}

SubDirSizeWidget::~SubDirSizeWidget()
{
    // The workers have no parent, so they are deleted here. A QThread must not be destroyed while
    // it runs, hence the order: lower the flag, wait, delete. Entries are null for workers that
    // deleteLater has already removed.
    for (const QPointer<WorkerThread> &worker : qAsConst(workers)) {
        if (!worker)
            continue;
        worker->running->store(false);
        worker->wait();
        delete worker.data();
    }
    // Its result will never be handled, so the wait cursor is given back here.
    if (measuring)
        QApplication::restoreOverrideCursor();
}

void SubDirSizeWidget::buildWidgets()
{
    // The table doubles as the mark that everything is built, as runThread calls this each time.
    if (tableView)
        return;
    tableView = new QTableView(this);
    tableView->setAlternatingRowColors(true);
    model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({tr("Name"), tr("Size")});
    // Sorting happens in the proxy, so a row number from the view is a proxy row. The handlers
    // below therefore read names through proxyModel and not through model.
    proxyModel = new QSortFilterProxyModel(this);
    proxyModel->setSourceModel(model);
    tableView->setModel(proxyModel);
    tableView->setSortingEnabled(true);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->horizontalHeader()->setStretchLastSection(true);
    tableView->verticalHeader()->hide();
    tableView->verticalHeader()->setDefaultSectionSize(20);
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    tableView->setColumnWidth(0, 350);
    tableView->setColumnWidth(1, 50);
    contextMenu = new QMenu(this);
    connect(contextMenu->addAction(tr("Copy Text")), &QAction::triggered, this, &SubDirSizeWidget::copyText);
    connect(contextMenu->addAction(tr("Open Folder")), &QAction::triggered, this,
            &SubDirSizeWidget::openFolder);
    connect(tableView, &QTableView::customContextMenuRequested, this, &SubDirSizeWidget::show_contextMenu);
    connect(tableView, &QTableView::doubleClicked, this, &SubDirSizeWidget::tableDblClicked);

    pushButton_up = new QPushButton(this);
    pushButton_up->setIcon(iconOr(QStringLiteral(":/icons/moveup.png"), QStyle::SP_FileDialogToParent, this));
    connect(pushButton_up, &QPushButton::clicked, this, &SubDirSizeWidget::pushButton_up_clicked);
    label_dir = new QLabel(this);
    pushButton_refresh = new QPushButton(this);
    pushButton_refresh->setIcon(
        iconOr(QStringLiteral(":/icons/refresh.png"), QStyle::SP_BrowserReload, this));
    connect(pushButton_refresh, &QPushButton::clicked, this, &SubDirSizeWidget::pushButton_refresh_clicked);
    comboBox_unit = new QComboBox(this);
    comboBox_unit->addItems({QStringLiteral("GB"), QStringLiteral("MB"), QStringLiteral("KB")});
    // Preset before the signal is connected, otherwise it would call comboBox_unit_changed and
    // through it runThread. The divisor is set by hand to match index 1.
    comboBox_unit->setCurrentIndex(1);
    unit_divisor = 1024 * 1024;
    connect(comboBox_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SubDirSizeWidget::comboBox_unit_changed);
    pushButton_cancel = new QPushButton(tr("Stop"), this);
    connect(pushButton_cancel, &QPushButton::clicked, this, &SubDirSizeWidget::pushButton_cancel_clicked);
    pushButton_close = new QPushButton(tr("Close"), this);
    connect(pushButton_close, &QPushButton::clicked, this, &SubDirSizeWidget::pushButton_close_clicked);
    pushButton_cancel->setEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(pushButton_up);
    top->addWidget(label_dir);
    top->addStretch();
    top->addWidget(comboBox_unit);
    top->addWidget(pushButton_refresh);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(pushButton_cancel);
    bottom->addWidget(pushButton_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tableView);
    layout->addLayout(bottom);

    setWindowTitle(tr("Size of Subfolders"));
    resize(500, 450);
    tableView->sortByColumn(1, Qt::DescendingOrder);
}

void SubDirSizeWidget::sortTable()
{
    // The second sort is stable, so rows of one size stay in name order.
    tableView->sortByColumn(0, Qt::AscendingOrder);
    tableView->sortByColumn(1, Qt::DescendingOrder);
}

void SubDirSizeWidget::setMeasuring(bool on)
{
    // Stop is enabled just when the other controls are not, so neither the folder nor the unit
    // changes through them while a result is awaited.
    measuring = on;
    pushButton_up->setEnabled(!on);
    pushButton_refresh->setEnabled(!on);
    comboBox_unit->setEnabled(!on);
    pushButton_cancel->setEnabled(on);
    pushButton_close->setEnabled(!on);
}

// An empty path means that dirdn has already been set by the caller and is used without the
// existence check. With from_hash a cached list is shown at once and no worker starts; without it
// the folder is measured even if a list is cached.
void SubDirSizeWidget::runThread(const QString &dirdn_tmp, bool from_hash)
{
    buildWidgets();
    if (!dirdn_tmp.isEmpty()) {
        // A folder that is not there changes nothing of what is shown.
        if (!QFileInfo::exists(dirdn_tmp))
            return;
        dirdn = dirdn_tmp;
    }
    // No folder chosen yet (a unit picked first): nothing to measure.
    if (dirdn.isEmpty())
        return;
    label_dir->setText(dirdn);

    if (from_hash && hash.contains(dirdn)) {
        fillTable(hash.value(dirdn));
        sortTable();
        return;
    }

    // A request while a measurement runs stops that one first; its result still lands in the
    // cache under its own folder.
    const bool was_running = isRunning();
    if (current_worker && current_worker->running)
        current_worker->running->store(false);
    // Override cursors are stacked, so only the first of several overlapping requests pushes one.
    // Three requests in a row push once, and handleResults pops once, for the newest worker.
    if (!was_running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    setMeasuring(true);

    // Marked running before the worker starts, so that an early Stop or double click sees it.
    running = std::make_shared<std::atomic<bool>>(true);
    auto *worker = new WorkerThread(dirdn, running);
    // The signal is emitted in the worker's thread; queued, it reaches the table in the thread of
    // this widget.
    connect(worker, &WorkerThread::resultReady, this, &SubDirSizeWidget::handleResults, Qt::QueuedConnection);
    // finished() comes while the thread still runs its last lines: it is let end first.
    connect(worker, &QThread::finished, this, [worker] {
        worker->wait();
        worker->deleteLater();
    });
    // Set before start(), as handleResults compares the sender with it to tell the newest result
    // from older ones.
    current_worker = worker;
    // Deleted workers leave null pointers behind; they are dropped here so that the list does not
    // grow with each measurement.
    workers.removeAll(QPointer<WorkerThread>());
    workers.append(worker);
    qCDebug(lcPrefs) << "measuring" << dirdn;
    worker->start();
}

void SubDirSizeWidget::handleResults(const QString &measured_dir, const DirSizeList &list)
{
    hash.insert(measured_dir, list);
    // On a direct call sender() is null, and the list then counts as the current result.
    if (sender() && sender() != current_worker.data()) {
        emit measured(measured_dir);
        return; // an older measurement that a newer request replaced
    }
    // dirdn may meanwhile have moved to a cached folder, whose table must stay. The controls and
    // the cursor are given back in either case.
    if (measured_dir == dirdn) {
        last_results = list;
        fillTable(last_results);
        sortTable();
    }
    setMeasuring(false);
    QApplication::restoreOverrideCursor();
    emit measured(measured_dir);
}

void SubDirSizeWidget::fillTable(const DirSizeList &list)
{
    // Removing the rows, unlike clear(), keeps the header labels.
    model->removeRows(0, model->rowCount());
    for (const auto &pair : list) {
        model->insertRow(0);
        // The folder's own files are listed under its own path: with dirdn "/a/b", the entry
        // "/a/b" becomes "." and "/a/b/c" becomes "c".
        const QString name = pair.first == dirdn ? QStringLiteral(".") : QFileInfo(pair.first).fileName();
        model->setData(model->index(0, 0), name, Qt::EditRole);
        model->setData(model->index(0, 1), shownSize(pair.second, unit_divisor), Qt::EditRole);
    }
}

void SubDirSizeWidget::pushButton_up_clicked()
{
    dirdn = QFileInfo(dirdn).absolutePath();
    runThread(QString(), true);
}

void SubDirSizeWidget::pushButton_refresh_clicked()
{
    // The folder's own list and those of every folder above it, whose totals contain it.
    for (auto it = hash.begin(); it != hash.end();) {
        if (dirdn.contains(it.key()))
            it = hash.erase(it);
        else
            ++it;
    }
    runThread(QString(), false);
}

void SubDirSizeWidget::comboBox_unit_changed()
{
    // In the order of the combo box entries: GB, MB, KB.
    static const int divisors[] = {1024 * 1024 * 1024, 1024 * 1024, 1024};
    const int index = comboBox_unit->currentIndex();
    if (index >= 0 && index < 3)
        unit_divisor = divisors[index];
    // Redraws the cached list with the new divisor; only a folder without a cached list is
    // measured.
    runThread(QString(), true);
}

void SubDirSizeWidget::pushButton_cancel_clicked()
{
    // Only lowers the flag. The worker then delivers what it has, and handleResults unlocks the
    // controls.
    if (running)
        running->store(false);
}

void SubDirSizeWidget::pushButton_close_clicked()
{
    close();
}

void SubDirSizeWidget::tableDblClicked(const QModelIndex &index)
{
    // dirdn must not move on while its measurement is still awaited.
    if (isRunning())
        return;
    const QString name = proxyModel->index(index.row(), 0).data().toString();
    if (name == QLatin1String("."))
        return;
    QString base = dirdn;
    // At the root this makes "/usr" out of "/" and "usr" instead of "//usr", which would be a
    // different cache key.
    base.remove(QRegularExpression(QStringLiteral("/$")));
    dirdn = base + QLatin1Char('/') + name;
    runThread(QString(), true);
}

void SubDirSizeWidget::show_contextMenu()
{
    contextMenu->popup(QCursor::pos());
}

void SubDirSizeWidget::copyText()
{
    // The selection comes in no fixed order, so it is sorted by row and then column. Two full rows
    // become "src  \t12\ndoc  \t3".
    QModelIndexList cells = tableView->selectionModel()->selectedIndexes();
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int row = -1;
    for (const QModelIndex &cell : qAsConst(cells)) {
        if (row >= 0)
            text += cell.row() == row ? QStringLiteral("  \t") : QStringLiteral("\n");
        row = cell.row();
        text += cell.data().toString();
    }
    QApplication::clipboard()->setText(text);
}

void SubDirSizeWidget::openFolder()
{
    const QModelIndex current = tableView->currentIndex();
    if (!current.isValid())
        return;
    // The row "." gives a path ending in "/.", which is the folder itself.
    const QString name = proxyModel->index(current.row(), 0).data().toString();
    QDesktopServices::openUrl(QUrl::fromLocalFile(dirdn + QLatin1Char('/') + name));
}
