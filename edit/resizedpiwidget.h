#pragma once

#include <QSizeF>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleValidator;
class QLineEdit;

// Width × height as a printed length in cm, mm or inch at a chosen resolution. The size is kept
// in pixels; changing the unit or the resolution only rewrites the fields.
class ResizeDPIWidget : public QWidget
{
    Q_OBJECT

public:
    ResizeDPIWidget(QCheckBox *preserve, QWidget *parent = nullptr);

    QCheckBox *aspectBox = nullptr;
    double originalWidth = 1.0;
    double originalHeight = 1.0;
    double currentWidth = -1.0;
    double currentHeight = -1.0;
    QDoubleValidator *validator = nullptr;
    QLineEdit *widthField = nullptr;
    QLineEdit *heightField = nullptr;
    QComboBox *unitCombo = nullptr;       // "cm", "mm", "inch"
    QComboBox *resolutionCombo = nullptr; // "72" to "600"

    // The chosen resolution, read from the item text in single precision as the factors are.
    float dpi() const;

signals:
    void valueEdited(QSizeF size);

public slots:
    void setValue(QSizeF size_tmp);
    void widthEdited();
    void heightEdited();
    void writeSize();
};
