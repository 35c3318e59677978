/*
 * Hands saved layout bytes to a widget only after the matching check has walked them; on refusal
 * the widget is left untouched and the caller gets false.
 */
#include "platform/storedstate.h"

#include "platform/logging.h"
#include "platform/storedstatecheck.h"

#include <QMainWindow>
#include <QSplitter>

namespace storedstate {

namespace {

bool refused(const char *what, const QByteArray &state)
{
    // An absent key gives an empty state: the default layout, nothing to report.
    if (!state.isEmpty())
        qCDebug(lcPlatform) << "stored" << what << "refused," << state.size() << "bytes";
    // Constant false, so that a restore can log and leave in one return statement.
    return false;
}

} // namespace

bool restoreSplitter(QSplitter *splitter, const QByteArray &state)
{
    if (!isSplitterState(state))
        return refused("splitter state", state);
    return splitter->restoreState(state);
}

bool restoreMainWindow(QMainWindow *window, const QByteArray &state, int version)
{
    // A state saved under another version number is refused here too: the number stored in it must
    // equal version.
    if (!isMainWindowState(state, version))
        return refused("window state", state);
    return window->restoreState(state, version);
}

bool restoreGeometry(QWidget *widget, const QByteArray &geometry)
{
    if (!isGeometry(geometry))
        return refused("geometry", geometry);
    return widget->restoreGeometry(geometry);
}

} // namespace storedstate
