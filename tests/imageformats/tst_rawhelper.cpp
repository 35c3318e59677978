/*
 * Tests camera-raw reading, where LibRaw runs in a separate helper process that each reading
 * thread starts and keeps. Synthetic DNG bytes go in through a file or a buffer, and the pictures
 * that come back are compared with the decoder run in this process or with LibRaw's own memory
 * image. Other tests make the helper crash, hang, wait or be stopped, and look at the result, the
 * reason and the helpers still running. The environment, the message handler and the main thread's
 * idle helper are shared by the whole process, so tests put the first two back and list running
 * helpers before counting new ones.
 */
#include "buildtreehelper.h"
#include "testsupport.h"

#include "browse/thumbfailures.h"
#include "browse/thumbnailwriter.h"
#include "imageformats/decodecheck.h"
#include "imageformats/rawdecoder.h"
#include "imageformats/rawimageiohandler.h"
#include "metadata/exifinfo.h"
#include "syntheticfiles.h"

#include <libraw/libraw.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// 64 bytes on which LibRaw 0.20.2 crashes while opening them (found by fuzzing the decoder).
QByteArray crashingRaw()
{
    // A missing data file gives an empty array, which would also be unreadable as a picture.
    // Callers therefore check for 64 bytes first, so that a test can't pass without its crashing
    // input.
    QFile f(QStringLiteral(VEMLARIX_TEST_DATA "/libraw-open-crash.dng"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Installed around reads that are expected to fail. The message handler is one for the whole
// process, so callers keep the previous one and put it back.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Samples are interleaved: row by row, then by column, then by channel. Pixel (10, 2), channel 1,
// gets 1000 + 970 + 62 + 5000 = 7032. Neighbours differ, so a picture turned or shifted the wrong
// way does not compare equal.
synthetic::Dng gradient(int width, int height, int samples, int orientation)
{
    synthetic::Dng d;
    d.width = width;
    d.height = height;
    d.samples = samples;
    d.orientation = orientation;
    // The limit keeps wide pictures from wrapping round in 16 bits: in row 0, channel 0, column
    // 665 gives 65505 and column 666 would give 65602, so it and the columns after it stay at
    // 65535.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
                d.pixels.append(quint16(qMin(65535, 1000 + x * 97 + y * 31 + s * 5000)));
    return d;
}

// The left half is blue and the right half green, so turning or mirroring the preview changes its
// pixels. Call it before the DNG bytes are made, since it changes only the description.
void addJpegPreview(synthetic::Dng &d, const QSize &size)
{
    QImage p(size, QImage::Format_RGB32);
    p.fill(Qt::green);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved.
    QPainter(&p).fillRect(0, 0, size.width() / 2, size.height(), Qt::blue);
    QBuffer b(&d.preview);
    b.open(QIODevice::WriteOnly);
    p.save(&b, "JPEG", 95);
    d.previewJpeg = true;
    d.previewWidth = size.width();
    d.previewHeight = size.height();
}

// What LibRaw gives in this process, the way the reader gave it before it moved out.
QImage inProcess(const QByteArray &bytes, const QSize &wanted)
{
    // An invalid size such as QSize(-1, -1) asks for the full picture. Don't pass the crashing
    // bytes here: without the helper in between, they would take the test program down.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return rawdecode::decode(&buffer, wanted).image;
}

// LibRaw's own memory image, turned into 32-bit RGB the plain way: the reference for the reader's
// conversion straight from the decoder's buffer.
QImage libRawMemoryImage(const QByteArray &bytes)
{
    // The flags leave out LibRaw's default error callbacks, so failures show only in the return
    // codes tested below.
    LibRaw raw(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    // LibRaw reads from the caller's memory without copying it, so the bytes must outlive this
    // object. The steps depend on each other in this order, and the first failure ends the chain
    // with a null image.
    if (raw.open_buffer(const_cast<char *>(bytes.constData()), size_t(bytes.size())) != LIBRAW_SUCCESS ||
        raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    // The block is allocated for the caller, so both ways out below give it back with
    // dcraw_clear_mem.
    libraw_processed_image_t *m = raw.dcraw_make_mem_image(&error);
    if (!m || m->type != LIBRAW_IMAGE_BITMAP || m->colors != 3 || m->bits != 8) {
        LibRaw::dcraw_clear_mem(m);
        return {};
    }
    QImage image(m->width, m->height, QImage::Format_RGB32);
    // LibRaw packs the rows without padding, so one pointer runs through the whole picture. A row
    // 53 pixels wide takes 159 bytes here, while QImage aligns its rows itself.
    const uchar *src = m->data;
    for (int y = 0; y < m->height; ++y)
        for (int x = 0; x < m->width; ++x, src += 3)
            image.setPixel(x, y, qRgb(src[0], src[1], src[2]));
    LibRaw::dcraw_clear_mem(m);
    return image;
}

// Rows gathered as the helper's memory file gathers them, over stale bytes that must all be
// overwritten.
struct ByteSink : rawdecode::Sink
{
    // Sized once by reserve() and then filled from the front. written is both the next offset and
    // the total so far.
    QByteArray rows;
    qint64 written = 0;
    int reservations = 0;

    // The fill value makes a skipped byte visible in the comparison. written is not reset, so one
    // sink serves one decode.
    bool reserve(qint64 bytes) override
    {
        ++reservations;
        rows.fill('\x55', int(bytes));
        return true;
    }

    // Rows must fit in the room reserved earlier. With 100 bytes reserved and 80 written, 30 more
    // are refused and written stays at 80. Without a reserve() the room is 0, so data of any
    // length is refused.
    bool append(const uchar *data, qint64 bytes) override
    {
        if (written + bytes > rows.size())
            return false;
        std::memcpy(rows.data() + written, data, size_t(bytes));
        written += bytes;
        return true;
    }
};

// A sink that gives out after a number of appends, or refuses room at once.
struct FailingSink : ByteSink
{
    // The two ways to fail are set apart: room decides on reserve(), appendsLeft on how many bands
    // get through.
    bool room = true;
    int appendsLeft = 0;

    bool reserve(qint64 bytes) override { return room && ByteSink::reserve(bytes); }
    // The count drops on refused calls too, so once it runs out the sink keeps refusing. With 1,
    // the first append is stored and the second fails before it reaches the byte array.
    bool append(const uchar *data, qint64 bytes) override
    {
        return appendsLeft-- > 0 && ByteSink::append(data, bytes);
    }
};

// The names of the mappings of this process that hold the address.
QByteArray mappingOf(const void *address)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    // A line holds the range, permissions, offset, device, inode and perhaps a name, so the name
    // starts at field 5. It is joined again because it can contain spaces, as in "/memfd:x
    // (deleted)". An address in no mapping gives an empty result.
    const quintptr a = quintptr(address);
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        const QList<QByteArray> range = f.value(0).split('-');
        // The end of a range is exclusive: an address equal to it belongs to the next mapping, if
        // there is one.
        if (range.size() == 2 && range[0].toULongLong(nullptr, 16) <= a &&
            a < range[1].toULongLong(nullptr, 16))
            return f.size() > 5 ? f.mid(5).join(' ') : QByteArray("[anonymous]");
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. Order matters here: a good read on the main
// thread leaves an idle helper behind, which later tests find among the running ones.
class TestRawHelper : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Returns an empty path if the file can't be opened or not all bytes are taken. Opening
    // truncates, so the rows of one test can reuse a name, and the file is closed on return,
    // before any reader opens it.
    QString writeFile(const QByteArray &bytes, const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    // Only the build tree's programs learn where the helper is from the variable the tests set:
    // the program itself never reads it, so nobody can make it run another helper that way.
    void theProgramIgnoresTheTestVariable()
    {
        QFile program(QStringLiteral(VEMLARIX_PROGRAM));
        // The test looks through the bytes of the built program instead of running it, so the
        // variable's name must not occur in it at all.
        QVERIFY(program.open(QIODevice::ReadOnly));
        QVERIFY(!program.readAll().contains("VEMLARIX_TEST_RAWDECODE"));
    }

    void helperIsFound()
    {
        // An empty path is how helperPath() says that it accepts no helper, as the refusal test
        // below relies on.
        const QString helper = RawImageIOHandler::helperPath();
        QVERIFY(!helper.isEmpty());
        QVERIFY(QFileInfo(helper).isExecutable());
        QCOMPARE(QFileInfo(helper).fileName(), QStringLiteral("vemlarix-rawdecode"));
    }

    // The helper runs as the user on every raw file shown: one that another user could have put
    // there or changed is never run, and raw files then say the decoder failed.
    void helperOthersCanChangeIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("runs");
        // This row is the control: same copy, same folder, no change. The others differ from it in
        // one respect, so a refusal can be put down to that change.
        QTest::newRow("in a private folder") << "" << true;
        QTest::newRow("in a folder others may write to") << "folder o+w" << false;
        QTest::newRow("writable by others") << "helper o+w" << false;
        // Giving a file to another user needs root, so the row exists only there.
        if (::getuid() == 0)
            QTest::newRow("owned by another user") << "helper owner" << false;
    }
    void helperOthersCanChangeIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(bool, runs);
        // Must be asked before the variable is changed below, since afterwards the answer would
        // concern the copy.
        const QString real = RawImageIOHandler::helperPath();
        QVERIFY(!real.isEmpty());
        QTemporaryDir place;
        // A subfolder is used because its mode is changed by one of the rows.
        const QString folder = place.path() + "/libexec";
        QVERIFY(QDir().mkdir(folder));
        const QString copy = folder + "/vemlarix-rawdecode";
        QVERIFY(QFile::copy(real, copy));
        // The modes are set outright because mkdir depends on the umask and the copy takes over
        // the original's permissions. 0755 lets others read and run but not write.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0755) == 0);
        if (change == "folder o+w")
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        // 0757 differs from 0755 only in the write bit for others; the folder stays closed to
        // them.
        if (change == "helper o+w")
            QVERIFY(::chmod(QFile::encodeName(copy).constData(), 0757) == 0);
        // This row runs as uid 0 only, so uid 65534 is certain to be a different owner.
        if (change == "helper owner")
            QVERIFY(::chown(QFile::encodeName(copy).constData(), 65534, 65534) == 0);
        const QString picture = writeFile(synthetic::dng(gradient(40, 30, 3, 1)), QStringLiteral("helper.dng"));

        // The variable and the message handler are changed just for the thread's lifetime and put
        // back before the checks, because a failing check returns from the function at once.
        const QByteArray saved = qgetenv("VEMLARIX_TEST_RAWDECODE");
        qputenv("VEMLARIX_TEST_RAWDECODE", QFile::encodeName(copy));
        QString found, reason;
        QImage image;
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        // A thread of its own starts a helper of its own.
        std::thread([&] {
            found = RawImageIOHandler::helperPath();
            QImageReader reader(picture);
            decodecheck::read(reader, &image);
            // The reason is picked up in the reading thread, right after the read it belongs to.
            reason = image.isNull() ? decodecheck::takeReason() : QString();
        }).join();
        qInstallMessageHandler(previous);
        qputenv("VEMLARIX_TEST_RAWDECODE", saved);

        // The accepted path comes back with symbolic links resolved, so the copy's path is brought
        // into the same form before comparing.
        QCOMPARE(found, runs ? QFileInfo(copy).canonicalFilePath() : QString());
        QCOMPARE(image.isNull(), !runs);
        QCOMPARE(reason, runs ? QString() : QStringLiteral("Cannot read this picture: the camera-raw decoder failed"));
    }

    // The decoder dies on the file; the program only learns it can't read it.
    void crashingFileCannotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        // The bytes are the same in the three rows; only the file name's suffix changes.
        QTest::newRow("dng") << "crash.dng";
        QTest::newRow("nef") << "crash.nef";
        QTest::newRow("cr2") << "crash.cr2";
    }

    void crashingFileCannotBeRead()
    {
        QFETCH(QString, name);
        const QByteArray crashing = crashingRaw();
        QCOMPARE(crashing.size(), 64);
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        const QString path = writeFile(crashing, name);
        // The crash is provoked along several paths: reading a file, asking only for its size, and
        // using the handler on a buffer that has no file name. A fresh reader for the size keeps
        // the first failure from answering for the second.
        QImageReader reader(path);
        const QImage image = reader.read();
        QImageReader sized(path);
        const QSize size = sized.size();

        RawImageIOHandler handler;
        QBuffer buffer;
        buffer.setData(crashing);
        buffer.open(QIODevice::ReadOnly);
        handler.setDevice(&buffer);
        const bool canRead = handler.canRead();
        QImage fromBuffer;
        // Reads even though canRead() is expected to say no: a caller that skips the question must
        // get false and a null image too.
        const bool read = handler.read(&fromBuffer);
        qInstallMessageHandler(previous);

        QVERIFY(image.isNull());
        QVERIFY(!size.isValid() || size.isEmpty());
        QVERIFY(!canRead);
        QVERIFY(!read);
        QVERIFY(fromBuffer.isNull());
    }

    // A crash lands in the failure memory like any unreadable picture.
    void crashingFileIsRememberedAsFailed()
    {
        const QByteArray crashing = crashingRaw();
        QCOMPARE(crashing.size(), 64);
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        QTemporaryDir folder;
        QFile f(folder.filePath("crash.dng"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(crashing), qint64(64));
        // Closing writes out what is still buffered, so the writer finds the full 64 bytes on
        // disk.
        f.close();
        ExifInfo exif;
        ThumbnailWriter writer(&exif);
        ThumbnailJob job;
        job.folder = folder.path();
        job.thumbFolder = folder.path() + "/thumbs";
        job.box = QSize(100, 70);
        // Both calls below share this memory through the job. Without it, the second call would
        // have nothing to recognise the file by.
        job.failures.reset(new ThumbFailures);
        QVERIFY(QDir().mkpath(job.thumbFolder));
        JpgInfo record = JpgInfo::newEntry("crash.dng", false);
        const ThumbnailWriter::Result first = writer.writeThumbnail(record, job);
        // Same record and same job as before: the answer has to change from Unreadable to KnownBad
        // purely because the first failure was remembered.
        const ThumbnailWriter::Result second = writer.writeThumbnail(record, job);
        qInstallMessageHandler(previous);
        QCOMPARE(first, ThumbnailWriter::Unreadable);
        QCOMPARE(second, ThumbnailWriter::KnownBad);
    }

    // A decoder that does not answer holds a thumbnail back a few seconds at most, and the cell
    // says why it stayed empty.
    void thumbnailReadHasAShortLimit()
    {
        QTemporaryDir place;
        const QString helper = place.filePath("vemlarix-rawdecode");
        {
            // The inner block closes the script before it is started, since Linux refuses to
            // execute a file that is still open for writing.
            QFile script(helper);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // exec puts sleep in the place of the shell, so there is one process to kill and no
            // child left sleeping. It outlasts any limit this test could accept and never answers.
            script.write("#!/bin/sh\nexec sleep 600\n");
        }
        // A helper or folder that others may write to is refused, and the test would then see the
        // wrong reason instead of a timeout.
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(place.path()).constData(), 0700) == 0);
        const QString folder = place.path();
        QVERIFY(!writeFile(synthetic::dng(gradient(40, 30, 3, 1)), QStringLiteral("slow.dng")).isEmpty());
        QVERIFY(QFile::copy(dir.filePath("slow.dng"), place.filePath("slow.dng")));
        ThumbnailJob job;
        job.folder = folder;
        job.thumbFolder = folder + "/thumbs";
        job.box = QSize(100, 70);
        job.failures.reset(new ThumbFailures);
        QVERIFY(QDir().mkpath(job.thumbFolder));

        const QByteArray saved = qgetenv("VEMLARIX_TEST_RAWDECODE");
        qputenv("VEMLARIX_TEST_RAWDECODE", QFile::encodeName(helper));
        // Starts as the opposite of what is expected, so a thread that never stores its result
        // can't pass for a timeout.
        ThumbnailWriter::Result result = ThumbnailWriter::Written;
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        std::thread([&] {
            ExifInfo exif;
            ThumbnailWriter writer(&exif);
            JpgInfo record = JpgInfo::newEntry("slow.dng", false);
            result = writer.writeThumbnail(record, job);
            writer.releaseFile();
        }).join();
        qInstallMessageHandler(previous);
        qputenv("VEMLARIX_TEST_RAWDECODE", saved);

        QCOMPARE(result, ThumbnailWriter::Unreadable);
        QCOMPARE(job.failures->reason(folder + "/slow.dng"),
                 QStringLiteral("Cannot read this picture: the camera-raw decoder took too long"));
        // Helpers of other threads count too, so no earlier test may leave one running. Don't move
        // a test that ends with a good read on the main thread ahead of this one.
        QVERIFY(testsupport::runningRawHelpers().isEmpty());
    }

    // A machine so busy that the helper gets no processor for longer than the read's limit does
    // not make a good file fail: the limit counts the helper's own time.
    void helperKeptWaitingIsNoFailure()
    {
        const QByteArray good = synthetic::dng(gradient(120, 80, 3, 1));
        const QString path = writeFile(good, QStringLiteral("busy.dng"));
        // This thread's helper, started and idle.
        QVERIFY(!QImageReader(path).read().isNull());
        // Exactly one is required, so that the signal below surely goes to the helper this thread
        // will use next.
        const QList<int> helpers = testsupport::runningRawHelpers();
        QCOMPARE(helpers.size(), 1);
        const pid_t helper = helpers.first();
        // Held off the processor, as by a loaded machine, twice the read's limit.
        QCOMPARE(::kill(helper, SIGSTOP), 0);
        // Started before the read because the read blocks. The helper stays stopped for 4000 ms
        // against a limit of 2000 ms, so a limit measured by the clock alone would run out first.
        std::thread resume([helper] {
            std::this_thread::sleep_for(std::chrono::milliseconds(4000));
            ::kill(helper, SIGCONT);
        });
        QImage image;
        QString reason;
        {
            // The shorter limit lasts for this block only, and later reads in this thread go back
            // to what applied before.
            const decodecheck::TimeLimitScope limit(2000);
            QImageReader reader(path);
            image = decodecheck::read(reader);
            reason = decodecheck::takeReason();
        }
        // Must come before the first check: a failing check returns, and destroying a std::thread
        // that was not joined ends the program.
        resume.join();
        QVERIFY2(!image.isNull(), qPrintable(reason));
        QCOMPARE(image, inProcess(good, QSize(-1, -1)));
    }

    // The crash took the kept helper down; the next file gets a fresh one, in the same thread.
    void readsAgainAfterACrash()
    {
        const QByteArray good = synthetic::dng(gradient(120, 80, 3, 1));
        const QString goodPath = writeFile(good, QStringLiteral("good.dng"));
        const QByteArray crashing = crashingRaw();
        QCOMPARE(crashing.size(), 64);
        const QString crashPath = writeFile(crashing, QStringLiteral("crash-then-good.dng"));
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        // This read leaves a helper running in the thread, so the crash hits a kept helper and not
        // one started for the occasion.
        const QImage before = QImageReader(goodPath).read();
        const QImage crashed = QImageReader(crashPath).read();
        const QImage after = QImageReader(goodPath).read();
        qInstallMessageHandler(previous);
        // The reference is made from the good file alone, as the crashing one must not be decoded
        // in this process.
        const QImage expected = inProcess(good, QSize(-1, -1));
        QVERIFY(!expected.isNull());
        QCOMPARE(before, expected);
        QVERIFY(crashed.isNull());
        QCOMPARE(after, expected);
    }

    // A reading thread's helper is stopped with the thread, and one helper serves all its reads.
    void helperEndsWithItsThread()
    {
        const QByteArray good = synthetic::dng(gradient(120, 80, 3, 1));
        const QString path = writeFile(good, QStringLiteral("threaded.dng"));
        // The main thread may have an idle helper from earlier tests. Subtracting this list leaves
        // those started by the new thread.
        const QList<int> before = testsupport::runningRawHelpers();
        QList<int> during;
        QImage first, second;
        QThread *thread = QThread::create([&] {
            first = QImageReader(path).read();
            const QList<int> now = testsupport::runningRawHelpers();
            for (int pid : now)
                if (!before.contains(pid))
                    during << pid;
            second = QImageReader(path).read();
            // Adds only numbers not seen after the first read. A second helper would make two
            // entries, so a size of 1 shows that both reads used the same one.
            for (int pid : testsupport::runningRawHelpers())
                if (!before.contains(pid) && !during.contains(pid))
                    during << pid;
        });
        thread->start();
        // At most 30 seconds, so a reader that hangs fails the test instead of blocking it.
        QVERIFY(thread->wait(30000));
        delete thread;
        QVERIFY(!first.isNull());
        QCOMPARE(second, first);
        QCOMPARE(during.size(), 1);
        QVERIFY(!testsupport::runningRawHelpers().contains(during.first()));
    }

    // A read whose result nobody wants any more kills the thread's helper instead of waiting for
    // it; the next wanted read starts a fresh one.
    void stoppedReadKillsTheHelper()
    {
        const QByteArray good = synthetic::dng(gradient(120, 80, 3, 1));
        const QString path = writeFile(good, QStringLiteral("stopped.dng"));
        const QList<int> before = testsupport::runningRawHelpers();
        QList<int> kept, afterStop, fresh;
        QImage first, stoppedImage, again;
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        QThread *thread = QThread::create([&] {
            // Helpers that were not there before the thread started. It has to be called inside
            // the thread, because the helper ends with it.
            auto ours = [&] {
                QList<int> pids;
                for (int pid : testsupport::runningRawHelpers())
                    if (!before.contains(pid))
                        pids << pid;
                return pids;
            };
            // Declared before the scope that points to it, so it is destroyed after it.
            std::atomic_bool stop{false};
            const decodecheck::StopScope scope(&stop);
            first = QImageReader(path).read();
            kept = ours();
            // Raised before the read begins, so the outcome doesn't depend on timing. The kept
            // helper must be gone afterwards even though it was idle.
            stop = true;
            stoppedImage = QImageReader(path).read();
            afterStop = ours();
            stop = false;
            again = QImageReader(path).read();
            fresh = ours();
        });
        thread->start();
        QVERIFY(thread->wait(30000));
        delete thread;
        qInstallMessageHandler(previous);
        QVERIFY(!first.isNull());
        QCOMPARE(kept.size(), 1);
        QVERIFY(stoppedImage.isNull());
        QVERIFY(afterStop.isEmpty());
        QCOMPARE(again, first);
        QCOMPARE(fresh.size(), 1);
        // A different process number shows that the last read got a new helper and not the one
        // from before the stop.
        QVERIFY(fresh != kept);
    }

    // The helper's allocator is asked for huge pages, unless the user's environment decides.
    void helperEnvironment_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: not set
        QTest::addColumn<QString>("after");
        // The setting is added at the end, after a colon if other tunables are there. An entry of
        // exactly this name, whatever its value, leaves the text as it was.
        QTest::newRow("not set") << QByteArray() << "glibc.malloc.hugetlb=1";
        QTest::newRow("other tunables")
            << QByteArray("glibc.malloc.arena_max=2") << "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1";
        QTest::newRow("user turned it off")
            << QByteArray("glibc.malloc.hugetlb=0") << "glibc.malloc.hugetlb=0";
        QTest::newRow("user chose, among others") << QByteArray("glibc.malloc.check=0:glibc.malloc.hugetlb=2")
                                                  << "glibc.malloc.check=0:glibc.malloc.hugetlb=2";
        // A search for the name alone would find it inside hugetlbx and take that for the user's
        // choice, so the match must cover the complete name.
        QTest::newRow("a longer name is another tunable")
            << QByteArray("glibc.malloc.hugetlbx=0") << "glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1";
    }

    void helperEnvironment()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, after);
        const QByteArray saved = qgetenv("GLIBC_TUNABLES");
        // Asked separately because qgetenv gives an empty array both for an unset variable and for
        // an empty one.
        const bool wasSet = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
        if (before.isEmpty())
            qunsetenv("GLIBC_TUNABLES");
        else
            qputenv("GLIBC_TUNABLES", before);
        // Built from the environment as it is at this call, hence between the change and the
        // restore. glibc reads its tunables when a program starts, so this process is not affected
        // by the change.
        const QProcessEnvironment env = RawImageIOHandler::helperEnvironment();
        if (wasSet)
            qputenv("GLIBC_TUNABLES", saved);
        else
            qunsetenv("GLIBC_TUNABLES");
        QCOMPARE(env.value(QStringLiteral("GLIBC_TUNABLES")), after);
        // Stands for the rest of the environment, which must be passed on and not replaced.
        QCOMPARE(env.value(QStringLiteral("HOME")), QProcessEnvironment::systemEnvironment().value("HOME"));
    }

    // The running helper got that environment.
    void helperRunsWithHugePages()
    {
        const QString path = writeFile(synthetic::dng(gradient(60, 40, 3, 1)), QStringLiteral("env.dng"));
        const QList<int> before = testsupport::runningRawHelpers();
        QByteArray environ;
        QImage image;
        QThread *thread = QThread::create([&] {
            image = QImageReader(path).read();
            for (int pid : testsupport::runningRawHelpers()) {
                // Shows the environment the process was started with. It must be read in this
                // thread while the helper is alive, since both end together.
                QFile f(QStringLiteral("/proc/%1/environ").arg(pid));
                if (!before.contains(pid) && f.open(QIODevice::ReadOnly))
                    environ = f.readAll();
            }
        });
        thread->start();
        QVERIFY(thread->wait(30000));
        delete thread;
        QVERIFY(!image.isNull());
        const QByteArray expected =
            "GLIBC_TUNABLES=" + RawImageIOHandler::helperEnvironment().value("GLIBC_TUNABLES").toLocal8Bit();
        // Holds whether the setting was added or the user's own was kept. It guards against
        // comparing two environments that both lack it.
        QVERIFY(expected.contains("glibc.malloc.hugetlb="));
        // Entries are separated by zero bytes. Comparing whole entries keeps a longer value that
        // merely contains the expected text from passing.
        QVERIFY2(environ.split('\0').contains(expected), environ.constData());
    }

    // A full-size picture goes from LibRaw's buffer into its final rows in one conversion: the
    // same pixels as LibRaw's memory image, with and without a sink.
    void directConversionMatchesLibRaw_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("linear RGB") << synthetic::dng(gradient(300, 200, 3, 1));
        QTest::newRow("mosaic") << synthetic::dng(gradient(64, 48, 1, 1));
        // Orientations 5 to 8 swap the sides, so this 400 x 300 file gives a picture 300 wide and
        // 400 high. The rows cover orientations 1 to 8.
        QTest::newRow("mosaic, turned right") << synthetic::dng(gradient(400, 300, 1, 6));
        QTest::newRow("mosaic, turned left") << synthetic::dng(gradient(50, 30, 1, 8));
        QTest::newRow("mosaic, turned 180") << synthetic::dng(gradient(90, 60, 1, 3));
        QTest::newRow("mosaic, mirrored") << synthetic::dng(gradient(90, 60, 1, 2));
        QTest::newRow("mosaic, upside down") << synthetic::dng(gradient(90, 60, 1, 4));
        QTest::newRow("mosaic, transposed") << synthetic::dng(gradient(90, 60, 1, 5));
        QTest::newRow("mosaic, transverse") << synthetic::dng(gradient(90, 60, 1, 7));
        // Wider than a band of turned rows is tall, and not a whole number of bands.
        QTest::newRow("linear RGB, turned right, odd size") << synthetic::dng(gradient(37, 53, 3, 6));
        // Large enough to reach the sink in several bands of rows, the last one short.
        QTest::newRow("mosaic, several bands") << synthetic::dng(gradient(2000, 300, 1, 1));
        QTest::newRow("mosaic, several bands, turned left") << synthetic::dng(gradient(2000, 300, 1, 8));
    }

    void directConversionMatchesLibRaw()
    {
        QFETCH(QByteArray, file);
        // The reference doesn't go through rawdecode, so an error there can't appear on both sides
        // of the comparison.
        const QImage expected = libRawMemoryImage(file);
        QVERIFY(!expected.isNull());
        QCOMPARE(inProcess(file, QSize(-1, -1)), expected);

        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        ByteSink sink;
        const rawdecode::Result r = rawdecode::decode(&buffer, QSize(-1, -1), &sink);
        // The picture is delivered in one place: with a sink that took the rows, the returned
        // image stays null.
        QVERIFY(r.inSink);
        QVERIFY(r.image.isNull());
        QCOMPARE(r.reply.type, qint32(rawdecode::Bitmap));
        // One reservation means the full size was known before the first row. The two totals below
        // then show that exactly that many bytes came in, neither short nor over.
        QCOMPARE(sink.reservations, 1);
        QCOMPARE(r.reply.dataSize, qint64(sink.rows.size()));
        QCOMPARE(sink.written, qint64(sink.rows.size()));
        const QByteArray &rows = sink.rows;
        // This image uses the sink's bytes without copying them, so the sink must outlive it.
        // Size, row length and format come from the reply, which therefore has to describe the
        // turned picture.
        const QImage fromSink(reinterpret_cast<const uchar *>(rows.constData()), r.reply.pictureWidth,
                              r.reply.pictureHeight, r.reply.bytesPerLine, QImage::Format(r.reply.format));
        QCOMPARE(fromSink, expected);
    }

    // Rows that could not all be handed on are no picture: the reply announces none.
    void failingSinkFailsTheDecode_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<bool>("room");
        QTest::addColumn<int>("appends");
        const QByteArray bands = synthetic::dng(gradient(2000, 140, 1, 1)); // two bands
        // Ten appends would be more than enough, so only the refused reservation can make this row
        // fail.
        QTest::newRow("no room") << bands << QSize(-1, -1) << false << 10;
        QTest::newRow("first band refused") << bands << QSize(-1, -1) << true << 0;
        // The first band is stored and the second refused, so the sink already holds part of a
        // picture when the decode fails.
        QTest::newRow("a later band refused") << bands << QSize(-1, -1) << true << 1;
        QTest::newRow("scaled picture refused") << bands << QSize(200, 14) << true << 0;
    }

    void failingSinkFailsTheDecode()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, wanted);
        QFETCH(bool, room);
        QFETCH(int, appends);
        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        FailingSink sink;
        sink.room = room;
        sink.appendsLeft = appends;
        const rawdecode::Result r = rawdecode::decode(&buffer, wanted, &sink);
        // The file itself was opened, which puts the failure down to the sink and not to the
        // input.
        QVERIFY(r.reply.opened);
        QVERIFY(!r.inSink);
        QVERIFY(r.image.isNull());
        // Must hold even after one band was taken: a receiver going by the reply would otherwise
        // show a picture with rows missing.
        QCOMPARE(r.reply.type, qint32(rawdecode::NoPicture));
        QCOMPARE(r.reply.dataSize, qint64(0));

        // The same file and sink with room for everything gives the picture.
        buffer.seek(0);
        // A new sink, since the failed one keeps its count of bytes. The rewind before it is
        // needed because the first decode moved the buffer's position.
        ByteSink whole;
        const rawdecode::Result ok = rawdecode::decode(&buffer, wanted, &whole);
        QVERIFY(ok.inSink);
        QCOMPARE(ok.reply.dataSize, whole.written);
    }

    // A full decode to be scaled is converted in LibRaw's own buffer when it is not turned, else
    // once into a full-size picture; either way the scaled result is LibRaw's memory image scaled.
    void scaledDecodeMatchesLibRaw_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("wanted");
        QTest::newRow("upright, smaller") << synthetic::dng(gradient(300, 200, 1, 1)) << QSize(150, 100);
        QTest::newRow("upright, larger") << synthetic::dng(gradient(64, 48, 3, 1)) << QSize(100, 70);
        QTest::newRow("upright, other aspect") << synthetic::dng(gradient(120, 80, 1, 1)) << QSize(40, 90);
        // The wanted size refers to the picture after turning: 300 x 200 turned right is 200 x
        // 300, and half of that is 100 x 150.
        QTest::newRow("turned right") << synthetic::dng(gradient(300, 200, 1, 6)) << QSize(100, 150);
        QTest::newRow("turned 180") << synthetic::dng(gradient(120, 80, 3, 3)) << QSize(60, 40);
        QTest::newRow("mirrored") << synthetic::dng(gradient(120, 80, 1, 2)) << QSize(61, 41);
    }

    void scaledDecodeMatchesLibRaw()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, wanted);
        const QImage memoryImage = libRawMemoryImage(file);
        QVERIFY(!memoryImage.isNull());
        // Guards the rows themselves: with equal sizes there would be no scaling left to test.
        QVERIFY(memoryImage.size() != wanted);
        // Pixels can match only if the decoder scales the same way, smoothly and to exactly the
        // wanted size, without keeping the aspect. The 120 x 80 picture wanted at 40 x 90 is
        // really squeezed.
        const QImage expected = memoryImage.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage local = inProcess(file, wanted);
        QCOMPARE(local.size(), wanted);
        QCOMPARE(local, expected);

        QImageReader reader(writeFile(file, QStringLiteral("scaled.dng")));
        // Now the same through the helper, held against the same reference as the in-process
        // result.
        reader.setScaledSize(wanted);
        QCOMPARE(reader.read(), expected);
    }

    // The helper hands the rows over in shared memory: the picture the reader returns lives in
    // the helper's memory file, not in a copy read from the pipe.
    void pixelsArriveInSharedMemory_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::newRow("full size") << QSize(-1, -1);
        QTest::newRow("scaled") << QSize(150, 100);
    }

    void pixelsArriveInSharedMemory()
    {
        QFETCH(QSize, wanted);
        const QByteArray file = synthetic::dng(gradient(300, 200, 3, 1));
        QImageReader reader(writeFile(file, QStringLiteral("shared.dng")));
        if (wanted.isValid())
            reader.setScaledSize(wanted);
        QImage image = reader.read();
        QVERIFY(!image.isNull());
        QCOMPARE(image, inProcess(file, wanted));
        // constBits() doesn't detach, so the address is that of the rows the reader delivered. A
        // copy would lie in ordinary memory, without this name.
        QVERIFY2(mappingOf(image.constBits()).contains("memfd:vemlarix-raw"),
                 mappingOf(image.constBits()).constData());
        // The program paints on pictures it reads: the rows are writable here.
        const QImage before = image.copy();
        // The picture kept for comparison is a deep copy. A plain assignment would share the rows,
        // and this write would then go to a detached copy instead of the mapped memory.
        image.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(image.pixel(0, 0), qRgb(1, 2, 3));
        QCOMPARE(image.pixel(1, 0), before.pixel(1, 0));
    }

    // The helper's pictures are those of the decoder run in this process, pixel for pixel.
    void sameAsInProcess_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("wanted");
        // The size column is written out by hand, so an error in size made both in the helper and
        // in this process is still noticed.
        QTest::addColumn<QSize>("size");
        synthetic::Dng rgb = gradient(300, 200, 3, 1);
        QTest::newRow("full, linear RGB") << synthetic::dng(rgb) << QSize(-1, -1) << QSize(300, 200);
        QTest::newRow("full, scaled") << synthetic::dng(rgb) << QSize(150, 100) << QSize(150, 100);
        synthetic::Dng cfa = gradient(400, 300, 1, 6);
        QTest::newRow("full, mosaic, turned") << synthetic::dng(cfa) << QSize(-1, -1) << QSize(300, 400);
        synthetic::Dng withPreview = gradient(300, 200, 3, 1);
        addJpegPreview(withPreview, QSize(160, 120));
        // The wanted 80 x 60 is half the 160 x 120 preview and has its 4:3 shape, unlike the 3:2
        // main picture.
        QTest::newRow("preview") << synthetic::dng(withPreview) << QSize(80, 60) << QSize(80, 60);
        synthetic::Dng turnedPreview = gradient(300, 200, 3, 8);
        addJpegPreview(turnedPreview, QSize(160, 120));
        // Orientation 8 swaps the sides: the 160 x 120 preview becomes 120 x 160, and 60 x 80 is
        // half of that.
        QTest::newRow("preview, turned") << synthetic::dng(turnedPreview) << QSize(60, 80) << QSize(60, 80);
    }

    void sameAsInProcess()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, wanted);
        QFETCH(QSize, size);
        const QImage expected = inProcess(file, wanted);
        QCOMPARE(expected.size(), size);

        QImageReader fromFile(writeFile(file, QStringLiteral("same.dng")));
        // An invalid size means full size here and is not passed on, so the reader runs without
        // any scaling request.
        if (wanted.isValid())
            fromFile.setScaledSize(wanted);
        const QImage viaFile = fromFile.read();
        QCOMPARE(viaFile, expected);
        QCOMPARE(viaFile.format(), expected.format());

        QBuffer buffer;
        buffer.setData(file);
        buffer.open(QIODevice::ReadOnly);
        // The format is named because a buffer has no file name whose suffix could point to the
        // raw handler.
        QImageReader fromBuffer(&buffer, "dng");
        if (wanted.isValid())
            fromBuffer.setScaledSize(wanted);
        QCOMPARE(fromBuffer.read(), expected);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code is included below,
// where the class is already known.
VEMLARIX_TEST_MAIN(TestRawHelper)
#include "tst_rawhelper.moc"
