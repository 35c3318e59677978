#pragma once

#include <QImage>
#include <QWidget>

class QButtonGroup;

// Nine toggle buttons in a 3 × 3 grid that choose an anchor position; id = 3 × row + column.
class Buttons9Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Buttons9Widget(int iconEdge, QWidget *parent = nullptr);

    // Exclusive; its checked id is the chosen position (-1 while none is).
    QButtonGroup *buttonGroup = nullptr;

    // The 12 × 12 picture of position `id`: a yellow square with a dark green block in that ninth.
    static QImage positionImage(int id);

signals:
    // Every click, also on the button already checked; checking from code stays silent.
    void buttonSelectionChanged(int id);
};
