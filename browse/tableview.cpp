/*
 * Gathers the selected cells into one text and hands it to the clipboard.
 */
#include "browse/tableview.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>

QString TableView::selectedText(const QModelIndexList &indexes)
{
    // A selection comes in no guaranteed order, so a copy is sorted: cells (1,0), (0,1), (0,0)
    // holding C, B, A give A and B on the first line, C on the second.
    QModelIndexList sorted = indexes;
    std::sort(sorted.begin(), sorted.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int lastRow = 0;
    for (const QModelIndex &index : qAsConst(sorted)) {
        // Separators follow only once some text has been gathered.
        if (!text.isEmpty())
            text += index.row() == lastRow ? QStringLiteral(" : \t") : QStringLiteral("\n");
        lastRow = index.row();
        text += index.data(Qt::DisplayRole).toString();
    }
    return text;
}

void TableView::copyText()
{
    // Without a selection model the list is empty and the clipboard receives an empty text.
    const QModelIndexList indexes =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    QApplication::clipboard()->setText(selectedText(indexes), QClipboard::Clipboard);
}
