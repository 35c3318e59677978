#pragma once

#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// What the folder list model hands the grid's delegate for a sub-folder entry.
class CustomTypeDir
{
public:
    CustomTypeDir() = default;
    CustomTypeDir(const QString &dirName, int boxWidth, int boxHeight, int textHeight, int transformationMode,
                  int *skinStyle);

    // Folder picture, caption and, unless selected, the skin-coloured frame.
    void paint(QPainter *painter, const QRect &rect, bool selected) const;
    QSize sizeHint() const { return cell_size; }

    // Where the folder name is centred.
    static QRect captionRect(const QRect &rect, int textHeight);

    int text_height = 0;
    int thumb_width = -1;
    int thumb_height = -1;
    QString file_name;
    QSize cell_size;
    int transformation_mode = 0;
    int *skin_style = nullptr; // the main window's, read at every paint
    int margin = 6;            // pen width of the selection frame
};

Q_DECLARE_METATYPE(CustomTypeDir)
