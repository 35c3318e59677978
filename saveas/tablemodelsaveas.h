#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>
#include <QVector>

// The save-as dialog's folder table: name, date, type and size of the entries the dialog lists.
// The model reads the dialog's folder and name list by pointer; `reload` takes each row's file
// information once per listing, with its sort keys, so that drawing and sorting touch no disk.
class TableModelSaveAs : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TableModelSaveAs(QObject *parent = nullptr);

    // The key that stands for the list of drives.
    static QString myComputer() { return QStringLiteral("mycomputer"); }
    // Folder and name joined by one "/" (a root "/" gives "/name").
    static QString join(const QString &dir, const QString &name);

    void init_lists(QString *current_dn, QStringList *entry_fns);
    // Takes the file information of every listed name afresh.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The precomputed order of two rows of the same kind in a column.
    bool rowLessThan(int left, int right, int column) const;
    bool rowIsFolder(int row) const;

    QIcon folderIcon;
    QIcon driveIcon;
    // The drive roots of "My Computer": "/" and the mounted volumes, as the dialog last listed them.
    QStringList drive_roots;
    QString *current_dn = nullptr;
    QStringList *entry_fns = nullptr;

private:
    struct Row
    {
        bool valid = false; // the information matches entry_fns at this row
        bool isFolder = false;
        bool isDrive = false;
        bool exists = false;
        qint64 mtime = 0; // ms since the epoch
        qint64 sizeKB = 0;
        QString type;
        QString folded; // case-folded name, for the name order
    };
    Row make_row(const QString &name) const;
    const Row *row_info(int row) const;
    QVector<Row> rows;
};

// Keeps folders ahead of everything else in both orders.
class SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

class TableViewSaveAs : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
};
