#pragma once

#include <QString>

// The user's standard folders, taken once during static initialisation, before main() runs and
// before the application names are set: AppDataLocation is therefore the per-user data root,
// without organisation or application sub-folders.
namespace Gvar {
extern const QString AppDataLocation;
extern const QString PicturesLocation;
extern const QString HomeLocation;
extern const QString DesktopLocation;
extern const QString DocumentsLocation;
extern const QString MusicLocation;
} // namespace Gvar
