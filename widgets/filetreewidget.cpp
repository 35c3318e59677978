/*
 * Shows pictures and their folders as a tree whose rows hold their data as column text, and turns
 * that tree back into path lists for the host. Rows are built by makeRow between beginFill and
 * endFill, so they keep the order of arrival until the user sorts. The listing methods rebuild
 * each path from the Path and Name texts and ask the disk what it is, so a row whose file is gone
 * yields nothing. Previews come from a stored PNG when one fits the box; otherwise they are
 * decoded, turned and then stored.
 */
#include "widgets/filetreewidget.h"
#include "imageformats/decodecheck.h"

#include "platform/fileparts.h"
#include "platform/savefile.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "widgets/filetreewidgetitem.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QSet>
#include <QStyle>

#include <cmath>

// Not translated, unlike the header titles: isFolderRow compares the type column with this text,
// so it acts as a marker as well as a label.
const QString FileTreeWidgetItem::FolderType = QStringLiteral("Folder");

bool FileTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    const auto *that = static_cast<const FileTreeWidgetItem *>(&other);
    const bool folder = isFolderRow();
    if (folder != that->isFolderRow()) {
        // The view reverses the comparison for a descending sort; answering the other way round
        // then keeps folders first in both directions.
        const QTreeWidget *tree = treeWidget();
        const bool descending = tree && tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        return descending ? !folder : folder;
    }
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    // As text "1000" would sort before "90". A row without a size, such as a folder, counts as 0.
    if (column == FileTreeWidget::SizeColumn)
        return text(column).toLongLong() < other.text(column).toLongLong();
    return text(column).toLower() < other.text(column).toLower();
}

namespace {

// Runs from year down to second with fixed digits, so the plain text comparison in operator< also
// puts dates in time order.
const char *const DateFormat = "yyyy.MM.dd  hh:mm:ss";

// The closing slash makes a prefix test stop at a whole folder name. A folder that already ends in
// one, such as "/", is left alone.
QString folderPrefix(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

namespace {
// The width a header section needs to show this title whole.
int titleWidth(const QTreeWidget *tree, const QString &title)
{
    const QHeaderView *header = tree->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(title) + 2 * margin + 4;
}
} // namespace

FileTreeWidget::FileTreeWidget(QWidget *parent, Lji_manager *lji_manager_tmp, const QString *thumbFolder_tmp,
                               const QStringList *nameFilters_tmp)
    : QTreeWidget(parent), lji_manager(lji_manager_tmp), thumbFolder(thumbFolder_tmp),
      nameFilters(nameFilters_tmp)
{
    // Fetched once and shared by the folder rows that makeRow and addPath create.
    folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *header = new FileTreeWidgetItem;
    header->setText(NameColumn, tr("Name"));
    header->setText(NewNameColumn, tr("New Name"));
    header->setText(TypeColumn, tr("Type"));
    header->setText(PathColumn, tr("Path"));
    header->setText(SizeColumn, tr("Size") + QStringLiteral(" (KB)"));
    header->setText(DateColumn, tr("Date") + QString(11, QLatin1Char(' ')) + tr("Time"));
    // The header item sets the column count; widths only hold once the columns exist.
    setHeaderItem(header);
    // In the order of the Column enum; the loops over columns rely on there being six.
    const int widths[6] = {150, 150, 40, 250, 60, 120};
    // Never narrower than the column's title needs ("Size (KB)" is wider than its numbers).
    for (int column = 0; column < 6; ++column)
        setColumnWidth(column, qMax(widths[column], titleWidth(this, header->text(column))));
    this->header()->setStretchLastSection(true);
    setColumnHidden(NewNameColumn, true);
}

// Compares text only: neither path is normalised, and letter case counts. An empty folder contains
// nothing.
bool FileTreeWidget::isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folderPrefix(folder));
}

// Asked anew on each call, so a change of folder in the store takes effect at once. Without a
// manager the result is empty, which makes addPath and choose_new_files do nothing.
QString FileTreeWidget::baseFolder() const
{
    return lji_manager ? lji_manager->shown_folder() : QString();
}

// The row has no parent yet and belongs to the caller until it is put into the tree. A path that
// does not exist still gets a row with name and path, but its type, size and date stay empty, so
// it does not count as a folder.
FileTreeWidgetItem *FileTreeWidget::makeRow(const QFileInfo &info) const
{
    auto *row = new FileTreeWidgetItem;
    row->setText(NameColumn, info.fileName());
    if (info.exists())
        row->setText(DateColumn, info.lastModified().toString(QLatin1String(DateFormat)));
    row->setText(PathColumn, info.absolutePath());
    if (info.isDir()) {
        row->setText(TypeColumn, FileTreeWidgetItem::FolderType);
        row->setIcon(NameColumn, folderIcon);
    } else if (info.isFile()) {
        // Everything after the first dot: "a.b.jpg" has the type "b.jpg".
        row->setText(TypeColumn, fileparts::afterFirstDot(info.fileName()));
        // Whole kilobytes, rounded down: 2047 bytes show as 1, and 1023 bytes as 0.
        row->setText(SizeColumn, QString::number(info.size() / 1024));
    }
    return row;
}

// Reads one level and calls itself for each subfolder. Leaving links out also keeps the recursion
// from running in circles through a link to a folder above.
void FileTreeWidget::listFolder(FileTreeWidgetItem *row, const QString &folder) const
{
    if (!QFileInfo(folder).isDir())
        return;
    // Folders are listed whatever the name filters say; files only when they match. Links stay
    // out, hidden entries are in, and the file system's own order is kept.
    QDirIterator it(folder, nameFilters ? *nameFilters : QStringList(),
                    QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    // Sorted into two lists so that subfolders come before files even while no sort column is set.
    QList<QFileInfo> dirs, files;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        (info.isDir() ? dirs : files).append(info);
    }
    for (const QFileInfo &dir : qAsConst(dirs)) {
        FileTreeWidgetItem *child = makeRow(dir);
        row->addChild(child);
        listFolder(child, dir.filePath());
    }
    for (const QFileInfo &file : qAsConst(files))
        row->addChild(makeRow(file));
}

// Must be paired with endFill. With sorting on, rows would be moved while they are being inserted;
// clearing the sort column also matters later, because endFill switches sorting on again.
void FileTreeWidget::beginFill()
{
    sortByColumn(-1, Qt::AscendingOrder);
    setSortingEnabled(false);
}

void FileTreeWidget::endFill()
{
    // Turning sorting on sorts at once by the column the header indicates. beginFill has set that
    // to none, so the rows stay in insertion order, yet a click on a header sorts again.
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);
}

// Replaces the whole list. An empty `names` just leaves the tree empty; otherwise the first row
// becomes current and selected, so the methods that work on the current row have a start.
void FileTreeWidget::setItems(const QStringList &names)
{
    clear();
    if (names.isEmpty())
        return;
    setColumnHidden(NewNameColumn, true);
    beginFill();
    const QString base = baseFolder();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(names.size());
    for (const QString &name : names) {
        const QString path = base + QLatin1Char('/') + name;
        FileTreeWidgetItem *row = makeRow(QFileInfo(path));
        if (row->isFolderRow())
            listFolder(row, path);
        rows.append(row);
    }
    // Built apart and inserted at once: the view then lays out the rows once, not per row.
    addTopLevelItems(rows);
    endFill();
    if (topLevelItemCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Splits the part below the current folder and walks down it, reusing folder rows and creating
// those that are missing. With "/pics" as current folder, "/pics/a/b/c.jpg" gives the parts a, b
// and c.jpg: rows for a and b are found or made, and c.jpg is added under b. `newName` goes on the
// last row only and may be null.
void FileTreeWidget::addPath(const QString &path, const QString *newName)
{
    const QString base = baseFolder();
    // Only what lies below the current folder can be placed in the tree.
    if (base.isEmpty() || !path.startsWith(folderPrefix(base)))
        return;
    const QStringList parts = path.mid(folderPrefix(base).size()).split(QLatin1Char('/'));
    const QString baseSlash = base + QLatin1Char('/');

    // Directly in the current folder, so there is no folder row to find. No check for an equal row
    // is made; choose_new_files drops listed files beforehand.
    if (parts.size() == 1) {
        FileTreeWidgetItem *row = makeRow(QFileInfo(baseSlash + parts.first()));
        if (newName)
            row->setText(NewNameColumn, *newName);
        addTopLevelItem(row);
        return;
    }

    QTreeWidgetItem *parent = nullptr;
    for (int i = 0, n = topLevelItemCount(); i < n; ++i) {
        if (topLevelItem(i)->text(NameColumn) == parts.first()) {
            parent = topLevelItem(i);
            break;
        }
    }
    QString folder = baseSlash + parts.first();
    if (!parent) {
        FileTreeWidgetItem *row = makeRow(QFileInfo(folder));
        // makeRow leaves the type empty when the folder is not on disk. Setting it here makes the
        // row count as a folder anyway, so later paths can be placed under it.
        row->setText(TypeColumn, FileTreeWidgetItem::FolderType);
        row->setIcon(NameColumn, folderIcon);
        addTopLevelItem(row);
        parent = row;
    }
    for (int p = 1; p < parts.size(); ++p) {
        const QString &part = parts.at(p);
        const QString entry = folder + QLatin1Char('/') + part;
        // The last part is the entry itself and always gets a new row; the parts before it are
        // folders.
        if (p == parts.size() - 1) {
            FileTreeWidgetItem *row = makeRow(QFileInfo(entry));
            if (newName)
                row->setText(NewNameColumn, *newName);
            parent->addChild(row);
            break;
        }
        QTreeWidgetItem *next = nullptr;
        for (int i = 0, n = parent->childCount(); i < n; ++i) {
            auto *child = static_cast<FileTreeWidgetItem *>(parent->child(i));
            if (child->isFolderRow() && child->text(NameColumn) == part) {
                next = child;
                break;
            }
        }
        if (!next) {
            FileTreeWidgetItem *row = makeRow(QFileInfo(entry));
            row->setText(TypeColumn, FileTreeWidgetItem::FolderType);
            row->setIcon(NameColumn, folderIcon);
            parent->addChild(row);
            next = row;
        }
        // Both step down together: `folder` must stay the path of the row in `parent`, since the
        // next entry is built from it.
        parent = next;
        folder = entry;
    }
}

void FileTreeWidget::add_items(const QStringList &paths)
{
    beginFill();
    for (const QString &path : paths)
        addPath(path, nullptr);
    endFill();
}

// Each pair holds a full path and the new name to show beside it. The New Name column stays
// visible until setItems is next called with names.
void FileTreeWidget::setItems_renamed(const QList<QPair<QString, QString>> &renamed)
{
    setColumnHidden(NewNameColumn, false);
    beginFill();
    clear();
    for (const auto &pair : renamed)
        addPath(pair.first, &pair.second);
    endFill();
}

// Only returns the files that are not listed yet; putting them in the tree is left to the caller.
// Cancelling and choosing outside the current folder both give an empty list.
QStringList FileTreeWidget::choose_new_files()
{
    const QString base = baseFolder();
    const QString filter =
        tr("Image Files") +
        QStringLiteral(" (%1)").arg(nameFilters ? nameFilters->join(QLatin1Char(' ')) : QString());
    const QStringList chosen =
        QFileDialog::getOpenFileNames(this, tr("Select one or more files to add."), base, filter);
    if (chosen.isEmpty())
        return QStringList();
    // Only the first file's folder is tested, so the whole selection is taken or refused by it.
    if (!isInside(QFileInfo(chosen.first()).absolutePath(), base))
        return QStringList();
    const QStringList listed = get_list_dirfn();
    QStringList result;
    for (const QString &path : chosen)
        if (!listed.contains(path, Qt::CaseSensitive))
            result.append(path);
    return result;
}

void FileTreeWidget::remove_selected()
{
    // Deleting a row deletes its subtree, so selected rows below another selected row go with it.
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const QSet<QTreeWidgetItem *> marked(selected.cbegin(), selected.cend());
    QList<QTreeWidgetItem *> roots;
    for (QTreeWidgetItem *row : selected) {
        // Climbs to the nearest selected ancestor. If a folder and a picture in it are both
        // selected, only the folder is a root; deleting the picture too would use a pointer
        // already freed with the folder.
        QTreeWidgetItem *up = row->parent();
        while (up && !marked.contains(up))
            up = up->parent();
        if (!up)
            roots.append(row);
    }
    for (QTreeWidgetItem *row : qAsConst(roots))
        delete row; // a tree item leaves its tree by being deleted
}

// The disk decides whether `path` is a file or a folder, but a folder's contents come from its
// child rows, so pictures removed from the tree stay out. Folders add no path of their own, and
// missing entries are skipped.
void FileTreeWidget::collectPaths(QTreeWidgetItem *row, const QString &path, QStringList &out)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        out.append(path);
    } else if (info.isDir()) {
        for (int i = 0; i < row->childCount(); ++i) {
            QTreeWidgetItem *child = row->child(i);
            collectPaths(child, path + QLatin1Char('/') + child->text(NameColumn), out);
        }
    }
}

QStringList FileTreeWidget::get_list_dirfn()
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = topLevelItem(i);
        collectPaths(row, row->text(PathColumn) + QLatin1Char('/') + row->text(NameColumn), out);
    }
    return out;
}

// Starts a new group whenever the folder changes from one path to the next, so list order is kept
// and a folder may appear twice: /pics/1.jpg, /pics/a/2.jpg, /pics/3.jpg give three groups.
QList<QStringList> FileTreeWidget::get_list_dir_fns()
{
    QList<QStringList> groups;
    QString lastFolder;
    for (const QString &path : get_list_dirfn()) {
        const QString folder = QFileInfo(path).absolutePath();
        // Folders differing only in letter case are two folders here.
        if (groups.isEmpty() || folder != lastFolder)
            groups.append(QStringList());
        groups.last().append(path);
        lastFolder = folder;
    }
    return groups;
}

// Gives a null pixmap when no file is current and selected, or when the picture cannot be read.
QPixmap FileTreeWidget::get_currentItem_thumb(const QSize &box)
{
    QTreeWidgetItem *row = currentItem();
    if (!row || selectedItems().isEmpty())
        return QPixmap();
    const QString folder = row->text(PathColumn);
    const QString name = row->text(NameColumn);
    const QString path = folder + QLatin1Char('/') + name;
    if (!QFileInfo(path).isFile())
        return QPixmap();

    const int W = box.width();
    const int H = box.height();
    const QString thumbPath =
        thumbFolder && !thumbFolder->isEmpty() ? thumbnailFilePath(*thumbFolder, folder, name) : QString();
    if (!thumbPath.isEmpty()) {
        QImageReader stored(thumbPath, "png");
        const QSize size = stored.size();
        // A picture fitted to the box touches it on at least one side. A stored one that matches
        // neither side was made for another box and is built again below.
        if (size.isValid() && (size.width() == W || size.height() == H)) {
            const QImage image = decodecheck::read(stored);
            if (!image.isNull())
                return QPixmap::fromImage(image);
        }
    }
    if (W <= 0 || H <= 0)
        return QPixmap();

    const QFileInfo info(path);
    const JpgInfo record = lji_manager ? lji_manager->get_jpginfo(info.absolutePath(), info.fileName())
                                       : JpgInfo::newEntry(name, false);
    QImageReader reader(path);
    const QSize size = reader.size();
    const int w = size.width();
    const int h = size.height();
    // A reader that cannot tell the size gives no preview rather than a division by zero.
    if (w <= 0 || h <= 0)
        return QPixmap();
    // A quarter turn swaps the sides, so the scale is taken against the swapped box. For 400 × 300
    // turned by 90° in 100 × 70, f is the smaller of 100/300 and 70/400, 0.175; the picture is
    // read as 70 × 52 and becomes 52 × 70 when turned.
    const float f = record.rotation % 180 != 0 ? float(qMin(double(W) / h, double(H) / w))
                                               : float(qMin(double(W) / w, double(H) / h));
    // The product is taken in double: 300 × f for a 90° 400 × 300 picture in 100 × 70 lies just
    // under 52.5 and must stay there.
    const int sw = qMax(1, int(std::lround(w * double(f))));
    // At least one pixel: 10000 × 20 in 100 × 70 has f = 0.01, and 20 × 0.01 would round to 0.
    const int sh = qMax(1, int(std::lround(h * double(f))));
    QImage image = decodecheck::read(reader, QSize(sw, sh));
    if (image.isNull())
        return QPixmap();
    // Turned after scaling, because sw and sh are measured along the sides as they lie in the
    // file. The stored thumbnail is thus already turned and is shown as it is.
    image = image.transformed(viewTransform(record), Qt::FastTransformation);

    if (!thumbPath.isEmpty())
        platform::saveFile(thumbPath, [&image](QIODevice &device) { return image.save(&device, "PNG"); });
    return QPixmap::fromImage(image);
}

// Follows the rows as displayed, so files in a collapsed folder are passed over. Folder rows on
// the way become current too; when no file follows, the last row reached stays current and the
// result is false.
bool FileTreeWidget::goto_next_file()
{
    QTreeWidgetItem *row = currentItem();
    if (!row)
        return false;
    for (;;) {
        row = itemBelow(row);
        if (!row)
            return false;
        setCurrentItem(row);
        if (!static_cast<FileTreeWidgetItem *>(row)->isFolderRow())
            return true;
    }
}

// Zero-based place among the files of the same parent, folders not counted: for the siblings
// folder, a, b with b current the count reaches 2 and the result is 1. Gives -1 without a current
// file.
int FileTreeWidget::currentFileIndex() const
{
    const auto *row = static_cast<const FileTreeWidgetItem *>(currentItem());
    if (!row || row->isFolderRow())
        return -1;
    const QTreeWidgetItem *parent = row->parent();
    const int count = parent ? parent->childCount() : topLevelItemCount();
    int files = 0;
    for (int i = 0; i < count; ++i) {
        const auto *sibling =
            static_cast<const FileTreeWidgetItem *>(parent ? parent->child(i) : topLevelItem(i));
        if (!sibling->isFolderRow())
            ++files;
        if (sibling == row)
            break;
    }
    return files - 1;
}

void FileTreeWidget::move_current_file(int direction)
{
    // Sorting must be off first: with a sort column set, changing the texts would sort the rows
    // again and undo the move.
    sortByColumn(-1, Qt::AscendingOrder);
    QTreeWidgetItem *current = currentItem();
    QTreeWidgetItem *other = !current ? nullptr : direction < 0 ? itemAbove(current) : itemBelow(current);
    // The swap exchanges contents, not rows, so the moved file now sits in `other`. At the end of
    // the list, or next to a folder, the swap is refused and the current row stays.
    if (swap_file_items(current, other))
        setCurrentItem(other);
}

// Exchanges the texts of two files of the same folder; the row objects keep their places in the
// tree. Null rows, folders and files with different paths are refused, and nothing is changed
// then.
bool FileTreeWidget::swap_file_items(QTreeWidgetItem *a, QTreeWidgetItem *b)
{
    if (!a || !b)
        return false;
    const QString folder = FileTreeWidgetItem::FolderType;
    if (a->text(TypeColumn) == folder || b->text(TypeColumn) == folder)
        return false;
    if (a->text(PathColumn) != b->text(PathColumn))
        return false;
    for (int column = 0; column < 6; ++column) {
        const QString text = a->text(column);
        a->setText(column, b->text(column));
        b->setText(column, text);
    }
    return true;
}
