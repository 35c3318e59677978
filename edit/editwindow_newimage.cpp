/*
 * Asks for a canvas size and colour, then replaces the picture once the size is accepted and
 * unsaved changes are dealt with.
 */
#include "edit/editwindow.h"
#include "edit/inputnewdlg.h"

#include <QMessageBox>

void EditWindow::newImage()
{
    InputNewDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QSize size = dialog.canvasSize();
    if (!dialog.sizeAcceptable())
        return;
    // Widening to 64 bits before multiplying avoids int overflow: 50000 x 50000 is 2,500,000,000,
    // more than an int holds.
    if (qint64(size.width()) * size.height() > PixelBudget) {
        QMessageBox::warning(
            this, tr("Failed"),
            tr("A canvas of %1 x %2 pixels is too large.").arg(size.width()).arg(size.height()));
        return;
    }
    // A new canvas replaces the picture as closing would: unsaved changes are asked about first.
    if (!askToSave())
        return;
    setNewImage(size, dialog.current_color);
    if (current_image.size() != size)
        QMessageBox::warning(
            this, tr("Failed"),
            tr("A canvas of %1 x %2 pixels could not be made.").arg(size.width()).arg(size.height()));
}
