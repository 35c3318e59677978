#pragma once

#include "viewer/zoommath.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QTransform>

class QImageReader;

// Everything a viewer decode depends on, taken on the GUI thread so that the decode itself can run
// anywhere. Two equal requests give the same picture.
struct ViewDecodeRequest
{
    QString path;
    bool fit = true;            // fit view: decode at the fit ratio; else whole, within the budget
    zoommath::FitInput fitting; // widget, rotation, mode and switches; `stored` is read from the file
    QTransform transform;       // the record's turn and flips

    bool operator==(const ViewDecodeRequest &o) const;
    bool operator!=(const ViewDecodeRequest &o) const { return !(*this == o); }
};

struct ViewDecodeResult
{
    QImage image;          // null when the file gave no picture
    QString text;          // the reader's texts, joined as the viewer shows them
    QSize stored;          // size of the file's picture, invalid when unknown
    double ratio = 1;      // decoded size / stored size
    QString failure;       // for a null image: the sentence the viewer shows instead
    bool tooLarge = false; // refused for its size before any pixel was read
    bool cutShort = false; // the file ends before the picture does: the rest is filled in
};

namespace viewdecode {

// The reader's text keys joined for the caption panel, each text cut to its first
// kTextLimit characters: a few kilobytes of file may expand to megabytes of text.
constexpr int kTextLimit = 4096;
QString readerText(QImageReader &reader);

// A JPEG file that ends before its picture does (cut short in a copy or a download).
bool endsEarly(const QString &path);

// Decodes as the viewer shows the picture, with the given reader (left without a file after).
// Touches no widget, so any thread may run it with a reader of its own.
ViewDecodeResult decode(QImageReader &reader, const ViewDecodeRequest &request,
                        Qt::TransformationMode mode = Qt::FastTransformation);

} // namespace viewdecode
