#pragma once

#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// What the folder list model hands the grid's delegate for a picture whose thumbnail exists.
class CustomTypeFile
{
public:
    CustomTypeFile() = default;
    CustomTypeFile(const QString &thumbPath, const QString &fileName, int boxWidth, int boxHeight,
                   int textHeight, int transformationMode, int *skinStyle);

    // Thumbnail, caption and, unless selected, the skin-coloured frame.
    void paint(QPainter *painter, const QRect &rect, bool selected) const;
    QSize sizeHint() const { return cell_size; }

    // Baseline point of the caption.
    static QPoint captionBaseline(const QRect &rect, int textHeight);

    int text_height = 0;
    int thumb_width = -1;
    int thumb_height = -1;
    QString thumb_path;
    QString file_name;
    QSize cell_size;
    int transformation_mode = 0;
    int *skin_style = nullptr; // the main window's, read at every paint
    int margin = 6;            // pen width of the selection frame
};

Q_DECLARE_METATYPE(CustomTypeFile)
