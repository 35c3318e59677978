#include "app/mainwindow.h"

#include "store/lji_manager.h"

#include <QDir>
#include <QMessageBox>

void MainWindow::init_lji_warnings()
{
    lji_manager_ptr->damaged_backup_dir = data_dir + QStringLiteral("/backupLji");
    lji_manager_ptr->damaged_file_kept = [this](const QString &dir, const QString &copy) {
        warn_lji(tr("The information file of %1 was damaged; it will be replaced by what could be "
                    "read from it. The damaged file was kept as %2.")
                     .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(copy)));
    };
    lji_manager_ptr->save_failed = [this](const QString &dir) {
        warn_lji(tr("The captions, ratings, categories and tags of %1 could not be saved.")
                     .arg(QDir::toNativeSeparators(dir)));
    };
}

void MainWindow::warn_lji(const QString &text)
{
    QMessageBox::warning(this, tr("Failed"), text, QMessageBox::Ok);
}
