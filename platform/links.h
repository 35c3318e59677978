#pragma once

#include <QUrl>

// Links in captions and notices come from files and servers anyone may have written: only web
// and mail links are ever handed to the desktop.
namespace links {

// Whether the link is valid and http, https or mailto.
bool openable(const QUrl &url);

} // namespace links
