// Imports the program's own image readers, which are linked in as static Qt plugins.
#include <QtPlugin>

Q_IMPORT_PLUGIN(PsdImageIOPlugin)
Q_IMPORT_PLUGIN(RawImageIOPlugin)
