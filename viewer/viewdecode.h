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
    QImage image;     // null when the file gave no picture
    QString text;     // the reader's texts, joined as the viewer shows them
    QSize stored;     // size of the file's picture, invalid when unknown
    double ratio = 1; // decoded size / stored size
    QString failure;  // for a null image: the sentence the viewer shows instead
    bool tooLarge = false; // refused for its size before any pixel was read
};

namespace viewdecode {

// The reader's text keys joined for the caption panel.
QString readerText(QImageReader &reader);

// Decodes as the viewer shows the picture, with the given reader (left without a file after).
// Touches no widget, so any thread may run it with a reader of its own.
ViewDecodeResult decode(QImageReader &reader, const ViewDecodeRequest &request,
                        Qt::TransformationMode mode = Qt::FastTransformation);

} // namespace viewdecode
