/*
 * Feeds ExifGroupBox with JPEG files built from chosen Exif tags and checks what it makes of them:
 * table rows, comment text, copied text, map link and save signal. exifFor() turns a Kind into an
 * Exif block, writeJpeg() wraps it into a file in the shared temporary directory, and showEXIF()
 * loads that file into a box. The boxes are local to their tests but share one ExifInfo, so values
 * that survive from an earlier file would show up as wrong rows in a later one.
 */
#include "testsupport.h"

#include "exiffixtures.h"
#include "modalhelpers.h"

#include "metadata/exifgroupbox.h"
#include "metadata/exifinfo.h"
#include "metadata/latitudewidget.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>

using namespace fixtures;
using testmodal::UrlCatcher;
using Rows = QList<QPair<QString, QString>>;
using Rat = QVector<QPair<quint32, quint32>>;

// Lets Rows serve as a column type of the test data. The alias is needed because the comma inside
// QPair<QString, QString> would split the macro's argument.
Q_DECLARE_METATYPE(Rows)

namespace {

// What each case writes into its Exif block.
enum Kind { Camera, Dates, Exposure, GpsNorthEast, GpsSouthWest, NoGps, EquatorOnly, Bare, Odd };

// Builds the Exif block for one case in the given byte order. The expected rows in
// rowsOfTags_data() are worked out from these numbers, so change both together.
QByteArray exifFor(Kind kind, bool intel)
{
    TiffBuilder t(intel);
    // A reference is one letter and its NUL, count 2, which is short enough to sit in the value
    // field itself.
    auto ref = [&](quint16 tag, char c) { t.add(GpsIfd, tag, 2, 2, QByteArray(1, c) + '\0'); };
    switch (kind) {
    case Camera:
        t.ascii(Ifd0, 0x010F, "Canon");
        t.ascii(Ifd0, 0x0110, "EOS 5D");
        t.ascii(Ifd0, 0x0131, "GIMP 2.10");
        t.ascii(Ifd0, 0x010E, "A view");
        t.shortValue(Ifd0, 0x0112, 6);
        // Width as a long and height as a short: the dimension row must read both formats.
        t.longValue(ExifIfd, 0xA002, 4000);
        t.shortValue(ExifIfd, 0xA003, 3000);
        break;
    case Dates:
        t.ascii(Ifd0, 0x0132, "2021:05:06 07:08:09");
        t.ascii(ExifIfd, 0x9003, "2020:01:02 03:04:05");
        t.ascii(ExifIfd, 0x9004, "2020:01:02 03:04:06");
        break;
    case Exposure:
        // Shown as the quotient, 1/250 = 0.004, and the bias 1/3 further down as 0.333333.
        t.rational(ExifIfd, 0x829A, Rat{{1, 250}});
        t.rational(ExifIfd, 0x829D, Rat{{28, 10}});
        t.shortValue(ExifIfd, 0x8822, 3);
        t.shortValue(ExifIfd, 0x8827, 400);
        t.rational(ExifIfd, 0x9201, Rat{{8, 1}});
        t.rational(ExifIfd, 0x9204, Rat{{1, 3}});
        t.shortValue(ExifIfd, 0x9207, 5);
        t.shortValue(ExifIfd, 0x9209, 1);
        t.rational(ExifIfd, 0x920A, Rat{{50, 1}});
        t.shortValue(ExifIfd, 0xA405, 75);
        // Four rationals under one tag, so they lie in the data area. The expected rows show only
        // the last of them, 4, as "F Stop Max".
        t.rational(ExifIfd, 0xA432, Rat{{24, 1}, {70, 1}, {28, 10}, {4, 1}});
        break;
    case GpsNorthEast:
        ref(1, 'N');
        // Seconds carry their fraction in the denominator: 3010/100 = 30.1.
        t.rational(GpsIfd, 2, Rat{{48, 1}, {51, 1}, {3010, 100}});
        ref(3, 'E');
        t.rational(GpsIfd, 4, Rat{{2, 1}, {17, 1}, {4041, 100}});
        break;
    case GpsSouthWest:
        // The references after their values: the sign must still come out negative.
        t.rational(GpsIfd, 2, Rat{{33, 1}, {51, 1}, {25, 1}});
        ref(1, 'S');
        t.rational(GpsIfd, 4, Rat{{151, 1}, {12, 1}, {52, 1}});
        ref(3, 'W');
        break;
    case NoGps:
        t.ascii(Ifd0, 0x010F, "Nikon");
        break;
    // Latitude 0 with a real longitude of 30: the panel is expected to show neither of them, only
    // the manufacturer.
    case EquatorOnly:
        ref(1, 'N');
        t.rational(GpsIfd, 2, Rat{{0, 1}, {0, 1}, {0, 1}});
        ref(3, 'E');
        t.rational(GpsIfd, 4, Rat{{30, 1}, {0, 1}, {0, 1}});
        t.ascii(Ifd0, 0x010F, "Sony");
        break;
    case Bare:
        t.ascii(Ifd0, 0x0131, "x");
        break;
    // Numbers the panel has no name for must appear as the bare number, without a text in
    // brackets.
    case Odd:
        t.shortValue(Ifd0, 0x0112, 9);
        t.shortValue(ExifIfd, 0x8822, 12);
        t.shortValue(ExifIfd, 0x9207, 255);
        break;
    }
    return t.block();
}

} // namespace

class TestExifGroupBox : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Handed to the boxes by pointer. As a member it outlives them, since they are locals of the
    // test functions.
    ExifInfo exif;

    // Returns an empty path if the file could not be written. showEXIF() then shows nothing, so a
    // test that expects rows fails. An existing file of the same name is overwritten, which lets
    // data rows reuse one name.
    QString writeJpeg(const QString &name, const QList<QByteArray> &segments)
    {
        const QString path = dir.filePath(name);
        return writeFile(path, jpegWith(segments)) ? path : QString();
    }

private slots:
    void rowsOfTags_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Rows>("rows");
        // The rows are listed in the panel's order, not the file's: the manufacturer is written
        // first here but comes fourth in the table.
        const Rows camera{{"Dimension", "4000 x 3000"}, {"Orientation", "6 (Rotate -90)"},
                          {"Description", "A view"},    {"Manufacturer", "Canon"},
                          {"Model", "EOS 5D"},          {"Software", "GIMP 2.10"}};
        const Rows dates{{"Date Modified", "2021:05:06 07:08:09"},
                         {"Date Taken", "2020:01:02 03:04:05"},
                         {"Date Digitized", "2020:01:02 03:04:06"}};
        const Rows exposure{{"Focal Length", "50 mm"},
                            {"Focal Length In 35mm", "75"},
                            {"Flash", "Used"},
                            {"Exposure Program", "3 (Aperture Priority)"},
                            {"Exposure Time", "0.004 sec"},
                            {"Exposure Bias Value", "0.333333"},
                            {"F Number", "2.8"},
                            {"Shutter Speed", "8"},
                            {"ISO Speed Ratings", "400"},
                            {"F Stop Max", "4"},
                            {"Metering Mode", "5 (Multi-Segment)"}};
        // Degrees + minutes/60 + seconds/3600, to eight places: 48 + 51/60 + 30.1/3600 =
        // 48.85836111, and 2 + 17/60 + 40.41/3600 = 2.29455833.
        const Rows northEast{{"Latitude", "48.85836111 (48 51' 30.1\" N)"},
                             {"Longitude", "2.29455833 (2 17' 40.41\" E)"}};
        // South and west make the decimal value negative, while the part in brackets stays
        // positive and carries the letter: 33 + 51/60 + 25/3600 = 33.85694444.
        const Rows southWest{{"Latitude", "-33.85694444 (33 51' 25\" S)"},
                             {"Longitude", "-151.21444444 (151 12' 52\" W)"}};
        for (bool intel : {true, false}) {
            // The suffix is more than a label: rowsOfTags() reads the byte order back from the end
            // of the row's name.
            const char *order = intel ? "II" : "MM";
            QTest::addRow("camera %s", order) << int(Camera) << camera;
            QTest::addRow("dates %s", order) << int(Dates) << dates;
            QTest::addRow("exposure %s", order) << int(Exposure) << exposure;
            QTest::addRow("gps north east %s", order) << int(GpsNorthEast) << northEast;
            QTest::addRow("gps south west %s", order) << int(GpsSouthWest) << southWest;
        }
        QTest::newRow("no gps") << int(NoGps) << Rows{{"Manufacturer", "Nikon"}};
        QTest::newRow("latitude 0 hides both") << int(EquatorOnly) << Rows{{"Manufacturer", "Sony"}};
        QTest::newRow("values beyond the named ones")
            << int(Odd) << Rows{{"Orientation", "9"}, {"Exposure Program", "12"}, {"Metering Mode", "255"}};
    }
    void rowsOfTags()
    {
        QFETCH(int, kind);
        QFETCH(Rows, rows);
        const QString tag = QTest::currentDataTag();
        // Rows without a suffix, such as "no gps", count as Intel order. A new name that ends in
        // "MM" would switch the order.
        const bool intel = !tag.endsWith("MM");
        const QString path = writeJpeg("p.jpg", {app1(exifFor(Kind(kind), intel))});
        ExifGroupBox box(&exif);
        box.showEXIF(path, QStringLiteral("a comment"));
        QCOMPARE(box.rows(), rows);
        QCOMPARE(box.textEdit->toPlainText(), QStringLiteral("a comment"));
        // Filling in the comment changes the text edit too, but must not count as an edit by the
        // user.
        QVERIFY(!box.pushButton_save->isEnabled());

        // This works because in these cases the latitude, where there is one, is the first row.
        // Dates together with a position, as in copyText(), would push it further down.
        const bool gps = !rows.isEmpty() && rows.first().first == "Latitude";
        // The latitude's label cell holds a widget with the map button instead of plain text, so
        // its presence has to agree with the map link.
        auto *latitude = qobject_cast<LatitudeWidget *>(box.tableWidget->cellWidget(0, 0));
        QCOMPARE(latitude != nullptr, gps);
        QCOMPARE(box.map_link().isEmpty(), !gps);
        for (int row = 1; row < box.tableWidget->rowCount(); ++row)
            QVERIFY(!box.tableWidget->cellWidget(row, 0));
    }

    // Cameras pad their texts with NULs and spaces; the panel shows and copies the text alone.
    void paddedTextsShowWithoutPadding_data()
    {
        QTest::addColumn<bool>("intel");
        for (bool intel : {true, false})
            QTest::newRow(intel ? "II" : "MM") << intel;
    }
    void paddedTextsShowWithoutPadding()
    {
        QFETCH(bool, intel);
        TiffBuilder t(intel);
        // Padded to 32 bytes with NULs, and the entry's count below covers the padding as well.
        const QByteArray model = QByteArray("DSC-D700").leftJustified(32, '\0');
        t.add(Ifd0, 0x010F, 2, 6, QByteArray("SONY\0\0", 6));
        t.add(Ifd0, 0x0110, 2, 32, model);
        // A text made of nothing but NULs gives no row at all, so "Description" is missing from
        // the expected rows.
        t.add(Ifd0, 0x010E, 2, 19, QByteArray(19, '\0'));
        // The text ends at its first NUL, so "junk" must not show, and the spaces in front of that
        // NUL go as well.
        t.add(Ifd0, 0x0131, 2, 16, QByteArray("Ver.1.00  \0junk\0", 16));
        t.add(Ifd0, 0x0132, 2, 24, QByteArray("2001:02:03 04:05:06 \0\0\0\0", 24));
        t.add(ExifIfd, 0x9003, 2, 20, QByteArray("2001:02:03 04:05:06\0", 20));
        // Four bytes still fit into the value field, so the empty text is tested there as well as
        // in the data area.
        t.add(ExifIfd, 0x9004, 2, 4, QByteArray("\0\0\0\0", 4));
        ExifGroupBox box(&exif);
        box.showEXIF(writeJpeg("padded.jpg", {app1(t.block())}), QString());
        const Rows rows{{"Date Modified", "2001:02:03 04:05:06"},
                        {"Date Taken", "2001:02:03 04:05:06"},
                        {"Manufacturer", "SONY"},
                        {"Model", "DSC-D700"},
                        {"Software", "Ver.1.00"}};
        QCOMPARE(box.rows(), rows);

        // Rows 2 and 3 are Manufacturer and Model. Select without Clear adds to the selection, so
        // the second call keeps the first row.
        box.tableWidget->selectionModel()->select(box.tableWidget->model()->index(2, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        box.tableWidget->selectionModel()->select(box.tableWidget->model()->index(3, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Triggering the action directly runs the copy without opening the menu, which would wait
        // for an answer.
        box.contextMenu->actions().first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Manufacturer : \tSONY\nModel : \tDSC-D700"));
    }

    void shownAgainStartsFromNothing()
    {
        // One box is used for all the files below, so whatever a load fails to reset is still
        // there to be seen.
        ExifGroupBox box(&exif);
        const QString gps = writeJpeg("g.jpg", {app1(exifFor(GpsNorthEast, true))});
        box.showEXIF(gps, QString());
        QCOMPARE(box.tableWidget->rowCount(), 2);

        // No Exif block: empty table, comment still shown, no position left from before.
        const QString plain = writeJpeg("plain.jpg", {});
        box.showEXIF(plain, QStringLiteral("kept"));
        QCOMPARE(box.tableWidget->rowCount(), 0);
        QCOMPARE(box.textEdit->toPlainText(), QStringLiteral("kept"));
        QVERIFY(box.map_link().isEmpty());
        // Installed before the call, so that a link opened by mistake is caught here and no
        // browser starts.
        UrlCatcher catcher;
        box.show_on_map();
        QVERIFY(catcher.urls.isEmpty());

        const QString png = dir.filePath("t.png");
        QVERIFY(writeFile(png, pngBytes()));
        box.showEXIF(png, QStringLiteral("png text"));
        QCOMPARE(box.tableWidget->rowCount(), 0);
        QCOMPARE(box.textEdit->toPlainText(), QStringLiteral("png text"));

        // An empty path clears the panel completely: the comment passed with it is dropped, unlike
        // the one for a PNG file.
        box.showEXIF(QString(), QStringLiteral("ignored"));
        QCOMPARE(box.tableWidget->rowCount(), 0);
        QVERIFY(box.textEdit->toPlainText().isEmpty());
    }

    void mapButtonOpensPosition_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("north east") << int(GpsNorthEast)
                                    << "/maps/place/48.85836111,2.29455833/@48.85836111,2.29455833,12z";
        QTest::newRow("south west")
            << int(GpsSouthWest) << "/maps/place/-33.85694444,-151.21444444/@-33.85694444,-151.21444444,12z";
    }
    void mapButtonOpensPosition()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva"));
        // The link starts with this setting, so a fixed address makes the expected text
        // independent of what the user has stored. It is removed again at the end.
        settings.setValue(QStringLiteral("map_base_address_SE"), QStringLiteral("https://maps.example.org"));
        settings.sync();
        ExifGroupBox box(&exif);
        box.showEXIF(writeJpeg("m.jpg", {app1(exifFor(Kind(kind), true))}), QString());
        auto *latitude = qobject_cast<LatitudeWidget *>(box.tableWidget->cellWidget(0, 0));
        QVERIFY(latitude);
        QCOMPARE(latitude->button_map->text(), QStringLiteral("Map"));
        UrlCatcher catcher;
        // Clicks the button inside the table cell rather than calling show_on_map(), so the
        // connection from the widget to the box is tested too.
        QTest::mouseClick(latitude->button_map, Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.at(0).toString(), "https://maps.example.org" + path);
        settings.remove(QStringLiteral("map_base_address_SE"));
    }

    void copyText_data()
    {
        QTest::addColumn<QList<int>>("selectRows");
        QTest::addColumn<QString>("text");
        // An empty selection still replaces the clipboard, with an empty text.
        QTest::newRow("nothing selected") << QList<int>{} << QString();
        QTest::newRow("one row") << QList<int>{1} << "Date Taken : \t2020:01:02 03:04:05";
        // Selected from the bottom up, but copied in table order.
        QTest::newRow("two rows in order")
            << QList<int>{2, 0}
            << "Date Modified : \t2021:05:06 07:08:09\nDate Digitized : \t2020:01:02 03:04:06";
        // At the start of the text the latitude's empty label leaves no trace, not even a
        // separator, so the line begins with the value.
        QTest::newRow("latitude row") << QList<int>{3} << "48.85836111 (48 51' 30.1\" N)";
        QTest::newRow("latitude and longitude")
            << QList<int>{3, 4}
            << "48.85836111 (48 51' 30.1\" N)\nLongitude : \t2.29455833 (2 17' 40.41\" E)";
        // The latitude label holds a widget, so its cell adds an empty text after the separator.
        QTest::newRow("a row, then latitude")
            << QList<int>{0, 3}
            << "Date Modified : \t2021:05:06 07:08:09\n : \t48.85836111 (48 51' 30.1\" N)";
    }
    // Builds its own block, since no Kind has both dates and a position, and the rows to select
    // include both.
    void copyText()
    {
        QFETCH(QList<int>, selectRows);
        QFETCH(QString, text);
        TiffBuilder t(true);
        t.add(GpsIfd, 1, 2, 2, QByteArray("N\0", 2));
        t.rational(GpsIfd, 2, Rat{{48, 1}, {51, 1}, {3010, 100}});
        t.add(GpsIfd, 3, 2, 2, QByteArray("E\0", 2));
        t.rational(GpsIfd, 4, Rat{{2, 1}, {17, 1}, {4041, 100}});
        t.ascii(Ifd0, 0x0132, "2021:05:06 07:08:09");
        t.ascii(ExifIfd, 0x9003, "2020:01:02 03:04:05");
        t.ascii(ExifIfd, 0x9004, "2020:01:02 03:04:06");
        ExifGroupBox box(&exif);
        box.showEXIF(writeJpeg("c.jpg", {app1(t.block())}), QString());
        // Rows: 0 Date Modified, 1 Date Taken, 2 Date Digitized, 3 Latitude, 4 Longitude.
        QCOMPARE(box.tableWidget->rowCount(), 5);
        QVERIFY(qobject_cast<LatitudeWidget *>(box.tableWidget->cellWidget(3, 0)));
        // A known text, so that the case with nothing selected can tell an emptied clipboard from
        // one that was never written.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        for (int row : selectRows)
            box.tableWidget->selectionModel()->select(box.tableWidget->model()->index(row, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
        box.contextMenu->actions().first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    void panelLayout()
    {
        ExifGroupBox box(&exif);
        QVERIFY(box.title().isEmpty());
        QCOMPARE(box.tableWidget->columnCount(), 2);
        // 125 at the least, more where a label of this language and font needs it.
        QVERIFY(box.tableWidget->columnWidth(0) >= 125);
        QCOMPARE(box.tableWidget->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(box.tableWidget->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(box.tableWidget->verticalHeader()->defaultSectionSize(), 20);
        // isHidden() tells whether the header itself was hidden. isVisible() would be false in any
        // case, because the box is never shown here.
        QVERIFY(box.tableWidget->horizontalHeader()->isHidden());
        QVERIFY(box.tableWidget->verticalHeader()->isHidden());
        QCOMPARE(box.tableWidget->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(box.pushButton_save->text(), QStringLiteral("Save Jpeg-Comment"));
        QVERIFY(!box.pushButton_save->isEnabled());
        // The copy tests trigger actions().first(), so they rely on the copy action being the
        // first in this menu.
        QCOMPARE(box.contextMenu->actions().size(), 1);
        QCOMPARE(box.contextMenu->actions().first()->text(), QStringLiteral("Copy Text"));
        QCOMPARE(box.tableWidget->contextMenuPolicy(), Qt::CustomContextMenu);
    }

    void commentEditingAndSave()
    {
        ExifGroupBox box(&exif);
        // Connected before anything is loaded, so the counts below would also include a signal
        // sent by showEXIF().
        QSignalSpy saved(&box, &ExifGroupBox::pushButton_save_clicked_signal);
        box.showEXIF(writeJpeg("e.jpg", {}), QString());
        QVERIFY(!box.pushButton_save->isEnabled());
        // Key presses and mouse clicks are meant for visible widgets, so the box has to be shown
        // before they are sent.
        box.show();
        QTest::keyClicks(box.textEdit, QStringLiteral("hi"));
        QVERIFY(box.pushButton_save->isEnabled());
        // Emptying the text leaves the button as it was; saving then writes an empty comment.
        box.textEdit->clear();
        QVERIFY(box.pushButton_save->isEnabled());
        QTest::mouseClick(box.pushButton_save, Qt::LeftButton);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QString());
        // Saving disables the button again until the next edit.
        QVERIFY(!box.pushButton_save->isEnabled());

        // Markup is shown formatted and saved as its plain text.
        box.showEXIF(writeJpeg("h.jpg", {}), QStringLiteral("<b>bold</b>"));
        QCOMPARE(box.textEdit->toPlainText(), QStringLiteral("bold"));
        // Both numbers stand for bold; which of them toHtml() writes depends on the Qt version.
        QVERIFY(box.textEdit->toHtml().contains("font-weight:600") ||
                box.textEdit->toHtml().contains("font-weight:700"));
        QVERIFY(!box.pushButton_save->isEnabled());
        // Appending an empty paragraph is an edit that adds only a line break, which is why the
        // saved text below is "bold\n", with the markup gone.
        box.textEdit->append(QString());
        QVERIFY(box.pushButton_save->isEnabled());
        // Called directly this time, and it must send the same signal as the click did, bringing
        // the count to two.
        box.pushButton_save_clicked();
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1).at(0).toString(), QStringLiteral("bold\n"));
    }
};

VEMLARIX_TEST_MAIN(TestExifGroupBox)
#include "tst_exifgroupbox.moc"
