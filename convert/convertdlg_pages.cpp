// The transform window of batch convert: its order table, its pages and the slots that keep the
// pages' linked controls consistent.

#include "convert/convertdlg.h"

#include "convert/transformdlg.h"
#include "convert/transformtablewidget.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// Eats Return and Enter, so that they do not reach the dialog's default button.
class KeepReturn : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true ends the delivery of the key press, so neither the watched widget nor the
    // dialog above it sees it. Other keys and event types, key releases included, go on to the
    // base class.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Qt reports the main Return key and the keypad's Enter as different keys, so both are
            // tested.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Only the box itself: the rule would take the room of the titles of the boxes inside it.
const char kBorderless[] = "QGroupBox#%1{border:0px;}";

// Single-precision unit factors: the nearest floats to 2.54 and 25.4, as the print fields use them.
float unitFactor(int unitIndex)
{
    // The cases follow the order in which unitList() adds its entries, and both must change
    // together. The result is the length of one inch in the unit.
    switch (unitIndex) {
    case 0:
        return 2.54f;
    case 1:
        return 25.4f;
    // Index 2, inch, ends here, and so does -1, which a combo box gives when nothing is selected.
    default:
        return 1.0f;
    }
}

// The position of an entry is the unit index that unitFactor() and pixelsToLength() take, so
// entries cannot be reordered or inserted here alone. The texts are translated in ConvertDlg's
// context because this is a free function without a tr() of its own.
QComboBox *unitList(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems({ConvertDlg::tr("cm"), ConvertDlg::tr("mm"), ConvertDlg::tr("inch")});
    return box;
}

// The entries are read back with currentText().toInt(), so they must stay bare numbers,
// untranslated and without a unit. A text that does not parse gives 0, for which the conversions
// return an empty string.
QComboBox *dpiList(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems({QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("120"), QStringLiteral("300"),
                   QStringLiteral("600")});
    return box;
}

// Lines and a bar showing one paragraph alignment, for buttons whose icon file is missing.
QIcon alignmentIcon(const QString &file, int id)
{
    QIcon icon(file);
    // A QIcon made from a missing file is not null, so the test asks whether it offers a size
    // instead of calling isNull().
    if (!icon.availableSizes().isEmpty())
        return icon;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    // Four line lengths in pixels, unequal so that the aligned edge can be told from the ragged
    // one in the 16 x 16 picture.
    const int widths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        // The ids are those of the alignment buttons: 0 left, 1 centre, 2 right. For the line of
        // width 9 the start is 1, (16 - 9) / 2 = 3 or 15 - 9 = 6, so that a right-aligned line
        // ends at column 14 and one pixel stays free at the edge.
        const int x = id == 0 ? 1 : id == 1 ? (16 - w) / 2 : 15 - w;
        p.drawLine(x, 2 + 4 * i, x + w - 1, 2 + 4 * i);
    }
    return QIcon(pixmap);
}

// Fills the length fields from the pixel fields in the same positions.
void pixelsToPrint(const QList<QLineEdit *> &pixels, const QList<QLineEdit *> &print, const QComboBox *unit,
                   const QComboBox *dpi)
{
    // Fields are paired by position and the loop ends with the shorter list, so both lists must
    // name their fields in the same order. setText() does not emit textEdited, the signal the page
    // slots listen to for typing, so filling one side does not start the opposite conversion and
    // feed rounded values back.
    for (int i = 0; i < pixels.size() && i < print.size(); ++i)
        print[i]->setText(
            ConvertDlg::pixelsToLength(pixels[i]->text(), unit->currentIndex(), dpi->currentText().toInt()));
}

// The reverse of pixelsToPrint(), run while a length is typed. The pixel fields are overwritten,
// and one whose length is empty or does not fit an int is cleared.
void printToPixels(const QList<QLineEdit *> &pixels, const QList<QLineEdit *> &print, const QComboBox *unit,
                   const QComboBox *dpi)
{
    for (int i = 0; i < pixels.size() && i < print.size(); ++i)
        pixels[i]->setText(
            ConvertDlg::lengthToPixels(print[i]->text(), unit->currentIndex(), dpi->currentText().toInt()));
}

} // namespace

// Multiplies the pixel count by the length of one pixel, unit factor / dpi, and gives two decimals
// for cm and inch but one for mm. 300 pixels at 300 dpi become "2.54" cm, "25.4" mm or "1.00"
// inch.
QString ConvertDlg::pixelsToLength(const QString &pixels, int unitIndex, int dpi)
{
    // An empty field stays empty, so a value left unset does not turn into "0.00" in the partner
    // field.
    if (pixels.isEmpty())
        return QString();
    // Guards the division below, as the resolution is 0 when its text is no number.
    if (dpi <= 0)
        return QString();
    const int p = pixels.toInt(); // 0 for a lone "-" or anything else that is not a number
    const double length = p * double(unitFactor(unitIndex) / float(dpi));
    return QString::number(length, 'f', unitIndex == 1 ? 1 : 2);
}

// Divides the length by the length of one pixel and cuts the result to a whole number: 2.54 cm at
// 300 dpi gives 300, while 1 cm at 72 dpi is 28.35 pixels and gives 28. Text that is no number
// counts as 0 and gives "0", but an empty text stays empty.
QString ConvertDlg::lengthToPixels(const QString &length, int unitIndex, int dpi)
{
    if (length.isEmpty())
        return QString();
    if (dpi <= 0)
        return QString();
    // The length is narrowed to float like the unit factor, so that a typed 2.54 is the same
    // number as the factor and their ratio comes out at the dpi, apart from a last-digit error.
    const float v = float(length.toDouble());
    const float perPixel = unitFactor(unitIndex) / float(dpi);
    // The small lift keeps lengths typed from a pixel count, such as 0.35 inch at 120, on it.
    const double pixels = double(v / perPixel) + 0.0001;
    if (!(pixels < 2147483647.0 && pixels > -2147483648.0))
        return QString();
    return QString::number(int(pixels));
}

// Completes the transform window: the order table with its up and down buttons beside the stacked
// pages, then the pages one by one. transformDialog and pushButton_transforms must exist before
// the call, since both are used without a check.
void ConvertDlg::setUp_transform_dlg()
{
    Ui::TransformDlg &t = transformDialog->ui;
    // Made before the page set-ups below, because the crop, scale, canvas and watermark pages hand
    // it to their pixel fields. It has no limits of its own, so it lets through whole numbers in
    // the range of int, negative ones too.
    intValidator = new QIntValidator(this);

    // The table and the two buttons are created without a parent; they get one when the column
    // holding them is inserted into the window's layout further down.
    transformTableWidget = new TransformTableWidget;
    pushButton_up = new QPushButton(QIcon(QStringLiteral(":/icons/triup.png")), QString());
    pushButton_down = new QPushButton(QIcon(QStringLiteral(":/icons/tridown.png")), QString());
    pushButton_up->setFixedWidth(50);
    pushButton_down->setFixedWidth(50);
    connect(pushButton_up, &QPushButton::clicked, transformTableWidget, &TransformTableWidget::up);
    connect(pushButton_down, &QPushButton::clicked, transformTableWidget, &TransformTableWidget::down);
    connect(transformTableWidget, &TransformTableWidget::currentIndex_changed, this,
            &ConvertDlg::show_transformGroupBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pushButton_up);
    buttons->addWidget(pushButton_down);
    auto *column = new QVBoxLayout;
    column->addWidget(transformTableWidget, 1);
    column->addLayout(buttons, 1);
    column->addStretch(1);
    // Position 0 puts the table before the stacked pages, and the stretch of 1 against 5 leaves
    // the pages most of the width.
    t.horizontalLayout_main->insertLayout(0, column, 1);
    t.horizontalLayout_main->setStretchFactor(t.stackedWidget, 5);
    t.stackedWidget->setCurrentIndex(0);

    // Pages start disabled, and show_transformGroupBox() enables one when its transform is
    // selected in the table and checked.
    for (QGroupBox *box :
         {t.groupBox_rotate_main, t.groupBox_crop_main, t.groupBox_scale_main, t.groupBox_resize_main,
          t.groupBox_effects_main, t.groupBox_watermark_main, t.groupBox_text_main}) {
        box->setEnabled(false);
        // The rule selects by object name, so a box must have a name here for its border to go.
        box->setStyleSheet(QLatin1String(kBorderless).arg(box->objectName()));
    }
    setUp_rotate_page();
    setUp_crop_page();
    setUp_scale_page();
    setUp_canvas_page();
    setUp_effects_page();
    setUp_text_page();
    setUp_watermark_page();

    connect(pushButton_transforms, &QPushButton::clicked, this, &ConvertDlg::show_transformTabs);
    connect(t.pushButton_reset, &QPushButton::clicked, this, &ConvertDlg::resetSettings);
}

void ConvertDlg::setUp_rotate_page() {}

// Links the pixel fields and the print fields of the crop page so that typing in one set
// recomputes the other. The pixel fields take the shared validator, while the print fields get
// none here and rely on lengthToPixels() to deal with odd input.
void ConvertDlg::setUp_crop_page()
{
    Ui::TransformDlg &t = transformDialog->ui;
    for (QLineEdit *e : {t.lineEdit_crop_pixel_x, t.lineEdit_crop_pixel_y, t.lineEdit_crop_pixel_w,
                         t.lineEdit_crop_pixel_h}) {
        e->setValidator(intValidator);
        // textEdited is emitted for typing but not for setText(). With textChanged the two sets of
        // fields would keep rewriting each other.
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_crop_pixel_edited);
    }
    for (QLineEdit *e :
         {t.lineEdit_crop_prt_x, t.lineEdit_crop_prt_y, t.lineEdit_crop_prt_w, t.lineEdit_crop_prt_h})
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_crop_prt_edited);
    // A new unit or resolution runs the pixel slot, so the pixel counts stand and the lengths are
    // recomputed from them: 300 pixels at 300 dpi change from 2.54 cm to 1.00 inch.
    connect(t.comboBox_crop_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_crop_pixel_edited);
    connect(t.comboBox_crop_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_crop_pixel_edited);
    // clicked is emitted for the user's click but not for setChecked(). Code that ticks this box
    // itself therefore has to call the slot to bring the dependent boxes in line; the same holds
    // for the two start position boxes below.
    connect(t.groupBox_crop_inPercent, &QGroupBox::clicked, this,
            &ConvertDlg::groupBox_crop_inPercent_clicked);
    connect(t.checkBox_crop_startPos_pixel, &QCheckBox::clicked, this,
            &ConvertDlg::checkBox_crop_startPos_pixel_clicked);
    connect(t.checkBox_crop_startPos_prtSize, &QCheckBox::clicked, this,
            &ConvertDlg::checkBox_crop_startPos_prtSize_clicked);
}

// Sets up four ways of giving the scale, each a radio button with a page of its own in
// stackedWidget_scale. The two-sided and the one-sided size have separate pixel, print, unit and
// resolution controls, linked separately.
void ConvertDlg::setUp_scale_page()
{
    Ui::TransformDlg &t = transformDialog->ui;
    t.checkBox_scale_directly_from_source->setToolTip(
        tr("It will show better results for Raw image files. \n Please note that all previous edits are "
           "ignored."));
    // The button ids 0 to 3 serve directly as page indexes of stackedWidget_scale in
    // buttonGroup_scale_clicked(), so the ids and the order of those pages must agree.
    buttonGroup_scale = new QButtonGroup(transformDialog);
    buttonGroup_scale->setExclusive(true);
    buttonGroup_scale->addButton(t.radioButton_scale_wh, 0);
    buttonGroup_scale->addButton(t.radioButton_scale_percent, 1);
    buttonGroup_scale->addButton(t.radioButton_scale_megaPixels, 2);
    buttonGroup_scale->addButton(t.radioButton_scale_oneSide, 3);
    // idClicked comes from clicks alone; a radio button checked by code leaves the page as it is
    // until the slot is called or the page is set.
    connect(buttonGroup_scale, &QButtonGroup::idClicked, this, &ConvertDlg::buttonGroup_scale_clicked);
    for (QLineEdit *e : {t.lineEdit_scale_pixel_w, t.lineEdit_scale_pixel_h}) {
        e->setValidator(intValidator);
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_scale_pixel_edited);
    }
    for (QLineEdit *e : {t.lineEdit_scale_prt_w, t.lineEdit_scale_prt_h})
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_scale_prt_edited);
    connect(t.comboBox_scale_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_scale_pixel_edited);
    connect(t.comboBox_scale_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_scale_pixel_edited);
    t.lineEdit_scale_pixel_oneSide->setValidator(intValidator);
    connect(t.lineEdit_scale_pixel_oneSide, &QLineEdit::textEdited, this,
            &ConvertDlg::lineEdit_scale_pixel_oneSide_edited);
    connect(t.lineEdit_scale_prt_oneSide, &QLineEdit::textEdited, this,
            &ConvertDlg::lineEdit_scale_prt_oneSide_edited);
    connect(t.comboBox_scale_mmcm_oneSide, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_scale_pixel_oneSide_edited);
    connect(t.comboBox_scale_dpi_oneSide, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_scale_pixel_oneSide_edited);
    // Starts on the page of id 0, the width and height mode, whatever page the form was saved
    // with.
    t.stackedWidget_scale->setCurrentIndex(0);
}

// Builds the canvas page in code inside groupBox_resize_main: the mode, the size fields or the
// space fields, and the colour. The size and the space boxes share one place in the column, with
// one of them hidden at a time.
void ConvertDlg::setUp_canvas_page()
{
    QGroupBox *page = transformDialog->ui.groupBox_resize_main;
    auto *column = new QVBoxLayout(page);

    // Both radio buttons are children of this box, and Qt makes radio buttons with a common parent
    // exclude each other, so no QButtonGroup is needed.
    groupBox_resize_mode = new QGroupBox(page);
    radioButton_resize_wh = new QRadioButton(tr("Set Size"), groupBox_resize_mode);
    radioButton_resize_addSpace = new QRadioButton(tr("Add Space"), groupBox_resize_mode);
    radioButton_resize_wh->setChecked(true);
    auto *modeRow = new QHBoxLayout(groupBox_resize_mode);
    modeRow->addWidget(radioButton_resize_wh, 1);
    modeRow->addWidget(radioButton_resize_addSpace, 1);
    modeRow->addStretch(3);

    groupBox_resize_wh = new QGroupBox(page);
    auto *grid = new QGridLayout(groupBox_resize_wh);
    auto *labelW = new QLabel(tr("Width"), groupBox_resize_wh);
    auto *labelH = new QLabel(tr("Height"), groupBox_resize_wh);
    labelW->setAlignment(Qt::AlignCenter);
    labelH->setAlignment(Qt::AlignCenter);
    lineEdit_resize_pixel_width = new QLineEdit(groupBox_resize_wh);
    lineEdit_resize_pixel_height = new QLineEdit(groupBox_resize_wh);
    lineEdit_resize_pixel_width->setValidator(intValidator);
    lineEdit_resize_pixel_height->setValidator(intValidator);
    comboBox_resize_pixel_percent = new QComboBox(groupBox_resize_wh);
    // comboBox_resize_pixel_percent_changed() goes by the index: 0 is pixels, 1 is percent.
    comboBox_resize_pixel_percent->addItems({tr("Pixels"), QStringLiteral("%")});
    lineEdit_resize_prt_width = new QLineEdit(groupBox_resize_wh);
    lineEdit_resize_prt_height = new QLineEdit(groupBox_resize_wh);
    comboBox_resize_prt_mmcm = unitList(groupBox_resize_wh);
    comboBox_resize_prt_dpi = dpiList(groupBox_resize_wh);
    label_resize_dpi = new QLabel(QStringLiteral("DPI"), groupBox_resize_wh);
    widget_resizeCanvas_buttons9 = new Buttons9Widget(20, groupBox_resize_wh);
    // The canvas anchors start with button 0 checked, whereas the text and watermark pages start
    // with button 8.
    widget_resizeCanvas_buttons9->buttonGroup->button(0)->setChecked(true);
    grid->addWidget(labelW, 0, 0);
    grid->addWidget(labelH, 0, 1);
    grid->addWidget(lineEdit_resize_pixel_width, 1, 0);
    grid->addWidget(lineEdit_resize_pixel_height, 1, 1);
    grid->addWidget(comboBox_resize_pixel_percent, 1, 2);
    grid->addWidget(lineEdit_resize_prt_width, 2, 0);
    grid->addWidget(lineEdit_resize_prt_height, 2, 1);
    grid->addWidget(comboBox_resize_prt_mmcm, 2, 2);
    grid->addWidget(comboBox_resize_prt_dpi, 2, 3);
    grid->addWidget(label_resize_dpi, 2, 4);
    // The anchor buttons span the three rows of labels, pixel fields and print fields in the sixth
    // column.
    grid->addWidget(widget_resizeCanvas_buttons9, 0, 5, 3, 1);

    groupBox_resize_addSpace = new QGroupBox(page);
    auto *addRow = new QHBoxLayout(groupBox_resize_addSpace);
    widget_resizeCanvas_addspace = new AddSpaceWidget(QString(), groupBox_resize_addSpace);
    widget_resizeCanvas_addspace->setCheckable(false);
    addRow->addWidget(widget_resizeCanvas_addspace);
    addRow->addStretch(2);
    // Hidden to match "Set Size", which was checked above; select_resize_wh_addSpace() is not
    // called during set-up.
    groupBox_resize_addSpace->hide();

    groupBox_resize_color = new QGroupBox(page);
    auto *colorColumn = new QVBoxLayout(groupBox_resize_color);
    widget_resizeCanvas_bgColor = new ColorButtonWidget(groupBox_resize_color);
    // At least 300 wide, and wider when its label needs it.
    widget_resizeCanvas_bgColor->setMinimumWidth(300);
    // Where the hint is 260, both limits are 300 and the width is fixed; where it is 340, the
    // widget can grow from 300 to 340.
    widget_resizeCanvas_bgColor->setMaximumWidth(
        qMax(300, widget_resizeCanvas_bgColor->minimumSizeHint().width()));
    // The alpha is held both in the colour and in its spin box, so the two are set to the same
    // opaque value before the button is updated.
    widget_resizeCanvas_bgColor->bgColor = QColor(255, 255, 255, 255);
    widget_resizeCanvas_bgColor->spinBox_alpha->setValue(255);
    widget_resizeCanvas_bgColor->set_buttonColor();
    checkBox_resize_switch_wh =
        new QCheckBox(tr("Change Width/Height for Portrait Images"), groupBox_resize_color);
    colorColumn->addWidget(widget_resizeCanvas_bgColor);
    colorColumn->addWidget(checkBox_resize_switch_wh);

    column->addWidget(groupBox_resize_mode);
    column->addWidget(groupBox_resize_wh);
    column->addWidget(groupBox_resize_addSpace);
    column->addWidget(groupBox_resize_color);
    column->addStretch();

    connect(radioButton_resize_wh, &QRadioButton::clicked, this, &ConvertDlg::select_resize_wh_addSpace);
    connect(radioButton_resize_addSpace, &QRadioButton::clicked, this,
            &ConvertDlg::select_resize_wh_addSpace);
    // Connected after the entries were added, since filling an empty combo box changes its index
    // from -1 to 0 and would run the slot while the page is being built. The unit and resolution
    // boxes below follow the same order.
    connect(comboBox_resize_pixel_percent, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::comboBox_resize_pixel_percent_changed);
    for (QLineEdit *e : {lineEdit_resize_pixel_width, lineEdit_resize_pixel_height})
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_resize_pixel_edited);
    for (QLineEdit *e : {lineEdit_resize_prt_width, lineEdit_resize_prt_height})
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_resize_prt_edited);
    // As on the crop page, the pixel fields are the values that stay and the lengths follow the
    // unit and the resolution.
    connect(comboBox_resize_prt_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_resize_pixel_edited);
    connect(comboBox_resize_prt_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_resize_pixel_edited);
}

// Creates the effect controls from a table, so a further effect takes a member pointer in the
// class and one row here. Rows that share a group appear in its form in table order.
void ConvertDlg::setUp_effects_page()
{
    Ui::TransformDlg &t = transformDialog->ui;
    // One control: the group it goes into, its untranslated label, the dialog's member that
    // receives the new widget, and its range.
    struct Row
    {
        QGroupBox *group;
        const char *label;
        // The address of the member pointer, through which the loop stores the widget it creates.
        SliderSpinWidget **widget;
        int min, max;
    };
    // QT_TR_NOOP only marks the labels for the translation tools; the translation itself happens
    // at tr(row.label) in the loop.
    const Row rows[] = {
        {t.groupBox_effects_rgba, QT_TR_NOOP("Red"), &ssw_red, -255, 255},
        {t.groupBox_effects_rgba, QT_TR_NOOP("Green"), &ssw_green, -255, 255},
        {t.groupBox_effects_rgba, QT_TR_NOOP("Blue"), &ssw_blue, -255, 255},
        {t.groupBox_effects_rgba, QT_TR_NOOP("Alpha"), &ssw_alpha, -255, 255},
        {t.groupBox_effects_bcg, QT_TR_NOOP("Brightness"), &ssw_brightness, -100, 100},
        {t.groupBox_effects_bcg, QT_TR_NOOP("Contrast"), &ssw_contrast, -100, 100},
        {t.groupBox_effects_bcg, QT_TR_NOOP("Gamma"), &ssw_gamma, -100, 100},
        {t.groupBox_effects_hsv, QT_TR_NOOP("Hue"), &ssw_hue, -180, 180},
        {t.groupBox_effects_hsv, QT_TR_NOOP("Saturation"), &ssw_saturation, -100, 100},
        {t.groupBox_effects_enhance, QT_TR_NOOP("Improve Color"), &ssw_enhanceRgb, 0, 49},
        {t.groupBox_effects_enhance, QT_TR_NOOP("Improve Brightness"), &ssw_enhanceVvalue, 0, 49},
    };
    for (const Row &row : rows) {
        // The cast gives null when the group has no layout or one of another kind. The widget is
        // created all the same, so the member is set in any case, but it is then not added to a
        // form.
        auto *form = qobject_cast<QFormLayout *>(row.group->layout());
        *row.widget = new SliderSpinWidget(QString(), row.min, row.max, 0, 1, row.group);
        (*row.widget)->spinBox->setValue(0);
        if (form)
            form->addRow(tr(row.label), *row.widget);
    }
}

// Sets up the alignment buttons, the shadow controls, the anchor buttons, and the font and colour
// buttons of the text page. The colour buttons are painted last from the colour members, which
// hold the real values.
void ConvertDlg::setUp_text_page()
{
    Ui::TransformDlg &t = transformDialog->ui;
    // The position in this list is the alignment id. Icons, tips, alignmentIcon() and
    // buttonGroup_text_alignment_clicked() all count 0 left, 1 centre, 2 right, so the lists must
    // keep one order.
    const QList<QPushButton *> align{t.pushButton_text_alightLeft, t.pushButton_text_alightCenter,
                                     t.pushButton_text_alightRight};
    const QStringList icons{QStringLiteral(":/icons/textleft.png"), QStringLiteral(":/icons/textcenter.png"),
                            QStringLiteral(":/icons/textright.png")};
    const QStringList tips{tr("Align Left"), tr("Align Center"), tr("Align Right")};
    buttonGroup_text_alignment = new QButtonGroup(transformDialog);
    buttonGroup_text_alignment->setExclusive(true);
    for (int i = 0; i < align.size(); ++i) {
        align[i]->setIcon(alignmentIcon(icons.at(i), i));
        align[i]->setToolTip(tips.at(i));
        buttonGroup_text_alignment->addButton(align[i], i);
    }
    t.checkBox_text_shadow->hide();
    // Called directly because no click has happened yet: it shows or hides the shadow controls
    // according to the box's present state.
    checkBox_text_shadow_clicked();

    widget_text_buttons9 = new Buttons9Widget(20, t.groupBox_text_buttons9);
    widget_text_buttons9->buttonGroup->button(8)->setChecked(true);
    if (QLayout *l = t.groupBox_text_buttons9->layout())
        l->addWidget(widget_text_buttons9);

    connect(t.groupBox_text_topLeft, &QGroupBox::clicked, this, &ConvertDlg::groupBox_text_topLeft_clicked);
    connect(t.pushButton_text_font, &QPushButton::clicked, this, &ConvertDlg::pushButton_text_font_clicked);
    connect(t.pushButton_text_fontColor, &QPushButton::clicked, this,
            &ConvertDlg::pushButton_text_fontColor_clicked);
    // Unlike clicked, valueChanged is also emitted when code moves the slider, so setting a slider
    // value updates the colour's alpha and the button without a further call.
    connect(t.horizontalSlider_text_alpha, &QSlider::valueChanged, this,
            &ConvertDlg::horizontalSlider_text_alpha_valueChanged);
    connect(t.pushButton_text_bgColor, &QPushButton::clicked, this,
            &ConvertDlg::pushButton_text_bgColor_clicked);
    connect(t.horizontalSlider_text_bg_alpha, &QSlider::valueChanged, this,
            &ConvertDlg::horizontalSlider_text_bg_alpha_valueChanged);
    connect(t.checkBox_text_shadow, &QCheckBox::clicked, this, &ConvertDlg::checkBox_text_shadow_clicked);
    connect(t.pushButton_text_shadow_color, &QPushButton::clicked, this,
            &ConvertDlg::pushButton_text_shadow_color_clicked);
    connect(buttonGroup_text_alignment, &QButtonGroup::idClicked, this,
            &ConvertDlg::buttonGroup_text_alignment_clicked);

    t.pushButton_text_fontColor->setStyleSheet(ColorButtonWidget::styleSheetFor(text_font_color));
    t.pushButton_text_bgColor->setStyleSheet(ColorButtonWidget::styleSheetFor(text_bg_color));
    t.pushButton_text_shadow_color->setStyleSheet(ColorButtonWidget::styleSheetFor(text_shadow_color));
}

// Sets up the watermark page. Changes to the alpha, the resize box, the pixel size or the aspect
// box do not act at once but start a timer, whose timeout runs refresh_watermark().
void ConvertDlg::setUp_watermark_page()
{
    Ui::TransformDlg &t = transformDialog->ui;
    // A single-shot timer that is restarted by further changes gathers a burst into one refresh:
    // changes at 0, 200 and 400 ms lead to one call at about 900 ms.
    timer_watermark = new QTimer(this);
    timer_watermark->setSingleShot(true);
    timer_watermark->setInterval(500);
    connect(timer_watermark, &QTimer::timeout, this, &ConvertDlg::refresh_watermark);

    // The path only shows what the browse button chose; Return in it must not end the window.
    t.lineEdit_watermark_dirfn->setReadOnly(true);
    // The filter has the line edit as its parent and is deleted with it.
    t.lineEdit_watermark_dirfn->installEventFilter(new KeepReturn(t.lineEdit_watermark_dirfn));
    t.lineEdit_watermark_pixel_w->setValidator(intValidator);
    t.lineEdit_watermark_pixel_h->setValidator(intValidator);
    widget_watermark_buttons9 = new Buttons9Widget(20, t.groupBox_watermark_buttons9);
    widget_watermark_buttons9->buttonGroup->button(8)->setChecked(true);
    if (QLayout *l = t.groupBox_watermark_buttons9->layout())
        l->addWidget(widget_watermark_buttons9);

    // Slider and spin box drive each other. This ends by itself, because setValue() with the value
    // already held emits nothing.
    connect(t.horizontalSlider_watermark_alpha, &QSlider::valueChanged, t.spinBox_watermark_alpha,
            &QSpinBox::setValue);
    connect(t.spinBox_watermark_alpha, QOverload<int>::of(&QSpinBox::valueChanged),
            t.horizontalSlider_watermark_alpha, &QSlider::setValue);
    connect(t.groupBox_watermark_topLeft, &QGroupBox::clicked, this,
            &ConvertDlg::groupBox_watermark_topLeft_clicked_clicked);
    connect(t.pushButton_watermark_browse, &QPushButton::clicked, this,
            &ConvertDlg::pushButton_watermark_browse_clicked);
    // Connected to the slider alone: a change in the spin box arrives here through the slider,
    // which the connection above moves.
    connect(t.horizontalSlider_watermark_alpha, &QSlider::valueChanged, this,
            &ConvertDlg::timer_watermark_start);
    connect(t.groupBox_watermark_resize, &QGroupBox::clicked, this, &ConvertDlg::timer_watermark_start);
    for (QLineEdit *e : {t.lineEdit_watermark_pixel_w, t.lineEdit_watermark_pixel_h}) {
        // textChanged is also emitted for setText(), so a length typed in a print field, which
        // printToPixels() writes into the pixel fields, starts the timer too.
        connect(e, &QLineEdit::textChanged, this, &ConvertDlg::timer_watermark_start);
        // Here it must be textEdited: with textChanged, a length being typed would change the
        // pixels, and these would rewrite the length under the user's cursor.
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_watermark_pixel_edited);
    }
    connect(t.checkBox_watermark_keep_aspect, &QCheckBox::clicked, this, &ConvertDlg::timer_watermark_start);
    for (QLineEdit *e : {t.lineEdit_watermark_prt_w, t.lineEdit_watermark_prt_h})
        connect(e, &QLineEdit::textEdited, this, &ConvertDlg::lineEdit_watermark_prt_edited);
    // A change of unit or resolution rewrites the print fields alone. The pixel size stands, so
    // the timer is not started.
    connect(t.comboBox_watermark_mmcm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_watermark_pixel_edited);
    connect(t.comboBox_watermark_dpi, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::lineEdit_watermark_pixel_edited);
}

// Blocks until the window is closed. The result of exec() is not used, so whatever was entered
// stays in the widgets however the window was left.
void ConvertDlg::show_transformTabs()
{
    transformDialog->exec();
}

// Shows the page of the table's current row and enables it if that transform is checked. The page
// is found by the object name of the row's check box, not by the row number, because rows can be
// moved up and down.
void ConvertDlg::show_transformGroupBox()
{
    Ui::TransformDlg &t = transformDialog->ui;
    const QCheckBox *box = transformTableWidget->checkBoxAt(transformTableWidget->currentRow());
    const QString name = box ? box->objectName() : QString();
    const bool checked = box && box->isChecked();
    // The order must match both transformNames() and the pages of stackedWidget, since one index
    // is used for all three. A name added to transformNames() needs an entry here, or the index
    // would run past the array.
    QGroupBox *const pages[] = {t.groupBox_rotate_main, t.groupBox_crop_main,    t.groupBox_scale_main,
                                t.groupBox_resize_main, t.groupBox_effects_main, t.groupBox_watermark_main,
                                t.groupBox_text_main};
    const int page = TransformTableWidget::transformNames().indexOf(name);
    // Without a current row, or with a name not in the list, the page shown before stays.
    if (page < 0)
        return;
    t.stackedWidget->setCurrentIndex(page);
    // Only the page being shown is updated; the others keep their state until their row is
    // current.
    pages[page]->setEnabled(checked);
}

// Serves typing in the pixel fields as well as changes of the unit and the resolution. It fills
// the print fields even while the combo box says percent and they are hidden.
void ConvertDlg::lineEdit_resize_pixel_edited()
{
    pixelsToPrint({lineEdit_resize_pixel_width, lineEdit_resize_pixel_height},
                  {lineEdit_resize_prt_width, lineEdit_resize_prt_height}, comboBox_resize_prt_mmcm,
                  comboBox_resize_prt_dpi);
}

void ConvertDlg::lineEdit_resize_prt_edited()
{
    printToPixels({lineEdit_resize_pixel_width, lineEdit_resize_pixel_height},
                  {lineEdit_resize_prt_width, lineEdit_resize_prt_height}, comboBox_resize_prt_mmcm,
                  comboBox_resize_prt_dpi);
}

// Position and size go through the same conversion, so the four pixel fields and the four print
// fields must be listed in the same order.
void ConvertDlg::lineEdit_crop_pixel_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    pixelsToPrint(
        {t.lineEdit_crop_pixel_x, t.lineEdit_crop_pixel_y, t.lineEdit_crop_pixel_w, t.lineEdit_crop_pixel_h},
        {t.lineEdit_crop_prt_x, t.lineEdit_crop_prt_y, t.lineEdit_crop_prt_w, t.lineEdit_crop_prt_h},
        t.comboBox_crop_mmcm, t.comboBox_crop_dpi);
}

void ConvertDlg::lineEdit_crop_prt_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    printToPixels(
        {t.lineEdit_crop_pixel_x, t.lineEdit_crop_pixel_y, t.lineEdit_crop_pixel_w, t.lineEdit_crop_pixel_h},
        {t.lineEdit_crop_prt_x, t.lineEdit_crop_prt_y, t.lineEdit_crop_prt_w, t.lineEdit_crop_prt_h},
        t.comboBox_crop_mmcm, t.comboBox_crop_dpi);
}

void ConvertDlg::lineEdit_scale_pixel_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    pixelsToPrint({t.lineEdit_scale_pixel_w, t.lineEdit_scale_pixel_h},
                  {t.lineEdit_scale_prt_w, t.lineEdit_scale_prt_h}, t.comboBox_scale_mmcm,
                  t.comboBox_scale_dpi);
}

void ConvertDlg::lineEdit_scale_prt_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    printToPixels({t.lineEdit_scale_pixel_w, t.lineEdit_scale_pixel_h},
                  {t.lineEdit_scale_prt_w, t.lineEdit_scale_prt_h}, t.comboBox_scale_mmcm,
                  t.comboBox_scale_dpi);
}

// The one-sided size has its own unit and resolution boxes, so it does not follow those of the
// width and height page.
void ConvertDlg::lineEdit_scale_pixel_oneSide_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    pixelsToPrint({t.lineEdit_scale_pixel_oneSide}, {t.lineEdit_scale_prt_oneSide},
                  t.comboBox_scale_mmcm_oneSide, t.comboBox_scale_dpi_oneSide);
}

void ConvertDlg::lineEdit_scale_prt_oneSide_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    printToPixels({t.lineEdit_scale_pixel_oneSide}, {t.lineEdit_scale_prt_oneSide},
                  t.comboBox_scale_mmcm_oneSide, t.comboBox_scale_dpi_oneSide);
}

void ConvertDlg::lineEdit_watermark_pixel_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    pixelsToPrint({t.lineEdit_watermark_pixel_w, t.lineEdit_watermark_pixel_h},
                  {t.lineEdit_watermark_prt_w, t.lineEdit_watermark_prt_h}, t.comboBox_watermark_mmcm,
                  t.comboBox_watermark_dpi);
}

// The pixel fields this writes start the watermark timer through their textChanged signal, which
// is why the print fields need no connection to it.
void ConvertDlg::lineEdit_watermark_prt_edited()
{
    Ui::TransformDlg &t = transformDialog->ui;
    printToPixels({t.lineEdit_watermark_pixel_w, t.lineEdit_watermark_pixel_h},
                  {t.lineEdit_watermark_prt_w, t.lineEdit_watermark_prt_h}, t.comboBox_watermark_mmcm,
                  t.comboBox_watermark_dpi);
}

// Swaps the two boxes that share a place on the canvas page. Because it listens to clicks, code
// that checks a radio button has to call it afterwards.
void ConvertDlg::select_resize_wh_addSpace()
{
    if (radioButton_resize_wh->isChecked()) {
        groupBox_resize_wh->show();
        groupBox_resize_addSpace->hide();
    } else if (radioButton_resize_addSpace->isChecked()) {
        groupBox_resize_wh->hide();
        groupBox_resize_addSpace->show();
    }
}

// The print fields belong to pixel counts. In percent the size depends on the picture, so there is
// no length to show, and the fields are hidden with their contents kept.
void ConvertDlg::comboBox_resize_pixel_percent_changed()
{
    const int i = comboBox_resize_pixel_percent->currentIndex();
    // Ignores an index that is neither pixels nor percent, such as -1 from a cleared box.
    if (i != 0 && i != 1)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{lineEdit_resize_prt_width, lineEdit_resize_prt_height,
                                                       comboBox_resize_prt_mmcm, comboBox_resize_prt_dpi,
                                                       label_resize_dpi})
        w->setVisible(i == 0);
}

void ConvertDlg::groupBox_crop_inPercent_clicked()
{
    Ui::TransformDlg &t = transformDialog->ui;
    // Inverted: on is true when percent is not chosen. The pixel box, the print box and the long
    // side option apply to sizes in pixels and are disabled while percent is ticked.
    const bool on = !t.groupBox_crop_inPercent->isChecked();
    t.groupBox_crop_inPixels->setEnabled(on);
    t.groupBox_crop_inPtr->setEnabled(on);
    t.checkBox_crop_match_long_side->setEnabled(on);
}

// The start position has a check box in the pixel box and another in the print box, and the two
// stand for one setting. This slot copies the state to the other box and enables or disables the x
// and y fields of both.
void ConvertDlg::checkBox_crop_startPos_pixel_clicked()
{
    Ui::TransformDlg &t = transformDialog->ui;
    const bool on = t.checkBox_crop_startPos_pixel->isChecked();
    // setChecked() does not emit clicked, so the other box's slot does not run in turn.
    t.checkBox_crop_startPos_prtSize->setChecked(on);
    for (QLineEdit *e :
         {t.lineEdit_crop_pixel_x, t.lineEdit_crop_pixel_y, t.lineEdit_crop_prt_x, t.lineEdit_crop_prt_y})
        e->setEnabled(on);
}

// The mirror image of checkBox_crop_startPos_pixel_clicked(). The field list must stay the same in
// both, or the state would depend on which box was clicked.
void ConvertDlg::checkBox_crop_startPos_prtSize_clicked()
{
    Ui::TransformDlg &t = transformDialog->ui;
    const bool on = t.checkBox_crop_startPos_prtSize->isChecked();
    t.checkBox_crop_startPos_pixel->setChecked(on);
    for (QLineEdit *e :
         {t.lineEdit_crop_pixel_x, t.lineEdit_crop_pixel_y, t.lineEdit_crop_prt_x, t.lineEdit_crop_prt_y})
        e->setEnabled(on);
}

void ConvertDlg::buttonGroup_scale_clicked(int id)
{
    // The id is used as a page index, so ids without a page, such as the -1 of a button without an
    // id, are passed over.
    if (id >= 0 && id < transformDialog->ui.stackedWidget_scale->count())
        transformDialog->ui.stackedWidget_scale->setCurrentIndex(id);
}

void ConvertDlg::groupBox_text_topLeft_clicked()
{
    Ui::TransformDlg &t = transformDialog->ui;
    // Ticking the topLeft group takes the nine anchor buttons out of use, so the two ways of
    // placing the text are not set at the same time. Their choice is kept for when it is unticked.
    t.groupBox_text_buttons9->setEnabled(!t.groupBox_text_topLeft->isChecked());
}

void ConvertDlg::groupBox_watermark_topLeft_clicked_clicked()
{
    Ui::TransformDlg &t = transformDialog->ui;
    t.groupBox_watermark_buttons9->setEnabled(!t.groupBox_watermark_topLeft->isChecked());
}

// Shows the colour, offset and radius controls when the shadow is on. setUp_text_page() calls it
// directly once for the starting state.
void ConvertDlg::checkBox_text_shadow_clicked()
{
    Ui::TransformDlg &t = transformDialog->ui;
    const bool on = t.checkBox_text_shadow->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{t.pushButton_text_shadow_color, t.label_text_offest,
                                                       t.spinBox_text_shadow_offset, t.label_text_radius,
                                                       t.spinBox_text_shadow_radius})
        w->setVisible(on);
}

void ConvertDlg::pushButton_text_font_clicked()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, text_font, transformDialog, QString(), {});
    // ok is false when the font dialog was cancelled, and the former font then stays.
    if (ok)
        text_font = font;
}

void ConvertDlg::pushButton_text_fontColor_clicked()
{
    const QColor chosen = QColorDialog::getColor(text_font_color, transformDialog, QString(), {});
    // The colour dialog returns an invalid colour when it is cancelled.
    if (!chosen.isValid())
        return;
    // Takes red, green and blue from the choice but keeps the alpha, which belongs to the slider:
    // red chosen at alpha 128 gives (255, 0, 0, 128). Taking the whole colour would leave slider
    // and colour apart.
    text_font_color = QColor(chosen.red(), chosen.green(), chosen.blue(), text_font_color.alpha());
    transformDialog->ui.pushButton_text_fontColor->setStyleSheet(
        ColorButtonWidget::styleSheetFor(text_font_color));
}

void ConvertDlg::horizontalSlider_text_alpha_valueChanged(int value)
{
    // The other half of the split: the slider changes the alpha and leaves red, green and blue as
    // chosen. QColor takes an alpha from 0 to 255, so the slider's range has to lie within that.
    text_font_color.setAlpha(value);
    transformDialog->ui.pushButton_text_fontColor->setStyleSheet(
        ColorButtonWidget::styleSheetFor(text_font_color));
}

void ConvertDlg::pushButton_text_bgColor_clicked()
{
    const QColor chosen = QColorDialog::getColor(text_bg_color, transformDialog, QString(), {});
    if (!chosen.isValid())
        return;
    // As with the font colour, the alpha stays with its own slider.
    text_bg_color = QColor(chosen.red(), chosen.green(), chosen.blue(), text_bg_color.alpha());
    transformDialog->ui.pushButton_text_bgColor->setStyleSheet(
        ColorButtonWidget::styleSheetFor(text_bg_color));
}

void ConvertDlg::horizontalSlider_text_bg_alpha_valueChanged(int value)
{
    text_bg_color.setAlpha(value);
    transformDialog->ui.pushButton_text_bgColor->setStyleSheet(
        ColorButtonWidget::styleSheetFor(text_bg_color));
}

void ConvertDlg::pushButton_text_shadow_color_clicked()
{
    const QColor chosen = QColorDialog::getColor(text_shadow_color, transformDialog, QString(), {});
    if (!chosen.isValid())
        return;
    // The shadow colour has no alpha slider on this page, so the chosen colour is taken whole.
    text_shadow_color = chosen;
    transformDialog->ui.pushButton_text_shadow_color->setStyleSheet(
        ColorButtonWidget::styleSheetFor(text_shadow_color));
}

// Aligns the whole text, not just the paragraph at the cursor, by walking the editor's own cursor
// over the paragraphs. Afterwards the cursor stands at the end of the text and a former selection
// is gone.
void ConvertDlg::buttonGroup_text_alignment_clicked(int id)
{
    Qt::Alignment alignment;
    switch (id) {
    case 0:
        alignment = Qt::AlignLeft;
        break;
    case 1:
        alignment = Qt::AlignCenter;
        break;
    case 2:
        alignment = Qt::AlignRight;
        break;
    // An unknown id leaves the text and the cursor untouched.
    default:
        return;
    }
    QTextEdit *edit = transformDialog->ui.textEdit_text;
    edit->setAlignment(alignment);
    // Paragraph by paragraph: a line-wise walk needs a laid-out editor, which a hidden page lacks.
    QTextCursor cursor = edit->textCursor();
    // Moving without keeping the anchor also drops the selection, so the calls in the loop act on
    // one paragraph at a time.
    cursor.movePosition(QTextCursor::Start);
    edit->setTextCursor(cursor);
    int position = cursor.position();
    // On the last paragraph NextBlock does not move, and the unchanged position ends the loop. For
    // "ab" and "cd" the paragraphs start at 0 and 3: align at 0, move to 3, align, stay at 3,
    // stop. An empty text is one paragraph and takes one pass.
    for (;;) {
        edit->setAlignment(alignment);
        cursor = edit->textCursor();
        cursor.movePosition(QTextCursor::NextBlock);
        // textCursor() returns a copy, so a move has no effect on the editor, or on the next
        // setAlignment(), until the cursor is set back.
        edit->setTextCursor(cursor);
        if (cursor.position() == position)
            break;
        position = cursor.position();
    }
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
}

void ConvertDlg::timer_watermark_start()
{
    // Starting a running timer begins its wait anew, which delays the refresh until half a second
    // after the last change. The argument also replaces the interval given in
    // setUp_watermark_page(), so a different delay has to be set here.
    timer_watermark->start(500);
}
