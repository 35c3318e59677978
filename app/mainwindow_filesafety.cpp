#include "app/mainwindow.h"

#include "platform/failurebox.h"
#include "store/lji_manager.h"

#include "browse/treemodel.h"
#include "viewer/cursorpause.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeView>

void MainWindow::init_lji_warnings()
{
    lji_manager_ptr->damaged_backup_dir = data_dir + QStringLiteral("/backupLji");
    lji_manager_ptr->damaged_file_kept = [this](const QString &dir, const QString &copy) {
        warn_lji(tr("The information file of %1 was damaged; it will be replaced by what could be "
                    "read from it. The damaged file was kept as %2.")
                     .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(copy)));
    };
    lji_manager_ptr->save_failed = [this](const QString &dir, const QString &reason) {
        if (!unsaved_dirs.contains(dir))
            unsaved_dirs.append(dir);
        show_unsaved_mark();
        // The sentence stays whole; the system's reason follows it.
        const QString text = tr("The captions, ratings, categories and tags of %1 could not be saved.")
                                 .arg(QDir::toNativeSeparators(dir));
        warn_lji(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason);
    };
    lji_manager_ptr->save_recovered = [this](const QString &dir) {
        unsaved_dirs.removeAll(dir);
        show_unsaved_mark();
    };
}

void MainWindow::show_unsaved_mark()
{
    const bool unsaved = unsaved_dirs.contains(current_dir());
    if (!unsaved && !unsaved_label)
        return;
    if (!unsaved_label) {
        unsaved_label = new QLabel(this);
        statusBar()->addWidget(unsaved_label, 1);
    }
    const QString reason = lji_manager_ptr->last_save_reason();
    unsaved_label->setText(
        unsaved
            ? platform::withReason(
                  tr("The changes in %1 are not saved").arg(QDir::toNativeSeparators(current_dir())), reason)
            : QString());
    statusBar()->setVisible(unsaved);
}

bool MainWindow::may_leave_unsaved()
{
    if (current_dir().isEmpty() || !unsaved_dirs.contains(current_dir()))
        return true;
    // A write that works by now keeps them after all.
    if (save_list_jpginfo_current_dir() && !unsaved_dirs.contains(current_dir()))
        return true;
    if (may_lose_unsaved(current_dir())) {
        unsaved_dirs.removeAll(current_dir());
        show_unsaved_mark();
        return true;
    }
    // Staying: the tree shows the folder again without loading it anew.
    const QSignalBlocker block(treeView->selectionModel());
    treeView->setCurrentIndex(treeModel->index(current_dir()));
    return false;
}

bool MainWindow::may_lose_unsaved(const QString &dir)
{
    // The store keeps the reason of its last failure only, which is this folder's when it is shown.
    const QString reason = dir == current_dir() ? lji_manager_ptr->last_save_reason() : QString();
    QMessageBox box(QMessageBox::Warning, tr("Not saved"),
                    platform::withReason(tr("The changes to the captions, ratings, categories and tags of %1 "
                                            "are not saved")
                                             .arg(QDir::toNativeSeparators(dir)),
                                         reason) +
                        QLatin1Char('\n') + tr("Go on and lose them?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    platform::fitToScreen(&box);
    const CursorPause pause;
    return box.exec() == QMessageBox::Yes;
}

bool MainWindow::may_quit_unsaved()
{
    // A write that works by now keeps the shown folder's changes after all.
    if (!current_dir().isEmpty())
        save_list_jpginfo_current_dir();
    QStringList dirs = unsaved_dirs;
    if (dirs.removeAll(current_dir()) > 0)
        dirs.prepend(current_dir());
    // Nothing is given up before every folder's answer is Yes: a No keeps all of them listed.
    for (const QString &dir : qAsConst(dirs))
        if (!may_lose_unsaved(dir))
            return false;
    return true;
}

void MainWindow::warn_lji(const QString &text)
{
    const CursorPause pause;
    QMessageBox::warning(this, tr("Failed"), text, QMessageBox::Ok);
}
