/*
 * Checks the rules that compute new names, and then the functions that rename files and carry
 * their records along, without any dialog. Names travel as pairs of the full old path and the bare
 * new name. A template goes through expandTemplate and then numberNames, while findReplace gives
 * finished names in one step. The rows work on real files in a temporary directory, because name
 * collisions, dates and sizes are taken from the disk. The last tests feed pairs to
 * renameBackwards, which reports what it renamed and what failed, and to updateInfoFiles, which
 * expects pairs already carried out.
 */
#include "testsupport.h"

#include "fileops/batchrename.h"
#include "fileops/renamerules.h"
#include "platform/fileparts.h"
#include "platform/files.h"
#include "store/browsingcontext.h"
#include "store/jpginfo.h"
#include "store/lji_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace renamerules;

namespace {

// Month, day, hour, minute and second are all below ten, so an expected name also shows whether
// the placeholders pad with zeros. The time is local time.
const QDateTime FixedTime(QDate(2018, 5, 6), QTime(7, 8, 9));

// Makes `rel` (may hold one sub-folder) below `root`, 2053 bytes, dated FixedTime.
QString makeFile(const QString &root, const QString &rel)
{
    // Any failure gives a null string instead of a path, which the caller can look for in its
    // list. The size of 2053 bytes is just over 2 * 1024, so the size placeholder $S is expected
    // to give 2.
    const QString path = root + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(2053, 'x')) != 2053)
        return QString();
    // The file must be closed before its time is set: data still in the buffer would be written on
    // closing and would change the modification time again.
    f.close();
    if (!platform::setFileTimes(path, FixedTime))
        return QString();
    return path;
}

// Returns the paths of the listed files in the order given, which is the order in which names are
// handed out. The extra files only occupy names on disk and are not returned.
QStringList makeFiles(const QString &root, const QStringList &listed, const QStringList &extra)
{
    for (const QString &rel : extra)
        makeFile(root, rel);
    QStringList paths;
    for (const QString &rel : listed)
        paths << makeFile(root, rel);
    return paths;
}

QStringList namesOf(const NamePairs &pairs)
{
    QStringList names;
    for (const auto &p : pairs)
        names << p.second;
    return names;
}

QStringList ljiNames(const QList<JpgInfo> &list)
{
    QStringList names;
    for (const JpgInfo &e : list)
        names << e.filename;
    return names;
}

} // namespace

class TestRenameRules : public QObject
{
    Q_OBJECT

private slots:
    // Each forbidden sign becomes one underscore, so the length of the name stays the same: six
    // signs in the second row give six underscores.
    void cleaning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("every forbidden sign") << "a:b?c\\d"
                                              << "a_b_c_d";
        QTest::newRow("the other six") << "/*\"<>|"
                                       << "______";
        // A hash must survive the cleaning, because in a template it holds the place of a digit.
        QTest::newRow("hash and dot stay") << "x#.y"
                                           << "x#.y";
    }
    void cleaning()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanName(typed), cleaned);
    }

    // A name is split at its first dot, not its last. In beach.2018.jpg the suffix is therefore
    // 2018.jpg, and rules for the base name do not touch the year.
    void nameParts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("first dot") << "beach.2018.jpg"
                                   << "beach"
                                   << "2018.jpg";
        QTest::newRow("no dot") << "README"
                                << "README"
                                << "";
        // A leading dot leaves an empty base and counts the rest as suffix, a case the rule for
        // allowed names has to treat specially.
        QTest::newRow("leading dot") << ".hidden"
                                     << ""
                                     << "hidden";
    }
    void nameParts()
    {
        QFETCH(QString, name);
        QFETCH(QString, base);
        QFETCH(QString, suffix);
        QCOMPARE(fileparts::beforeFirstDot(name), base);
        QCOMPARE(fileparts::afterFirstDot(name), suffix);
        // Splitting and joining must be exact opposites for these names, or a rename that changes
        // nothing in the base would still alter the file name.
        QCOMPARE(joinName(base, suffix), name);
    }

    void noDotForEmptySuffix()
    {
        QCOMPARE(joinName("README", QString()), QStringLiteral("README"));
        QCOMPARE(joinName("a", "jpg"), QStringLiteral("a.jpg"));
    }

    void acceptableNames_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain") << "a.jpg"
                               << "b.jpg" << true;
        QTest::newRow("empty") << "a.jpg"
                               << "" << false;
        QTest::newRow("dot") << "a"
                             << "." << false;
        QTest::newRow("dot dot") << "a"
                                 << ".." << false;
        QTest::newRow("slash") << "a.jpg"
                               << "x/y.jpg" << false;
        // The name is put together from pieces because a plain string literal would end at the
        // zero character. File system calls would cut the name there as well.
        QTest::newRow("nul") << "a.jpg" << QString("x") + QChar(0) + "y" << false;
        // A base that was there before must not vanish: a.jpg would turn into the hidden file
        // .jpg. The next row shows that a base that was empty already may stay empty.
        QTest::newRow("base emptied") << "a.jpg"
                                      << ".jpg" << false;
        QTest::newRow("base empty before") << ".a"
                                           << ".b" << true;
    }
    void acceptableNames()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(bool, allowed);
        QCOMPARE(batchrename::isAllowedRename(oldName, newName), allowed);
    }

    // The numbers in each row are start, step, case of the name and case of the extension. For the
    // two cases, 0 leaves the text as it is, 1 makes it upper case and 2 lower case.
    void templates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("caseName");
        QTest::addColumn<int>("caseExt");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("four digits") << "image####" << 1 << 1 << 0 << 0
                                     << QStringList{"a.jpg", "b.png", "c.jpg"} << QStringList{}
                                     << QStringList{"image0001.jpg", "image0002.png", "image0003.jpg"};
        // The hashes set a least width, not a fixed one: with start 99 and step 2 the numbers are
        // 99, 101 and 103, and the last two are simply wider.
        QTest::newRow("start 99 step 2")
            << "IMG##" << 99 << 2 << 0 << 0 << QStringList{"a.jpg", "b.jpg", "c.tif"} << QStringList{}
            << QStringList{"IMG99.jpg", "IMG101.jpg", "IMG103.tif"};
        QTest::newRow("number never cut")
            << "#" << 99 << 1 << 0 << 0 << QStringList{"a.jpg"} << QStringList{} << QStringList{"99.jpg"};
        // All hashes of the template count for the width, but the number appears once, at the
        // first of them: two hashes and the number 7 give a07b.
        QTest::newRow("hashes elsewhere widen")
            << "a#b#" << 7 << 1 << 0 << 0 << QStringList{"x.jpg"} << QStringList{} << QStringList{"a07b.jpg"};
        QTest::newRow("base of first dot") << "$B_x" << 1 << 1 << 0 << 0 << QStringList{"photo.2018.jpg"}
                                           << QStringList{} << QStringList{"photo_x.2018.jpg"};
        // The slash from the template is cleaned to an underscore, so the three files all want
        // 2018_05. When a name is taken, a trailing underscore with digits is cut off first and
        // counting starts at 1: 2018_1 and 2018_2, not 2018_05_1.
        QTest::newRow("date with slash, _digits stripped")
            << "$Y/$M" << 1 << 1 << 0 << 0 << QStringList{"a.jpg", "b.jpg", "c.jpg"} << QStringList{}
            << QStringList{"2018_05.jpg", "2018_1.jpg", "2018_2.jpg"};
        // $P is the name of the file's folder, $S the size in whole units of 1024 bytes, and the
        // others come from the fixed file time: day 06, then 07, 08 and 09.
        QTest::newRow("placeholders") << "$P-$S-$D$h$m$s" << 1 << 1 << 0 << 0 << QStringList{"album/a.jpg"}
                                      << QStringList{} << QStringList{"album-2-06070809.jpg"};
        QTest::newRow("forbidden signs cleaned") << "a:b?c\\d" << 1 << 1 << 0 << 0 << QStringList{"x.jpg"}
                                                 << QStringList{} << QStringList{"a_b_c_d.jpg"};
        // With a template the file's own present name counts as taken, since it exists on disk, so
        // $B alone turns a.jpg into a_1.jpg.
        QTest::newRow("own name is renumbered")
            << "$B" << 1 << 1 << 0 << 0 << QStringList{"a.jpg"} << QStringList{} << QStringList{"a_1.jpg"};
        // On a case-sensitive disk IMG.jpg does not exist yet and is free. Where case is ignored,
        // it would be found as IMG.JPG and be numbered, so this row depends on the file system.
        QTest::newRow("extension lower, case-sensitive disk")
            << "$B" << 1 << 1 << 0 << 2 << QStringList{"IMG.JPG"} << QStringList{} << QStringList{"IMG.jpg"};
        // Both files want img.jpg, which exists as the second one. The first gets img_1.jpg, and
        // as that is now given out, the second gets img_2.jpg.
        QTest::newRow("case twins on disk") << "$B" << 1 << 1 << 2 << 2 << QStringList{"IMG.JPG", "img.jpg"}
                                            << QStringList{} << QStringList{"img_1.jpg", "img_2.jpg"};
        // Names given out within one run are compared without regard to case. pic.JPG would be
        // possible beside pic.jpg on this disk, but the two would clash on a disk that ignores
        // case.
        QTest::newRow("given out ignoring case")
            << "pic" << 1 << 1 << 0 << 0 << QStringList{"x1.jpg", "x2.JPG"} << QStringList{}
            << QStringList{"pic.jpg", "pic_1.JPG"};
        QTest::newRow("no suffix, no dot") << "doc#" << 1 << 1 << 0 << 0 << QStringList{"README", "NOTES"}
                                           << QStringList{} << QStringList{"doc1", "doc2"};
        QTest::newRow("no suffix renumbered")
            << "$B" << 1 << 1 << 0 << 0 << QStringList{"README"} << QStringList{} << QStringList{"README_1"};
        QTest::newRow("_digits of the template")
            << "shot_05" << 1 << 1 << 0 << 0 << QStringList{"a.jpg", "b.jpg", "c.jpg"} << QStringList{}
            << QStringList{"shot_05.jpg", "shot_1.jpg", "shot_2.jpg"};
        // Counting goes past names in use: x.jpg and x_1.jpg are free, x_2.jpg is on disk, so the
        // third file gets x_3.jpg. x_3.png does not block it, because the suffix belongs to the
        // name.
        QTest::newRow("numbered name taken on disk")
            << "x" << 1 << 1 << 0 << 0 << QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}
            << QStringList{"x_2.jpg", "x_3.png"} << QStringList{"x.jpg", "x_1.jpg", "x_3.jpg", "x_4.jpg"};
        // Names are checked against the disk as it is before the pass. pic2.jpg and pic3.jpg still
        // exist then, although the pass itself would free them, so the first two files are
        // numbered and just pic4.jpg is given as it stands.
        QTest::newRow("shift of a series")
            << "pic#" << 2 << 1 << 0 << 0 << QStringList{"pic1.jpg", "pic2.jpg", "pic3.jpg"} << QStringList{}
            << QStringList{"pic2_1.jpg", "pic3_1.jpg", "pic4.jpg"};
        // The counter goes back to the start value when the folder changes, so B begins with n1
        // again. The two n1.jpg do not collide, as they lie in different folders.
        QTest::newRow("two folders start afresh")
            << "n#" << 1 << 1 << 0 << 0 << QStringList{"A/a.jpg", "A/b.jpg", "B/c.jpg"} << QStringList{}
            << QStringList{"n1.jpg", "n2.jpg", "n1.jpg"};
        QTest::newRow("upper name") << "$B" << 1 << 1 << 1 << 0 << QStringList{"abc.jpg"} << QStringList{}
                                    << QStringList{"ABC.jpg"};
    }
    void templates()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(int, caseName);
        QFETCH(int, caseExt);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        const QStringList paths = makeFiles(dir.path(), listed, extra);
        // makeFile returns a null string on failure; without this check a fixture problem would
        // look like a wrong name.
        QVERIFY(!paths.contains(QString()));
        TemplateOptions o;
        o.text = text;
        o.start = start;
        o.step = step;
        o.caseName = caseName;
        o.caseExt = caseExt;
        // The first step fills in the placeholders and the case and leaves the hashes; the second
        // puts in the numbers and resolves collisions. It needs the options again for start and
        // step.
        const NamePairs pairs = numberNames(expandTemplate(paths, o), o);
        QCOMPARE(namesOf(pairs), expected);
        for (int i = 0; i < pairs.size(); ++i)
            QCOMPARE(pairs.at(i).first, paths.at(i));
        // Computing never touches the disk.
        for (const QString &p : paths)
            QVERIFY(QFileInfo::exists(p));
    }

    // Looks at the result between the two steps: the extension is already in lower case, but the
    // hashes are still there for numberNames.
    void expandedKeepsHashes()
    {
        QTemporaryDir dir;
        const QStringList paths = makeFiles(dir.path(), {"a.JPG"}, {});
        TemplateOptions o;
        o.text = "x##";
        o.caseExt = 2;
        QCOMPARE(namesOf(expandTemplate(paths, o)), QStringList{"x##.jpg"});
    }

    void findReplace_data()
    {
        QTest::addColumn<bool>("regExp");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("finds");
        QTest::addColumn<QStringList>("replaces");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected");

        // The pairs are applied in turn to the result of the one before: abba becomes bbbb with
        // the first pair and cccc with the second.
        QTest::newRow("keywords chain")
            << false << false << QStringList{"a", "b", ""} << QStringList{"b", "c", ""}
            << QStringList{"abba.jpg"} << QStringList{} << QStringList{"cccc.jpg"};
        // A name that no pair changes is returned as it is, without a number, although the file
        // exists on disk. This differs from the template $B, which numbers the file.
        QTest::newRow("unchanged, no collision test")
            << false << false << QStringList{"zzz", "", ""} << QStringList{"q", "", ""}
            << QStringList{"a.jpg"} << QStringList{} << QStringList{"a.jpg"};
        QTest::newRow("case ignored")
            << false << false << QStringList{"IMG", "", ""} << QStringList{"pic", "", ""}
            << QStringList{"img_001.JPG"} << QStringList{} << QStringList{"pic_001.JPG"};
        QTest::newRow("case sensitive")
            << false << true << QStringList{"IMG", "", ""} << QStringList{"pic", "", ""}
            << QStringList{"img_001.JPG"} << QStringList{} << QStringList{"img_001.JPG"};
        // The search sees just the base name, so the first jpg is replaced and the extension
        // stays.
        QTest::newRow("suffix never searched")
            << false << false << QStringList{"jpg", "", ""} << QStringList{"png", "", ""}
            << QStringList{"jpg.jpg"} << QStringList{} << QStringList{"png.jpg"};
        // The group holds 12, so a12 becomes an12. If the later pairs were used, the a and the n
        // would turn into z.
        QTest::newRow("regexp with groups, pairs 1 and 2 ignored")
            << true << false << QStringList{"(\\d+)", "a", "n"} << QStringList{"n\\1", "z", "z"}
            << QStringList{"a12.jpg"} << QStringList{} << QStringList{"an12.jpg"};
        QTest::newRow("collision renumbered")
            << false << false << QStringList{"b", "", ""} << QStringList{"a", "", ""} << QStringList{"b.jpg"}
            << QStringList{"a.jpg"} << QStringList{"a_1.jpg"};
        QTest::newRow("no suffix") << false << false << QStringList{"READ", "", ""} << QStringList{"", "", ""}
                                   << QStringList{"README"} << QStringList{} << QStringList{"ME"};
        // The slash is cleaned after it was put in; left as it is, it would point into another
        // folder.
        QTest::newRow("replacement cleaned")
            << false << false << QStringList{"x", "", ""} << QStringList{"/", "", ""} << QStringList{"x.jpg"}
            << QStringList{} << QStringList{"_.jpg"};
        // The first pair removes the 1 from p1 and the second the 2 from p2, so both files want
        // p.jpg and the second one is numbered.
        QTest::newRow("two targets alike")
            << false << false << QStringList{"1", "2", ""} << QStringList{"", "", ""}
            << QStringList{"p1.jpg", "p2.jpg"} << QStringList{} << QStringList{"p.jpg", "p_1.jpg"};
    }
    void findReplace()
    {
        QFETCH(bool, regExp);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, finds);
        QFETCH(QStringList, replaces);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected);

        QTemporaryDir dir;
        const QStringList paths = makeFiles(dir.path(), listed, extra);
        FindReplaceOptions o;
        o.regExp = regExp;
        o.caseSensitive = caseSensitive;
        // The options have room for exactly three pairs, so each row must list three texts on both
        // sides, with empty strings for unused ones.
        for (int i = 0; i < 3; ++i) {
            o.find[i] = finds.at(i);
            o.replace[i] = replaces.at(i);
        }
        // The namespace has to be written out: inside the class, findReplace means this test
        // function and hides the one under test.
        QCOMPARE(namesOf(renamerules::findReplace(paths, o)), expected);
    }

    // The bare new name is placed in the folder of the old path, so a rename cannot move a file
    // elsewhere.
    void fullPaths()
    {
        const NamePairs pairs{{"/a/b/c.jpg", "d.jpg"}};
        QCOMPARE(toFullPaths(pairs).first().second, QStringLiteral("/a/b/d.jpg"));
    }

    void freeNamesFollowTheDisk()
    {
        // The numbering hint must not skip a number that a taken name left free.
        QSet<QString> disk{"/f/x.jpg", "/f/x_1.jpg"};
        // The set stands in for the disk, which lets the test decide which names are taken without
        // making files.
        FreeNames names([&disk](const QString &p) { return disk.contains(p); });
        QCOMPARE(names.take("/f", "x.jpg"), QStringLiteral("x_2.jpg"));
        QCOMPARE(names.take("/f", "x.jpg"), QStringLiteral("x_3.jpg"));
        QCOMPARE(names.take("/f", "x_1.png"), QStringLiteral("x_1.png"));
        // x_1.png has just been given out, so its number is cut off and counting goes on for x
        // with png. By now the jpg names have used up 2 and 3, but x_2.png is free and must be
        // found.
        QCOMPARE(names.take("/f", "x_1.png"), QStringLiteral("x_2.png"));
        // Forgets the names given out but not the disk: x.jpg and x_1.jpg are still taken, while
        // x_2.jpg is free again.
        names.reset();
        QCOMPARE(names.take("/f", "x.jpg"), QStringLiteral("x_2.jpg"));
    }

    // A pass whose target appeared after the names were computed.
    void passWithTargetMadeMidway()
    {
        QTemporaryDir dir;
        const QStringList paths =
            makeFiles(dir.path(), {"f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg"}, {});
        NamePairs pairs;
        for (int i = 0; i < paths.size(); ++i)
            pairs.append({paths.at(i), QStringLiteral("g%1.jpg").arg(i + 1)});
        // Occupies the target of the third file after the pairs were made, as another program
        // could do between the preview and the pass.
        QFile other(dir.filePath("g3.jpg"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("other");
        other.close();

        QList<batchrename::Failure> failed;
        // One failure must not stop the pass: the other four files are renamed, and the result
        // lists them in the order of the pairs.
        const NamePairs renamed = batchrename::renameBackwards(pairs, &failed);
        QCOMPARE(namesOf(renamed), (QStringList{"g1.jpg", "g2.jpg", "g4.jpg", "g5.jpg"}));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().from, paths.at(2));
        // A failure carries the full path of the target, although the pair held a bare name, so a
        // message can name both files completely.
        QCOMPARE(failed.first().to, dir.filePath("g3.jpg"));
        QVERIFY(QFileInfo::exists(paths.at(2)));
        QVERIFY(other.open(QIODevice::ReadOnly));
        // The foreign file must keep its content; a rename that replaces an existing target would
        // have lost it.
        QCOMPARE(other.readAll(), QByteArray("other"));
        for (const char *n : {"g1.jpg", "g2.jpg", "g4.jpg", "g5.jpg"})
            QCOMPARE(QFileInfo(dir.filePath(n)).size(), qint64(2053));
        for (int i : {0, 1, 3, 4})
            QVERIFY(!QFileInfo::exists(paths.at(i)));
    }

    // Each pair breaks a different rule: the first empties the base, the second contains a slash,
    // the third is the parent folder. All are reported, in the order of the pairs, and the files
    // stay where they are.
    void refusedNamesStay()
    {
        QTemporaryDir dir;
        const QStringList paths = makeFiles(dir.path(), {"a.jpg", "b.jpg", "c"}, {});
        const NamePairs pairs{{paths.at(0), ".jpg"}, {paths.at(1), "x/y.jpg"}, {paths.at(2), ".."}};
        QList<batchrename::Failure> failed;
        QVERIFY(batchrename::renameBackwards(pairs, &failed).isEmpty());
        QCOMPARE(failed.size(), 3);
        QCOMPARE(failed.at(0).from, paths.at(0));
        for (const QString &p : paths)
            QVERIFY(QFileInfo::exists(p));
        QVERIFY(!QFileInfo::exists(dir.filePath(".jpg")));
    }

    void infoFilesFollowRenames()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("A"), b = dir.filePath("B");
        BrowsingContext browsing;
        // Neither A nor B is the shown folder, so their records have to be updated in the
        // information files on disk and not in the list in memory.
        browsing.setFolder(dir.filePath("elsewhere"));
        Lji_manager lji(&browsing);
        makeFiles(dir.path(), {"A/p.jpg", "A/q.jpg", "A/r.jpg", "B/s.jpg"}, {});
        auto record = [](const QString &n, int rating) {
            JpgInfo e = JpgInfo::newEntry(n, false);
            e.rating = qint8(rating);
            return e;
        };
        QList<JpgInfo> la{record("p.jpg", 1), record("q.jpg", 2), record("r.jpg", 3)};
        QList<JpgInfo> lb{record("s.jpg", 4)};
        QVERIFY(lji.save_list_jpginfo(a, la, false, QStringLiteral("p.jpg")));
        QVERIFY(lji.save_list_jpginfo(b, lb, false, QStringLiteral("s.jpg")));

        // q swaps into p's freed name within one pass; r is not part of it.
        const NamePairs renamed{{a + "/p.jpg", "z.jpg"}, {a + "/q.jpg", "p.jpg"}, {b + "/s.jpg", "t.jpg"}};
        // The pairs are handed over as if the pass had already run; renameBackwards is not called
        // here. Each record must be matched by its old name once: if q became p and was then
        // matched again as p, it would end as z.jpg.
        batchrename::updateInfoFiles(&lji, renamed);
        const QList<JpgInfo> na = lji.load_list_jpginfo(a);
        // The list comes back in name order, so the ratings show who is who: p.jpg has 2 from q,
        // r.jpg keeps 3, and z.jpg has 1 from the old p.
        QCOMPARE(ljiNames(na), (QStringList{"p.jpg", "r.jpg", "z.jpg"}));
        QCOMPARE(int(na.at(0).rating), 2);
        QCOMPARE(int(na.at(1).rating), 3);
        QCOMPARE(int(na.at(2).rating), 1);
        const QList<JpgInfo> nb = lji.load_list_jpginfo(b);
        QCOMPARE(ljiNames(nb), QStringList{"t.jpg"});
        QCOMPARE(int(nb.at(0).rating), 4);
    }
};

VEMLARIX_TEST_MAIN(TestRenameRules)
#include "tst_renamerules.moc"
