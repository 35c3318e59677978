/*
 * Puts a slider and a number into the popup menu of a tool button. The slider holds the volume:
 * the setter and the step slots move it, and its valueChanged signal updates the label and is
 * passed on as volumeChanged.
 */
#include "prefs/volumebutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStyle>
#include <QWidgetAction>

VolumeButton::VolumeButton(QWidget *parent) : QToolButton(parent)
{
    QIcon icon(QStringLiteral(":/icons/speaker.png"));
    setIcon(icon.availableSizes().isEmpty() ? style()->standardIcon(QStyle::SP_MediaVolume) : icon);
    setIconSize(QSize(32, 32));
    setPopupMode(QToolButton::InstantPopup);

    auto *popup = new QWidget(this);
    slider = new QSlider(Qt::Horizontal, popup);
    slider->setRange(0, 100);
    label = new QLabel(popup);
    label->setAlignment(Qt::AlignCenter);
    label->setNum(100);
    // Measured while the label reads 100, the widest value, so that the slider does not shift as
    // the digits change.
    label->setMinimumWidth(label->sizeHint().width());
    auto *layout = new QHBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(slider);
    layout->addWidget(label);
    connect(slider, &QSlider::valueChanged, this, &VolumeButton::volumeChanged);
    connect(slider, &QSlider::valueChanged, label, QOverload<int>::of(&QLabel::setNum));

    menu = new QMenu(this);
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(popup);
    menu->addAction(action);
    setMenu(menu);
}

VolumeButton::~VolumeButton() = default;

int VolumeButton::volume() const
{
    return slider->value();
}

void VolumeButton::increaseVolume()
{
    // Moves by the slider's page step and stops at the ends of the range 0 to 100.
    slider->triggerAction(QSlider::SliderPageStepAdd);
}

void VolumeButton::descreaseVolume()
{
    slider->triggerAction(QSlider::SliderPageStepSub);
}

void VolumeButton::setVolume(int volume)
{
    slider->setValue(volume);
}
