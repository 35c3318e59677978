#pragma once

#include "store/list_jpginfo_model.h"

#include <functional>

// The makers that let the folder list model hand out this layer's cell values: `StarRating` for
// the rating column, `CustomTypeDir` and `CustomTypeFile` as grid decorations. Registers the three
// metatypes on first use. `brokenReason` tells, for a picture without a thumbnail, why none
// could be made (empty: none failed); the cell then shows a broken-picture mark and the reason.
ListCellValueMakers gridCellValueMakers(std::function<QString(const QString &fileName)> brokenReason = {});
