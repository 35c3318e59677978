/*
 * Runs SearchThread over small picture trees in temporary folders and compares the paths it
 * delivers with the expected ones. One shared tree, made once with known sizes, Exif blocks, file
 * times and stored records, serves the criterion rows and several later tests, so a change to one
 * of its files can shift many expected lists. Tests of walk order, links and stopping in mid-walk
 * build their own trees. A search is set up completely before start(), and its result list is read
 * only after wait() has returned.
 */
#include "testsupport.h"

#include "exiffixtures.h"

#include "metadata/searchthread.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <cmath>
#include <functional>

using Setup = std::function<void(SearchCriteria &)>;
// Lets the function type be stored as test data: addColumn<Setup> and QFETCH both need it known to
// the meta-type system. It has to stand outside the anonymous namespace and before the first use.
Q_DECLARE_METATYPE(Setup)

namespace {

// The patterns are in lower case, yet photo.JPG is among the expected results, so the scan must
// match them without regard to case.
const QStringList kFilters{QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")};
// The store that writes the records and the threads that search must be given this same name, or
// the ratings, categories and captions set up below would not be found.
const QString kLji = QStringLiteral(".showInfo.lji");

// A JPEG with an Exif block; with a GPS directory when lat/lon are given (degrees, minutes, seconds).
QByteArray exifJpeg(bool withGps, char latRef = 'N', QVector<QPair<quint32, quint32>> lat = {},
                    char lonRef = 'E', QVector<QPair<quint32, quint32>> lon = {})
{
    fixtures::TiffBuilder b(true);
    // Written with or without GPS, so that exifJpeg(false) still holds a real Exif block and tests
    // a missing position, not missing Exif.
    b.ascii(fixtures::Ifd0, 0x010F, "Maker");
    if (withGps) {
        // The reference is one letter plus a closing NUL, hence the count of 2. The degrees are
        // unsigned, so the letter alone carries the sign: 73 degrees with 'W' means -73.
        b.add(fixtures::GpsIfd, 1, 2, 2, QByteArray(1, latRef) + '\0');
        b.rational(fixtures::GpsIfd, 2, lat);
        b.add(fixtures::GpsIfd, 3, 2, 2, QByteArray(1, lonRef) + '\0');
        b.rational(fixtures::GpsIfd, 4, lon);
    }
    return fixtures::jpegWith({fixtures::app1(b.block())});
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return fixtures::writeFile(path, bytes);
}

// Member order matters here: browsing is declared before store, so it is already constructed when
// store receives its address and is destroyed after it. Destroying the object also removes the
// temporary folder with everything in it.
class Tree
{
public:
    QTemporaryDir tmp;
    QString root;
    BrowsingContext browsing;
    Lji_manager store{&browsing};

    // Filters and record file name are set here because setRecords scans and saves through the
    // store and relies on both.
    Tree()
    {
        root = tmp.path() + QStringLiteral("/root");
        QDir().mkpath(root);
        browsing.setNameFilters(kFilters);
        store.set_lji_file_name(kLji);
    }
    QString path(const QString &rel) const { return root + QLatin1Char('/') + rel; }
    // Stores records for the named entries of a folder, the rest as the scan makes them.
    void setRecords(const QString &dir, const std::function<void(JpgInfo &)> &edit)
    {
        QString last;
        QList<JpgInfo> list = store.scan_list_jpginfo(dir, last, false);
        for (JpgInfo &r : list)
            edit(r);
        // QVERIFY returns only from the function it stands in, which must be void. A failure here
        // is recorded, but the caller carries on after the call.
        QVERIFY(store.save_list_jpginfo(dir, list, false, QString()));
    }
};

// Runs one search to its end and returns the paths relative to strip. The criteria are copied and
// start_dir is overwritten, so a value set there by the caller has no effect. Pass sorted = false
// to keep the order of delivery.
QStringList runSearch(const QString &start, const SearchCriteria &base, const QString &strip,
                      bool sorted = true)
{
    SearchThread thread;
    thread.criteria = base;
    thread.criteria.start_dir = start;
    thread.set_scan(kFilters, kLji);
    SearchResultList results;
    QMutex mutex;
    // The thread gets only the addresses of these locals, so it must have finished before the
    // function returns; wait() ensures that and also makes reading the list without the mutex
    // sound.
    thread.searchResult_list = &results;
    thread.searchResult_mutex = &mutex;
    thread.start();
    thread.wait();
    QStringList out;
    // Drops the folder and the slash after it: with strip "/t/root", "/t/root/b.jpg" becomes
    // "b.jpg".
    for (const SearchResult &r : results)
        out << r.first.mid(strip.size() + 1);
    if (sorted)
        out.sort();
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with initTestCase first and
// cleanupTestCase last. A slot whose name ends in _data fills the table for the slot of the same
// name without that ending.
class TestSearchThread : public QObject
{
    Q_OBJECT

    Tree *tree = nullptr;

private slots:
    // Builds the shared tree in a fixed order: files first, then their times, since writing a file
    // would renew its time, then the records, since the scan needs the files to be there. If a
    // check fails here, Qt Test skips the test functions.
    void initTestCase()
    {
        tree = new Tree;
        Tree &t = *tree;
        QVERIFY(!testsupport::writePicture(t.root, QStringLiteral("portrait.jpg"), QSize(40, 80), "JPG")
                     .isEmpty());
        QVERIFY(
            !testsupport::writePicture(t.root, QStringLiteral("land.png"), QSize(80, 40), "PNG").isEmpty());
        QVERIFY(!testsupport::writePicture(t.root, QStringLiteral("turned.jpg"), QSize(400, 300), "JPG")
                     .isEmpty());
        QVERIFY(
            !testsupport::writePicture(t.root, QStringLiteral("square.bmp"), QSize(20, 20), "BMP").isEmpty());
        // This name and the next differ only in case, so the tree needs a case-sensitive file
        // system; elsewhere the second picture would replace the first.
        QVERIFY(!testsupport::writePicture(t.root, QStringLiteral("B.jpg"), QSize(16, 16), "JPG").isEmpty());
        QVERIFY(!testsupport::writePicture(t.root, QStringLiteral("b.jpg"), QSize(16, 16), "JPG").isEmpty());
        QVERIFY(
            !testsupport::writePicture(t.root, QStringLiteral("photo.JPG"), QSize(8, 8), "JPG").isEmpty());
        QVERIFY(!testsupport::writePicture(t.root, QStringLiteral("photo.old.jpg"), QSize(8, 8), "JPG")
                     .isEmpty());
        // One byte below and exactly at 1 KB, for the size rows. The content is no picture, so
        // these two files also serve as entries without readable dimensions.
        QVERIFY(writeBytes(t.path("k1023.bmp"), QByteArray(1023, 'x')));
        QVERIFY(writeBytes(t.path("k1024.bmp"), QByteArray(1024, 'x')));
        // New York itself, Chicago, an Exif block without GPS, and GPS at 0,0.
        QVERIFY(writeBytes(t.path("gps_ny.jpg"), exifJpeg(true, 'N', {{40, 1}, {44, 1}, {5999, 100}}, 'W',
                                                          {{73, 1}, {58, 1}, {4800, 100}})));
        // 41 degrees, 49 minutes and 48 seconds are 41 + 49/60 + 48/3600 = 41.83 north; 87 degrees
        // and 45 minutes are 87.75 west.
        QVERIFY(writeBytes(t.path("gps_chicago.jpg"), exifJpeg(true, 'N', {{41, 1}, {49, 1}, {4800, 100}},
                                                               'W', {{87, 1}, {45, 1}, {0, 1}})));
        QVERIFY(writeBytes(t.path("gps_none.jpg"), exifJpeg(false)));
        QVERIFY(writeBytes(t.path("gps_zero.jpg"),
                           exifJpeg(true, 'N', {{0, 1}, {0, 1}, {0, 1}}, 'E', {{0, 1}, {0, 1}, {0, 1}})));
        {
            QImage image = testsupport::makePicture(QSize(12, 12));
            image.setText(QStringLiteral("Description"), QStringLiteral("holiday in Rome"));
            QVERIFY(image.save(t.path("comment.jpg"), "JPG"));
        }
        // A folder is a possible result too. The picture inside must not show up in the criterion
        // rows, which leave recursive at its default.
        QVERIFY(QDir(t.root).mkdir(QStringLiteral("2018")));
        QVERIFY(!testsupport::writePicture(t.path("2018"), QStringLiteral("a.jpg"), QSize(8, 8), "JPG")
                     .isEmpty());

        // Every file of the root dated 2021-06-15 noon, one at 23:59 on 2020-03-01.
        const QDateTime noon(QDate(2021, 6, 15), QTime(12, 0));
        // Lists files only, so the folder 2018 keeps the time of its creation.
        for (const QString &name : QDir(t.root).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(t.path(name));
            // setFileTime needs an open file. ReadWrite keeps the content, while WriteOnly alone
            // would truncate it and spoil the sizes.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(
                name == QLatin1String("land.png") ? QDateTime(QDate(2020, 3, 1), QTime(23, 59)) : noon,
                QFileDevice::FileModificationTime));
        }

        t.setRecords(t.root, [](JpgInfo &r) {
            if (r.filename == QLatin1String("portrait.jpg")) {
                r.rating = 3;
                // Category 0 is what makes a picture tagged for the search: portrait.jpg and b.jpg
                // have it and are expected as tagged, while land.png with only category 7 is
                // expected as untagged despite its rating.
                r.categories = {0, 7};
                Tiption cap;
                cap.caption = QStringLiteral("Sunset");
                // The words are split by markup on purpose: "at Mare beach" can be found only once
                // the tags are taken out.
                cap.textt = QStringLiteral("<html><body><p>at <b>Mare</b> beach</p></body></html>");
                r.list_tiption.append(cap);
            } else if (r.filename == QLatin1String("land.png")) {
                r.rating = 5;
                r.categories = {7};
            } else if (r.filename == QLatin1String("turned.jpg")) {
                // Only the record is turned, not the pixels. This alone puts the 400 x 300 picture
                // among the portrait ones.
                r.rotation = 90;
            } else if (r.filename == QLatin1String("b.jpg")) {
                r.rating = 1;
                r.categories = {0};
            }
        });
    }

    void cleanupTestCase() { delete tree; }

    // Each row holds a function that changes default criteria and the entries that must then be
    // found. To add a file to the shared tree, go through all the rows, above all "no criterion",
    // "untagged" and the type rows.
    void criterion_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("expected");
        // The folder has to stay first, because the "files" row takes all.mid(1) to leave it out.
        // The rest may be in any order, as criterion() sorts.
        const QStringList all{
            "2018",          "B.jpg",        "b.jpg",      "comment.jpg", "gps_chicago.jpg", "gps_ny.jpg",
            "gps_none.jpg",  "gps_zero.jpg", "k1023.bmp",  "k1024.bmp",   "land.png",        "photo.JPG",
            "photo.old.jpg", "portrait.jpg", "square.bmp", "turned.jpg"};
        QTest::newRow("no criterion") << Setup([](SearchCriteria &) {}) << all;
        QTest::newRow("folders") << Setup([](SearchCriteria &c) {
            c.dirfile_on = true;
            c.dirfile_index = 0;
        }) << QStringList{"2018"};
        QTest::newRow("files") << Setup([](SearchCriteria &c) {
            c.dirfile_on = true;
            c.dirfile_index = 1;
        }) << QStringList(all.mid(1));
        // Unreadable pictures measure -1 x -1 and count as landscape; folders fail.
        QTest::newRow("portrait") << Setup([](SearchCriteria &c) {
            c.orientation_on = true;
            c.orientation_index = 0;
        }) << QStringList{"portrait.jpg", "turned.jpg"};
        QTest::newRow("tagged") << Setup([](SearchCriteria &c) {
            c.tag_on = true;
            c.tag_index = 0;
        }) << QStringList{"b.jpg", "portrait.jpg"};
        // Entries without a stored record edit count as untagged, and so does the folder.
        QTest::newRow("untagged") << Setup([](SearchCriteria &c) {
            c.tag_on = true;
            c.tag_index = 1;
        }) << QStringList{"2018",         "B.jpg",         "comment.jpg", "gps_chicago.jpg", "gps_ny.jpg",
                          "gps_none.jpg", "gps_zero.jpg",  "k1023.bmp",   "k1024.bmp",       "land.png",
                          "photo.JPG",    "photo.old.jpg", "square.bmp",  "turned.jpg"};
        // 400 x 300 turned by 90 shows as 300 x 400.
        QTest::newRow("dimension turned") << Setup([](SearchCriteria &c) {
            c.dimension_on = true;
            c.width_from = 300;
            c.width_to = 300;
            c.height_from = 400;
            c.height_to = 9999999;
        }) << QStringList{"turned.jpg"};
        // The bounds are used as given, not raised to 0, so -1 to -1 finds just the entries
        // without a readable size. The folder passes here, although it fails the orientation test.
        QTest::newRow("dimension negative lower bounds") << Setup([](SearchCriteria &c) {
            c.dimension_on = true;
            c.width_from = -1;
            c.width_to = -1;
            c.height_from = -1;
            c.height_to = -1;
        }) << QStringList{"2018", "k1023.bmp", "k1024.bmp"};
        // Sizes are compared in whole KB with both bounds included: 1023 / 1024 gives 0 and 1024 /
        // 1024 gives 1. The type is limited to bmp to keep other small files out of the result.
        QTest::newRow("size 0 KB") << Setup([](SearchCriteria &c) {
            c.type_on = true;
            c.type = QStringLiteral("bmp");
            c.size_on = true;
            c.size_from = 0;
            c.size_to = 0;
        }) << QStringList{"k1023.bmp"};
        // square.bmp: 54 + 20 * 20 * 3 bytes.
        QTest::newRow("size 1 KB") << Setup([](SearchCriteria &c) {
            c.type_on = true;
            c.type = QStringLiteral("bmp");
            c.size_on = true;
            c.size_from = 1;
            c.size_to = 1;
        }) << QStringList{"k1024.bmp", "square.bmp"};
        QTest::newRow("type jpg") << Setup([](SearchCriteria &c) {
            c.type_on = true;
            c.type = QStringLiteral("jpg");
        }) << QStringList{"B.jpg",        "b.jpg",        "comment.jpg", "gps_chicago.jpg", "gps_ny.jpg",
                          "gps_none.jpg", "gps_zero.jpg", "photo.JPG",   "portrait.jpg",    "turned.jpg"};
        // The type is everything after the first dot of the name. That is why photo.old.jpg is
        // found here and is absent from the "jpg" row.
        QTest::newRow("type old.jpg") << Setup([](SearchCriteria &c) {
            c.type_on = true;
            c.type = QStringLiteral("old.jpg");
        }) << QStringList{"photo.old.jpg"};
        QTest::newRow("category") << Setup([](SearchCriteria &c) {
            c.category_on = true;
            c.category_id = 7;
        }) << QStringList{"land.png", "portrait.jpg"};
        // The array is indexed by the rating itself, and a picture passes if its own entry is set:
        // 1 lets b.jpg through, 5 land.png, while portrait.jpg with 3 stays out.
        QTest::newRow("ratings 1 and 5") << Setup([](SearchCriteria &c) {
            c.ratings_on = true;
            c.ratings[1] = c.ratings[5] = true;
        }) << QStringList{"b.jpg", "land.png"};
        // Makes the setup for one pattern row. Capturing by value is required, since the function
        // runs later in criterion(), when these arguments are long gone. Keyword and regexp are
        // set as opposites, so exactly one of them is on.
        auto pattern = [](const QString &p, bool name, bool caption, bool comment, bool regexp = false,
                          bool cs = false) {
            return Setup([=](SearchCriteria &c) {
                c.pattern_on = true;
                c.pattern = p;
                c.filename = name;
                c.caption = caption;
                c.comment = comment;
                c.keyword = !regexp;
                c.regexp = regexp;
                c.caseSensitive = cs;
            });
        };
        QTest::newRow("name keyword, any case")
            << pattern("PHOTO", true, false, false) << QStringList{"photo.JPG", "photo.old.jpg"};
        QTest::newRow("name keyword, case sensitive")
            << pattern("b.", true, false, false, false, true) << QStringList{"b.jpg"};
        // The k10 is followed by one digit and then 3 or 4: in k1023 these are 2 and 3, in k1024
        // they are 2 and 4.
        QTest::newRow("name regexp") << pattern("^k10\\d[34]", true, false, false, true)
                                     << QStringList{"k1023.bmp", "k1024.bmp"};
        QTest::newRow("folder name only") << pattern("2018", true, false, false) << QStringList{"2018"};
        QTest::newRow("caption text") << pattern("sunset", false, true, false) << QStringList{"portrait.jpg"};
        QTest::newRow("caption detail as plain text")
            << pattern("at Mare beach", false, true, false) << QStringList{"portrait.jpg"};
        QTest::newRow("caption markup not searched") << pattern("<b>", false, true, false) << QStringList();
        QTest::newRow("caption not asked") << pattern("sunset", true, false, false) << QStringList();
        QTest::newRow("comment") << pattern("Rome", false, false, true) << QStringList{"comment.jpg"};
        QTest::newRow("empty pattern") << pattern("", true, true, true) << QStringList();
        QTest::newRow("no place to look") << pattern("photo", false, false, false) << QStringList();
        // The end date counts as a whole day, so land.png at 23:59 on 1 March is inside. The other
        // files are dated 2021.
        QTest::newRow("date to 23:59 of the last day") << Setup([](SearchCriteria &c) {
            c.date_on = true;
            c.date_from = QDate(2020, 2, 1);
            c.date_to = QDate(2020, 3, 1);
        }) << QStringList{"land.png"};
        // A picture without GPS tags never matches; PNG, folders and JPEGs without Exif neither.
        QTest::newRow("within 20 km of New York") << Setup([](SearchCriteria &c) {
            c.gps_on = true;
            c.gps_position = QStringLiteral("40.74997906,-73.98001693");
            c.gps_distance = 20;
        }) << QStringList{"gps_ny.jpg"};
        QTest::newRow("within 1200 km of New York") << Setup([](SearchCriteria &c) {
            c.gps_on = true;
            c.gps_position = QStringLiteral("40.74997906,-73.98001693");
            c.gps_distance = 1200;
        }) << QStringList{"gps_chicago.jpg", "gps_ny.jpg"};
        // The factor turns kilometres into the unit of gps_distance. About 1145 km * 0.6214 gives
        // 711, within 720; with the factor ignored, 1145 would exceed 720 and Chicago would be
        // lost.
        QTest::newRow("Chicago in miles") << Setup([](SearchCriteria &c) {
            c.gps_on = true;
            c.gps_position = QStringLiteral("40.74997906,-73.98001693");
            c.gps_unit_factor = 0.6213709712f;
            c.gps_distance = 720; // about 1140 km
        }) << QStringList{"gps_chicago.jpg", "gps_ny.jpg"};
        // Zero coordinates are a real position, not a sign of missing data. From 0.1,0.1 to 0,0 is
        // about 16 km, well within 50.
        QTest::newRow("tagged 0,0 counts") << Setup([](SearchCriteria &c) {
            c.gps_on = true;
            c.gps_position = QStringLiteral("0.1,0.1");
            c.gps_distance = 50;
        }) << QStringList{"gps_zero.jpg"};
        // Even gps_zero.jpg, which lies exactly at the given position, must not be found.
        QTest::newRow("distance 0 passes nothing") << Setup([](SearchCriteria &c) {
            c.gps_on = true;
            c.gps_position = QStringLiteral("0,0");
            c.gps_distance = 0;
        }) << QStringList();
        // The text has no comma and so gives no position. Reading the longitude as 0 instead would
        // wrongly let gps_zero.jpg through.
        QTest::newRow("position without longitude") << Setup([](SearchCriteria &c) {
            c.gps_on = true;
            c.gps_position = QStringLiteral("0");
            c.gps_distance = 9999;
        }) << QStringList();
        // Criteria are joined by "and": tagged gives b.jpg and portrait.jpg, and rating 3 leaves
        // only the latter.
        QTest::newRow("two criteria together") << Setup([](SearchCriteria &c) {
            c.tag_on = true;
            c.tag_index = 0;
            c.ratings_on = true;
            c.ratings[3] = true;
        }) << QStringList{"portrait.jpg"};
    }

    void criterion()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, expected);
        // runSearch sorts its result in the same way, so the comparison ignores order but still
        // notices a missing, extra or repeated entry.
        expected.sort();
        SearchCriteria c;
        setup(c);
        QCOMPARE(runSearch(tree->root, c, tree->root), expected);
    }

    void sameplace_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::newRow("New York") << 40.74997906 << -73.98001693;
        QTest::newRow("LA") << 33.98997825 << -118.1799805;
        QTest::newRow("Chicago") << 41.82999066 << -87.75005497;
        QTest::newRow("south west") << -33.8688 << -151.2093;
        QTest::newRow("near the pole") << 89.9999 << 12.5;
    }

    // Rounding may put the cosine just above 1 for a point and itself; the distance is still 0.
    void sameplace()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        bool ok = false;
        // 17 significant digits bring a double back unchanged from text, so both points are the
        // same to the last bit, which is the case to be tested.
        const QString text = QString::number(lat, 'g', 17) + QLatin1Char(',') + QString::number(lon, 'g', 17);
        const double d = SearchThread::distance_between(text, lat, lon, 1.0f, &ok);
        QVERIFY(ok);
        // With factor 1 the limit is 0.001 km, one metre. The check d >= 0 also fails for NaN,
        // which an arc cosine of a value above 1 would return.
        QVERIFY(d >= 0 && d < 1e-3);
    }

    void known_distance()
    {
        // New York to Chicago is about 1145 km, about 711 miles.
        bool ok = false;
        const double km = SearchThread::distance_between(QStringLiteral("40.74997906,-73.98001693"),
                                                         41.82999066, -87.75005497, 1.0f, &ok);
        QVERIFY(ok);
        // The range is wide enough for slightly different values of the earth's radius.
        QVERIFY2(km > 1130 && km < 1160, qPrintable(QString::number(km)));
        const double miles = SearchThread::distance_between(QStringLiteral("40.74997906,-73.98001693"),
                                                            41.82999066, -87.75005497, 0.6213709712f, &ok);
        // The factor is passed as a float but multiplied here as a double, so the two results can
        // differ slightly.
        QVERIFY(std::fabs(miles - km * 0.6213709712) < 0.01);
    }

    void deepest_first()
    {
        QTemporaryDir tmp;
        const QString a = tmp.path() + QStringLiteral("/A");
        QVERIFY(QDir().mkpath(a + QStringLiteral("/B/C")));
        for (const QString &dir : {a, a + QStringLiteral("/B"), a + QStringLiteral("/B/C")})
            QVERIFY(!testsupport::writePicture(dir, QStringLiteral("x.jpg"), QSize(4, 4), "JPG").isEmpty());
        // Written after x.jpg but expected before it, so the files of a folder must come by name
        // and not by age.
        QVERIFY(!testsupport::writePicture(a, QStringLiteral("a.jpg"), QSize(4, 4), "JPG").isEmpty());
        SearchCriteria c;
        c.recursive = true;
        // Compared unsorted, since the order is the point: a folder's contents come before the
        // folder itself, and subfolders before the files beside them. The walk goes down to B/C
        // first, and the start folder is not a result.
        QCOMPARE(runSearch(a, c, a, false),
                 (QStringList{"B/C/x.jpg", "B/C", "B/x.jpg", "B", "a.jpg", "x.jpg"}));
    }

    void links_and_loops()
    {
        QTemporaryDir tmp;
        const QString a = tmp.path() + QStringLiteral("/A");
        const QString ext = tmp.path() + QStringLiteral("/ext");
        QVERIFY(QDir().mkpath(a + QStringLiteral("/sub")));
        QVERIFY(QDir().mkpath(a + QStringLiteral("/.hidden")));
        QVERIFY(QDir().mkpath(ext));
        QVERIFY(!testsupport::writePicture(a, QStringLiteral("top.jpg"), QSize(4, 4), "JPG").isEmpty());
        QVERIFY(!testsupport::writePicture(ext, QStringLiteral("e.jpg"), QSize(4, 4), "JPG").isEmpty());
        QVERIFY(!testsupport::writePicture(a + QStringLiteral("/.hidden"), QStringLiteral("h.jpg"),
                                           QSize(4, 4), "JPG")
                     .isEmpty());
        // A link back to the top of the tree, and one to a folder outside it.
        QVERIFY(QFile::link(a, a + QStringLiteral("/sub/loop")));
        QVERIFY(QFile::link(ext, a + QStringLiteral("/sub/extlink")));
        SearchCriteria c;
        c.recursive = true;
        c.dirfile_on = true;
        c.dirfile_index = 1;
        // The outside folder is entered and its file reported under the path of the link. The loop
        // must not deliver top.jpg a second time as sub/loop/top.jpg, and .hidden is not entered,
        // so h.jpg is missing.
        QCOMPARE(runSearch(a, c, a), (QStringList{"sub/extlink/e.jpg", "top.jpg"}));
    }

    // Neither a path that does not exist nor a path to a file can be walked; both searches must
    // end with no result.
    void missing_start()
    {
        SearchCriteria c;
        c.recursive = true;
        QVERIFY(runSearch(tree->path("nothing-here"), c, tree->root).isEmpty());
        QVERIFY(runSearch(tree->path("land.png"), c, tree->root).isEmpty());
    }

    void stop_mid_walk()
    {
        QTemporaryDir tmp;
        // Gives folders d00 to d29 with two files each, 90 possible matches, so a single result
        // shows that the walk was really cut short.
        for (int i = 0; i < 30; ++i) {
            const QString dir = tmp.path() + QStringLiteral("/d%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(writeBytes(dir + QStringLiteral("/one.jpg"), QByteArray("x")));
            QVERIFY(writeBytes(dir + QStringLiteral("/two.jpg"), QByteArray("x")));
        }
        SearchThread thread;
        thread.criteria.start_dir = tmp.path();
        thread.criteria.recursive = true;
        thread.set_scan(kFilters, kLji);
        SearchResultList results;
        QMutex mutex;
        thread.searchResult_list = &results;
        thread.searchResult_mutex = &mutex;
        // Stop from the first match on; that match is still handed over, nothing after it.
        connect(
            &thread, &SearchThread::update_searchResult_signal, &thread, [&thread] { thread.stop(); },
            Qt::DirectConnection);
        // The direct connection makes stop() run in the searching thread at the moment of the
        // signal. A queued call would have to wait for this thread's event loop, which does not
        // run during wait().
        thread.start();
        QVERIFY(thread.wait());
        QCOMPARE(results.size(), 1);
        QVERIFY(!thread.running);
    }

    void stop_before_start()
    {
        SearchThread thread;
        thread.criteria.start_dir = tree->root;
        thread.set_scan(kFilters, kLji);
        SearchResultList results;
        QMutex mutex;
        thread.searchResult_list = &results;
        thread.searchResult_mutex = &mutex;
        // A stop requested before start() has to last: the run must not clear it at its beginning,
        // or the whole root would be delivered.
        thread.stop();
        thread.start();
        QVERIFY(thread.wait());
        QVERIFY(results.isEmpty());
    }

    void records_travel_with_matches()
    {
        SearchThread thread;
        thread.criteria.start_dir = tree->root;
        thread.criteria.tag_on = true;
        thread.set_scan(kFilters, kLji);
        SearchResultList results;
        QMutex mutex;
        thread.searchResult_list = &results;
        thread.searchResult_mutex = &mutex;
        thread.start();
        thread.wait();
        // If the size is wrong, QCOMPARE leaves the function here, so the at() calls below never
        // reach past the end of the list.
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).first, tree->path("b.jpg"));
        // QCOMPARE wants the same type on both sides, hence the qint8.
        QCOMPARE(results.at(0).second.rating, qint8(1));
        QCOMPARE(results.at(1).second.filename, QStringLiteral("portrait.jpg"));
        QCOMPARE(results.at(1).second.list_tiption.size(), 1);
    }
};

// The include after this line brings in the meta-object code, which is needed here because the
// Q_OBJECT class is defined in a source file and not in a header.
VEMLARIX_TEST_MAIN(TestSearchThread)
#include "tst_searchthread.moc"
