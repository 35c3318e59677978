#pragma once

#include "imageformats/rawimageiohandler.h"

#include <QFile>

namespace testsupport {

// The build tree's programs run away from the camera-raw helper: they name it in
// VEMLARIX_TEST_RAWDECODE (the shared CTest function sets it), read at each look-up so that a
// test may point it elsewhere. Only tests and benchmarks include this; the program never reads it.
inline void useBuildTreeRawHelper()
{
    RawImageIOHandler::setBuildTreeHelper([] { return QFile::decodeName(qgetenv("VEMLARIX_TEST_RAWDECODE")); });
}

} // namespace testsupport
