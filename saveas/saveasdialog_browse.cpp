// Moving through the folders: listing, history, Up, the path combo, places, the side thumbnail,
// new folders and sending entries to the trash.

#include "saveas/saveasdialog.h"

#include "browse/thumbnailwriter.h"
#include "imageformats/decodecheck.h"
#include "platform/folderwatcher.h"
#include "platform/gvar.h"
#include "platform/trash.h"
#include "saveas/tablemodelsaveas.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>

// Sets the current folder and its entries, then refills the table. It leaves the history and the
// path combo alone, so open_dir and the Back and Next handlers follow it with those updates.
void SaveAsDialog::list_dir(const QString &dir)
{
    // With "jpg" as the format the pattern is "*.jpg": photo.JPG is listed, photo.jpeg is not.
    const QStringList filter{QStringLiteral("*.") + get_format()};
    current_dn = dir;
    entry_fns.clear();
    if (dir.isEmpty()) {
        // Nothing proposed yet: an empty text must not list the working folder.
    } else if (dir != TableModelSaveAs::myComputer()) {
        // Folders whatever their names; files by the type, ignoring case. The table sorts.
        QDirIterator it(dir, filter,
                        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            entry_fns.append(it.fileName());
        }
    } else {
        // Asked afresh on each listing, so a volume mounted since the last one shows up. These
        // entries are full paths, not names, which is why tableDblClicked does not join them to
        // current_dn.
        drive_roots = drive_list();
        tableModel->drive_roots = drive_roots;
        entry_fns = drive_roots;
    }
    // Comes last, once current_dn, entry_fns and the drive list are all in place, and runs for an
    // empty dir too.
    tableModel->reload();
}

// An empty history has index -1 and size 0, which turns both buttons off. With three folders and
// index 1 both are on.
void SaveAsDialog::update_history_buttons()
{
    pushButton_prev->setEnabled(dn_history_index > 0);
    pushButton_next->setEnabled(dn_history_index < dn_history.size() - 1);
}

// A visit that is not from the history drops the folders ahead of the current one, as a web
// browser does: with A, B, C and index 0, opening D leaves A, D and index 1. Opening the same
// folder twice records it twice.
void SaveAsDialog::open_dir(const QString &dir, bool fromHistory)
{
    list_dir(dir);
    if (!fromHistory) {
        while (dn_history.size() > dn_history_index + 1)
            dn_history.removeLast();
        // list_dir has just set current_dn to dir, so this records the folder now shown.
        dn_history.append(current_dn);
        ++dn_history_index;
    }
    update_history_buttons();
    set_comboBox_current_dir();
}

// Only the index moves; the later folders stay in the list so that Next can return to them.
void SaveAsDialog::pushButton_prev_clicked()
{
    if (dn_history_index <= 0)
        return;
    --dn_history_index;
    list_dir(dn_history.at(dn_history_index));
    update_history_buttons();
    set_comboBox_current_dir();
}

void SaveAsDialog::pushButton_next_clicked()
{
    if (dn_history_index >= dn_history.size() - 1)
        return;
    ++dn_history_index;
    list_dir(dn_history.at(dn_history_index));
    update_history_buttons();
    set_comboBox_current_dir();
}

// Going up counts as a new visit and cuts off the forward history. From "/data/pics" it opens
// "/data", from "/" the drive list.
void SaveAsDialog::pushButton_up_clicked()
{
    if (current_dn == TableModelSaveAs::myComputer())
        return;
    // The parent of "/" is "/" again, so without this case Up could not get beyond the root.
    if (current_dn == QLatin1String("/")) {
        open_dir(TableModelSaveAs::myComputer(), false);
        return;
    }
    open_dir(QFileInfo(current_dn).absolutePath(), false);
}

// The first match wins: if the desktop folder is the home folder itself, it gets the home icon.
QIcon SaveAsDialog::place_icon(const QString &path, const QIcon &fallback) const
{
    if (path == Gvar::PicturesLocation)
        return icon_gallery;
    if (path == Gvar::HomeLocation)
        return icon_home;
    if (path == Gvar::DesktopLocation)
        return icon_desktop;
    if (path == Gvar::DocumentsLocation)
        return icon_documents;
    return fallback;
}

void SaveAsDialog::set_comboBox_current_dir()
{
    // Clearing and refilling change the combo's index; blocked, so that a rebuild is not taken for
    // the user choosing a folder.
    const QSignalBlocker blocker(comboBox_current_dir);
    comboBox_current_dir->clear();
    comboBox_current_dir->addItem(driveIcon, tr("My Computer"), TableModelSaveAs::myComputer());
    if (current_dn != TableModelSaveAs::myComputer()) {
        // The root first, then every folder down to the current one, each put on top.
        QStringList prefixes{QStringLiteral("/")};
        QString prefix;
        // "/data/pics" gives "/", "/data" and "/data/pics". As each is inserted at 0, the list
        // reads from the deepest folder down to "/", with My Computer last.
        for (const QString &part : current_dn.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            prefix += QLatin1Char('/') + part;
            prefixes << prefix;
        }
        // A folder without an icon of its own takes over that of the folder above, so what lies
        // below the home folder keeps the home icon until a place with another icon comes.
        QIcon running = folderIcon;
        for (const QString &p : prefixes) {
            running = place_icon(p, running);
            comboBox_current_dir->insertItem(0, running, p, p);
        }
    }
    comboBox_current_dir->setCurrentIndex(0);
}

void SaveAsDialog::comboBox_current_dir_currentIndexChanged(int index)
{
    if (index < 0)
        return;
    // set_comboBox_current_dir adds My Computer first and inserts the rest above it, so it is the
    // last item whatever the depth.
    if (index == comboBox_current_dir->count() - 1) {
        open_dir(TableModelSaveAs::myComputer(), false);
        return;
    }
    const QString path = comboBox_current_dir->itemData(index).toString();
    if (QFileInfo::exists(path))
        open_dir(path, false);
}

// A favourite whose folder is gone is left out of the list but stays in favorites, so it returns
// at a later refill once the folder exists again.
void SaveAsDialog::refill_places()
{
    const QSignalBlocker blocker(listWidget);
    listWidget->clear();
    for (const auto &favorite : qAsConst(favorites)) {
        if (!QFileInfo::exists(favorite.first))
            continue;
        // Created with the list as parent, the item appends itself and belongs to the list;
        // clear() deletes it.
        auto *item = new QListWidgetItem(place_icon(favorite.first, folderIcon), favorite.second, listWidget);
        item->setData(Qt::UserRole, favorite.first);
    }
}

void SaveAsDialog::listWidget_itemSelectionChanged()
{
    if (QListWidgetItem *item = listWidget->currentItem())
        open_dir(item->data(Qt::UserRole).toString(), false);
}

// Read through the proxy, because the view's row numbers follow the sorted order and not that of
// entry_fns.
QString SaveAsDialog::current_row_name() const
{
    const QModelIndex current = tableView->currentIndex();
    if (!current.isValid())
        return QString();
    return proxyModel->index(current.row(), 0).data().toString();
}

// Opens folders and drives; a double click on a file does nothing here.
void SaveAsDialog::tableDblClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString text = proxyModel->index(index.row(), 0).data().toString();
    const QString path =
        current_dn == TableModelSaveAs::myComputer() ? text : TableModelSaveAs::join(current_dn, text);
    if (QFileInfo(path).isDir())
        open_dir(path, false);
}

void SaveAsDialog::tableView_currentRowChanged(const QModelIndex &current, const QModelIndex &)
{
    if (!current.isValid())
        return;
    const QString text = proxyModel->index(current.row(), 0).data().toString();
    // Only a file hands its name to the field; stepping onto a folder keeps what was typed. This
    // precedes showThumb, which works from get_dirfn_to_save() and not from the row.
    if (current_dn != TableModelSaveAs::myComputer() &&
        QFileInfo(TableModelSaveAs::join(current_dn, text)).isFile())
        lineEdit_fileName->setText(text);
    showThumb();
}

// Shows the file that already stands at the save target. If there is none, both picture and
// tooltip are cleared, so nothing of an earlier target lingers.
void SaveAsDialog::showThumb()
{
    const QString path = get_dirfn_to_save();
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists()) {
        label_thumb->setPixmap(QPixmap::fromImage(get_current_thumb(path)));
        label_thumb->setToolTip(lji_manager_ptr
                                    ? lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName())
                                    : QString());
    } else {
        label_thumb->setPixmap(QPixmap());
        label_thumb->setToolTip(QString());
    }
}

// The name is the MD5 of the path's UTF-8 bytes in hex, so another spelling of the same path leads
// to another file. Empty without a context or a thumbnail folder.
QString SaveAsDialog::thumb_path(const QString &path) const
{
    const QString folder = browsing ? browsing->thumbFolder() : QString();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QImage SaveAsDialog::stored_thumb(const QString &path) const
{
    const QString thumbPath = thumb_path(path);
    if (thumbPath.isEmpty() || !QFileInfo(thumbPath).isFile())
        return QImage();
    const QImage stored(thumbPath);
    // A thumbnail counts only if it fills the 120 x 84 box in one direction: 112 x 84 is used, 100
    // x 60 is not and get_current_thumb decodes anew. An unreadable file loads as a null image and
    // fails the same test.
    return stored.width() == 120 || stored.height() == 84 ? stored : QImage();
}

JpgInfo SaveAsDialog::thumb_record(const QString &path) const
{
    const QFileInfo info(path);
    return lji_manager_ptr ? lji_manager_ptr->get_jpginfo(info.absolutePath(), info.fileName()) : JpgInfo();
}

QImage SaveAsDialog::decode_thumb(const QString &path, const JpgInfo &record)
{
    QImageReader reader(path);
    // The icon of whatever the file holds, whatever its name says.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A reader that cannot tell the size gives no thumbnail.
    if (size.width() <= 0 || size.height() <= 0)
        return QImage();
    // The box applies to the turned picture, but scaling comes before turning. A 4000 x 3000
    // picture turned by 90 counts as 3000 x 4000: the ratio is 0.021, it is read at 84 x 63 and
    // ends as 63 x 84.
    const bool across = record.rotation % 180 != 0;
    const double dw = across ? size.height() : size.width();
    const double dh = across ? size.width() : size.height();
    const double ratio = std::min(120.0 / dw, 84.0 / dh);
    // Rounds to the nearest pixel but never to 0: for 10000 x 20 the ratio is 0.012 and the height
    // 0.24 becomes 1. Small pictures are enlarged, 60 x 42 to 120 x 84.
    const QSize scaled(std::max(1, int(std::floor(size.width() * ratio + 0.5))),
                       std::max(1, int(std::floor(size.height() * ratio + 0.5))));
    const QImage image = decodecheck::read(reader, scaled);
    return image.isNull() ? QImage() : image.transformed(viewTransform(record), Qt::FastTransformation);
}

// Takes the stored thumbnail if it is usable, else decodes one and stores it for next time.
// Without a thumbnail folder it gives up before decoding.
QImage SaveAsDialog::get_current_thumb(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || !info.isFile() || thumb_path(path).isEmpty())
        return QImage();
    const QImage stored = stored_thumb(path);
    if (!stored.isNull())
        return stored;
    const QImage image = decode_thumb(path, thumb_record(path));
    if (image.isNull())
        return QImage();
    // browsing cannot be null here, since thumb_path() returned a path above.
    QDir().mkpath(browsing->thumbFolder());
    ThumbnailWriter::savePng(image, thumb_path(path));
    return image;
}

void SaveAsDialog::pushButton_new_clicked()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Create Folder"), tr("Folder Name"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty())
        return;
    if (!name_acceptable(name, tr("Create Folder")))
        return;
    // The drive list is no folder to create in, so there the request falls through to the failure
    // message, as it does when mkdir fails, for instance because the name exists.
    if (current_dn != TableModelSaveAs::myComputer()) {
        bool made = false;
        {
            // The inner block ends the suspension right after the mkdir, before the relisting and
            // the signal.
            const FolderWatcher::Suspension quiet(folderWatcher);
            made = QDir(current_dn).mkdir(name);
        }
        if (made) {
            list_dir(current_dn);
            emit entries_changed(current_dn);
            return;
        }
    }
    QMessageBox::information(this, tr("Create Folder Failed") + QStringLiteral("..."),
                             tr("Failed to create folder"), QMessageBox::Ok);
}

void SaveAsDialog::contextMenuRequested()
{
    tableMenu->popup(QCursor::pos());
}

void SaveAsDialog::delete_selected()
{
    if (!tableView->currentIndex().isValid())
        return;
    if (current_dn == TableModelSaveAs::myComputer())
        return;
    const QString path = TableModelSaveAs::join(current_dn, current_row_name());
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; isSymLink() lets such a
    // link be trashed too.
    if (info.exists() || info.isSymLink()) {
        QString error;
        bool trashed = false;
        {
            // To the trash, never deleted for good; no question, as the table's own Delete promises.
            const FolderWatcher::Suspension quiet(folderWatcher);
            trashed = platform::moveToTrash(path, &error);
        }
        if (trashed)
            emit entries_changed(current_dn);
        else
            QMessageBox::critical(nullptr, QString(), QStringLiteral("Operation failed ") + error);
    }
    // Relisted whatever happened, so an entry that had already vanished leaves the table as well.
    list_dir(current_dn);
}
