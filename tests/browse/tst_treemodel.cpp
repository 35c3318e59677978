/*
 * Checks the folder tree model and the directory model under it against a small real folder tree
 * in a temporary directory. The fixture is built once, before the tests, and they all read its
 * root path but leave the tree unchanged, so they don't depend on each other's order. Listing,
 * display text, flags and the byte layout of the drag payload are checked directly. Drops are
 * table-driven: each row describes a payload, a target and an action, and the test body builds the
 * mime data, calls dropMimeData and compares the return value and the two overloads of the drop
 * signal with the row.
 */
#include "testsupport.h"

#include "browse/dirmodel.h"
#include "browse/treemodel.h"
#include "store/list_jpginfo_model.h"

#include <QFile>
#include <QSignalSpy>

// Needed so that a drop action can be a test data column and be read back out of the QVariant
// arguments that QSignalSpy records.
Q_DECLARE_METATYPE(Qt::DropAction)

namespace {

// The folder payload as it travels: per path a big-endian byte length, then UTF-16BE code units.
QByteArray expectedPayload(const QStringList &paths)
{
    // Built byte by byte, without the model's encoder, so an encoding change in the model shows up
    // as a failed comparison. For "/abc" this gives 00 00 00 08 and then 00 2F 00 61 00 62 00 63,
    // twelve bytes in all.
    QByteArray bytes;
    for (const QString &path : paths) {
        // Counts bytes, not characters: two per UTF-16 code unit, so a character outside the basic
        // plane adds four.
        const quint32 length = quint32(path.size() * 2);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((length >> shift) & 0xff));
        for (const QChar c : path) {
            bytes.append(char(c.unicode() >> 8));
            bytes.append(char(c.unicode() & 0xff));
        }
    }
    return bytes;
}

// QDataStream writes big-endian by default, so each row takes four bytes and {3, 1} becomes 00 00
// 00 03 00 00 00 01. No count goes in front; the end of the data is the end of the list.
QByteArray rowsPayload(const QList<int> &rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (int row : rows)
        out << qint32(row);
    return bytes;
}

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsFoldersOnly();
    void rootsAndNativePaths_data();
    void rootsAndNativePaths();
    void typesFlagsAndActions();
    void folderPayload();
    void drops_data();
    void drops();

private:
    // Returns a null string for an empty name instead of the root folder, so an empty target can't
    // be mistaken for a drop onto the root.
    QString path(const QString &rel) const { return rel.isEmpty() ? QString() : root + "/" + rel; }

    // Owns the folder on disk and removes it when the test object is destroyed.
    QTemporaryDir tmp;
    // Canonical path of the temporary folder, without a trailing separator; set by initTestCase
    // before any test uses it.
    QString root;
};

void TestTreeModel::initTestCase()
{
    QVERIFY(tmp.isValid());
    // The system's temporary folder may itself be reached through a link. Resolving it here keeps
    // the string comparisons below valid even where a path has been resolved on the way.
    root = QDir(tmp.path()).canonicalPath();
    // The names are chosen for the cases below: "sub2" starts with "sub", "a.b" looks like a file
    // with an extension, and "Zed" would sort first if case counted.
    for (const char *dir : {"sub/inner", "sub2", "a.b", "pics", "Zed"})
        QVERIFY(QDir().mkpath(root + "/" + dir));
    QVERIFY(!testsupport::writePicture(root + "/pics", "x.jpg", QSize(8, 8), "JPG").isEmpty());
    QVERIFY(!testsupport::writePicture(root + "/pics", "y.png", QSize(8, 8), "PNG").isEmpty());
    QVERIFY(!testsupport::writePicture(root, "top.png", QSize(8, 8), "PNG").isEmpty());
    // The link sits beside "sub" but leads inside it, so its path text alone doesn't show that it
    // is a descendant.
    QVERIFY(QFile::link(root + "/sub/inner", root + "/innerlink"));
}

void TestTreeModel::listsFoldersOnly()
{
    TreeModel model;
    const QModelIndex top = model.index(root);
    QVERIFY(top.isValid());
    QStringList names;
    for (int row = 0; row < model.rowCount(top); ++row)
        names << model.index(row, 0, top).data().toString();
    // Folders by name without regard to case; no file, dotted folder names included.
    QCOMPARE(names, (QStringList{"a.b", "innerlink", "pics", "sub", "sub2", "Zed"}));
    // The folder holds two pictures, so a count of zero shows that files are left out below the
    // top level too.
    QCOMPARE(model.rowCount(model.index(root + "/pics")), 0);
}

// The root row guards the exception to the trailing separator rule: "/home/x/" loses its
// separator, but "/" must keep it or it would become empty.
void TestTreeModel::rootsAndNativePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("folder") << "/home/x"
                            << "/home/x";
    QTest::newRow("trailing separator") << "/home/x/"
                                        << "/home/x";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTreeModel::rootsAndNativePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QCOMPARE(DirModel::displayPath(path), shown);

    DirModel dirModel;
    // The filter must let drives and folders through, or the index lookups below would have
    // nothing to find.
    dirModel.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    const QModelIndex rootIndex = dirModel.index("/");
    QVERIFY(rootIndex.isValid());
    QCOMPARE(dirModel.data(rootIndex).toString(), QString("/"));
    // The name column gives the full path here, not just "sub".
    QCOMPARE(dirModel.data(dirModel.index(root + "/sub")).toString(), root + "/sub");
    // Other columns are the base model's.
    QCOMPARE(dirModel.data(dirModel.index(root + "/sub", 3)),
             dirModel.QDirModel::data(dirModel.index(root + "/sub", 3)));

    // The tree has its own check, as its root must also read "/" and not an empty name.
    TreeModel tree;
    QCOMPARE(tree.data(tree.index("/")).toString(), QString("/"));
}

void TestTreeModel::typesFlagsAndActions()
{
    TreeModel model;
    // The order is part of the check, since the lists are compared element by element.
    QCOMPARE(model.mimeTypes(), (QStringList{"application/copy_cut_dirdn.list",
                                             "application/copy_cut_row.list", "text/uri-list"}));
    QCOMPARE(int(model.supportedDropActions()), int(Qt::CopyAction | Qt::MoveAction));
    const Qt::ItemFlags folder = model.flags(model.index(root + "/sub"));
    QVERIFY(folder & Qt::ItemIsDropEnabled);
    QVERIFY(folder & Qt::ItemIsDragEnabled);
    QVERIFY(folder & Qt::ItemIsEnabled);
    // The invalid index stands for the empty area of the tree, which must not accept drops.
    QVERIFY(!(model.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
    QVERIFY(model.isReadOnly());
}

void TestTreeModel::folderPayload()
{
    TreeModel model;
    // The invalid index in the middle must be skipped without leaving an empty entry, and the
    // other two must keep their order.
    const QModelIndexList indexes = {model.index(root + "/sub"), QModelIndex(), model.index(root + "/a.b")};
    // The caller owns the object that mimeData returns.
    QScopedPointer<QMimeData> data(model.mimeData(indexes));
    // A drag out of the tree carries the folder format alone, although mimeTypes also lists rows
    // and URIs.
    QCOMPARE(data->formats(), QStringList{"application/copy_cut_dirdn.list"});
    QCOMPARE(data->data("application/copy_cut_dirdn.list"), expectedPayload({root + "/sub", root + "/a.b"}));
    // The second path has a letter outside ASCII, so decoding has to use whole 16-bit units.
    QCOMPARE(TreeModel::decodeDirs(expectedPayload({root + "/sub", "/ü"})),
             (QStringList{root + "/sub", "/ü"}));
    // A length that claims more than the data holds ends the list.
    QByteArray cut = expectedPayload({"/abc"});
    // The length still says 8 bytes but 6 are left, so the entry must be dropped whole rather than
    // returned shortened.
    cut.chop(2);
    QCOMPARE(TreeModel::decodeDirs(cut), QStringList());
}

// A true result doesn't imply a signal: the ignore action and the empty folder payload are both
// accepted in silence. Rows that expect false expect no signal either.
void TestTreeModel::drops_data()
{
    QTest::addColumn<QString>("kind"); // dirs, rows, foreign-dirs, foreign-rows, uris
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("target"); // relative; empty: the tree's empty area
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::DropAction>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("folderSignal"); // source, target
    QTest::addColumn<QList<int>>("rowSignal");
    // Separate from rowSignal, so a missing signal is told apart from one that carries an empty
    // list.
    QTest::addColumn<bool>("rowSignalled");

    const QStringList none;
    const QList<int> noRows;
    QTest::newRow("folder moved onto folder")
        << "dirs" << QStringList{"sub"} << noRows << "pics" << 0 << Qt::MoveAction << true
        << QStringList{"sub", "pics"} << noRows << false;
    // Column -1 is what Qt passes for a drop directly onto an item, so it has to work like column
    // 0.
    QTest::newRow("folder copied") << "dirs" << QStringList{"sub"} << noRows << "pics" << -1 << Qt::CopyAction
                                   << true << QStringList{"sub", "pics"} << noRows << false;
    QTest::newRow("two folders: the first only")
        << "dirs" << QStringList{"a.b", "sub"} << noRows << "pics" << 0 << Qt::MoveAction << true
        << QStringList{"a.b", "pics"} << noRows << false;
    QTest::newRow("empty folder payload")
        << "dirs" << none << noRows << "pics" << 0 << Qt::MoveAction << true << none << noRows << false;
    QTest::newRow("column past the name") << "dirs" << QStringList{"sub"} << noRows << "pics" << 1
                                          << Qt::MoveAction << false << none << noRows << false;
    QTest::newRow("uri list only") << "uris" << QStringList{"sub"} << noRows << "pics" << 0 << Qt::CopyAction
                                   << false << none << noRows << false;
    QTest::newRow("ignore action") << "dirs" << QStringList{"sub"} << noRows << "pics" << 0
                                   << Qt::IgnoreAction << true << none << noRows << false;
    QTest::newRow("folder on the empty area") << "dirs" << QStringList{"sub"} << noRows << "" << 0
                                              << Qt::MoveAction << false << none << noRows << false;
    QTest::newRow("rows on the empty area")
        << "rows" << none << QList<int>{1} << "" << 0 << Qt::MoveAction << false << none << noRows << false;
    QTest::newRow("folder onto itself") << "dirs" << QStringList{"sub"} << noRows << "sub" << 0
                                        << Qt::MoveAction << false << none << noRows << false;
    QTest::newRow("folder into its sub-folder") << "dirs" << QStringList{"sub"} << noRows << "sub/inner" << 0
                                                << Qt::CopyAction << false << none << noRows << false;
    // Differs from the row above only in the target's path. "innerlink" resolves to "sub/inner",
    // so comparing unresolved paths would wrongly accept it.
    QTest::newRow("folder into its sub-folder through a link")
        << "dirs" << QStringList{"sub"} << noRows << "innerlink" << 0 << Qt::CopyAction << false << none
        << noRows << false;
    // A bare startsWith test would take "sub2" for a descendant of "sub" and refuse this drop; the
    // comparison has to stop at a separator.
    QTest::newRow("sub-folder onto its parent's sibling with a shared prefix")
        << "dirs" << QStringList{"sub"} << noRows << "sub2" << 0 << Qt::MoveAction << true
        << QStringList{"sub", "sub2"} << noRows << false;
    QTest::newRow("sub-folder up onto its parent")
        << "dirs" << QStringList{"sub/inner"} << noRows << "sub" << 0 << Qt::MoveAction << true
        << QStringList{"sub/inner", "sub"} << noRows << false;
    QTest::newRow("folder payload of another program")
        << "foreign-dirs" << QStringList{"sub"} << noRows << "pics" << 0 << Qt::CopyAction << true
        << QStringList{"sub", "pics"} << noRows << false;
    QTest::newRow("rows of this process") << "rows" << none << QList<int>{3, 1} << "sub" << 0
                                          << Qt::MoveAction << true << none << QList<int>{3, 1} << true;
    // The list the rows came from holds five records (RowsMimeData below).
    QTest::newRow("rows beyond the list left out")
        << "rows" << none << QList<int>{5, 4, -1, 0} << "sub" << 0 << Qt::CopyAction << true << none
        << QList<int>{4, 0} << true;
    QTest::newRow("only rows beyond the list") << "rows" << none << QList<int>{5, 1000, -2} << "sub" << 0
                                               << Qt::CopyAction << false << none << noRows << false;
    // Same bytes as the accepted case of this process, but in a plain QMimeData, which carries no
    // record count to check the rows against.
    QTest::newRow("rows of another program") << "foreign-rows" << none << QList<int>{3, 1} << "sub" << 0
                                             << Qt::MoveAction << false << none << noRows << false;
}

void TestTreeModel::drops()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, dirs);
    QFETCH(QList<int>, rows);
    QFETCH(QString, target);
    QFETCH(int, column);
    QFETCH(Qt::DropAction, action);
    QFETCH(bool, result);
    QFETCH(QStringList, folderSignal);
    QFETCH(QList<int>, rowSignal);
    QFETCH(bool, rowSignalled);

    TreeModel model;
    QStringList absolute;
    for (const QString &dir : dirs)
        absolute << path(dir);

    QScopedPointer<QMimeData> data;
    if (kind == "dirs") {
        QModelIndexList indexes;
        for (const QString &dir : absolute)
            indexes << model.index(dir);
        // Goes through the model's own encoder, while the foreign case below supplies hand-built
        // bytes; both must lead to the same signal.
        data.reset(model.mimeData(indexes));
    } else if (kind == "foreign-dirs") {
        data.reset(new QMimeData);
        data->setData(TreeModel::DirsMimeType, expectedPayload(absolute));
    } else if (kind == "rows") {
        auto *rowsData = new RowsMimeData;
        // The limit that the dropped row numbers are checked against; it has to be set before the
        // drop.
        rowsData->source_row_count = 5;
        data.reset(rowsData);
        data->setData(TreeModel::RowsMimeType, rowsPayload(rows));
    } else if (kind == "foreign-rows") {
        data.reset(new QMimeData);
        data->setData(TreeModel::RowsMimeType, rowsPayload(rows));
    } else {
        data.reset(new QMimeData);
        // Takes the first folder, so a table row of this kind must name at least one.
        data->setUrls({QUrl::fromLocalFile(path(dirs.first()))});
    }

    // Both signals are called drop, so the overload must be picked by its argument types. The
    // spies have to exist before the drop, as they record only what is emitted after they are
    // connected.
    QSignalSpy folderSpy(&model, QOverload<QString, QString, Qt::DropAction>::of(&TreeModel::drop));
    QSignalSpy rowSpy(&model, QOverload<QList<int>, QString, Qt::DropAction>::of(&TreeModel::drop));
    const QModelIndex parent = target.isEmpty() ? QModelIndex() : model.index(path(target));
    // Catches a mistyped target in the table, which would otherwise quietly turn into a drop on
    // the empty area.
    QCOMPARE(parent.isValid(), !target.isEmpty());
    // Row 2 is passed every time, even for "pics", which has no child rows; the expected target is
    // the parent folder whatever the row.
    QCOMPARE(model.dropMimeData(data.data(), action, 2, column, parent), result);

    // An empty expectation means the signal must not come at all, and otherwise it must come
    // exactly once, even for several folders.
    QCOMPARE(folderSpy.count(), folderSignal.isEmpty() ? 0 : 1);
    if (!folderSignal.isEmpty()) {
        QCOMPARE(folderSpy.first().at(0).toString(), path(folderSignal.at(0)));
        QCOMPARE(folderSpy.first().at(1).toString(), path(folderSignal.at(1)));
        QCOMPARE(folderSpy.first().at(2).value<Qt::DropAction>(), action);
    }
    QCOMPARE(rowSpy.count(), rowSignalled ? 1 : 0);
    if (rowSignalled) {
        QCOMPARE(rowSpy.first().at(0).value<QList<int>>(), rowSignal);
        QCOMPARE(rowSpy.first().at(1).toString(), path(target));
        QCOMPARE(rowSpy.first().at(2).value<Qt::DropAction>(), action);
    }
}

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included
// here, after the class definition.
VEMLARIX_TEST_MAIN(TestTreeModel)
#include "tst_treemodel.moc"
