#pragma once

#include <QRectF>
#include <QWidget>

class QComboBox;
class QLabel;

// Position and size of a rectangle given in pixels, shown as a printed length in cm, mm or inch
// at a chosen resolution.
class CropDPIWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CropDPIWidget(QWidget *parent = nullptr);

    QLabel *label_size = nullptr;
    QRectF pixel_rect; // x, y, width, height in pixels
    QComboBox *comboBox_unit = nullptr;
    QComboBox *comboBox_dpi = nullptr;

public slots:
    void setValue(QRectF rect_tmp);
    void writeRect();
};
