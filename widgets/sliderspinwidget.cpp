/*
 * Couples a slider, which works in whole steps, with a spin box that shows the real value.
 * Whichever the user changes, the slider's valueChanged drives the rest: the spin box, the reset
 * button's colour and the timer whose timeout becomes the widget's own signal.
 */
#include "widgets/sliderspinwidget.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

const char *const DefaultLook = "background-color:lightgray";
const char *const ChangedLook = "background-color:green";

} // namespace

SliderSpinWidget::SliderSpinWidget(const QString &text, int min, int max, int defaultValue_tmp,
                                   int factor_tmp, QWidget *parent)
    : QWidget(parent)
{
    slider = new QSlider(Qt::Horizontal);
    spinBox = new QDoubleSpinBox;
    defaultButton = new QPushButton;

    defaultButton->setToolTip(tr("Reset to Default"));
    defaultButton->setFixedWidth(15);
    defaultButton->setStyleSheet(QLatin1String(DefaultLook));

    defaultValue = defaultValue_tmp;
    timer.setSingleShot(true);
    resetting = false;
    factor = factor_tmp;

    // With a range of -5 to 5 and factor 10 the slider runs from -50 to 50, one step for each 0.1.
    slider->setRange(min * factor, max * factor);
    spinBox->setRange(min, max);
    // Any other factor leaves QDoubleSpinBox at its defaults of two decimals and a step of 1.
    if (factor == 1) {
        spinBox->setDecimals(0);
        spinBox->setSingleStep(1);
    } else if (factor == 10) {
        spinBox->setDecimals(1);
        spinBox->setSingleStep(0.1);
    }

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (!text.isEmpty())
        layout->addWidget(new QLabel(text), 1, Qt::AlignRight);
    layout->addWidget(slider, 6);
    layout->addWidget(spinBox);
    layout->addWidget(defaultButton);
    setLayout(layout);

    // Connected after the ranges are set, so that building the widget starts no timer.
    connect(slider, &QSlider::valueChanged, this, &SliderSpinWidget::setValue_spinBox);
    connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &SliderSpinWidget::setValue_slider);
    connect(defaultButton, &QPushButton::clicked, this, &SliderSpinWidget::reset);
    connect(slider, &QSlider::valueChanged, this, &SliderSpinWidget::default_button_color);
    connect(slider, &QSlider::valueChanged, this, &SliderSpinWidget::reset_timer);
    connect(&timer, &QTimer::timeout, this, &SliderSpinWidget::valueChanged);
}

void SliderSpinWidget::setValue_spinBox(int val_from_slider_tmp)
{
    spinBox->setValue(double(val_from_slider_tmp) / factor);
}

void SliderSpinWidget::setValue_slider(double val_from_spinBox_tmp)
{
    // The nudge away from zero keeps 0.3 × 10 at 3: 0.3 is stored a little below itself.
    const double x = val_from_spinBox_tmp;
    // int() cuts toward zero, so the nudge follows the sign: -0.7 becomes -7.0000001 and then -7.
    const double scaled = x > 0 ? (x + 1e-8) * factor : (x - 1e-8) * factor;
    slider->setValue(int(scaled));
}

void SliderSpinWidget::reset()
{
    // Does nothing when the slider is already there, so no notification follows.
    slider->setValue(defaultValue * factor);
}

void SliderSpinWidget::reset_without_effect()
{
    // The slider calls its slots before setValue() returns, so reset_timer still sees the flag.
    resetting = true;
    slider->setValue(defaultValue * factor);
    resetting = false;
}

void SliderSpinWidget::reset_timer()
{
    // start() on a running timer begins again: moves at 0 and 300 ms give one signal at 800 ms.
    if (!resetting)
        timer.start(500);
}

void SliderSpinWidget::default_button_color()
{
    defaultButton->setStyleSheet(
        QLatin1String(slider->value() == defaultValue * factor ? DefaultLook : ChangedLook));
}
