#pragma once

#include <QSize>
#include <QString>

// What picture and folder cells have in common: the box, the caption and how to draw them.
class GridCellValue
{
public:
    GridCellValue() = default;
    GridCellValue(const QString &caption, int boxWidth, int boxHeight, int textHeight, int transformationMode,
                  int *skinStyle)
        : text_height(textHeight), thumb_width(boxWidth), thumb_height(boxHeight), file_name(caption),
          cell_size(boxWidth + 12, boxHeight + textHeight + 12), transformation_mode(transformationMode),
          skin_style(skinStyle)
    {
    }

    QSize sizeHint() const { return cell_size; }
    int skinStyle() const { return skin_style ? *skin_style : 0; }

    int text_height = 0;
    int thumb_width = -1;
    int thumb_height = -1;
    QString file_name; // the caption
    QSize cell_size;   // the box with a 6-pixel margin all round and the caption
    int transformation_mode = 0;
    int *skin_style = nullptr; // the main window's, read at every paint
    int margin = 6;            // pen width of the selection frame
};
