// "Delete EXIF Info" of the file list's context menu.

#include "app/mainwindow.h"

#include "metadata/filetime.h"
#include "platform/failurebox.h"
#include "platform/folderwatcher.h"
#include "platform/logging.h"
#include "viewer/cursorpause.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>

namespace {

// The names a file has besides this one (hard links), 0 when it has none or cannot be asked.
int otherNames(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_nlink > 1 ? int(st.st_nlink - 1) : 0;
}

} // namespace

void MainWindow::deleteExif()
{
    // Pictures only: folder rows are not among the selected file names. Files that are not JPEG
    // are left as they are.
    const QStringList names = get_selected_file_fn_list(false);
    // The picture is rewritten as a new file, so its other names keep the old one, EXIF and GPS
    // included: someone deleting a position for privacy must know before it is done.
    QStringList linked;
    for (const QString &name : names) {
        const int others = otherNames(QDir(current_dir()).filePath(name));
        if (others == 1)
            linked.append(tr("%1: This picture has 1 other name; that copy keeps its EXIF data").arg(name));
        else if (others > 1)
            linked.append(tr("%1: This picture has %2 other names; those copies keep their EXIF data")
                              .arg(name)
                              .arg(others));
    }
    if (!linked.isEmpty()) {
        const CursorPause pause;
        QMessageBox box(QMessageBox::Question, tr("Delete EXIF Info"),
                        linked.mid(0, 10).join(QLatin1Char('\n')) +
                            (linked.size() > 10 ? QStringLiteral("\n...") : QString()) +
                            QStringLiteral("\n\n") + tr("Delete the EXIF data anyway?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (linked.size() > 10)
            box.setDetailedText(linked.join(QLatin1Char('\n')));
        platform::fitToScreen(&box);
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    {
        const FolderWatcher::Suspension quiet(folderWatcher);
        for (const QString &name : names) {
            const QString path = QDir(current_dir()).filePath(name);
            if (!delete_exif_keep_date(path))
                qCDebug(lcApp) << "deleteExif: left unchanged" << path;
        }
    }
    showEXIF();
}
