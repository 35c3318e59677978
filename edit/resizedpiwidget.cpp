/*
 * Converts between a size in pixels and a printed length. An edited field is turned into pixels
 * with the current unit and resolution, the other side follows if the aspect box is checked, and
 * then writeSize() rewrites both fields and valueEdited goes out. setValue() takes the same path
 * without the signal, so an owner can pass on a size without starting a loop. The original size
 * must be set for the ratio to mean anything.
 */
#include "edit/resizedpiwidget.h"

#include "edit/resizepixelwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Per unit: length → pixels per DPI, pixels → length numerator, decimals shown. Single precision
// throughout, so that stored sizes come out as they always have.
struct Unit
{
    float toPixels;
    float toLength;
    int decimals;
};

// The row order must match the entries of unitCombo. At 72 DPI, 10 cm becomes 10 * 72 *
// 0.39370078, about 283.46 pixels, and 283.46 * 2.54 / 72 gives 10.00 again.
const Unit Units[] = {{0.39370078f, 2.54f, 2}, {0.03937008f, 25.4f, 1}, {1.0f, 1.0f, 2}};

const Unit &unitAt(int index)
{
    // A combo box without a current entry reports -1, which falls back to cm.
    return Units[index >= 0 && index < 3 ? index : 0];
}

} // namespace

ResizeDPIWidget::ResizeDPIWidget(QCheckBox *preserve, QWidget *parent) : QWidget(parent), aspectBox(preserve)
{
    validator = new QDoubleValidator(this);
    widthField = new QLineEdit;
    heightField = new QLineEdit;
    widthField->setValidator(validator);
    heightField->setValidator(validator);
    unitCombo = new QComboBox;
    unitCombo->addItems({QStringLiteral("cm"), QStringLiteral("mm"), tr("inch")});
    resolutionCombo = new QComboBox;
    resolutionCombo->addItems({QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("120"),
                               QStringLiteral("300"), QStringLiteral("600")});
    resolutionCombo->setEditable(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widthField);
    layout->addWidget(new QLabel(QStringLiteral("x")), 1, Qt::AlignCenter);
    layout->addWidget(heightField);
    layout->addWidget(unitCombo);
    layout->addWidget(resolutionCombo);
    layout->addWidget(new QLabel(QStringLiteral("DPI")), 1);
    setMaximumWidth(270);

    // Only a field the user changed is read back, so a rounded length never replaces a typed size.
    connect(widthField, &QLineEdit::editingFinished, this, [this] {
        if (widthField->isModified())
            widthEdited();
    });
    connect(heightField, &QLineEdit::editingFinished, this, [this] {
        if (heightField->isModified())
            heightEdited();
    });
    // Connected after both combo boxes are filled, so that filling them does not write the fields.
    connect(unitCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ResizeDPIWidget::writeSize);
    connect(resolutionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ResizeDPIWidget::writeSize);
}

float ResizeDPIWidget::dpi() const
{
    return resolutionCombo->currentText().toFloat();
}

void ResizeDPIWidget::setValue(QSizeF size_tmp)
{
    currentWidth = size_tmp.width();
    currentHeight = size_tmp.height();
    writeSize();
}

void ResizeDPIWidget::widthEdited()
{
    const float f = dpi() * unitAt(unitCombo->currentIndex()).toPixels;
    currentWidth = sizeFieldValue(widthField) * f;
    // With an original of 800 by 600, a width of 400 pixels gives a height of 300. Without a
    // checked box, or with a zero original width, the height stays as it was.
    if (aspectBox && aspectBox->isChecked() && originalWidth != 0)
        currentHeight = currentWidth * originalHeight / originalWidth;
    // setText() also clears the modified flag, so leaving the field again without typing does not
    // trigger another conversion.
    writeSize();
    emit valueEdited(QSizeF(currentWidth, currentHeight));
}

void ResizeDPIWidget::heightEdited()
{
    const float f = dpi() * unitAt(unitCombo->currentIndex()).toPixels;
    currentHeight = sizeFieldValue(heightField) * f;
    if (aspectBox && aspectBox->isChecked() && originalHeight != 0)
        currentWidth = currentHeight * originalWidth / originalHeight;
    writeSize();
    emit valueEdited(QSizeF(currentWidth, currentHeight));
}

void ResizeDPIWidget::writeSize()
{
    const Unit &unit = unitAt(unitCombo->currentIndex());
    // Only the text is rounded, while the stored pixels stay exact: 300 pixels at 300 DPI show as
    // 25.4 mm, and switching units back and forth loses nothing.
    const float f = unit.toLength / dpi();
    widthField->setText(QString::number(f * currentWidth, 'f', unit.decimals));
    heightField->setText(QString::number(f * currentHeight, 'f', unit.decimals));
}
