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

QIcon own(const char *ownName)
{
    const QString name = QLatin1String(ownName);
    return QIcon(QStringLiteral(":/icons/") + name +
                 (name.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".svg")));
}

QIcon themed(const char *freedesktopName, const char *ownName)
{
    ensureFallbackTheme();
    return QIcon::fromTheme(QLatin1String(freedesktopName), own(ownName));
}

} // namespace AppIcons
