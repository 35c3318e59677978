/*
 * Builds the contact sheet dialog, keeps its controls consistent with each other and carries its
 * choices from one session to the next. The constructor creates all widgets first and then loads
 * the stored settings, which runs many of the connected slots, so nothing may be loaded before the
 * last group exists. The page size is held in pixels by the spin boxes; the length fields are
 * views of it, recalculated for the shared unit and resolution. Two page check boxes, the file
 * type and the running flag decide which controls are enabled. Closing the window writes the
 * settings back under the keys they are read from.
 */
#include "print/contactsheetdlg.h"

#include "convert/convertengine.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/fieldreturn.h"
#include "widgets/filetreewidget.h"
#include "widgets/fitscreen.h"
#include "widgets/outputcombos.h"
#include "widgets/simpleviewdlg.h"
#include "widgets/tblrwidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Common prefix of the stored keys. resetSettings removes the whole group by this name, and the
// margin keys spell the same prefix out, so the two must change together.
const char *const Group = "contactSheet";

// Example: key("bgColor") gives contactSheet/bgColor_SE. Changing either part makes values stored
// earlier unreachable.
QString key(const char *name)
{
    return QString::fromLatin1(Group) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_SE");
}

// A stored number within the widget's range; what is no number keeps the default.
int storedInt(const QSettings &s, const QString &k, int fallback, int lo, int hi)
{
    // Example with a range of 1 to 100 and a default of 90: 150 gives 100, -5 gives 1, and a text
    // such as abc gives 90.
    bool ok = false;
    const double v = s.value(k, fallback).toDouble(&ok);
    // A text such as nan or inf can convert with ok set, so the number itself is tested too.
    if (!ok || !std::isfinite(v))
        return fallback;
    // Limited while still a double, because converting a double outside the range of int is
    // undefined. A fraction is cut off: 7.9 becomes 7.
    return int(qBound(double(lo), v, double(hi)));
}

// An index that names an entry of a list of `count`, else the default.
int storedIndex(const QSettings &s, const QString &k, int fallback, int count)
{
    // Unlike storedInt this does not move a bad value to the nearest bound, since that would
    // choose an unrelated entry. With a count of 3, 2 is kept while 3, -1 and 1.5 give the
    // default.
    bool ok = false;
    const double v = s.value(k, fallback).toDouble(&ok);
    // The fallback is returned unchecked, so a caller may pass -1 to learn that nothing usable was
    // stored.
    if (!ok || !std::isfinite(v) || v < 0 || v >= count || v != std::floor(v))
        return fallback;
    return int(v);
}

QFont arial(int points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// The fallback is used in two cases: when the key is missing, through the default of value(), and
// when the stored value does not convert, which leaves an invalid QColor.
QColor storedColor(const QSettings &s, const QString &k, const QColor &fallback)
{
    const QColor c = s.value(k, fallback).value<QColor>();
    return c.isValid() ? c : fallback;
}

QFont storedFont(const QSettings &s, const QString &k, const QFont &fallback)
{
    // canConvert looks at the type of the stored value; a type that cannot become a font gives the
    // fallback instead of a default-constructed font.
    const QVariant v = s.value(k, fallback);
    return v.canConvert<QFont>() ? v.value<QFont>() : fallback;
}

} // namespace

using outputcombos::plainBox;
using outputcombos::rightLabel;

// browsing must not be null, and what it refers to must outlive the dialog: addresses of its
// thumbnail size, folder and filters are kept, not copies. lji_manager may be null as far as the
// methods here go, since they test it before use.
ContactSheetDlg::ContactSheetDlg(Lji_manager *lji_manager, const BrowsingContext *browsing, QWidget *parent)
    : QDialog(parent), lji_manager_ptr(lji_manager), thumb_box_ptr(&browsing->thumbBox()),
      formats(convertengine::writerFormats())
{
    // Qt's ICNS writer squashes any picture into a square icon and reports success; a sheet is
    // hardly ever a square of a power of two.
    formats.removeAll(QStringLiteral("icns"));
    // Must exist before build_fileGroup, which puts it into the grid and connects to its selection
    // model.
    fileTreeWidget = new FileTreeWidget(this, lji_manager, &browsing->thumbFolder(), &browsing->nameFilters());
    build_fileGroup();
    build_pageGroup();
    build_buttonRow();

    // The numbers below are stretch factors: of additional height the files take 5 parts, the page
    // settings 6 and the buttons 1.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupBox_files, 5);
    layout->addWidget(groupBox_page, 6);
    layout->addWidget(groupBox_buttons, 1);
    setWindowTitle(tr("Create Contact Sheet"));
    resize(900, 600);
    // Return confirms a typed value; only the buttons create or preview.
    fieldreturn::keepInFields(this);
    fitscreen::keepOnScreen(this);

    // Has to come last: setting the values fires slots that touch widgets of all three groups.
    readSettings();
}

// Defined here, where QTemporaryDir is a complete type, because destroying preview_folder deletes
// one. That also removes the temporary folder with the preview in it.
ContactSheetDlg::~ContactSheetDlg() = default;

// The buttons are set directly afterwards, without relying on the refilled tree to send a
// selection change.
void ContactSheetDlg::setItems(const QStringList &names)
{
    fileTreeWidget->setItems(names);
    update_listButtons();
}

// Empty when there is no manager. saveSheet puts the sheets into this folder.
QString ContactSheetDlg::currentFolder() const
{
    return lji_manager_ptr ? lji_manager_ptr->shown_folder() : QString();
}

// The width row's list is enough, as the two resolution lists are kept at the same index. toInt
// gives 0 for a text that is no number, and 72 then stands in, so callers get a positive value.
int ContactSheetDlg::sheetDpi() const
{
    const int dpi = comboBox_canvas_w_dpi->currentText().toInt();
    return dpi > 0 ? dpi : 72;
}

// Goes by the named positions of TblrWidget, whereas the settings number the same four boxes 0 to
// 3.
contactsheet::Margins ContactSheetDlg::margins() const
{
    contactsheet::Margins m;
    m.top = tblrWidget_margins->spinBox[TblrWidget::Top]->value();
    m.left = tblrWidget_margins->spinBox[TblrWidget::Left]->value();
    m.right = tblrWidget_margins->spinBox[TblrWidget::Right]->value();
    m.bottom = tblrWidget_margins->spinBox[TblrWidget::Bottom]->value();
    return m;
}

// Building the window

void ContactSheetDlg::build_fileGroup()
{
    // The tree was created by the constructor; here it is placed beside the column with the
    // thumbnail and the list buttons.
    groupBox_files = new QGroupBox(this);
    auto *grid = new QGridLayout(groupBox_files);
    // Covers rows 0 to 6 and columns 0 to 6, which leaves column 7 for the thumbnail and the
    // buttons.
    grid->addWidget(fileTreeWidget, 0, 0, 7, 7);
    label_thumbnail = new QLabel(groupBox_files);
    label_thumbnail->setAlignment(Qt::AlignCenter);
    grid->addWidget(label_thumbnail, 0, 7);
    pushButton_add = new QPushButton(tr("Add") + QStringLiteral("..."), groupBox_files);
    pushButton_remove = new QPushButton(tr("Remove"), groupBox_files);
    pushButton_up = new QPushButton(QIcon(QStringLiteral(":/icons/triup.png")), QString(), groupBox_files);
    pushButton_down =
        new QPushButton(QIcon(QStringLiteral(":/icons/tridown.png")), QString(), groupBox_files);
    grid->addWidget(pushButton_add, 3, 7);
    grid->addWidget(pushButton_remove, 4, 7);
    grid->addWidget(pushButton_up, 5, 7);
    grid->addWidget(pushButton_down, 6, 7);
    // Nothing is selected yet; from here on update_listButtons decides about these three.
    pushButton_remove->setEnabled(false);
    pushButton_up->setEnabled(false);
    pushButton_down->setEnabled(false);

    connect(pushButton_add, &QPushButton::clicked, this, &ContactSheetDlg::add);
    connect(pushButton_remove, &QPushButton::clicked, this, &ContactSheetDlg::remove);
    connect(pushButton_up, &QPushButton::clicked, this, &ContactSheetDlg::up);
    connect(pushButton_down, &QPushButton::clicked, this, &ContactSheetDlg::down);
    // Covers selection by mouse, by keyboard and from code alike, since it listens to the model
    // and not to clicks.
    connect(fileTreeWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ContactSheetDlg::treeSelectionChanged);
}

void ContactSheetDlg::build_pageGroup()
{
    // The widgets are made first and connected at the end, so filling the lists here runs no slot.
    groupBox_page = new QGroupBox(this);
    auto *pageLayout = new QVBoxLayout(groupBox_page);

    auto *grid = new QGridLayout;
    // The position in this list is what the length conversions receive and what the settings
    // store, so the order is fixed. readSettings also has its length, 3, written in.
    const QStringList units{QStringLiteral("cm"), QStringLiteral("mm"), tr("inch")};
    // Read back as numbers through the text of the entry, but stored by position. readSettings
    // counts on 5 entries and takes index 3, 300, as the default.
    const QStringList dpis{QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("120"),
                           QStringLiteral("300"), QStringLiteral("600")};
    // The widget parameters are references to pointers, so each call fills the member fields named
    // in it. The captured references to local variables are fine because the lambda is used only
    // within this method.
    auto sizeRow = [&](int row, QCheckBox *&check, const QString &text, QSpinBox *&pixels, QLineEdit *&length,
                       QComboBox *&unit, QComboBox *&dpi, QLabel *&dpiLabel, QLabel *&countLabel,
                       const QString &countText, QSpinBox *&count) {
        check = new QCheckBox(text, groupBox_page);
        pixels = new QSpinBox(groupBox_page);
        // 0 is allowed here, so a ticked page side can still have no length.
        pixels->setRange(0, contactsheet::MaxPixels);
        pixels->setSuffix(QStringLiteral("  ") + tr("Pixels"));
        length = new QLineEdit(groupBox_page);
        length->setMinimumWidth(80);
        unit = new QComboBox(groupBox_page);
        unit->addItems(units);
        dpi = new QComboBox(groupBox_page);
        dpi->addItems(dpis);
        dpiLabel = new QLabel(QStringLiteral("DPI  "), groupBox_page);
        countLabel = new QLabel(countText, groupBox_page);
        count = new QSpinBox(groupBox_page);
        // The same limits are repeated in readSettings for the stored counts.
        count->setRange(1, 99);
        grid->addWidget(check, row, 0);
        grid->addWidget(pixels, row, 1);
        grid->addWidget(length, row, 2);
        grid->addWidget(unit, row, 3);
        grid->addWidget(dpi, row, 4);
        grid->addWidget(dpiLabel, row, 5);
        grid->addWidget(countLabel, row, 6);
        grid->addWidget(count, row, 7);
    };
    // The names follow the row a widget sits in, not what it counts: the width row holds the
    // number of rows, and the height row below the number of columns.
    sizeRow(0, checkBox_canvas_w, tr("Page Width"), spinBox_canvas_w, lineEdit_canvas_w,
            comboBox_canvas_w_mmcm, comboBox_canvas_w_dpi, label_w_dpi, label_nrows, tr("Num Rows"),
            spinBox_canvas_w_nrows);
    sizeRow(1, checkBox_canvas_h, tr("Page Height"), spinBox_canvas_h, lineEdit_canvas_h,
            comboBox_canvas_h_mmcm, comboBox_canvas_h_dpi, label_h_dpi, label_ncolumns, tr("Num Columns"),
            spinBox_canvas_h_ncolumns);

    label_spacing = rightLabel(tr("Spacing"), groupBox_page);
    spinBox_spacing = new QSpinBox(groupBox_page);
    spinBox_spacing->setRange(0, 999);
    spinBox_spacing->setSuffix(QStringLiteral(" ") + tr("Pixels"));
    label_bgColor = rightLabel(tr("Background Color"), groupBox_page);
    // Has no text; its background, set by paint_colorButton, shows the chosen colour.
    pushButton_bgColor = new QPushButton(groupBox_page);
    checkBox_separate = new QCheckBox(tr("Separate by Folder"), groupBox_page);
    checkBox_embed_caption = new QCheckBox(tr("Embed Captions"), groupBox_page);
    grid->addWidget(label_spacing, 2, 0);
    grid->addWidget(spinBox_spacing, 2, 1);
    grid->addWidget(label_bgColor, 2, 2, 1, 2);
    grid->addWidget(pushButton_bgColor, 2, 4);
    grid->addWidget(checkBox_separate, 2, 5, 1, 2);
    grid->addWidget(checkBox_embed_caption, 2, 7, 1, 2);

    // Stands to the right of the grid and not in it, so its height does not spread the grid rows.
    tblrWidget_margins = new TblrWidget(tr("Page Margins (Pixels)"), groupBox_page);
    auto *top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(tblrWidget_margins);
    top->addStretch();
    pageLayout->addLayout(top);

    // Texts under the pictures and on the pages.
    auto *texts = new QGridLayout;
    // Works like sizeRow: the pointers passed in are filled. The field covers columns 1 to 5,
    // followed by the font description in 6, the font button in 7 and the colour button in 8;
    // column 9 is left for the alignment lists.
    auto textRow = [&](int row, QLabel *&label, const QString &text, QLineEdit *&edit, QLabel *&fontLabel,
                       QPushButton *&fontButton, QPushButton *&colorButton) {
        label = new QLabel(text, groupBox_page);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit = new QLineEdit(groupBox_page);
        fontLabel = new QLabel(groupBox_page);
        fontButton = new QPushButton(tr("Font"), groupBox_page);
        colorButton = new QPushButton(groupBox_page);
        texts->addWidget(label, row, 0);
        texts->addWidget(edit, row, 1, 1, 5);
        texts->addWidget(fontLabel, row, 6);
        texts->addWidget(fontButton, row, 7);
        texts->addWidget(colorButton, row, 8);
    };
    textRow(0, label_fileText, tr("File Text"), lineEdit_fileText, label_font_fileText,
            pushButton_font_fileText, pushButton_color_fileText);
    textRow(1, label_header, tr("Header"), lineEdit_header, label_font_header, pushButton_font_header,
            pushButton_color_header);
    textRow(2, label_footer, tr("Footer"), lineEdit_footer, label_font_footer, pushButton_font_footer,
            pushButton_color_footer);
    // Stored by position: 0 is left, 1 centre, 2 right. readSettings takes 1 for the header and 2
    // for the footer when nothing is stored.
    const QStringList alignments{tr("Align Left"), tr("Align Center"), tr("Align Right")};
    comboBox_alignment_header = new QComboBox(groupBox_page);
    comboBox_alignment_header->addItems(alignments);
    comboBox_alignment_footer = new QComboBox(groupBox_page);
    comboBox_alignment_footer->addItems(alignments);
    texts->addWidget(comboBox_alignment_header, 1, 9, 1, 2);
    texts->addWidget(comboBox_alignment_footer, 2, 9, 1, 2);

    label_placeholders = new QLabel(groupBox_page);
    label_placeholders->setText(tr("<File Text>\n$B: Filename $E: Extension $P: Parent Folder\n"
                                   "$S: File Size (KB) $X: Dimension\n<Header/Footer>\n"
                                   "$P: Parent Folder $C: File Path\n$i: Current Page $n: Total Pages"));
    // Shows the text literally; with the automatic format, words in angle brackets could be taken
    // for tags.
    label_placeholders->setTextFormat(Qt::PlainText);
    auto *textRowLayout = new QHBoxLayout;
    textRowLayout->addLayout(texts, 3);
    textRowLayout->addWidget(label_placeholders, 1);
    pageLayout->addLayout(textRowLayout);

    // Creates groupBox_output, which the next line needs.
    build_outputGroup(groupBox_page);
    pageLayout->addWidget(groupBox_output);

    // clicked comes only from the user, not from setChecked. Code that sets these boxes, as
    // readSettings does, must call setEnableDisableWidgets itself.
    connect(checkBox_canvas_w, &QCheckBox::clicked, this, &ContactSheetDlg::setEnableDisableWidgets);
    connect(checkBox_canvas_h, &QCheckBox::clicked, this, &ContactSheetDlg::setEnableDisableWidgets);
    // valueChanged also comes when code sets a new value, so the length texts follow typed and
    // loaded pixels alike.
    connect(spinBox_canvas_w, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ContactSheetDlg::spinBox_canvas_wh_edited);
    connect(spinBox_canvas_h, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ContactSheetDlg::spinBox_canvas_wh_edited);
    // editingFinished comes on Return and on losing the focus, also when nothing was changed; the
    // slot sorts that out.
    connect(lineEdit_canvas_w, &QLineEdit::editingFinished, this,
            &ContactSheetDlg::lineEdit_canvas_wh_edited);
    connect(lineEdit_canvas_h, &QLineEdit::editingFinished, this,
            &ContactSheetDlg::lineEdit_canvas_wh_edited);
    // Each unit and resolution list has a slot that sets its twin in the other row.
    connect(comboBox_canvas_w_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ContactSheetDlg::comboBox_canvas_w_mmcm_currentIndexChanged);
    connect(comboBox_canvas_h_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ContactSheetDlg::comboBox_canvas_h_mmcm_currentIndexChanged);
    connect(comboBox_canvas_w_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ContactSheetDlg::comboBox_canvas_w_dpi_currentIndexChanged);
    connect(comboBox_canvas_h_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ContactSheetDlg::comboBox_canvas_h_dpi_currentIndexChanged);
    connect(pushButton_bgColor, &QPushButton::clicked, this, &ContactSheetDlg::pushButton_bgColor_clicked);
    connect(pushButton_color_fileText, &QPushButton::clicked, this,
            &ContactSheetDlg::pushButton_color_fileText_clicked);
    connect(pushButton_color_header, &QPushButton::clicked, this,
            &ContactSheetDlg::pushButton_color_header_clicked);
    connect(pushButton_color_footer, &QPushButton::clicked, this,
            &ContactSheetDlg::pushButton_color_footer_clicked);
    connect(pushButton_font_fileText, &QPushButton::clicked, this,
            &ContactSheetDlg::pushButton_font_fileText_clicked);
    connect(pushButton_font_header, &QPushButton::clicked, this,
            &ContactSheetDlg::pushButton_font_header_clicked);
    connect(pushButton_font_footer, &QPushButton::clicked, this,
            &ContactSheetDlg::pushButton_font_footer_clicked);
}

void ContactSheetDlg::build_outputGroup(QWidget *parent)
{
    groupBox_output = new QGroupBox(parent);
    auto *column = new QVBoxLayout(groupBox_output);

    fileTypeCombo = new QComboBox(groupBox_output);
    // Each entry carries its format key as item data, which currentFormatKey reads; PDF is added
    // to the writers' formats as an entry of its own.
    outputcombos::fillFileTypes(fileTypeCombo, formats, tr("PDF Portable Document Format (*.pdf)"));
    comboBox_imageFormat = new QComboBox(groupBox_output);
    outputcombos::fillImageFormats(comboBox_imageFormat);
    progressBar = new QProgressBar(groupBox_output);
    progressBar->hide();
    auto *row1 = new QHBoxLayout;
    row1->addWidget(fileTypeCombo, 1);
    row1->addWidget(comboBox_imageFormat, 2);
    row1->addWidget(progressBar, 1);
    row1->addStretch();
    column->addLayout(row1);

    // The list in braces is matched by position, so its order must stay that of the structure it
    // fills.
    outputcombos::buildOptionBoxes(groupBox_output, false,
                                   {groupBox_jpeg, slider_quality, spinBox_quality, checkBox_progressiveScan,
                                    checkBox_optimized, groupBox_png, comboBox_compression, groupBox_tiff,
                                    checkBox_compression, groupBox_webp, slider_quality_webp,
                                    spinBox_quality_webp});

    // The options of one type show at a time; their area keeps the height of the tallest, so that
    // choosing another type (or PDF, which has none) moves nothing below.
    auto *groups = new QGridLayout;
    groups->setContentsMargins(0, 0, 0, 0);
    for (QGroupBox *box : {groupBox_jpeg, groupBox_png, groupBox_tiff, groupBox_webp}) {
        // The policy is copied, changed and set again, so the box keeps its other size rules.
        QSizePolicy kept = box->sizePolicy();
        kept.setRetainSizeWhenHidden(true);
        box->setSizePolicy(kept);
        // All four boxes share one cell and lie on top of each other, which works because only the
        // one for the chosen type is shown.
        groups->addWidget(box, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    }
    auto *row2 = new QHBoxLayout;
    row2->addLayout(groups, 3);
    row2->addStretch(2);
    column->addLayout(row2);

    // Connected after the list is filled: adding the first entry changes the current index, and
    // the slot uses button_preview, which build_buttonRow creates only later.
    connect(fileTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ContactSheetDlg::fileTypeCombo_indexChanged);
}

void ContactSheetDlg::build_buttonRow()
{
    groupBox_buttons = plainBox(this);
    auto *row = new QHBoxLayout(groupBox_buttons);
    pushButton_reset = new QPushButton(tr("Reset"), groupBox_buttons);
    buttonBox = new QDialogButtonBox(groupBox_buttons);
    // The action role sends neither accepted nor rejected, so Preview and Create reach only their
    // own slots and do not close the dialog by themselves.
    button_preview = buttonBox->addButton(tr("Preview"), QDialogButtonBox::ActionRole);
    button_create = buttonBox->addButton(tr("Create"), QDialogButtonBox::ActionRole);
    buttonBox->addButton(QDialogButtonBox::Cancel);
    row->addWidget(pushButton_reset);
    row->addStretch();
    row->addWidget(buttonBox);

    connect(pushButton_reset, &QPushButton::clicked, this, &ContactSheetDlg::resetSettings);
    connect(button_preview, &QPushButton::clicked, this, &ContactSheetDlg::button_preview_clicked);
    // button_create_clicked is overloaded; QOverload<> picks the one without arguments.
    connect(button_create, &QPushButton::clicked, this,
            QOverload<>::of(&ContactSheetDlg::button_create_clicked));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ContactSheetDlg::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &ContactSheetDlg::reject);
}

// Enabling rules and output types

void ContactSheetDlg::setEnableDisableWidgets()
{
    // Three levels: a row follows its own check box, the general options need at least one of the
    // two, and margins, header and footer need both. With only the width ticked, spacing and
    // output are enabled but the header is not. Run this after any change to the boxes, the file
    // type or running.
    const bool w = checkBox_canvas_w->isChecked();
    const bool h = checkBox_canvas_h->isChecked();
    const bool either = w || h;
    const bool both = w && h;
    // The element type is written out because a braced list of different widget classes has no
    // common type to deduce.
    for (QWidget *x : std::initializer_list<QWidget *>{spinBox_canvas_w, lineEdit_canvas_w,
                                                       comboBox_canvas_w_mmcm, comboBox_canvas_w_dpi,
                                                       label_w_dpi, label_nrows, spinBox_canvas_w_nrows})
        x->setEnabled(w);
    for (QWidget *x : std::initializer_list<QWidget *>{
             spinBox_canvas_h, lineEdit_canvas_h, comboBox_canvas_h_mmcm, comboBox_canvas_h_dpi, label_h_dpi,
             label_ncolumns, spinBox_canvas_h_ncolumns})
        x->setEnabled(h);
    for (QWidget *x : std::initializer_list<QWidget *>{
             label_spacing, spinBox_spacing, label_bgColor, pushButton_bgColor, checkBox_separate,
             checkBox_embed_caption, label_fileText, lineEdit_fileText, label_font_fileText,
             pushButton_font_fileText, pushButton_color_fileText, label_placeholders, groupBox_output})
        x->setEnabled(either);
    for (QWidget *x : std::initializer_list<QWidget *>{
             tblrWidget_margins, label_header, lineEdit_header, label_font_header, pushButton_font_header,
             pushButton_color_header, comboBox_alignment_header, label_footer, lineEdit_footer,
             label_font_footer, pushButton_font_footer, pushButton_color_footer, comboBox_alignment_footer})
        x->setEnabled(both);
    // No second run may start inside one.
    button_create->setEnabled(either && !running);
    // A PDF cannot be previewed, so the button also depends on the file type.
    // fileTypeCombo_indexChanged repeats this condition; change both together.
    button_preview->setEnabled(either && currentFormatKey() != QLatin1String("pdf") && !running);
    // Resetting would change the settings in the middle of a run; resetSettings tests the flag as
    // well.
    pushButton_reset->setEnabled(!running);
}

// Goes by the item data and not by the position or the visible text, since the list of formats
// differs between systems. Empty when no entry is current.
QString ContactSheetDlg::currentFormatKey() const
{
    return fileTypeCombo->currentData().toString();
}

void ContactSheetDlg::fileTypeCombo_indexChanged()
{
    // Two things depend on the type: which option box is visible and whether a preview is
    // possible.
    const QString k = currentFormatKey();
    outputcombos::showOptionsFor(k, comboBox_imageFormat, groupBox_jpeg, groupBox_png, groupBox_tiff,
                                 groupBox_webp);
    button_preview->setEnabled((checkBox_canvas_w->isChecked() || checkBox_canvas_h->isChecked()) &&
                               k != QLatin1String("pdf") && !running);
}

// Marks the start and the end of a run. The flag must be set first, because
// setEnableDisableWidgets reads it.
void ContactSheetDlg::set_running(bool on)
{
    running = on;
    setEnableDisableWidgets();
    // Button 0 is Create in the preview window. During a run it is enabled only once preview_shown
    // is set; outside a run it is enabled in any case.
    if (previewDlg && !previewDlg->buttons.isEmpty())
        previewDlg->buttons.at(0)->setEnabled(!on || preview_shown);
}

// File list

void ContactSheetDlg::treeSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    // Read through the pointer each time, so a thumbnail size changed meanwhile is used at the
    // next selection. 100 by 70 stands in when there is no pointer.
    const QSize box = thumb_box_ptr ? *thumb_box_ptr : QSize(100, 70);
    label_thumbnail->setPixmap(fileTreeWidget->get_currentItem_thumb(box));
    QString tip;
    // The tip describes the current row, which need not be the only selected one. The path and
    // name columns are joined into the full file name.
    if (QTreeWidgetItem *row = fileTreeWidget->currentItem()) {
        const QFileInfo info(row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') +
                             row->text(FileTreeWidget::NameColumn));
        if (lji_manager_ptr)
            tip = lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName());
    }
    // Also set when it is empty, so the tip of an earlier row does not stay.
    label_thumbnail->setToolTip(tip);
    update_listButtons();
}

// Goes by the selection, not by the current row: in a tree widget a row can be current without
// being selected.
void ContactSheetDlg::update_listButtons()
{
    const bool any = !fileTreeWidget->selectedItems().isEmpty();
    pushButton_remove->setEnabled(any);
    pushButton_up->setEnabled(any);
    pushButton_down->setEnabled(any);
}

void ContactSheetDlg::add()
{
    // Empty when no file was chosen, and the list then stays as it is.
    const QStringList chosen = fileTreeWidget->choose_new_files();
    if (!chosen.isEmpty())
        fileTreeWidget->add_items(chosen);
}

void ContactSheetDlg::remove()
{
    fileTreeWidget->remove_selected();
    // The selection may be gone together with its rows, so the buttons are checked again.
    update_listButtons();
}

// Moves the current row by one place; down does the same with the opposite sign.
void ContactSheetDlg::up()
{
    fileTreeWidget->move_current_file(-1);
}

void ContactSheetDlg::down()
{
    fileTreeWidget->move_current_file(1);
}

// Page size

void ContactSheetDlg::rewrite_lengths()
{
    // Both rows use the width row's unit and resolution.
    const int unit = comboBox_canvas_w_mmcm->currentIndex();
    // The text of the entry is the number itself, so no table from index to resolution is needed.
    const int dpi = comboBox_canvas_w_dpi->currentText().toInt();
    // Applied to each field in turn, so one typed length can stay while the other is rewritten.
    auto show = [unit, dpi](QLineEdit *field, int pixels) {
        // A length typed stays as typed while it still gives these pixels: the rounded view of
        // the pixels would show 29.69 for a typed 29.7.
        bool ok = false;
        const double typed = field->text().trimmed().toDouble(&ok);
        // All conditions must hold to keep the text. At MaxPixels it is rewritten whatever was
        // typed, so that an overlong length does not stay beside the limited number of pixels.
        if (ok && std::isfinite(typed) && typed > 0 && pixels < contactsheet::MaxPixels &&
            contactsheet::lengthToPixels(field->text(), unit, dpi) == pixels)
            return;
        // setText also clears the modified mark that lineEdit_canvas_wh_edited looks at, so a
        // calculated text is not read back as typed.
        field->setText(contactsheet::pixelsToLength(pixels, unit, dpi));
    };
    show(lineEdit_canvas_w, spinBox_canvas_w->value());
    show(lineEdit_canvas_h, spinBox_canvas_h->value());
}

// Serves both boxes. Rewriting both fields does no harm, as a typed length that still fits its
// pixels is kept.
void ContactSheetDlg::spinBox_canvas_wh_edited()
{
    rewrite_lengths();
}

void ContactSheetDlg::lineEdit_canvas_wh_edited()
{
    const int unit = comboBox_canvas_w_mmcm->currentIndex();
    const int dpi = comboBox_canvas_w_dpi->currentText().toInt();
    // Only a length the user changed is read back; the other one is a rounded view of its pixels.
    const bool w = lineEdit_canvas_w->isModified();
    const bool h = lineEdit_canvas_h->isModified();
    // Leaving a field without typing ends here, so the rounding of the shown length cannot alter
    // the pixels.
    if (!w && !h)
        return;
    // Both texts are copied before either box is set. Setting the width fires rewrite_lengths,
    // which could replace the typed height from the old pixels before it is read.
    const QString typedW = lineEdit_canvas_w->text();
    const QString typedH = lineEdit_canvas_h->text();
    if (w)
        spinBox_canvas_w->setValue(contactsheet::lengthToPixels(typedW, unit, dpi));
    if (h)
        spinBox_canvas_h->setValue(contactsheet::lengthToPixels(typedH, unit, dpi));
    // Needed even though setValue triggers the same: when the pixels come out unchanged no signal
    // is sent, and the typed text might not match them.
    rewrite_lengths();
}

void ContactSheetDlg::comboBox_canvas_w_mmcm_currentIndexChanged()
{
    // Setting the twin runs its slot, which sets this list to the index it already has. That sends
    // no signal, so the exchange ends there. The four slots from here on work alike.
    comboBox_canvas_h_mmcm->setCurrentIndex(comboBox_canvas_w_mmcm->currentIndex());
    // The pixels stay and the text is converted: a typed 10 cm turns into a length in the new
    // unit, because 10 no longer gives the same pixels.
    rewrite_lengths();
}

void ContactSheetDlg::comboBox_canvas_h_mmcm_currentIndexChanged()
{
    comboBox_canvas_w_mmcm->setCurrentIndex(comboBox_canvas_h_mmcm->currentIndex());
    rewrite_lengths();
}

void ContactSheetDlg::comboBox_canvas_w_dpi_currentIndexChanged()
{
    // A new resolution also leaves the pixels alone and changes the length: 600 pixels are 2
    // inches at 300 DPI and 1 inch at 600.
    comboBox_canvas_h_dpi->setCurrentIndex(comboBox_canvas_w_dpi->currentIndex());
    rewrite_lengths();
}

void ContactSheetDlg::comboBox_canvas_h_dpi_currentIndexChanged()
{
    comboBox_canvas_w_dpi->setCurrentIndex(comboBox_canvas_h_dpi->currentIndex());
    rewrite_lengths();
}

// Colours and fonts

void ContactSheetDlg::paint_colorButton(QPushButton *button, const QColor &color)
{
    // The alpha part is written as 255 whatever the colour holds, so the button is painted opaque.
    button->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4);")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(255));
}

// Changes the member passed in and its button together, so the two cannot differ. The new colour
// reaches the settings only through writeSettings.
void ContactSheetDlg::pick_color(QColor &color, QPushButton *button)
{
    const QColor chosen = QColorDialog::getColor(color, this, QString());
    // Cancelling the colour dialog returns an invalid colour, and the old one is kept.
    if (!chosen.isValid())
        return;
    color = chosen;
    paint_colorButton(button, color);
}

// The counterpart of pick_color for fonts: the member and the label describing it change together.
void ContactSheetDlg::pick_font(QFont &font, QLabel *label)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this, QString());
    // On cancel the dialog still returns a font, so ok, not the font, tells whether one was
    // chosen.
    if (!ok)
        return;
    font = chosen;
    update_label_font(label, font);
}

void ContactSheetDlg::update_label_font(QLabel *label, const QFont &font)
{
    // The size is rounded for display only: a font of 10.5 points is shown as 11 and stays 10.5.
    QString text = QStringLiteral("  %1  %2 ").arg(font.family()).arg(qRound(font.pointSizeF()));
    if (font.weight() > 57)
        text += QLatin1Char(' ') + tr("Bold");
    if (font.italic())
        text += QLatin1Char(' ') + tr("Italic");
    label->setText(text);
}

// The slots from here to the settings each pair one member with the widget that shows it and leave
// the work to the two pickers.
void ContactSheetDlg::pushButton_bgColor_clicked()
{
    pick_color(bgColor, pushButton_bgColor);
}

void ContactSheetDlg::pushButton_color_fileText_clicked()
{
    pick_color(color_fileText, pushButton_color_fileText);
}

void ContactSheetDlg::pushButton_color_header_clicked()
{
    pick_color(color_header, pushButton_color_header);
}

void ContactSheetDlg::pushButton_color_footer_clicked()
{
    pick_color(color_footer, pushButton_color_footer);
}

void ContactSheetDlg::pushButton_font_fileText_clicked()
{
    pick_font(font_fileText, label_font_fileText);
}

void ContactSheetDlg::pushButton_font_header_clicked()
{
    pick_font(font_header, label_font_header);
}

void ContactSheetDlg::pushButton_font_footer_clicked()
{
    pick_font(font_footer, label_font_footer);
}

// Settings

void ContactSheetDlg::readSettings()
{
    // Used by the constructor and by resetSettings. Every value has a default, so an empty store
    // gives a complete set of choices, and numbers are checked before they reach a widget.
    const QSettings s(QStringLiteral("turvanelo"), settingsApplication());
    bgColor = storedColor(s, key("bgColor"), Qt::white);
    color_fileText = storedColor(s, key("color_fileText"), Qt::black);
    color_header = storedColor(s, key("color_header"), Qt::black);
    color_footer = storedColor(s, key("color_footer"), Qt::black);
    // Assigning a colour paints nothing, so the buttons are brought in line here, as are the font
    // labels further down.
    paint_colorButton(pushButton_bgColor, bgColor);
    paint_colorButton(pushButton_color_fileText, color_fileText);
    paint_colorButton(pushButton_color_header, color_header);
    paint_colorButton(pushButton_color_footer, color_footer);

    font_fileText = storedFont(s, key("font_fileText"), arial(10));
    font_header = storedFont(s, key("font_header"), arial(20));
    font_footer = storedFont(s, key("font_footer"), arial(10));
    update_label_font(label_font_fileText, font_fileText);
    update_label_font(label_font_header, font_header);
    update_label_font(label_font_footer, font_footer);

    // In the order of the box numbers 0 to 3, which is also the number in the key: box 0 is stored
    // as contactSheet/tblrWidget_margins0_SE.
    const int marginDefaults[4] = {40, 5, 5, 20};
    for (int i = 0; i < 4; ++i)
        tblrWidget_margins->spinBox[i]->setValue(storedInt(
            s, QStringLiteral("contactSheet/tblrWidget_margins%1_SE").arg(i), marginDefaults[i], 0, 99999));

    // Sends no clicked signal; the enabling is done once, by the call at the end.
    checkBox_canvas_w->setChecked(s.value(key("checkBox_canvas_w"), false).toBool());
    spinBox_canvas_w->setValue(storedInt(s, key("spinBox_canvas_w"), 1024, 0, contactsheet::MaxPixels));
    // 3 and 5 are the lengths of the unit and resolution lists in build_pageGroup and must follow
    // them.
    comboBox_canvas_w_mmcm->setCurrentIndex(storedIndex(s, key("comboBox_canvas_w_mmcm"), 0, 3));
    comboBox_canvas_w_dpi->setCurrentIndex(storedIndex(s, key("comboBox_canvas_w_dpi"), 3, 5));
    spinBox_canvas_w_nrows->setValue(storedInt(s, key("spinBox_canvas_w_nrows"), 3, 1, 99));
    checkBox_canvas_h->setChecked(s.value(key("checkBox_canvas_h"), false).toBool());
    spinBox_canvas_h->setValue(storedInt(s, key("spinBox_canvas_h"), 768, 0, contactsheet::MaxPixels));
    // Each list sets its twin, so if the stored indexes of the two rows differ, the height row,
    // read last, wins for both.
    comboBox_canvas_h_mmcm->setCurrentIndex(storedIndex(s, key("comboBox_canvas_h_mmcm"), 0, 3));
    comboBox_canvas_h_dpi->setCurrentIndex(storedIndex(s, key("comboBox_canvas_h_dpi"), 3, 5));
    spinBox_canvas_h_ncolumns->setValue(storedInt(s, key("spinBox_canvas_h_ncolumns"), 4, 1, 99));
    // Equal indexes change nothing, so the texts are written here in every case.
    rewrite_lengths();
    spinBox_spacing->setValue(storedInt(s, key("spinBox_spacing"), 5, 0, 999));
    checkBox_separate->setChecked(s.value(key("checkBox_separate"), true).toBool());
    checkBox_embed_caption->setChecked(s.value(key("checkBox_embed_caption"), false).toBool());
    lineEdit_fileText->setText(s.value(key("lineEdit_fileText"), QStringLiteral("$B")).toString());
    lineEdit_header->setText(s.value(key("lineEdit_header"), QStringLiteral("$P")).toString());
    comboBox_alignment_header->setCurrentIndex(storedIndex(s, key("comboBox_alignment_header"), 1, 3));
    lineEdit_footer->setText(s.value(key("lineEdit_footer"), QStringLiteral("$i/$n")).toString());
    comboBox_alignment_footer->setCurrentIndex(storedIndex(s, key("comboBox_alignment_footer"), 2, 3));

    // The list of writers differs between systems: without a stored entry the JPG one is taken.
    const int jpg = fileTypeCombo->findData(QStringLiteral("jpg"));
    const int type = storedIndex(s, key("fileTypeCombo"), -1, fileTypeCombo->count());
    // A valid stored index comes first, then JPG, then the first entry.
    fileTypeCombo->setCurrentIndex(type >= 0 ? type : (jpg >= 0 ? jpg : 0));
    // Called directly because choosing the index that is already current sends no signal, and the
    // option boxes would then not match the type.
    fileTypeCombo_indexChanged();
    slider_quality->setValue(storedInt(s, key("slider_quality"), 90, 1, 100));

    // Comes after the check boxes and the file type are set, as both decide what is enabled.
    setEnableDisableWidgets();
}

// Each key must be the one readSettings uses; a value added on one side only is lost or stays at
// its default.
void ContactSheetDlg::writeSettings()
{
    QSettings s(QStringLiteral("turvanelo"), settingsApplication());
    s.setValue(key("bgColor"), bgColor);
    s.setValue(key("color_fileText"), color_fileText);
    s.setValue(key("color_header"), color_header);
    s.setValue(key("color_footer"), color_footer);
    s.setValue(key("font_fileText"), font_fileText);
    s.setValue(key("font_header"), font_header);
    s.setValue(key("font_footer"), font_footer);
    // The same numbering as in readSettings; key() cannot build these names, as the number stands
    // inside them.
    for (int i = 0; i < 4; ++i)
        s.setValue(QStringLiteral("contactSheet/tblrWidget_margins%1_SE").arg(i),
                   tblrWidget_margins->spinBox[i]->value());
    s.setValue(key("checkBox_canvas_w"), checkBox_canvas_w->isChecked());
    s.setValue(key("spinBox_canvas_w"), spinBox_canvas_w->value());
    s.setValue(key("comboBox_canvas_w_mmcm"), comboBox_canvas_w_mmcm->currentIndex());
    s.setValue(key("comboBox_canvas_w_dpi"), comboBox_canvas_w_dpi->currentIndex());
    s.setValue(key("spinBox_canvas_w_nrows"), spinBox_canvas_w_nrows->value());
    s.setValue(key("checkBox_canvas_h"), checkBox_canvas_h->isChecked());
    s.setValue(key("spinBox_canvas_h"), spinBox_canvas_h->value());
    s.setValue(key("comboBox_canvas_h_mmcm"), comboBox_canvas_h_mmcm->currentIndex());
    s.setValue(key("comboBox_canvas_h_dpi"), comboBox_canvas_h_dpi->currentIndex());
    s.setValue(key("spinBox_canvas_h_ncolumns"), spinBox_canvas_h_ncolumns->value());
    s.setValue(key("spinBox_spacing"), spinBox_spacing->value());
    s.setValue(key("checkBox_separate"), checkBox_separate->isChecked());
    s.setValue(key("checkBox_embed_caption"), checkBox_embed_caption->isChecked());
    s.setValue(key("lineEdit_fileText"), lineEdit_fileText->text());
    s.setValue(key("lineEdit_header"), lineEdit_header->text());
    s.setValue(key("comboBox_alignment_header"), comboBox_alignment_header->currentIndex());
    s.setValue(key("lineEdit_footer"), lineEdit_footer->text());
    s.setValue(key("comboBox_alignment_footer"), comboBox_alignment_footer->currentIndex());
    // Stored by position, so it means something only with the same list of writers; readSettings
    // checks that it still names an entry.
    s.setValue(key("fileTypeCombo"), fileTypeCombo->currentIndex());
    s.setValue(key("slider_quality"), slider_quality->value());
}

void ContactSheetDlg::resetSettings()
{
    // The button is disabled during a run as well; this also covers a call from elsewhere.
    if (running)
        return;
    {
        // The block ends this object, and so writes the removal out, before readSettings opens its
        // own.
        QSettings s(QStringLiteral("turvanelo"), settingsApplication());
        // Removes every key below the group, the margins included, so all reads that follow fall
        // back to their defaults. The list of files is not touched.
        s.remove(QString::fromLatin1(Group));
    }
    readSettings();
}

// Stores the choices when the window is closed, whether or not a sheet was created.
void ContactSheetDlg::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

QSize ContactSheetDlg::screenSizeForCaptions() const
{
    // A valid size set beforehand takes precedence over the real screen. A default QSize is
    // invalid and leads on to the lookup.
    if (caption_screen_size.isValid())
        return caption_screen_size;
    // The screen the dialog is on comes first, then the primary one.
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    // Without any screen the result is an invalid QSize, which the caller has to expect.
    return shown ? shown->geometry().size() : QSize();
}
