#pragma once

#include <QString>
#include <QUrl>

// Caption links come from information files anyone may have written: only web and mail links
// are ever opened.
namespace captionlink {

// The URL to open for a caption's link (parsed in tolerant mode), or an empty URL when the link
// is empty or not http, https or mailto.
QUrl openableUrl(const QString &link);

// Opens the link with the desktop services when openableUrl allows it; returns whether it did.
bool open(const QString &link);

} // namespace captionlink
