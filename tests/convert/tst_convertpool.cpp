/*
 * Runs the conversion dialog on generated pictures and reads the written files back, to show that
 * the number of worker threads does not change a byte of the output. Sources, records and widget
 * settings go in through a Fixture, convert() does the run, and queued modal answers stand in for
 * the user. Two tests leave the dialog out and give OrderedPool their own work items, to check the
 * order of results and the limit on items in flight. The last one checks that options taken at the
 * start of a run stay fixed until the run options are reset.
 */
#include "testsupport.h"

#include "convertfixtures.h"
#include "modalanswers.h"
#include "transformfixture.h"

#include "convert/convertpool.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/sliderspinwidget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTextEdit>
#include <QThread>

#include <atomic>

using namespace convertfixtures;
using transformtest::Fixture;

namespace {

// Pictures of several sizes and kinds: with and without Exif, grey, with alpha, and one file that
// is no picture at all.
QStringList makeSources(const QString &folder)
{
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        // Width grows while height shrinks, from 64 x 90 for p0 to 142 x 48 for p6, so both
        // upright and wide pictures occur and no two sizes are the same.
        const QSize size(64 + 13 * i, 48 + 7 * (6 - i));
        QImage image = testsupport::makePicture(size);
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        // Only odd numbers get Exif data: p1, p3 and p5 carry the orientations 2, 4 and 6, and p3
        // alone is big-endian because 3 is divisible by 3. The JPEG quality runs from 80 to 86.
        writeBytes(folder + QLatin1Char('/') + name,
                   jpegWithExif(image, i % 2 ? exifData(1 + i % 8, i % 3 == 0) : QByteArray(), 80 + i));
        names << name;
    }
    testsupport::makePicture(QSize(50, 70))
        .convertToFormat(QImage::Format_Grayscale8)
        .save(folder + "/grey.png");
    QImage alpha = testsupport::makePicture(QSize(45, 35)).convertToFormat(QImage::Format_ARGB32);
    // A single translucent pixel, so that the alpha channel carries something that could get lost.
    alpha.setPixel(3, 3, qRgba(10, 20, 30, 40));
    alpha.save(folder + QStringLiteral("/alpha.png"));
    writeBytes(folder + QStringLiteral("/broken.png"), "not a picture");
    names << QStringLiteral("grey.png") << QStringLiteral("alpha.png") << QStringLiteral("broken.png");
    return names;
}

// What two runs are compared by. The map is sorted by name, so the key lists of two runs can be
// compared directly whatever order the files were written in.
struct RunResult
{
    QMap<QString, QByteArray> files; // output name -> bytes
    QStringList failed;
};

// One run of the listed pictures with the given transforms and worker count into the output folder.
RunResult runWith(int workers, const QString &type, const QStringList &transforms, const QString &output)
{
    // Each run gets its own fixture with newly written sources, so nothing that one run changes
    // can reach the next.
    Fixture f;
    const QStringList names = makeSources(f.pics);
    // A turned record with captions and a mirrored one, as the store holds them.
    JpgInfo turned = transformtest::recordWith({QPoint(10, 12), QPoint(40, 30)});
    turned.filename = QStringLiteral("p1.jpg");
    turned.rotation = 90;
    JpgInfo mirrored = JpgInfo::newEntry(QStringLiteral("p3.jpg"), false);
    mirrored.hflip = false;
    // Only p1 and p3 have a record; the other pictures go through the run without one.
    f.list = {turned, mirrored};
    f.dlg->checkBox_embed_tiption->setChecked(true);
    // Ticked in the order given by the caller; the table rows use rotate and scale in both orders.
    for (const QString &t : transforms)
        f.check(t);
    Ui::TransformDlg &t = f.ui();
    // The settings are filled in whether or not the row ticks the transform they belong to, which
    // keeps the set-up the same for each row.
    t.groupBox_rotate_rotate->setChecked(true);
    t.radioButton_rotate_right->setChecked(true);
    t.checkBox_rotate_flip_h->setChecked(true);
    t.radioButton_scale_oneSide->setChecked(true);
    t.comboBox_scale_oneSide->setCurrentIndex(2);
    t.lineEdit_scale_pixel_oneSide->setText(QStringLiteral("50"));
    // Turned on for PNG rows only, so the JPG row with scaling covers the path without it.
    t.checkBox_scale_directly_from_source->setChecked(type.startsWith(QLatin1String("PNG")));
    t.textEdit_text->setPlainText(QStringLiteral("$B $X"));
    f.dlg->ssw_brightness->spinBox->setValue(20);
    f.dlg->ssw_hue->spinBox->setValue(30);
    t.checkBox_effects_sepia->setChecked(true);
    t.groupBox_crop_inPercent->setChecked(true);
    t.spinBox_crop_start_x->setValue(10);
    t.spinBox_crop_start_y->setValue(5);
    t.spinBox_crop_end_x->setValue(90);
    t.spinBox_crop_end_y->setValue(80);
    f.dlg->radioButton_resize_addSpace->setChecked(true);
    for (int side = 0; side < 4; ++side)
        f.dlg->widget_resizeCanvas_addspace->spinBox[side]->setValue(3 + side);
    if (transforms.contains(QStringLiteral("checkBox_watermark"))) {
        QImage mark(6, 5, QImage::Format_ARGB32);
        // Half-transparent, so the mark has to be blended with the picture below it and not merely
        // copied.
        mark.fill(qRgba(0, 0, 255, 128));
        const QString path = f.root + QStringLiteral("/mark.png");
        mark.save(path);
        f.dlg->load_watermark(path);
        f.dlg->widget_watermark_buttons9->buttonGroup->button(4)->setChecked(true);
    }
    QDir().mkpath(output);
    f.setOutput(output);
    f.setType(type.toLatin1().constData());
    f.dlg->convert_workers = workers;
    f.dlg->setItems(names);
    // Has to exist before convert() is called, since that call does not return while a modal box
    // waits for its answer.
    ModalAnswers modals({ModalAnswers::accept()}); // the summary lists the broken file
    f.dlg->convert();
    RunResult r;
    for (const QString &name : QDir(output).entryList(QDir::Files))
        r.files.insert(name, readBytes(output + QLatin1Char('/') + name));
    // The folder is dropped from the path because each run has its own, and two runs could
    // otherwise never compare equal. Name and reason are joined without a separator, which is why
    // the expected text below reads broken.pngCannot.
    for (const QString &path : f.dlg->failed_files)
        r.failed << QFileInfo(path).fileName() + f.dlg->failure_reasons.value(path);
    return r;
}

} // namespace

// These tests need access to the dialog's widgets and to state such as failed_files, skipped_files
// and runOptions, which they read after convert() returns.
class TestConvertPool : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesOnOneAndManyWorkers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("transforms");
        QTest::newRow("jpg") << "JPG image (*.jpg)" << QStringList();
        QTest::newRow("png") << "PNG image (*.png)" << QStringList();
        QTest::newRow("jpg rotate scale")
            << "JPG image (*.jpg)" << QStringList{"checkBox_rotate", "checkBox_scale"};
        QTest::newRow("png scale from source rotate")
            << "PNG image (*.png)" << QStringList{"checkBox_scale", "checkBox_rotate"};
        QTest::newRow("png effects text watermark")
            << "PNG image (*.png)" << QStringList{"checkBox_effects", "checkBox_text", "checkBox_watermark"};
        QTest::newRow("tif canvas crop")
            << "TIF image (*.tif)" << QStringList{"checkBox_resize", "checkBox_crop"};
    }
    void sameBytesOnOneAndManyWorkers()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, transforms);
        QTemporaryDir outputs;
        // Separate folders, so the second run finds no outputs of the first and has no cause to
        // ask about them or to number its names.
        const RunResult one = runWith(1, type, transforms, outputs.filePath(QStringLiteral("one")));
        const RunResult many = runWith(4, type, transforms, outputs.filePath(QStringLiteral("many")));
        // Every readable source gave an output, and the broken one failed in both runs.
        QCOMPARE(one.failed.join(QLatin1Char('|')),
                 QStringLiteral("broken.pngCannot read this picture: the file is damaged or not a picture"));
        QCOMPARE(many.failed, one.failed);
        QStringList pictures = one.files.keys();
        // QDir::Files without QDir::Hidden leaves dot files out on Unix but not on Windows.
        // Removing the name works in both cases, as it does nothing when the name is absent.
        pictures.removeAll(QStringLiteral(".showInfo.lji"));
        // Seven JPEGs, grey and alpha. Their base names differ, so giving them one common suffix
        // causes no clash.
        QCOMPARE(pictures.size(), 9);
        QCOMPARE(many.files.keys(), one.files.keys());
        for (const QString &name : one.files.keys()) {
            QVERIFY2(!one.files.value(name).isEmpty(), qPrintable(name));
            QVERIFY2(many.files.value(name) == one.files.value(name), qPrintable(name));
        }
    }

    // The stored picture is 400 x 300. A long side of 100 shrinks it by 4, 900 exceeds the stored
    // 400 and meets the guard against enlarging, and 700 enlarges a turned picture. The turned
    // rows matter because the requested side belongs to the picture after the turn, while the file
    // is read before it.
    void scaledReadMatchesTheWholeDecode_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("dontEnlarge");
        QTest::addColumn<QString>("longSide");
        QTest::newRow("shrink") << 0 << false << "100";
        QTest::newRow("shrink turned") << 90 << false << "100";
        QTest::newRow("guard keeps the size") << 0 << true << "900";
        QTest::newRow("enlarge turned") << 270 << false << "700";
    }
    void scaledReadMatchesTheWholeDecode()
    {
        QFETCH(int, rotation);
        QFETCH(bool, dontEnlarge);
        QFETCH(QString, longSide);
        Fixture f;
        const QString src = f.pics + QStringLiteral("/p.jpg");
        // Exif orientation 1 is the normal one, so a turn in these rows comes from the record
        // alone.
        QVERIFY(writeBytes(src, jpegWithExif(testsupport::makePicture(QSize(400, 300)), exifData(1))));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("p.jpg"), false);
        record.rotation = qint16(rotation);
        f.list = {record};
        f.check(QStringLiteral("checkBox_scale"));
        f.ui().radioButton_scale_oneSide->setChecked(true);
        f.ui().comboBox_scale_oneSide->setCurrentIndex(2);
        f.ui().lineEdit_scale_pixel_oneSide->setText(longSide);
        f.ui().checkBox_scale_directly_from_source->setChecked(true);
        f.ui().checkBox_scale_dont_enlarge->setChecked(dontEnlarge);
        f.setOutput(f.out);
        // PNG is lossless, so equal bytes at the end mean equal pixels; the loss of a JPEG encoder
        // could hide small differences.
        f.setType("PNG image (*.png)");
        f.dlg->setItems({QStringLiteral("p.jpg")});
        f.dlg->convert();
        QVERIFY(f.dlg->failed_files.isEmpty());

        // The same steps one after another on the whole picture, as the preview takes them.
        QSize stored;
        // Filled by the load and handed to the encoder below. PNG can store such texts, so leaving
        // them out could make the bytes differ although the pixels agree.
        QMap<QString, QString> texts;
        QImage image = convertengine::loadPicture(src, record, &stored, &texts, nullptr);
        JpgInfo info = record;
        f.dlg->applyTransform(ConvertDlg::Transform::Scale, image, info, src);
        const QByteArray expected = convertengine::encodeImage(image, texts, f.dlg->writeOptions(), nullptr);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(readBytes(f.out + QStringLiteral("/p.png")), expected);
    }

    void noToAllStopsTheRestOnManyWorkers()
    {
        Fixture f;
        QStringList names;
        for (int i = 0; i < 8; ++i) {
            names << QStringLiteral("n%1.png").arg(i);
            testsupport::writePicture(f.pics, names.last(), QSize(30 + i, 20), "PNG");
        }
        // In place: each output is its own source, so the question comes for the first one.
        f.setType("PNG image (*.png)");
        f.dlg->convert_workers = 4;
        f.dlg->setItems(names);
        const QByteArray before = readBytes(f.pics + QStringLiteral("/n3.png"));
        // Two answers in the order the boxes appear: the question about overwriting, then the
        // summary. The button is found by its visible text, so this depends on the untranslated
        // label.
        ModalAnswers modals({[](QWidget *w) {
                                 auto *box = qobject_cast<QMessageBox *>(w);
                                 for (QAbstractButton *b : box->buttons())
                                     if (b->text() == QStringLiteral("No to All"))
                                         b->click();
                             },
                             ModalAnswers::accept()});
        f.dlg->convert();
        // The first picture counts as skipped too, the one the question was about, and so do those
        // that workers had already been given.
        QCOMPARE(f.dlg->skipped_files.size(), names.size());
        QVERIFY(f.dlg->failed_files.isEmpty());
        // n3 is the fourth of the list, so with four workers it may already have been rendered
        // when the answer comes. Its file must still be the old one.
        QCOMPARE(readBytes(f.pics + QStringLiteral("/n3.png")), before);
    }

    void resultsComeInListOrder()
    {
        // The first item waits until all the others have run, so they finish before it.
        const int n = 6;
        // Item 0 takes five permits and each of the others releases one, which forces it to finish
        // last without any sleeping. Declared before the pool, so it outlives the threads that use
        // it.
        QSemaphore othersDone;
        QList<OrderedPool::Work> work;
        for (int i = 0; i < n; ++i)
            work.append([i, &othersDone] {
                if (i == 0)
                    othersDone.acquire(n - 1);
                else
                    othersDone.release();
                convertengine::Rendered r;
                r.ok = true;
                r.bytes = QByteArray::number(i);
                return r;
            });
        // The limit in flight has to be n. With 5, the last item could not start until item 0 was
        // taken, while item 0 would wait for that item's permit, and the test would hang.
        OrderedPool pool(n, n, nullptr);
        pool.setItems(work);
        QList<QByteArray> order;
        while (pool.hasNext())
            order << pool.take().bytes;
        QCOMPARE(order, (QList<QByteArray>{"0", "1", "2", "3", "4", "5"}));
    }

    // The last row has more workers than places in flight, so there it is the limit and not the
    // number of threads that holds work back.
    void inFlightStaysBounded_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("inFlight");
        QTest::newRow("1/1") << 1 << 1;
        QTest::newRow("2/4") << 2 << 4;
        QTest::newRow("4/3") << 4 << 3;
    }
    void inFlightStaysBounded()
    {
        QFETCH(int, workers);
        QFETCH(int, inFlight);
        const int n = 20;
        // The number of results this thread has taken so far; the workers read it to see how far
        // ahead of the consumer they are.
        std::atomic<int> taken{0};
        std::atomic<int> worst{0};
        QList<OrderedPool::Work> work;
        for (int i = 0; i < n; ++i)
            work.append([i, &taken, &worst] {
                const int ahead = i - taken.load();
                int w = worst.load();
                // Raises the maximum without a lock. A failed exchange loads the current value
                // into w, so the loop tries again only while this item's distance is still the
                // larger one.
                while (ahead > w && !worst.compare_exchange_weak(w, ahead)) {
                }
                return convertengine::Rendered();
            });
        OrderedPool pool(workers, inFlight, nullptr);
        pool.setItems(work);
        int got = 0;
        while (pool.hasNext()) {
            // Taking comes before counting, so a worker can start the next item in between. With a
            // limit of 4, item 4 may then still see 0 taken and record 4 - 0 = 4, which is why the
            // check below allows the limit itself.
            pool.take();
            taken.store(++got);
        }
        QCOMPARE(got, n);
        // The pool's own count of taken items may run one ahead of the one seen here.
        QVERIFY2(worst.load() <= inFlight, qPrintable(QString::number(worst.load())));
    }

    // A run's options are taken from the widgets once, at its start: what the user changes later
    // reaches neither its threads nor its GUI-thread steps; after the run the widgets count again.
    void frozenValuesIgnoreLaterChanges()
    {
        using convertoptions::Transform;
        Fixture f;
        Ui::TransformDlg &t = f.ui();
        f.check(QStringLiteral("checkBox_scale"));
        t.radioButton_scale_oneSide->setChecked(true);
        t.lineEdit_scale_pixel_oneSide->setText(QStringLiteral("1920"));
        t.spinBox_crop_end_x->setValue(42);
        f.dlg->ssw_gamma->spinBox->setValue(2);
        t.textEdit_text->setPlainText(QStringLiteral("$B"));
        t.textEdit_text->setAlignment(Qt::AlignRight);
        f.dlg->widget_text_buttons9->buttonGroup->button(8)->setChecked(true);
        f.dlg->checkBox_embed_tiption->setChecked(true);
        // From here on options() answers with the values taken now. The block below gives each of
        // these widgets a different value, so one that was still read live would show up.
        f.dlg->takeRunOptions();

        f.check(QStringLiteral("checkBox_scale"), false);
        f.check(QStringLiteral("checkBox_rotate"));
        t.radioButton_scale_wh->setChecked(true);
        // Not a number, so once the widgets count again the side length reads as 0.
        t.lineEdit_scale_pixel_oneSide->setText(QStringLiteral("x"));
        t.spinBox_crop_end_x->setValue(1);
        f.dlg->ssw_gamma->spinBox->setValue(9.0);
        t.textEdit_text->setPlainText(QStringLiteral("other"));
        t.textEdit_text->setAlignment(Qt::AlignLeft);
        f.dlg->widget_text_buttons9->buttonGroup->button(0)->setChecked(true);
        f.dlg->checkBox_embed_tiption->setChecked(false);

        QVERIFY(f.dlg->inRun());
        // A copy held by value, so resetting runOptions further down does not affect it.
        convertoptions::Options o = f.dlg->options();
        QVERIFY(o.transforms == QList<Transform>{Transform::Scale});
        QVERIFY(f.dlg->checkedTransforms() == QList<Transform>{Transform::Scale});
        QCOMPARE(int(o.scale.mode), int(ConvertDlg::ScaleChoice::OneSide));
        QCOMPARE(o.scale.sideLength, 1920);
        QCOMPARE(o.crop.endX, 42);
        QCOMPARE(o.effects.gamma, 2);
        QCOMPARE(o.text.text, QStringLiteral("$B"));
        // Only the horizontal part is compared, as the alignment may carry vertical flags as well.
        QCOMPARE(o.text.alignment & Qt::AlignHorizontal_Mask, Qt::Alignment(Qt::AlignRight));
        QCOMPARE(o.text.place.anchor, 8);
        QVERIFY(o.embedCaptions);

        // Dropping the stored options is what ends the run for the dialog: inRun() turns false and
        // options() is built from the widgets again, now with the later values.
        f.dlg->runOptions.reset();
        QVERIFY(!f.dlg->inRun());
        o = f.dlg->options();
        QVERIFY(o.transforms == QList<Transform>{Transform::Rotate});
        QCOMPARE(int(o.scale.mode), int(ConvertDlg::ScaleChoice::WidthHeight));
        QCOMPARE(o.scale.sideLength, 0);
        QCOMPARE(o.crop.endX, 1);
        QCOMPARE(o.effects.gamma, 9);
        QCOMPARE(o.text.text, QStringLiteral("other"));
        QCOMPARE(o.text.alignment & Qt::AlignHorizontal_Mask, Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(o.text.place.anchor, 0);
        QVERIFY(!o.embedCaptions);
    }
};

VEMLARIX_TEST_MAIN(TestConvertPool)
#include "tst_convertpool.moc"
