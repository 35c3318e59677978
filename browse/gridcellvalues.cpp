/*
 * Builds the functions through which the list model makes cell values wrapped in QVariant and asks
 * whether a thumbnail is held in memory.
 */
#include "browse/gridcellvalues.h"

#include "browse/customtypedir.h"
#include "browse/customtypefile.h"
#include "browse/starrating.h"
#include "browse/thumbnailheld.h"

ListCellValueMakers gridCellValueMakers(std::function<QString(const QString &fileName)> brokenReason)
{
    qRegisterMetaType<StarRating>("StarRating");
    qRegisterMetaType<CustomTypeFile>("CustomTypeFile");
    qRegisterMetaType<CustomTypeDir>("CustomTypeDir");

    ListCellValueMakers makers;
    makers.rating = [](int starCount, int maxStarCount) {
        return QVariant::fromValue(StarRating(starCount, maxStarCount));
    };
    makers.folder = [](const QString &dirName, int w, int h, int textHeight, int mode, int *skinStyle) {
        return QVariant::fromValue(CustomTypeDir(dirName, w, h, textHeight, mode, skinStyle));
    };
    // The callback is captured by value because the maker outlives this call's parameter.
    makers.file = [brokenReason](const QString &thumbPath, const QString &fileName, int w, int h,
                                 int textHeight, int mode, int *skinStyle) {
        CustomTypeFile cell(thumbPath, fileName, w, h, textHeight, mode, skinStyle);
        // The reason is asked for only without a thumbnail path, and an empty std::function would
        // throw if called. The text is copied into the cell, so a later failure shows only in a
        // newly made value.
        if (thumbPath.isEmpty() && brokenReason)
            cell.broken_reason = brokenReason(fileName);
        return QVariant::fromValue(cell);
    };
    makers.held = [](const QString &thumbPath) { return thumbnailheld::holds(thumbPath); };
    return makers;
}
