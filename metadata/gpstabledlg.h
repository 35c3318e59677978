#pragma once

#include "metadata/gpsplaces.h"

#include <QDialog>

class GpsTableWidget;
#include <QItemSelection>
class QPushButton;

// "GPS Table": the user's named GPS places, edited in place in the list it was given.
class GpsTableDlg : public QDialog
{
    Q_OBJECT

public:
    GpsTableDlg(GpsPlaceList *gps_list, QString data_dir, QWidget *parent = nullptr);

    // Builds the table and the buttons on first use; later calls do nothing.
    void setupUi();

    // The file halves of Export and Import, after the name was chosen; false after a warning.
    bool export_to(const QString &path);
    bool import_from(const QString &path);

    GpsPlaceList *gps_list;
    QString data_dir;
    GpsTableWidget *tableWidget = nullptr;
    QPushButton *pushButton_insert = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_edit = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QPushButton *pushButton_map = nullptr;
    QPushButton *pushButton_export = nullptr;
    QPushButton *pushButton_import = nullptr;

public slots:
    void setButtonsEnableDisable(const QItemSelection &selected = {}, const QItemSelection &deselected = {});
    void insert();
    void remove();
    void edit();
    void up();
    void down();
    void showMap();
    void exportGps();
    void importGps();

private:
    void warn_duplicate(const QString &name, int row);
    void select_row(int row);
};
