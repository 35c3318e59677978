#pragma once

#include "browse/gridcellvalue.h"

#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// What the folder list model hands the grid's delegate for a sub-folder entry.
class CustomTypeDir : public GridCellValue
{
public:
    CustomTypeDir() = default;
    CustomTypeDir(const QString &dirName, int boxWidth, int boxHeight, int textHeight, int transformationMode,
                  int *skinStyle);

    // Folder picture, caption and, unless selected, the skin-coloured frame.
    void paint(QPainter *painter, const QRect &rect, bool selected) const;

    // Where the folder name is centred.
    static QRect captionRect(const QRect &rect, int textHeight);
};

Q_DECLARE_METATYPE(CustomTypeDir)
