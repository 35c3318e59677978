#pragma once

#include <QTimer>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class QSlider;

// One number edited with a slider and a spin box kept in step, and a narrow button back to the
// default. A run of slider moves ends in one valueChanged(), 500 ms after the last, so that an
// expensive user of the value runs once when the user stops. The slider holds value × factor.
class SliderSpinWidget : public QWidget
{
    Q_OBJECT

public:
    SliderSpinWidget(const QString &text, int min, int max, int defaultValue, int factor,
                     QWidget *parent = nullptr);

    QSlider *slider = nullptr;
    QDoubleSpinBox *spinBox = nullptr;
    QPushButton *defaultButton = nullptr;
    int factor = 1;
    int defaultValue = 0; // in value units, not multiplied by the factor
    QTimer timer;
    // While set, slider changes do not start the timer: values put back without a notification.
    bool resetting = false;

signals:
    void valueChanged();

public slots:
    void setValue_spinBox(int val_from_slider_tmp);
    void setValue_slider(double val_from_spinBox_tmp);
    void reset();
    void reset_without_effect();
    void reset_timer();
    void default_button_color();
};
