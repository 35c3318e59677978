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
    qint64 dataSize = 0; // bytesPerLine times the height
};

} // namespace rawdecode
