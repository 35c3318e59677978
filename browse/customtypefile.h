#pragma once

#include "widgets/brokenmark.h"

#include "browse/gridcellvalue.h"

#include <QFont>
#include <QMetaType>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// What the folder list model hands the grid's delegate for a picture: its thumbnail when one
// exists, else an empty box, or a broken-picture mark and the reason when none could be made.
class CustomTypeFile : public GridCellValue
{
public:
    CustomTypeFile() = default;
    CustomTypeFile(const QString &thumbPath, const QString &fileName, int boxWidth, int boxHeight,
                   int textHeight, int transformationMode, int *skinStyle);

    // Thumbnail (or the broken mark), caption and, unless selected, the skin-coloured frame.
    void paint(QPainter *painter, const QRect &rect, bool selected) const;

    // Baseline point of the caption.
    static QPoint captionBaseline(const QRect &rect, int textHeight);
    // Where the broken mark and its reason are drawn: the thumbnail box above the caption.
    static QRect markRect(const QRect &rect, int boxWidth, int boxHeight, int textHeight);

    bool isBroken() const { return !broken_reason.isEmpty(); }
    // The few words the broken mark shows for the reason.
    QString shownReason() const;
    // Where, in what type and how the broken mark's words are laid out in the mark's box.
    static QRect reasonRect(const QRect &box);
    static QFont reasonFont(const QFont &base);
    static constexpr int ReasonFlags = brokenmark::ReasonFlags;

    QString thumb_path;    // empty while the thumbnail does not exist
    QString broken_reason; // why no thumbnail could be made; empty when none failed
};

Q_DECLARE_METATYPE(CustomTypeFile)
