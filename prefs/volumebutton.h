/*
 * Declares a button that keeps no volume of its own: the slider holds it, and volumeChanged
 * follows the slider, so setting the present value again emits nothing.
 */
#pragma once

#include <QToolButton>

class QLabel;
class QMenu;
class QSlider;

// A tool button whose menu is a volume slider.
class VolumeButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)

public:
    explicit VolumeButton(QWidget *parent = nullptr);
    ~VolumeButton() override;

    int volume() const;

    QMenu *menu = nullptr;
    QLabel *label = nullptr;
    QSlider *slider = nullptr;

public slots:
    void increaseVolume();
    void descreaseVolume();
    void setVolume(int volume);

signals:
    void volumeChanged(int volume);
};
