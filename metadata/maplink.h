#pragma once

#include <QString>
#include <QUrl>

// Links that show a GPS position in a public web map, opened in the desktop's browser.
namespace maplink {

// The map service used when the setting is absent or unusable.
QString default_base();
// The base address (scheme and host) from the main settings, key "map_base_address_SE".
QString base_address();

// base + "/maps/place/<position>/@<position>,<zoom>z". The position text is percent-encoded, so
// that whatever a place file holds stays inside its path segment. A base that is not an http or
// https address with a host is replaced by default_base().
QUrl place_link(const QString &position, int zoom, const QString &base = base_address());

// Hands an http or https link to the desktop; anything else is refused.
bool open_link(const QUrl &url);

} // namespace maplink
