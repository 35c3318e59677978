#include "print/printdialog.h"

#include "platform/failurebox.h"
#include "platform/logging.h"
#include "store/lji_manager.h"
#include "widgets/buttons9widget.h"
#include "widgets/filetreewidget.h"
#include "widgets/filetreewidgetitem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The printer keeps the reason of a failed PDF to itself: ask the system the same question it
// was asked, without creating anything.
QString pdfWriteReason(const QString &target)
{
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const bool exists = ::access(path.constData(), F_OK) == 0;
    if (::access(exists ? path.constData() : folder.constData(), exists ? W_OK : W_OK | X_OK) != 0)
        return platform::systemReason(errno);
    struct statvfs fs;
    if (::statvfs(folder.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return platform::systemReason(EROFS);
        if (fs.f_bavail == 0)
            return platform::systemReason(ENOSPC);
    }
    return QString();
}

} // namespace

namespace {

const char *const Group = "printdialog";

// A length typed in a field; what is no number, negative or not finite counts as 0, and the
// value is held to what a page can need before anything converts it further.
double fieldNumber(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return 0;
    return qMin(v, 1e6);
}

int storedInt(const QSettings &s, const QString &key, int fallback, int lo, int hi)
{
    bool ok = false;
    const double v = s.value(key, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return int(qBound(double(lo), v, double(hi)));
}

// An index that names an entry of a list of `count`, else the default.
int storedIndex(const QSettings &s, const QString &key, int fallback, int count)
{
    bool ok = false;
    const double v = s.value(key, fallback).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0 || v >= count || v != std::floor(v))
        return fallback;
    return int(v);
}

double storedMargin(const QSettings &s, const QString &key)
{
    bool ok = false;
    const double v = s.value(key, 0.05).toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0 ? v : 0.05;
}

QString key(const char *name)
{
    return QString::fromLatin1(Group) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_SE");
}

QString keyHf(const char *name, int i)
{
    return QString::fromLatin1(Group) + QLatin1Char('/') + QLatin1String(name) +
           QStringLiteral("[%1]_SE").arg(i);
}

QFont defaultFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// Decimals with which a length is shown: 1 for millimetres, 2 for centimetres and inches.
int decimalsFor(double unit_per_mm)
{
    return unit_per_mm > 0.5 ? 1 : 2;
}

} // namespace

QString PrintDialog::pdfEntryText()
{
    return tr("PDF File");
}

PrintDialog::PrintDialog(Lji_manager *lji_manager_tmp, QStringList *name_filters, QWidget *parent)
    : QDialog(parent), lji_manager(lji_manager_tmp)
{
    for (int i = 0; i < 2; ++i) {
        current_font_hf[i] = defaultFont();
        current_color_hf[i] = QColor(Qt::black);
    }
    fileTreeWidget = new FileTreeWidget(this, lji_manager, nullptr, name_filters);
    fileTreeWidget->setColumnHidden(FileTreeWidget::PathColumn, true);
    buildWidgets();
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

void PrintDialog::buildWidgets()
{
    const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    resize(int(screenRect.width() * 0.75), int(screenRect.height() * 0.85));
    setWindowTitle(tr("Print Dialog"));
    auto *mainLayout = new QVBoxLayout(this);

    build_fileGroup();
    build_printerGroup();
    refreshAvailablePrinters();
    changePrinter();
    build_previewGroup();
    build_layoutGroup();
    build_hfGroup();
    build_buttonBox();
    QWidget *copies = build_copiesRow();

    auto *tabs = new QTabWidget(this);
    tabs->addTab(groupBox_layout, tr("Layout"));
    tabs->addTab(groupBox_hf, tr("Header") + QLatin1Char('/') + tr("Footer"));

    auto *top = new QHBoxLayout;
    top->addWidget(groupBox_files);
    top->addWidget(groupBox_preview);
    // The files and the preview take the height there is; no empty band opens under them.
    mainLayout->addLayout(top, 1);
    mainLayout->addStretch(0);
    auto *middle = new QHBoxLayout;
    middle->addWidget(groupBox_printer, 2);
    middle->addWidget(copies, 1);
    mainLayout->addLayout(middle);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(tabs, 5);
    bottom->addWidget(buttonBox, 1, Qt::AlignBottom);
    mainLayout->addLayout(bottom);
}

void PrintDialog::build_fileGroup()
{
    groupBox_files = new QGroupBox(this);
    auto *layout = new QVBoxLayout(groupBox_files);
    layout->addWidget(fileTreeWidget);
    auto *row = new QHBoxLayout;
    pushButton_up = new QPushButton(QIcon(QStringLiteral(":/icons/triup.png")), QString(), groupBox_files);
    pushButton_down =
        new QPushButton(QIcon(QStringLiteral(":/icons/tridown.png")), QString(), groupBox_files);
    auto *addButton = new QPushButton(tr("Add") + QStringLiteral("..."), groupBox_files);
    pushButton_remove = new QPushButton(tr("Remove"), groupBox_files);
    for (QPushButton *b : {pushButton_up, pushButton_down, addButton, pushButton_remove})
        row->addWidget(b);
    layout->addLayout(row);
    pushButton_up->setEnabled(false);
    pushButton_down->setEnabled(false);
    pushButton_remove->setEnabled(false);
    connect(pushButton_up, SIGNAL(clicked()), this, SLOT(up()));
    connect(pushButton_down, SIGNAL(clicked()), this, SLOT(down()));
    connect(addButton, SIGNAL(clicked()), this, SLOT(add()));
    connect(pushButton_remove, SIGNAL(clicked()), this, SLOT(remove()));
    connect(fileTreeWidget->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
            SLOT(treeSelectionChanged()));
}

void PrintDialog::build_printerGroup()
{
    groupBox_printer = new QGroupBox(this);
    auto *layout = new QHBoxLayout(groupBox_printer);
    layout->setContentsMargins(1, 1, 1, 1);
    comboBox_printer = new QComboBox(groupBox_printer);
    auto *refresh =
        new QPushButton(QIcon(QStringLiteral(":/icons/refresh.png")), QString(), groupBox_printer);
    refresh->setToolTip(tr("Refresh Printers"));
    auto *setup = new QPushButton(tr("Page Setup"), groupBox_printer);
    layout->addWidget(comboBox_printer, 8);
    layout->addWidget(refresh, 1);
    layout->addWidget(setup, 3);
    connect(comboBox_printer, SIGNAL(currentIndexChanged(int)), this, SLOT(changePrinter()));
    connect(refresh, SIGNAL(clicked()), this, SLOT(refreshAvailablePrinters()));
    connect(setup, SIGNAL(clicked()), this, SLOT(show_printerSetupDlg()));
}

void PrintDialog::build_previewGroup()
{
    groupBox_preview = new QGroupBox(tr("Preview"), this);
    layout_preview = new QVBoxLayout(groupBox_preview);
    layout_preview->setContentsMargins(1, 1, 1, 1);
    printPreviewWidget = new QPrintPreviewWidget(printer, groupBox_preview);
    layout_preview->addWidget(printPreviewWidget);

    auto *row = new QHBoxLayout;
    label_paperSize = new QLabel(groupBox_preview);
    label_paperSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_paperSize->setFixedHeight(12);
    comboBox_mmcm = new QComboBox(groupBox_preview);
    comboBox_mmcm->addItems({QStringLiteral("cm"), QStringLiteral("mm"), tr("inch")});
    comboBox_orientation = new QComboBox(groupBox_preview);
    comboBox_orientation->addItems({tr("Portrait"), tr("Landscape")});
    spinBox_percent = new QSpinBox(groupBox_preview);
    spinBox_percent->setSuffix(QStringLiteral(" %"));
    spinBox_percent->setRange(0, 9999);
    auto *gammaLabel = new QLabel(tr("Gamma") + QLatin1Char(':'), groupBox_preview);
    spinBox_gamma = new QSpinBox(groupBox_preview);
    spinBox_gamma->setRange(-100, 100);
    pushButton_printCurrent = new QPushButton(tr("Print Current Page"), groupBox_preview);
    row->addWidget(label_paperSize, 3);
    row->addWidget(comboBox_mmcm, 1);
    row->addSpacing(20);
    row->addWidget(comboBox_orientation, 1);
    row->addWidget(spinBox_percent, 1);
    row->addSpacing(10);
    row->addWidget(gammaLabel, 2);
    row->addWidget(spinBox_gamma, 0);
    row->addWidget(pushButton_printCurrent, 1);
    layout_preview->addLayout(row);

    connect(comboBox_mmcm, SIGNAL(currentIndexChanged(QString)), this, SLOT(comboBox_mmcm_changed()));
    connect(comboBox_orientation, SIGNAL(currentIndexChanged(int)), this, SLOT(set_comboBox_orientation()));
    connect(spinBox_percent, SIGNAL(valueChanged(int)), this, SLOT(spinBox_percent_valueChanged(int)));
    connect(spinBox_gamma, SIGNAL(valueChanged(int)), this, SLOT(update_preview()));
    connect(pushButton_printCurrent, SIGNAL(clicked()), this, SLOT(printCurrent()));
    connect(printPreviewWidget, SIGNAL(paintRequested(QPrinter *)), this, SLOT(previewCurrent(QPrinter *)));
    spinBox_percent->setValue(35);
}

void PrintDialog::build_layoutGroup()
{
    groupBox_layout = new QGroupBox(this);
    auto *layout = new QHBoxLayout(groupBox_layout);
    auto *first = new QVBoxLayout;
    auto *second = new QVBoxLayout;
    auto *third = new QVBoxLayout;
    layout->addLayout(first, 1);
    layout->addSpacing(80);
    layout->addLayout(second, 1);
    layout->addLayout(third, 3);

    radio_originalSize = new QRadioButton(tr("Original Size"), groupBox_layout);
    radio_fitPage = new QRadioButton(tr("Fit To Page"), groupBox_layout);
    radio_customSize = new QRadioButton(tr("Custom"), groupBox_layout);
    first->addWidget(radio_originalSize);
    first->addWidget(radio_fitPage);
    first->addWidget(radio_customSize);

    groupBox_custom_wh = new QGroupBox(groupBox_layout);
    groupBox_custom_wh->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *wh = new QHBoxLayout(groupBox_custom_wh);
    wh->setContentsMargins(1, 1, 1, 1);
    lineEdit_custom_w = new QLineEdit(groupBox_custom_wh);
    lineEdit_custom_h = new QLineEdit(groupBox_custom_wh);
    label_unit_w = new QLabel(QStringLiteral("cm"), groupBox_custom_wh);
    label_unit_h = new QLabel(QStringLiteral("cm"), groupBox_custom_wh);
    auto *validator = new QDoubleValidator(0.01, 9999, 2, groupBox_custom_wh);
    validator->setNotation(QDoubleValidator::StandardNotation);
    lineEdit_custom_w->setValidator(validator);
    lineEdit_custom_h->setValidator(validator);
    wh->addWidget(new QLabel(tr("Width"), groupBox_custom_wh), 2);
    wh->addWidget(lineEdit_custom_w);
    wh->addWidget(label_unit_w);
    wh->addSpacing(10);
    wh->addWidget(new QLabel(tr("Height"), groupBox_custom_wh), 2);
    wh->addWidget(lineEdit_custom_h);
    wh->addWidget(label_unit_h);
    wh->addStretch();
    groupBox_custom_wh->setVisible(false);
    first->addWidget(groupBox_custom_wh);
    // The size modes show and hide controls; their room stays, so nothing else moves.
    QSizePolicy kept = groupBox_custom_wh->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    groupBox_custom_wh->setSizePolicy(kept);

    auto *checks = new QHBoxLayout;
    checkBox_rotate_fit = new QCheckBox(tr("Rotate To Fit"), groupBox_layout);
    checkBox_keep_aspect = new QCheckBox(tr("Preserve Aspect Ratio"), groupBox_layout);
    checks->addWidget(checkBox_rotate_fit);
    checks->addWidget(checkBox_keep_aspect);
    checks->addStretch();
    kept = checkBox_keep_aspect->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    checkBox_keep_aspect->setSizePolicy(kept);
    first->addLayout(checks);

    buttons9_pos = new Buttons9Widget(20, groupBox_layout);
    buttons9_pos->setMaximumWidth(80);
    buttons9_pos->setFixedHeight(80);
    if (QAbstractButton *centre = buttons9_pos->buttonGroup->button(4))
        centre->setChecked(true);
    second->addWidget(buttons9_pos);
    second->addStretch();

    for (QRadioButton *r : {radio_originalSize, radio_fitPage, radio_customSize})
        connect(r, SIGNAL(clicked()), this, SLOT(update_preview()));
    connect(radio_originalSize, SIGNAL(toggled(bool)), this, SLOT(radio_originalSize_toggled()));
    connect(radio_customSize, SIGNAL(toggled(bool)), groupBox_custom_wh, SLOT(setVisible(bool)));
    connect(lineEdit_custom_w, SIGNAL(editingFinished()), this, SLOT(lineEdit_custom_wh_editingFinished()));
    connect(lineEdit_custom_h, SIGNAL(editingFinished()), this, SLOT(lineEdit_custom_wh_editingFinished()));
    connect(checkBox_rotate_fit, SIGNAL(clicked()), this, SLOT(update_preview()));
    connect(checkBox_keep_aspect, SIGNAL(clicked()), this, SLOT(update_preview()));
    connect(buttons9_pos, SIGNAL(buttonSelectionChanged(int)), this, SLOT(update_preview()));
}

void PrintDialog::build_hfGroup()
{
    groupBox_hf = new QGroupBox(this);
    auto *layout = new QHBoxLayout(groupBox_hf);
    auto *rows = new QVBoxLayout;
    auto *help = new QVBoxLayout;
    layout->addLayout(rows);
    layout->addLayout(help);
    for (int i = 0; i < 2; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(i == 0 ? tr("Header") : tr("Footer"), groupBox_hf), 0);
        lineEdit_hf[i] = new QLineEdit(groupBox_hf);
        pushButton_font_hf[i] = new QPushButton(tr("Font"), groupBox_hf);
        label_font_hf[i] = new QLabel(groupBox_hf);
        pushButton_color_hf[i] = new QPushButton(groupBox_hf);
        alpha_slider[i] = new QSlider(Qt::Horizontal, groupBox_hf);
        alpha_slider[i]->setRange(0, 255);
        label_alpha_hf[i] = new QLabel(groupBox_hf);
        comboBox_hf[i] = new QComboBox(groupBox_hf);
        comboBox_hf[i]->addItems({tr("Align Left"), tr("Align Center"), tr("Align Right")});
        for (QWidget *w : std::initializer_list<QWidget *>{
                 lineEdit_hf[i], pushButton_font_hf[i], label_font_hf[i], pushButton_color_hf[i],
                 alpha_slider[i], label_alpha_hf[i], comboBox_hf[i]})
            row->addWidget(w, 0);
        rows->addLayout(row);
        timer_alpha_hf[i] = new QTimer(this);
        timer_alpha_hf[i]->setSingleShot(true);
        connect(lineEdit_hf[i], SIGNAL(editingFinished()), this, SLOT(update_preview()));
        connect(comboBox_hf[i], SIGNAL(currentIndexChanged(int)), this, SLOT(update_preview()));
    }
    connect(pushButton_font_hf[0], SIGNAL(clicked()), this, SLOT(pushButton_font_hf0_clicked()));
    connect(pushButton_font_hf[1], SIGNAL(clicked()), this, SLOT(pushButton_font_hf1_clicked()));
    connect(pushButton_color_hf[0], SIGNAL(clicked()), this, SLOT(pushButton_color_hf0_clicked()));
    connect(pushButton_color_hf[1], SIGNAL(clicked()), this, SLOT(pushButton_color_hf1_clicked()));
    connect(alpha_slider[0], SIGNAL(valueChanged(int)), this, SLOT(alpha_slider0_valueChanged()));
    connect(alpha_slider[1], SIGNAL(valueChanged(int)), this, SLOT(alpha_slider1_valueChanged()));
    connect(timer_alpha_hf[0], SIGNAL(timeout()), this, SLOT(set_alpha_slider0()));
    connect(timer_alpha_hf[1], SIGNAL(timeout()), this, SLOT(set_alpha_slider1()));

    auto *helpLabel = new QLabel(groupBox_hf);
    helpLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    helpLabel->setText(QStringLiteral(" ") +
                       tr("$i: Current Page,   $n: Total Pages\n $B: File Name,   $E: Extension\n"
                          " $P: Parent Folder Name\n $S: File Size,   $X: Dimension\n"
                          " $Y: Year, $M: Month, $D: Day\n $h: Hour, $m: Minute, $s: Second\n"
                          " $CY: Current Year, $CM: ..."));
    help->addWidget(helpLabel);
}

QWidget *PrintDialog::build_copiesRow()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    spinBox_num_copies = new QSpinBox(box);
    spinBox_num_copies->setRange(1, 99);
    spinBox_num_copies->setValue(1);
    auto *label = new QLabel(tr("Number of Copies") + QLatin1Char(':'), box);
    label->setBuddy(spinBox_num_copies);
    checkBox_embed_tiption = new QCheckBox(tr("Embed Caption"), box);
    row->addSpacing(10);
    row->addStretch();
    row->addWidget(label);
    row->addWidget(spinBox_num_copies);
    row->addStretch();
    row->addWidget(checkBox_embed_tiption);
    row->addStretch();
    connect(spinBox_num_copies, SIGNAL(valueChanged(int)), this, SLOT(spinBox_num_copies_valueChanged(int)));
    connect(checkBox_embed_tiption, SIGNAL(clicked()), this, SLOT(update_preview()));
    return box;
}

void PrintDialog::build_buttonBox()
{
    buttonBox = new QDialogButtonBox(Qt::Vertical, this);
    pushButton_reset = buttonBox->addButton(tr("Reset"), QDialogButtonBox::ResetRole);
    pushButton_print = buttonBox->addButton(tr("Print"), QDialogButtonBox::AcceptRole);
    QFont font = pushButton_print->font();
    font.setPointSize(10);
    pushButton_print->setFont(font);
    buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(close()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    connect(pushButton_reset, SIGNAL(clicked()), this, SLOT(resetSettings()));
    // Connected after the box's own handling: the settings are stored before printing starts.
    connect(pushButton_print, SIGNAL(clicked()), this, SLOT(printAll()));
}

// Printers

bool PrintDialog::printsToPdf() const
{
    return comboBox_printer && comboBox_printer->currentData().toString() == QLatin1String("pdf");
}

void PrintDialog::refreshAvailablePrinters()
{
    comboBox_printer->clear();
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty()) {
        comboBox_printer->addItem(pdfEntryText(), QStringLiteral("pdf"));
        return;
    }
    comboBox_printer->addItems(names);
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
    connect(printPreviewWidget, SIGNAL(paintRequested(QPrinter *)), this, SLOT(previewCurrent(QPrinter *)));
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

void PrintDialog::update_label_paperSize()
{
    if (!label_paperSize || !printer)
        return;
    const QRectF paper = printer->paperRect(QPrinter::Millimeter);
    const int decimals = decimalsFor(unit_per_mm);
    label_paperSize->setText(QStringLiteral("%1 DPI      %2 x %3")
                                 .arg(printer->resolution())
                                 .arg(paper.width() * unit_per_mm, 0, 'f', decimals)
                                 .arg(paper.height() * unit_per_mm, 0, 'f', decimals));
}

void PrintDialog::comboBox_mmcm_changed()
{
    const double w_mm = fieldNumber(lineEdit_custom_w) / unit_per_mm;
    const double h_mm = fieldNumber(lineEdit_custom_h) / unit_per_mm;
    // By index: the inch entry's text is translated.
    const int index = comboBox_mmcm->currentIndex();
    unit_per_mm = index == 1 ? 1.0 : index == 2 ? 0.0393701 : 0.1;
    update_label_paperSize();
    const int decimals = index == 1 ? 1 : 2;
    const QString unit = index == 1   ? QStringLiteral("mm")
                         : index == 2 ? tr("inch")
                                      : QStringLiteral("cm");
    lineEdit_custom_w->setText(QString::number(w_mm * unit_per_mm, 'f', decimals));
    lineEdit_custom_h->setText(QString::number(h_mm * unit_per_mm, 'f', decimals));
    label_unit_w->setText(unit);
    label_unit_h->setText(unit);
}

void PrintDialog::spinBox_percent_valueChanged(int percent)
{
    if (printPreviewWidget)
        printPreviewWidget->setZoomFactor(percent / 100.0);
}

// File list

void PrintDialog::treeSelectionChanged()
{
    update_preview();
    update_listButtons();
}

void PrintDialog::update_listButtons()
{
    const bool any = !fileTreeWidget->selectedItems().isEmpty();
    pushButton_up->setEnabled(any);
    pushButton_down->setEnabled(any);
    pushButton_remove->setEnabled(any);
}

void PrintDialog::remove()
{
    fileTreeWidget->remove_selected();
    update_listButtons();
}

void PrintDialog::add()
{
    const QStringList chosen = fileTreeWidget->choose_new_files();
    if (!chosen.isEmpty())
        fileTreeWidget->add_items(chosen);
}

void PrintDialog::up()
{
    fileTreeWidget->sortByColumn(-1, Qt::AscendingOrder);
    QTreeWidgetItem *c = fileTreeWidget->currentItem();
    QTreeWidgetItem *n = c ? fileTreeWidget->itemAbove(c) : nullptr;
    if (FileTreeWidget::swap_file_items(c, n))
        fileTreeWidget->setCurrentItem(n);
}

void PrintDialog::down()
{
    fileTreeWidget->sortByColumn(-1, Qt::AscendingOrder);
    QTreeWidgetItem *c = fileTreeWidget->currentItem();
    QTreeWidgetItem *n = c ? fileTreeWidget->itemBelow(c) : nullptr;
    if (FileTreeWidget::swap_file_items(c, n))
        fileTreeWidget->setCurrentItem(n);
}

// Preview

void PrintDialog::update_preview()
{
    if (building || !printPreviewWidget)
        return;
    printPreviewWidget->updatePreview();
}

// Layout tab

void PrintDialog::radio_originalSize_toggled()
{
    checkBox_keep_aspect->setVisible(!radio_originalSize->isChecked());
}

void PrintDialog::lineEdit_custom_wh_editingFinished()
{
    limit_custom_wh();
    update_preview();
}

void PrintDialog::limit_custom_wh()
{
    if (!printer || !lineEdit_custom_w)
        return;
    const int r = printer->resolution();
    if (r <= 0)
        return;
    const double w_mm = fieldNumber(lineEdit_custom_w) / unit_per_mm;
    const double h_mm = fieldNumber(lineEdit_custom_h) / unit_per_mm;
    const QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
    const double page_w = (page.right() - page.left() + 1) * 25.4 / r;
    const double page_h = (page.bottom() - page.top() + 1) * 25.4 / r;
    const int decimals = decimalsFor(unit_per_mm);
    if (w_mm > page_w)
        lineEdit_custom_w->setText(QString::number(page_w * unit_per_mm, 'f', decimals));
    if (h_mm > page_h)
        lineEdit_custom_h->setText(QString::number(page_h * unit_per_mm, 'f', decimals));
}

// Header and footer tab

void PrintDialog::update_label_font_hf(int i)
{
    const QFont &font = current_font_hf[i];
    QString text = QStringLiteral("  %1  %2 ").arg(font.family()).arg(font.pointSize());
    if (font.bold())
        text += QLatin1Char(' ') + tr("Bold");
    if (font.italic())
        text += QLatin1Char(' ') + tr("Italic");
    label_font_hf[i]->setText(text);
}

void PrintDialog::update_swatch(int i)
{
    const QColor &c = current_color_hf[i];
    pushButton_color_hf[i]->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4);")
                                              .arg(c.red())
                                              .arg(c.green())
                                              .arg(c.blue())
                                              .arg(current_alpha_hf[i]));
}

void PrintDialog::pick_font(int i)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current_font_hf[i], this, QString());
    if (!ok)
        return;
    current_font_hf[i] = font;
    update_label_font_hf(i);
    update_preview();
}

void PrintDialog::pick_color(int i)
{
    QColor color = QColorDialog::getColor(current_color_hf[i], this, QString());
    if (!color.isValid())
        return;
    color.setAlpha(current_alpha_hf[i]);
    current_color_hf[i] = color;
    update_swatch(i);
    update_preview();
}

void PrintDialog::settle_alpha(int i)
{
    current_alpha_hf[i] = alpha_slider[i]->value();
    current_color_hf[i].setAlpha(current_alpha_hf[i]);
    label_alpha_hf[i]->setText(QString::number(current_alpha_hf[i]));
    update_swatch(i);
    update_preview();
}

void PrintDialog::pushButton_font_hf0_clicked()
{
    pick_font(0);
}

void PrintDialog::pushButton_font_hf1_clicked()
{
    pick_font(1);
}

void PrintDialog::pushButton_color_hf0_clicked()
{
    pick_color(0);
}

void PrintDialog::pushButton_color_hf1_clicked()
{
    pick_color(1);
}

void PrintDialog::alpha_slider0_valueChanged()
{
    timer_alpha_hf[0]->start(200);
}

void PrintDialog::alpha_slider1_valueChanged()
{
    timer_alpha_hf[1]->start(200);
}

void PrintDialog::set_alpha_slider0()
{
    settle_alpha(0);
}

void PrintDialog::set_alpha_slider1()
{
    settle_alpha(1);
}

// Settings

void PrintDialog::readSettings()
{
    const QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
    const bool wasBuilding = building;
    building = true;

    comboBox_mmcm->setCurrentIndex(storedIndex(s, key("comboBox_mmcm"), 0, comboBox_mmcm->count()));
    printer->setPageMargins(
        QMarginsF(storedMargin(s, key("PageMargins_left")), storedMargin(s, key("PageMargins_top")),
                  storedMargin(s, key("PageMargins_right")), storedMargin(s, key("PageMargins_bottom"))),
        QPageLayout::Inch);
    comboBox_orientation->setCurrentIndex(storedIndex(s, key("comboBox_orientation"), 0, 2));
    // A stored index equal to the shown one sends no signal: the printer is set either way.
    set_comboBox_orientation();
    spinBox_percent->setValue(
        storedInt(s, key("spinBox_percent"), 35, spinBox_percent->minimum(), spinBox_percent->maximum()));
    spinBox_gamma->setValue(storedInt(s, key("spinBox_gamma"), 0, -100, 100));
    comboBox_mmcm_changed();

    checkBox_embed_tiption->setChecked(s.value(key("checkBox_embed_tiption"), false).toBool());
    // Unchecking the checked button of an exclusive group does nothing; the stored true wins.
    radio_originalSize->setChecked(s.value(key("radio_originalSize"), false).toBool());
    radio_fitPage->setChecked(s.value(key("radio_fitPage"), true).toBool());
    radio_customSize->setChecked(s.value(key("radio_customSize"), false).toBool());
    if (!radio_originalSize->isChecked() && !radio_fitPage->isChecked() && !radio_customSize->isChecked())
        radio_fitPage->setChecked(true);
    groupBox_custom_wh->setVisible(radio_customSize->isChecked());
    radio_originalSize_toggled();
    lineEdit_custom_w->setText(s.value(key("lineEdit_custom_w"), QStringLiteral("4")).toString());
    lineEdit_custom_h->setText(s.value(key("lineEdit_custom_h"), QStringLiteral("3")).toString());
    checkBox_rotate_fit->setChecked(s.value(key("checkBox_rotate_fit"), true).toBool());
    checkBox_keep_aspect->setChecked(s.value(key("checkBox_keep_aspect"), true).toBool());
    const int position = storedIndex(s, key("buttons9_pos"), 4, 9);
    if (QAbstractButton *button = buttons9_pos->buttonGroup->button(position))
        button->setChecked(true);

    lineEdit_hf[0]->setText(s.value(key("lineEdit_hf[0]"), QStringLiteral("$B.$E")).toString());
    lineEdit_hf[1]->setText(s.value(key("lineEdit_hf[1]"), QStringLiteral("$i/$n")).toString());

    for (int i = 0; i < 2; ++i) {
        const QVariant font = s.value(keyHf("current_font_hf", i), defaultFont());
        current_font_hf[i] = font.canConvert<QFont>() ? font.value<QFont>() : defaultFont();
        update_label_font_hf(i);
        const QVariant color = s.value(keyHf("current_color_hf", i), QColor(Qt::black));
        current_color_hf[i] = color.canConvert<QColor>() && color.value<QColor>().isValid()
                                  ? color.value<QColor>()
                                  : QColor(Qt::black);
        current_alpha_hf[i] = storedInt(s, keyHf("current_alpha_hf", i), 255, 0, 255);
        current_color_hf[i].setAlpha(current_alpha_hf[i]);
        alpha_slider[i]->setValue(current_alpha_hf[i]);
        label_alpha_hf[i]->setText(QString::number(current_alpha_hf[i]));
        update_swatch(i);
        comboBox_hf[i]->setCurrentIndex(storedIndex(s, keyHf("comboBox_hf", i), 2, 3));
    }
    update_label_paperSize();
    building = wasBuilding;
}

void PrintDialog::closeEvent(QCloseEvent *event)
{
    QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
    s.setValue(key("comboBox_mmcm"), comboBox_mmcm->currentIndex());
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Inch);
    s.setValue(key("PageMargins_left"), margins.left());
    s.setValue(key("PageMargins_top"), margins.top());
    s.setValue(key("PageMargins_right"), margins.right());
    s.setValue(key("PageMargins_bottom"), margins.bottom());
    s.setValue(key("comboBox_orientation"), comboBox_orientation->currentIndex());
    s.setValue(key("spinBox_percent"), spinBox_percent->value());
    s.setValue(key("spinBox_gamma"), spinBox_gamma->value());
    s.setValue(key("checkBox_embed_tiption"), checkBox_embed_tiption->isChecked());
    s.setValue(key("radio_originalSize"), radio_originalSize->isChecked());
    s.setValue(key("radio_fitPage"), radio_fitPage->isChecked());
    s.setValue(key("radio_customSize"), radio_customSize->isChecked());
    s.setValue(key("lineEdit_custom_w"), lineEdit_custom_w->text());
    s.setValue(key("lineEdit_custom_h"), lineEdit_custom_h->text());
    s.setValue(key("checkBox_rotate_fit"), checkBox_rotate_fit->isChecked());
    s.setValue(key("checkBox_keep_aspect"), checkBox_keep_aspect->isChecked());
    s.setValue(key("buttons9_pos"), buttons9_pos->buttonGroup->checkedId());
    s.setValue(key("lineEdit_hf[0]"), lineEdit_hf[0]->text());
    s.setValue(key("lineEdit_hf[1]"), lineEdit_hf[1]->text());
    for (int i = 0; i < 2; ++i) {
        s.setValue(keyHf("current_font_hf", i), current_font_hf[i]);
        s.setValue(keyHf("current_color_hf", i), current_color_hf[i]);
        s.setValue(keyHf("current_alpha_hf", i), current_alpha_hf[i]);
        s.setValue(keyHf("comboBox_hf", i), comboBox_hf[i]->currentIndex());
    }
    event->accept();
}

void PrintDialog::resetSettings()
{
    {
        QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
        s.remove(QLatin1String(Group));
    }
    readSettings();
    update_preview();
}

// Page composition

QString PrintDialog::currentPath() const
{
    const QTreeWidgetItem *row = fileTreeWidget->currentItem();
    if (!row)
        return QString();
    return row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') + row->text(FileTreeWidget::NameColumn);
}

printpage::Layout PrintDialog::layoutOptions(int dpi) const
{
    printpage::Layout layout;
    layout.mode = radio_originalSize->isChecked() ? printpage::OriginalSize
                  : radio_customSize->isChecked() ? printpage::CustomSize
                                                  : printpage::FitPage;
    layout.customBox = QSize(printpage::lengthToPixels(lineEdit_custom_w->text(), unit_per_mm, dpi),
                             printpage::lengthToPixels(lineEdit_custom_h->text(), unit_per_mm, dpi));
    layout.rotateFit = checkBox_rotate_fit->isChecked();
    layout.keepAspect = checkBox_keep_aspect->isChecked();
    layout.anchor = buttons9_pos->buttonGroup->checkedId();
    return layout;
}

QSize PrintDialog::screenSizeForCaptions() const
{
    if (caption_screen_size.isValid())
        return caption_screen_size;
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->geometry().size() : QSize();
}

printpicture::Options PrintDialog::pictureOptions() const
{
    printpicture::Options options;
    options.embedCaptions = checkBox_embed_tiption->isChecked();
    options.gamma = spinBox_gamma->value();
    options.screenSize = screenSizeForCaptions();
    return options;
}

printpage::Text PrintDialog::headerFooter(int i, const QString &path, const QSize &dsize) const
{
    int index = 0;
    int count = -1;
    if (const auto *row = static_cast<const FileTreeWidgetItem *>(fileTreeWidget->currentItem())) {
        index = fileTreeWidget->currentFileIndex() + 1;
        const QTreeWidgetItem *parent = row->parent();
        const int rows = parent ? parent->childCount() : fileTreeWidget->topLevelItemCount();
        count = 0;
        for (int r = 0; r < rows; ++r) {
            const QTreeWidgetItem *sibling = parent ? parent->child(r) : fileTreeWidget->topLevelItem(r);
            if (sibling->text(FileTreeWidget::TypeColumn) != FileTreeWidgetItem::FolderType)
                ++count;
        }
    }
    printpage::Text t;
    t.text = printpage::replacePlaceholders(lineEdit_hf[i]->text(), path, index, count, dsize,
                                            QDateTime::currentDateTime());
    t.font = current_font_hf[i];
    t.color = current_color_hf[i];
    t.align = comboBox_hf[i]->currentIndex();
    return t;
}

void PrintDialog::composePage(QPainter &painter, const QString &path, const printpage::Geometry &page,
                              bool preview)
{
    const QFileInfo info(path);
    const bool file = !path.isEmpty() && info.isFile();
    const JpgInfo record =
        file && lji_manager ? lji_manager->get_jpginfo(info.absolutePath(), info.fileName()) : JpgInfo();
    const printpicture::Options options = pictureOptions();
    if (!use_picture_cache)
        pictureCache.clear();
    const printpage::Layout layout = layoutOptions(page.dpi);
    const bool reducedPreview = preview && printPreviewWidget && page.dpi > 0;

    QImage drawn;
    QSize prepared;
    printpage::Placement placement;
    if (!reducedPreview) {
        drawn = file ? pictureCache.prepared(path, record, options) : QImage();
        prepared = drawn.size();
        placement = printpage::place(prepared, page, layout);
    } else if (file) {
        // The preview shows a device pixel at zoom × screen DPI ÷ printer DPI: a copy reduced to
        // that is drawn there, decoded small where it may be; the printer always gets the whole
        // picture. The placement follows from the whole picture's size all the same.
        prepared = pictureCache.preparedSize(path, record, options);
        placement = printpage::place(prepared, page, layout);
        const double zoom = qMax(0.01, printPreviewWidget->zoomFactor());
        const double scale =
            zoom * printPreviewWidget->logicalDpiX() * printPreviewWidget->devicePixelRatioF() / page.dpi;
        QSize box = placement.turn ? placement.placed.transposed() : placement.placed;
        box = QSize(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale)));
        drawn = prepared.isValid() ? pictureCache.preview(path, record, options, box) : QImage();
    }
    if (drawn.isNull() && prepared.isValid()) {
        // Told by the header, but not decodable: no picture.
        prepared = QSize(0, 0);
        placement = printpage::place(prepared, page, layout);
    }
    const QSize dsize = drawn.isNull() ? QSize(0, 0) : placement.dsize;
    printpage::paint(painter, page, layout, drawn, drawn.isNull() ? QSize() : prepared,
                     headerFooter(0, path, dsize), headerFooter(1, path, dsize), preview);
}

namespace {
// What the print queue shows for a job: its first picture's name.
QString jobName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QStringLiteral("Vemlarix") : name;
}
} // namespace

bool PrintDialog::paintPage(const QString &path, QPrinter *device, bool preview)
{
    if (!device)
        return false;
    if (!preview && !printable(path)) {
        // No empty page for a picture that is not there.
        failed_files.append(path.isEmpty() ? tr("(no picture chosen)") : path);
        return false;
    }
    if (!preview)
        device->setDocName(jobName(path));
    QPainter painter;
    if (!painter.begin(device)) {
        qCDebug(lcPrint) << "paintPage: the painter did not begin" << device->outputFileName();
        output_error = tr("Could not print on %1.").arg(comboBox_printer->currentText());
        return false;
    }
    composePage(painter, path, printpage::geometryOf(device), preview);
    painter.end();
    return true;
}

void PrintDialog::previewCurrent(QPrinter *previewPrinter)
{
    paintPage(currentPath(), previewPrinter, true);
}

void PrintDialog::printCurrent()
{
    printRows({fileTreeWidget->currentItem()});
}

void PrintDialog::printAll()
{
    if (fileTreeWidget->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *first = fileTreeWidget->topLevelItem(0);
    fileTreeWidget->setCurrentItem(first);
    if (first->text(FileTreeWidget::TypeColumn) == FileTreeWidgetItem::FolderType &&
        !fileTreeWidget->goto_next_file())
        return;
    QList<QTreeWidgetItem *> rows;
    do {
        rows.append(fileTreeWidget->currentItem());
    } while (fileTreeWidget->goto_next_file());
    printRows(rows);
}

bool PrintDialog::printable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    const JpgInfo record = lji_manager ? lji_manager->get_jpginfo(info.absolutePath(), info.fileName())
                                       : JpgInfo::newEntry(info.fileName(), false);
    return !pictureCache.prepared(path, record, pictureOptions()).isNull();
}

void PrintDialog::printRows(const QList<QTreeWidgetItem *> &rows)
{
    failed_files.clear();
    output_error.clear();
    last_failure_message.clear();
    if (!printer || rows.isEmpty())
        return;
    // The rows become current one by one for their placeholders; the preview waits till the end.
    const bool wasBuilding = building;
    building = true;
    auto pathOf = [this](QTreeWidgetItem *row) {
        if (row)
            fileTreeWidget->setCurrentItem(row);
        return row ? currentPath() : QString();
    };

    if (!printsToPdf()) {
        // One job a page, each with the copy count set on the printer.
        for (QTreeWidgetItem *row : rows)
            paintPage(pathOf(row), printer, false);
    } else {
        printToPdf(rows, pathOf);
    }
    building = wasBuilding;
    report_failures();
}

void PrintDialog::printToPdf(const QList<QTreeWidgetItem *> &rows,
                             const std::function<QString(QTreeWidgetItem *)> &pathOf)
{
    // The pages that can be printed go into one PDF file, one page a picture.
    QList<QTreeWidgetItem *> good;
    for (QTreeWidgetItem *row : rows) {
        const QString path = row ? row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') +
                                       row->text(FileTreeWidget::NameColumn)
                                 : QString();
        if (printable(path))
            good.append(row);
        else
            failed_files.append(path.isEmpty() ? tr("(no picture chosen)") : path);
    }
    if (good.isEmpty())
        return;
    QString target;
    if (ask_pdf_file_name) {
        target = ask_pdf_file_name();
    } else {
        const QString folder =
            lji_manager && lji_manager->current_dir_ptr ? *lji_manager->current_dir_ptr : QString();
        target = QFileDialog::getSaveFileName(isVisible() ? this : parentWidget(), tr("Print to PDF File"),
                                              folder, tr("PDF Files") + QStringLiteral(" (*.pdf)"));
    }
    if (target.isEmpty())
        return;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".pdf");
    printer->setOutputFileName(target);
    printer->setDocName(jobName(good.first()->text(FileTreeWidget::NameColumn)));
    QPainter painter;
    if (!painter.begin(printer)) {
        printer->setOutputFileName(QString());
        output_error =
            platform::withReason(tr("Could not write the PDF file %1.").arg(target), pdfWriteReason(target));
        return;
    }
    const printpage::Geometry page = printpage::geometryOf(printer);
    for (int i = 0; i < good.size(); ++i) {
        if (i > 0)
            printer->newPage();
        composePage(painter, pathOf(good.at(i)), page, false);
    }
    const bool ended = painter.end();
    printer->setOutputFileName(QString());
    if (!ended || !QFileInfo(target).isFile())
        output_error =
            platform::withReason(tr("Could not write the PDF file %1.").arg(target), pdfWriteReason(target));
}

void PrintDialog::report_failures()
{
    QStringList lines;
    if (!output_error.isEmpty())
        lines << output_error;
    if (!failed_files.isEmpty())
        lines << tr("These pictures could not be printed:") << failed_files;
    if (lines.isEmpty())
        return;
    last_failure_message = lines.join(QLatin1Char('\n'));
    platform::showFailure(isVisible() ? this : parentWidget(), tr("Failed"), last_failure_message);
}
