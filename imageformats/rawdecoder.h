#pragma once

#include "imageformats/rawdecodeprotocol.h"

#include <QImage>
#include <QSize>

#include <functional>

class QIODevice;

// The LibRaw side of the camera-raw reader. It runs only inside the helper program, so that a
// decoder crash or hang costs a "can't read", never the program.
namespace rawdecode {

struct Result
{
    Reply reply;
    QImage image; // when a picture was asked for and could be made, unless it went to the sink
    bool inSink = false; // the rows were written into the memory `decode` was given
};

// Memory for `bytes` bytes of rows, or null; the rows stay there after decode returns.
using Sink = std::function<uchar *(qint64 bytes)>;

// Opens the device (seekable, readable) with LibRaw and fills in the size fields.
Result probe(QIODevice *device);

// As probe, then decodes at `wanted` (an invalid size means the picture's own): from the
// embedded preview when `wanted` is smaller than it, else, or when the preview fails, from the
// sensor data. The picture is turned and scaled here, so that only `wanted` pixels leave.
// With a sink the rows go there (32-bit RGB); a full-size picture is converted from the
// decoder's own buffer straight into it, without an intermediate copy.
Result decode(QIODevice *device, QSize wanted, const Sink &sink = {});

} // namespace rawdecode
