/*
 * Lets the user pick a colour in a dialog and its alpha with a slider or spin box, and shows the
 * result as the button's background. The spin box is the source of the alpha: both slots read it,
 * store the new bgColor and restyle the button. Assigning bgColor alone leaves the old look.
 */
#include "widgets/colorbuttonwidget.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

QString ColorButtonWidget::styleSheetFor(const QColor &color)
{
    // Scoped to the button: a bare rule would also paint the button's tool tip in its colour.
    return QStringLiteral("QPushButton {background: rgba(%1, %2, %3, %4);}")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

ColorButtonWidget::ColorButtonWidget(QWidget *parent) : QWidget(parent)
{
    label = new QLabel(tr("Background Color"));
    button_bgColor = new QPushButton;
    slider_alpha = new QSlider(Qt::Horizontal);
    slider_alpha->setRange(0, 255);
    spinBox_alpha = new QSpinBox;
    spinBox_alpha->setRange(0, 255);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(button_bgColor);
    layout->addWidget(slider_alpha);
    layout->addWidget(spinBox_alpha);

    connect(button_bgColor, &QPushButton::clicked, this, &ColorButtonWidget::button_bgColor_clicked);
    // Slider and spin box feed each other; the loop ends because setting an equal value emits
    // nothing. A slider move reaches the colour through the spin box.
    connect(slider_alpha, &QSlider::valueChanged, spinBox_alpha, &QSpinBox::setValue);
    connect(spinBox_alpha, QOverload<int>::of(&QSpinBox::valueChanged), slider_alpha, &QSlider::setValue);
    connect(spinBox_alpha, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ColorButtonWidget::set_buttonColor);
}

void ColorButtonWidget::button_bgColor_clicked()
{
    QColor chosen = QColorDialog::getColor(bgColor, this, QString());
    // A cancelled dialog returns an invalid colour, and the current one is kept.
    if (!chosen.isValid())
        return;
    chosen.setAlpha(spinBox_alpha->value());
    bgColor = chosen;
    button_bgColor->setStyleSheet(styleSheetFor(bgColor));
}

void ColorButtonWidget::set_buttonColor()
{
    QColor c = bgColor;
    c.setAlpha(spinBox_alpha->value());
    // Setting the alpha does not make an invalid colour valid, so the check still works after it.
    if (!c.isValid())
        return;
    bgColor = c;
    button_bgColor->setStyleSheet(styleSheetFor(bgColor));
}
