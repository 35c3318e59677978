#include "platform/appicons.h"

#include <QString>

namespace {
void ensureFallbackTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without a desktop session Qt only knows "hicolor", which holds no action icons.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}
} // namespace

namespace AppIcons {

QIcon own(const char *ownSvg)
{
    return QIcon(QStringLiteral(":/icons/") + QLatin1String(ownSvg) + QStringLiteral(".svg"));
}

QIcon themed(const char *freedesktopName, const char *ownSvg)
{
    ensureFallbackTheme();
    const QIcon fallback = ownSvg ? own(ownSvg) : QIcon();
    return QIcon::fromTheme(QLatin1String(freedesktopName), fallback);
}

} // namespace AppIcons
