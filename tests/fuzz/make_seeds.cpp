// Writes starting inputs for the fuzz targets into a folder: make_seeds raw|lji FOLDER.
// raw: small synthetic DNG files in their shapes and turns, and the first bytes of the other
// camera-raw kinds the probe tells apart; lji: information files with records, tags and captions.
#include "store/ljifile.h"

#include "../imageformats/syntheticfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstring>

namespace {

// True only when the file opened and the write took every byte, so a short write counts as a
// failure. A file of the same name is overwritten.
bool put(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile f(QDir(folder).filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sample i is 1000 + 97 * i, stored in 16 bits. The largest picture built here, 8 x 6 with 3
// samples, has 144 values and ends at 14871; past 666 values the numbers would wrap round.
synthetic::Dng gradient(int width, int height, int samples, int orientation)
{
    synthetic::Dng d;
    d.width = width;
    d.height = height;
    d.samples = samples;
    d.orientation = orientation;
    for (int i = 0; i < width * height * samples; ++i)
        d.pixels.append(quint16(1000 + i * 97));
    return d;
}

// Each put stands before "&& ok", so one failed write does not keep the later files from being
// written, yet still makes the result false.
bool rawSeeds(const QString &folder)
{
    bool ok = true;
    int n = 0;
    for (int samples : {1, 3})
        for (int orientation : {1, 3, 6, 8})
            ok = put(folder, QStringLiteral("dng-%1").arg(n++),
                     synthetic::dng(gradient(8, 6, samples, orientation))) &&
                 ok;
    synthetic::Dng withPreview = gradient(8, 6, 3, 1);
    QImage p(4, 3, QImage::Format_RGB32);
    p.fill(Qt::green);
    // The buffer writes straight into withPreview.preview, so the JPEG must be saved before
    // synthetic::dng lays out the file from that array's size.
    QBuffer b(&withPreview.preview);
    b.open(QIODevice::WriteOnly);
    p.save(&b, "JPEG", 50);
    withPreview.previewWidth = p.width();
    withPreview.previewHeight = p.height();
    ok = put(folder, QStringLiteral("dng-preview"), synthetic::dng(withPreview)) && ok;
    synthetic::Dng rgbPreview = gradient(8, 6, 1, 1);
    // 4 x 3 pixels of 3 bytes give 36 bytes. With previewJpeg false, dng() labels them as
    // uncompressed RGB.
    rgbPreview.preview = QByteArray(4 * 3 * 3, '\x40');
    rgbPreview.previewJpeg = false;
    rgbPreview.previewWidth = 4;
    rgbPreview.previewHeight = 3;
    ok = put(folder, QStringLiteral("dng-rgb-preview"), synthetic::dng(rgbPreview)) && ok;

    const QByteArray tail(32, '\x07');
    // Heads holding zero bytes need their length given, as QByteArray would otherwise stop at the
    // first zero. The ftyp literal is split because its "f" would be read as another digit of
    // \x18.
    const QByteArray heads[] = {
        QByteArray("IIRO\x08\0\0\0", 8),
        QByteArray("IIU\0\x08\0\0\0", 8),
        QByteArray("FUJIFILMCCD-RAW 0201"),
        QByteArray("\0MRM\0\0\0\x10", 8),
        QByteArray("FOVb"),
        QByteArray("\0\0\0\x18"
                   "ftypcrx ",
                   12),
        QByteArray("II\x1a\0\0\0HEAPCCDR", 14),
        QByteArray("MMOR\0\0\0\x08", 8),
        QByteArray("IIRS\x08\0\0\0", 8),
        QByteArray("MM\0*\0\0\0\x08\0\x01\x01\x0f\0\x02", 14),
        QByteArray("II*\0\xa0\x86\x01\0", 8),
        QByteArray("a line\n 42 -7x 3.5e2;\n"),
    };
    // Counting restarts for the new prefix, giving head-0 to head-11.
    n = 0;
    for (const QByteArray &h : heads)
        ok = put(folder, QStringLiteral("head-%1").arg(n++), h + tail) && ok;
    return ok;
}

bool ljiSeeds(const QString &folder)
{
    QList<JpgInfo> list;
    list << JpgInfo::newEntry(QStringLiteral("sub"), true);
    JpgInfo picture = JpgInfo::newEntry(QStringLiteral("a.jpg"), false);
    picture.rotation = 90;
    picture.rating = 3;
    picture.categories << 0 << 4;
    QFont font(QStringLiteral("Sans"), 14);
    font.setBold(true);
    picture.list_tiption << Tiption(QStringLiteral("Hi"), QStringLiteral("<b>there</b>"),
                                    QStringLiteral("https://example.org/"), QPoint(3, 4), font,
                                    QColor(10, 20, 30), 200, 7);
    // The contrast to the first caption: null strings, a default point and font, and a colour held
    // as HSV rather than RGB.
    picture.list_tiption << Tiption(QStringLiteral("Ho"), QString(), QString(), QPoint(), QFont(),
                                    QColor::fromHsv(120, 50, 60), 255);
    list << picture << JpgInfo::newEntry(QStringLiteral("b.png"), false);
    // Here the first failed write skips the remaining files. list.mid(2) drops the folder and
    // a.jpg, leaving b.png alone.
    return put(folder, QStringLiteral("lji-empty"), ljifile::serialize({}, QString())) &&
           put(folder, QStringLiteral("lji-one"), ljifile::serialize(list.mid(2), QStringLiteral("b.png"))) &&
           put(folder, QStringLiteral("lji-captions"), ljifile::serialize(list, QStringLiteral("a.jpg")));
}

} // namespace

int main(int argc, char *argv[])
{
    // For the JPEG plugin; fonts and colours are only streamed here, no platform is needed.
    QCoreApplication app(argc, argv);
    // The count is tested first, so argv[2] is read only when present. A folder that already
    // exists is accepted.
    if (argc != 3 || !QDir().mkpath(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "usage: make_seeds raw|lji FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // An unknown kind writes nothing and ends with 1, without the usage text, after the folder has
    // been made.
    const bool ok = std::strcmp(argv[1], "raw") == 0   ? rawSeeds(folder)
                    : std::strcmp(argv[1], "lji") == 0 ? ljiSeeds(folder)
                                                       : false;
    return ok ? 0 : 1;
}
