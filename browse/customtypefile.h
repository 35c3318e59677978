#pragma once

#include "browse/gridcellvalue.h"

#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// What the folder list model hands the grid's delegate for a picture whose thumbnail exists.
class CustomTypeFile : public GridCellValue
{
public:
    CustomTypeFile() = default;
    CustomTypeFile(const QString &thumbPath, const QString &fileName, int boxWidth, int boxHeight,
                   int textHeight, int transformationMode, int *skinStyle);

    // Thumbnail, caption and, unless selected, the skin-coloured frame.
    void paint(QPainter *painter, const QRect &rect, bool selected) const;

    // Baseline point of the caption.
    static QPoint captionBaseline(const QRect &rect, int textHeight);

    QString thumb_path;
};

Q_DECLARE_METATYPE(CustomTypeFile)
