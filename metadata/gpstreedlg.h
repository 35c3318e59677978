#pragma once

#include <QDialog>
#include <QStringList>

class GpsTreeModel;
class QDialogButtonBox;
#include <QItemSelection>
class QPushButton;
class QTreeView;

// "GPS Information": picks a city from the built-in world-city list.
class GpsTreeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GpsTreeDlg(QWidget *parent = nullptr);

    // Builds the tree on first use; later calls do nothing.
    void setupUi();
    // The map link of the current row; empty on a country row.
    QUrl map_link() const;

    static const char *const resource_path;

    GpsTreeModel *model = nullptr;
    QTreeView *treeView = nullptr;
    QPushButton *pushButton_map = nullptr;
    QPushButton *pushButton_select = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    // Name, latitude and longitude of the last city chosen with Select.
    QStringList str_list;

public slots:
    void setButtonsEnableDisable(const QItemSelection &selected = {}, const QItemSelection &deselected = {});
    void showMap();
    void selectCity();

private:
    QString current_text(int column) const;
};
