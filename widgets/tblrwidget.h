#pragma once

#include <QGroupBox>

class QGridLayout;
class QSpinBox;

// A titled box with four margins laid out as on a page: top above, left and right beside,
// bottom below.
class TblrWidget : public QGroupBox
{
    Q_OBJECT

public:
    enum Side { Top = 0, Left = 1, Right = 2, Bottom = 3 };

    explicit TblrWidget(const QString &title, QWidget *parent = nullptr);

    QSpinBox *spinBox[4] = {nullptr, nullptr, nullptr, nullptr}; // top, left, right, bottom
    QGridLayout *gridLayout = nullptr;
};
