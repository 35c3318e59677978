// Imports the program's own image readers, which are linked in as static Qt plugins, and makes
// their objects as soon as the application object exists, on its thread: Qt would make each on
// its first use, from whichever worker reads such a file first, without a lock.
#include "imageformats/pictureformats.h"

#include <QCoreApplication>
#include <QtPlugin>

Q_IMPORT_PLUGIN(PsdImageIOPlugin)
Q_IMPORT_PLUGIN(RawImageIOPlugin)

namespace {
void createReadersAtStart()
{
    pictureformats::createReaders();
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(createReadersAtStart)
