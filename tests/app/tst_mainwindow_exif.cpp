/*
 * Drives one shown MainWindow through its EXIF dock: the panel is built when the dock first comes
 * to the front, is filled from the open picture, and then saves a comment or loses its rows when
 * the Exif block is deleted. The cases share that window, gps.jpg and text.png, and they depend on
 * their order. The first one needs a panel that does not exist yet, and failedSaveIsReported
 * leaves PNG bytes in gps.jpg, so the cases after it write JPEGs of their own. Checks that follow
 * open_dirfn poll with QTRY macros, so they do not rely on the panel being filled on return.
 */
#include "testsupport.h"
#include "windowfixture.h"

#include "../metadata/exiffixtures.h"
#include "../metadata/modalhelpers.h"

#include "app/mainwindow.h"
#include "volumecount.h"
#include "browse/tableview.h"
#include "metadata/exifsegment.h"
#include "metadata/exifgroupbox.h"
#include "metadata/jpegcommenteditor.h"
#include "metadata/latitudewidget.h"
#include "viewer/imageviewer.h"

#include <QDockWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTextEdit>

#include <memory>

#include <unistd.h>

using namespace fixtures;
using testmodal::ModalAnswer;
using testmodal::pressOk;
using testmodal::UrlCatcher;
using Rat = QVector<QPair<quint32, quint32>>;

namespace {

// The maker is put in first, yet the panel lists it last, after Latitude and Longitude. Each
// reference letter is merged with its coordinate, so the five tags give three rows; several cases
// count on that 3.
QByteArray gpsExif()
{
    TiffBuilder t(true);
    t.ascii(Ifd0, 0x010F, "Canon");
    // The explicit length keeps the terminating NUL. From the bare literal QByteArray would stop
    // at the NUL and hold one byte instead of two.
    t.add(GpsIfd, 1, 2, 2, QByteArray("S\0", 2));
    t.rational(GpsIfd, 2, Rat{{33, 1}, {51, 1}, {25, 1}});
    t.add(GpsIfd, 3, 2, 2, QByteArray("W\0", 2));
    t.rational(GpsIfd, 4, Rat{{151, 1}, {12, 1}, {52, 1}});
    return t.block();
}

// Reads the comment back from disk, not from the panel, so a save that only changed the window
// would be noticed. A file that does not load as a JPEG gives a marker text, which keeps it apart
// from a JPEG without a comment, whose result is a null string.
QString commentOf(const QString &path)
{
    const auto list = JpegCommentEditor::load_file(path);
    if (!list)
        return QStringLiteral("<not a JPEG>");
    // 0xFE is the JPEG comment marker. The first such segment wins and later ones are ignored.
    for (const JpegSegment &s : list->segments)
        if (s.marker == 0xFE)
            return QString::fromUtf8(s.payload);
    return QString();
}

// The words the panel shows (visible labels of its own, not those of the rows' widgets).
QStringList shownWords(const ExifGroupBox *box)
{
    QStringList out;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        bool inRow = false;
        // Climbs from the label to the box; a LatitudeWidget anywhere on the way means the label
        // belongs to a row.
        for (const QWidget *p = label->parentWidget(); p && p != box; p = p->parentWidget())
            inRow = inRow || qobject_cast<const LatitudeWidget *>(p);
        // isVisible() is false as soon as the label or one of its parents is hidden, so a message
        // that the panel keeps but hides does not count as shown.
        if (!inRow && label->isVisible() && !label->text().trimmed().isEmpty())
            out << label->text();
    }
    return out;
}

QStringList labels(const ExifGroupBox *box)
{
    QStringList out;
    for (const auto &row : box->rows())
        out << row.first;
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Moving a case therefore changes the state it
// starts from.
class TestMainWindowExif : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir, so the window is destroyed before the folder that holds its pictures.
    std::unique_ptr<MainWindow> w;
    QString jpg, png;

private slots:
    void initTestCase()
    {
        // Stored before the window is made; pictureFillsVisibleDock expects the map link to start
        // with this base.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("map_base_address_SE"), QStringLiteral("https://maps.example.org"));
        jpg = dir.filePath("gps.jpg");
        QVERIFY(writeFile(jpg, jpegWith({app1(gpsExif())})));
        png = dir.filePath("text.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Gives the PNG a text of its own, so the panel has something to take over from the viewer
        // although there is no comment to edit.
        image.setText(QStringLiteral("Description"), QStringLiteral("png words"));
        QVERIFY(image.save(png));

        w = std::make_unique<MainWindow>();
        testsupport::holdVolumeCount(w.get());
        w->show();
        w->init();
        QCoreApplication::processEvents();
    }

    void cleanupTestCase() { w.reset(); }

    // Has to stay the first case: the others raise the dock, which would build the panel before
    // the first two checks.
    void panelIsTheDocksWidget()
    {
        // Behind the tree's tab at start: not built yet.
        QVERIFY(!w->exifGroupBox);
        QVERIFY(!w->dock_exif->widget());
        w->dock_exif->raise();
        QTRY_VERIFY(w->exifGroupBox);
        QCOMPARE(w->dock_exif->widget(), w->exifGroupBox);
        // Once built it stays.
        w->dock_treeView->raise();
        QCoreApplication::processEvents();
        // Asked for while the dock is behind the tree again: exif_panel() must hand back the
        // existing widget, not make a second one.
        QCOMPARE(w->exif_panel(), w->dock_exif->widget());
        QCOMPARE(w->dock_exif->windowTitle(), QStringLiteral("EXIF Info"));
    }

    void pictureFillsVisibleDock()
    {
        w->dock_exif->raise();
        QCoreApplication::processEvents();
        w->open_dirfn(jpg);
        QTRY_COMPARE(windowfixture::shownPath(w), jpg);
        QTRY_COMPARE(labels(w->exifGroupBox), (QStringList{"Latitude", "Longitude", "Manufacturer"}));
        QVERIFY(w->exifGroupBox->textEdit->isEnabled());
        QVERIFY(!w->exifGroupBox->pushButton_save->isEnabled());

        // Cell (0, 0) belongs to the Latitude row, as the order of labels compared above shows.
        auto *latitude = qobject_cast<LatitudeWidget *>(w->exifGroupBox->tableWidget->cellWidget(0, 0));
        QVERIFY(latitude);
        // Must exist before the click, so that the link is collected here.
        UrlCatcher catcher;
        QTest::mouseClick(latitude->button_map, Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 1);
        // Latitude is 33 + 51/60 + 25/3600 = 33.85694444 and longitude 151 + 12/60 + 52/3600 =
        // 151.21444444. The letters S and W make both negative.
        QCOMPARE(catcher.urls.at(0).toString(),
                 QStringLiteral("https://maps.example.org/maps/place/-33.85694444,-151.21444444/"
                                "@-33.85694444,-151.21444444,12z"));
    }

    void hiddenDockWaitsUntilShown()
    {
        w->dock_exif->raise();
        w->open_dirfn(jpg);
        // Starts from a filled panel; without these rows the later check that they are left alone
        // would prove nothing.
        QTRY_COMPARE(labels(w->exifGroupBox).size(), 3);

        w->dock_treeView->raise();
        QCoreApplication::processEvents();
        // A widget that is merely covered still counts as visible to Qt, so the test is that no
        // part of the dock can be painted.
        QTRY_VERIFY(w->dock_exif->visibleRegion().isEmpty());
        w->open_dirfn(png);
        // Waits until the viewer has moved on to the PNG. Otherwise the three rows might still be
        // there only because nothing had been loaded yet.
        QTRY_COMPARE(windowfixture::shownPath(w), png);
        // Behind another tab the panel is left alone...
        QCOMPARE(labels(w->exifGroupBox).size(), 3);

        // ...and filled when it comes to the front: a PNG has no rows and no comment editing.
        w->dock_exif->raise();
        QTRY_COMPARE(labels(w->exifGroupBox), QStringList());
        QCOMPARE(w->exifGroupBox->textEdit->toPlainText(), w->current_viewer->get_current_text());
        QVERIFY(!w->exifGroupBox->textEdit->isEnabled());
        QVERIFY(!w->exifGroupBox->pushButton_save->isEnabled());
    }

    void saveButtonWritesCommentAndKeepsTime()
    {
        w->dock_exif->raise();
        w->open_dirfn(jpg);
        QTRY_COMPARE(windowfixture::shownPath(w), jpg);
        QTRY_COMPARE(labels(w->exifGroupBox).size(), 3);
        // A time well in the past: a save that left the file with the current time would fail the
        // comparison below.
        const QDateTime stamp(QDate(2019, 4, 5), QTime(6, 7));
        {
            // setFileTime() needs an open file. The block closes it again before the save writes
            // to the same path.
            QFile f(jpg);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        ExifGroupBox *box = w->exifGroupBox;
        // Emptied first, so that the typed words are the whole comment whatever text the picture
        // came with.
        box->textEdit->clear();
        QTest::keyClicks(box->textEdit, QStringLiteral("Beach at dawn"));
        QVERIFY(box->pushButton_save->isEnabled());
        QTest::mouseClick(box->pushButton_save, Qt::LeftButton);

        QCOMPARE(commentOf(jpg), QStringLiteral("Beach at dawn"));
        QCOMPARE(QFileInfo(jpg).lastModified(), stamp);
        QCOMPARE(w->current_viewer->get_current_text(), QStringLiteral("Beach at dawn"));
        QVERIFY(!box->pushButton_save->isEnabled());
        // The Exif block is still there.
        QVERIFY(readFile(jpg).contains(QByteArray("Exif\0\0", 6)));
    }

    void failedSaveIsReported()
    {
        w->dock_exif->raise();
        w->open_dirfn(jpg);
        QTRY_COMPARE(windowfixture::shownPath(w), jpg);
        QTRY_COMPARE(labels(w->exifGroupBox).size(), 3);
        // The file stops being a JPEG behind the program's back.
        QVERIFY(writeFile(jpg, pngBytes()));
        // Taken after the overwrite, since a failed save must leave exactly these bytes.
        const QByteArray before = readFile(jpg);
        // Seconds that a reset to the minute would lose.
        const QDateTime stamp(QDate(2018, 1, 2), QTime(3, 4, 5));
        {
            QFile f(jpg);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        ExifGroupBox *box = w->exifGroupBox;
        QTest::keyClicks(box->textEdit, QStringLiteral(" more"));
        QString text, title;
        // Set up before the click, because the message box runs its own event loop and the click
        // does not return until the box is answered.
        ModalAnswer answer(pressOk(&text, &title));
        QTest::mouseClick(box->pushButton_save, Qt::LeftButton);
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY2(text.contains(QStringLiteral("gps.jpg")), qPrintable(text));
        QCOMPARE(readFile(jpg), before);
        QCOMPARE(QFileInfo(jpg).lastModified(), stamp);
        // After a failure Save stays enabled, so the typed text can be tried again, and the viewer
        // keeps its old text.
        QVERIFY(box->pushButton_save->isEnabled());
        QVERIFY(!w->current_viewer->get_current_text().endsWith(QStringLiteral(" more")));
    }

    // The context menu's "Delete EXIF Info" on a selected JPEG and PNG: the JPEG's Exif goes, its
    // time stays; the PNG is not touched; the panel shows no Exif values any more.
    void deleteExifInfoKeepsTheTime()
    {
        const QString folder = dir.filePath(QStringLiteral("delete"));
        QVERIFY(QDir().mkpath(folder));
        const QString camera = folder + QStringLiteral("/camera.jpg");
        const QString other = folder + QStringLiteral("/other.png");
        QVERIFY(writeFile(camera, jpegWith({app1(gpsExif())})));
        QVERIFY(writeFile(other, pngBytes()));
        const QDateTime stamp(QDate(2024, 5, 6), QTime(15, 30));
        const QDateTime pngStamp(QDate(2017, 8, 9), QTime(10, 11, 12));
        for (const auto &file : {qMakePair(camera, stamp), qMakePair(other, pngStamp)}) {
            QFile f(file.first);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(file.second, QFileDevice::FileModificationTime));
        }
        const QByteArray pngBefore = readFile(other);

        w->dock_exif->raise();
        w->open_dirfn(camera);
        QTRY_COMPARE(windowfixture::shownPath(w), camera);
        QTRY_COMPARE(labels(w->exifGroupBox).size(), 3);
        auto *selection = w->tableView->selectionModel();
        // Opening the picture may have selected it, so the selection is rebuilt from nothing to
        // hold exactly the two files.
        selection->clearSelection();
        for (const QString &name : {QStringLiteral("camera.jpg"), QStringLiteral("other.png")}) {
            const QModelIndex index = windowfixture::tableIndex(w, name);
            QVERIFY2(index.isValid(), qPrintable(name));
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }

        QVERIFY(w->fileContextMenu->actions().contains(w->actionDelete_EXIF_Info));
        // trigger() does nothing on a disabled action, so this check tells a disabled command from
        // one that failed.
        QVERIFY(w->actionDelete_EXIF_Info->isEnabled());
        // No ModalAnswer is set up here: neither file has a second name, so no question is due.
        // One that came would keep trigger() from returning.
        w->actionDelete_EXIF_Info->trigger();

        QByteArray data;
        char length[2];
        QVERIFY(!find_exif_app1(camera, data, length));
        QVERIFY(!readFile(camera).contains(QByteArray("Exif\0\0", 6)));
        QCOMPARE(QFileInfo(camera).lastModified(), stamp);
        QCOMPARE(readFile(other), pngBefore);
        QCOMPARE(QFileInfo(other).lastModified(), pngStamp);
        // Compared once, without polling: the rows must be gone by the time trigger() returns.
        QCOMPARE(labels(w->exifGroupBox), QStringList());
    }

    void deleteExifOfALinkedPictureAsksFirst_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("go on") << true;
        QTest::newRow("stop") << false;
    }

    // A picture with another name (a hard link): the command is a rewrite, so the other name
    // keeps every tag, GPS included. The user is told before and may stop.
    void deleteExifOfALinkedPictureAsksFirst()
    {
        QFETCH(bool, goOn);
        // Each row gets its own folder and twin, because link() fails when the new name already
        // exists.
        const QString folder =
            dir.filePath(goOn ? QStringLiteral("linked-on") : QStringLiteral("linked-stop"));
        QVERIFY(QDir().mkpath(folder));
        const QString camera = folder + QStringLiteral("/camera.jpg");
        // The twin lies outside the opened folder, so camera.jpg is the only picture there. It is
        // still inside dir, as a hard link cannot cross file systems.
        const QString twin =
            dir.filePath(goOn ? QStringLiteral("twin-on.jpg") : QStringLiteral("twin-stop.jpg"));
        QVERIFY(writeFile(camera, jpegWith({app1(gpsExif())})));
        QVERIFY(::link(QFile::encodeName(camera).constData(), QFile::encodeName(twin).constData()) == 0);
        const QByteArray before = readFile(camera);

        w->open_dirfn(camera);
        QTRY_COMPARE(windowfixture::shownPath(w), camera);
        auto *selection = w->tableView->selectionModel();
        selection->clearSelection();
        const QModelIndex index = windowfixture::tableIndex(w, QStringLiteral("camera.jpg"));
        QVERIFY(index.isValid());
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);

        QString text;
        ModalAnswer answer([&](QWidget *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            QVERIFY(box);
            text = box->text();
            box->button(goOn ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        w->actionDelete_EXIF_Info->trigger();
        QCOMPARE(answer.answered, 1);
        // The file has two links; taking away the selected one leaves the 1 in the message.
        QVERIFY2(
            text.contains(QStringLiteral("This picture has 1 other name; that copy keeps its EXIF data")),
            qPrintable(text));
        QByteArray data;
        char length[2];
        // After Yes the block must be gone, so false is expected; after No it must still be found,
        // so true.
        QCOMPARE(find_exif_app1(camera, data, length), !goOn);
        if (!goOn)
            QCOMPARE(readFile(camera), before);
        // The other name is what the question said it would be: untouched.
        QCOMPARE(readFile(twin), before);
    }

    // A picture without EXIF values says so where the rows would be; one with values does not.
    void pictureWithoutExifSaysSo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("JPEG without EXIF") << "plain" << QStringList{"No EXIF data"};
        QTest::newRow("PNG") << "png" << QStringList{"No EXIF data"};
        // No words are expected here, since shownWords leaves out the labels inside the coordinate
        // rows.
        QTest::newRow("JPEG with EXIF") << "gps" << QStringList();
    }
    void pictureWithoutExifSaysSo()
    {
        QFETCH(QString, kind);
        // Pictures of their own, in a folder of their own: the tests before may have taken the EXIF
        // block out of the others.
        static QTemporaryDir own;
        QString path = png;
        if (kind == "plain") {
            path = testsupport::writePicture(own.path(), QStringLiteral("plain.jpg"), QSize(8, 8), "JPG");
            QVERIFY(!path.isEmpty());
        } else if (kind == "gps") {
            path = own.filePath("gps2.jpg");
            QVERIFY(writeFile(path, jpegWith({app1(gpsExif())})));
        }
        w->dock_exif->raise();
        w->open_dirfn(path);
        QTRY_COMPARE(windowfixture::shownPath(w), path);
        // For "gps" the right side is false, so this waits for rows to appear; for the other kinds
        // it waits until there are none. The words are compared only afterwards, as QTEST does not
        // wait.
        QTRY_COMPARE(labels(w->exifGroupBox).isEmpty(), kind != "gps");
        QTEST(shownWords(w->exifGroupBox), "words");
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file, not in
// a header.
VEMLARIX_TEST_MAIN(TestMainWindowExif)
#include "tst_mainwindow_exif.moc"
