/*
 * Builds a grid of nine checkable buttons whose icons are drawn in code, and passes a user's click
 * on as buttonSelectionChanged. An exclusive button group holds the choice, with the grid cell
 * number as the button id.
 */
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
        // Blocks are 6 wide but step by 3, so neighbours overlap and the last ends at 12: id 5 is
        // column 2, row 1, at (6, 3). An id outside 0 to 8 leaves plain yellow.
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
        // The chosen position reads at a glance: the base style marks a checked tool button
        // with little more than a faint frame.
        QImage chosen = icon.convertToFormat(QImage::Format_RGB32);
        {
            QPainter painter(&chosen);
            painter.fillRect(chosen.rect(), QColor(30, 30, 30));
            const int inset = qMax(2, iconEdge / 8);
            // Swapping red and blue turns the yellow light blue and leaves the green alone. An
            // edge of 40 gives a dark border of 5.
            painter.drawImage(chosen.rect().adjusted(inset, inset, -inset, -inset), icon.rgbSwapped());
        }
        QIcon both(QPixmap::fromImage(icon));
        both.addPixmap(QPixmap::fromImage(chosen), QIcon::Normal, QIcon::On);
        button->setIcon(both);
        button->setIconSize(edge);
        layout->addWidget(button, id / 3, id % 3);
    }
    setMaximumWidth(4 * iconEdge);
}
