#pragma once

// A real main window after init() on folders the test makes, and what a user does and sees in
// it: open a folder, select names, the records and pictures shown, the stored information file
// and a restart of the window. Tests go through these rather than the window's members, so that
// the window's state can move without rewriting them.

#include "mainwindowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "volumecount.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "platform/folderwatch.h"
#include "platform/folderwatcher.h"
#include "prefs/preferencedlg.h"
#include "store/jpginfo.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"
#include "viewer/imageviewer.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtableeditdlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDir>
#include <QHash>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

#include <sys/stat.h>

namespace windowfixture {

// The window a test holds, however it holds it.
class WindowRef
{
public:
    WindowRef(MainWindow *w) : window(w) {}
    WindowRef(const MainWindow *w) : window(const_cast<MainWindow *>(w)) {}
    template <typename Deleter>
    WindowRef(const std::unique_ptr<MainWindow, Deleter> &w) : window(w.get())
    {
    }
    MainWindow *operator->() const { return window; }
    MainWindow *get() const { return window; }

private:
    MainWindow *window;
};

// A window destroyed before quits the application; until an exec() ends, every modal dialog
// would return at once. Run before a new window and between windows.
inline void settle()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

inline void forgetSettings()
{
    QFile::remove(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName());
    QDir(MainWindow::dataFolder()).removeRecursively();
}

inline std::unique_ptr<MainWindow> startWindow()
{
    settle();
    auto w = std::make_unique<MainWindow>();
    testsupport::holdVolumeCount(w.get());
    w->show();
    w->init();
    w->preferenceDlg->checkBox_saveShowInfo->setChecked(true);
    w->preferenceDlg->checkBox_restore_last_seen->setChecked(false);
    QCoreApplication::processEvents();
    return w;
}

// The window as main() starts it: shown, its frame painted, then built behind that frame and the
// argument (or the start folder) opened.
inline std::unique_ptr<MainWindow> startAsTheProgram(const QString &argument)
{
    settle();
    auto w = std::make_unique<MainWindow>();
    testsupport::holdVolumeCount(w.get());
    w->start(argument, false);
    return w;
}

// Closes the window as the user does (which writes the folder's list), then starts a new one.
inline std::unique_ptr<MainWindow> restart(std::unique_ptr<MainWindow> w)
{
    w->close();
    w.reset();
    return startWindow();
}

struct Entry
{
    QString name;
    bool folder = false;
    QList<qint16> categories;
    qint8 rating = 0;
};

// A new folder with the entries as sub-folders and small pictures; entries with marks are
// stored in its information file before the window sees it.
inline QString makeFolder(const QTemporaryDir &tmp, const QList<Entry> &entries)
{
    static int number = 0;
    const QString path = tmp.filePath(QStringLiteral("folder%1").arg(++number));
    QDir().mkpath(path);
    QList<JpgInfo> stored;
    for (const Entry &e : entries) {
        if (e.folder)
            QDir(path).mkpath(e.name);
        else
            testsupport::writePicture(path, e.name, QSize(8, 6), "PNG");
        JpgInfo record = JpgInfo::newEntry(e.name, e.folder);
        record.categories = e.categories;
        record.rating = e.rating;
        stored.append(record);
    }
    ljifile::writeFile(path + QStringLiteral("/.showInfo.lji"), stored, QString());
    // A folder opened within the clock tick of its last write counts as changed once more and is
    // read again, which would drop the selection a test has made by then.
    platform::waitForTheFileClock();
    return path;
}

inline QList<Entry> files(const QStringList &names)
{
    QList<Entry> entries;
    for (const QString &n : names)
        entries.append({n, false, {}, 0});
    return entries;
}

// The records of a folder's information file, by name.
inline QHash<QString, JpgInfo> stored(const QString &dir)
{
    QList<JpgInfo> list;
    QString last;
    ljifile::readFile(dir + QStringLiteral("/.showInfo.lji"), &list, &last);
    QHash<QString, JpgInfo> byName;
    for (const JpgInfo &e : list)
        byName.insert(e.filename, e);
    return byName;
}

// The file's inode: an atomic rewrite always gives a new one.
inline quint64 inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// Opens the folder as the folder box or the tree does; false when it cannot be shown. A folder
// opened within the clock tick of its last write counts as changed once more and is read again,
// which would read the shown picture twice or drop the selection a test has made by then.
inline bool openFolder(WindowRef w, const QString &path)
{
    platform::waitForTheFileClock();
    return w->dirSelected(path);
}

// The folder the window shows.
inline const QString &shownFolder(WindowRef w)
{
    return w->current_dir();
}

// What the window browses, as the views and dialogs see it.
inline BrowsingContext *browsing(WindowRef w)
{
    return w->browsing;
}

// The viewer named, or the current one.
inline ImageViewer *viewer(WindowRef w, int index = -1)
{
    return index < 0 ? w->current_viewer : w->image_viewer[index];
}

// The file name, without its folder, of the picture the viewer shows.
inline QString shownPicture(WindowRef w, int index = -1)
{
    return viewer(w, index)->get_current_fn();
}

// The whole path of the picture the viewer shows.
inline QString shownPath(WindowRef w, int index = -1)
{
    return viewer(w, index)->get_current_dirfn();
}

// Where the window keeps its thumbnails.
inline const QString &thumbnailFolder(WindowRef w)
{
    return w->thumb_folder();
}

// The picture kinds the folder's list takes.
inline const QStringList &nameFilters(WindowRef w)
{
    return w->name_filters();
}

// The rows of the shown folder: in the list's order, and as the table and grid show them.
inline List_jpgInfo_model *listModel(WindowRef w)
{
    return w->listModel;
}

inline StarSortFilterProxyModel *tableModel(WindowRef w)
{
    return w->proxyModel;
}

// The name's row in the list's order, or -1.
inline int listRow(WindowRef w, const QString &name)
{
    return w->row_of_fn(name);
}

// The name's row as the table shows it, or -1.
inline int tableRow(WindowRef w, const QString &name)
{
    return w->proxy_row_of_fn(name);
}

inline QModelIndex tableIndex(WindowRef w, const QString &name)
{
    return w->proxy_index_of_fn(name);
}

// What tells the window of changes to the shown folder by other programs.
inline FolderWatcher *folderWatcher(WindowRef w)
{
    return w->folderWatcher;
}

// The shown folder's records in the window's list, in its order.
inline const QList<JpgInfo> &records(WindowRef w)
{
    return *w->list_jpginfo();
}

// The names in the window's list, in its order (not the table's).
inline QStringList listedNames(WindowRef w)
{
    QStringList names;
    for (const JpgInfo &e : records(w))
        names << e.filename;
    return names;
}

// The shown folder's record of the name; a missing one fails the test.
inline const JpgInfo &record(WindowRef w, const QString &name)
{
    static const JpgInfo none;
    const int row = w->row_of_fn(name);
    if (row < 0) {
        QTest::qFail(qPrintable(QStringLiteral("no record named \"%1\"").arg(name)), __FILE__, __LINE__);
        return none;
    }
    return w->list_jpginfo()->at(row);
}

// A record to change behind the window's back, as another part of the program would.
inline JpgInfo &changeRecord(WindowRef w, const QString &name)
{
    const int row = w->row_of_fn(name);
    if (row < 0)
        qFatal("no record named %s", qPrintable(name));
    return (*w->list_jpginfo())[row];
}

inline QStringList shownNames(WindowRef w)
{
    QStringList names;
    for (int row = 0; row < w->proxyModel->rowCount(); ++row)
        names << w->proxyModel->index(row, 0).data().toString();
    return names;
}

inline QStringList selectedNames(WindowRef w)
{
    QStringList names;
    for (const QModelIndex &index : w->unique_row_indexes(w->tableView->selectionModel()->selectedIndexes()))
        names << index.data().toString();
    names.sort();
    return names;
}

inline QList<int> selectedRows(WindowRef w)
{
    QList<int> rows;
    for (const QModelIndex &index : w->unique_row_indexes(w->tableView->selectionModel()->selectedIndexes()))
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Selects the named rows as a user does in the table, the first one made current.
inline void selectNames(WindowRef w, const QStringList &names)
{
    QItemSelectionModel *sel = w->tableView->selectionModel();
    sel->clearSelection();
    const int last = w->proxyModel->columnCount() - 1;
    for (const QString &name : names) {
        const int row = w->proxy_row_of_fn(name);
        QVERIFY2(row >= 0, qPrintable(name));
        sel->select(QItemSelection(w->proxyModel->index(row, 0), w->proxyModel->index(row, last)),
                    QItemSelectionModel::Select);
    }
    if (!names.isEmpty())
        sel->setCurrentIndex(w->proxyModel->index(w->proxy_row_of_fn(names.first()), 0),
                             QItemSelectionModel::NoUpdate);
    windowtest::waitForViewerPictures(w.get());
}

// The entry of a menu, tool bar or action group with this text, as the user reads it; null when
// there is none.
template <typename Holder> QAction *entry(const Holder *holder, const QString &text)
{
    const QList<QAction *> actions = holder->actions();
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// In an open list editor (the ratios, the external programs): "Insert...", the texts typed into
// the entry dialog, OK.
inline void insertTableEntry(UdTableDlg *editor, const QStringList &texts)
{
    QVERIFY(editor->isVisible());
    modaltest::onNext<UdTableEditDlg>([texts](UdTableEditDlg *dialog) {
        if (dialog->lineEdit_first)
            dialog->lineEdit_first->setText(texts.value(0));
        if (dialog->lineEdit_second)
            dialog->lineEdit_second->setText(texts.value(1));
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    editor->pushButton_insert->click();
}

// Counts the writes of the current folder's list: the store asks the preference once per write.
// Make it after the window, so that it goes first.
struct SaveCounter
{
    int saves = 0;
    MainWindow *window;
    explicit SaveCounter(MainWindow *w) : window(w)
    {
        w->lji_manager_ptr->saveShowInfo_on = [this] {
            ++saves;
            return true;
        };
    }
    ~SaveCounter() { window->lji_manager_ptr->saveShowInfo_on = nullptr; }
};

} // namespace windowfixture
