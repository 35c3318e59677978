#pragma once

#include <QString>

// The two ways a file name splits at a dot. The picture commands (rename, paste numbering,
// batch convert) split at the first dot, as "holiday" + "2018.jpg"; the type of a file is what
// follows the last dot, as "jpg" of "holiday.2018.jpg". A name without a dot is all base.
namespace fileparts {

// "holiday.2018.jpg" -> "holiday"; a name without a dot is returned whole.
QString beforeFirstDot(const QString &name);
// "holiday.2018.jpg" -> "2018.jpg"; empty without a dot.
QString afterFirstDot(const QString &name);
// "holiday.2018.jpg" -> "holiday.2018"; a name without a dot is returned whole.
QString beforeLastDot(const QString &name);
// "holiday.2018.jpg" -> "jpg"; empty without a dot.
QString afterLastDot(const QString &name);

} // namespace fileparts
