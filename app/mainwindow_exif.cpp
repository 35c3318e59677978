// The main window's side of the EXIF panel: filling it for the current viewer's picture and
// saving the comment typed into it.

#include "app/mainwindow.h"
#include "platform/logging.h"

#include "metadata/exifgroupbox.h"
#include "metadata/exifinfo.h"
#include "metadata/filetime.h"
#include "platform/fileparts.h"
#include "platform/folderwatcher.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"

#include <QApplication>
#include <QDebug>
#include <QDockWidget>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

void MainWindow::create_exif_panel()
{
    // Built by exif_panel() when its dock first comes to the front.
}

ExifGroupBox *MainWindow::exif_panel()
{
    if (!exifGroupBox) {
        exifGroupBox = new ExifGroupBox(exifInfo, this);
        connect(exifGroupBox, &ExifGroupBox::pushButton_save_clicked_signal, this,
                &MainWindow::save_current_text);
        if (dock_exif)
            dock_exif->setWidget(exifGroupBox);
    }
    return exifGroupBox;
}

void MainWindow::showEXIF()
{
    // A hidden dock, or one behind another tab, is filled when it comes to the front.
    if (!dock_exif || dock_exif->visibleRegion().isEmpty())
        return;
    exif_panel();
    if (!current_viewer)
        return;
    const QString dirfn = current_viewer->get_current_dirfn();
    const QString suffix = fileparts::afterLastDot(dirfn).toLower();
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    exifGroupBox->textEdit->setEnabled(jpeg);
    exifGroupBox->pushButton_save->setEnabled(jpeg);
    exifGroupBox->showEXIF(dirfn, current_viewer->get_current_text());
}

void MainWindow::save_current_text(QString text)
{
    qCDebug(lcApp) << "save_current_text() text_to_save: " << text;
    ImageViewer *viewer = current_viewer;
    const QString path = viewer ? viewer->get_current_dirfn() : QString();
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool saved = false;
    {
        const FolderWatcher::Suspension quiet(folderWatcher);
        saved = save_comment_keep_date(jpegCommentEditor, path, text);
    }
    if (saved) {
        viewer->get_pixmapQueue().set_text(path, text);
        viewer->set_current_text(text);
    }
    QApplication::restoreOverrideCursor();
    // The panel keeps the typed text; without a word the user would take it as saved.
    if (!saved) {
        exif_panel()->pushButton_save->setEnabled(true);
        const CursorPause pause;
        QMessageBox::warning(this, tr("Failed"),
                             tr("Could not save the comment of %1.").arg(QFileInfo(path).fileName()) +
                                 QLatin1Char('\n') + jpegCommentEditor.errorString());
    }
}
