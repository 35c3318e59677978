#pragma once

#include "store/jpginfo.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class QImageReader;

// The parts of a batch conversion that need no dialog: output names, output folders, loading a
// picture as its record shows it, and encoding into memory. Apart from encodePdf() (a printer)
// everything here is safe to run off the GUI thread.
namespace convertengine {

// The image writer's format names, sorted as the writer gives them.
QStringList writerFormats();

// The first free "<base>_<n>.<suffix>" beside `path` (n from 1), a trailing "_<digits>" of the base
// replaced rather than extended: img_12.png gives img_1.png, img_2.png, ...
QString numberedPath(const QString &path);

// The output folder of a source folder: out, plus the source's path below cur when it lies below
// cur. Both are compared cleaned; cur "/" covers every absolute folder.
QString outputFolder(const QString &srcFolder, const QString &cur, const QString &out);

struct WriteOptions
{
    QString suffix; // output type: a writer format or "pdf", as the type combo's item data holds it
    int pixelFormat = QImage::Format_RGB32;
    int quality = 91; // JPEG and WebP
    bool progressive = false;
    bool optimized = true;
    int pngCompression = 0; // 0 to 9
    bool tiffCompression = false;
    int dpi = 0; // the resolution the file states, in dots per inch; 0 keeps the picture's own
};

// What the image writer is told for these options; -1 leaves the writer's default.
struct WriterSettings
{
    int quality = -1;
    int compression = -1;
    bool progressive = false;
    bool optimized = false;
};
WriterSettings writerSettings(const WriteOptions &options);

// A 32-bit copy to work on: ARGB32 when the picture has an alpha channel, else RGB32, so that
// grey and palette pictures take transforms and captions alike.
QImage to32bit(const QImage &image);

// The size to ask a reader for when a picture of `stored` size is wanted at `target`, read anew
// from its file and then resampled to `target`. For JPEG, the smallest of libjpeg's m/8 decodes
// that keeps at least kLoadMargin times the target on both sides, so that the resample still does
// part of the reduction: the DCT shrink alone passes its blocks' edges and detail up to its own
// limit, and shrunk on load right down to the target the picture comes out harsher and larger
// to store than one filtered from the whole. The size is one for which Qt's reader hands over
// libjpeg's output as decoded instead of scaling it once more; an invalid size (the whole
// picture) when no m/8 below 8/8 fits. For the other readers that decode at a reduced size, the
// target itself; for readers that build the whole picture anyway, an invalid size.
constexpr double kLoadMargin = 1.25;
QSize jpegDecodeSize(const QSize &stored, const QSize &target, double margin = kLoadMargin);
QSize decodeSizeFor(QImageReader &reader, const QSize &stored, const QSize &target);

// The record a picture is converted by: an untouched record takes the turn the file's Exif
// orientation asks for, as the viewer's auto-rotation gives it, so that a camera's portrait stays
// a portrait; a record the user turned or mirrored is kept as it is.
JpgInfo shownRecord(const QString &path, const JpgInfo &record);

// Reads the whole picture (no automatic Exif turning), turned and mirrored by the record, as a
// 32-bit picture. *storedSize gets the size as stored, *texts the reader's text keys. A null
// result with *error set when the file cannot be read or is larger than the pixel budget.
// The size as stored and the reader's text keys, without decoding the picture; false when the
// file gives no size.
bool readHeader(const QString &path, QSize *storedSize, QMap<QString, QString> *texts);

// With a buffer, the picture is decoded into it when its size and format allow (the buffer must
// not be shared then), which spares a fresh allocation for every picture of a run.
QImage loadPicture(const QString &path, const JpgInfo &record, QSize *storedSize,
                   QMap<QString, QString> *texts, QString *error, QImage *buffer = nullptr);

// Makes the picture state `dpi` dots per inch (as its writers and painters take it).
void setDpi(QImage &image, int dpi);

// The finished picture in the pixel format of the options with the texts set, encoded by suffix.
// Empty with *error set when the writer refuses.
QByteArray encodeImage(const QImage &image, const QMap<QString, QString> &texts, const WriteOptions &options,
                       QString *error);

// One picture of a run after everything but its naming and writing: the encoded output (or for a
// PDF the finished picture, since the printer works on the GUI thread only) and its record.
struct Rendered
{
    bool ok = false;
    QString reason;   // why it failed, where more is known than "unreadable or not written"
    QByteArray bytes; // the output file's bytes; empty for a PDF
    QImage page;      // the picture of a PDF page, in the output's pixel format
    JpgInfo record;   // the output's record; its file name is set when the name is known
};

// A one-page PDF whose page is the picture at `dpi` pixels per inch, filled by it. GUI thread only.
QByteArray encodePdf(const QImage &image, int dpi, QString *error);

// Puts the Exif segment (data after "Exif" and its length bytes) behind the SOI of an encoded
// JPEG, dropping any the encoder wrote; fitted to the written picture as exifsegment::carryOver says.
bool addExif(QByteArray &jpeg, QByteArray exifData, const char length[2], bool turned, bool changed,
             const QSize &size);

} // namespace convertengine
