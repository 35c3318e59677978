#pragma once

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

// The views' style under every skin: the application style with an orange drop indicator, which
// stands out on both the light and the grey backgrounds.
class BWskinStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    ~BWskinStyle() override = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override
    {
        if (element == QStyle::PE_IndicatorItemViewItemDrop) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(QBrush(QColor(QStringLiteral("#ff5500"))), 5));
            painter->drawRect(option->rect);
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};
