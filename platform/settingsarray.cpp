/*
 * Walks a settings array by index, checking each entry for the key before the callback runs, and
 * closes the array before returning the count.
 */
#include "platform/settingsarray.h"

#include <QSettings>

namespace settingsarray {

int read(QSettings &settings, const QString &array, const QString &key, int cap,
         const std::function<void()> &entry)
{
    const int stored = qMin(settings.beginReadArray(array), cap);
    int n = 0;
    for (; n < stored; ++n) {
        settings.setArrayIndex(n);
        if (!settings.contains(key))
            break;
        entry();
    }
    settings.endArray();
    return n;
}

} // namespace settingsarray
