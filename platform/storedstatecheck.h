#pragma once

#include <QByteArray>

// Layout states the toolkit saved and a settings file kept, and the values a settings file keeps
// in the toolkit's own stream format. Qt 5.15 believes the counts inside
// them (a splitter's size list is reserved whole, a dock area's item count drives its loops, a
// dock position indexes an array), so a damaged file could stop every start. Each state is walked
// here against its own length first; one that does not hold together is not handed on, and the
// widget keeps its default layout.
namespace storedstate {

// QSplitter::saveState.
bool isSplitterState(const QByteArray &state);
// QMainWindow::saveState with the given version: dock areas, floating tab groups, tool bars.
bool isMainWindowState(const QByteArray &state, int version);
// QWidget::saveGeometry.
bool isGeometry(const QByteArray &geometry);
// A value a settings file keeps as "@Variant(...)": a QVariant streamed at version 4.0. Qt's
// settings parser reads every value of a section at its first use and reserves the counts of the
// lists inside, so one that claims more elements than its bytes hold stops the program. False for
// such a value, and for a kind our settings files never keep (see the walk for the list).
bool isSettingsVariant(const QByteArray &bytes);

} // namespace storedstate
