#pragma once

#include <QString>

class QWidget;

namespace platform {

// Shows a dialog with a file's or folder's properties: name, folder, size, type, times, owner,
// permissions and, for pictures, the picture size. Returns false when the path does not exist.
bool showFileProperties(const QString &path, QWidget *parent = nullptr);

} // namespace platform
