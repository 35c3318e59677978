/*
 * Builds a dialog with two scale factors and stores them in QSettings for the next use. The
 * constructor fills the fields through storedFactor, and each edit runs updateOkButton, which lets
 * the validator decide whether OK is enabled. Saving happens in closeEvent alone.
 */
#include "edit/inputscaledlg.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <QtMath>

namespace {
const QString organisation = QStringLiteral("turvanelo");
const QString application = QStringLiteral("turva_inputScaledlg");
const QString widthKey = QStringLiteral("lineEdit_width_SE");
const QString heightKey = QStringLiteral("lineEdit_height_SE");
} // namespace

InputScaleDlg::InputScaleDlg(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("Scaling Factors"));
    auto *form = new QFormLayout(group);
    lineEdit_width = new QLineEdit;
    lineEdit_height = new QLineEdit;
    form->addRow(tr("Horizontal") + QStringLiteral(": "), lineEdit_width);
    form->addRow(tr("Vertical") + QStringLiteral(": "), lineEdit_height);
    // Shared by both fields and owned by the dialog; it allows three decimals.
    auto *validator = new QDoubleValidator(MinFactor, MaxFactor, 3, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The fields are read back with QString::toDouble, which takes the C locale.
    validator->setLocale(QLocale::c());
    lineEdit_width->setValidator(validator);
    lineEdit_height->setValidator(validator);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(group);
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // QDialog::accept hides the dialog without sending a close event. This second connection,
    // which runs after the first, is what brings OK to closeEvent and so to saving.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QWidget::close);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lineEdit_width, &QLineEdit::textChanged, this, &InputScaleDlg::updateOkButton);
    connect(lineEdit_height, &QLineEdit::textChanged, this, &InputScaleDlg::updateOkButton);

    QSettings settings(organisation, application);
    // A factor saved as a float may come back as 1.10000002; six significant digits show it as
    // 1.1. Within the accepted range this format never switches to an exponent, which the
    // validator would refuse.
    lineEdit_width->setText(QString::number(storedFactor(settings.value(widthKey, 1.0)), 'g', 6));
    lineEdit_height->setText(QString::number(storedFactor(settings.value(heightKey, 1.0)), 'g', 6));
    updateOkButton();
}

double InputScaleDlg::storedFactor(const QVariant &value)
{
    bool ok = false;
    const double f = value.toDouble(&ok);
    // NaN would pass both range comparisons, since each is false for it, so it needs the finite
    // test.
    if (!ok || !qIsFinite(f) || f < MinFactor || f > MaxFactor)
        return 1.0;
    return f;
}

void InputScaleDlg::updateOkButton()
{
    bool acceptable = true;
    for (QLineEdit *edit : {lineEdit_width, lineEdit_height}) {
        // validate takes its text by reference and may change it, so it works on a copy.
        QString text = edit->text();
        int pos = 0;
        if (edit->validator()->validate(text, pos) != QValidator::Acceptable)
            acceptable = false;
    }
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(acceptable);
}

void InputScaleDlg::closeEvent(QCloseEvent *)
{
    QSettings settings(organisation, application);
    // The texts are saved unchecked: an empty field is stored as 0, which storedFactor reads back
    // as 1.
    settings.setValue(widthKey, lineEdit_width->text().toFloat());
    settings.setValue(heightKey, lineEdit_height->text().toFloat());
}
