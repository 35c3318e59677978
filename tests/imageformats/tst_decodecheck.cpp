/*
 * Builds picture files by hand, through Qt and through libtiff, feeds them to decodecheck, and
 * compares both the outcome and the sentence left for the user. The helpers return file contents
 * as byte arrays; data functions pair these with a target size and the expected texts, and the
 * test bodies write them to a temporary folder and open them with QImageReader. The reason for a
 * failure is state shared between tests, so it is cleared before each one and must be empty again
 * once taken. The oversized PNG is written once up front and reused by name.
 */
#include "hostilepictures.h"
#include "testsupport.h"
#include "wildpictures.h"

#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"

#include <QBuffer>
#include <QImageReader>

#include <tiffio.h>

#include <functional>

namespace {

// Swallows Qt's log output while reasons() reads broken data, when a decoder may print warnings
// that have no bearing on the result.
void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// A small JPEG whose header states another size: the DCT-domain reduction makes the stated size
// cheap to read small, and only the header matters for the check.
QByteArray jpegStating(const QSize &stated)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePicture(QSize(64, 48)).save(&buffer, "JPG", 90);
    // FF C0 opens the baseline frame header. Behind it come a two-byte length, one byte of
    // precision, then height and width as big-endian 16-bit numbers, so height starts at +5 and
    // width at +7.
    const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    // Without this check an index of -1 would become offsets 4 to 7 and overwrite bytes near the
    // start of the file.
    if (sof < 0)
        return QByteArray();
    // For 40000 x 30000 the height is 0x7530, stored as 75 30, and the width is 0x9C40, stored as
    // 9C 40. Two bytes a side limit both to 65535.
    bytes[sof + 5] = char(stated.height() >> 8);
    bytes[sof + 6] = char(stated.height() & 0xff);
    bytes[sof + 7] = char(stated.width() >> 8);
    bytes[sof + 8] = char(stated.width() & 0xff);
    return bytes;
}

QByteArray pngOf(const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePicture(size).save(&buffer, "PNG");
    return bytes;
}

// A TIFF written by libtiff, which puts the picture data first and its directory behind it: set
// up by `fields`, then `rows` rows (or tiles) of zero bytes. Empty when libtiff refuses.
QByteArray libtiffFile(const QString &path, int width, int height, const std::function<void(TIFF *)> &fields,
                       bool tiles = false, int planes = 1)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return QByteArray();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // Runs after the defaults, so it may replace them, and before the tile and scanline sizes are
    // asked for, because libtiff computes those from the sample count, depth and planar layout set
    // in it.
    fields(tif);
    bool ok = true;
    if (tiles) {
        const tmsize_t size = TIFFTileSize(tif);
        std::vector<uchar> tile(size_t(size), 0x40);
        // With separate planes TIFFNumberOfTiles counts the tiles of all planes: 40 x 24 in tiles
        // of 16 x 16 is 3 x 2 a plane, so 18 for three planes.
        for (ttile_t t = 0; ok && t < TIFFNumberOfTiles(tif); ++t)
            ok = TIFFWriteEncodedTile(tif, t, tile.data(), size) == size;
    } else {
        std::vector<uchar> row(size_t(TIFFScanlineSize(tif)), 0x40);
        // Separate planes live in strips of their own, so each plane is written in full, from row
        // 0, before the next. Interleaved samples need a single pass.
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; ok && y < height; ++y)
                ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)) == 1;
    }
    // Closing writes the directory, so the bytes can be read back only after it. It also runs
    // after a failed write, which `ok` then turns into an empty result.
    TIFFClose(tif);
    QFile file(path);
    return ok && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the fields of a picture of `samples` samples of `bits`, in `photometric`.
std::function<void(TIFF *)> tiffFields(int photometric, int samples, int bits, int planar = PLANARCONFIG_CONTIG,
                                       int sampleFormat = SAMPLEFORMAT_UINT)
{
    // Captures by value, since the returned function runs inside libtiffFile(), after the
    // parameters of this call are gone.
    return [=](TIFF *tif) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, sampleFormat);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        if (photometric == PHOTOMETRIC_SEPARATED)
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        if (photometric == PHOTOMETRIC_PALETTE) {
            // A colour map has 2^bits entries for each of red, green and blue, and libtiff takes
            // that count from BITSPERSAMPLE, which therefore has to be set earlier. 65536 entries
            // cover depths up to 16. One ramp serves all three colours, so the palette is grey.
            static std::vector<uint16_t> map(size_t(1) << 16);
            for (size_t i = 0; i < map.size(); ++i)
                map[i] = uint16_t(i);
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
    };
}

// The value of a SHORT field of the (only) directory, changed in the file's bytes.
QByteArray withShortField(QByteArray tiff, quint16 tag, quint16 value)
{
    const bool big = tiff.startsWith("MM");
    // Reads n bytes as one unsigned number in the file's byte order. In a little-endian file the
    // index runs backwards, so 08 00 00 00 at offset 4 gives 8.
    const auto get = [&](int at, int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | uchar(tiff.at(at + (big ? i : n - 1 - i)));
        return v;
    };
    // Bytes 4 to 7 hold the directory's offset. A two-byte entry count comes first there, then 12
    // bytes an entry: tag (2), type (2), count (4), value (4).
    const int ifd = int(get(4, 4));
    const int count = int(get(ifd, 2));
    for (int i = 0; i < count; ++i) {
        const int e = ifd + 2 + 12 * i;
        if (get(e, 2) == tag) {
            // A SHORT fills the first two bytes of the four-byte value field in either byte order:
            // 7 becomes 07 00 in a little-endian file and 00 07 in a big-endian one.
            tiff[e + 8 + (big ? 0 : 1)] = char(value >> 8);
            tiff[e + 8 + (big ? 1 : 0)] = char(value & 0xff);
            return tiff;
        }
    }
    return QByteArray();
}

// A 2-bit palette BMP of 6 x 3 (Windows CE's), `cut` bytes short of its end.
QByteArray twoBitBmp(int cut = 0)
{
    // Six pixels of 2 bits fill two bytes, padded to the 4-byte rows BMP uses. Pixels start at 14
    // + 40 + 16 = 70, so the whole file is 82 bytes, and its header says so even when `cut`
    // shortens it.
    const int width = 6, height = 3, stride = 4, offset = 14 + 40 + 4 * 4;
    QByteArray out("BM");
    wild::putLE(out, quint64(offset + stride * height), 4);
    wild::putLE(out, 0, 4);
    wild::putLE(out, offset, 4);
    wild::putLE(out, 40, 4);
    wild::putLE(out, width, 4);
    wild::putLE(out, height, 4);
    wild::putLE(out, 1, 2);
    wild::putLE(out, 2, 2);
    wild::putLE(out, 0, 4);
    wild::putLE(out, quint64(stride * height), 4);
    wild::putLE(out, 2835, 4);
    wild::putLE(out, 2835, 4);
    wild::putLE(out, 4, 4);
    wild::putLE(out, 0, 4);
    out.append(QByteArray("\0\0\0\0\x55\x55\x55\0\xaa\xaa\xaa\0\xff\xff\xff\0", 16));
    // 0x1b is 00 01 10 11 in binary: the first byte gives pixels 0 1 2 3, the second gives 0 1 and
    // four bits that belong to no pixel.
    for (int y = 0; y < height; ++y)
        out.append(QByteArray("\x1b\x1b\0\0", 4));
    return out.left(out.size() - cut);
}

// An icon family whose one picture, 1024 x 1024, is JPEG 2000; its entry `cut` bytes short.
QByteArray jpeg2000Icns(int cut = 0)
{
    QByteArray picture("\0\0\0\x0cjP  \r\n\x87\n", 12);
    // The file type box, 0x14 = 20 bytes. The literal is split because the f of ftyp is a hex
    // digit and would be read as part of the escape.
    picture += QByteArray("\0\0\0\x14" "ftypjp2 \0\0\0\0jp2 ", 20);
    picture += QByteArray(64, '\x11');
    QByteArray entry("ic10");
    // ICNS lengths are big-endian and include their own 8 bytes of type and length. The picture is
    // 12 + 20 + 64 = 96 bytes, so the entry states 104 and the file 112; a cut of 10 leaves 102
    // bytes under unchanged lengths.
    const quint32 length = quint32(8 + picture.size());
    entry += char(length >> 24);
    entry += char(length >> 16);
    entry += char(length >> 8);
    entry += char(length);
    entry += picture;
    QByteArray out("icns");
    const quint32 total = quint32(8 + entry.size());
    out += char(total >> 24);
    out += char(total >> 16);
    out += char(total >> 8);
    out += char(total);
    out += entry;
    return out.left(out.size() - cut);
}

// A JPEG whose frame states samples of `precision` bits.
QByteArray jpegOfPrecision(int precision)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePicture(QSize(32, 16)).save(&buffer, "JPG", 90);
    const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0)
        return QByteArray();
    bytes[sof + 4] = char(precision);
    return bytes;
}

// OS/2's bitmap array holding one icon ("IC") of 16 x 16, as old icon sets name it .ICO.
QByteArray os2IconArray()
{
    QByteArray icon("IC");
    wild::putLE(icon, 14 + 12 + 2 * 2 * 4 + 2 * 16 * 4, 4);
    wild::putLE(icon, 8, 2);
    wild::putLE(icon, 8, 2);
    // Counted from the start of the file, so it includes the 14 bytes of array header put in front
    // below: 14 + 14 + 12 + 6 = 46.
    wild::putLE(icon, 14 + 14 + 12 + 6, 4);
    wild::putLE(icon, 12, 4); // the core header
    wild::putLE(icon, 16, 2);
    wild::putLE(icon, 32, 2); // the AND and XOR masks
    wild::putLE(icon, 1, 2);
    wild::putLE(icon, 1, 2);
    icon.append(QByteArray("\0\0\0\xff\xff\xff", 6));
    // A row of 16 one-bit pixels takes two bytes, padded to four; two masks of 16 rows make 128
    // bytes.
    icon.append(QByteArray(2 * 16 * 4, '\x0f'));
    QByteArray out("BA");
    wild::putLE(out, 14, 4);
    wild::putLE(out, 0, 4);
    wild::putLE(out, 1024, 2);
    wild::putLE(out, 768, 2);
    return out + icon;
}

} // namespace

class TestDecodeCheck : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString bomb;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        bomb = tmp.filePath("bomb.png");
        QVERIFY(hostile::writePngBomb(bomb));
        // The refusal tests depend on a file that is small on disk and huge when decoded: 50000 x
        // 50000 pixels at 4 bytes each are 10 GB. Asking for the size does not build the picture.
        QVERIFY(QFileInfo(bomb).size() < 2 * 1024 * 1024);
        QCOMPARE(QImageReader(bomb).size(), QSize(50000, 50000));
    }

    // Qt Test calls this before each data row as well as each plain test, so a reason left by one
    // row cannot pass for the result of the next.
    void init() { readfailure::clear(); }

    // Qt's PNG reader says it scales while decoding, then builds the whole picture: a small target
    // must not let a picture through that is over the budget as a whole.
    void budgetDecision_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<bool>("admitted");
        QTest::addColumn<qint64>("pixels");
        // The count expected is that of the whole picture, 50000 x 50000, although just 160 x 160
        // pixels are asked for.
        QTest::newRow("PNG bomb, small target") << "bomb.png" << QSize(160, 160) << false << 2500000000LL;
        QTest::newRow("PNG bomb, whole") << "bomb.png" << QSize() << false << 2500000000LL;
        // The target is a hundredth of each side, but the reduction inside a JPEG decoder stops at
        // an eighth: 40000 / 8 = 5000 and 30000 / 8 = 3750, so 18.75 million pixels are decoded.
        QTest::newRow("JPEG stating 40000 x 30000, small target")
            << "large.jpg" << QSize(400, 300) << true << 5000LL * 3750;
        QTest::newRow("JPEG stating 40000 x 30000, whole") << "large.jpg" << QSize() << false << 1200000000LL;
        QTest::newRow("PNG 300 x 200, small target") << "small.png" << QSize(30, 20) << true << 60000LL;
    }
    void budgetDecision()
    {
        QFETCH(QString, name);
        QFETCH(QSize, target);
        QVERIFY(hostile::writeBytes(tmp.filePath("large.jpg"), jpegStating(QSize(40000, 30000))));
        QVERIFY(hostile::writeBytes(tmp.filePath("small.png"), pngOf(QSize(300, 200))));
        QImageReader reader(tmp.filePath(name));
        const QSize stored = reader.size();
        QTEST(decodecheck::decodedPixels(reader, stored, target), "pixels");
        QTEST(decodecheck::admit(reader, target), "admitted");
    }

    // What each kind of unreadable file leaves as the sentence the user reads, and the few words
    // of it a grid cell shows. A sound file of a kind no installed reader takes is not damaged.
    void reasons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the bomb
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("cell");
        const QString damaged = "Cannot read this picture: the file is damaged or not a picture";
        const QString notSupported = "Cannot read this picture: this kind of picture is not supported here (%1)";
        // The bytes stay empty because initTestCase() has already written this file; reasons()
        // skips the writing for its name.
        QTest::newRow("PNG bomb") << "bomb.png" << QByteArray() << QSize(100, 100)
                                  << "Cannot read this picture: it is too large (50000 x 50000)" << "Too large";
        QTest::newRow("truncated JPEG") << "cut.jpg" << hostile::truncatedJpeg() << QSize() << damaged
                                        << "Damaged";
        QTest::newRow("text named .png")
            << "text.png" << QByteArray("just some words\n") << QSize() << damaged << "Damaged";
        QTest::newRow("empty file") << "empty.jpg" << QByteArray("") << QSize() << damaged << "Damaged";
        QTest::newRow("camera raw that kills the decoder")
            << "crash.dng" << hostile::crashingRaw() << QSize()
            << "Cannot read this picture: the camera-raw decoder failed" << "Raw decoder failed";
        // With a DDS plugin installed the file could be read, and the row would expect the wrong
        // outcome.
        if (!QImageReader::supportedImageFormats().contains("dds"))
            QTest::newRow("DDS without a DDS reader")
                << "texture.dds" << wild::ddsFile() << QSize(50, 50) << notSupported.arg("DDS") << "Not supported";
        QTest::newRow("grey TGA") << "grey.tga" << wild::tgaFile(3, 8) << QSize() << notSupported.arg("TGA")
                                  << "Not supported";
        QTest::newRow("palette TGA") << "palette.tga" << wild::tgaFile(1, 8) << QSize(2, 1)
                                     << notSupported.arg("TGA") << "Not supported";
        QTest::newRow("RLE TGA") << "rle.tga" << wild::tgaFile(10, 24) << QSize() << notSupported.arg("TGA")
                                 << "Not supported";
        QTest::newRow("TGA of the first version")
            << "old.tga" << wild::tgaFile(2, 24, false) << QSize() << notSupported.arg("TGA") << "Not supported";
        QTest::newRow("TGA header of no type") << "junk.tga" << QByteArray(40, '\x20') << QSize() << damaged
                                               << "Damaged";
        QTest::newRow("float TIFF") << "float.tif" << wild::tiffFile(32, 3) << QSize() << notSupported.arg("TIFF")
                                    << "Not supported";
        QTest::newRow("float RGB TIFF") << "floatrgb.tiff" << wild::tiffFile(32, 3, 3) << QSize(1, 1)
                                        << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("32-bit TIFF") << "int32.tif" << wild::tiffFile(32, 1) << QSize()
                                     << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("12-bit TIFF") << "int12.tif" << wild::tiffFile(12, 1) << QSize()
                                     << notSupported.arg("TIFF") << "Not supported";
        // The header points to a directory at offset 8 that claims five entries, but the file ends
        // at byte 10, before the first of them.
        QTest::newRow("TIFF cut after its header")
            << "cut.tif" << QByteArray("II*\0\x08\0\0\0\x05\0", 10) << QSize() << damaged << "Damaged";
        QTest::newRow("BMP with a 52-byte header") << "adobe52.bmp" << wild::bmpWithHeader(52) << QSize()
                                                   << notSupported.arg("BMP") << "Not supported";
        QTest::newRow("BMP with a 56-byte header") << "adobe56.bmp" << wild::bmpWithHeader(56) << QSize()
                                                   << notSupported.arg("BMP") << "Not supported";
        QTest::newRow("BMP holding a PNG") << "png.bmp" << wild::bmpWithHeader(40, 5) << QSize()
                                           << notSupported.arg("BMP") << "Not supported";
        QTest::newRow("cursor whose directory counts its mask")
            << "mask.cur" << wild::curFile(1, true) << QSize() << notSupported.arg("CUR") << "Not supported";
        QTest::newRow("16-bit cursor")
            << "deep.cur" << wild::curFile(16) << QSize(16, 16) << notSupported.arg("CUR") << "Not supported";
        QTest::newRow("cursor cut in its mask")
            << "cut.cur" << wild::curFile(1, false, 64) << QSize() << damaged << "Damaged";
        QTest::newRow("cursor counting its mask, cut in it")
            << "cutmask.cur" << wild::curFile(1, true, 64) << QSize() << damaged << "Damaged";
        // 22 bytes are the 6-byte directory header and one 16-byte entry, so nothing of the image
        // itself is left.
        QTest::newRow("cursor directory alone")
            << "dir.cur" << wild::curFile(1).left(22) << QSize() << damaged << "Damaged";
        QTest::newRow("BMP cut after its signature")
            << "cut.bmp" << QByteArray("BM\x10\0\0\0", 6) << QSize() << damaged << "Damaged";

        // Sound files of kinds the installed readers leave out, and the same cut short.
        const QString scratch = tmp.filePath("scratch.tif");
        const QByteArray cmyk = libtiffFile(scratch, 16, 16, tiffFields(PHOTOMETRIC_SEPARATED, 4, 16));
        QTest::newRow("16-bit CMYK TIFF") << "cmyk16.tif" << cmyk << QSize(8, 8)
                                          << notSupported.arg("TIFF, 16-bit CMYK") << "Not supported";
        // The directory lies behind the picture data, so the last 40 bytes belong to it or to the
        // values stored with it. The pixels are complete, yet the file must count as damaged and
        // not as an unsupported kind.
        QTest::newRow("16-bit CMYK TIFF cut short")
            << "cmyk16cut.tif" << cmyk.left(cmyk.size() - 40) << QSize() << damaged << "Damaged";
        QTest::newRow("planar 16-bit CMYK TIFF")
            << "cmyk16planar.tif"
            << libtiffFile(scratch, 16, 16, tiffFields(PHOTOMETRIC_SEPARATED, 4, 16, PLANARCONFIG_SEPARATE), false, 4)
            << QSize() << notSupported.arg("TIFF, 16-bit CMYK") << "Not supported";
        // Just the directory entry says JPEG; the strips still hold uncompressed samples. The kind
        // has to be recognised from the fields.
        QTest::newRow("JPEG-compressed 16-bit CMYK TIFF")
            << "cmyk16jpeg.tif" << withShortField(cmyk, TIFFTAG_COMPRESSION, COMPRESSION_JPEG) << QSize()
            << notSupported.arg("TIFF, 16-bit CMYK") << "Not supported";
        QTest::newRow("2-bit RGB TIFF") << "rgb2.tif" << libtiffFile(scratch, 16, 8, tiffFields(PHOTOMETRIC_RGB, 3, 2))
                                        << QSize() << notSupported.arg("TIFF, 2-bit RGB") << "Not supported";
        QTest::newRow("4-bit RGB TIFF") << "rgb4.tif" << libtiffFile(scratch, 16, 8, tiffFields(PHOTOMETRIC_RGB, 3, 4))
                                        << QSize(4, 2) << notSupported.arg("TIFF, 4-bit RGB") << "Not supported";
        QTest::newRow("16-bit palette TIFF")
            << "palette16.tif" << libtiffFile(scratch, 8, 8, tiffFields(PHOTOMETRIC_PALETTE, 1, 16)) << QSize()
            << notSupported.arg("TIFF, 16-bit palette") << "Not supported";
        // Starts from the ordinary fields and adds the tile size, which turns the file from strips
        // to tiles. TIFF wants tile sides in multiples of 16.
        const auto tiled = [](TIFF *tif) {
            tiffFields(PHOTOMETRIC_RGB, 3, 16, PLANARCONFIG_SEPARATE)(tif);
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        };
        QTest::newRow("tiled planar 16-bit RGB TIFF")
            << "tiled16.tif" << libtiffFile(scratch, 40, 24, tiled, true) << QSize()
            << notSupported.arg("TIFF, tiled planar 16-bit") << "Not supported";
        // 200 x 120 pixels of three 4-byte samples are 288000 bytes, all of them in front of the
        // directory.
        const QByteArray dataFirst = libtiffFile(
            scratch, 200, 120, tiffFields(PHOTOMETRIC_RGB, 3, 32, PLANARCONFIG_CONTIG, SAMPLEFORMAT_IEEEFP));
        QTest::newRow("float TIFF with its directory behind 280 KB of data")
            << "floatlate.tif" << dataFirst << QSize() << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("32-bit TIFF with its directory behind its data")
            << "int32late.tif" << libtiffFile(scratch, 200, 120, tiffFields(PHOTOMETRIC_MINISBLACK, 1, 32))
            << QSize(20, 12) << notSupported.arg("TIFF") << "Not supported";
        QTest::newRow("plain-text PBM") << "plain.pbm" << QByteArray("P1\n# drawn by hand\n6 2\n010101\n101010\n")
                                        << QSize() << notSupported.arg("PBM, plain text") << "Not supported";
        QTest::newRow("plain-text PBM short of pixels")
            << "short.pbm" << QByteArray("P1\n6 2\n010101\n1010\n") << QSize() << damaged << "Damaged";
        QTest::newRow("2-bit palette BMP") << "two.bmp" << twoBitBmp() << QSize() << notSupported.arg("BMP, 2-bit")
                                           << "Not supported";
        QTest::newRow("2-bit palette BMP cut short") << "twocut.bmp" << twoBitBmp(3) << QSize() << damaged
                                                     << "Damaged";
        // The rows hold where the ICNS reader is present but has no JPEG 2000 reader to hand the
        // icon to.
        if (QImageReader::supportedImageFormats().contains("icns") &&
            !QImageReader::supportedImageFormats().contains("jp2")) {
            QTest::newRow("ICNS of JPEG 2000 icons") << "jp2.icns" << jpeg2000Icns() << QSize()
                                                     << notSupported.arg("ICNS, JPEG 2000") << "Not supported";
            QTest::newRow("ICNS of JPEG 2000 icons cut short")
                << "jp2cut.icns" << jpeg2000Icns(10) << QSize() << damaged << "Damaged";
        }
        QTest::newRow("12-bit JPEG") << "deep.jpg" << jpegOfPrecision(12) << QSize(16, 8)
                                     << notSupported.arg("JPEG, 12-bit") << "Not supported";
        QTest::newRow("OS/2 bitmap array named .ICO") << "os2.ICO" << os2IconArray() << QSize()
                                                      << notSupported.arg("ICO, OS/2 bitmap array") << "Not supported";
    }
    void reasons()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, target);
        QFETCH(QString, reason);
        const QString path = tmp.filePath(name);
        if (name != "bomb.png")
            QVERIFY(hostile::writeBytes(path, bytes));
        // The handler is global to the process. It is put back right after the read and before the
        // first check, because a failing QVERIFY returns at once and would leave the messages of
        // later tests silenced.
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        QImageReader reader(path);
        // Starts as a real picture, so the null check below proves that the failed read cleared
        // it.
        QImage image(4, 4, QImage::Format_RGB32);
        const bool ok = decodecheck::read(reader, &image, target);
        qInstallMessageHandler(previous);
        QVERIFY(!ok);
        QVERIFY(image.isNull());
        const QString said = decodecheck::takeReason();
        QCOMPARE(said, reason);
        QTEST(decodecheck::shortText(said), "cell");
        // Taken: the next failure without a reason of its own says the generic sentence.
        QCOMPARE(readfailure::take(), QString());
    }

    // A good picture after a failed one leaves no stale reason behind.
    void goodReadAfterAFailure()
    {
        QImageReader refused(bomb);
        // The reason is left untaken on purpose: the successful read that follows has to be what
        // removes it.
        QVERIFY(decodecheck::read(refused).isNull());
        QVERIFY(hostile::writeBytes(tmp.filePath("good.png"), pngOf(QSize(30, 20))));
        QImageReader good(tmp.filePath("good.png"));
        const QImage image = decodecheck::read(good, QSize(15, 10));
        QCOMPARE(image.size(), QSize(15, 10));
        QCOMPARE(readfailure::take(), QString());
    }

    // A ThunderScan-compressed TIFF (4-bit grey, coded by hand: raw pixels, a run, 2- and 3-bit
    // deltas) in strips of several rows is read whole and at a reduced size.
    void thunderScanTiffIsRead()
    {
        const QString path = tmp.filePath("thunder.tif");
        const int width = 40, height = 30, rowsPerStrip = 7;
        TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
        QVERIFY(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 4);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        // libtiff can decode this scheme but has no encoder for it, so the strips are written raw
        // below.
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_THUNDERSCAN);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        // Each row: 15, a run of 19 more; 3, deltas +1 +1 +1 (4 5 6), deltas -1 -1 (5 4); 14 x 3.
        QByteArray row;
        // The top two bits of a byte choose the code: 11 a raw pixel, 00 a repeat, 01 three 2-bit
        // deltas, 10 two 3-bit deltas. A delta of -1 is 3 in two bits and 7 in three. The row adds
        // up to 1 + 19 + 1 + 3 + 2 + 14 = 40 pixels.
        row += char(0xC0 | 15);
        row += char(0x00 | 19);
        row += char(0xC0 | 3);
        row += char(0x40 | (1 << 4) | (1 << 2) | 1);
        row += char(0x80 | (7 << 3) | 7);
        for (int x = 26; x < width; ++x)
            row += char(0xC0 | 3);
        // 30 rows in strips of 7 make five strips, the last with rows 28 and 29 alone. A full
        // strip is 7 x 19 = 133 bytes, since a coded row takes 19.
        for (int strip = 0; strip * rowsPerStrip < height; ++strip) {
            QByteArray data;
            for (int y = strip * rowsPerStrip; y < qMin(height, (strip + 1) * rowsPerStrip); ++y)
                data += row;
            QVERIFY(TIFFWriteRawStrip(tif, uint32_t(strip), data.data(), data.size()) == data.size());
        }
        TIFFClose(tif);

        QImageReader whole(path);
        const QImage image = decodecheck::read(whole);
        QCOMPARE(image.size(), QSize(width, height));
        // Levels of 4 bits, one or more from each kind of code. Times 17 they span 8 bits: 15
        // becomes 255 and 3 becomes 51.
        const int expected[] = {15, 15, 3, 4, 5, 6, 5, 4, 3, 3};
        const int at[] = {0, 19, 20, 21, 22, 23, 24, 25, 26, 39};
        // Rows 6 and 7 lie on either side of the first strip boundary; the others are the
        // picture's first and last.
        for (int y : {0, 6, 7, height - 1})
            for (int i = 0; i < 10; ++i)
                QCOMPARE(qGray(image.pixel(at[i], y)), expected[i] * 17);
        QImageReader small(path);
        const QImage reduced = decodecheck::read(small, QSize(20, 15));
        QCOMPARE(reduced.size(), QSize(20, 15));
        // Halving maps column 4 to source columns 8 and 9, inside the run of 15, and column 17 to
        // 34 and 35, inside the raw 3s, away from the edges between levels.
        QCOMPARE(qGray(reduced.pixel(4, 7)), 255);
        QCOMPARE(qGray(reduced.pixel(17, 7)), 51);
        QCOMPARE(readfailure::take(), QString());
    }
};

// The test class is defined in this source and uses Q_OBJECT, so the moc output has to be included
// at the end.
VEMLARIX_TEST_MAIN(TestDecodeCheck)
#include "tst_decodecheck.moc"
