#pragma once

#include "store/list_jpginfo_model.h"

// The makers that let the folder list model hand out this layer's cell values: `StarRating` for
// the rating column, `CustomTypeDir` and `CustomTypeFile` as grid decorations. Registers the three
// metatypes on first use.
ListCellValueMakers gridCellValueMakers();
