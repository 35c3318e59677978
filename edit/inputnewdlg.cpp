/*
 * Builds and runs a dialog for a canvas's size, background colour and alpha, and keeps the values
 * in QSettings between uses. The constructor connects the signals before it loads the stored
 * values, so a loaded text already passes through updateOk. Slider and colour button both feed
 * current_color and current_alpha, whose alphas are kept equal, and updateButtonColor then shows
 * the result. The size is not cached: it is parsed from the two fields whenever it is needed.
 */
#include "edit/inputnewdlg.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// QSettings can be neither copied nor moved, so this return relies on the object being built
// directly in the caller's variable.
QSettings newDlgSettings()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputNewDlg"));
}

} // namespace

InputNewDlg::InputNewDlg(QWidget *parent) : QDialog(parent)
{
    auto *mainLayout = new QVBoxLayout(this);
    // Rows go into this inner layout, which keeps them above the button box however many are
    // added.
    vLayout = new QVBoxLayout;
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    mainLayout->addLayout(vLayout);
    mainLayout->addWidget(buttonBox);

    // Both fields share the validator. A QLineEdit does not take ownership of it, so the dialog is
    // its parent.
    auto *validator = new QIntValidator(1, MaxSide, this);
    lineEdit_width = new QLineEdit;
    lineEdit_width->setMaximumWidth(50);
    lineEdit_width->setValidator(validator);
    lineEdit_height = new QLineEdit;
    lineEdit_height->setMaximumWidth(50);
    lineEdit_height->setValidator(validator);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(tr("Width")));
    row1->addWidget(lineEdit_width);
    row1->addSpacing(20);
    row1->addWidget(new QLabel(tr("Height")));
    row1->addWidget(lineEdit_height);
    row1->addStretch();
    vLayout->addLayout(row1);

    pushButton_color = new QPushButton(tr("Color"));
    alpha_slider = new QSlider(Qt::Horizontal);
    alpha_slider->setRange(0, 255);
    label_alpha = new QLabel;
    auto *row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(tr("Background Color")));
    row2->addWidget(pushButton_color);
    row2->addWidget(alpha_slider);
    row2->addWidget(label_alpha);
    vLayout->addLayout(row2);

    connect(pushButton_color, &QPushButton::clicked, this, &InputNewDlg::pushButton_color_clicked);
    connect(alpha_slider, &QSlider::valueChanged, this, &InputNewDlg::alpha_slider_valueChanged);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &InputNewDlg::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &InputNewDlg::reject);
    connect(lineEdit_width, &QLineEdit::textChanged, this, &InputNewDlg::updateOk);
    connect(lineEdit_height, &QLineEdit::textChanged, this, &InputNewDlg::updateOk);

    readSettings();
    setWindowTitle(tr("Create New Canvas"));
}

InputNewDlg::~InputNewDlg() = default;

void InputNewDlg::readSettings()
{
    QSettings settings = newDlgSettings();
    // setText bypasses the validator, so a stored size out of range can appear here;
    // sizeAcceptable is what catches it.
    lineEdit_width->setText(
        settings.value(QStringLiteral("lineEdit_width_SE"), QStringLiteral("400")).toString());
    lineEdit_height->setText(
        settings.value(QStringLiteral("lineEdit_height_SE"), QStringLiteral("300")).toString());
    const QVariant color = settings.value(QStringLiteral("current_color_SE"), QColor(Qt::white));
    current_color = color.value<QColor>();
    if (!current_color.isValid())
        current_color = Qt::white;
    bool ok = false;
    current_alpha = settings.value(QStringLiteral("current_alpha_SE"), 255).toInt(&ok);
    if (!ok)
        current_alpha = 255;
    // A stored 300 becomes 255 and a stored -5 becomes 0, which matches the slider's range.
    current_alpha = qBound(0, current_alpha, 255);
    // Shown whether or not the slider moves, so the number is never missing.
    alpha_slider->setValue(current_alpha);
    // With a stored alpha of 0 the slider already stands at 0 and sends no signal. This call also
    // copies the alpha into current_color and colours the button.
    alpha_slider_valueChanged(current_alpha);
}

void InputNewDlg::writeSettings() const
{
    QSettings settings = newDlgSettings();
    settings.setValue(QStringLiteral("lineEdit_width_SE"), lineEdit_width->text().toInt());
    settings.setValue(QStringLiteral("lineEdit_height_SE"), lineEdit_height->text().toInt());
    settings.setValue(QStringLiteral("current_color_SE"), current_color);
    settings.setValue(QStringLiteral("current_alpha_SE"), current_alpha);
}

QSize InputNewDlg::canvasSize() const
{
    return QSize(lineEdit_width->text().toInt(), lineEdit_height->text().toInt());
}

bool InputNewDlg::sizeAcceptable() const
{
    // Checks the range itself instead of asking the validator, since an empty field or a typed 0
    // must count as unacceptable too.
    const QSize size = canvasSize();
    return size.width() >= 1 && size.width() <= MaxSide && size.height() >= 1 && size.height() <= MaxSide;
}

void InputNewDlg::updateOk()
{
    if (QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(sizeAcceptable());
}

void InputNewDlg::updateButtonColor()
{
    pushButton_color->setStyleSheet(
        QStringLiteral("QPushButton {background-color: rgba(%1, %2, %3, %4); color: gray;}")
            .arg(current_color.red())
            .arg(current_color.green())
            .arg(current_color.blue())
            .arg(current_alpha));
}

void InputNewDlg::pushButton_color_clicked()
{
    const QColor color = QColorDialog::getColor(current_color, this, QString());
    // An invalid colour means the picker was cancelled, so the current one stays.
    if (!color.isValid())
        return;
    current_color = color;
    // The picker is opened without its alpha option and hands back an opaque colour, so the
    // slider's alpha has to be put back.
    current_color.setAlpha(current_alpha);
    updateButtonColor();
}

void InputNewDlg::alpha_slider_valueChanged(int alpha_tmp)
{
    current_alpha = alpha_tmp;
    current_color.setAlpha(alpha_tmp);
    label_alpha->setText(QString::number(alpha_tmp));
    // Does not loop when the slider itself sent the signal, as setting an unchanged value emits
    // nothing. It moves the slider when the slot is called directly.
    alpha_slider->setValue(alpha_tmp);
    updateButtonColor();
}

void InputNewDlg::accept()
{
    // Repeats the test behind the OK button, because this public slot can also be called without
    // that button.
    if (!sizeAcceptable())
        return;
    // Confirmed values are offered next time; a cancelled dialog keeps the earlier ones.
    writeSettings();
    QDialog::accept();
}

void InputNewDlg::closeEvent(QCloseEvent *event)
{
    writeSettings();
    QDialog::closeEvent(event);
}
