// Batch convert as whole runs, so that a script can time it the same way as peer command-line
// tools (process start, decoding and encoding included):
//   bench_convert --write-input=DIR N     writes N 4000 x 3000 JPEGs with an Exif segment into DIR
//   bench_convert run IN OUT MODE WORKERS  converts every JPEG of IN into OUT through the batch
//                                          convert dialog's own run (headless); MODE is
//                                          jpg (quality 91), png (compression 5), scale (long side
//                                          1920, quality 91) or scale-source (the same, decoded at
//                                          the reduced size); WORKERS 0 means one per core.
//   bench_convert --stages IN               where one picture's time goes on the "scale-source" path
//                                          (long side 1920, JPEG quality 91), one thread, each
//                                          stage apart: median ms per picture over IN's JPEGs

#include "convert/convertdlg.h"
#include "store/browsingcontext.h"
#include "convert/convertengine.h"
#include "convert/transformdlg.h"
#include "convert/transformtablewidget.h"
#include "platform/imagescale.h"
#include "store/lji_manager.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "bench_convert: %s\n", what);
    return 1;
}

// An APP1 Exif segment: a little-endian TIFF block with Orientation 1 and a description.
QByteArray exifSegment(int index)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto put16 = [&tiff](int v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(int(v & 0xffff));
        put16(int(v >> 16));
    };
    const QByteArray desc = QByteArray("generated picture ") + QByteArray::number(index) + '\0';
    put16(2);
    put16(0x010e);
    put16(2);
    put32(quint32(desc.size()));
    put32(8 + 2 + 2 * 12 + 4);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(1);
    put16(0);
    put32(0);
    tiff.append(desc);
    const QByteArray data = QByteArray("Exif\0\0", 6) + tiff;
    const int length = data.size() + 2;
    QByteArray seg("\xff\xe1", 2);
    seg.append(char(length >> 8)).append(char(length & 0xff));
    return seg + data;
}

// A camera-like picture: gradients, blocks and grain, different for every index.
QImage makePicture(int index)
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(1000 + index));
    for (int y = 0; y < img.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint32 r = rng.generate();
            const int grain = int(r & 15) - 8;
            const int block = (((x + 37 * index) / 250) + (y / 250)) % 2 ? 40 : 0;
            line[x] = qRgb(qBound(0, (x + 61 * index) * 255 / 4600 + grain + block, 255),
                           qBound(0, y * 255 / 3000 + grain, 255), qBound(0, 140 + grain - block, 255));
        }
    }
    return img;
}

int writeInput(const QString &dir, int count)
{
    if (!QDir().mkpath(dir))
        return fail("cannot make the input folder");
    for (int i = 0; i < count; ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!makePicture(i).save(&buffer, "JPG", 92))
            return fail("cannot encode an input");
        jpeg = jpeg.left(2) + exifSegment(i) + jpeg.mid(2);
        QFile f(QStringLiteral("%1/img_%2.jpg").arg(dir).arg(i, 4, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
            return fail("cannot write an input");
    }
    return 0;
}

bool checkTransform(ConvertDlg &dlg, const QString &name)
{
    TransformTableWidget *table = dlg.transformTableWidget;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->checkBoxAt(row)->objectName() == name) {
            table->checkBoxAt(row)->setChecked(true);
            return true;
        }
    return false;
}

int run(const QString &in, const QString &out, const QString &mode, int workers)
{
    QStringList filters{QStringLiteral("*.jpg")};
    QTemporaryDir thumbDir;
    QString thumbs = thumbDir.path();
    QSize thumbSize(100, 70);
    BrowsingContext browsing;
    browsing.setFolder(QDir(in).absolutePath());
    Lji_manager lji(&browsing);

    browsing.setThumbFolder(thumbs);
    browsing.setThumbBox(thumbSize);
    browsing.setNameFilters(filters);
    ConvertDlg dlg(&lji, nullptr, &browsing);
    const QString type = mode == QLatin1String("png") ? QStringLiteral("PNG image (*.png)")
                                                      : QStringLiteral("JPG image (*.jpg)");
    const int t = dlg.fileTypeCombo->findText(type);
    if (t < 0)
        return fail("no such output type");
    dlg.fileTypeCombo->setCurrentIndex(t);
    dlg.spinBox_quality->setValue(91);
    dlg.checkBox_progressiveScan->setChecked(false);
    dlg.checkBox_optimized->setChecked(true);
    dlg.comboBox_compression->setCurrentIndex(dlg.comboBox_compression->findText(QStringLiteral("5")));
    dlg.comboBox_overwrite->setCurrentIndex(2); // never a question
    dlg.checkBox_keep_original_date->setChecked(false);
    dlg.checkBox_delete_original->setChecked(false);
    if (mode.startsWith(QLatin1String("scale"))) {
        if (!checkTransform(dlg, QStringLiteral("checkBox_scale")))
            return fail("no scale transform");
        Ui::TransformDlg &ui = dlg.transformDialog->ui;
        ui.radioButton_scale_oneSide->setChecked(true);
        ui.comboBox_scale_oneSide->setCurrentIndex(2); // the long side
        ui.lineEdit_scale_pixel_oneSide->setText(QStringLiteral("1920"));
        ui.checkBox_scale_directly_from_source->setChecked(mode == QLatin1String("scale-source"));
    } else if (mode != QLatin1String("jpg") && mode != QLatin1String("png")) {
        return fail("unknown mode");
    }
    if (!QDir().mkpath(out))
        return fail("cannot make the output folder");
    dlg.checkBox_outDir->setChecked(true);
    dlg.set_out_dir();
    dlg.lineEdit_outDir->setText(QDir(out).absolutePath());
    dlg.convert_workers = workers;
    std::fprintf(stderr, "bench_convert: %d workers\n", dlg.workerCount());

    dlg.setItems(QDir(browsing.folder()).entryList(filters, QDir::Files, QDir::Name));
    dlg.convert();
    if (!dlg.failed_files.isEmpty() || !dlg.skipped_files.isEmpty())
        return fail("some pictures were not converted");
    return 0;
}

// The stages the run goes through for one picture, timed apart: reading the header (the run asks
// for the size and text keys), decoding in the DCT domain at the libjpeg scale m/8 the run picks
// (a margin above the target), the Lanczos resample to the target, encoding and writing the file.
int stages(const QString &in)
{
    const QStringList names = QDir(in).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return fail("no pictures");
    QTemporaryDir out;
    std::vector<double> header, decode, scale, encode, write;
    int used = 1;
    for (const QString &name : names) {
        const QString path = in + QLatin1Char('/') + name;
        QElapsedTimer t;
        t.start();
        QSize size;
        {
            QImageReader reader(path);
            size = reader.size();
            const QStringList keys = reader.textKeys();
            Q_UNUSED(keys);
        }
        header.push_back(t.nsecsElapsed() / 1e6);
        const QSize target = size.scaled(1920, 1920, Qt::KeepAspectRatio);
        // The libjpeg scale m/8 the run decodes at, as the run picks it.
        t.restart();
        QImageReader reader(path);
        const QSize load = convertengine::decodeSizeFor(reader, size, target);
        used = load.isValid() ? int(std::lround(8.0 * load.width() / size.width())) : 8;
        if (load.isValid())
            reader.setScaledSize(load);
        const QImage decoded = convertengine::to32bit(reader.read());
        decode.push_back(t.nsecsElapsed() / 1e6);
        if (decoded.isNull())
            return fail("cannot decode");
        t.restart();
        const QImage scaled = imagescale::lanczos(decoded, target);
        scale.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpg");
            writer.setQuality(91);
            writer.setOptimizedWrite(true);
            if (!writer.write(scaled))
                return fail("cannot encode");
        }
        encode.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        QSaveFile file(out.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return fail("cannot write");
        write.push_back(t.nsecsElapsed() / 1e6);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("%d pictures, median ms per picture: header %.1f, decode at %d/8 %.1f, scale %.1f, "
                "encode %.1f, write %.1f\n",
                int(names.size()), median(header), used, median(decode), median(scale), median(encode),
                median(write));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The dialog stores its options on close: keep them out of the real home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    if (argc == 3 && std::strncmp(argv[1], "--write-input=", 14) == 0)
        return writeInput(QString::fromLocal8Bit(argv[1] + 14), std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--stages") == 0)
        return stages(QString::fromLocal8Bit(argv[2]));
    if (argc == 6 && std::strcmp(argv[1], "run") == 0)
        return run(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                   QString::fromLatin1(argv[4]), std::atoi(argv[5]));
    return fail("usage: --write-input=DIR N | run IN OUT jpg|png|scale|scale-source WORKERS");
}
