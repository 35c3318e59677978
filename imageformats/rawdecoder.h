#pragma once

#include "imageformats/rawdecodeprotocol.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The LibRaw side of the camera-raw reader. It runs only inside the helper program, so that a
// decoder crash or hang costs a "can't read", never the program.
namespace rawdecode {

struct Result
{
    Reply reply;
    QImage image; // when a picture was asked for and could be made
};

// Opens the device (seekable, readable) with LibRaw and fills in the size fields.
Result probe(QIODevice *device);

// As probe, then decodes at `wanted` (an invalid size means the picture's own): from the
// embedded preview when `wanted` is smaller than it, else, or when the preview fails, from the
// sensor data. The picture is turned and scaled here, so that only `wanted` pixels leave.
Result decode(QIODevice *device, QSize wanted);

} // namespace rawdecode
