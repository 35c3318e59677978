/*
 * Edits a size in pixels or percent. Both edit handlers turn the text into pixels first, adjust
 * the other side if the aspect box is checked, then call writeSize() and emit valueEdited.
 * Percentages refer to originalWidth and originalHeight, which the owner has to set before they
 * are useful. Switching the unit only rewrites the text from the stored size.
 */
#include "edit/resizepixelwidget.h"

#include "edit/editgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

double sizeFieldValue(const QLineEdit *field)
{
    // C-locale reading on purpose: the fields are written with a decimal point.
    return field->text().toDouble();
}

ResizePixelWidget::ResizePixelWidget(QCheckBox *preserve, QWidget *parent)
    : QWidget(parent), aspectBox(preserve)
{
    validator = new QDoubleValidator(this);
    widthField = new QLineEdit;
    heightField = new QLineEdit;
    widthField->setValidator(validator);
    heightField->setValidator(validator);
    unitCombo = new QComboBox;
    // The handlers test the index, not the text, so pixels must stay at 0 and percent at 1.
    unitCombo->addItem(QStringLiteral("Pixels"));
    unitCombo->addItem(QStringLiteral("%"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widthField);
    layout->addWidget(new QLabel(QStringLiteral("x")), 1, Qt::AlignCenter);
    layout->addWidget(heightField);
    layout->addWidget(unitCombo);
    setMaximumWidth(205);

    // Only a field the user changed is read back: reading the other one would recompute this
    // side from a rounded text and drift from the value typed.
    connect(widthField, &QLineEdit::editingFinished, this, [this] {
        if (widthField->isModified())
            widthChanged();
    });
    connect(heightField, &QLineEdit::editingFinished, this, [this] {
        if (heightField->isModified())
            heightChanged();
    });
    connect(unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ResizePixelWidget::writeSize);
}

void ResizePixelWidget::setValue(QSizeF size_tmp)
{
    currentWidth = size_tmp.width();
    currentHeight = size_tmp.height();
    writeSize();
}

void ResizePixelWidget::addSpace(QSizeF space)
{
    // The space is added to the original size, not the current one, so repeated calls do not
    // accumulate: 800 by 600 plus 20 by 10 gives 820 by 610 each time.
    currentWidth = originalWidth + space.width();
    currentHeight = originalHeight + space.height();
    writeSize();
    emit valueEdited(QSizeF(currentWidth, currentHeight));
}

void ResizePixelWidget::widthChanged()
{
    double v = sizeFieldValue(widthField);
    if (unitCombo->currentIndex() == 1)
        v = v * originalWidth / 100;
    currentWidth = v;
    // Uses the unrounded v: 266.64 wide from an 800 by 600 original gives a height of 199.98, and
    // those fractions are kept.
    if (aspectBox && aspectBox->isChecked() && originalWidth != 0)
        currentHeight = v * originalHeight / originalWidth;
    // Writing the fields clears their modified flags, so the next editingFinished without typing
    // is ignored.
    writeSize();
    emit valueEdited(QSizeF(currentWidth, currentHeight));
}

void ResizePixelWidget::heightChanged()
{
    double v = sizeFieldValue(heightField);
    if (unitCombo->currentIndex() == 1)
        v = v * originalHeight / 100;
    currentHeight = v;
    // The mirror of widthChanged(): the height leads and the width follows, unless the original
    // height is zero.
    if (aspectBox && aspectBox->isChecked() && originalHeight != 0)
        currentWidth = v * originalWidth / originalHeight;
    writeSize();
    emit valueEdited(QSizeF(currentWidth, currentHeight));
}

QSize ResizePixelWidget::pixelSize() const
{
    return editgeometry::pixelSize(QSizeF(currentWidth, currentHeight));
}

void ResizePixelWidget::writeSize()
{
    if (unitCombo->currentIndex() == 0) {
        const QSize pixels = pixelSize();
        widthField->setText(QString::number(pixels.width()));
        heightField->setText(QString::number(pixels.height()));
    } else if (originalWidth != 0 && originalHeight != 0) {
        widthField->setText(QString::number(currentWidth / originalWidth * 100, 'f', 2));
        heightField->setText(QString::number(currentHeight / originalHeight * 100, 'f', 2));
    }
}
