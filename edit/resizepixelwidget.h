#pragma once

#include <QSize>
#include <QSizeF>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleValidator;
class QLineEdit;

// Width × height in pixels or in percent of an original size. The size itself is kept in pixels,
// fractions included; the fields only show it. The aspect box belongs to the owner, who shares
// it with the paired length widget.
class ResizePixelWidget : public QWidget
{
    Q_OBJECT

public:
    ResizePixelWidget(QCheckBox *preserve, QWidget *parent = nullptr);

    double originalWidth = 1.0;
    double originalHeight = 1.0;
    QCheckBox *aspectBox = nullptr;
    double currentWidth = -1.0;
    double currentHeight = -1.0;
    QDoubleValidator *validator = nullptr;
    QLineEdit *widthField = nullptr;
    QLineEdit *heightField = nullptr;
    QComboBox *unitCombo = nullptr; // "Pixels", "%"

    // The current size in whole pixels: what the fields show in "Pixels" and what a tool makes.
    QSize pixelSize() const;

signals:
    void valueEdited(QSizeF size);

public slots:
    // From outside, in pixels: never emits, so a pair of widgets does not echo.
    void setValue(QSizeF size_tmp);
    void addSpace(QSizeF space);
    void widthChanged();
    void heightChanged();
    void writeSize();
};

// Text of a size field as a number; what cannot be read counts as 0.
double sizeFieldValue(const QLineEdit *field);
