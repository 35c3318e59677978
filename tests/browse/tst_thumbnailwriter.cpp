#include "faxtiff.h"

#include "browse/thumbfailures.h"
#include "browse/thumbnailwriter.h"
#include "metadata/exifinfo.h"
#include "platform/savefile.h"
#include "store/browsingcontext.h"
#include "thumbfixtures.h"
#include "wildpictures.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>

#include <atomic>
#include <memory>

#include <dlfcn.h>
#include <zlib.h>
#include <unistd.h>

namespace {
std::atomic<int> syncCalls{0};
}

// Counts the syncs to disk of this process (QSaveFile's among them) and passes them on.
extern "C" int fsync(int fd)
{
    ++syncCalls;
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    ++syncCalls;
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

namespace {
std::atomic<qint64> inflatedBytes{0};
}

// Counts the bytes zlib inflates in this process (libpng's among them) and passes the call on.
extern "C" int inflate(z_streamp stream, int flush)
{
    static const auto real = reinterpret_cast<int (*)(z_streamp, int)>(dlsym(RTLD_NEXT, "inflate"));
    const uLong before = stream->total_out;
    const int result = real(stream, flush);
    inflatedBytes += qint64(stream->total_out - before);
    return result;
}

using namespace thumbfixtures;

namespace {
// What the window browses, as its writer reads it.
std::unique_ptr<BrowsingContext> browsingOf(const QString &folder, const QString &thumbFolder, const QSize &box,
                                            const QList<JpgInfo> &list)
{
    auto context = std::make_unique<BrowsingContext>();
    context->setFolder(folder);
    context->setThumbFolder(thumbFolder);
    context->setThumbBox(box);
    context->setList(list);
    return context;
}
} // namespace

class TestThumbnailWriter : public QObject
{
    Q_OBJECT

private slots:
    void thumbnailName_data();
    void thumbnailName();
    void scaledReadSize_data();
    void scaledReadSize();
    void matchesBox_data();
    void matchesBox();
    void orientationTable_data();
    void orientationTable();
    void writeThumbnail_data();
    void writeThumbnail();
    void topDownBmp_data();
    void topDownBmp();
    void icnsOfUntoldSize();
    void icnsAtItsLargestIcon();
    void faxTiffReducedFromTheWhole();
    void bigPngTextsAreNotInflated();
    void writerMakesFolderAndAlwaysRewrites();
    void pictureFileIsReadOnce();
    void picturesInTurnOnOneWriter();
    void withinAPixelKeepsTheDecodedPixels();
    void pngIsCompressedAtTheFastestLevel();
    void replacesAtomically();
    void thumbnailIsNotForcedToDisk();
    void unreadablePicture_data();
    void unreadablePicture();
    void failuresFollowTheFile();
    void saveFailureIsRemembered();
    void plantedLinkIsNotWrittenThrough();
    void filterRows();

private:
    static QImage readBack(const QString &path) { return QImage(path); }
    // A producer's job for the default box, with auto-rotate on and a failure memory.
    static ThumbnailJob jobWithFailures(const QString &folder, const QString &thumbFolder)
    {
        ThumbnailJob job;
        job.folder = folder;
        job.thumbFolder = thumbFolder;
        job.box = QSize(100, 70);
        job.autoRotate = true;
        job.keepMatching = true;
        job.failures.reset(new ThumbFailures);
        return job;
    }
};

void TestThumbnailWriter::thumbnailName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("digest"); // from an independent MD5 tool

    QTest::newRow("ascii") << "/home/u/Pictures"
                           << "IMG_0001.JPG"
                           << "7106ba9a4f2652c4fa7af6595b67c196";
    QTest::newRow("folder case differs") << "/home/u/pictures"
                                         << "IMG_0001.JPG"
                                         << "c0284c1bf0d99db262ed4337cbea3176";
    QTest::newRow("non-ascii") << QString::fromUtf8("/kuvat/kesä") << QString::fromUtf8("järvi.jpg")
                               << "d31e9e2da789cb6973e2ef3731f28642";
}

void TestThumbnailWriter::thumbnailName()
{
    QFETCH(QString, folder);
    QFETCH(QString, file);
    QFETCH(QString, digest);

    const QByteArray md5 =
        QCryptographicHash::hash((folder + "/" + file).toUtf8(), QCryptographicHash::Md5).toHex();
    QCOMPARE(QString::fromLatin1(md5), digest);
    QCOMPARE(ThumbnailWriter::thumbnailPath("/thumbs", folder, file), "/thumbs/" + digest + ".png");
}

void TestThumbnailWriter::scaledReadSize_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");

    const QSize box(100, 70);
    QTest::newRow("landscape") << QSize(4000, 3000) << 0 << box << QSize(93, 70);
    QTest::newRow("landscape turned 90") << QSize(4000, 3000) << 90 << box << QSize(70, 53);
    QTest::newRow("landscape turned 270") << QSize(4000, 3000) << 270 << box << QSize(70, 53);
    QTest::newRow("landscape turned 180") << QSize(4000, 3000) << 180 << box << QSize(93, 70);
    QTest::newRow("small is enlarged") << QSize(50, 35) << 0 << box << QSize(100, 70);
    QTest::newRow("portrait") << QSize(3000, 4000) << 0 << box << QSize(53, 70);
    QTest::newRow("thin line keeps a pixel") << QSize(100000, 10) << 0 << box << QSize(100, 1);
    QTest::newRow("empty picture") << QSize(0, 0) << 0 << box << QSize();
    QTest::newRow("unreadable size") << QSize() << 0 << box << QSize();
}

void TestThumbnailWriter::scaledReadSize()
{
    QFETCH(QSize, picture);
    QFETCH(int, rotation);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    QCOMPARE(ThumbnailWriter::scaledReadSize(picture, rotation, box), expected);
}

void TestThumbnailWriter::matchesBox_data()
{
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("matches");

    QTest::newRow("height fills") << QSize(93, 70) << QSize(100, 70) << true;
    QTest::newRow("width fills") << QSize(100, 50) << QSize(100, 70) << true;
    QTest::newRow("other box") << QSize(93, 70) << QSize(120, 90) << false;
    QTest::newRow("same height") << QSize(93, 70) << QSize(120, 70) << true;
    QTest::newRow("no file") << QSize() << QSize(100, 70) << false;
}

void TestThumbnailWriter::matchesBox()
{
    QFETCH(QSize, thumbnail);
    QFETCH(QSize, box);
    QFETCH(bool, matches);
    QCOMPARE(ThumbnailWriter::matchesBox(thumbnail, box), matches);
}

void TestThumbnailWriter::orientationTable_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("hflip");

    // Outputs start at 45/true/false so that "left alone" shows.
    QTest::newRow("absent") << 0 << false << 45 << true;
    QTest::newRow("1") << 1 << true << 0 << true;
    QTest::newRow("2") << 2 << true << 0 << false;
    QTest::newRow("3") << 3 << true << 180 << true;
    QTest::newRow("4") << 4 << true << 180 << false;
    QTest::newRow("5") << 5 << true << 90 << false;
    QTest::newRow("6") << 6 << true << 90 << true;
    QTest::newRow("7") << 7 << true << 270 << false;
    QTest::newRow("8") << 8 << true << 270 << true;
    QTest::newRow("9") << 9 << false << 45 << true;
    QTest::newRow("65535") << 65535 << false << 45 << true;
}

void TestThumbnailWriter::orientationTable()
{
    QFETCH(int, orientation);
    QFETCH(bool, result);
    QFETCH(int, rotation);
    QFETCH(bool, hflip);

    int r = 45;
    bool h = true, v = false;
    QCOMPARE(ThumbnailWriter::orientationToRecord(orientation, r, h, v), result);
    QCOMPARE(r, rotation);
    QCOMPARE(h, hflip);
    QCOMPARE(v, result); // every mapped orientation keeps vflip true
}

void TestThumbnailWriter::writeThumbnail_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("orientation"); // EXIF, 0 for none
    QTest::addColumn<int>("rotation");    // the record's own
    QTest::addColumn<bool>("hflip");
    QTest::addColumn<bool>("autoRotate");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QVector<int>>("quadrants"); // what shows at TL, TR, BL, BR

    const QVector<int> upright{0, 1, 2, 3};
    QTest::newRow("camera size") << QSize(4000, 3000) << 0 << 0 << true << true << QSize(93, 70) << upright;
    QTest::newRow("camera size turned")
        << QSize(4000, 3000) << 0 << 90 << true << true << QSize(53, 70) << QVector<int>{2, 0, 3, 1};
    QTest::newRow("small enlarged") << QSize(50, 35) << 0 << 0 << true << true << QSize(100, 70) << upright;

    // The views each EXIF orientation asks for, as the EXIF standard describes them.
    const QSize wide(400, 200), flat(100, 50), tall(35, 70);
    QTest::newRow("exif 1") << wide << 1 << 0 << true << true << flat << upright;
    QTest::newRow("exif 2 mirrored") << wide << 2 << 0 << true << true << flat << QVector<int>{1, 0, 3, 2};
    QTest::newRow("exif 3 upside down") << wide << 3 << 0 << true << true << flat << QVector<int>{3, 2, 1, 0};
    QTest::newRow("exif 4 flipped") << wide << 4 << 0 << true << true << flat << QVector<int>{2, 3, 0, 1};
    QTest::newRow("exif 5 transposed") << wide << 5 << 0 << true << true << tall << QVector<int>{0, 2, 1, 3};
    QTest::newRow("exif 6 turn right") << wide << 6 << 0 << true << true << tall << QVector<int>{2, 0, 3, 1};
    QTest::newRow("exif 7 transversed") << wide << 7 << 0 << true << true << tall << QVector<int>{3, 1, 2, 0};
    QTest::newRow("exif 8 turn left") << wide << 8 << 0 << true << true << tall << QVector<int>{1, 3, 0, 2};
    QTest::newRow("exif 6 auto-rotate off") << wide << 6 << 0 << true << false << flat << upright;
    QTest::newRow("exif 6 user turned 180")
        << wide << 6 << 180 << true << true << flat << QVector<int>{3, 2, 1, 0};
    QTest::newRow("user mirrored") << wide << 0 << 0 << false << true << flat << QVector<int>{1, 0, 3, 2};
}

void TestThumbnailWriter::writeThumbnail()
{
    QFETCH(QSize, picture);
    QFETCH(int, orientation);
    QFETCH(int, rotation);
    QFETCH(bool, hflip);
    QFETCH(bool, autoRotate);
    QFETCH(QSize, expected);
    QFETCH(QVector<int>, quadrants);

    QTemporaryDir tmp;
    QString folder = tmp.path() + "/pictures";
    QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(thumbFolder));
    QVERIFY(!writeJpeg(folder, "a.jpg", quadrantPicture(picture), quint16(orientation)).isEmpty());

    QList<JpgInfo> list{JpgInfo::newEntry("a.jpg", false)};
    list[0].rotation = qint16(rotation);
    list[0].hflip = hflip;
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [autoRotate] { return autoRotate; });
    writer.writeThumbnail(0);

    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg"));
    QCOMPARE(thumb.size(), expected);
    QCOMPARE(quadrantsOf(thumb), quadrants);
    // The EXIF turn goes only into the thumbnail, never into the list.
    QCOMPARE(int(context->list().at(0).rotation), rotation);
    QCOMPARE(context->list().at(0).hflip, hflip);
}

// A BMP stored top down states a negative height; it is read like any other.
void TestThumbnailWriter::topDownBmp_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<bool>("redOnTop");
    QTest::newRow("as stored") << 0 << QSize(100, 50) << true;
    QTest::newRow("turned upside down") << 180 << QSize(100, 50) << false;
    QTest::newRow("turned right") << 90 << QSize(35, 70) << true;
}

void TestThumbnailWriter::topDownBmp()
{
    QFETCH(int, rotation);
    QFETCH(QSize, expected);
    QFETCH(bool, redOnTop);
    QTemporaryDir tmp;
    QString folder = tmp.path() + "/pictures";
    QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(thumbFolder));
    QVERIFY(writeBytes(folder + "/top-down.bmp", wild::topDownBmp(QSize(127, 64))));

    QList<JpgInfo> list{JpgInfo::newEntry("top-down.bmp", false)};
    list[0].rotation = qint16(rotation);
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [] { return true; });
    writer.writeThumbnail(0);

    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "top-down.bmp"));
    QCOMPARE(thumb.size(), expected);
    // Turned right, the top of the picture is at the right.
    const QPoint top = rotation == 90 ? QPoint(thumb.width() - 3, thumb.height() / 2) : QPoint(thumb.width() / 2, 2);
    const QPoint bottom = rotation == 90 ? QPoint(2, thumb.height() / 2) : QPoint(thumb.width() / 2, thumb.height() - 3);
    const QColor red(Qt::red), blue(Qt::blue);
    QCOMPARE(QColor(thumb.pixel(top)), redOnTop ? red : blue);
    QCOMPARE(QColor(thumb.pixel(bottom)), redOnTop ? blue : red);
}

// An ICNS file states no size before it is read; it is read whole and scaled.
void TestThumbnailWriter::icnsOfUntoldSize()
{
    if (!QImageReader::supportedImageFormats().contains("icns"))
        QSKIP("This system's Qt has no ICNS reader");
    QTemporaryDir tmp;
    QString folder = tmp.path() + "/pictures";
    QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(thumbFolder));
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            icon.setPixel(x, y, qRgb(255, 0, 0));
    QImageWriter iconWriter(folder + "/icon.icns", "icns");
    QVERIFY2(iconWriter.write(icon), qPrintable(iconWriter.errorString()));
    QVERIFY(!QImageReader(folder + "/icon.icns").size().isValid());

    QList<JpgInfo> list{JpgInfo::newEntry("icon.icns", false)};
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [] { return true; });
    writer.writeThumbnail(0);

    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "icon.icns"));
    QCOMPARE(thumb.size(), QSize(70, 70));
    QCOMPARE(QColor(thumb.pixel(35, 2)), QColor(Qt::red));
    QCOMPARE(QColor(thumb.pixel(35, 67)), QColor(Qt::blue));
}

// An icon family's thumbnail comes from its largest picture, not its first.
void TestThumbnailWriter::icnsAtItsLargestIcon()
{
    if (!QImageReader::supportedImageFormats().contains("icns"))
        QSKIP("This system's Qt has no ICNS reader");
    QTemporaryDir tmp;
    QString folder = tmp.path(), thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    QFile file(folder + "/app.icns");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wild::icnsFamily());
    file.close();
    QList<JpgInfo> list{JpgInfo::newEntry("app.icns", false)};
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [] { return true; });
    writer.writeThumbnail(0);
    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "app.icns"));
    QCOMPARE(thumb.size(), QSize(70, 70));
    QCOMPARE(QColor(thumb.pixel(35, 35)), QColor(Qt::blue));
}

// A fax page (1 bit, CCITT G4) that Qt's TIFF reader cannot read small is read whole and reduced:
// the thumbnail keeps its shape, its black and its white, and the grey of a fine pattern.
void TestThumbnailWriter::faxTiffReducedFromTheWhole()
{
    QTemporaryDir tmp;
    QString folder = tmp.path(), thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    const int width = 1700, height = 2200;
    QVERIFY(faxtiff::write(folder + "/fax.tif", width, height,
                           [height](int y, std::vector<unsigned char> &row) { faxtiff::thirds(height, y, row); }));
    QCOMPARE(QImageReader(folder + "/fax.tif").size(), QSize(width, height));

    QList<JpgInfo> list{JpgInfo::newEntry("fax.tif", false)};
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [] { return true; });
    writer.writeThumbnail(0);
    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "fax.tif"));
    QCOMPARE(thumb.size(), ThumbnailWriter::scaledReadSize(QSize(width, height), 0, box));
    const auto grey = [&thumb](int y) { return qGray(thumb.pixel(thumb.width() / 2, y)); };
    QVERIFY2(grey(5) < 10, qPrintable(QString::number(grey(5))));
    QVERIFY2(qAbs(grey(thumb.height() / 2) - 128) < 16, qPrintable(QString::number(grey(thumb.height() / 2))));
    QVERIFY2(grey(thumb.height() - 5) > 245, qPrintable(QString::number(grey(thumb.height() - 5))));
}

// A thumbnail shows no texts: a PNG whose three compressed texts inflate to 2 MiB each is
// thumbnailed without inflating them.
void TestThumbnailWriter::bigPngTextsAreNotInflated()
{
    QTemporaryDir tmp;
    QString folder = tmp.path(), thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    const QByteArray png = wild::pngWithBigTexts(QSize(120, 80), 3, 2 * 1024 * 1024);
    QVERIFY(png.size() < 64 * 1024);
    QFile file(folder + "/notes.png");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    QList<JpgInfo> list{JpgInfo::newEntry("notes.png", false)};
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [] { return true; });
    const qint64 before = inflatedBytes;
    writer.writeThumbnail(0);
    const qint64 inflated = inflatedBytes - before;
    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "notes.png"));
    QCOMPARE(thumb.size(), QSize(100, 67));
    QCOMPARE(QColor(thumb.pixel(50, 33)), QColor(200, 40, 40));
    // The pixels were inflated (the count works), the texts were not.
    QVERIFY(inflated >= 120 * 80 * 3);
    QVERIFY2(inflated < 1024 * 1024, qPrintable(QString::number(inflated)));
}

namespace {

// Bytes this process has read through system calls so far.
qint64 bytesRead()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// A JPEG is read once, for its EXIF block and its pixels together.
void TestThumbnailWriter::pictureFileIsReadOnce()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/pictures";
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(thumbFolder));
    // Noise: a file of some size, so that what is read around it hardly counts.
    QImage noise(1600, 1200, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed >> 8);
        }
    for (const char *name : {"warm.jpg", "a.jpg"})
        QVERIFY(!writeJpeg(folder, name, noise, 6).isEmpty());
    const qint64 size = QFileInfo(folder + "/a.jpg").size();
    QVERIFY(size > 1000000);

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    ThumbnailJob job = jobWithFailures(folder, thumbFolder);
    // The first write loads what Qt loads once (plugins, their lists).
    JpgInfo warm = JpgInfo::newEntry("warm.jpg", false);
    QCOMPARE(writer.writeThumbnail(warm, job), ThumbnailWriter::Written);
    JpgInfo record = JpgInfo::newEntry("a.jpg", false);
    const qint64 before = bytesRead();
    QVERIFY(before >= 0);
    bool exifApplied = false;
    QCOMPARE(writer.writeThumbnail(record, job, &exifApplied), ThumbnailWriter::Written);
    const qint64 read = bytesRead() - before;
    QVERIFY(exifApplied);
    QCOMPARE(int(record.rotation), 90);
    QVERIFY2(read < size + size / 4,
             qPrintable(QString("%1 bytes read of a %2-byte file").arg(read).arg(size)));
    QCOMPARE(readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg")).size(), QSize(53, 70));
}

// A worker's writer reads one picture after another into the same memory: each thumbnail shows its
// own picture, whatever the one before was (larger, turned, another format).
void TestThumbnailWriter::picturesInTurnOnOneWriter()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/pictures";
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(thumbFolder));
    const struct
    {
        const char *name;
        QSize picture;
        quint16 orientation; // EXIF, 0 for none
        QSize expected;
        QVector<int> quadrants;
    } pictures[] = {
        {"large turned.jpg", QSize(2400, 1800), 6, QSize(53, 70), {2, 0, 3, 1}},
        {"small.jpg", QSize(400, 200), 0, QSize(100, 50), {0, 1, 2, 3}},
        {"square.png", QSize(300, 300), 0, QSize(70, 70), {0, 1, 2, 3}},
        {"larger upside down.jpg", QSize(3200, 800), 3, QSize(100, 25), {3, 2, 1, 0}},
        {"tiny.jpg", QSize(40, 28), 0, QSize(100, 70), {0, 1, 2, 3}},
    };
    for (const auto &p : pictures) {
        const QImage image = quadrantPicture(p.picture);
        if (QByteArray(p.name).endsWith(".png"))
            QVERIFY(image.save(folder + '/' + p.name, "PNG"));
        else
            QVERIFY(!writeJpeg(folder, p.name, image, p.orientation).isEmpty());
    }

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    const ThumbnailJob job = jobWithFailures(folder, thumbFolder);
    for (const auto &p : pictures) {
        JpgInfo record = JpgInfo::newEntry(p.name, false);
        QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::Written);
        const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, p.name));
        QVERIFY2(thumb.size() == p.expected, p.name);
        QVERIFY2(quadrantsOf(thumb) == p.quadrants, p.name);
    }
    writer.releaseFile();
}

// When libjpeg's 1/8 lands within a pixel of the thumbnail, the odd row and column are dropped:
// the decoded pixels stay as they are, not smoothed over by a scale of 101 to 100.
void TestThumbnailWriter::withinAPixelKeepsTheDecodedPixels()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    // 808 x 568 is 101 x 71 at 1/8; the box asks for 100 x 70. Blocks of 8 x 8 in black and
    // white, so that each decoded pixel is one block.
    QImage blocks(808, 568, QImage::Format_RGB32);
    for (int y = 0; y < blocks.height(); ++y)
        for (int x = 0; x < blocks.width(); ++x)
            blocks.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QVERIFY(blocks.save(folder + "/a.jpg", "JPG", 100));

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    JpgInfo record = JpgInfo::newEntry("a.jpg", false);
    QCOMPARE(writer.writeThumbnail(record, jobWithFailures(folder, thumbFolder)), ThumbnailWriter::Written);
    const QImage thumb = readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg"));
    QCOMPARE(thumb.size(), QSize(100, 70));
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x) {
            const int grey = qGray(thumb.pixel(x, y));
            const int expected = ((x + y) % 2) ? 255 : 0;
            QVERIFY2(qAbs(grey - expected) < 48,
                     qPrintable(QString("(%1, %2) is %3").arg(x).arg(y).arg(grey)));
        }
}

// The zlib stream of a thumbnail's pixels says which level made it: the fastest.
void TestThumbnailWriter::pngIsCompressedAtTheFastestLevel()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    QVERIFY(!writeJpeg(folder, "a.jpg", quadrantPicture(QSize(800, 600))).isEmpty());
    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    JpgInfo record = JpgInfo::newEntry("a.jpg", false);
    QCOMPARE(writer.writeThumbnail(record, jobWithFailures(folder, thumbFolder)), ThumbnailWriter::Written);

    QFile file(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    const int idat = png.indexOf("IDAT");
    QVERIFY(idat > 8 && idat + 6 <= png.size());
    // The second byte of the zlib header: its top two bits are the level class, 0 the fastest.
    QCOMPARE(uchar(png.at(idat + 4)) & 0x0f, 8); // deflate
    QCOMPARE(uchar(png.at(idat + 5)) >> 6, 0);
    // Level 0 is in the same class, but stores: the pixels must still be packed.
    QVERIFY2(png.size() < 93 * 70 * 3 / 2, qPrintable(QString::number(png.size())));
    QCOMPARE(QImage(file.fileName()).size(), QSize(93, 70));
}

void TestThumbnailWriter::writerMakesFolderAndAlwaysRewrites()
{
    QTemporaryDir tmp;
    QString folder = tmp.path();
    QString thumbFolder = tmp.path() + "/data/thumbnails";
    QVERIFY(!writeJpeg(folder, "a.jpg", quadrantPicture(QSize(400, 200))).isEmpty());
    QList<JpgInfo> list{JpgInfo::newEntry("a.jpg", false)};
    QSize box(100, 70);
    ExifInfo exif;
    const auto context = browsingOf(folder, thumbFolder, box, list);
    ThumbnailWriter writer(context.get(), &exif, [] { return false; });

    writer.writeThumbnail(0);
    const QString thumbPath = ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg");
    QCOMPARE(readBack(thumbPath).size(), QSize(100, 50));

    // A thumbnail that already matches the box is made again all the same.
    QImage black(100, 50, QImage::Format_RGB32);
    black.fill(Qt::black);
    QVERIFY(black.save(thumbPath, "png"));
    writer.writeThumbnail(0);
    QCOMPARE(quadrantsOf(readBack(thumbPath)), (QVector<int>{0, 1, 2, 3}));

    // The box is read at every call.
    context->setThumbBox(QSize(60, 60));
    writer.writeThumbnail(0);
    QCOMPARE(readBack(thumbPath).size(), QSize(60, 30));
}

void TestThumbnailWriter::replacesAtomically()
{
    QTemporaryDir tmp;
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    const QString target = thumbFolder + "/t.png";
    const QString keep = tmp.path() + "/kept.png";

    QImage first(20, 10, QImage::Format_RGB32);
    first.fill(Qt::red);
    QVERIFY(ThumbnailWriter::savePng(first, target));
    // A second name for the old file, as a reader that has it open would hold it.
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(keep).constData()), 0);
    QFile oldFile(target);
    QVERIFY(oldFile.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = oldFile.readAll();
    oldFile.close();

    // A new file is renamed over the name: the old file's data is never written into, so a
    // reader holding it sees a whole picture.
    QImage second(30, 15, QImage::Format_RGB32);
    second.fill(Qt::blue);
    QVERIFY(ThumbnailWriter::savePng(second, target));
    QFile kept(keep);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), oldBytes);
    QCOMPARE(readBack(target).size(), QSize(30, 15));
    QCOMPARE(QDir(thumbFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"t.png"});

    // Nothing to save: the old thumbnail stays.
    QVERIFY(!ThumbnailWriter::savePng(QImage(), target));
    QCOMPARE(readBack(target).size(), QSize(30, 15));
    // A thumbnail folder that is gone fails without leaving anything behind.
    QVERIFY(!ThumbnailWriter::savePng(second, tmp.path() + "/gone/t.png"));
    QVERIFY(!QFileInfo::exists(tmp.path() + "/gone"));
}

// A thumbnail is made again when a power cut loses it; a sync to disk per thumbnail would
// cost more than its decode. The write stays atomic (replacesAtomically).
void TestThumbnailWriter::thumbnailIsNotForcedToDisk()
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/t.png";
    // The counter sees the syncs a QSaveFile makes...
    syncCalls = 0;
    QVERIFY(platform::saveFile(tmp.path() + "/other.txt", QByteArray("text")));
    QVERIFY(syncCalls > 0);
    // ...and none from a thumbnail's write.
    syncCalls = 0;
    QVERIFY(ThumbnailWriter::savePng(quadrantPicture(QSize(30, 20)), target));
    QCOMPARE(syncCalls.load(), 0);
    QCOMPARE(readBack(target).size(), QSize(30, 20));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"other.txt", "t.png"}));
}

void TestThumbnailWriter::unreadablePicture_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty name: no file at all
    QTest::addColumn<bool>("exists");

    QByteArray good;
    {
        QBuffer buffer(&good);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(quadrantPicture(QSize(64, 64)).save(&buffer, "JPG"));
    }
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not a picture") << QByteArray("this is no JPEG at all, only text") << true;
    QTest::newRow("header only") << good.left(20) << true;
    QTest::newRow("garbage after the start marker")
        << QByteArray("\xFF\xD8\xFF\xC0\x00\x11garbage", 14) << true;
    // A few hundred bytes whose frame header claims 65500 x 65500 pixels: beyond the budget,
    // though the JPEG reader scales while decoding.
    QByteArray huge = good;
    const int sof = huge.indexOf("\xFF\xC0");
    QVERIFY(sof > 0);
    for (int i : {5, 7}) {
        huge[sof + i] = char(0xFF);
        huge[sof + i + 1] = char(0xDC);
    }
    QTest::newRow("stated size beyond the budget") << huge << true;
}

void TestThumbnailWriter::unreadablePicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);

    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    if (exists)
        QVERIFY(writeBytes(folder + "/bad.jpg", bytes));
    const QString thumbPath = ThumbnailWriter::thumbnailPath(thumbFolder, folder, "bad.jpg");
    QImage earlier(30, 20, QImage::Format_RGB32);
    earlier.fill(Qt::green);
    QVERIFY(earlier.save(thumbPath, "png"));

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    const ThumbnailJob job = jobWithFailures(folder, thumbFolder);
    JpgInfo record = JpgInfo::newEntry("bad.jpg", false);

    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::Unreadable);
    QCOMPARE(readBack(thumbPath).size(), QSize(30, 20));
    QCOMPARE(QDir(thumbFolder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Tried once: the next try costs no decode.
    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::KnownBad);
}

void TestThumbnailWriter::plantedLinkIsNotWrittenThrough()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    QVERIFY(!testsupport::writePicture(folder, "a.png", QSize(64, 48), "PNG").isEmpty());
    // Someone sharing the thumbnail folder plants the thumbnail's name as a link to a file of ours.
    const QString victim = tmp.path() + "/notes.txt";
    QVERIFY(writeBytes(victim, "my notes"));
    const QString thumbPath = ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.png");
    QVERIFY(QFile::link(victim, thumbPath));

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    ThumbnailJob job = jobWithFailures(folder, thumbFolder);
    job.keepMatching = false;
    JpgInfo record = JpgInfo::newEntry("a.png", false);
    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::SaveFailed);
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("my notes"));
    QVERIFY(QFileInfo(thumbPath).isSymLink());
}

void TestThumbnailWriter::failuresFollowTheFile()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(QDir().mkpath(thumbFolder));
    QVERIFY(writeBytes(folder + "/a.jpg", "broken"));

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    const ThumbnailJob job = jobWithFailures(folder, thumbFolder);
    JpgInfo record = JpgInfo::newEntry("a.jpg", false);
    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::Unreadable);
    QVERIFY(job.failures->contains(folder + "/a.jpg"));

    // The user repaired the file: it is tried again and gets its thumbnail.
    QVERIFY(!writeJpeg(folder, "a.jpg", quadrantPicture(QSize(200, 100))).isEmpty());
    QVERIFY(!job.failures->contains(folder + "/a.jpg"));
    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::Written);
    QCOMPARE(readBack(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg")).size(), QSize(100, 50));

    // A new folder load forgets.
    QVERIFY(writeBytes(folder + "/b.jpg", "broken too"));
    job.failures->add(folder + "/b.jpg");
    job.failures->clear();
    QVERIFY(!job.failures->contains(folder + "/b.jpg"));
}

void TestThumbnailWriter::saveFailureIsRemembered()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    const QString thumbFolder = tmp.path() + "/thumbs";
    QVERIFY(!writeJpeg(folder, "a.jpg", quadrantPicture(QSize(200, 100))).isEmpty());
    // Something that is no file sits where the thumbnail goes.
    QVERIFY(QDir().mkpath(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg")));

    ExifInfo exif;
    ThumbnailWriter writer(&exif);
    const ThumbnailJob job = jobWithFailures(folder, thumbFolder);
    JpgInfo record = JpgInfo::newEntry("a.jpg", false);
    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::SaveFailed);
    QCOMPARE(writer.writeThumbnail(record, job), ThumbnailWriter::KnownBad);
    QVERIFY(QFileInfo(ThumbnailWriter::thumbnailPath(thumbFolder, folder, "a.jpg")).isDir());
}

void TestThumbnailWriter::filterRows()
{
    QTemporaryDir tmp;
    const QString folder = tmp.path();
    QVERIFY(writeBytes(folder + "/bad.jpg", "broken"));
    QVERIFY(!writeJpeg(folder, "good.jpg", quadrantPicture(QSize(20, 20))).isEmpty());
    const QList<JpgInfo> list{JpgInfo::newEntry("good.jpg", false), JpgInfo::newEntry("bad.jpg", false),
                              JpgInfo::newEntry("new.jpg", false)};
    ThumbFailures failures;
    failures.add(folder + "/bad.jpg");
    QCOMPARE(failures.filterRows({2, 1, 7, 0, -1}, list, folder), (QList<int>{2, 0}));
}

VEMLARIX_TEST_MAIN(TestThumbnailWriter)
#include "tst_thumbnailwriter.moc"
