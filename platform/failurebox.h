#pragma once

#include "platform/failurereason.h"

#include <QMessageBox>
#include <QString>

class QFontMetrics;
class QWidget;

// How every "could not" of the program reaches the user: the program's message, the system's
// reason, long paths elided in the middle so that the box stays within the screen, and the
// whole text in the box's details.
namespace platform {

// `text` with every word wider than `width` pixels (a long path: it has no space to wrap at)
// elided in the middle, so that it keeps its start and its file name. Sentences are left to
// wrap.
QString elideLongWords(const QString &text, const QFontMetrics &metrics, int width);

// The widest word a message box shows on the screen of `parent` (or the primary screen): the
// widest text a message box can show without growing past the screen.
int messageLineWidth(const QWidget *parent);

// Fits a box made by the caller (buttons, icon and text set) to the screen: words too wide are
// elided and the full text goes to the details, after any details already there.
void fitToScreen(QMessageBox *box);

// A warning box with the title, the text fitted to the screen and the details.
void showFailure(QWidget *parent, const QString &title, const QString &text,
                 const QString &details = QString());

} // namespace platform
