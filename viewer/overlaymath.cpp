#include "viewer/overlaymath.h"

#include "store/richtext.h"
#include "viewer/zoommath.h"

#include <QColor>
#include <QFontInfo>
#include <QtMath>

namespace overlaymath {

double overlayScale(const ZoomState &z)
{
    if (z.fsc_mode != zoommath::ZoomView || z.record_zoom <= 0)
        return 1;
    // With antialiasing the view only scales from 100 % plus one step upwards.
    if (!z.antialiasing || z.percent_tmp > z.zoomStep + 100)
        return 100.0 / z.record_zoom;
    return 1;
}

double positionScale(const ZoomState &z)
{
    // Below 100 % with antialiasing the scene holds the picture resampled to that percent.
    if (z.fsc_mode == zoommath::ZoomView && z.antialiasing && z.percent_tmp < 100)
        return z.record_zoom / 100.0;
    return z.fv_ratio3;
}

namespace {

struct Turn
{
    float c, s, w0, h0, wd, hd;
};

Turn turnOf(int rotation, const QSize &stored)
{
    const float a = float(rotation) * 3.141592f / 180.0f;
    Turn t{float(qCos(a)), float(qSin(a)), float(stored.width()), float(stored.height()), 0, 0};
    const bool across = rotation % 180 != 0;
    t.wd = across ? t.h0 : t.w0;
    t.hd = across ? t.w0 : t.h0;
    return t;
}

} // namespace

QPointF origToDisplay(const QPointF &p, int rotation, bool hflip, bool vflip, const QSize &stored)
{
    const Turn t = turnOf(rotation, stored);
    const float dx = float(p.x()) - t.w0 / 2, dy = float(p.y()) - t.h0 / 2;
    float x = t.c * dx - t.s * dy + t.wd / 2;
    float y = t.s * dx + t.c * dy + t.hd / 2;
    if (!hflip)
        x = t.wd - x;
    if (!vflip)
        y = t.hd - y;
    return QPointF(x, y);
}

QPointF displayToOrig(const QPointF &p, int rotation, bool hflip, bool vflip, const QSize &stored)
{
    const Turn t = turnOf(rotation, stored);
    const float u = hflip ? float(p.x()) : t.wd - float(p.x());
    const float v = vflip ? float(p.y()) : t.hd - float(p.y());
    const float du = u - t.wd / 2, dv = v - t.hd / 2;
    return QPointF(t.c * du + t.s * dv + t.w0 / 2, -t.s * du + t.c * dv + t.h0 / 2);
}

QPointF starPosition(const QPointF &corner, int i, double s)
{
    return QPointF(float(corner.x() - (20.0 * i + 10) * s), float(corner.y() + 10 * s));
}

QString tiptionToolTip(const QFont &detailFont, const QString &textt, const QString &link)
{
    // The style follows the font the font system really uses for the chosen one.
    const QFontInfo f(detailFont);
    QString open, close;
    if (f.underline()) {
        open += QLatin1String("<u>");
        close += QLatin1String("</u>");
    }
    if (f.strikeOut()) {
        open += QLatin1String("<s>");
        close += QLatin1String("</s>");
    }
    if (f.weight() > 50) {
        open += QLatin1String("<b>");
        close += QLatin1String("</b>");
    }
    if (f.style() != QFont::StyleNormal) {
        open += QLatin1String("<i>");
        close += QLatin1String("</i>");
    }
    // One pass, so that a family name holding "%2" is taken as it stands.
    return QStringLiteral("<html><body style=\"font-family:'%1'; font-size:%2pt; font-weight:%3; "
                          "font-style:%4;\" >%5")
               .arg(f.family(), QString::number(f.pointSize()), QString::number(f.weight()),
                    QString::number(int(f.style())), open) +
           // The detail is rich text, the link plain; neither may make the tool tip load a file.
           richtext::withoutResources(textt) + link.toHtmlEscaped() + close + QLatin1String("</body></html>");
}

QColor highlightColor(const QColor &c)
{
    const auto shift = [](int v, int by) { return v > 127 ? v - by : v + by; };
    return QColor(shift(c.red(), 120), shift(c.green(), 16), shift(c.blue(), 120));
}

} // namespace overlaymath
