/*
 * Exercises FileTreeWidget against real files in a temporary folder, from listing, adding and
 * removing rows to thumbnails, sorting, stepping and swapping. A test builds its own Fixture,
 * creates files below the current folder, fills the tree through setItems, setItems_renamed or
 * add_items, and then reads back row texts or path lists. Files usually have to exist before the
 * tree is filled, because a folder row takes its children from disk at that moment; tests that
 * create or delete files later do so to show what the tree does about it. Rotation and flips reach
 * the tree through the record list that the fixture's browsing context and store share, and
 * finished thumbnails land in a second folder beside the pictures. The file chooser is modal, so
 * its answer is arranged before the call that opens it.
 */
#include "modalanswers.h"
#include "testsupport.h"

#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "widgets/filetreewidget.h"
#include "widgets/filetreewidgetitem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace {

// A current folder "pics" inside a private temporary folder, with the store and lists a host
// hands to the tree.
struct Fixture
{
    // Members are initialised in this order and destroyed in reverse, so the order matters: the
    // paths derive from tmp, list refers into browsing, and lji takes the address of browsing. The
    // tree comes last because it is given pointers to lji, thumbs and filters, and so it goes
    // before them.
    QTemporaryDir tmp;
    QString root = tmp.path();
    QString pics = root + QStringLiteral("/pics");
    QString thumbs = root + QStringLiteral("/thumbs");
    QStringList filters{QStringLiteral("*.jpg"), QStringLiteral("*.png")};
    BrowsingContext browsing;
    QList<JpgInfo> &list = *browsing.records();
    Lji_manager lji{&browsing};
    std::unique_ptr<FileTreeWidget> tree;

    // The folders are made on disk and the browsing context gets its folder and filters before the
    // tree exists, so the tree meets a complete context from its first call. The thumbs folder
    // sits beside pics, not in it, so stored thumbnails can't turn up as rows.
    Fixture()
    {
        QDir().mkpath(pics);
        QDir().mkpath(thumbs);
        browsing.setFolder(pics);
        browsing.setNameFilters(filters);
        tree = std::make_unique<FileTreeWidget>(nullptr, &lji, &thumbs, &filters);
    }

    // Makes missing parents too and returns the absolute path. `relative` counts from the current
    // folder, as in the two helpers below.
    QString mkdir(const QString &relative) const
    {
        const QString path = pics + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    // A file of `bytes` bytes (not a picture).
    QString file(const QString &relative, int bytes = 10) const
    {
        const QString path = pics + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // An empty string tells the caller that the file could not be created.
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QByteArray(bytes, 'x'));
        return path;
    }

    // Writes a decodable picture, unlike file(), which fills its file with the letter x. The
    // folder part of `relative` is created first, so nested names work.
    QString picture(const QString &relative, const QSize &size, const char *format = "JPG") const
    {
        const QString path = pics + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return testsupport::writePicture(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), size,
                                         format);
    }

    // Appends without looking for an older record of that name, so a test that changes a picture's
    // record has to clear the list first. The flags read the other way round from their names:
    // true leaves the picture as it is, and thumbnailFlips passes false for hflip to get it
    // mirrored.
    void setRecord(const QString &name, qint16 rotation, bool hflip = true, bool vflip = true)
    {
        JpgInfo info = JpgInfo::newEntry(name, false);
        info.rotation = rotation;
        info.hflip = hflip;
        info.vflip = vflip;
        list.append(info);
    }

    // Asks thumbnailFilePath for the name instead of spelling it out, so the tests can find, plant
    // or delete a stored thumbnail without knowing how names are formed.
    QString thumbOf(const QString &path) const
    {
        const QFileInfo info(path);
        return thumbnailFilePath(thumbs, info.absolutePath(), info.fileName());
    }
};

// Direct children only, in row order; a nested folder appears as one name.
QStringList childNames(const QTreeWidgetItem *row)
{
    QStringList names;
    for (int i = 0; i < row->childCount(); ++i)
        names.append(row->child(i)->text(FileTreeWidget::NameColumn));
    return names;
}

QStringList topNames(const QTreeWidget *tree)
{
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names.append(tree->topLevelItem(i)->text(FileTreeWidget::NameColumn));
    return names;
}

// Compares names exactly, letter case included, and returns the first match, or null when there is
// none.
QTreeWidgetItem *child(const QTreeWidgetItem *row, const QString &name)
{
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->text(FileTreeWidget::NameColumn) == name)
            return row->child(i);
    return nullptr;
}

// Goes by the text of the Type column, so it would also accept a file whose extension is spelled
// "Folder"; the tests here create no such file.
bool isFolderRow(const QTreeWidgetItem *row)
{
    return row->text(FileTreeWidget::TypeColumn) == QLatin1String("Folder");
}

// What the file dialog showed, whether it came up at all, and the files it handed back.
struct FileDialogSeen
{
    bool answered = false;
    QStringList filters;
    QString start;
    QStringList picked;
};

// Picks `path` in the next modal file dialog, or cancels it when `path` is empty. Shared, so that
// an answerer whose dialog never came cannot write into a finished test case.
std::shared_ptr<FileDialogSeen> answerFileDialog(const QString &path)
{
    auto seen = std::make_shared<FileDialogSeen>();
    // The lambda owns a share of `seen`, so the record lives as long as either the test or the
    // waiting answerer needs it.
    modaltest::onNext<QFileDialog>([seen, path](QFileDialog *dialog) {
        seen->answered = true;
        // Filters and start folder are read before the dialog is answered, while they still show
        // what the tree set up.
        seen->filters = dialog->nameFilters();
        seen->start = dialog->directory().absolutePath();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        modaltest::chooseFile(dialog, path);
        // Files count as picked only if the dialog really accepted them. `picked` therefore stays
        // empty both after a cancel and after a choice the dialog turned down, which lets a test
        // tell the dialog's refusal from the tree's.
        if (dialog->result() == QDialog::Accepted)
            seen->picked = dialog->selectedFiles();
    });
    return seen;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once for each table row and reads its values with QFETCH.
class TestFileTreeWidget : public QObject
{
    Q_OBJECT

private slots:
    void columns();
    void folderListing();
    void rowTexts();
    void emptySetItemsKeepsNewName();
    void addUnderExistingFolder_data();
    void addUnderExistingFolder();
    void addSameFileTwice();
    void insideRule_data();
    void insideRule();
    void addRefusesOutside_data();
    void addRefusesOutside();
    void chooseNewFiles_data();
    void chooseNewFiles();
    void renamePreview();
    void removeSelected();
    void listingSkipsVanished();
    void groupsByFolder();
    void thumbnailSize_data();
    void thumbnailSize();
    void thumbnailFlips();
    void thumbnailReuse_data();
    void thumbnailReuse();
    void thumbnailRefused_data();
    void thumbnailRefused();
    void sortOrder_data();
    void sortOrder();
    void fileIndex();
    void nextFile();
    void swap();
};

void TestFileTreeWidget::columns()
{
    Fixture fx;
    FileTreeWidget &tree = *fx.tree;
    QCOMPARE(tree.columnCount(), 6);
    const QStringList headers{"Name", "New Name", "Type", "Path", "Size (KB)", "Date           Time"};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(tree.headerItem()->text(c), headers.at(c));
    // The header has to be a FileTreeWidgetItem like the rows, not a plain QTreeWidgetItem.
    QVERIFY(dynamic_cast<FileTreeWidgetItem *>(tree.headerItem()));
    // The sixth width is not compared in the loop below, because the last section stretches to
    // fill the view and its width depends on the window.
    const int widths[6] = {150, 150, 40, 250, 60, 120};
    QVERIFY(tree.isColumnHidden(FileTreeWidget::NewNameColumn));
    tree.setColumnHidden(FileTreeWidget::NewNameColumn, false); // a hidden column reads 0 wide
    // At least these, and as wide as each title needs.
    for (int c = 0; c < 5; ++c)
        QVERIFY(tree.columnWidth(c) >= widths[c]);
    QVERIFY(tree.header()->stretchLastSection());
    QCOMPARE(tree.selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(tree.selectionBehavior(), QAbstractItemView::SelectRows);
}

// Checks what a folder row picks up from disk: subfolders at any depth, even empty ones, hidden
// entries, and files that match the filters.
void TestFileTreeWidget::folderListing()
{
    Fixture fx;
    fx.mkdir("a/empty");
    fx.file("a/.hiddendir/h.jpg");
    fx.file("a/one.jpg");
    // The filter says *.png, so finding this file among the children shows that filters ignore
    // letter case.
    fx.file("a/two.PNG");
    fx.file("a/.hidden.jpg");
    fx.file("a/notes.txt");
    fx.file("a/empty-ish/deep/three.png");
    // Both links point at entries that are listed themselves. If links were followed, the child
    // count below would be 8 instead of 6.
    QVERIFY(QFile::link(fx.pics + "/a/one.jpg", fx.pics + "/a/link.jpg"));
    QVERIFY(QFile::link(fx.pics + "/a/empty", fx.pics + "/a/linkdir"));
    fx.file("top.jpg");

    fx.tree->setItems({"a", "top.jpg"});
    QCOMPARE(topNames(fx.tree.get()), QStringList({"a", "top.jpg"}));
    QTreeWidgetItem *a = fx.tree->topLevelItem(0);
    QVERIFY(isFolderRow(a));
    QVERIFY(!a->isExpanded());

    // Folders first, whatever their names, then the matching files; links left out.
    const QStringList names = childNames(a);
    QCOMPARE(names.size(), 6);
    // Sets are compared because the order within the folders and within the files is left to the
    // file system; only the split, folders in rows 0 to 2 and files in rows 3 to 5, is fixed.
    QSet<QString> folders, files;
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(isFolderRow(a->child(i)), qPrintable(names.at(i)));
        folders.insert(names.at(i));
    }
    for (int i = 3; i < 6; ++i) {
        QVERIFY(!isFolderRow(a->child(i)));
        files.insert(names.at(i));
    }
    QCOMPARE(folders, QSet<QString>({"empty", ".hiddendir", "empty-ish"}));
    QCOMPARE(files, QSet<QString>({"one.jpg", "two.PNG", ".hidden.jpg"}));

    // A folder without matching files keeps its row and simply has no children.
    QCOMPARE(child(a, "empty")->childCount(), 0);
    QCOMPARE(childNames(child(a, ".hiddendir")), QStringList({"h.jpg"}));
    // empty-ish holds no file directly, only another folder, so this also shows that the listing
    // descends through such levels.
    QTreeWidgetItem *deep = child(child(a, "empty-ish"), "deep");
    QVERIFY(deep);
    QCOMPARE(childNames(deep), QStringList({"three.png"}));
    // The Path column holds the folder that contains the entry, not the entry's own full path.
    QCOMPARE(deep->text(FileTreeWidget::PathColumn), fx.pics + "/a/empty-ish");

    // The first row is current and selected.
    QCOMPARE(fx.tree->currentItem(), a);
    QCOMPARE(fx.tree->selectedItems(), QList<QTreeWidgetItem *>({a}));
    // Rows stay in insertion order until the user sorts.
    QVERIFY(fx.tree->isSortingEnabled());
    // Sorting is enabled, yet no column is chosen. A column set here would reorder rows as they
    // are inserted and break the many tests that address rows by index.
    QCOMPARE(fx.tree->sortColumn(), -1);
}

// Covers the texts of four kinds of top-level row: a file, a file without extension, a folder, and
// a name with nothing on disk behind it.
void TestFileTreeWidget::rowTexts()
{
    Fixture fx;
    fx.file("x.y.jpg", 3000);
    fx.file("plain", 10);
    fx.mkdir("sub");
    // "plain" matches neither filter and still gets a row: the filters apply to what is found
    // inside folders, not to names passed in directly.
    fx.tree->setItems({"x.y.jpg", "plain", "sub", "gone.jpg"});
    QTreeWidgetItem *file = fx.tree->topLevelItem(0);
    QCOMPARE(file->text(FileTreeWidget::NameColumn), QStringLiteral("x.y.jpg"));
    // The type is everything after the first dot, so x.y.jpg gives "y.jpg" and not "jpg".
    QCOMPARE(file->text(FileTreeWidget::TypeColumn), QStringLiteral("y.jpg"));
    QCOMPARE(file->text(FileTreeWidget::PathColumn), fx.pics);
    // Whole kilobytes, rounded down: 3000 / 1024 is 2.93 and shows as 2. The 10-byte file further
    // down shows as 0 by the same rule.
    QCOMPARE(file->text(FileTreeWidget::SizeColumn), QStringLiteral("2"));
    const QDateTime modified = QFileInfo(fx.pics + "/x.y.jpg").lastModified();
    QCOMPARE(file->text(FileTreeWidget::DateColumn), modified.toString("yyyy.MM.dd  hh:mm:ss"));
    QVERIFY(QRegularExpression("^\\d{4}\\.\\d\\d\\.\\d\\d  \\d\\d:\\d\\d:\\d\\d$")
                .match(file->text(FileTreeWidget::DateColumn))
                .hasMatch());
    // File rows carry no icon, while the folder row below must have one.
    QVERIFY(file->icon(0).isNull());

    QCOMPARE(fx.tree->topLevelItem(1)->text(FileTreeWidget::TypeColumn), QString());
    QCOMPARE(fx.tree->topLevelItem(1)->text(FileTreeWidget::SizeColumn), QStringLiteral("0"));

    QTreeWidgetItem *folder = fx.tree->topLevelItem(2);
    QCOMPARE(folder->text(FileTreeWidget::TypeColumn), QStringLiteral("Folder"));
    QVERIFY(folder->text(FileTreeWidget::SizeColumn).isEmpty());
    QVERIFY(!folder->icon(0).isNull());

    // A missing file still gets a row with its name and path; the columns that need the file
    // itself stay empty.
    QTreeWidgetItem *gone = fx.tree->topLevelItem(3);
    QCOMPARE(gone->text(FileTreeWidget::NameColumn), QStringLiteral("gone.jpg"));
    QCOMPARE(gone->text(FileTreeWidget::PathColumn), fx.pics);
    QVERIFY(gone->text(FileTreeWidget::TypeColumn).isEmpty());
    QVERIFY(gone->text(FileTreeWidget::SizeColumn).isEmpty());
    QVERIFY(gone->text(FileTreeWidget::DateColumn).isEmpty());
}

// An empty setItems removes the rows but leaves the New Name column as it was. Only the later call
// with an entry in it hides the column again.
void TestFileTreeWidget::emptySetItemsKeepsNewName()
{
    Fixture fx;
    const QString path = fx.file("p.jpg");
    fx.tree->setItems_renamed({{path, "q.jpg"}});
    QVERIFY(!fx.tree->isColumnHidden(FileTreeWidget::NewNameColumn));
    fx.tree->setItems({});
    QCOMPARE(fx.tree->topLevelItemCount(), 0);
    QVERIFY(!fx.tree->isColumnHidden(FileTreeWidget::NewNameColumn));
    fx.tree->setItems({"p.jpg"});
    QVERIFY(fx.tree->isColumnHidden(FileTreeWidget::NewNameColumn));
}

void TestFileTreeWidget::addUnderExistingFolder_data()
{
    // In the first case a/b does not exist when the tree is filled, so add_items makes the b row
    // and x.jpg is its only child. In the second case b was listed with x.jpg already in it, and
    // adding the same path puts another row after it, giving two.
    QTest::addColumn<bool>("bOnDiskBefore");
    QTest::addColumn<int>("rowsUnderB");
    QTest::newRow("b made on the way") << false << 1;
    QTest::newRow("b already listed") << true << 2;
}

void TestFileTreeWidget::addUnderExistingFolder()
{
    QFETCH(bool, bOnDiskBefore);
    QFETCH(int, rowsUnderB);
    Fixture fx;
    fx.file("a/first.jpg");
    fx.file("loose.jpg");
    if (bOnDiskBefore)
        fx.file("a/b/x.jpg");
    fx.tree->setItems({"loose.jpg", "a"});
    // When b was not there before, the file is created here, after setItems, so the tree cannot
    // have seen it.
    const QString x = bOnDiskBefore ? fx.pics + "/a/b/x.jpg" : fx.file("a/b/x.jpg");
    QTreeWidgetItem *current = fx.tree->currentItem();

    fx.tree->add_items({x});
    // Still two top-level rows: the new path was hung under the existing row of folder a.
    QCOMPARE(fx.tree->topLevelItemCount(), 2);
    QTreeWidgetItem *a = fx.tree->topLevelItem(1);
    QTreeWidgetItem *b = child(a, "b");
    QVERIFY(b);
    QVERIFY(isFolderRow(b));
    QCOMPARE(b->text(FileTreeWidget::PathColumn), fx.pics + "/a");
    QCOMPARE(b->childCount(), rowsUnderB);
    // The added row is the last child, after whatever the listing had put there.
    QCOMPARE(b->child(rowsUnderB - 1)->text(FileTreeWidget::NameColumn), QStringLiteral("x.jpg"));
    QCOMPARE(b->child(rowsUnderB - 1)->text(FileTreeWidget::PathColumn), fx.pics + "/a/b");
    // Adding rows must leave the user's current row alone, in contrast to setItems, which makes
    // the first row current.
    QCOMPARE(fx.tree->currentItem(), current);

    // A path in a folder with no row yet gets a new top-level folder row.
    const QString z = fx.file("c/z.png");
    fx.tree->add_items({z});
    QCOMPARE(topNames(fx.tree.get()), QStringList({"loose.jpg", "a", "c"}));
    QVERIFY(isFolderRow(fx.tree->topLevelItem(2)));
    QCOMPARE(childNames(fx.tree->topLevelItem(2)), QStringList({"z.png"}));
    QVERIFY(fx.tree->get_list_dirfn().contains(z));
}

// add_items does not filter out duplicates: each call adds a row and the path list repeats the
// file. Keeping out files that are already listed is left to choose_new_files.
void TestFileTreeWidget::addSameFileTwice()
{
    Fixture fx;
    const QString path = fx.file("same.jpg");
    fx.tree->add_items({path});
    fx.tree->add_items({path});
    QCOMPARE(topNames(fx.tree.get()), QStringList({"same.jpg", "same.jpg"}));
    QCOMPARE(fx.tree->get_list_dirfn(), QStringList({path, path}));
}

// The cases pin down that a match has to end at a path separator: /x/pics2/a.jpg starts with the
// text /x/pics but lies elsewhere. The root is the special case, since "/" already ends in its
// separator, and an empty folder contains nothing.
void TestFileTreeWidget::insideRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("inside");
    QTest::newRow("the folder itself") << "/x/pics"
                                       << "/x/pics" << true;
    QTest::newRow("a file in it") << "/x/pics/a.jpg"
                                  << "/x/pics" << true;
    QTest::newRow("deeper") << "/x/pics/a/b/c.jpg"
                            << "/x/pics" << true;
    QTest::newRow("sibling with a longer name") << "/x/pics2/a.jpg"
                                                << "/x/pics" << false;
    QTest::newRow("sibling folder itself") << "/x/pics2"
                                           << "/x/pics" << false;
    QTest::newRow("other letter case") << "/x/Pics/a.jpg"
                                       << "/x/pics" << false;
    QTest::newRow("folder text in the middle") << "/y/x/pics/a.jpg"
                                               << "/x/pics" << false;
    QTest::newRow("below the root") << "/a.jpg"
                                    << "/" << true;
    QTest::newRow("no folder") << "/a.jpg"
                               << "" << false;
}

// isInside is static and works on the strings alone, so these paths need not exist.
void TestFileTreeWidget::insideRule()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, inside);
    QCOMPARE(FileTreeWidget::isInside(path, folder), inside);
}

void TestFileTreeWidget::addRefusesOutside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sibling folder whose name starts alike") << "pics2";
    QTest::newRow("current folder's text inside another path") << "copy";
    QTest::newRow("parent folder") << "parent";
}

void TestFileTreeWidget::addRefusesOutside()
{
    QFETCH(QString, kind);
    Fixture fx;
    QString outside;
    if (kind == "pics2")
        outside = fx.root + "/pics2/out.jpg";
    else if (kind == "copy")
        outside = fx.root + "/copy" + fx.pics + "/in.jpg";
    else
        outside = fx.root + "/up.jpg";
    // The outside file really exists, so its refusal can only come from where it lies and not from
    // its absence.
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile f(outside);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString inside = fx.file("in.jpg");
    // One bad path must not spoil the call: the outside file comes first and the inside file after
    // it is still added.
    fx.tree->add_items({outside, inside});
    QCOMPARE(fx.tree->get_list_dirfn(), QStringList({inside}));
    QCOMPARE(fx.tree->topLevelItemCount(), 1);
}

void TestFileTreeWidget::chooseNewFiles_data()
{
    QTest::addColumn<QString>("pick"); // relative to the temporary root; empty cancels
    QTest::addColumn<bool>("returned");
    QTest::newRow("new file in the current folder") << "pics/new.jpg" << true;
    QTest::newRow("new file below the current folder") << "pics/a/deeper.jpg" << true;
    QTest::newRow("already listed") << "pics/listed.jpg" << false;
    QTest::newRow("folder beside it whose name starts alike") << "pics2/out.jpg" << false;
    QTest::newRow("cancelled") << "" << false;
}

void TestFileTreeWidget::chooseNewFiles()
{
    QFETCH(QString, pick);
    QFETCH(bool, returned);
    Fixture fx;
    fx.file("listed.jpg");
    // new.jpg and a/deeper.jpg are on disk but get no row, since setItems below names only
    // listed.jpg. That makes them new to the tree, which goes by its rows.
    fx.file("new.jpg");
    fx.file("a/deeper.jpg");
    QDir().mkpath(fx.root + "/pics2");
    QFile out(fx.root + "/pics2/out.jpg");
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.close();
    fx.tree->setItems({"listed.jpg"});

    const QString path = pick.isEmpty() ? QString() : fx.root + "/" + pick;
    // Has to come before choose_new_files, which does not return until its dialog is closed.
    const auto seen = answerFileDialog(path);
    const QStringList chosen = fx.tree->choose_new_files();
    QVERIFY(seen->answered);
    // The fixture's two filters end up in one dialog entry, joined by a space.
    QCOMPARE(seen->filters, QStringList({"Image Files (*.jpg *.png)"}));
    QCOMPARE(seen->start, fx.pics);
    // The dialog gave the pick back; what is left of it is the tree's own rule.
    QCOMPARE(seen->picked, path.isEmpty() ? QStringList() : QStringList({path}));
    // A pick that is already listed or lies outside the current folder is dropped without failing
    // the call; the result is then an empty list, the same as after a cancel.
    QCOMPARE(chosen, returned ? QStringList({path}) : QStringList());
}

// setItems_renamed takes pairs of full path and new name and builds the folder rows between them,
// here d and e.
void TestFileTreeWidget::renamePreview()
{
    Fixture fx;
    const QString top = fx.file("one.jpg");
    const QString deep = fx.file("d/e/two.jpg");
    fx.tree->setItems_renamed({{top, "001.jpg"}, {deep, "002.jpg"}});
    QVERIFY(!fx.tree->isColumnHidden(FileTreeWidget::NewNameColumn));
    QCOMPARE(topNames(fx.tree.get()), QStringList({"one.jpg", "d"}));
    QCOMPARE(fx.tree->topLevelItem(0)->text(FileTreeWidget::NewNameColumn), QStringLiteral("001.jpg"));
    QTreeWidgetItem *d = fx.tree->topLevelItem(1);
    // Only files are renamed, so the folder rows made on the way stay blank in this column.
    QVERIFY(d->text(FileTreeWidget::NewNameColumn).isEmpty());
    QTreeWidgetItem *e = child(d, "e");
    QVERIFY(e && e->text(FileTreeWidget::NewNameColumn).isEmpty());
    QCOMPARE(child(e, "two.jpg")->text(FileTreeWidget::NewNameColumn), QStringLiteral("002.jpg"));
    // The path list still gives the present names; the new ones are only shown in their column.
    QCOMPARE(fx.tree->get_list_dirfn(), QStringList({top, deep}));
}

void TestFileTreeWidget::removeSelected()
{
    Fixture fx;
    fx.file("f/in1.jpg");
    fx.file("f/in2.jpg");
    fx.file("keep.jpg");
    fx.file("drop.jpg");
    fx.tree->setItems({"f", "keep.jpg", "drop.jpg"});
    QTreeWidgetItem *f = fx.tree->topLevelItem(0);
    // The selection holds a folder, one of its own children and a separate file. Deleting the
    // folder also deletes its children, so remove_selected must not handle in1.jpg a second time
    // as a row of its own.
    f->setSelected(true);
    f->child(0)->setSelected(true); // goes with its folder
    fx.tree->topLevelItem(2)->setSelected(true);
    fx.tree->remove_selected();
    QCOMPARE(topNames(fx.tree.get()), QStringList({"keep.jpg"}));
    // The surviving row must not be left selected, or a second removal would take it as well.
    QVERIFY(fx.tree->selectedItems().isEmpty());
    QCOMPARE(fx.tree->get_list_dirfn(), QStringList({fx.pics + "/keep.jpg"}));
}

// get_list_dirfn walks the rows but checks the disk on each call, so a deleted file drops out
// although its row is still there.
void TestFileTreeWidget::listingSkipsVanished()
{
    Fixture fx;
    const QString a = fx.file("d/a.jpg");
    const QString b = fx.file("d/b.jpg");
    const QString c = fx.file("c.jpg");
    fx.tree->setItems({"d", "c.jpg"});
    QStringList all = fx.tree->get_list_dirfn();
    QCOMPARE(all.size(), 3);
    // c.jpg is a top-level row after folder d, so its place at the end is certain, unlike the
    // order of a and b within d.
    QCOMPARE(all.takeLast(), c);
    QCOMPARE(QSet<QString>(all.cbegin(), all.cend()), QSet<QString>({a, b})); // file-system order
    QVERIFY(QFile::remove(a));
    // A file that appears later is not listed: only rows count.
    fx.file("d/new.jpg");
    const QStringList listed = fx.tree->get_list_dirfn();
    QCOMPARE(listed, QStringList({b, c}));
}

// Groups are runs of neighbouring files from the same folder, not one group per folder. The test
// needs a file system that tells Pics and pics apart.
void TestFileTreeWidget::groupsByFolder()
{
    Fixture fx;
    const QString upper = fx.file("Pics/u.jpg");
    const QString lower = fx.file("pics/l.jpg");
    const QString top1 = fx.file("t1.jpg");
    const QString top2 = fx.file("t2.jpg");
    // t1.jpg and t2.jpg share a folder, but the two subfolders lie between them, so they come out
    // as separate groups; side by side, as further down, they form one.
    fx.tree->setItems({"t1.jpg", "Pics", "pics", "t2.jpg"});
    const QList<QStringList> groups = fx.tree->get_list_dir_fns();
    // Folders differing in case are two groups; files of one folder split by another make two.
    QCOMPARE(groups, QList<QStringList>({{top1}, {upper}, {lower}, {top2}}));

    fx.tree->setItems({"t1.jpg", "t2.jpg"});
    QCOMPARE(fx.tree->get_list_dir_fns(), QList<QStringList>({{top1, top2}}));
    fx.tree->clear();
    QVERIFY(fx.tree->get_list_dir_fns().isEmpty());
}

// The picture is turned first and then fitted: f is the smaller of box width / width and box
// height / height. For 400 x 300 upright that is min(0.25, 0.2333), so the width becomes 93.3 and
// then 93. Turned by 90 the sides swap to 300 x 400 and f is 70 / 400.
void TestFileTreeWidget::thumbnailSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("thumb");
    // f held in single precision sits just under 0.175, so 300 × f stays under 52.5.
    QTest::newRow("400x300 turned 90 in 100x70") << QSize(400, 300) << 90 << QSize(100, 70) << QSize(52, 70);
    QTest::newRow("400x300 turned 270 in 100x70")
        << QSize(400, 300) << 270 << QSize(100, 70) << QSize(52, 70);
    QTest::newRow("400x300 upright in 100x70") << QSize(400, 300) << 0 << QSize(100, 70) << QSize(93, 70);
    QTest::newRow("400x300 turned 180 in 100x70")
        << QSize(400, 300) << 180 << QSize(100, 70) << QSize(93, 70);
    QTest::newRow("300x400 upright in 100x70") << QSize(300, 400) << 0 << QSize(100, 70) << QSize(52, 70);
    QTest::newRow("wide 1000x100 in 100x70") << QSize(1000, 100) << 0 << QSize(100, 70) << QSize(100, 10);
}

void TestFileTreeWidget::thumbnailSize()
{
    QFETCH(QSize, source);
    QFETCH(int, rotation);
    QFETCH(QSize, box);
    QFETCH(QSize, thumb);
    Fixture fx;
    const QString path = fx.picture("p.jpg", source);
    QVERIFY(!path.isEmpty());
    // The record carries the rotation, so it has to be in place before the thumbnail is requested.
    fx.setRecord("p.jpg", qint16(rotation));
    fx.tree->setItems({"p.jpg"});
    const QPixmap pixmap = fx.tree->get_currentItem_thumb(box);
    QCOMPARE(pixmap.size(), thumb);
    // Stored for next time, under the shared name rule.
    QImageReader stored(fx.thumbOf(path));
    // The source is a JPG, but the stored thumbnail is a PNG whatever the source format.
    QCOMPARE(stored.format(), QByteArray("png"));
    QCOMPARE(stored.size(), thumb);
    // Exactly one file, hidden ones counted, so making a thumbnail must leave nothing else in the
    // folder.
    QCOMPARE(QDir(fx.thumbs).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestFileTreeWidget::thumbnailFlips()
{
    // Left half red, right half blue; PNG keeps the colours exact.
    Fixture fx;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QVERIFY(image.save(fx.pics + "/m.png"));
    fx.setRecord("m.png", 0, false, true);
    fx.tree->setItems({"m.png"});
    // The box equals the picture size, so nothing is scaled and the colours can be compared
    // exactly. The sample points 2 and 37 lie well away from the colour edge at 20.
    QImage mirrored = fx.tree->get_currentItem_thumb(QSize(40, 20)).toImage();
    QCOMPARE(mirrored.size(), QSize(40, 20));
    QCOMPARE(QColor(mirrored.pixel(2, 10)), QColor(Qt::blue));
    QCOMPARE(QColor(mirrored.pixel(37, 10)), QColor(Qt::red));

    // Turned a quarter clockwise: the left half ends on top.
    fx.list.clear();
    // The list was cleared first because setRecord only appends, and the mirrored record would
    // otherwise still be there for the same name.
    fx.setRecord("m.png", 90);
    // With no stored thumbnail left, the turned one has to be built from the picture.
    QFile::remove(fx.thumbOf(fx.pics + "/m.png"));
    const QImage turned = fx.tree->get_currentItem_thumb(QSize(20, 40)).toImage();
    QCOMPARE(turned.size(), QSize(20, 40));
    QCOMPARE(QColor(turned.pixel(10, 2)), QColor(Qt::red));
    QCOMPARE(QColor(turned.pixel(10, 37)), QColor(Qt::blue));
}

// For the box of 100 x 70, a stored thumbnail is reused when its width is 100 or its height is 70.
// One matching side is enough, since a fitted picture normally fills the box in one direction
// only.
void TestFileTreeWidget::thumbnailReuse_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<bool>("reused");
    QTest::newRow("width matches") << QSize(100, 33) << true;
    QTest::newRow("height matches") << QSize(12, 70) << true;
    QTest::newRow("neither side matches") << QSize(50, 50) << false;
}

void TestFileTreeWidget::thumbnailReuse()
{
    QFETCH(QSize, stored);
    QFETCH(bool, reused);
    Fixture fx;
    const QString path = fx.picture("r.jpg", QSize(400, 300));
    fx.tree->setItems({"r.jpg"});
    // Plain green differs from what the picture would give, so a green pixel later shows that the
    // stored file was used and not rebuilt.
    QImage old(stored, QImage::Format_RGB32);
    old.fill(Qt::green);
    QVERIFY(old.save(fx.thumbOf(path), "PNG"));

    const QPixmap pixmap = fx.tree->get_currentItem_thumb(QSize(100, 70));
    QCOMPARE(pixmap.size(), reused ? stored : QSize(93, 70));
    // On disk the stored file is either untouched or replaced by the new 93 x 70 thumbnail under
    // the same name.
    QCOMPARE(QImageReader(fx.thumbOf(path)).size(), reused ? stored : QSize(93, 70));
    if (reused)
        QCOMPARE(QColor(pixmap.toImage().pixel(0, 0)), QColor(Qt::green));
}

void TestFileTreeWidget::thumbnailRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a picture") << "garbage";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("folder row") << "folder";
    QTest::newRow("vanished file") << "vanished";
    QTest::newRow("nothing selected") << "unselected";
}

void TestFileTreeWidget::thumbnailRefused()
{
    QFETCH(QString, kind);
    Fixture fx;
    QString name = "bad.jpg";
    if (kind == "garbage")
        fx.file(name, 500);
    else if (kind == "empty")
        fx.file(name, 0);
    else if (kind == "folder")
        fx.mkdir(name = "dir.jpg");
    else
        fx.picture(name, QSize(40, 30));
    fx.tree->setItems({name});
    // Deleted only after setItems, so the row had a real picture behind it when it was made.
    if (kind == "vanished")
        QVERIFY(QFile::remove(fx.pics + "/" + name));
    // Clearing the selection leaves the current item in place, so this shows that a current row
    // alone is not enough for a thumbnail.
    if (kind == "unselected")
        fx.tree->clearSelection();
    QVERIFY(fx.tree->get_currentItem_thumb(QSize(100, 70)).isNull());
    // A refused request must not store anything either, not even an empty file.
    QVERIFY(QDir(fx.thumbs).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestFileTreeWidget::sortOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names");
    const QStringList folders{"Zfolder", "afolder"};
    // "?" stands for either folder: folders have no size, so their order among themselves is not
    // fixed here. They stay ahead of the files in both directions.
    QTest::newRow("size ascending") << int(FileTreeWidget::SizeColumn) << int(Qt::AscendingOrder)
                                    << QStringList{"?", "?", "s9.jpg", "s10.jpg", "B200.jpg"};
    // Sizes are compared as numbers, 200, 10, 9. Compared as text, "9" would come before "200" in
    // descending order.
    QTest::newRow("size descending") << int(FileTreeWidget::SizeColumn) << int(Qt::DescendingOrder)
                                     << QStringList{"?", "?", "B200.jpg", "s10.jpg", "s9.jpg"};
    // Names ignore letter case, so afolder precedes Zfolder, and digits are compared one by one,
    // so s10.jpg precedes s9.jpg.
    QTest::newRow("name ascending") << int(FileTreeWidget::NameColumn) << int(Qt::AscendingOrder)
                                    << QStringList{"afolder", "Zfolder", "B200.jpg", "s10.jpg", "s9.jpg"};
    QTest::newRow("name descending") << int(FileTreeWidget::NameColumn) << int(Qt::DescendingOrder)
                                     << QStringList{"Zfolder", "afolder", "s9.jpg", "s10.jpg", "B200.jpg"};
}

void TestFileTreeWidget::sortOrder()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, names);
    Fixture fx;
    fx.file("s10.jpg", 10 * 1024);
    fx.file("B200.jpg", 200 * 1024);
    fx.file("s9.jpg", 9 * 1024);
    fx.mkdir("Zfolder");
    fx.mkdir("afolder");
    // Folders and files are mixed on purpose, so the expected order can only come from the sort.
    fx.tree->setItems({"s10.jpg", "Zfolder", "B200.jpg", "s9.jpg", "afolder"});
    fx.tree->sortByColumn(column, Qt::SortOrder(order));
    const QStringList got = topNames(fx.tree.get());
    for (int i = 0; i < names.size(); ++i) {
        // The failure message carries the whole order, since a "?" has no name to compare.
        if (names.at(i) == "?")
            QVERIFY2(isFolderRow(fx.tree->topLevelItem(i)), qPrintable(got.join(',')));
        else
            QCOMPARE(got.at(i), names.at(i));
    }
}

void TestFileTreeWidget::fileIndex()
{
    Fixture fx;
    fx.mkdir("w/d1");
    fx.mkdir("w/d2");
    fx.file("w/f1.jpg");
    fx.file("w/f2.jpg");
    fx.file("w/f3.jpg");
    fx.tree->setItems({"w"});
    QTreeWidgetItem *w = fx.tree->topLevelItem(0);
    QCOMPARE(fx.tree->currentFileIndex(), -1); // the folder row is current
    QCOMPARE(w->childCount(), 5);
    // The index counts file rows only. The two folders come first and give -1, and the files after
    // them start again at 0, although their row numbers are 2 to 4.
    const int expected[5] = {-1, -1, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        fx.tree->setCurrentItem(w->child(i));
        QCOMPARE(fx.tree->currentFileIndex(), expected[i]);
    }
    // Without rows there is no current item, and that also reads as -1.
    fx.tree->clear();
    QCOMPARE(fx.tree->currentFileIndex(), -1);
}

void TestFileTreeWidget::nextFile()
{
    Fixture fx;
    fx.file("d1/in.jpg");
    fx.file("x.jpg");
    fx.mkdir("d2");
    fx.mkdir("d3");
    // setItems makes d1 current, so the first step starts on a collapsed folder.
    fx.tree->setItems({"d1", "x.jpg", "d2", "d3"});
    QTreeWidgetItem *d1 = fx.tree->topLevelItem(0);

    // Collapsed folders are stepped over, not entered.
    QVERIFY(fx.tree->goto_next_file());
    QCOMPARE(fx.tree->currentItem(), fx.tree->topLevelItem(1));
    // Only folders follow: the current row ends on the last of them.
    QVERIFY(!fx.tree->goto_next_file());
    // A false result does not mean that nothing moved: the current row went from x.jpg past d2 to
    // d3.
    QCOMPARE(fx.tree->currentItem(), fx.tree->topLevelItem(3));
    // On the last row nothing moves.
    QVERIFY(!fx.tree->goto_next_file());
    QCOMPARE(fx.tree->currentItem(), fx.tree->topLevelItem(3));

    // Once expanded, the folder's rows belong to the walk, so the next file is the one inside d1
    // and no longer x.jpg.
    d1->setExpanded(true);
    fx.tree->setCurrentItem(d1);
    QVERIFY(fx.tree->goto_next_file());
    QCOMPARE(fx.tree->currentItem(), d1->child(0));
}

// A swap needs two file rows under the same parent; a folder, rows from different folders or a
// null pointer make it return false and change nothing.
void TestFileTreeWidget::swap()
{
    Fixture fx;
    fx.file("one.jpg", 2048);
    fx.file("two.png", 4096);
    fx.file("sub/three.jpg");
    fx.tree->setItems({"one.jpg", "two.png", "sub"});
    QTreeWidgetItem *one = fx.tree->topLevelItem(0);
    QTreeWidgetItem *two = fx.tree->topLevelItem(1);
    QTreeWidgetItem *sub = fx.tree->topLevelItem(2);
    QTreeWidgetItem *three = sub->child(0);

    QVERIFY(!FileTreeWidget::swap_file_items(one, sub));
    QVERIFY(!FileTreeWidget::swap_file_items(sub, two));
    QVERIFY(!FileTreeWidget::swap_file_items(one, three));
    QVERIFY(!FileTreeWidget::swap_file_items(one, nullptr));
    QCOMPARE(topNames(fx.tree.get()), QStringList({"one.jpg", "two.png", "sub"}));
    QCOMPARE(three->text(0), QStringLiteral("three.jpg"));

    // The row objects stay where they are and exchange their contents, so pointers to rows stay
    // valid but now show the other file: `one` reads two.png with 4096 / 1024 = 4 KB.
    QVERIFY(FileTreeWidget::swap_file_items(one, two));
    QCOMPARE(one->text(FileTreeWidget::NameColumn), QStringLiteral("two.png"));
    QCOMPARE(one->text(FileTreeWidget::TypeColumn), QStringLiteral("png"));
    QCOMPARE(one->text(FileTreeWidget::SizeColumn), QStringLiteral("4"));
    QCOMPARE(two->text(FileTreeWidget::NameColumn), QStringLiteral("one.jpg"));
    QCOMPARE(two->text(FileTreeWidget::SizeColumn), QStringLiteral("2"));
    // The path list follows the swapped contents, so it gives the files in their new order.
    QCOMPARE(fx.tree->get_list_dirfn(),
             QStringList({fx.pics + "/two.png", fx.pics + "/one.jpg", fx.pics + "/sub/three.jpg"}));
}

// The test class with Q_OBJECT is defined in this source file, so the moc output is included below
// it, where the full class is known.
VEMLARIX_TEST_MAIN(TestFileTreeWidget)
#include "tst_filetreewidget.moc"
