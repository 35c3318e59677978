/*
 * Creates four whole-number margin fields and sets them in a cross on a three-by-three grid. The
 * constructor does all the work; values are read and set through the spinBox array, indexed by
 * Side.
 */
#include "widgets/tblrwidget.h"

#include <QGridLayout>
#include <QSpinBox>

TblrWidget::TblrWidget(const QString &title, QWidget *parent) : QGroupBox(title, parent)
{
    // Padded so that the untranslated prefixes all have eight characters and line up.
    const QString prefixes[4] = {tr("Top") + QStringLiteral("     "), tr("Left") + QStringLiteral("    "),
                                 tr("Right") + QStringLiteral("   "), tr("Bottom") + QStringLiteral("  ")};
    // The prefixes must be in the order of Side, since the same index picks both prefix and spin
    // box.
    for (int i = 0; i < 4; ++i) {
        spinBox[i] = new QSpinBox;
        spinBox[i]->setRange(0, 99999);
        spinBox[i]->setValue(0);
        spinBox[i]->setPrefix(prefixes[i]);
    }

    // Made with `this`, the layout also gives the parentless spin boxes their owner.
    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(spinBox[Top], 0, 1);
    gridLayout->addWidget(spinBox[Left], 1, 0);
    gridLayout->addWidget(spinBox[Right], 1, 2);
    gridLayout->addWidget(spinBox[Bottom], 2, 1);
    gridLayout->addItem(new QSpacerItem(0, 0), 0, 0);
    gridLayout->addItem(new QSpacerItem(0, 0), 1, 1);
    gridLayout->addItem(new QSpacerItem(0, 0), 0, 2);
    gridLayout->addItem(new QSpacerItem(0, 0), 2, 2);
}
