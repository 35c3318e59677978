// "Delete EXIF Info" of the file list's context menu.

#include "app/mainwindow.h"

#include "metadata/filetime.h"
#include "platform/logging.h"

#include <QDir>

void MainWindow::deleteExif()
{
    // Pictures only: folder rows are not among the selected file names. No question, no message;
    // files that are not JPEG are left as they are.
    for (const QString &name : get_selected_file_fn_list(false)) {
        const QString path = QDir(current_dir).filePath(name);
        if (!delete_exif_keep_date(path))
            qCDebug(lcApp) << "deleteExif: left unchanged" << path;
    }
    showEXIF();
}
