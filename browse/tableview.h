#pragma once

#include <QTableView>

// The file table. Adds "Copy Text": the selected cells as plain text on the clipboard.
class TableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

    // Cells of one row joined by " : \t", rows by newlines, in row then column order.
    static QString selectedText(const QModelIndexList &indexes);

public slots:
    void copyText();
};
