#include "widgets/buttons9widget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

QImage Buttons9Widget::positionImage(int id)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(QColor(237, 228, 94));
    if (id >= 0 && id < 9) {
        QPainter painter(&image);
        painter.fillRect(QRect(3 * (id % 3), 3 * (id / 3), 6, 6), QColor(0, 128, 0));
    }
    return image;
}

Buttons9Widget::Buttons9Widget(int iconEdge, QWidget *parent) : QWidget(parent)
{
    buttonGroup = new QButtonGroup(this);
    buttonGroup->setExclusive(true);
    connect(buttonGroup, &QButtonGroup::idClicked, this, &Buttons9Widget::buttonSelectionChanged);

    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    const QSize edge(iconEdge, iconEdge);
    for (int id = 0; id < 9; ++id) {
        auto *button = new QToolButton;
        button->setCheckable(true);
        buttonGroup->addButton(button, id);
        const QImage icon = positionImage(id).scaled(edge, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        button->setIcon(QIcon(QPixmap::fromImage(icon)));
        button->setIconSize(edge);
        layout->addWidget(button, id / 3, id % 3);
    }
    setMaximumWidth(4 * iconEdge);
}
