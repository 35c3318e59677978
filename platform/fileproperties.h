#pragma once

#include <QPair>
#include <QString>
#include <QVector>

class QWidget;

namespace platform {

// One label and its value, as the properties dialog shows them.
using PropertyRows = QVector<QPair<QString, QString>>;

// The rows of the properties dialog: name, folder, size (a folder's entry counts instead), type,
// created, modified and accessed times, owner, permissions and, for pictures, the picture size.
// Reads only the file's header. Empty when the path does not exist.
PropertyRows filePropertyRows(const QString &path);

// Shows a dialog with a file's or folder's properties (filePropertyRows()). The dialog is not
// modal and deletes itself when closed. Returns false when the path does not exist.
bool showFileProperties(const QString &path, QWidget *parent = nullptr);

} // namespace platform
