// The print dialog's form: its groups and buttons, the file list beside the preview and the
// preview's refresh.

#include "print/printdialog.h"

#include "widgets/buttons9widget.h"
#include "widgets/filetreewidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Creates the dialog's controls, lays them out and connects their signals to the slots, and holds
// the small slots for the file list and the preview refresh. buildWidgets() runs the builders in a
// fixed order: each leaves its widgets in members, and the tabs and rows are put together from
// those members afterwards. fileTreeWidget must exist before it runs, because the file group
// places it and connects to its selection model. Changes to the picture, layout or texts end in
// update_preview(), which does nothing while `building` is set. Otherwise the preview widget emits
// paintRequested and previewCurrent() paints the page.
void PrintDialog::buildWidgets()
{
    // The size is taken from the full screen geometry and cut to whole pixels: a 1920 x 1080
    // screen gives a dialog of 1440 x 918.
    const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    resize(int(screenRect.width() * 0.75), int(screenRect.height() * 0.85));
    setWindowTitle(tr("Print Dialog"));
    auto *mainLayout = new QVBoxLayout(this);

    build_fileGroup();
    build_printerGroup();
    refreshAvailablePrinters();
    changePrinter();
    // Must follow the printer steps above: the preview widget is constructed on the pointer
    // `printer` holds at this moment. While those steps run, the preview, layout and header/footer
    // widgets are still null.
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
    // Aligned to the bottom, so the box keeps its own height beside the taller tabs instead of
    // being stretched over the whole cell.
    bottom->addWidget(buttonBox, 1, Qt::AlignBottom);
    mainLayout->addLayout(bottom);
}

// Places the existing tree above a row of buttons. The buttons act through slots of the dialog,
// which pass the work on to the tree.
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
    // Nothing has been selected through this dialog yet. update_listButtons() turns the three
    // buttons on once the selection changes.
    pushButton_up->setEnabled(false);
    pushButton_down->setEnabled(false);
    pushButton_remove->setEnabled(false);
    connect(pushButton_up, &QPushButton::clicked, this, &PrintDialog::up);
    connect(pushButton_down, &QPushButton::clicked, this, &PrintDialog::down);
    connect(addButton, &QPushButton::clicked, this, &PrintDialog::add);
    connect(pushButton_remove, &QPushButton::clicked, this, &PrintDialog::remove);
    // The connection belongs to the selection model the tree has now. If the tree were given
    // another one, the preview and the buttons would stop following the selection.
    connect(fileTreeWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PrintDialog::treeSelectionChanged);
}

// Builds the printer list with its refresh and page setup buttons. The list stays empty here;
// buildWidgets() calls refreshAvailablePrinters() right after.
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
    // Live before the list is filled, so changePrinter() can be reached while the groups built
    // later are still null. It has to cope with that, as does whatever it calls.
    connect(comboBox_printer, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PrintDialog::changePrinter);
    connect(refresh, &QPushButton::clicked, this, &PrintDialog::refreshAvailablePrinters);
    connect(setup, &QPushButton::clicked, this, &PrintDialog::show_printerSetupDlg);
}

// Builds the preview and the row of controls under it. Its combo boxes are filled before they are
// connected, while the zoom is set after its connection; both orders matter.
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
    // The order is fixed: comboBox_mmcm_changed() goes by index, with 0 for cm, 1 for mm and 2 for
    // inch. Index 0 matches the initial unit_per_mm of 0.1.
    comboBox_mmcm->addItems({QStringLiteral("cm"), QStringLiteral("mm"), tr("inch")});
    comboBox_orientation = new QComboBox(groupBox_preview);
    comboBox_orientation->addItems({tr("Portrait"), tr("Landscape")});
    spinBox_percent = new QSpinBox(groupBox_preview);
    spinBox_percent->setSuffix(QStringLiteral(" %"));
    spinBox_percent->setRange(0, 9999);
    auto *gammaLabel = new QLabel(tr("Gamma") + QLatin1Char(':'), groupBox_preview);
    spinBox_gamma = new QSpinBox(groupBox_preview);
    // pictureOptions() hands this number on unchanged as the gamma option, so a change of range
    // also changes what the picture preparation receives.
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

    // Connected only after addItems(): the first entry moves the index from -1 to 0, and
    // comboBox_mmcm_changed() would then read the width and height fields, which
    // build_layoutGroup() has not created yet.
    connect(comboBox_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PrintDialog::comboBox_mmcm_changed);
    connect(comboBox_orientation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PrintDialog::set_comboBox_orientation);
    connect(spinBox_percent, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PrintDialog::spinBox_percent_valueChanged);
    connect(spinBox_gamma, QOverload<int>::of(&QSpinBox::valueChanged), this, &PrintDialog::update_preview);
    connect(pushButton_printCurrent, &QPushButton::clicked, this, &PrintDialog::printCurrent);
    // update_preview() paints nothing itself. It makes the preview widget emit this signal, and
    // previewCurrent() then gets the printer object to paint on.
    connect(printPreviewWidget, &QPrintPreviewWidget::paintRequested, this, &PrintDialog::previewCurrent);
    // Set after the connection, so the change from 0 to 35 reaches spinBox_percent_valueChanged()
    // and the starting zoom takes the same path as one typed by the user.
    spinBox_percent->setValue(35);
}

// Builds the size modes with their custom fields and check boxes on the left, and the nine
// position buttons beside them. layoutOptions() reads these widgets directly, so they are the only
// store of the layout choices.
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
    // Nothing is added to `third`. It takes part only through its stretch factor, 3 against 1 for
    // each of the two filled columns.
    layout->addLayout(third, 3);

    // The three radio buttons share one parent, which makes them exclusive. None is checked here;
    // until one is, layoutOptions() falls through to FitPage.
    radio_originalSize = new QRadioButton(tr("Original Size"), groupBox_layout);
    radio_fitPage = new QRadioButton(tr("Fit To Page"), groupBox_layout);
    radio_customSize = new QRadioButton(tr("Custom"), groupBox_layout);
    first->addWidget(radio_originalSize);
    first->addWidget(radio_fitPage);
    first->addWidget(radio_customSize);

    // A borderless group box, used so that both fields, their labels and units can be shown or
    // hidden with one call.
    groupBox_custom_wh = new QGroupBox(groupBox_layout);
    groupBox_custom_wh->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *wh = new QHBoxLayout(groupBox_custom_wh);
    wh->setContentsMargins(1, 1, 1, 1);
    lineEdit_custom_w = new QLineEdit(groupBox_custom_wh);
    lineEdit_custom_h = new QLineEdit(groupBox_custom_wh);
    label_unit_w = new QLabel(QStringLiteral("cm"), groupBox_custom_wh);
    label_unit_h = new QLabel(QStringLiteral("cm"), groupBox_custom_wh);
    // The limits apply to the number in whatever unit is shown, so 9999 may be millimetres or
    // inches. While the text is not acceptable, for instance empty, the field does not emit
    // editingFinished, and neither the limit to the page nor the refresh runs. setText() is not
    // held back by the validator. Both fields share this object; its parent is the group box,
    // since setValidator() takes no ownership.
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
    // Hidden to match the unchecked custom mode. From here on the toggled signal of
    // radio_customSize decides.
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
    // sizePolicy() returns a copy, so the changed policy has to be set again. This box needs its
    // room kept because radio_originalSize_toggled() hides it.
    kept = checkBox_keep_aspect->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    checkBox_keep_aspect->setSizePolicy(kept);
    first->addLayout(checks);

    buttons9_pos = new Buttons9Widget(20, groupBox_layout);
    buttons9_pos->setMaximumWidth(80);
    buttons9_pos->setFixedHeight(80);
    // layoutOptions() passes the checked id on as the anchor, and checkedId() is -1 when no button
    // is checked. Checking one here gives the anchor a valid start. button() returns null for an
    // unknown id, hence the test.
    if (QAbstractButton *centre = buttons9_pos->buttonGroup->button(4))
        centre->setChecked(true);
    second->addWidget(buttons9_pos);
    second->addStretch();

    // clicked comes only from the user and once for a choice. toggled would fire for the button
    // switched off as well as the one switched on and refresh the preview twice. A mode set by
    // setChecked() therefore causes no refresh by itself.
    for (QRadioButton *r : {radio_originalSize, radio_fitPage, radio_customSize})
        connect(r, &QRadioButton::clicked, this, &PrintDialog::update_preview);
    // Here toggled is needed: it also fires when code checks a button, so the visible controls
    // match the mode after settings are applied.
    connect(radio_originalSize, &QRadioButton::toggled, this, &PrintDialog::radio_originalSize_toggled);
    connect(radio_customSize, &QRadioButton::toggled, groupBox_custom_wh, &QGroupBox::setVisible);
    connect(lineEdit_custom_w, &QLineEdit::editingFinished, this,
            &PrintDialog::lineEdit_custom_wh_editingFinished);
    connect(lineEdit_custom_h, &QLineEdit::editingFinished, this,
            &PrintDialog::lineEdit_custom_wh_editingFinished);
    connect(checkBox_rotate_fit, &QCheckBox::clicked, this, &PrintDialog::update_preview);
    connect(checkBox_keep_aspect, &QCheckBox::clicked, this, &PrintDialog::update_preview);
    connect(buttons9_pos, &Buttons9Widget::buttonSelectionChanged, this, &PrintDialog::update_preview);
}

// Builds one row for the header and one for the footer, then the help text. The loop index is the
// HeaderFooter value, so row 0 fills the Header slot of each *_hf array and row 1 the Footer slot.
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
        // The range of a QColor alpha: settle_alpha() passes the slider's value to setAlpha()
        // without converting it.
        alpha_slider[i]->setRange(0, 255);
        label_alpha_hf[i] = new QLabel(groupBox_hf);
        comboBox_hf[i] = new QComboBox(groupBox_hf);
        // headerFooter() uses the index as the text's alignment, so the order of the entries is
        // part of the meaning.
        comboBox_hf[i]->addItems({tr("Align Left"), tr("Align Center"), tr("Align Right")});
        for (QWidget *w : std::initializer_list<QWidget *>{
                 lineEdit_hf[i], pushButton_font_hf[i], label_font_hf[i], pushButton_color_hf[i],
                 alpha_slider[i], label_alpha_hf[i], comboBox_hf[i]})
            row->addWidget(w, 0);
        rows->addLayout(row);
        // Each slider change restarts its row's single-shot timer, so a drag leads to one repaint
        // after the slider rests and not to one for every step.
        timer_alpha_hf[i] = new QTimer(this);
        timer_alpha_hf[i]->setSingleShot(true);
        connect(lineEdit_hf[i], &QLineEdit::editingFinished, this, &PrintDialog::update_preview);
        // Connected after the entries are added, so filling the box sends no refresh.
        connect(comboBox_hf[i], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &PrintDialog::update_preview);
    }
    // clicked, valueChanged and timeout do not say which row they come from, so header and footer
    // have a slot each, which passes the index on.
    connect(pushButton_font_hf[Header], &QPushButton::clicked, this,
            &PrintDialog::pushButton_font_hf0_clicked);
    connect(pushButton_font_hf[Footer], &QPushButton::clicked, this,
            &PrintDialog::pushButton_font_hf1_clicked);
    connect(pushButton_color_hf[Header], &QPushButton::clicked, this,
            &PrintDialog::pushButton_color_hf0_clicked);
    connect(pushButton_color_hf[Footer], &QPushButton::clicked, this,
            &PrintDialog::pushButton_color_hf1_clicked);
    connect(alpha_slider[0], &QSlider::valueChanged, this, &PrintDialog::alpha_slider0_valueChanged);
    connect(alpha_slider[1], &QSlider::valueChanged, this, &PrintDialog::alpha_slider1_valueChanged);
    connect(timer_alpha_hf[Header], &QTimer::timeout, this, &PrintDialog::set_alpha_slider0);
    connect(timer_alpha_hf[Footer], &QTimer::timeout, this, &PrintDialog::set_alpha_slider1);

    auto *helpLabel = new QLabel(groupBox_hf);
    helpLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // headerFooter() hands the typed texts to printpage::replacePlaceholders(); this list has to
    // stay in step with what is replaced there. The leading space stands outside the translated
    // text.
    helpLabel->setText(QStringLiteral(" ") +
                       tr("$i: Current Page,   $n: Total Pages\n $B: File Name,   $E: Extension\n"
                          " $P: Parent Folder Name\n $S: File Size,   $X: Dimension\n"
                          " $Y: Year, $M: Month, $D: Day\n $h: Hour, $m: Minute, $s: Second\n"
                          " $CY: Current Year, $CM: Current Month, $CD: Current Day\n"
                          " $Ch: Current Hour, $Cm: Current Minute, $Cs: Current Second"));
    help->addWidget(helpLabel);
}

// Returns the row for buildWidgets() to place, as no member holds it. The row is a child of the
// dialog, which deletes it.
QWidget *PrintDialog::build_copiesRow()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    spinBox_num_copies = new QSpinBox(box);
    // The minimum of 1 already lifts the spin box from its default of 0. Both this and setValue()
    // come before the connection, so spinBox_num_copies_valueChanged() is not called while
    // building.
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
    connect(spinBox_num_copies, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &PrintDialog::spinBox_num_copies_valueChanged);
    connect(checkBox_embed_tiption, &QCheckBox::clicked, this, &PrintDialog::update_preview);
    return box;
}

// Builds the column of Reset, Print and Cancel. The roles decide what happens: Print emits
// accepted, Cancel emits rejected, and Reset emits neither, so it leaves the dialog open.
void PrintDialog::build_buttonBox()
{
    buttonBox = new QDialogButtonBox(Qt::Vertical, this);
    pushButton_reset = buttonBox->addButton(tr("Reset"), QDialogButtonBox::ResetRole);
    pushButton_print = buttonBox->addButton(tr("Print"), QDialogButtonBox::AcceptRole);
    QFont font = pushButton_print->font();
    font.setPointSize(10);
    pushButton_print->setFont(font);
    buttonBox->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &PrintDialog::accept);
    // accept() hides the dialog without delivering a close event, so close() follows it to run
    // closeEvent(). Cancel goes to reject() alone and does not reach it.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &PrintDialog::close);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &PrintDialog::reject);
    connect(pushButton_reset, &QPushButton::clicked, this, &PrintDialog::resetSettings);
    // Connected after the box's own handling: the settings are stored before printing starts.
    connect(pushButton_print, &QPushButton::clicked, this, &PrintDialog::printAll);
}

// File list

void PrintDialog::treeSelectionChanged()
{
    // The preview goes by the current row, which currentPath() reads, while the buttons go by the
    // selected rows. The two can differ, so both are brought up to date.
    update_preview();
    update_listButtons();
}

// Enables the buttons when at least one row is selected. The position does not count, so "up"
// stays enabled on the first row.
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
    // Read again from the selection that is left, so the buttons go off when the removal leaves
    // nothing selected.
    update_listButtons();
}

void PrintDialog::add()
{
    const QStringList chosen = fileTreeWidget->choose_new_files();
    // An empty choice leaves the list as it is.
    if (!chosen.isEmpty())
        fileTreeWidget->add_items(chosen);
}

void PrintDialog::up()
{
    // The offset is in rows, -1 towards the top and 1 towards the bottom. It applies to the
    // current row, whereas remove() takes the selected ones.
    fileTreeWidget->move_current_file(-1);
}

void PrintDialog::down()
{
    fileTreeWidget->move_current_file(1);
}

// Preview

void PrintDialog::update_preview()
{
    // `building` starts as true, so signals sent while the form is being set up do not paint from
    // half-built controls. The null test covers calls made before there is a preview widget.
    if (building || !printPreviewWidget)
        return;
    printPreviewWidget->updatePreview();
}
