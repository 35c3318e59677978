// The result pages: icons, rows, paging, and the selection handed to the main window.

#include "metadata/searchdialog.h"

#include "imageformats/decodecheck.h"
#include "platform/logging.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/brokenmark.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>

// Result icons

namespace {

// A picture that cannot be shown gets the grid's broken mark with the reason, not a blank.
QIcon brokenIcon(const QSize &size, const QString &reason)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    brokenmark::paint(&painter, pixmap.rect(), decodecheck::shortText(reason));
    return QIcon(pixmap);
}

} // namespace

// The name is the MD5 of the picture's path, with the size text added for any choice but index 0,
// so a picture can keep one cached icon per size. Without the combo box the plain path is the key.
QString SearchDialog::icon_cache_file(const QString &path) const
{
    const QString key = iconSizeComboBox && iconSizeComboBox->currentIndex() != 0
                            ? path + iconSizeComboBox->currentText()
                            : path;
    const QByteArray md5 = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex();
    return browsing->thumbFolder() + slash + QString::fromLatin1(md5) + QStringLiteral(".png");
}

// Tries the cheapest source first: the folder picture, then the cached PNG, then a scaled decode
// that is also written to the cache. Failures return an icon too, so add_result_row needs no error
// path.
QIcon SearchDialog::result_icon(const QString &path, const JpgInfo &record)
{
    if (QFileInfo(path).isDir())
        return QIcon(QPixmap(QStringLiteral(":/icons/folder.png"))
                         .scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QString cache = icon_cache_file(path);
    if (QFileInfo::exists(cache)) {
        const QSize cached = QImageReader(cache).size();
        // An icon fitted to the box touches it in at least one direction, so a matching width or
        // height marks a usable cache file. For a 120x84 box a 4000x3000 picture is cached as
        // 112x84 and its height matches; a 93x70 file left from another box is passed over.
        if (cached.isValid() && (cached.width() == iconSize.width() || cached.height() == iconSize.height()))
            return QIcon(cache);
    }
    QImageReader reader(path);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return reader.canRead() ? QIcon() : brokenIcon(iconSize, decodecheck::damagedText());
    QSize shown = full;
    // The box limits the picture as turned, so a quarter turn swaps the sides before the ratio is
    // taken, while the decode size uses the stored sides. With 4000x3000, rotation 90 and a 120x84
    // box the ratio is min(120/3000, 84/4000) = 0.021; the decode gives 84x63, which turned is
    // 63x84.
    if (record.rotation % 180 != 0)
        shown.transpose();
    const float ratio = std::min(float(iconSize.width()) / float(shown.width()),
                                 float(iconSize.height()) / float(shown.height()));
    const QImage decoded = decodecheck::read(
        reader, QSize(qMax(1, qRound(ratio * full.width())), qMax(1, qRound(ratio * full.height()))));
    if (decoded.isNull())
        return brokenIcon(iconSize, decodecheck::takeReason());
    const QImage turned = decoded.transformed(viewTransform(record), Qt::FastTransformation);
    const QPixmap pixmap =
        QPixmap::fromImage(turned).scaled(iconSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    // The cache is a convenience: without a thumbnail folder, or when saving fails, the icon is
    // still returned and the next call decodes again.
    if (browsing->thumbFolder().isEmpty() || !turned.save(cache, "PNG"))
        qCDebug(lcMetadata) << "SearchDialog::result_icon: not cached" << cache;
    return QIcon(pixmap);
}

// Pages

void SearchDialog::remove_all_rows()
{
    // Removing rows can change the selection and so run handlers of this dialog; whatever it would
    // emit meanwhile is dropped, not delayed. Putting back the earlier state instead of false
    // keeps a caller's own block in force.
    const bool was = blockSignals(true);
    searchResult_proxy->removeRows(0, searchResult_proxy->rowCount());
    blockSignals(was);
}

// With 45 entries and 20 a page, 44 / 20 = 2 gives three pages; 40 entries give 39 / 20 = 1, so a
// full last page is not followed by an empty one. The page size is a divisor and must be at least
// 1.
void SearchDialog::update_page_controls(int n)
{
    const int pageSize = spinbox_iconsPerPage->value();
    const int last = (n - 1) / pageSize; // truncates toward zero: 0 entries give one page
    page_label->setText(QStringLiteral("[%1/%2]").arg(current_page + 1).arg(last + 1));
    nextPage_pushButton->setEnabled(n > pageSize * (current_page + 1));
    prevPage_pushButton->setEnabled(current_page > 0);
}

void SearchDialog::add_result_row(const QString &path, const JpgInfo &record)
{
    const QFileInfo info(path);
    auto *item = new QStandardItem;
    // The path is kept as data of its own: names may hold anything the tool tip's markup does.
    item->setData(path, PathRole);
    item->setText(info.fileName());
    item->setToolTip(lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName()));
    item->setIcon(result_icon(path, record));
    searchResult_model->appendRow(item);
}

// Expects the old rows to be gone already. The page is copied under the lock and its icons are
// made afterwards, since decoding pictures with the mutex held would stall the workers adding
// matches.
void SearchDialog::show_result_page()
{
    const int pageSize = spinbox_iconsPerPage->value();
    SearchResultList page;
    int n = 0;
    {
        QMutexLocker lock(&searchResult_mutex);
        n = searchResult_list.size();
        // Entries of other pages count as handled too, so take_in_matches does not add this page's
        // rows a second time.
        handled_count = n;
        for (int i = pageSize * current_page; i < n && i < pageSize * (current_page + 1); ++i)
            page.append(searchResult_list.at(i));
    }
    setWindowTitle(tr("%1 items found. Use \"[\" or \"]\" key for navigation.").arg(n));
    for (const SearchResult &entry : qAsConst(page)) {
        // A file deleted since it was found gets no row but stays in the count, so a page may be
        // shorter than its size.
        if (!QFileInfo::exists(entry.first))
            continue;
        add_result_row(entry.first, entry.second);
    }
    update_page_controls(n);
}

void SearchDialog::prevPage_pushButtonClicked()
{
    if (current_page <= 0)
        return;
    --current_page;
    remove_all_rows();
    show_result_page();
    emit setSelected_fn_list_signal();
}

void SearchDialog::nextPage_pushButtonClicked()
{
    ++current_page;
    remove_all_rows();
    show_result_page();
    emit setSelected_fn_list_signal();
}

void SearchDialog::setIconSize(int index)
{
    static const QSize sizes[] = {QSize(60, 42), QSize(100, 70), QSize(120, 84), QSize(150, 105)};
    // Index 1 to 4 picks a fixed size, 3 giving 120x84; 0, or -1 for no choice, falls back to the
    // browsing thumbnail box.
    if (index >= 1 && index <= 4)
        iconSize = sizes[index - 1];
    else
        iconSize = browsing->thumbBox();
    if (!listView)
        return;
    listView->setIconSize(iconSize);
    if (searchResult_model && searchResult_model->rowCount() > 0)
        search_pushButtonClicked();
}

// Selection

QStringList SearchDialog::get_selected_dirfns() const
{
    QStringList paths;
    if (!listView)
        return paths;
    for (const QModelIndex &index : listView->selectionModel()->selectedIndexes())
        paths.append(index.data(PathRole).toString());
    return paths;
}

QString SearchDialog::current_dirfn() const
{
    if (!listView)
        return QString();
    const QModelIndex index = listView->selectionModel()->currentIndex();
    return index.isValid() ? index.data(PathRole).toString() : QString();
}

void SearchDialog::set_selected_fn_list(const QStringList &names)
{
    selected_fn_list = names;
}

void SearchDialog::fileSelected(const QItemSelection &selected, const QItemSelection &deselected)
{
    QString folder;
    QStringList deselectedPaths;
    for (const QModelIndex &index : deselected.indexes())
        deselectedPaths.append(index.data(PathRole).toString());
    // A change of folder empties the group, so the last run of one folder in sorted order remains:
    // /a/1.jpg, /b/2.jpg and /b/3.jpg leave the two from /b.
    std::sort(deselectedPaths.begin(), deselectedPaths.end());
    QStringList deselectedGroup;
    for (const QString &path : qAsConst(deselectedPaths)) {
        const QFileInfo info(path);
        if (info.isDir())
            continue;
        if (info.absolutePath() != folder) {
            folder = info.absolutePath();
            deselectedGroup.clear();
        }
        deselectedGroup.append(path);
    }

    const QModelIndexList selectedIndexes = selected.indexes();
    // A single folder is announced through its own signal, and the return means listeners get no
    // fileSelectedSignal for this change.
    if (selectedIndexes.size() == 1) {
        const QString path = selectedIndexes.first().data(PathRole).toString();
        if (QFileInfo(path).isDir()) {
            emit dirSelectedSignal(path);
            return;
        }
    }
    QStringList selectedPaths;
    for (const QModelIndex &index : selectedIndexes)
        selectedPaths.append(index.data(PathRole).toString());
    std::sort(selectedPaths.begin(), selectedPaths.end());
    QStringList selectedGroup;
    for (const QString &path : qAsConst(selectedPaths)) {
        const QFileInfo info(path);
        if (info.absolutePath() == folder) {
            selectedGroup.append(path);
        } else if (!info.isDir()) {
            folder = info.absolutePath();
            selectedGroup.clear();
            selectedGroup.append(path);
        }
    }
    emit fileSelectedSignal(selectedGroup, deselectedGroup);
}
