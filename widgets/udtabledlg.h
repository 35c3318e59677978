#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QSize>
#include <QStringList>

class QItemSelection;
class QPushButton;
class UdTableWidget;

// The editor of one of the owner's small lists of text pairs. It edits either the owner's list in
// place or a copy of its own, and announces every change with tableEdited_sig(); storing the
// list stays with the owner.
class UdTableDlg : public QDialog
{
    Q_OBJECT

public:
    using DataList = QList<QPair<QString, QString>>;

    // What the list holds; decides the hidden buttons and the check of new texts.
    enum TableType { SelectionRatios = 1, ExternalPrograms = 2, SavedSettings = 3 };

    explicit UdTableDlg(QWidget *parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    // Builds the table and the buttons on the first call, on the owner's list, which the table
    // then edits in place; later calls change nothing.
    void buildWidgets(DataList *list, const QStringList &headerLabels, const QSize &size, bool showHHeader,
                      bool showVHeader, int num_const_entries);
    // The same on a copy of the list, which every call takes again (refill the table after it).
    // The owner's list is left alone: at each tableEdited_sig() the owner takes editedList().
    void buildWidgets(const DataList &list, const QStringList &headerLabels, const QSize &size,
                      bool showHHeader, bool showVHeader, int num_const_entries);
    const DataList &editedList() const { return own_list; }

    // Checks the texts typed for an entry of a list of this type and pads them to two; false
    // (silently) for a ratio that does not read "W x H" or "W:H", a program that cannot be found
    // or any empty text.
    static bool acceptTexts(int table_type, QStringList &texts);

    QStringList headerLabels;
    int num_const_entries = 0;
    QPushButton *pushButton_insert = nullptr;
    QPushButton *pushButton_remove = nullptr;
    QPushButton *pushButton_edit = nullptr;
    QPushButton *pushButton_up = nullptr;
    QPushButton *pushButton_down = nullptr;
    QPushButton *pushButton_close = nullptr;
    int table_type = 0;
    UdTableWidget *udTable = nullptr;

signals:
    void tableEdited_sig();

public slots:
    void setButtonsEnableDisable(const QItemSelection &selected, const QItemSelection &deselected);
    void insert();
    void remove();
    void edit();
    void up();
    void down();

private:
    DataList own_list;
    // Runs the entry dialog; false when it was not accepted.
    bool runEditDialog(const QStringList &initial, QStringList *texts);
};
