#pragma once

#include <QProxyStyle>

// The program's style: the base style, with a group box's frame drawn here. The base style
// paints that frame from a picture inside the widgets library, which it reads through the image
// plugins at the first paint.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    // A new program style over the named base style; null when there is no such style.
    static ProgramStyle *create(const QString &baseStyle);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
