/*
 * Compares the parsed scheme in lower case, so a relative link, having none, is refused.
 */
#include "platform/links.h"

namespace links {

bool openable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

} // namespace links
