/*
 * Builds web map links for a position and opens them in the desktop's browser. place_link() falls
 * back to the default service when the configured base is unusable, and open_link() tests its link
 * again, as it accepts any QUrl.
 */
#include "metadata/maplink.h"

#include <QDesktopServices>
#include <QSettings>

namespace maplink {

namespace {

bool is_web(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

QString default_base()
{
    return QStringLiteral("https://www.google.com");
}

QString base_address()
{
    const QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva"));
    return settings.value(QStringLiteral("map_base_address_SE"), default_base()).toString();
}

QUrl place_link(const QString &position, int zoom, const QString &base)
{
    QUrl url(base.trimmed(), QUrl::StrictMode);
    if (!is_web(url))
        url = QUrl(default_base());
    url.setQuery(QString());
    url.setFragment(QString());
    // Commas, dots and signs stay readable, while a slash becomes %2F and cannot start a new path
    // segment.
    const QByteArray p = QUrl::toPercentEncoding(position, ",.-+");
    QString prefix = url.path(QUrl::FullyEncoded);
    // Without this, a base ending in a slash would give "//maps".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    // Position "60.2,24.9" with zoom 8 gives "/maps/place/60.2,24.9/@60.2,24.9,8z". TolerantMode
    // keeps the percent codes as they are; the default mode would encode their % signs again.
    url.setPath(prefix + QLatin1String("/maps/place/") + QLatin1String(p) + QLatin1String("/@") +
                    QLatin1String(p) + QLatin1Char(',') + QString::number(zoom) + QLatin1Char('z'),
                QUrl::TolerantMode);
    return url;
}

bool open_link(const QUrl &url)
{
    if (!is_web(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace maplink
