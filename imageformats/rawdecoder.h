#pragma once

#include "imageformats/rawdecodeprotocol.h"

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

// The LibRaw side of the camera-raw reader. It runs only inside the helper program, so that a
// decoder crash or hang costs a "can't read", never the program.
namespace rawdecode {

struct Result
{
    Reply reply;
    QImage image;        // when a picture was asked for and could be made, unless it went to the sink
    bool inSink = false; // the rows were written into the sink `decode` was given
    // The decoder with its buffers (and its use of the device), freed with the last copy of the
    // result, so that a reply can be sent first.
    std::shared_ptr<void> decoder;
};

// Where the rows of a picture go instead of a QImage: first the room for all of them, then the
// rows in order, in bands of whole rows.
class Sink
{
public:
    virtual ~Sink() = default;
    // Room for `bytes` bytes of rows; false when there is none.
    virtual bool reserve(qint64 bytes) = 0;
    // The next `bytes` bytes of rows, after those appended before.
    virtual bool append(const uchar *data, qint64 bytes) = 0;
};

// Opens the device (seekable, readable) with LibRaw and fills in the size fields.
Result probe(QIODevice *device);

// As probe, then decodes at `wanted` (an invalid size means the picture's own): from the
// embedded preview when `wanted` is smaller than it, else, or when the preview fails, from the
// sensor data. The picture is turned and scaled here, so that only `wanted` pixels leave.
// With a sink the rows go there (32-bit RGB); a full-size picture is converted from the
// decoder's own buffer band by band through a small buffer, never as a whole second picture here.
Result decode(QIODevice *device, QSize wanted, Sink *sink = nullptr);

} // namespace rawdecode
