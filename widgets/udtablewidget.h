#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTableWidget>

// A table bound to its owner's list of text pairs: row i shows entry i. The first
// `num_const_entries` entries are a fixed head that is never moved, and nothing goes above it.
class UdTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    using DataList = QList<QPair<QString, QString>>;

    UdTableWidget(DataList *list, const QStringList &headerLabels, int num_const_entries,
                  QWidget *parent = nullptr);

    DataList *data_list = nullptr; // not owned
    int num_columns = 0;
    int num_const_entries = 0;

    // Adds and fills one row; the list is the caller's to keep in step.
    void insert_row(int row, QStringList texts);
    void swap_rows(int a, int b);
    void fill_table();

signals:
    // The list was changed through the table.
    void tableEdited_sig();

public slots:
    void up();
    void down();
};
