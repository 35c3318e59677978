#include "viewer/captionlink.h"

#include "platform/links.h"

#include <QDesktopServices>

namespace captionlink {

QUrl openableUrl(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return QUrl();
    // The scheme is decided on what the link would really open, with the user-input fallback
    // ("example.com" is a web address) only for links that name no scheme at all.
    QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(text);
    return links::openable(url) ? url : QUrl();
}

bool open(const QString &link)
{
    const QUrl url = openableUrl(link);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

} // namespace captionlink
