// Imports the program's own icon engine for PNG icons, linked in as a static Qt plugin.
#include <QtPlugin>

Q_IMPORT_PLUGIN(PngIconEnginePlugin)
