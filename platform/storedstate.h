#pragma once

#include <QByteArray>

class QMainWindow;
class QSplitter;
class QWidget;

namespace storedstate {

// The widget's own restore, only for a state that passed its check; false when refused or when
// the toolkit did not take it.
bool restoreSplitter(QSplitter *splitter, const QByteArray &state);
bool restoreMainWindow(QMainWindow *window, const QByteArray &state, int version);
bool restoreGeometry(QWidget *widget, const QByteArray &geometry);

} // namespace storedstate
