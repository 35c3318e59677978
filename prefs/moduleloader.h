#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

// Modules of our own that hold code with heavy libraries beneath it (sound, network), loaded the
// first time their command runs instead of before main().
namespace moduleloader {

// Where a module is looked for, in order: the installed layout (<prefix>/lib/vemlarix beside
// <prefix>/bin), a "modules" folder beside the program, then the build tree's module folder.
QStringList searchFolders();

// Loads the module (once; it stays loaded) and resolves an entry point; null with a reason in
// *error when either fails.
QFunctionPointer resolve(const char *module, const char *entry, QString *error = nullptr);

// Whether the module is loaded in this process yet.
bool isLoaded(const char *module);

} // namespace moduleloader
