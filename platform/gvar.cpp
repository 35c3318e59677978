#include "platform/gvar.h"

#include <QStandardPaths>

namespace {
QString firstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList list = QStandardPaths::standardLocations(location);
    return list.isEmpty() ? QString() : list.first();
}
} // namespace

// Defined in one translation unit, in this order, so that their initialisation order is fixed.
const QString Gvar::AppDataLocation = firstLocation(QStandardPaths::AppDataLocation);
const QString Gvar::PicturesLocation = firstLocation(QStandardPaths::PicturesLocation);
const QString Gvar::HomeLocation = firstLocation(QStandardPaths::HomeLocation);
const QString Gvar::DesktopLocation = firstLocation(QStandardPaths::DesktopLocation);
const QString Gvar::DocumentsLocation = firstLocation(QStandardPaths::DocumentsLocation);
const QString Gvar::MusicLocation = firstLocation(QStandardPaths::MusicLocation);
