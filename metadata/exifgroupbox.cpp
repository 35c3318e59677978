/*
 * Shows a picture's EXIF data as a table of labels and values, with an editor for its comment
 * below. showEXIF() empties the panel, has the given ExifInfo parse the file and adds rows for the
 * fields that hold something; it also keeps the position that map_link() turns into a link. The
 * comment is not written to the file here: the save button hands the text on through a signal.
 * buildWidgets() has to run first, in the constructor, since the other methods use its widgets
 * without a check.
 */
#include "metadata/exifgroupbox.h"
#include "platform/logging.h"

#include "metadata/exifinfo.h"
#include "metadata/latitudewidget.h"
#include "metadata/maplink.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The least width of the label column in pixels; label_column_width() goes above it for long
// translations or large fonts.
constexpr int LabelColumnWidth = 125;
}

ExifGroupBox::ExifGroupBox(ExifInfo *exifInfo, QWidget *parent) : QGroupBox(parent), exifInfo(exifInfo)
{
    buildWidgets();
}

// Measures the labels in the context's own font and language. A widest label of 150 pixels with a
// focus margin of 2 gives 150 + 2 * (2 + 1) = 156; one of 100 gives 106, so the least width of 125
// is used. A label added in showEXIF() belongs in this list too, else its text may be cut off.
int ExifGroupBox::label_column_width(const QWidget *context)
{
    // Every label a row can have; the latitude row's is a widget of its own, its button shrinks.
    const QString labels[] = {
        tr("Dimension"),      tr("Date Modified"),  tr("Date Taken"),           tr("Date Digitized"),
        tr("Longitude"),      tr("Orientation"),    tr("Description"),          tr("Manufacturer"),
        tr("Model"),          tr("Software"),       tr("Focal Length"),         tr("Focal Length In 35mm"),
        tr("Flash"),          tr("Exposure Program"), tr("Exposure Time"),      tr("Exposure Bias Value"),
        tr("F Number"),       tr("Shutter Speed"),  tr("ISO Speed Ratings"),    tr("F Stop Max"),
        tr("Metering Mode"),
    };
    const QFontMetrics metrics = context->fontMetrics();
    int widest = 0;
    for (const QString &label : labels)
        widest = qMax(widest, metrics.horizontalAdvance(label));
    const int margins = 2 * (context->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, context) + 1);
    return qMax(LabelColumnWidth, widest + margins);
}

// The width at which a date with its time fits beside a label column of the least width, without
// scrolling sideways.
int ExifGroupBox::preferred_width(const QWidget *context)
{
    const QStyle *style = context->style();
    // A cell's text margins, the frames of the table and of the panel, and the scroll bar of a
    // long list.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, context) + 1);
    // Two frames, the table's and the panel's, each with a left and a right side.
    const int frame = 4 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, context);
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, context);
    // The text has the form of an EXIF date, 19 characters, and only its width matters.
    const int value = context->fontMetrics().horizontalAdvance(QStringLiteral("0000:00:00 00:00:00"));
    return LabelColumnWidth + value + margins + frame + bar;
}

// The widgets are children of this box and are deleted with it.
ExifGroupBox::~ExifGroupBox() = default;

void ExifGroupBox::buildWidgets()
{
    tableWidget = new QTableWidget(this);
    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderLabels({QString(), QString()});
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setAlternatingRowColors(true);
    tableWidget->setStyleSheet(QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setColumnWidth(0, label_column_width(tableWidget));
    tableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows keep a fixed height of 20 pixels. The style's own minimum may be larger, so it is set
    // as well as the default.
    tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableWidget->verticalHeader()->setMinimumSectionSize(20);
    tableWidget->verticalHeader()->setDefaultSectionSize(20);
    tableWidget->horizontalHeader()->hide();
    tableWidget->verticalHeader()->hide();

    // An empty table alone looks like a panel that failed; the words say there is nothing to show.
    noDataLabel = new QLabel(tr("No EXIF data"), tableWidget->viewport());
    noDataLabel->setAlignment(Qt::AlignCenter);
    // Disabled only for the look: the style draws the words in its muted text colour.
    noDataLabel->setEnabled(false);
    // Clicks go through the label to the table beneath it.
    noDataLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    noDataLabel->hide();
    (new QVBoxLayout(tableWidget->viewport()))->addWidget(noDataLabel);

    textEdit = new QTextEdit(this);
    // The slot uses pushButton_save, which is made only further down, so no text may be put into
    // the editor before that.
    connect(textEdit, &QTextEdit::textChanged, this, &ExifGroupBox::textEdit_textChanged);

    pushButton_save = new QPushButton(tr("Save Jpeg-Comment"), this);
    pushButton_save->setEnabled(false);
    connect(pushButton_save, &QPushButton::clicked, this, &ExifGroupBox::pushButton_save_clicked);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch factors share out the height 9 to 3 to 1, as far as the widgets' own size limits
    // allow.
    layout->addWidget(tableWidget, 9);
    layout->addWidget(textEdit, 3);
    layout->addWidget(pushButton_save, 1);

    // With this policy a right click on the table emits the signal connected below instead of
    // opening a menu by itself.
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &ExifGroupBox::show_contextMenu);
    contextMenu = new QMenu(this);
    QAction *copy = contextMenu->addAction(tr("Copy Text"));
    connect(copy, &QAction::triggered, this, &ExifGroupBox::copyText);
}

// Gives every column of the new row an item: missing texts become empty cells, and texts beyond
// the column count are left out. The table takes ownership of the items.
void ExifGroupBox::insert_row(int row, const QStringList &texts)
{
    QStringList cells = texts;
    while (cells.size() < 2)
        cells << QString();
    tableWidget->insertRow(row);
    for (int column = 0; column < tableWidget->columnCount(); ++column)
        tableWidget->setItem(row, column, new QTableWidgetItem(cells.value(column)));
}

void ExifGroupBox::append_row(const QString &label, const QString &value)
{
    insert_row(tableWidget->rowCount(), {label, value});
}

// Puts the decimal value, with eight places, before the same position in degrees, minutes and
// seconds: 48.5 with 48, 30, 0 and N becomes 48.50000000 (48 30' 0" N). The numbers in brackets
// have at most six significant digits.
QString ExifGroupBox::gps_text(double decimal, double degrees, double minutes, double seconds,
                               char direction) const
{
    return QStringLiteral("%1 (%2 %3' %4\" %5)")
        .arg(QString::number(decimal, 'f', 8))
        .arg(degrees)
        .arg(minutes)
        .arg(seconds)
        .arg(QLatin1Char(direction));
}

// The stored number stays in front of its words, so 6 becomes "6 (Rotate -90)". The angles are put
// in outside tr(), so one translation of "Rotate" serves all the turns.
QString ExifGroupBox::orientation_text(int value) const
{
    switch (value) {
    case 1:
        return QStringLiteral("1 (%1)").arg(tr("Normal"));
    case 2:
        return QStringLiteral("2 (%1)").arg(tr("Flip Horizontally"));
    case 3:
        return QStringLiteral("3 (%1 180)").arg(tr("Rotate"));
    case 4:
        return QStringLiteral("4 (%1)").arg(tr("Flip Vertically"));
    case 5:
        return QStringLiteral("5 (%1 90, %2)").arg(tr("Rotate"), tr("Flip Horizontally"));
    case 6:
        return QStringLiteral("6 (%1 -90)").arg(tr("Rotate"));
    case 7:
        return QStringLiteral("7 (%1 -90, %2)").arg(tr("Rotate"), tr("Flip Horizontally"));
    case 8:
        return QStringLiteral("8 (%1 90)").arg(tr("Rotate"));
    }
    // A value the file holds but EXIF does not define is shown as stored.
    return QString::number(value);
}

// The words stand in the order of the EXIF values, which start at 1, hence the index value - 1: 3
// takes words[2] and gives "3 (Aperture Priority)". A value outside 1 to 8 is shown as a bare
// number, and the test also keeps the index inside the array.
QString ExifGroupBox::exposure_program_text(int value) const
{
    const QString words[] = {tr("Manual Control"),   tr("Program Normal"),   tr("Aperture Priority"),
                             tr("Shutter Priority"), tr("Program Creative"), tr("Program Action"),
                             tr("Portrait Mode"),    tr("Landscape Mode")};
    if (value >= 1 && value <= 8)
        return QStringLiteral("%1 (%2)").arg(value).arg(words[value - 1]);
    return QString::number(value);
}

// Works like exposure_program_text(), with five words: 5 gives "5 (Multi-Segment)", while 6 or 255
// stays a bare number.
QString ExifGroupBox::metering_text(int value) const
{
    const QString words[] = {tr("Average"), tr("Center Weighted Average"), tr("Spot"), tr("Multi-Spot"),
                             tr("Multi-Segment")};
    if (value >= 1 && value <= 5)
        return QStringLiteral("%1 (%2)").arg(value).arg(words[value - 1]);
    return QString::number(value);
}

// Fills the panel anew for one picture; an empty path only empties it. The comment comes from the
// caller and is shown even when the file has no EXIF data. The order of the calls below is the
// order of the rows.
void ExifGroupBox::showEXIF(const QString &dirfn, const QString &comment)
{
    qCDebug(lcMetadata) << "showEXIF(dirfn);";
    tableWidget->setRowCount(0);
    // Reset before any early return, else map_link() would still lead to the place of the picture
    // shown before.
    has_position = false;
    noDataLabel->hide();
    textEdit->clear();
    if (dirfn.isEmpty())
        return;

    qCDebug(lcMetadata) << "dirfn : " << dirfn << " current_text_tmp: " << comment;
    textEdit->setText(comment);
    // Must come after setText(): that emits textChanged, and textEdit_textChanged() enables the
    // button for a comment that nobody has edited yet.
    pushButton_save->setEnabled(false);

    if (!exifInfo || !exifInfo->parse_file(dirfn)) {
        noDataLabel->show();
        return;
    }
    const ExifInfo &e = *exifInfo;
    // Copied whether or not there is a position; has_position tells map_link() if they count.
    latitude = e.gps_latitude;
    longitude = e.gps_longitude;

    // A number that is 0 counts as not given and gets no row, here and in the tests further down.
    if (e.image_width != 0)
        append_row(tr("Dimension"), QStringLiteral("%1 x %2").arg(e.image_width).arg(e.image_height));
    // Texts are shown without the padding cameras store; a text of padding alone gives no row.
    auto text_row = [this](const QString &label, const QString &stored) {
        const QString text = ExifInfo::shown_text(stored);
        if (!text.isEmpty())
            append_row(label, text);
    };
    text_row(tr("Date Modified"), e.date_time);
    text_row(tr("Date Taken"), e.date_time_original);
    text_row(tr("Date Digitized"), e.date_time_digitized);
    // The latitude decides for both rows: at 0 neither is added and has_position stays false.
    if (!(e.gps_latitude == 0)) {
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        // This label cell holds a widget with the map button and no item, so code that reads the
        // labels back has to treat the row apart, as rows() does. The table owns the widget and
        // deletes it when the rows are cleared.
        auto *label = new LatitudeWidget;
        connect(label, &LatitudeWidget::button_map_clicked_signal, this, &ExifGroupBox::show_on_map);
        tableWidget->setCellWidget(row, 0, label);
        tableWidget->setItem(
            row, 1,
            new QTableWidgetItem(gps_text(e.gps_latitude, e.gps_lat_degrees, e.gps_lat_minutes,
                                          e.gps_lat_seconds, e.gps_lat_direction)));
        append_row(tr("Longitude"), gps_text(e.gps_longitude, e.gps_lon_degrees, e.gps_lon_minutes,
                                             e.gps_lon_seconds, e.gps_lon_direction));
        has_position = true;
    }
    if (e.orientation != 0)
        append_row(tr("Orientation"), orientation_text(e.orientation));
    text_row(tr("Description"), e.image_description);
    text_row(tr("Manufacturer"), e.make);
    text_row(tr("Model"), e.model);
    text_row(tr("Software"), e.software);
    if (e.focal_length != 0)
        append_row(tr("Focal Length"), QStringLiteral("%1 mm").arg(e.focal_length));
    if (e.focal_length_35mm != 0)
        append_row(tr("Focal Length In 35mm"), QStringLiteral("%1").arg(e.focal_length_35mm));
    if (e.flash_fired)
        append_row(tr("Flash"), tr("Used"));
    if (e.exposure_program != 0)
        append_row(tr("Exposure Program"), exposure_program_text(e.exposure_program));
    // The time is shown as a decimal number and not as a fraction: 1/125 appears as "0.008 sec".
    if (e.exposure_time != 0)
        append_row(tr("Exposure Time"), QStringLiteral("%1 ").arg(e.exposure_time) + tr("sec"));
    if (e.exposure_bias_value != 0)
        append_row(tr("Exposure Bias Value"), QStringLiteral("%1").arg(e.exposure_bias_value));
    if (e.f_number != 0)
        append_row(tr("F Number"), QStringLiteral("%1").arg(e.f_number));
    if (e.shutter_speed_value != 0)
        append_row(tr("Shutter Speed"), QStringLiteral("%1").arg(e.shutter_speed_value));
    if (e.iso_speed != 0)
        append_row(tr("ISO Speed Ratings"), QStringLiteral("%1").arg(e.iso_speed));
    if (e.lens_fstop_max != 0)
        append_row(tr("F Stop Max"), QStringLiteral("%1").arg(e.lens_fstop_max));
    if (e.metering_mode != 0)
        append_row(tr("Metering Mode"), metering_text(e.metering_mode));
    // A file can be parsed and still give no row, for instance when its texts are padding alone;
    // the words are shown then too.
    noDataLabel->setVisible(tableWidget->rowCount() == 0);
}

// Reads the table back as pairs of label and value, in the order shown, so the values come in
// their formatted form.
QList<QPair<QString, QString>> ExifGroupBox::rows() const
{
    QList<QPair<QString, QString>> result;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *label = tableWidget->item(row, 0);
        const QTableWidgetItem *value = tableWidget->item(row, 1);
        QString labelText = label ? label->text() : QString();
        // The latitude row has no label item. Its word is looked up in LatitudeWidget's
        // translation context, not in this class's.
        if (qobject_cast<LatitudeWidget *>(tableWidget->cellWidget(row, 0)))
            labelText = LatitudeWidget::tr("Latitude");
        result.append({labelText, value ? value->text() : QString()});
    }
    return result;
}

QUrl ExifGroupBox::map_link() const
{
    if (!has_position)
        return QUrl();
    // QString::number() writes a decimal point in every locale, so the only comma is the one
    // between the two numbers: 48.5 and -2.25 become "48.50000000,-2.25000000".
    const QString position =
        QString::number(latitude, 'f', 8) + QLatin1Char(',') + QString::number(longitude, 'f', 8);
    return maplink::place_link(position, 12);
}

void ExifGroupBox::show_on_map()
{
    qCDebug(lcMetadata) << "show_on_map()";
    // Without a position there is no place to show; 0, 0 would be a spot in the ocean.
    const QUrl link = map_link();
    if (link.isEmpty())
        return;
    qCDebug(lcMetadata) << "link: " << link;
    maplink::open_link(link);
}

void ExifGroupBox::show_contextMenu(const QPoint &)
{
    // The signal's point is relative to the table, while exec() needs screen coordinates, which
    // the cursor's position already has.
    contextMenu->exec(QCursor::pos());
}

// Copies the selected rows as text, one line each, with the label and the value set apart: two
// rows become "Model : \tX" and "F Number : \t2.8" with a line break between them.
void ExifGroupBox::copyText()
{
    QModelIndexList cells = tableWidget->selectionModel()->selectedIndexes();
    // The selection lists its cells in no promised order. Sorting by row and then column puts each
    // label before its value and keeps the rows as shown, which the comparison with previous_row
    // below relies on.
    std::sort(cells.begin(), cells.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    QString text;
    int previous_row = -1;
    for (const QModelIndex &cell : cells) {
        if (!text.isEmpty())
            text += cell.row() == previous_row ? QStringLiteral(" : \t") : QStringLiteral("\n");
        text += cell.data(Qt::DisplayRole).toString();
        previous_row = cell.row();
    }
    QApplication::clipboard()->setText(text);
}

// Also runs for text set by showEXIF(), which disables the button again afterwards.
void ExifGroupBox::textEdit_textChanged()
{
    if (!textEdit->toPlainText().isEmpty())
        pushButton_save->setEnabled(true);
}

void ExifGroupBox::pushButton_save_clicked()
{
    // Disabled at once, so a second click does not send the same text again; the next edit that
    // leaves some text enables it.
    pushButton_save->setEnabled(false);
    emit pushButton_save_clicked_signal(textEdit->toPlainText());
}
