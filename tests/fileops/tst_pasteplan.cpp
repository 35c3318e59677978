/*
 * Checks the decisions taken before a paste touches the disk: which sources keep their name, which
 * get a new one, which are skipped or refused, and what the user is asked. The main test is
 * table-driven: each row lists the entries to create, the sources, scripted answers and the
 * expected result. plan() builds the entries, runs a PastePlan whose callbacks play the user and
 * log events, and flattens everything into one list of strings to compare. Two smaller tests cover
 * splitting the clipboard into folders and files, and a dangling link at the destination.
 */
#include "testsupport.h"

#include "fileopsfixtures.h"

#include "fileops/overwritedlg.h"
#include "fileops/pastenames.h"
#include "fileops/pasteplan.h"

#include <QtTest>

using namespace fixtures;

namespace {

// Only the part before the first colon is looked up, so "rename:c.jpg" gives Rename. An unknown
// word gives -1 and not the default 0, which could be mistaken for a real code.
int answerCode(const QString &answer)
{
    static const QHash<QString, int> codes{
        {"overwrite", OverwriteDlg::Overwrite}, {"skip", OverwriteDlg::Skip},
        {"rename", OverwriteDlg::Rename},       {"overwrite all", OverwriteDlg::OverwriteAll},
        {"skip all", OverwriteDlg::SkipAll},    {"rename all", OverwriteDlg::RenameAll},
        {"cancel", OverwriteDlg::Cancel}};
    return codes.value(answer.section(':', 0, 0), -1);
}

} // namespace

// The decisions of a paste, on real files: what goes under its own name, what under a new one,
// what stays, and which questions the user is asked on the way.
class TestPastePlan : public QObject
{
    Q_OBJECT

private:
    // One directory object serves all rows; cleanup() empties it between them, so the path stays
    // the same.
    QTemporaryDir temp;
    QString path(const QString &rel) const { return temp.path() + QLatin1Char('/') + rel; }
    // Undoes path(): the extra 1 skips the slash. With a temporary folder of "/tmp/T", six
    // characters long, "/tmp/T/src/F" is cut from position 7 and gives "src/F".
    QString rel(const QString &full) const { return full.mid(temp.path().size() + 1); }

    // A trailing slash asks for a folder, as in "dst/"; anything else becomes a small file.
    void make(const QStringList &entries)
    {
        for (const QString &entry : entries)
            QVERIFY(entry.endsWith('/') ? QDir().mkpath(path(entry)) : writeFile(path(entry), "x"));
    }

private slots:
    void cleanup()
    {
        // The folder is removed and made again under the same path, so a file left by one row
        // cannot cause a clash in the next.
        QDir(temp.path()).removeRecursively();
        QDir().mkpath(temp.path());
    }

    // The order of strings in the plan column is fixed by plan(): first the "refused" and
    // "replaces" events as they happen, then sources kept whole, then renames, then skips by
    // rising index. A new row has to follow it.
    void plan_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("dest");
        QTest::addColumn<bool>("ignoreCase");
        // One answer per question, in order; "rename:name" types the name.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("outcome");
        // Sources kept whole, "source -> target" renames, "skip i", "refused source", "replaces name".
        QTest::addColumn<QStringList>("plan");
        // File names left in the record list after planning: renamed items carry their new name
        // and skipped ones are gone.
        QTest::addColumn<QStringList>("records");

        // Both names already exist in dst, so each source raises one question unless an "all"
        // answer settles the rest.
        const QStringList clash{"src/a.jpg", "src/b.jpg", "dst/a.jpg", "dst/b.jpg"};
        const QStringList two{"src/a.jpg", "src/b.jpg"};
        // A file pasted where it already lies is numbered without a question. An existing number
        // counts up, so photo_1.jpg becomes photo_2.jpg and not photo_1_1.jpg.
        QTest::newRow("file into its own folder")
            << QStringList{"src/a.jpg", "src/photo_1.jpg"} << QStringList{"src/a.jpg", "src/photo_1.jpg"}
            << "src" << false << QStringList{} << "planned"
            << QStringList{"src/a.jpg -> src/a_1.jpg", "src/photo_1.jpg -> src/photo_2.jpg"}
            << QStringList{"a_1.jpg", "photo_2.jpg"};
        // Dropped silently, with only a skip; the sub-folder case that follows also reports a
        // refusal.
        QTest::newRow("folder into itself")
            << QStringList{"src/F/"} << QStringList{"src/F"} << "src/F" << false << QStringList{} << "nothing"
            << QStringList{"skip 0"} << QStringList{};
        QTest::newRow("folder into its own sub-folder")
            << QStringList{"src/F/sub/"} << QStringList{"src/F"} << "src/F/sub" << false << QStringList{}
            << "nothing" << QStringList{"refused src/F", "skip 0"} << QStringList{};
        // F_1 is taken on disk, so numbering moves on to F_2.
        QTest::newRow("folder into the folder that holds it")
            << QStringList{"src/F/", "src/F_1/"} << QStringList{"src/F"} << "src" << false << QStringList{}
            << "planned" << QStringList{"src/F -> src/F_2"} << QStringList{"F_2"};
        QTest::newRow("no clash") << QStringList{"src/a.jpg", "dst/"} << QStringList{"src/a.jpg"} << "dst"
                                  << false << QStringList{} << "planned" << QStringList{"src/a.jpg"}
                                  << QStringList{"a.jpg"};
        QTest::newRow("overwrite") << clash << two << "dst" << false << QStringList{"overwrite", "skip"}
                                   << "planned" << QStringList{"replaces a.jpg", "src/a.jpg", "skip 1"}
                                   << QStringList{"a.jpg"};
        QTest::newRow("skip both") << clash << two << "dst" << false << QStringList{"skip", "skip"}
                                   << "nothing" << QStringList{"skip 0", "skip 1"} << QStringList{};
        QTest::newRow("rename to a typed name")
            << clash << two << "dst" << false << QStringList{"rename:c.jpg", "skip"} << "planned"
            << QStringList{"src/a.jpg -> dst/c.jpg", "skip 1"} << QStringList{"c.jpg"};
        // The typed b.jpg exists in dst, so the plan falls back on numbering the source's own
        // name, giving a_1.jpg and not b_1.jpg.
        QTest::newRow("a typed name that is taken is numbered")
            << clash << two << "dst" << false << QStringList{"rename:b.jpg", "skip"} << "planned"
            << QStringList{"src/a.jpg -> dst/a_1.jpg", "skip 1"} << QStringList{"a_1.jpg"};
        // The slash turns into an underscore, so "../x.jpg" becomes the plain name ".._x.jpg"
        // inside dst.
        QTest::newRow("a typed name that leaves the folder is cleaned")
            << clash << two << "dst" << false << QStringList{"rename:../x.jpg", "skip"} << "planned"
            << QStringList{"src/a.jpg -> dst/.._x.jpg", "skip 1"} << QStringList{".._x.jpg"};
        QTest::newRow("overwrite all asks once")
            << clash << two << "dst" << false << QStringList{"overwrite all"} << "planned"
            << QStringList{"replaces a.jpg", "replaces b.jpg", "src/a.jpg", "src/b.jpg"}
            << QStringList{"a.jpg", "b.jpg"};
        QTest::newRow("skip all asks once") << clash << two << "dst" << false << QStringList{"skip all"}
                                            << "nothing" << QStringList{"skip 0", "skip 1"} << QStringList{};
        QTest::newRow("rename all asks once")
            << clash << two << "dst" << false << QStringList{"rename all"} << "planned"
            << QStringList{"src/a.jpg -> dst/a_1.jpg", "src/b.jpg -> dst/b_1.jpg"}
            << QStringList{"a_1.jpg", "b_1.jpg"};
        // The first answer has already taken effect when the cancel comes, so a.jpg still appears
        // as replaced and kept. plan() does not compare the records column for this outcome.
        QTest::newRow("cancel") << clash << two << "dst" << false << QStringList{"overwrite", "cancel"}
                                << "cancelled" << QStringList{"replaces a.jpg", "src/a.jpg"}
                                << QStringList{"a.jpg", "b.jpg"};
        // Here dst is empty, so the clash is with a file planned earlier in the same paste.
        // Overwriting drops the earlier source, index 0, and leaves a single record.
        QTest::newRow("the later of two same-named sources wins")
            << QStringList{"src/a.jpg", "other/a.jpg", "dst/"} << QStringList{"src/a.jpg", "other/a.jpg"}
            << "dst" << false << QStringList{"overwrite"} << "planned"
            << QStringList{"replaces a.jpg", "other/a.jpg", "skip 0"} << QStringList{"a.jpg"};
        // The two sources lie in different folders, so both can exist even on a file system that
        // ignores case.
        QTest::newRow("names that differ in case alone clash where case is ignored")
            << QStringList{"src/A.jpg", "other/a.jpg", "dst/"} << QStringList{"src/A.jpg", "other/a.jpg"}
            << "dst" << true << QStringList{"skip"} << "planned" << QStringList{"src/A.jpg", "skip 1"}
            << QStringList{"A.jpg"};
        QTest::newRow("names that differ in case alone are two here")
            << QStringList{"src/A.jpg", "other/a.jpg", "dst/"} << QStringList{"src/A.jpg", "other/a.jpg"}
            << "dst" << false << QStringList{} << "planned" << QStringList{"src/A.jpg", "other/a.jpg"}
            << QStringList{"A.jpg", "a.jpg"};
    }

    void plan()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, sources);
        QFETCH(QString, dest);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, answers);
        QFETCH(QString, outcome);
        QFETCH(QStringList, plan);
        QFETCH(QStringList, records);
        make(made);

        QStringList paths;
        QList<JpgInfo> recordList;
        for (const QString &source : sources) {
            paths.append(path(source));
            recordList.append(
                JpgInfo::newEntry(QFileInfo(source).fileName(), QFileInfo(path(source)).isDir()));
        }
        // One plan handles either folders or files, and the first source decides which, so a row
        // must not mix the two kinds.
        const bool folders = QFileInfo(paths.first()).isDir();
        QList<QPair<QString, QString>> renames;
        // The plan writes its results into renames and recordList, which are read after it has
        // run, so both must be declared before it.
        PastePlan p(path(dest), renames, recordList);
        p.folders = folders;
        // Set from the row, so the result does not depend on how the file system running the test
        // treats case.
        p.planned.ignore_case = ignoreCase;
        p.numberedName = folders ? pastenames::numberedDirName : pastenames::numberedFileName;
        QStringList seen;
        int asked = 0;
        p.ask = [&](const QString &source, const QString &existing, QString *typed) {
            // The question names the source and what holds its name, on disk or planned before it.
            const QString other = QFileInfo(existing).fileName();
            // A question about the wrong pair is answered with cancel and not counted, so it shows
            // up as a wrong count or outcome. Case is ignored because A.jpg may rightly clash with
            // a.jpg.
            if (QFileInfo(source).fileName().compare(other, Qt::CaseInsensitive) != 0)
                return int(OverwriteDlg::Cancel);
            // Questions beyond the scripted answers get "cancel" but still raise the count, so the
            // comparison after planning fails.
            const QString answer = answers.value(asked++, "cancel");
            *typed = answer.section(':', 1);
            return answerCode(answer);
        };
        p.refuse = [&](const QString &source, const QString &) { seen.append("refused " + rel(source)); };
        p.replacing = [&](const QString &name, bool) { seen.append("replaces " + name); };
        const PastePlan::Outcome result = p.plan(paths, path("elsewhere"));

        // Every scripted answer must have been used: with "overwrite all" two clashes may raise
        // just one question.
        QCOMPARE(asked, answers.size());
        const char *said = result == PastePlan::Outcome::Planned   ? "planned"
                           : result == PastePlan::Outcome::Nothing ? "nothing"
                                                                   : "cancelled";
        QCOMPARE(QString::fromLatin1(said), outcome);
        for (const QString &kept : qAsConst(p.whole))
            seen.append(rel(kept));
        for (const auto &pair : qAsConst(renames))
            seen.append(rel(pair.first) + " -> " + rel(pair.second));
        // Sorted on a copy, so rows can list skips by index whatever order the plan found them in.
        QList<int> skip = p.skip;
        std::sort(skip.begin(), skip.end());
        for (int i : qAsConst(skip))
            seen.append(QStringLiteral("skip %1").arg(i));
        QCOMPARE(seen, plan);
        QStringList names;
        for (const JpgInfo &record : qAsConst(recordList))
            names.append(record.filename);
        if (result != PastePlan::Outcome::Cancelled)
            QCOMPARE(names, records);
        // Planning changes nothing on disk.
        for (const QString &entry : made)
            QVERIFY2(QFileInfo::exists(path(entry)), qPrintable(entry));
    }

    // The clipboard holds folders first: the first file ends them, and whatever follows is pasted
    // as a file; the folders the items leave are those up to the first file.
    void split()
    {
        make({"src/F/", "other/G/", "src/a.jpg", "more/H/"});
        const QStringList clipboard{path("src/F"), path("other/G"), path("src/a.jpg"), path("more/H")};
        // All records are made as files, even those for folders, so they give split() no hint
        // about which items are folders.
        QList<JpgInfo> records;
        for (const char *name : {"F", "G", "a.jpg", "H"})
            records.append(JpgInfo::newEntry(name, false));
        const pasteplan::Sources sources = pasteplan::split(clipboard, records);
        QCOMPARE(sources.dirs, (QStringList{path("src/F"), path("other/G")}));
        // H is a folder but comes after a.jpg, so it counts among the files, and its parent "more"
        // is missing from parents.
        QCOMPARE(sources.files, (QStringList{path("src/a.jpg"), path("more/H")}));
        QCOMPARE(sources.parents, (QStringList{path("src"), path("other")}));
        // The records are divided at the same place as the paths, so a.jpg comes first among the
        // file records.
        QCOMPARE(sources.dir_records.size(), 2);
        QCOMPARE(sources.file_records.first().filename, QStringLiteral("a.jpg"));
    }

    // A dangling link is an entry: a paste never takes its name without a question.
    void danglingLinkIsTaken()
    {
        make({"src/a.jpg", "dst/"});
        // QFileInfo::exists() follows links and reports false for this one, so a plain existence
        // check would take the name a.jpg as free.
        QVERIFY(QFile::link(path("nowhere"), path("dst/a.jpg")));
        QList<QPair<QString, QString>> renames;
        QList<JpgInfo> records{JpgInfo::newEntry("a.jpg", false)};
        PastePlan p(path("dst"), renames, records);
        p.numberedName = pastenames::numberedFileName;
        int asked = 0;
        // No name is typed: "rename all" leaves the naming to numberedName, which turns a.jpg into
        // a_1.jpg.
        p.ask = [&](const QString &, const QString &, QString *) {
            ++asked;
            return int(OverwriteDlg::RenameAll);
        };
        QCOMPARE(p.plan({path("src/a.jpg")}, path("src")), PastePlan::Outcome::Planned);
        QCOMPARE(asked, 1);
        // value(0) gives an empty pair if nothing was renamed, so the test fails on the comparison
        // and not on an out-of-range access.
        QCOMPARE(renames.value(0).second, path("dst/a_1.jpg"));
    }
};

VEMLARIX_TEST_MAIN(TestPastePlan)
#include "tst_pasteplan.moc"
