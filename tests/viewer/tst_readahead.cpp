#include "helddecoder.h"
#include "testsupport.h"
#include "viewerfixture.h"

#include "browse/thumbnailwriter.h"
#include "browse/thumbpool.h"
#include "imageformats/decodecheck.h"
#include "metadata/exifinfo.h"
#include "platform/cores.h"
#include "platform/freememory.h"
#include "store/folderlist.h"
#include "store/jpginfo.h"
#include "viewer/imageviewer.h"
#include "viewer/readahead.h"
#include "viewer/zoommath.h"

#include <QImageReader>
#include <QScopeGuard>
#include <QDir>
#include <QMutex>
#include <QPixmap>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

ViewDecodeRequest requestFor(const QString &path)
{
    ViewDecodeRequest r;
    r.path = path;
    r.fitting.widget = QSize(100, 80);
    return r;
}

// As the program starts: before main, so before any thread.
[[maybe_unused]] const bool memorySetUp = (freememory::setUp(), true);

#ifdef __GLIBC__
// The allocator's heaps, as it reports them.
int heapCount()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = ::open_memstream(&text, &size);
    if (!out)
        return -1;
    ::malloc_info(0, out);
    std::fclose(out);
    const int count = QByteArray(text, int(size)).count("<heap nr=");
    std::free(text);
    return count;
}
#endif

QList<JpgInfo> listOf(const QStringList &files)
{
    QList<JpgInfo> list;
    list.append(JpgInfo::newEntry(QStringLiteral("sub"), true));
    for (const QString &f : files)
        list.append(JpgInfo::newEntry(f, false));
    folderlist::sortList(list);
    return list;
}

// A fitted viewer whose reads go to one read-ahead worker and wait there for the test's tickets,
// then read the file.
struct HeldViewer : HeldDecoder
{
    ReadAhead ra{1};
    ImageViewer viewer;

    HeldViewer(QList<JpgInfo> *list, const QString &dir)
    {
        readFiles = true;
        ra.set_decoder(decoder());
        showViewer(viewer, list, dir, QSize(100, 80), zoommath::FitBoth);
        viewer.set_read_ahead(&ra);
    }
};

} // namespace

class TestReadAhead : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QList<JpgInfo> list;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        for (const char *n : {"a.png", "b.png", "c.png"})
            QVERIFY(!testsupport::writePicture(tmp.path(), n, QSize(200, 100), "PNG").isEmpty());
    }

    void init() { list = listOf({"a.png", "b.png", "c.png"}); }

    void handsOverThePictureInTheDisplayFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("rgb32") << int(QImage::Format_RGB32) << false;
        QTest::newRow("grey") << int(QImage::Format_Grayscale8) << false;
        QTest::newRow("indexed") << int(QImage::Format_Indexed8) << false;
        QTest::newRow("rgb888") << int(QImage::Format_RGB888) << false;
        QTest::newRow("opaque argb32") << int(QImage::Format_ARGB32) << false;
        QTest::newRow("transparent argb32") << int(QImage::Format_ARGB32) << true;
        QTest::newRow("transparent rgba8888") << int(QImage::Format_RGBA8888) << true;
    }

    // The window's thread only wraps the finished pixels in a pixmap: no conversion is left to it.
    void handsOverThePictureInTheDisplayFormat()
    {
        QFETCH(int, format);
        QFETCH(bool, transparent);
        QImage source(37, 23, QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgba(x * 6, y * 11, 128, transparent && x < 5 ? 100 : 255));
        source = source.convertToFormat(QImage::Format(format));
        ReadAhead ra(1);
        ra.set_decoder([source](const ViewDecodeRequest &) {
            ViewDecodeResult r;
            r.image = source;
            r.stored = source.size();
            return r;
        });
        QObject owner;
        ViewDecodeRequest request;
        request.path = QStringLiteral("/nowhere/a.png");
        QImage handed;
        ra.request(&owner, request,
                   [&handed](const ViewDecodeRequest &, const ViewDecodeResult &r) { handed = r.image; });
        QTRY_VERIFY_WITH_TIMEOUT(!handed.isNull(), 20000);
        const QImage shown = QPixmap::fromImage(source).toImage();
        QCOMPARE(handed.format(), shown.format());
        QCOMPARE(handed.size(), source.size());
        QCOMPARE(handed.convertToFormat(QImage::Format_ARGB32), shown.convertToFormat(QImage::Format_ARGB32));
    }

    void newestRequestFirstOnAWorker()
    {
        HeldDecoder held;
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        QObject o1, o2, o3, o4;
        QList<QThread *> doneThreads;
        QStringList delivered;
        auto done = [&](const ViewDecodeRequest &r, const ViewDecodeResult &res) {
            doneThreads << QThread::currentThread();
            delivered << r.path;
            QCOMPARE(res.text, r.path);
        };
        ra.request(&o1, requestFor("A"), done);
        held.started.acquire(); // A is being decoded
        ra.request(&o2, requestFor("B"), done);
        ra.request(&o3, requestFor("C"), done);
        ra.request(&o4, requestFor("D"), done);
        QCOMPARE(ra.waiting(), 3);
        held.gate.release(4);
        ra.wait_idle();
        QCOMPARE(held.decoded(), QStringList({"A", "D", "C", "B"}));
        for (QThread *t : held.threads)
            QVERIFY(t != QThread::currentThread());
        QTRY_COMPARE(delivered.size(), 4);
        for (QThread *t : doneThreads)
            QCOMPARE(t, QThread::currentThread());
    }

    void movingOnDropsTheOwnersWaitingRequest()
    {
        HeldDecoder held;
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        QObject blocker, viewer1, viewer2;
        QStringList delivered;
        auto done = [&](const ViewDecodeRequest &r, const ViewDecodeResult &) { delivered << r.path; };
        ra.request(&blocker, requestFor("A"), done);
        held.started.acquire();
        ra.request(&viewer1, requestFor("B"), done);
        ra.request(&viewer2, requestFor("F"), done);
        ra.request(&viewer1, requestFor("E"), done); // the user paged on before B was read
        ra.request(&viewer2, requestFor("F"), done); // the same request again is not read twice
        QCOMPARE(ra.waiting(), 2);
        held.gate.release(3);
        ra.wait_idle();
        QCOMPARE(held.decoded(), QStringList({"A", "E", "F"}));
        QTRY_COMPARE(delivered.size(), 3);
        QVERIFY(!delivered.contains("B"));

        // Cancelling drops what waits; a gone owner gets nothing.
        held.started.acquire(held.started.available()); // the announcements of A, E and F
        ra.request(&blocker, requestFor("G"), done);
        held.started.acquire();
        ra.request(&viewer1, requestFor("H"), done);
        ra.cancel(&viewer1);
        {
            QObject shortLived;
            ra.request(&shortLived, requestFor("I"), done);
        }
        held.gate.release(2);
        ra.wait_idle();
        QCOMPARE(held.decoded().mid(3), QStringList({"G", "I"}));
        QTRY_VERIFY(delivered.contains("G"));
        QCoreApplication::processEvents();
        QVERIFY(!delivered.contains("H"));
        QVERIFY(!delivered.contains("I"));
    }

    void takeHandsOverWhatIsReadyOrInHand_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("taken");
        QTest::newRow("waiting: the loader reads it itself") << "waiting" << false;
        QTest::newRow("running: kept for the loader, taken when done") << "running" << true;
        QTest::newRow("finished: handed over at once") << "finished" << true;
        QTest::newRow("never asked for") << "none" << false;
    }

    void takeHandsOverWhatIsReadyOrInHand()
    {
        QFETCH(QString, state);
        QFETCH(bool, taken);
        HeldDecoder held;
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        QObject owner, blocker;
        int delivered = 0;
        auto done = [&](const ViewDecodeRequest &, const ViewDecodeResult &) { ++delivered; };
        const ViewDecodeRequest wanted = requestFor("W");
        if (state == "waiting") {
            ra.request(&blocker, requestFor("A"), done);
            held.started.acquire();
            ra.request(&owner, wanted, done);
        } else if (state == "running") {
            ra.request(&owner, wanted, done);
            held.started.acquire();
        } else if (state == "finished") {
            held.gate.release(1);
            ra.request(&owner, wanted, done);
            ra.wait_idle();
        }
        ViewDecodeResult result;
        ReadAhead::Taken first = ra.take(wanted, &result);
        if (state == "running") {
            // The window is not held up: the loader goes on and asks again when it is done.
            QCOMPARE(first, ReadAhead::Taken::Running);
            QVERIFY(result.image.isNull());
            held.gate.release(1);
            ra.wait_idle();
            first = ra.take(wanted, &result);
        }
        QCOMPARE(first == ReadAhead::Taken::Yes, taken);
        held.gate.release(4);
        ra.wait_idle();
        QCoreApplication::processEvents();
        if (taken) {
            QCOMPARE(result.image.size(), QSize(7, 5));
            QCOMPARE(delivered, 0); // the owner's callback does not add it a second time
        }
        QVERIFY(!held.decoded().contains("W") || state == "running" || state == "finished");
        QCOMPARE(ra.take(wanted, &result), ReadAhead::Taken::No); // handed over once only
    }

    // A decode started before anybody asks for it (the start picture, while the window is built)
    // waits for the first equal request or take, is decoded once, and is given up unasked.
    void heldDecodeWaitsForItsFirstAsker_data()
    {
        QTest::addColumn<QString>("asker");
        QTest::addColumn<bool>("finishedFirst");
        QTest::newRow("owner asks while it runs") << "owner" << false;
        QTest::newRow("owner asks when it is done") << "owner" << true;
        QTest::newRow("loader takes it while it runs") << "loader" << false;
        QTest::newRow("loader takes it when it is done") << "loader" << true;
        QTest::newRow("other size asked: given up") << "other" << false;
        QTest::newRow("nobody asks: given up when done") << "nobody" << true;
    }

    void heldDecodeWaitsForItsFirstAsker()
    {
        QFETCH(QString, asker);
        QFETCH(bool, finishedFirst);
        HeldDecoder held;
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        QObject owner;
        QStringList settled;
        connect(&ra, &ReadAhead::settled, &owner, [&](const QString &path) { settled << path; });
        QStringList delivered;
        auto done = [&](const ViewDecodeRequest &r, const ViewDecodeResult &) { delivered << r.path; };
        const ViewDecodeRequest wanted = requestFor("W");
        ra.hold(wanted);
        held.started.acquire();
        if (finishedFirst) {
            held.gate.release(1);
            ra.wait_idle();
            // Nobody asked yet: the result is not handed out, nor dropped to make room.
            QCoreApplication::processEvents();
            for (const char *other : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
                ra.request(&owner, requestFor(other), done);
            held.gate.release(10);
            ra.wait_idle();
            QCoreApplication::processEvents();
            QVERIFY(!delivered.contains("W"));
            QVERIFY(!settled.contains("W"));
        }
        ViewDecodeResult result;
        if (asker == "owner") {
            ra.request(&owner, wanted, done);
        } else if (asker == "loader") {
            ReadAhead::Taken taken = ra.take(wanted, &result);
            QCOMPARE(taken, finishedFirst ? ReadAhead::Taken::Yes : ReadAhead::Taken::Running);
        } else if (asker == "other") {
            ViewDecodeRequest larger = wanted;
            larger.fitting.widget = QSize(200, 160);
            ra.request(&owner, larger, done);
            ra.unhold(wanted);
        } else {
            ra.unhold(wanted);
        }
        held.gate.release(1000);
        ra.wait_idle();
        QCoreApplication::processEvents();
        if (asker == "loader" && !finishedFirst)
            QCOMPARE(ra.take(wanted, &result), ReadAhead::Taken::Yes);
        // Decoded once, whoever asked; the other size is a decode of its own, handed to its owner.
        const bool owned = asker == "owner" || asker == "other";
        QCOMPARE(held.decoded().count("W"), asker == "other" ? 2 : 1);
        QCOMPARE(delivered.count("W"), owned ? 1 : 0);
        QCOMPARE(result.image.isNull(), asker != "loader");
        QCOMPARE(settled.count("W"), owned ? 1 : 0);
        // Nothing of it is kept afterwards.
        ra.unhold(wanted);
        QCOMPARE(ra.take(wanted, nullptr), ReadAhead::Taken::No);
    }

    // A loader that gave up on a running decode leaves nothing behind; a decode still running
    // when the worker object goes is not waited for.
    void releasedAndOrphanedDecodesAreDropped()
    {
        // Outlives the test function: the decode of X is left running when the read-ahead goes.
        const auto kept = std::make_shared<HeldDecoder>();
        HeldDecoder &held = *kept;
        QObject owner;
        const ViewDecodeRequest wanted = requestFor("W");
        int delivered = 0;
        {
            ReadAhead ra(1);
            ra.set_decoder(keptDecoder(kept));
            ra.request(&owner, wanted,
                       [&](const ViewDecodeRequest &, const ViewDecodeResult &) { ++delivered; });
            held.started.acquire();
            QCOMPARE(ra.take(wanted, nullptr), ReadAhead::Taken::Running);
            ra.release(wanted);
            held.gate.release(1);
            ra.wait_idle();
            QCoreApplication::processEvents();
            QCOMPARE(ra.take(wanted, nullptr), ReadAhead::Taken::No);
            QCOMPARE(delivered, 0);

            ra.request(&owner, requestFor("X"),
                       [&](const ViewDecodeRequest &, const ViewDecodeResult &) { ++delivered; });
            held.started.acquire();
        } // gone while X is still held
        held.gate.release(1);
        QTRY_COMPARE(held.decoded().size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }

    void viewerReadsAheadOnTheWorker()
    {
        HeldDecoder held;
        held.readFiles = true;
        held.gate.release(100);
        ReadAhead ra(2);
        ra.set_decoder(held.decoder());
        ImageViewer v;
        showViewer(v, &list, tmp.path(), QSize(100, 80), zoommath::FitBoth);
        QVERIFY(showPicture(v, "a.png"));
        v.set_read_ahead(&ra);
        QVERIFY(v.push_pixmap_in_queue("b.png"));
        QVERIFY(!v.push_pixmap_in_queue("missing.png"));
        const QString b = tmp.path() + "/b.png";
        QPixmap cached;
        QTRY_VERIFY(v.get_pixmapQueue().find(b, &cached, nullptr));
        QCOMPARE(cached.size(), QSize(100, 50)); // as the direct read gives it
        QCOMPARE(held.decoded(), QStringList({b}));
        QVERIFY(held.threads.first() != QThread::currentThread());
        QCOMPARE(v.get_current_fn(), QString("a.png"));

        QVERIFY(showPicture(v, "b.png"));
        QCOMPARE(v.get_current_pixmap().cacheKey(), cached.cacheKey());
        QCOMPARE(held.decoded().size(), 1);
    }

    void loaderTakesTheDecodeInHand()
    {
        HeldViewer held(&list, tmp.path());
        ImageViewer &v = held.viewer;
        QVERIFY(v.push_pixmap_in_queue("c.png"));
        held.started.acquire();
        std::thread releaser([&] { held.gate.release(1); });
        QVERIFY(v.request_file("c.png")); // takes the worker's read instead of reading again
        releaser.join();
        QVERIFY(settled(v));
        QCOMPARE(held.decoded().size(), 1);
        QCOMPARE(v.get_current_pixmap().size(), QSize(100, 50));
        QCoreApplication::processEvents();
        QCOMPARE(v.get_pixmapQueue().count(), 1);
    }

    // The viewer's size flickers while its picture is read (scroll bars come and go as the
    // layout settles): the read given up for the passing size is taken back, not read twice.
    void sizeFlickerDuringAReadReadsThePictureOnce()
    {
        HeldViewer held(&list, tmp.path());
        ImageViewer &v = held.viewer;
        QVERIFY(v.request_file("c.png"));
        held.started.acquire();
        v.resize(98, 78);
        QTRY_COMPARE(v.size(), QSize(98, 78));
        v.resize(100, 80);
        QTRY_COMPARE(v.size(), QSize(100, 80));
        held.gate.release(10);
        QVERIFY(settled(v));
        QCOMPARE(v.get_current_fn(), QString("c.png"));
        QCOMPARE(v.get_current_pixmap().size(), QSize(100, 50));
        held.ra.wait_idle();
        QCOMPARE(held.decoded(), QStringList{tmp.path() + "/c.png"});
    }

    void decodeGivenUpAndWantedAgain_data()
    {
        QTest::addColumn<bool>("readerStopped");
        QTest::addColumn<bool>("byTake");
        QTest::newRow("asked again before the reader saw the stop") << false << false;
        QTest::newRow("taken before the reader saw the stop") << false << true;
        QTest::newRow("asked again after the reader stopped") << true << false;
        QTest::newRow("taken after the reader stopped") << true << true;
    }

    // A running decode given up and then wanted again is handed over whole: the one under way
    // when its reader never saw the stop, else a new read, never what a stopped reader left.
    void decodeGivenUpAndWantedAgain()
    {
        QFETCH(bool, readerStopped);
        QFETCH(bool, byTake);
        QSemaphore started, sawStop, gate;
        std::atomic_int reads{0};
        ReadAhead ra(1);
        ra.set_decoder([&](const ViewDecodeRequest &) {
            const int n = ++reads;
            started.release();
            ViewDecodeResult result;
            if (n == 1 && readerStopped) {
                while (!decodecheck::stopRequested())
                    QThread::yieldCurrentThread();
                sawStop.release();
                gate.acquire();
                result.image = QImage(QSize(7, 1), QImage::Format_RGB32); // all it read
                return result;
            }
            gate.acquire();
            result.image = QImage(QSize(7, 5), QImage::Format_RGB32);
            return result;
        });
        QObject owner;
        QList<QSize> delivered;
        auto done = [&](const ViewDecodeRequest &, const ViewDecodeResult &r) { delivered << r.image.size(); };
        const ViewDecodeRequest wanted = requestFor("W");
        ra.ask(&owner, wanted, done);
        started.acquire();
        ra.drop(&owner);
        if (readerStopped)
            sawStop.acquire();
        ViewDecodeResult result;
        if (byTake)
            QCOMPARE(ra.take(wanted, &result), ReadAhead::Taken::Running);
        else
            ra.ask(&owner, wanted, done);
        gate.release(2);
        ra.wait_idle();
        QCoreApplication::processEvents();
        if (byTake) {
            QCOMPARE(ra.take(wanted, &result), ReadAhead::Taken::Yes);
            QCOMPARE(result.image.size(), QSize(7, 5));
            QVERIFY(delivered.isEmpty());
        } else {
            QCOMPARE(delivered, QList<QSize>{QSize(7, 5)});
        }
        QCOMPARE(reads.load(), readerStopped ? 2 : 1);
    }

    void goneViewerLeavesNothingWaiting()
    {
        HeldDecoder held;
        held.readFiles = true;
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        QObject blocker;
        ra.request(&blocker, requestFor(tmp.path() + "/a.png"), {});
        held.started.acquire();
        {
            ImageViewer v;
            showViewer(v, &list, tmp.path(), QSize(100, 80), zoommath::FitBoth);
            v.set_read_ahead(&ra);
            QVERIFY(v.push_pixmap_in_queue("b.png"));
            QCOMPARE(ra.waiting(), 1);
        }
        QCOMPARE(ra.waiting(), 0);
        held.gate.release(2);
        ra.wait_idle();
        QCOMPARE(held.decoded().size(), 1);
    }

    void staleResultIsNotKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("viewer resized") << "resize";
        QTest::newRow("picture turned") << "rotate";
        QTest::newRow("other folder") << "folder";
        QTest::newRow("zoom mode") << "mode";
        QTest::newRow("nothing changed") << "none";
    }

    // Paging while the folder's thumbnails are made: the picture asked for is read while the
    // thumbnail workers make one thumbnail at a time, and all of them go on once it is read.
    void viewerDecodeHoldsThumbnailWorkersBack()
    {
        HeldDecoder held;
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        QObject viewer;
        QStringList delivered;
        ra.request(&viewer, requestFor("A"),
                   [&](const ViewDecodeRequest &r, const ViewDecodeResult &) { delivered << r.path; });
        held.started.acquire(); // the viewer's decode runs

        constexpr int workers = 4, pictures = 8;
        std::atomic<int> inside{0}, mostWhileViewing{0}, made{0};
        std::atomic_bool keepRunning{true}, viewerDone{false};
        ExifInfo exif;
        ThumbnailWriter own(&exif);
        std::thread pool([&] {
            ThumbPool::run(pictures, workers, own, keepRunning, [&](int, ThumbnailWriter &) {
                const int now = ++inside;
                if (!viewerDone) {
                    int most = mostWhileViewing.load();
                    while (now > most && !mostWhileViewing.compare_exchange_weak(most, now)) {
                    }
                }
                // Each thumbnail lasts until a second one runs beside it or the viewer is served.
                while (inside.load() < 2 && !viewerDone)
                    QThread::yieldCurrentThread();
                --inside;
                ++made;
                return ThumbnailWriter::Written;
            });
        });
        // The other workers wait for the viewer (or, with fewer cores than workers, for a core).
        const int waiting = std::min(workers, platform::usableCores()) - 1;
        QTRY_VERIFY((inside.load() == 1 && ThumbPool::heldBackForViewer() >= waiting) ||
                    mostWhileViewing.load() >= 2);
        QCOMPARE(mostWhileViewing.load(), 1);
        QCOMPARE(made.load(), 0);

        viewerDone = true;
        held.gate.release(1);
        QTRY_COMPARE(delivered, QStringList({"A"}));
        pool.join();
        QCOMPARE(made.load(), pictures);
        QCOMPARE(ThumbPool::heldBackForViewer(), 0);
    }

    void stoppedReadGivesUp_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("stopped");
        for (const char *format : {"JPG", "PNG"}) {
            QTest::newRow((QByteArray(format) + ", wanted").constData()) << QByteArray(format) << false;
            QTest::newRow((QByteArray(format) + ", no longer wanted").constData()) << QByteArray(format) << true;
        }
    }

    // A read the user has paged away from gives up, through Qt's readers too, so that the core
    // goes to the picture wanted now; a read still wanted gives the whole picture.
    void stoppedReadGivesUp()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, stopped);
        const QString name = "stop." + format.toLower();
        QVERIFY(!testsupport::writePicture(tmp.path(), name, QSize(640, 480), format.constData()).isEmpty());
        std::atomic_bool stop{stopped};
        const decodecheck::StopScope scope(&stop);
        ViewDecodeRequest request;
        request.path = tmp.filePath(name);
        request.fit = false; // the whole picture
        QImageReader reader;
        const ViewDecodeResult result = viewdecode::decode(reader, request);
        QCOMPARE(result.image.isNull(), stopped);
        if (!stopped)
            QCOMPARE(result.image.size(), QSize(640, 480));
    }

    // Paging while the folder's thumbnails are made: while the picture the viewer was asked for is
    // still on its way, no thumbnail is begun; once it shows, every thumbnail is written.
    void askedPictureComesBeforeThumbnails()
    {
        const QString pictures = tmp.filePath("many");
        const QString thumbs = tmp.filePath("many-thumbs");
        QVERIFY(QDir().mkpath(pictures));
        QList<JpgInfo> records;
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("t%1.jpg").arg(i);
            QVERIFY(!testsupport::writePicture(pictures, name, QSize(300, 200), "JPG").isEmpty());
            records << JpgInfo::newEntry(name, false);
        }
        HeldViewer held(&list, tmp.path());
        ImageViewer &v = held.viewer;
        QVERIFY(v.request_file("b.png"));
        held.started.acquire(); // the viewer's read is held

        const int workers = std::min(4, platform::usableCores());
        std::atomic_bool keepRunning{true};
        ThumbnailJob job;
        job.folder = pictures;
        job.thumbFolder = thumbs;
        job.box = QSize(100, 70);
        QVERIFY(ThumbPool::prepareFolders(job.folder, job.thumbFolder, QString()));
        const auto written = [&] { return QDir(thumbs).entryList({"*.png"}, QDir::Files).size(); };
        ExifInfo exif;
        ThumbnailWriter own(&exif);
        std::thread pool([&] {
            ThumbPool::run(int(records.size()), workers, own, keepRunning, [&](int index, ThumbnailWriter &writer) {
                JpgInfo record = records.at(index);
                return writer.writeThumbnail(record, job);
            });
        });
        const auto stopPool = qScopeGuard([&] {
            keepRunning = false;
            held.gate.release(10);
            if (pool.joinable())
                pool.join();
        });
        // Every worker waits for the viewer (or the pool has run through meanwhile).
        QTRY_VERIFY(ThumbPool::heldBackForViewer() == workers || written() == records.size());
        QCOMPARE(written(), 0);
        QVERIFY(v.is_loading());

        held.gate.release(1);
        QVERIFY(settled(v));
        QCOMPARE(v.get_current_fn(), QString("b.png"));
        pool.join();
        QCOMPARE(written(), records.size());
        QCOMPARE(ThumbPool::heldBackForViewer(), 0);
    }

    // Every core busy with thumbnails: a picture the viewer asks for is still read and handed over
    // while they go on.
    void viewerIsServedWhileThumbnailWorkersAreBusy()
    {
        HeldDecoder held;
        held.gate.release(1);
        ReadAhead ra(1);
        ra.set_decoder(held.decoder());
        const int workers = platform::usableCores();
        std::atomic<int> inside{0};
        std::atomic_bool keepRunning{true};
        QSemaphore thumbnailsGo;
        ExifInfo exif;
        ThumbnailWriter own(&exif);
        std::thread pool([&] {
            ThumbPool::run(workers, workers, own, keepRunning, [&](int, ThumbnailWriter &) {
                ++inside;
                thumbnailsGo.acquire();
                return ThumbnailWriter::Written;
            });
        });
        QTRY_COMPARE(inside.load(), workers);
        QObject viewer;
        QStringList delivered;
        ra.request(&viewer, requestFor("B"),
                   [&](const ViewDecodeRequest &r, const ViewDecodeResult &) { delivered << r.path; });
        QTRY_COMPARE(delivered, QStringList({"B"}));
        QCOMPARE(inside.load(), workers); // still busy
        thumbnailsGo.release(workers);
        pool.join();
    }

    // Pictures read on several workers at once and let go on the window's thread: the allocator
    // keeps the free end of every heap but the window's resident, out of any trim's reach, so the
    // workers share one heap besides the window's, however many of them read.
    void workersShareOneHeapBesidesTheWindows()
    {
#ifdef __GLIBC__
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int workers = 4;
        ReadAhead ra(workers);
        std::vector<std::unique_ptr<QObject>> owners;
        int handed = 0;
        for (int i = 0; i < workers; ++i) {
            const QString name = QStringLiteral("p%1.jpg").arg(i);
            QVERIFY(!testsupport::writePicture(dir.path(), name, QSize(1600, 1200), "JPG").isEmpty());
            owners.push_back(std::make_unique<QObject>());
            ViewDecodeRequest request;
            request.path = dir.path() + "/" + name;
            request.fitting.widget = QSize(800, 600);
            ra.request(owners.back().get(), request,
                       [&handed](const ViewDecodeRequest &, const ViewDecodeResult &r) {
                           handed += !r.image.isNull();
                       });
        }
        QTRY_COMPARE_WITH_TIMEOUT(handed, workers, 20000);
        const int heaps = heapCount();
        QVERIFY2(heaps >= 1 && heaps <= 2, QByteArray::number(heaps).constData());
#else
        QSKIP("the heaps are the GNU allocator's");
#endif
    }

    void staleResultIsNotKept()
    {
        QFETCH(QString, change);
        HeldViewer held(&list, tmp.path());
        ImageViewer &v = held.viewer;
        QVERIFY(v.push_pixmap_in_queue("b.png"));
        held.started.acquire();
        if (change == "resize")
            v.resize(60, 60);
        else if (change == "rotate")
            list[folderlist::findFileThenFolder(list, "b.png")].rotation = 90;
        else if (change == "folder")
            v.current_dir = tmp.path() + "/sub";
        else if (change == "mode")
            v.set_view_zoom_mode(zoommath::FitWidth);
        held.gate.release(1);
        held.ra.wait_idle();
        QCoreApplication::processEvents();
        QCOMPARE(v.get_pixmapQueue().find(tmp.path() + "/b.png", nullptr, nullptr), change == "none");
    }
};

VEMLARIX_TEST_MAIN(TestReadAhead)
#include "tst_readahead.moc"
