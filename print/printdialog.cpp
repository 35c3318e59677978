// The print dialog made: its defaults, its widgets and stored settings, and the pictures it is
// given to print.

#include "print/printdialog.h"

#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/fieldreturn.h"
#include "widgets/filetreewidget.h"
#include "widgets/fitscreen.h"

#include <QPrintPreviewWidget>
#include <QPrinter>

QString PrintDialog::pdfEntryText()
{
    return tr("PDF File");
}

PrintDialog::PrintDialog(Lji_manager *lji_manager_tmp, const BrowsingContext *browsing, QWidget *parent)
    : QDialog(parent), lji_manager(lji_manager_tmp)
{
    for (int i = 0; i < 2; ++i) {
        current_font_hf[i] = defaultFont();
        current_color_hf[i] = QColor(Qt::black);
    }
    fileTreeWidget = new FileTreeWidget(this, lji_manager, nullptr, &browsing->nameFilters());
    fileTreeWidget->setColumnHidden(FileTreeWidget::PathColumn, true);
    buildWidgets();
    // Return confirms a typed value; only the Print button prints.
    fieldreturn::keepInFields(this);
    fitscreen::keepOnScreen(this);
    readSettings();
    building = false;
}

PrintDialog::~PrintDialog()
{
    // The preview is bound to the printer: it goes first.
    delete printPreviewWidget;
    printPreviewWidget = nullptr;
    delete printer;
}

void PrintDialog::setItems(const QStringList &names)
{
    fileTreeWidget->setItems(names);
    update_listButtons();
}
