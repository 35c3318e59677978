// Imports the program's own image readers, which are linked in as static Qt plugins.
#include <QtPlugin>
