// How long a camera-raw read takes against its limit, and what it gives, when the helper is kept
// off the processor (as on a machine busy with other work), burns the processor without
// answering, or hangs without working. The limit is shortened to 2 s, as thumbnails shorten it.
//
//   bench_rawlimit [rounds]
//
// The helper is the build tree's (VEMLARIX_TEST_RAWDECODE, as for the tests); prints median and
// range in milliseconds and how many reads gave a picture.

#include "benchstats.h"

#include "imageformats/decodecheck.h"
#include "tests/imageformats/syntheticfiles.h"
#include "tests/support/buildtreehelper.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int LimitMs = 2000;

bool readOnce(const QString &path)
{
    const decodecheck::TimeLimitScope limit(LimitMs);
    QImageReader reader(path);
    return !decodecheck::read(reader).isNull();
}

// A helper of our own under the helper's name: the script's body.
QString fakeHelper(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QString path = folder + QStringLiteral("/vemlarix-rawdecode");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testsupport::useBuildTreeRawHelper();
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    const QByteArray realHelper = qgetenv("VEMLARIX_TEST_RAWDECODE");
    if (realHelper.isEmpty()) {
        std::fprintf(stderr, "VEMLARIX_TEST_RAWDECODE names no helper\n");
        return 1;
    }
    QTemporaryDir dir;
    synthetic::Dng dng;
    dng.width = 120;
    dng.height = 80;
    dng.samples = 3;
    dng.orientation = 1;
    for (int i = 0; i < dng.width * dng.height * dng.samples; ++i)
        dng.pixels.append(quint16(1000 + (i * 97) % 60000));
    const QString path = dir.filePath("good.dng");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(synthetic::dng(dng)) <= 0)
        return 1;
    file.close();
    const QString burning = fakeHelper(dir, "burning", "while :; do :; done");
    const QString hanging = fakeHelper(dir, "hanging", "exec sleep 600");

    struct Row
    {
        std::vector<double> ms;
        int pictures = 0;
    };
    Row idle, heldOff, burns, hangs;
    for (int round = 0; round < rounds; ++round) {
        qputenv("VEMLARIX_TEST_RAWDECODE", realHelper);
        readOnce(path); // this thread's helper, started
        idle.ms.push_back(benchstats::timeMs([&] { idle.pictures += readOnce(path); }));
        const QList<int> running = testsupport::runningRawHelpers();
        if (running.size() == 1) {
            const pid_t helper = running.first();
            ::kill(helper, SIGSTOP);
            std::thread resume([helper] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2 * LimitMs));
                ::kill(helper, SIGCONT);
            });
            heldOff.ms.push_back(benchstats::timeMs([&] { heldOff.pictures += readOnce(path); }));
            resume.join();
        }
        // Each on a thread of its own: a thread keeps the helper it started.
        const auto onNewThread = [&path](Row &row) {
            std::thread([&] { row.ms.push_back(benchstats::timeMs([&] { row.pictures += readOnce(path); })); })
                .join();
        };
        qputenv("VEMLARIX_TEST_RAWDECODE", QFile::encodeName(burning));
        onNewThread(burns);
        qputenv("VEMLARIX_TEST_RAWDECODE", QFile::encodeName(hanging));
        onNewThread(hangs);
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray loadText = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : QByteArray("?");
    std::printf("limit %d ms, %d rounds, load %s\n", LimitMs, rounds, loadText.constData());
    const auto print = [](const char *name, const Row &row) {
        const benchstats::Stats s = benchstats::stats(row.ms);
        std::printf("%-44s median %8.1f ms  range %8.1f .. %8.1f  pictures %d/%zu\n", name, s.median, s.low,
                    s.high, row.pictures, row.ms.size());
    };
    print("good file, helper idle", idle);
    print("good file, helper held off the processor 4 s", heldOff);
    print("helper burning the processor, no answer", burns);
    print("helper hanging, no work", hangs);
    return 0;
}
