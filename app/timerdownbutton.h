#pragma once

#include <QTimer>
#include <QToolButton>

// A tool button that latches when held for a second: a short press acts once and leaves it up, a
// long press acts once and leaves it down; a short press on a latched button only releases it.
class TimerDownButton : public QToolButton
{
    Q_OBJECT

public:
    explicit TimerDownButton(QWidget *parent = nullptr) : QToolButton(parent)
    {
        setCheckable(true);
        holdTimer.setSingleShot(true);
        connect(this, &QToolButton::pressed, this, &TimerDownButton::start_timer);
        connect(this, &QToolButton::released, this, &TimerDownButton::setUpDown);
    }

    QTimer holdTimer;

signals:
    void pressed2();

public slots:
    void start_timer()
    {
        if (!isChecked())
            emit pressed2();
        holdTimer.start(1000);
    }

    // Runs after the click toggled the button: the hold time alone decides the state.
    void setUpDown() { setChecked(holdTimer.remainingTime() <= 0); }
};
