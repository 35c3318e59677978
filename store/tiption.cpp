#include "store/tiption.h"

#include <QDataStream>

Tiption::Tiption(const QString &caption, const QString &textt, const QString &link, const QPoint &pos,
                 const QFont &font, const QColor &color, quint8 alpha, qint16 reserved16)
    : caption(caption), textt(textt), link(link), pos(pos), font(font), color(color), alpha(alpha),
      reserved16(reserved16)
{
}

QDataStream &operator<<(QDataStream &out, const Tiption &t)
{
    out << t.caption << t.textt << t.link << t.pos << t.font << t.color << t.alpha << t.reserved16;
    return out;
}

QDataStream &operator>>(QDataStream &in, Tiption &t)
{
    in >> t.caption >> t.textt >> t.link >> t.pos >> t.font >> t.color >> t.alpha >> t.reserved16;
    // The colour reader takes the colour-type byte as it stands; an unknown type would reach QColor's
    // conversions later, so a damaged colour becomes the invalid one.
    switch (t.color.spec()) {
    case QColor::Invalid:
    case QColor::Rgb:
    case QColor::Hsv:
    case QColor::Cmyk:
    case QColor::Hsl:
    case QColor::ExtendedRgb:
        break;
    default:
        t.color = QColor();
    }
    return in;
}
