/*
 * Runs the two kinds of thumbnail thread, the walk over a whole folder and the batch for given
 * rows, on small generated folders, and checks which files they leave, which rows they report and
 * how they stop. Most tests take pictures and list from a Fixture, and runToEnd() starts a thread
 * and waits for it. Spies and directly connected handlers record the reports; such a handler runs
 * inside the worker, where it can ask for a stop between two pictures. Failures and claims are
 * shared objects handed to a run before it starts, through which one run learns what another has
 * tried or taken.
 */
#include "browse/producethumb.h"
#include "browse/producethumbviewport.h"
#include "browse/thumbclaims.h"
#include "browse/thumbfailures.h"
#include "browse/thumbnailwriter.h"
#include "browse/thumbpool.h"
#include "thumbfixtures.h"
#include "../imageformats/syntheticfiles.h"

#include "imageformats/decodecheck.h"
#include "metadata/exifinfo.h"

#include <QMessageBox>
#include <QSignalSpy>

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace thumbfixtures;

namespace {

// The inode of a file: a thumbnail rewritten by rename gets a new one.
quint64 inodeOf(const QString &path)
{
    // 0 stands for a file that cannot be looked up. Two missing files would thus seem the same, so
    // the tests make sure the thumbnail is there before they note its inode.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// A folder with pictures, a sub-folder and a broken file, and its folder list.
struct Fixture
{
    QTemporaryDir tmp;
    QString folder = tmp.path() + "/pictures";
    QString thumbFolder = tmp.path() + "/data/thumbnails";
    QList<JpgInfo> list;

    Fixture()
    {
        // Rows of the list: 0 is the sub-folder, 1 to 4 are p0.jpg to p3.jpg, 5 is the broken
        // picture. Tests ask for and expect these numbers, so a change of order here has to be
        // followed there.
        QDir().mkpath(folder + "/sub");
        list << JpgInfo::newEntry("sub", true);
        const QSize sizes[] = {{400, 300}, {300, 420}, {200, 100}, {50, 35}};
        for (int i = 0; i < 4; ++i) {
            const QString name = QString("p%1.jpg").arg(i);
            // p2 alone carries an orientation, 6, a quarter turn to the right: it is stored as 200
            // x 100 and shown as 100 x 200.
            writeJpeg(folder, name, quadrantPicture(sizes[i]), i == 2 ? 6 : 0);
            list << JpgInfo::newEntry(name, false);
        }
        writeBytes(folder + "/broken.jpg", "not a picture");
        list << JpgInfo::newEntry("broken.jpg", false);
    }
    QString thumb(const QString &name) const
    {
        return ThumbnailWriter::thumbnailPath(thumbFolder, folder, name);
    }
    QSize thumbSize(const QString &name) const { return QImage(thumb(name)).size(); }
    QStringList thumbFiles() const
    {
        return QDir(thumbFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// Returns false if the thread is not done in two minutes or its finished signal does not arrive.
// The spy is made before the start, so that a very short run cannot finish unseen. wait() blocks
// the caller's event loop, so whatever the thread queues for the caller is delivered later.
bool runToEnd(QThread &thread)
{
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start(QThread::InheritPriority);
    return thread.wait(120000) && (finished.count() == 1 || finished.wait(kTryTimeout));
}

} // namespace

class TestProduceThumb : public QObject
{
    Q_OBJECT

private slots:
    // A process held to fewer cores than the machine has (a pinned run, a container) makes no
    // more thumbnails at once than it has cores.
    void threadsFollowTheCoresTheProcessMayUse()
    {
        cpu_set_t all;
        QCOMPARE(sched_getaffinity(0, sizeof(all), &all), 0);
        int first = 0;
        // Core 0 may be outside the allowed set, so the first allowed one is looked up: with cores
        // 4 and 5 allowed, this stops at 4.
        while (!CPU_ISSET(first, &all))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QCOMPARE(sched_setaffinity(0, sizeof(one), &one), 0);
        const int single = ThumbPool::threadCount(0, 40);
        const int wanted = ThumbPool::threadCount(4, 40);
        // The mask is put back before the results are checked: a failing check leaves the test,
        // and threads started later would inherit the single core.
        QCOMPARE(sched_setaffinity(0, sizeof(all), &all), 0);
        QCOMPARE(single, 1);
        QCOMPARE(wanted, 1);
        QCOMPARE(ThumbPool::threadCount(0, 40), qMin(CPU_COUNT(&all), 40));
        QCOMPARE(ThumbPool::threadCount(0, 1), 1);
    }

    void walkMakesMissingAndMismatched();
    void walkIsTheSameOnOneOrManyThreads();
    void exifSignal_data();
    void exifSignal();
    void stopBeforeStart();
    void stopDuringWalk();
    void missingFolderDoesNothing();
    void thumbFolderThatCannotBeMade();
    void viewportOrder_data();
    void viewportOrder();
    void viewportBadPictureOnce();
    void viewportStop();
    void walkReportsEachThumbnail();
    void thumbnailsGiveWayToTheWindow();
    void runsOfOneLoadShareThePictures_data();
    void runsOfOneLoadShareThePictures();
    void stoppedDecodeIsNoVerdict_data();
    void stoppedDecodeIsNoVerdict();
};

void TestProduceThumb::walkMakesMissingAndMismatched()
{
    Fixture f;
    {
        ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
        QVERIFY(runToEnd(p));
        QVERIFY(!p.keepRunning());
    }
    QCOMPARE(f.thumbFiles().size(), 4); // no file for the sub-folder or the broken picture
    // Pictures are fitted into 100 x 70 with their proportions kept. p0 is 400 x 300: the height
    // shrinks to 70 and the width to 400 * 70 / 300 = 93.3, so 93. p3, at 50 x 35, is enlarged to
    // fill the box.
    QCOMPARE(f.thumbSize("p0.jpg"), QSize(93, 70));
    QCOMPARE(f.thumbSize("p1.jpg"), QSize(50, 70));
    QCOMPARE(f.thumbSize("p2.jpg"), QSize(35, 70)); // turned by its EXIF orientation
    QCOMPARE(f.thumbSize("p3.jpg"), QSize(100, 70));

    // The same picture made again would have the same size; a new inode gives the rewrite away.
    QMap<QString, quint64> inodes;
    for (const char *name : {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"})
        inodes[name] = inodeOf(f.thumb(name));

    // Every thumbnail has a side of 70: a box of 120 x 70 still matches all, nothing is written.
    {
        ProduceThumb p(f.folder, f.thumbFolder, QSize(120, 70), f.list, true);
        QVERIFY(runToEnd(p));
    }
    for (auto it = inodes.cbegin(); it != inodes.cend(); ++it)
        QCOMPARE(inodeOf(f.thumb(it.key())), it.value());

    // 120 x 90 matches none of them: all are made again.
    {
        ProduceThumb p(f.folder, f.thumbFolder, QSize(120, 90), f.list, true);
        QVERIFY(runToEnd(p));
    }
    // p0 has the proportions of the box and fills it. p1 is limited by the height and gets a width
    // of 300 * 90 / 420 = 64.3, p3 by the width and gets a height of 35 * 120 / 50 = 84.
    QCOMPARE(f.thumbSize("p0.jpg"), QSize(120, 90));
    QCOMPARE(f.thumbSize("p1.jpg"), QSize(64, 90));
    QCOMPARE(f.thumbSize("p3.jpg"), QSize(120, 84));
    QCOMPARE(f.thumbFiles().size(), 4);
}

void TestProduceThumb::walkIsTheSameOnOneOrManyThreads()
{
    Fixture f;
    QMap<QString, QByteArray> made[2];
    const int threads[2] = {1, 4};
    for (int i = 0; i < 2; ++i) {
        // Each round has its own folder, so the second finds no thumbnails and has to make them.
        // File names do not depend on this folder, which lets the two maps be compared key by key.
        f.thumbFolder = f.tmp.path() + QString("/thumbs%1").arg(i);
        ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
        p.setMaxThreads(threads[i]);
        QVERIFY(runToEnd(p));
        for (const QString &name : f.thumbFiles()) {
            QFile file(f.thumbFolder + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            made[i][name] = file.readAll();
        }
    }
    QCOMPARE(made[0].size(), 4);
    QCOMPARE(made[1], made[0]);
}

void TestProduceThumb::exifSignal_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("userRotation");
    QTest::addColumn<bool>("autoRotate");
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("carried"); // rotation in the signalled copy

    // A report is sent if the file has an orientation, auto-rotate is on and the user has not
    // turned the picture. Orientation 6 carries 90; orientation 1 carries 0 and is reported all
    // the same.
    QTest::newRow("turn right") << 6 << 0 << true << 1 << 90;
    QTest::newRow("upright is still reported") << 1 << 0 << true << 1 << 0;
    QTest::newRow("auto-rotate off") << 6 << 0 << false << 0 << 0;
    QTest::newRow("user turned") << 6 << 180 << true << 0 << 0;
    QTest::newRow("no orientation") << 0 << 0 << true << 0 << 0;
}

void TestProduceThumb::exifSignal()
{
    QFETCH(int, orientation);
    QFETCH(int, userRotation);
    QFETCH(bool, autoRotate);
    QFETCH(int, reports);
    QFETCH(int, carried);

    QTemporaryDir tmp;
    QVERIFY(!writeJpeg(tmp.path(), "a.jpg", quadrantPicture(QSize(80, 40)), quint16(orientation)).isEmpty());
    QList<JpgInfo> list{JpgInfo::newEntry("a.jpg", false)};
    list[0].rotation = qint16(userRotation);

    ProduceThumb p(tmp.path(), tmp.path() + "/thumbs", QSize(100, 70), list, autoRotate);
    QSignalSpy spy(&p, &ProduceThumb::update_EXIFrotation_signal);
    QVERIFY(runToEnd(p));
    QCOMPARE(spy.count(), reports);
    if (reports) {
        const JpgInfo copy = spy.at(0).at(0).value<JpgInfo>();
        QCOMPARE(copy.filename, QString("a.jpg"));
        QCOMPARE(int(copy.rotation), carried);
    }
    // The thumbnail is made in all of these cases, whether or not the orientation was reported.
    QVERIFY(QFileInfo::exists(ThumbnailWriter::thumbnailPath(tmp.path() + "/thumbs", tmp.path(), "a.jpg")));
}

void TestProduceThumb::stopBeforeStart()
{
    Fixture f;
    ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    QVERIFY(p.keepRunning());
    // The stop has to outlast start(): a run that raised its flag again on starting would make the
    // thumbnails after all.
    p.stop();
    QVERIFY(runToEnd(p));
    QVERIFY(f.thumbFiles().isEmpty());
    QVERIFY(!p.keepRunning());
}

void TestProduceThumb::stopDuringWalk()
{
    // Every picture carries an orientation, so each record signals; the first signal asks for
    // a stop from the worker itself, as the grid would between two pictures.
    QTemporaryDir tmp;
    QList<JpgInfo> list;
    for (int i = 0; i < 6; ++i) {
        const QString name = QString("%1.jpg").arg(i);
        QVERIFY(!writeJpeg(tmp.path(), name, quadrantPicture(QSize(60, 40)), 1).isEmpty());
        list << JpgInfo::newEntry(name, false);
    }
    const QString thumbs = tmp.path() + "/thumbs";
    ProduceThumb p(tmp.path(), thumbs, QSize(100, 70), list, true);
    // With more threads, other pictures could be under way when the first signal comes, and more
    // than one file could be left.
    p.setMaxThreads(1);
    // A direct connection runs the stop in the worker while it handles the picture. A queued one
    // would wait for this thread's event loop, which runToEnd() blocks. The picture already begun
    // is still finished, so one file is left.
    connect(
        &p, &ProduceThumb::update_EXIFrotation_signal, &p, [&p] { p.stop(); }, Qt::DirectConnection);
    QVERIFY(runToEnd(p));
    QCOMPARE(QDir(thumbs).entryList(QDir::Files).size(), 1);
    QVERIFY(QFileInfo::exists(ThumbnailWriter::thumbnailPath(thumbs, tmp.path(), "0.jpg")));
}

void TestProduceThumb::missingFolderDoesNothing()
{
    QTemporaryDir tmp;
    const QString thumbs = tmp.path() + "/thumbs";
    ProduceThumb p(tmp.path() + "/gone", thumbs, QSize(100, 70), {JpgInfo::newEntry("a.jpg", false)}, true);
    QVERIFY(runToEnd(p));
    ProduceThumbViewport v({0}, tmp.path() + "/gone", thumbs, QSize(100, 70),
                           {JpgInfo::newEntry("a.jpg", false)}, true);
    QVERIFY(runToEnd(v));
    // Without the picture folder a run ends before it creates anything, the thumbnail folder
    // included.
    QVERIFY(!QFileInfo::exists(thumbs));
    QVERIFY(!p.keepRunning());
}

void TestProduceThumb::thumbFolderThatCannotBeMade()
{
    Fixture f;
    // No folder can be made below a plain file, whatever the user's permissions, so this fails for
    // root as well.
    QVERIFY(writeBytes(f.tmp.path() + "/plainfile", "x"));
    f.thumbFolder = f.tmp.path() + "/plainfile/thumbnails";

    QStringList shown;
    QTimer closer;
    // Notes the text of an open message box and closes it, as no one is there to click. accept()
    // hides the box, so the next tick does not note it twice.
    connect(&closer, &QTimer::timeout, this, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                shown << box->text();
                box->accept();
            }
        }
    });
    closer.start(10);

    ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    QVERIFY(runToEnd(p));
    // The whole list is compared, so the walk may give one message and not one per picture. The
    // box needs a running event loop, hence the waiting comparison.
    QTRY_COMPARE(shown, QStringList{"Could not create the folder."});

    ProduceThumbViewport v({1, 2}, f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    QSignalSpy produced(&v, &ProduceThumbViewport::thumb_produced);
    QVERIFY(runToEnd(v));
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(shown.last(), QString("Could not create the folder."));
    QCOMPARE(produced.count(), 0);
}

void TestProduceThumb::viewportOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("four threads") << 4;
}

void TestProduceThumb::viewportOrder()
{
    QFETCH(int, threads);
    Fixture f;
    // Row 4 already has a matching thumbnail; 99 and -1 are no rows of the list.
    QVERIFY(QDir().mkpath(f.thumbFolder));
    // 100 x 70 is the size p3.jpg gets in this box, so the black image counts as its thumbnail:
    // the size is compared, not the content.
    QImage matching(100, 70, QImage::Format_RGB32);
    matching.fill(Qt::black);
    QVERIFY(matching.save(f.thumb("p3.jpg"), "png"));
    const quint64 matchingInode = inodeOf(f.thumb("p3.jpg"));

    ProduceThumbViewport v({3, 99, 1, 4, -1, 2}, f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    v.setMaxThreads(threads);
    QSignalSpy produced(&v, &ProduceThumbViewport::thumb_produced);
    QVERIFY(runToEnd(v));
    QList<int> rows;
    for (const auto &args : produced)
        rows << args.at(0).toInt();
    // Reports come in the order asked for, from four threads too. Row 4 is absent because its
    // thumbnail matched, 99 and -1 because they are no rows.
    QCOMPARE(rows, (QList<int>{3, 1, 2}));
    QCOMPARE(f.thumbSize("p2.jpg"), QSize(35, 70));
    QCOMPARE(inodeOf(f.thumb("p3.jpg")), matchingInode);
    QVERIFY(!v.keepRunning());
}

void TestProduceThumb::viewportBadPictureOnce()
{
    Fixture f;
    const int broken = f.list.size() - 1;
    const int subFolder = 0;
    auto failures = QSharedPointer<ThumbFailures>::create();

    QList<int> first;
    {
        ProduceThumbViewport v({broken, subFolder, 1}, f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
        v.setFailures(failures);
        QSignalSpy produced(&v, &ProduceThumbViewport::thumb_produced);
        QVERIFY(runToEnd(v));
        for (const auto &args : produced)
            first << args.at(0).toInt();
    }
    // Tried pictures are reported, made or not, so that the grid repaints them.
    QCOMPARE(first, (QList<int>{broken, subFolder, 1}));

    // The grid repaints, the cells ask again: the bad ones are not queued and cost nothing.
    QCOMPARE(failures->filterRows({broken, subFolder, 2}, f.list, f.folder), QList<int>{2});
    // These rows are passed without filterRows(), which shows that a batch also skips known
    // failures by itself.
    ProduceThumbViewport again({broken, subFolder}, f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    again.setFailures(failures);
    QSignalSpy produced(&again, &ProduceThumbViewport::thumb_produced);
    QVERIFY(runToEnd(again));
    QCOMPARE(produced.count(), 0);

    // A walk over the same folder load skips them as well.
    ProduceThumb walk(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    walk.setFailures(failures);
    QVERIFY(runToEnd(walk));
    QCOMPARE(f.thumbFiles().size(), 4);
}

void TestProduceThumb::viewportStop()
{
    Fixture f;
    ProduceThumbViewport v({1, 2, 3, 4}, f.folder, f.thumbFolder, QSize(100, 70), f.list, false);
    // One thread and a direct connection, as in stopDuringWalk(): the stop is set before the
    // worker goes on to row 2.
    v.setMaxThreads(1);
    QList<int> rows;
    connect(
        &v, &ProduceThumbViewport::thumb_produced, &v,
        [&](int row) {
            rows << row;
            v.stop();
        },
        Qt::DirectConnection);
    QVERIFY(runToEnd(v));
    QCOMPARE(rows, QList<int>{1});
    QCOMPARE(f.thumbFiles(), QStringList{QFileInfo(f.thumb("p0.jpg")).fileName()});
}

void TestProduceThumb::walkReportsEachThumbnail()
{
    Fixture f;
    ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    QSignalSpy produced(&p, &ProduceThumb::thumb_produced);
    QVERIFY(runToEnd(p));
    QList<int> rows;
    for (const auto &args : produced)
        rows << args.at(0).toInt();
    // Every picture tried, the broken one too (its cell is painted empty); not the sub-folder.
    QCOMPARE(rows, (QList<int>{1, 2, 3, 4, 5}));

    // A second walk finds the thumbnails matching: only the broken picture is tried again.
    ProduceThumb again(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    // These two walks share no failures object, so the second knows nothing of the broken picture
    // and tries it anew.
    QSignalSpy second(&again, &ProduceThumb::thumb_produced);
    QVERIFY(runToEnd(again));
    QCOMPARE(second.count(), 1);
    QCOMPARE(second.at(0).at(0).toInt(), 5);
}

// Thumbnail threads run nicer than the window's thread, whichever thread makes a thumbnail; the
// window's own priority is left alone.
void TestProduceThumb::thumbnailsGiveWayToTheWindow()
{
    Fixture f;
    // -1 is a valid nice value as well as getpriority()'s sign of an error, so errno has to be
    // cleared first and checked afterwards.
    errno = 0;
    const int window = getpriority(PRIO_PROCESS, 0);
    QCOMPARE(errno, 0);
    // The handler runs in whichever thread sends the report, so the list is filled under a lock.
    QMutex lock;
    QList<int> seen;
    ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    p.setMaxThreads(2);
    connect(
        &p, &ProduceThumb::thumb_produced, &p,
        [&] {
            // On Linux nice values belong to threads, and 0 means the calling one, so this reads
            // the worker's own value. A higher number means a smaller share of the processor.
            const int nice = getpriority(PRIO_PROCESS, 0);
            QMutexLocker locked(&lock);
            seen << nice;
        },
        Qt::DirectConnection);
    QVERIFY(runToEnd(p));
    QCOMPARE(seen.size(), 5);
    for (int nice : qAsConst(seen))
        QVERIFY2(nice > window, qPrintable(QString("%1 against %2").arg(nice).arg(window)));
    QCOMPARE(getpriority(PRIO_PROCESS, 0), window);
}

void TestProduceThumb::runsOfOneLoadShareThePictures_data()
{
    QTest::addColumn<QStringList>("takenElsewhere");
    QTest::addColumn<QList<int>>("walkReports");
    QTest::newRow("nothing taken") << QStringList() << QList<int>{1, 2, 3, 4, 5};
    // p1.jpg and p3.jpg are rows 2 and 4, which leaves 1, 3 and 5 to the walk.
    QTest::newRow("a batch has p1 and p3") << QStringList{"p1.jpg", "p3.jpg"} << QList<int>{1, 3, 5};
    // A leading minus marks a name that is claimed and then released, so the walk can still take
    // it.
    QTest::newRow("given back after a stop") << QStringList{"-p0.jpg"} << QList<int>{1, 2, 3, 4, 5};
}

void TestProduceThumb::runsOfOneLoadShareThePictures()
{
    QFETCH(QStringList, takenElsewhere);
    QFETCH(QList<int>, walkReports);
    Fixture f;
    auto claims = QSharedPointer<ThumbClaims>::create();
    for (const QString &name : takenElsewhere) {
        if (name.startsWith('-')) {
            QVERIFY(claims->claim(name.mid(1)));
            claims->release(name.mid(1));
        } else {
            QVERIFY(claims->claim(name));
            QVERIFY(!claims->claim(name)); // the first caller only
        }
    }
    ProduceThumb p(f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    p.setClaims(claims);
    QSignalSpy produced(&p, &ProduceThumb::thumb_produced);
    QVERIFY(runToEnd(p));
    QList<int> rows;
    for (const auto &args : produced)
        rows << args.at(0).toInt();
    QCOMPARE(rows, walkReports);
    for (int row = 1; row <= 4; ++row) {
        const QString name = f.list.at(row).filename;
        // The test holds the claims taken elsewhere and makes no thumbnails for them, so those
        // files stay absent. "-p0.jpg" does not equal "p0.jpg", so p0 is expected to exist.
        QCOMPARE(QFileInfo::exists(f.thumb(name)), !takenElsewhere.contains(name));
        QVERIFY(claims->claimed(name));
    }

    // A batch of painted cells in the same load does not decode what the walk took.
    ProduceThumbViewport v({1, 2, 3, 4}, f.folder, f.thumbFolder, QSize(100, 70), f.list, true);
    v.setClaims(claims);
    QSignalSpy batch(&v, &ProduceThumbViewport::thumb_produced);
    QVERIFY(runToEnd(v));
    // Where p1 and p3 were taken elsewhere they have no thumbnails, so it is the claims, kept
    // beyond the walk's end, that hold the batch back.
    QCOMPARE(batch.count(), 0);
}

// Our own readers (PSD, camera raw) give up when the run that wants the picture is stopped; that
// says nothing of the file: no failure is recorded, the cell is not marked broken, and the next
// run makes the thumbnail.
void TestProduceThumb::stoppedDecodeIsNoVerdict_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    synthetic::Psd psd;
    psd.mode = 3;
    psd.depth = 8;
    psd.channels = 3;
    psd.width = 40;
    psd.height = 30;
    psd.planes = QByteArray(40 * 30 * 3, '\x60');
    QTest::newRow("PSD") << "document.psd" << synthetic::psd(psd);
    synthetic::Dng dng;
    // A repeating ramp from 2000 to 2000 + 96 * 300 = 30800, which stays within 16 bits.
    for (int i = 0; i < dng.width * dng.height * dng.samples; ++i)
        dng.pixels.append(quint16(2000 + (i % 97) * 300));
    QTest::newRow("camera raw") << "camera.dng" << synthetic::dng(dng);
}

void TestProduceThumb::stoppedDecodeIsNoVerdict()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir tmp;
    QVERIFY(writeBytes(tmp.filePath(name), bytes));
    const QString thumbs = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbs));
    const QList<JpgInfo> list{JpgInfo::newEntry(name, false)};
    auto failures = QSharedPointer<ThumbFailures>::create();
    ThumbnailJob job;
    job.folder = tmp.path();
    job.thumbFolder = thumbs;
    job.box = QSize(100, 70);
    job.failures = failures;

    // The stop comes while the reader is at work: the run's flag was still up when it began.
    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    JpgInfo record = list.first();
    // Two flags recreate that moment: keepRunning lets the writer begin, while stopAsked makes the
    // reader give up. With a single lowered flag the writer could stop before the reader is
    // reached.
    const std::atomic_bool keepRunning{true};
    const std::atomic_bool stopAsked{true};
    ThumbnailWriter::Result result;
    {
        const decodecheck::StopScope scope(&stopAsked);
        result = writer.writeThumbnail(record, job, nullptr, &keepRunning);
    }
    writer.releaseFile();
    QCOMPARE(result, ThumbnailWriter::Stopped);
    QCOMPARE(failures->size(), 0);
    QCOMPARE(failures->reason(ThumbnailWriter::picturePath(tmp.path(), name)), QString());
    QVERIFY(!QFileInfo::exists(ThumbnailWriter::thumbnailPath(thumbs, tmp.path(), name)));

    // The next run of the same folder load makes it.
    ProduceThumb next(tmp.path(), thumbs, QSize(100, 70), list, false);
    // The run gets the same failures object: had the stopped try been recorded there, this run
    // would skip the picture and report nothing.
    next.setFailures(failures);
    QSignalSpy produced(&next, &ProduceThumb::thumb_produced);
    QVERIFY(runToEnd(next));
    QCOMPARE(produced.count(), 1);
    QCOMPARE(failures->size(), 0);
    // For the PSD of 40 x 30 the height grows to 70 and the width to 40 * 70 / 30 = 93.3, so 93.
    QCOMPARE(QImage(ThumbnailWriter::thumbnailPath(thumbs, tmp.path(), name)).size(), QSize(93, 70));
}

VEMLARIX_TEST_MAIN(TestProduceThumb)
#include "tst_producethumb.moc"
