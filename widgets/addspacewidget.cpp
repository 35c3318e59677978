/*
 * Adds a unit choice to the four margin boxes and reports the total space they describe. A change
 * to any box or to the unit runs the same slot, which emits one size in pixels whichever unit is
 * chosen.
 */
#include "widgets/addspacewidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

AddSpaceWidget::AddSpaceWidget(const QString &title, QWidget *parent) : TblrWidget(title, parent)
{
    baseWidth = -1;
    baseHeight = -1;
    setCheckable(true);

    comboBox_unit = new QComboBox;
    comboBox_unit->addItem(tr("Pixels"));
    comboBox_unit->addItem(QStringLiteral("%"));
    gridLayout->addWidget(comboBox_unit, 0, 2);

    for (QSpinBox *box : spinBox)
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &AddSpaceWidget::valueChanged);
    connect(comboBox_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AddSpaceWidget::valueChanged);
}

void AddSpaceWidget::valueChanged()
{
    double dw = spinBox[Left]->value() + spinBox[Right]->value();
    double dh = spinBox[Top]->value() + spinBox[Bottom]->value();
    // Percentages are summed before scaling: 10 left and 10 right of a baseWidth of 800 give 160
    // pixels.
    if (comboBox_unit->currentIndex() != 0) {
        dw = dw * baseWidth / 100;
        dh = dh * baseHeight / 100;
    }
    emit spaceAdded(QSizeF(dw, dh));
}
