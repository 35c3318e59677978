#pragma once

#include "prefs/workerthread.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// A window that lists the total size of each sub-folder of a folder, and of the folder's own files,
// measured in the background and cached per folder.
class SubDirSizeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SubDirSizeWidget(QWidget *parent = nullptr);
    // Stops a measurement still running and waits for it.
    ~SubDirSizeWidget() override;

    void buildWidgets();
    void runThread(const QString &dirdn, bool from_hash);
    void fillTable(const DirSizeList &list);
    // Until its result is handled: the worker drops its flag before the queued result arrives.
    bool isRunning() const { return measuring; }

    QString dirdn;
    int unit_divisor = 1024 * 1024;
    DirSizeList last_results;
    QHash<QString, DirSizeList> hash;
    // The token of the measurement in progress; a fresh one for every worker.
    WorkerThread::StopToken running;

    QStandardItemModel *model = nullptr;
    QSortFilterProxyModel *proxyModel = nullptr;
    QTableView *tableView = nullptr;
    QMenu *contextMenu = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_refresh = nullptr;
    QLabel *label_dir = nullptr;
    QComboBox *comboBox_unit = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    QPushButton *pushButton_close = nullptr;

signals:
    // Every delivered result, for whoever waits on a measurement.
    void measured(const QString &dirdn);

public slots:
    void handleResults(const QString &measured_dir, const DirSizeList &list);

private slots:
    void pushButton_up_clicked();
    void pushButton_refresh_clicked();
    void comboBox_unit_changed();
    void pushButton_cancel_clicked();
    void pushButton_close_clicked();
    void tableDblClicked(const QModelIndex &index);
    void show_contextMenu();

public slots:
    void copyText();
    void openFolder();

private:
    void setMeasuring(bool on);
    void sortTable();

    QPointer<WorkerThread> current_worker;
    bool measuring = false;
    QList<QPointer<WorkerThread>> workers;
};
