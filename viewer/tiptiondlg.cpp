/*
 * Lets the user edit a caption's text, rich-text detail and link, and keeps the look chosen for it
 * between uses. The constructor makes only the two buttons and the slider; setupUi makes the other
 * controls and the layout, and must run before the edit fields are used. readSettings loads the
 * stored look into the fields and controls, and closing the window writes the fields back. The
 * free function at the end reduces the editor's HTML to what a caption stores.
 */
#include "viewer/tiptiondlg.h"

#include "platform/storedstate.h"
#include "store/richtext.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QSettings dialogSettings()
{
    // QSettings cannot be copied, so returning it by value relies on C++17 building it directly in
    // the caller.
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_tiption_dlg"));
}

QFont defaultCaptionFont()
{
    QFont font(QStringLiteral("Arial"), 10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace

TiptionDlg::TiptionDlg(QWidget *parent) : QDialog(parent)
{
    setMinimumSize(400, 450);
    setWindowTitle(tr("Edit Caption"));
    // Made here and not in setupUi, because update_color_button and readSettings use the button
    // and the slider without a null test.
    pushButton_font = new QPushButton(tr("Font"), this);
    pushButton_color = new QPushButton(tr("Color"), this);
    alpha_slider = new QSlider(Qt::Horizontal, this);
}

TiptionDlg::~TiptionDlg() = default;

void TiptionDlg::setupUi()
{
    // The layout pointer doubles as the mark that the controls have been built.
    if (mainLayout)
        return;
    label_font = new QLabel(this);
    label_alpha = new QLabel(this);
    lineEdit_caption = new QLineEdit(this);
    textEdit_detail = new QTextEdit(this);
    // Details come from information files anyone may have written: they load nothing from disk.
    textEdit_detail->setDocument(new richtext::NoResourceDocument(textEdit_detail));
    lineEdit_link = new QLineEdit(this);

    groupBox_caption = new QGroupBox(tr("Caption"), this);
    auto *captionLayout = new QVBoxLayout(groupBox_caption);
    auto *row = new QHBoxLayout;
    row->addWidget(pushButton_font, 1);
    row->addWidget(label_font, 5);
    row->addWidget(pushButton_color, 1);
    row->addWidget(alpha_slider, 5);
    row->addWidget(label_alpha, 1);
    captionLayout->addLayout(row);
    captionLayout->addWidget(lineEdit_caption);

    groupBox_detail = new QGroupBox(tr("Detail"), this);
    auto *detailLayout = new QVBoxLayout(groupBox_detail);
    detailLayout->addWidget(textEdit_detail);

    groupBox_link = new QGroupBox(tr("Web Link"), this);
    auto *linkLayout = new QVBoxLayout(groupBox_link);
    linkLayout->addWidget(lineEdit_link);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    // The range matches the 0 to 255 of current_alpha. A new slider ends at 99, so readSettings
    // has to come after this for a higher opacity to show on it.
    alpha_slider->setRange(0, 255);

    mainLayout = new QVBoxLayout(this);
    mainLayout->addWidget(groupBox_caption);
    mainLayout->addWidget(groupBox_detail);
    mainLayout->addWidget(groupBox_link);
    mainLayout->addWidget(buttons);
    // "Close" accepts and closes, so that its close event keeps the look for the next caption.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Slots run in the order they were connected. accept has to come first: it hides the dialog,
    // and QDialog's close event would reject one that is still visible.
    connect(buttons, &QDialogButtonBox::accepted, this, &QWidget::close);
}

QString TiptionDlg::font_label_text(const QFont &font)
{
    QString text = QStringLiteral("  %1  %2 ").arg(font.family()).arg(font.pointSize());
    if (font.weight() > 57)
        text += QLatin1Char(' ') + tr("Bold");
    if (font.italic())
        text += QLatin1Char(' ') + tr("Italic");
    return text;
}

QString TiptionDlg::color_button_style(const QColor &color, int alpha)
{
    // Blue with an alpha of 128 gives rgba(0, 0, 255, 128).
    return QStringLiteral("QPushButton {background-color: rgba(%1, %2, %3, %4); color: gray;}")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

void TiptionDlg::update_font_label()
{
    // The label is null until setupUi has run, and readSettings may be called before that.
    if (label_font)
        label_font->setText(font_label_text(caption_font));
}

void TiptionDlg::update_color_button(int alpha)
{
    // Uses the opacity passed in and leaves current_alpha as it is; writeSettings stores the
    // field, so a caller that wants the value kept must set that too.
    pushButton_color->setStyleSheet(color_button_style(current_color, alpha));
}

void TiptionDlg::readSettings()
{
    QSettings s = dialogSettings();
    caption_font = s.value(QStringLiteral("caption_font_SE"), defaultCaptionFont()).value<QFont>();
    update_font_label();
    current_color = s.value(QStringLiteral("current_color_SE"), QColor(Qt::blue)).value<QColor>();
    // A stored value that does not convert to a colour comes out invalid and falls back to the
    // same blue as a missing one.
    if (!current_color.isValid())
        current_color = Qt::blue;
    // Held to the slider's range: 300 becomes 255 and -5 becomes 0. Text that is no number reads
    // as 0.
    current_alpha = qBound(0, s.value(QStringLiteral("current_alpha_SE"), 255).toInt(), 255);
    alpha_slider->setValue(current_alpha);
    update_color_button(current_alpha);
    // Without a stored geometry the dialog keeps the size it has.
    if (s.contains(QStringLiteral("saved_geometry_SE")))
        storedstate::restoreGeometry(this, s.value(QStringLiteral("saved_geometry_SE")).toByteArray());
}

void TiptionDlg::writeSettings()
{
    // The keys must stay the same as in readSettings, or the look is lost at the next start.
    QSettings s = dialogSettings();
    s.setValue(QStringLiteral("caption_font_SE"), caption_font);
    s.setValue(QStringLiteral("current_color_SE"), current_color);
    s.setValue(QStringLiteral("current_alpha_SE"), current_alpha);
    s.setValue(QStringLiteral("saved_geometry_SE"), saveGeometry());
}

void TiptionDlg::closeEvent(QCloseEvent *event)
{
    // Saved from the close event, so closing by the title bar keeps the look as well.
    writeSettings();
    QDialog::closeEvent(event);
}

QString clean_tiption_detail(const QString &html)
{
    // Each pattern stays inside one tag, and the head and the end are matched only where the
    // editor writes them, so that no text between two styled runs is taken with them.
    static const QRegularExpression head(QStringLiteral("^.*?<body[^>]*>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tail(QStringLiteral("</body></html>\\s*$"));
    // The first group is empty for an ordinary paragraph and filled for one the editor marks as
    // empty. The rest must match as written, so a paragraph with a left margin or an indent keeps
    // its style.
    static const QRegularExpression paragraph(
        QStringLiteral("<p style=\"(|-qt-paragraph-type:empty;) margin-top:[0-9]{1,2}px; "
                       "margin-bottom:[0-9]{1,2}px; margin-left:0px; margin-right:0px; "
                       "-qt-block-indent:0; text-indent:0px;\">"));
    static const QRegularExpression spanParagraph(
        QStringLiteral("<span style=\"[^\">]* margin-top:[0-9]{1,2}px; margin-bottom:[0-9]{1,2}px; "
                       "margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\">"));
    // Matches a span whose style ends with the size, such as " font-size:12pt;".
    static const QRegularExpression sizeSpan(
        QStringLiteral("<span style=\"[^\">]* font-size:[0-9]{1,2}pt;\">"));

    QString d = html;
    // The head spans several lines, hence the dot that matches newlines; the lazy match stops at
    // the first body tag.
    d.remove(head);
    d.remove(tail);
    d.replace(paragraph, QStringLiteral("<p>"));
    d.replace(spanParagraph, QStringLiteral("<p>"));
    d.remove(sizeSpan);
    d.remove(QStringLiteral("</span>"));
    // Compared last, because an empty document is down to this one bare paragraph only after the
    // head, the end and the styles are gone.
    if (d == QLatin1String("\n<p><br /></p>"))
        d.clear();
    return d;
}
