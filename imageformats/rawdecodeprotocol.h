#pragma once

#include <QtGlobal>

// What the camera-raw helper program (vemlarix-rawdecode) hands back to the reader in the
// program: one reply, the header and then `dataSize` bytes, on its standard output or in a new
// file when REPLY-FILE is given.
//
//   vemlarix-rawdecode info  PATH|- [REPLY-FILE]
//   vemlarix-rawdecode read  PATH|- WIDTH HEIGHT [REPLY-FILE]   (-1 -1: the picture's own size)
//
// "-" reads the file's bytes from standard input.
//
//   vemlarix-rawdecode serve [SOCKET-FD]
//
// stays running and answers one Request after another from standard input, each with a Reply
// (and its rows) on standard output, until its input closes. Given the inherited end of a Unix
// socket, a request that sets `shared` gets its rows in a sealed memory file instead, whose
// descriptor follows the reply over the socket: the pixels cross without a copy.
namespace rawdecode {

constexpr quint32 Magic = 0x56524431; // "VRD1"

// Pictures with more pixels than this are refused.
constexpr qint64 MaxPixels = qint64(1) << 29;

enum PictureType : qint32 { NoPicture = 0, Bitmap = 1 };

struct Reply
{
    quint32 magic = Magic;
    qint32 opened = 0; // LibRaw took the file and its size is within the budget
    qint32 width = -1; // the picture's size, turned as the decoder turns it
    qint32 height = -1;
    qint32 thumbWidth = 0; // the embedded preview's size as the file states it
    qint32 thumbHeight = 0;
    qint32 flip = 0;         // LibRaw's orientation code
    qint32 type = NoPicture; // Bitmap: the picture's rows follow
    qint32 pictureWidth = 0;
    qint32 pictureHeight = 0;
    qint32 format = 0; // QImage::Format of the rows, one without a colour table
    qint32 bytesPerLine = 0;
    qint32 shared = 0; // the rows are in a memory file sent over the socket, not on the pipe
    qint32 reserved = 0;
    qint64 dataSize = 0; // bytesPerLine times the height
};

enum Operation : qint32 { Probe = 0, Decode = 1 };

// A request to the serving helper: the header, then `pathSize` bytes of a file name, or, when
// that is 0, `dataSize` bytes of the file itself.
struct Request
{
    quint32 magic = Magic;
    qint32 operation = Probe;
    qint32 width = -1; // Decode: the wanted size, -1 -1 for the picture's own
    qint32 height = -1;
    qint32 pathSize = 0;
    qint32 shared = 0; // the rows may come in a memory file (serving with a socket only)
    qint64 dataSize = 0;
};

// Longest file name and largest file handed over in a request.
constexpr qint32 MaxPathSize = 1 << 16;
constexpr qint64 MaxDataSize = qint64(1) << 31;

} // namespace rawdecode
