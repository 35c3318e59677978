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

// As saveFile, for files in folders others may plant names in: refuses, writing nothing, when the
// path is anything but a regular file or missing (QSaveFile would write through a link).
bool saveRegularFile(const QString &path, const std::function<bool(QIODevice &)> &write,
                     QString *error = nullptr);

// Whether the path names nothing, or a regular file that is no link.
bool isPlainTarget(const QString &path);

} // namespace platform
