#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace platform {

// Rewrites a file atomically: `write` fills a temporary file beside it, which replaces the old
// file (keeping its permissions) only after a complete, flushed write. On failure the old file
// stays whole and false is returned. `write` returns false to cancel.
bool saveFile(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error = nullptr);

bool saveFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
