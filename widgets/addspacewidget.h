#pragma once

#include "widgets/tblrwidget.h"

#include <QSizeF>

class QComboBox;

// The four margins as the space a canvas grows by, in pixels or in percent of the picture's size.
class AddSpaceWidget : public TblrWidget
{
    Q_OBJECT

public:
    explicit AddSpaceWidget(const QString &title, QWidget *parent = nullptr);

    // Size of the picture being changed; the owner sets it. -1 until then.
    double baseWidth = -1;
    double baseHeight = -1;
    QComboBox *comboBox_unit = nullptr; // "Pixels", "%"

signals:
    void spaceAdded(QSizeF space);

public slots:
    void valueChanged();
};
