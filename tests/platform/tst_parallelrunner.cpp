#include "platform/parallelrunner.h"

#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

constexpr qint64 kLargeWork = ParallelRunner::kMinParallelWork * 64;

// The threads the bands of one run ran on, and the most that ran at once.
struct Seen
{
    QMutex mutex;
    QSet<QThread *> threads;
    std::atomic<int> now{0}, most{0};

    void enter()
    {
        {
            QMutexLocker lock(&mutex);
            threads.insert(QThread::currentThread());
        }
        const int n = ++now;
        int m = most.load();
        while (n > m && !most.compare_exchange_weak(m, n)) {
        }
        QThread::msleep(2); // long enough for the other bands to start beside this one
    }
    void leave() { --now; }
};

} // namespace

class TestParallelRunner : public QObject
{
    Q_OBJECT

private slots:
    // Every item is run once, whatever the share.
    void everyItemOnce_data()
    {
        QTest::addColumn<int>("share");
        QTest::newRow("no share") << 0;
        QTest::newRow("share of 1") << 1;
        QTest::newRow("share of 3") << 3;
    }
    void everyItemOnce()
    {
        QFETCH(int, share);
        std::unique_ptr<ParallelRunner::ThreadShare> scope;
        if (share > 0)
            scope = std::make_unique<ParallelRunner::ThreadShare>(share);
        QVector<int> counts(1000, 0);
        ParallelRunner(8).run(counts.size(), 7, kLargeWork, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                ++counts[i];
        });
        QCOMPARE(counts, QVector<int>(1000, 1));
    }

    // A pool worker's share bounds the threads of the runners made on it; a runner inside a band
    // runs on the band's own thread, so nesting never multiplies the threads.
    void oneLevelOfThreads()
    {
        {
            const ParallelRunner::ThreadShare share(2);
            Seen seen;
            ParallelRunner(8).run(64, 1, kLargeWork, [&](int, int) {
                seen.enter();
                seen.leave();
            });
            QVERIFY2(seen.most.load() <= 2, qPrintable(QString::number(seen.most.load())));
        }
        Seen outer, inner;
        std::atomic<int> innerForeign{0};
        ParallelRunner(4).run(8, 1, kLargeWork, [&](int, int) {
            outer.enter();
            QThread *band = QThread::currentThread();
            ParallelRunner(4).run(16, 1, kLargeWork, [&](int, int) {
                if (QThread::currentThread() != band)
                    ++innerForeign;
                inner.enter();
                inner.leave();
            });
            outer.leave();
        });
        QCOMPARE(innerForeign.load(), 0);
        QVERIFY2(inner.most.load() <= 4, qPrintable(QString::number(inner.most.load())));
        // The share ends with its scope: a runner made afterwards may use its threads again.
        QVERIFY(outer.threads.size() > 1);
    }
};

QTEST_GUILESS_MAIN(TestParallelRunner)
#include "tst_parallelrunner.moc"
