// The printer chosen, the PDF entry among the printers, the page set-up and orientation, the
// copies and the preview's zoom.

#include "print/printdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QVBoxLayout>

bool PrintDialog::printsToPdf() const
{
    return comboBox_printer && comboBox_printer->currentData().toString() == QLatin1String("pdf");
}

void PrintDialog::refreshAvailablePrinters()
{
    comboBox_printer->clear();
    const QStringList names = printer_names ? printer_names() : QPrinterInfo::availablePrinterNames();
    comboBox_printer->addItems(names);
    // Pages may always go to a PDF file, printers or not.
    comboBox_printer->addItem(pdfEntryText(), QStringLiteral("pdf"));
    const QString fallback = QPrinterInfo::defaultPrinterName();
    for (int i = 0; i < comboBox_printer->count(); ++i) {
        if (comboBox_printer->itemText(i) == fallback) {
            comboBox_printer->setCurrentIndex(i);
            break;
        }
    }
}

QPrinter *PrintDialog::takeNewPrinter() const
{
    if (printsToPdf() || comboBox_printer->count() == 0) {
        auto *pdf = new QPrinter(QPrinter::HighResolution);
        pdf->setOutputFormat(QPrinter::PdfFormat);
        pdf->setResolution(600);
        return pdf;
    }
    QPrinterInfo chosen;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo &info : printers) {
        if (info.printerName() == comboBox_printer->currentText()) {
            chosen = info;
            break;
        }
    }
    return new QPrinter(chosen, QPrinter::HighResolution);
}

void PrintDialog::changePrinter()
{
    if (!comboBox_printer)
        return;
    QPrinter *old = printer;
    printer = takeNewPrinter();
    if (old) {
        // The user's margins, orientation and copies go over to the new printer as far as it
        // takes them; the page-setup values stay the new printer's own.
        printer->setPageOrientation(old->pageLayout().orientation());
        printer->setPageMargins(old->pageLayout().margins(QPageLayout::Inch), QPageLayout::Inch);
        printer->setCopyCount(old->copyCount());
    }
    if (printPreviewWidget) {
        // The old preview still points at the old printer: it is replaced before that goes.
        recreate_preview();
        delete old;
        update_label_paperSize();
        update_comboBox_orientation();
        printPreviewWidget->setZoomFactor(spinBox_percent->value() / 100.0);
    } else {
        delete old;
    }
    pictureCache.clear();
}

void PrintDialog::recreate_preview()
{
    if (printPreviewWidget) {
        layout_preview->removeWidget(printPreviewWidget);
        delete printPreviewWidget;
    }
    printPreviewWidget = new QPrintPreviewWidget(printer, groupBox_preview);
    layout_preview->insertWidget(0, printPreviewWidget);
    connect(printPreviewWidget, &QPrintPreviewWidget::paintRequested, this, &PrintDialog::previewCurrent);
}

void PrintDialog::show_printerSetupDlg()
{
    QPageSetupDialog dialog(printer, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    update_comboBox_orientation();
    update_label_paperSize();
    limit_custom_wh();
    update_preview();
}

void PrintDialog::set_comboBox_orientation()
{
    printer->setPageOrientation(comboBox_orientation->currentIndex() == 1 ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    update_label_paperSize();
    limit_custom_wh();
    update_preview();
}

void PrintDialog::update_comboBox_orientation()
{
    comboBox_orientation->setCurrentIndex(printer->pageLayout().orientation() == QPageLayout::Landscape ? 1
                                                                                                        : 0);
    update_preview();
}

void PrintDialog::spinBox_num_copies_valueChanged(int copies)
{
    printer->setCopyCount(copies);
}

void PrintDialog::spinBox_percent_valueChanged(int percent)
{
    if (!printPreviewWidget)
        return;
    printPreviewWidget->setZoomFactor(percent / 100.0);
    // The picture is drawn at the size it is seen at: a new zoom draws it anew.
    update_preview();
}
