#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The label cell of the EXIF panel's latitude row: the label and a button that opens the map.
class LatitudeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LatitudeWidget(QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *label = new QLabel(QStringLiteral("  ") + tr("Latitude"), this);
        button_map = new QPushButton(tr("Map"), this);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(button_map);
        connect(button_map, &QPushButton::clicked, this, &LatitudeWidget::button_map_clicked_signal);
    }
    ~LatitudeWidget() override = default;

    QPushButton *button_map = nullptr;

signals:
    void button_map_clicked_signal();
};
