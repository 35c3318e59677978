#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

// A colour button with an alpha slider and spin box. The colour stays invalid, and the button
// plain, until a colour is chosen or set; only then does the alpha restyle it.
class ColorButtonWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ColorButtonWidget(QWidget *parent = nullptr);

    QColor bgColor;
    QLabel *label = nullptr;
    QPushButton *button_bgColor = nullptr;
    QSlider *slider_alpha = nullptr;
    QSpinBox *spinBox_alpha = nullptr;

    // "background: rgba(r, g, b, a);", the look every colour swatch of the program uses.
    static QString styleSheetFor(const QColor &color);

public slots:
    void button_bgColor_clicked();
    void set_buttonColor();
};
