#include "helddecoder.h"
#include "windowfixture.h"

#include "viewer/imageviewer.h"
#include "viewer/readahead.h"

using namespace windowfixture;

class TestMainWindowReadAhead : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    static bool inRing(ImageViewer *v, const QString &path)
    {
        return v->get_pixmapQueue().find(path, nullptr, nullptr);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        qApp->setQuitOnLastWindowClosed(false);
    }

    void init() { forgetSettings(); }

    void everyViewerReadsAheadOnTheWindowsWorker()
    {
        auto w = startWindow();
        QVERIFY(w->readAhead);
        for (ImageViewer *v : w->image_viewer)
            QCOMPARE(v->get_read_ahead(), w->readAhead);
    }

    void pagingSchedulesTheNextPage_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forward: the next picture") << +1 << "b.png";
        QTest::newRow("backward from the first: wraps to the last") << -1 << "d.png";
    }

    void pagingSchedulesTheNextPage()
    {
        QFETCH(int, direction);
        QFETCH(QString, expected);
        const QString dir = makeFolder(tmp, {{"sub", true, {}, 0},
                                             {"a.png", false, {}, 0},
                                             {"b.png", false, {}, 0},
                                             {"c.png", false, {}, 0},
                                             {"d.png", false, {}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->image_viewer[0];
        QTRY_COMPARE(v->get_current_fn(), QString("a.png"));
        // Opening reads the next picture ahead by itself; paging starts here from an empty ring.
        QTRY_VERIFY_WITH_TIMEOUT(!w->readAheadTimer->isActive() && w->readAhead->waiting() == 0, 20000);
        w->readAhead->wait_idle();
        QCoreApplication::processEvents();
        v->clear_pixmapQueue();
        const QString next = dir + "/" + expected;
        QVERIFY(!inRing(v, next));

        // Paging asks for it; the worker reads it and the ring has it without another load.
        w->schedule_read_ahead(direction);
        // A result read for a size the settling layout has left behind is dropped: ask again.
        QTRY_VERIFY_WITH_TIMEOUT(
            (inRing(v, next) || (direction > 0 ? w->pre_read_next_image1() : w->pre_read_prev_image(), false)),
            20000);
        QCOMPARE(v->get_current_fn(), QString("a.png"));
        QVERIFY(w->windowTitle().endsWith(direction > 0 ? "  >>" : "  <<"));
        for (const char *other : {"b.png", "c.png", "d.png"})
            if (other != expected)
                QVERIFY(!inRing(v, dir + "/" + other));
    }

    void openingReadsTheNextPictureAhead_data()
    {
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QStringList>("ahead");
        QTest::newRow("one viewer") << 1 << QStringList{"b.png"};
        QTest::newRow("two viewers") << 2 << QStringList{"c.png", "d.png"};
    }

    // The first step forward after opening a picture finds the next one read, without a step.
    void openingReadsTheNextPictureAhead()
    {
        QFETCH(int, viewers);
        QFETCH(QStringList, ahead);
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png", "d.png", "e.png"}));
        auto w = startWindow();
        w->alter_multiView(viewers);
        QCoreApplication::processEvents();
        QVERIFY(windowfixture::openFolder(w, dir));
        QTRY_COMPARE(windowfixture::shownPicture(w, 0), QString("a.png"));
        // Opening asked for the next page, forward and without the paging mark...
        QTRY_COMPARE(w->readAheadDirection, 1);
        QVERIFY(!w->readAheadMarksTitle);
        // ...and the worker delivers it. A result read for a size the settling layout has left
        // behind is dropped, so on a busy machine the same request may have to go again.
        for (int i = 0; i < viewers; ++i)
            QTRY_VERIFY_WITH_TIMEOUT((inRing(w->image_viewer[i], dir + "/" + ahead.at(i)) ||
                                      (w->readAheadTimer->isActive() ? void() : w->schedule_read_ahead(1, false),
                                       false)),
                                     20000);
        // Only paging marks its direction.
        QVERIFY(!w->windowTitle().endsWith("  >>"));
        QCOMPARE(windowfixture::shownPicture(w, 0), QString("a.png"));
    }

    // Paging on while the picture asked for is still being read: the next page is asked for
    // beside it, so that on a machine that reads slower than the keys come the next one is already
    // under way when its key comes.
    void nextPageIsReadBesideTheOneAskedFor()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png", "d.png"}));
        auto w = startWindow();
        HeldReads reads(w->readAhead);
        HeldDecoder &held = reads.held;
        // The first picture and its read-ahead go through; from then on every decode is held.
        held.gate.release(1000);
        QVERIFY(windowfixture::openFolder(w, dir));
        ImageViewer *v = w->image_viewer[0];
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == "a.png" && !v->is_loading() && !v->isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->readAheadTimer->isActive() && w->readAhead->waiting() == 0, 20000);
        w->readAhead->wait_idle();
        QCoreApplication::processEvents();
        while (held.gate.tryAcquire()) {
        }
        while (held.started.tryAcquire()) {
        }
        v->clear_pixmapQueue();
        const int before = held.decoded().size();

        w->show_next();
        QVERIFY(v->is_loading());
        held.started.acquire(); // b.png is being read, and held
        // c.png is read beside it, or waits for a worker when there is only one.
        const QString next = dir + "/c.png";
        QTRY_VERIFY_WITH_TIMEOUT(held.decoded().mid(before).contains(next) || w->readAhead->waiting() > 0, 20000);
        QVERIFY(v->is_loading());
        QCOMPARE(held.decoded().mid(before).first(), dir + "/b.png");

        held.gate.release(1000);
        QTRY_VERIFY_WITH_TIMEOUT(v->get_current_fn() == "b.png" && !v->is_loading(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(held.decoded().mid(before).contains(next), 20000);
    }

    void aNewFolderDropsWhatWasReadForTheOldOne()
    {
        const QString first = makeFolder(tmp, files({"a.png", "b.png"}));
        const QString second = makeFolder(tmp, files({"x.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, first));
        ImageViewer *v = w->image_viewer[0];
        QTRY_COMPARE(v->get_current_fn(), QString("a.png"));
        w->pre_read_next_image1(); // b.png goes to the worker
        QVERIFY(windowfixture::openFolder(w, second));
        QTRY_COMPARE(v->get_current_fn(), QString("x.png"));
        w->readAhead->wait_idle();
        QCoreApplication::processEvents();
        QVERIFY(!inRing(v, first + "/b.png"));
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowReadAhead)
#include "tst_mainwindow_readahead.moc"
