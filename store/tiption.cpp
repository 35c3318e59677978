#include "store/tiption.h"

#include <QDataStream>
#include <QIODevice>

Tiption::Tiption(const QString &caption, const QString &textt, const QString &link, const QPoint &pos,
                 const QFont &font, const QColor &color, quint8 alpha, qint16 reserved16)
    : caption(caption), textt(textt), link(link), pos(pos), font(font), color(color), alpha(alpha),
      reserved16(reserved16)
{
}

namespace {

void readQFont(QDataStream &in, QFont &font)
{
    in >> font;
}

} // namespace

Tiption::FontReader Tiption::fontReader = readQFont;

QDataStream &operator<<(QDataStream &out, const Tiption &t)
{
    out << t.caption << t.textt << t.link << t.pos << t.font << t.color << t.alpha << t.reserved16;
    return out;
}

QDataStream &operator>>(QDataStream &in, Tiption &t)
{
    in >> t.caption >> t.textt >> t.link >> t.pos;
    Tiption::fontReader(in, t.font);
    // A colour starts with the byte that names its type, which the colour reader takes as it stands;
    // an unknown type would reach QColor's conversions later, so such a colour becomes the invalid one.
    const QByteArray peeked = in.device() ? in.device()->peek(1) : QByteArray();
    in >> t.color >> t.alpha >> t.reserved16;
    const int type = peeked.size() == 1 ? int(qint8(peeked.at(0))) : int(QColor::Invalid);
    if (type < QColor::Invalid || type > QColor::ExtendedRgb)
        t.color = QColor();
    return in;
}
