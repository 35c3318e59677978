/*
 * Checks contact sheets from the plain layout and text functions up to the files a whole dialog
 * run writes. A typical writing test takes a folder from freshFolder, puts solid-coloured pictures
 * in it, builds the dialog with dialog(), sizes it with setPage, names the pictures through
 * setItems, calls button_create_clicked and then reads the sheets back by pixel. The tests share
 * one temporary directory, one BrowsingContext and its record list, so a test that needs files
 * calls freshFolder before dialog(). Stored settings are cleared before each test, which makes the
 * first-run values the common starting point. Expected pixel positions come either from sums
 * worked out by hand or from the same pageGeometry the layout tests pin down.
 */
#include "keyboard.h"
#include "layoutcheck.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "convert/convertengine.h"
#include "print/contactsheet.h"
#include "print/contactsheetdlg.h"
#include "store/browsingcontext.h"
#include "print/printpicture.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"
#include "widgets/simpleviewdlg.h"
#include "widgets/tblrwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {

// A picture with smooth areas and sharp edges, as photographs have.
QImage photoLike(const QSize &size)
{
    // A new QImage holds undefined pixels until the gradient below covers the whole rectangle.
    // Positions are fractions of the size, so the same scene appears at any resolution: at 2400 x
    // 1800 the ellipse starts at (1320, 360) and is 720 x 720.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    // Beyond its radius a gradient repeats its last colour by default. At 2400 x 1800 the centre
    // is (720, 720) and the radius 1920, while the bottom right corner is about 1997 away, so that
    // corner is the plain last colour.
    QRadialGradient g(size.width() * 0.3, size.height() * 0.4, size.width() * 0.8);
    g.setColorAt(0, QColor(250, 220, 120));
    g.setColorAt(0.5, QColor(60, 140, 200));
    g.setColorAt(1, QColor(20, 30, 60));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QRectF(size.width() * 0.55, size.height() * 0.2, size.width() * 0.3, size.height() * 0.4));
    p.setBrush(QColor(30, 160, 60));
    p.drawRect(QRectF(size.width() * 0.1, size.height() * 0.65, size.width() * 0.35, size.height() * 0.2));
    return image;
}

// Returns the path, or an empty string when saving fails, so a QVERIFY on its size() catches a
// failed write. The suffix of the name selects the format. The name may hold a subfolder, as in
// "A/1.png", but that folder must exist already because save() makes none.
QString writeSolid(const QString &dir, const QString &name, const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(dir).filePath(name);
    return image.save(path) ? path : QString();
}

// Mean and largest difference of two pictures of one size over the three colours.
void difference(const QImage &a, const QImage &b, double *mean, int *largest)
{
    // Bringing both pictures to RGB32 takes alpha and the storage format out of the comparison.
    // They must be of equal size and not empty, because the loops run over the first one's size
    // and the mean is divided by it.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    int most = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r);
            const QRgb q = y.pixel(c, r);
            // The three colours count separately. For (10, 20, 30) against (13, 20, 24) the
            // differences are 3, 0 and 6: the sum grows by 9, a mean of 3 for that pixel, and the
            // largest difference becomes 6.
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(d);
                most = qMax(most, std::abs(d));
            }
        }
    *mean = double(sum) / (3.0 * x.width() * x.height());
    *largest = most;
}

// Each colour must be within the tolerance by itself and alpha is ignored. With 12, pure red
// accepts (243, 12, 12) but not (242, 0, 0), so a large error in one colour is not hidden by two
// exact ones.
bool near(QRgb a, const QColor &b, int tolerance = 12)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Counts pixels that differ from the background at all, alpha included, so the background has to
// be an opaque value such as qRgb gives. The rectangle is not cut to the image, so the caller must
// keep it inside. QRect's right() and bottom() are the last pixels within, hence the <= in the
// loops.
int inkCount(const QImage &image, const QRect &rect, QRgb background)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != background)
                ++n;
    return n;
}

// The height of the tallest run of rows that hold dark pixels within `rect`.
int tallestInk(const QImage &image, const QRect &rect)
{
    // Cutting to the image lets a caller pass a rectangle that reaches past an edge. If nothing is
    // left the loops do not run and the result is 0.
    const QRect r = rect & image.rect();
    int best = 0;
    int run = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        bool ink = false;
        // One dark pixel is enough for a row, so the scan of the row stops there. Pure red has a
        // qGray of 87 and would count as dark too, which is why a text under a red picture has to
        // be measured from below that picture.
        for (int x = r.left(); x <= r.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 100;
        // A row without ink ends the run, so separate lines of text are not added up. Rows of ink,
        // ink, blank, ink give 2, not 3.
        run = ink ? run + 1 : 0;
        best = qMax(best, run);
    }
    return best;
}

// The box of the pixels near `color`.
QRect colourBox(const QImage &image, const QColor &color)
{
    // Uniting a null QRect with a one-pixel rectangle gives that pixel, so the first match needs
    // no special case. Without a match the box stays empty, which the caller tests with isEmpty().
    // The tolerance of 40 used below leaves room for the colour shifts of a JPEG file.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixel(x, y), color, 40))
                box |= QRect(x, y, 1, 1);
    return box;
}

QStringList sheetFiles(const QString &dir)
{
    // Lists the source pictures beside the sheets, so a test that wants the sheets alone filters
    // by a name such as "Trip". QDir sorts by name without regard to case, so tests that compare
    // the whole list first sort it themselves.
    QStringList names = QDir(dir).entryList(QDir::Files);
    names.removeAll(QStringLiteral(".showInfo.lji"));
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills a table, and the test of the same name then runs once for each row. Members are
// built in declaration order too, and some of them are bound to earlier ones, so that order
// matters.
class TestContactSheet : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and held as the first member, so it is destroyed last: the directory
    // goes away only after the store and the context that work on its folders.
    std::unique_ptr<QTemporaryDir> tmp;
    // Must stay above current, list and store, which are bound to it while the test object is
    // built. The references mean that a change of folder or records made through the context shows
    // in current and list at once.
    BrowsingContext browsing;
    const QString &current = browsing.folder();
    QList<JpgInfo> &list = *browsing.records();
    QStringList filters{QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.JPG")};
    QString thumbFolder;
    QSize thumbBox{100, 70};
    Lji_manager store{&browsing};

    // A folder of its own for each test, as the main window's current folder.
    QString freshFolder(const QString &name = QStringLiteral("Trip"))
    {
        // The serial number goes into the parent, giving "1/Trip", "2/Trip" and so on, while the
        // last part keeps its name. Sheets are named after that last part, so tests can expect
        // "Trip.png" in whichever folder they run.
        browsing.setFolder(tmp->path() + QLatin1Char('/') + QString::number(++serial) + QLatin1Char('/') +
                           name);
        // Here current already names the new folder, since it refers to the context's own string.
        // mkpath also makes the numbered parent.
        QDir().mkpath(current);
        // Records left by an earlier test, such as one with a turn of 90 degrees, would otherwise
        // still be in the shared list. The folder is then returned by value, so a caller's copy
        // stays put when the test later moves the context to another folder.
        list.clear();
        return current;
    }
    // Raised before use and not reset, so rows of one data table get separate folders as well.
    int serial = 0;

    std::unique_ptr<ContactSheetDlg> dialog()
    {
        // The context is filled before the dialog is built on it. Stored settings already show in
        // the dialog when this function returns, so a test that plants stored values has to write
        // them before calling it.
        browsing.setThumbFolder(thumbFolder);
        browsing.setThumbBox(thumbBox);
        browsing.setNameFilters(filters);
        auto d = std::make_unique<ContactSheetDlg>(&store, &browsing);
        d->caption_screen_size = QSize(1000, 800);
        return d;
    }

    // Both sides fixed: pages; only one: a strip. PNG output, no text unless given.
    static void setPage(ContactSheetDlg *d, bool w, bool h, const QSize &size, int rows, int columns,
                        int spacing)
    {
        // Which sides are ticked decides the kind of sheet: both give pages of a fixed size, the
        // height alone a horizontal strip, the width alone a vertical one.
        d->checkBox_canvas_w->setChecked(w);
        d->checkBox_canvas_h->setChecked(h);
        // setChecked emits toggled but not clicked. Calling the enabling rules directly brings the
        // controls up to date whichever signal the dialog listens to.
        d->setEnableDisableWidgets();
        d->spinBox_canvas_w->setValue(size.width());
        d->spinBox_canvas_h->setValue(size.height());
        // The row count sits in the width row and the column count in the height row, because a
        // strip of fixed width grows downwards by rows and one of fixed height grows sideways by
        // columns. Pages use both.
        d->spinBox_canvas_w_nrows->setValue(rows);
        d->spinBox_canvas_h_ncolumns->setValue(columns);
        // Margins, colours and the three texts are not touched here. The defaults "$B", "$P" and
        // "$i/$n" therefore stay in force, and a test that needs bare pictures or empty margins
        // clears the fields itself.
        d->spinBox_spacing->setValue(spacing);
        d->fileTypeCombo->setCurrentIndex(d->fileTypeCombo->findText(QStringLiteral("PNG image (*.png)")));
        // At 72 DPI a point is a pixel.
        d->comboBox_canvas_w_dpi->setCurrentIndex(d->comboBox_canvas_w_dpi->findText(QStringLiteral("72")));
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase keeps the tests from running, so the others can use the
        // directory without testing it again.
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        browsing.setNameFilters(filters);
        store.saveShowInfo_on = [] { return false; };
        // Tests close their dialog, often the only window. Qt would then ask the application to
        // quit, which could cut short the event loops that later tests wait in.
        qApp->setQuitOnLastWindowClosed(false);
    }

    // Qt Test calls init before each test and before each row of a data table. Without the
    // clearing, a value stored by one dialog on closing, such as a spacing of 12, would be the
    // starting value of the next test.
    void init() { QSettings(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication()).clear(); }

    // Lengths

    void pixelsToLength_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("text");
        // The unit is the index in the unit list: 0 for cm, 1 for mm, 2 for inch. 1024 pixels at
        // 300 DPI are 3.4133 inch or 8.669 cm, written as 8.67, 86.7 or 3.41: two decimals for cm
        // and inch, one for mm. Trailing zeros stay, as 6.50 shows.
        QTest::newRow("cm") << 1024 << 0 << 300 << "8.67";
        QTest::newRow("mm") << 1024 << 1 << 300 << "86.7";
        QTest::newRow("inch") << 1024 << 2 << 300 << "3.41";
        QTest::newRow("height cm") << 768 << 0 << 300 << "6.50";
        QTest::newRow("height mm") << 768 << 1 << 300 << "65.0";
        QTest::newRow("600 dpi") << 1000 << 0 << 600 << "4.23";
    }
    void pixelsToLength()
    {
        QFETCH(int, pixels);
        QFETCH(int, unit);
        QFETCH(int, dpi);
        QFETCH(QString, text);
        QCOMPARE(contactsheet::pixelsToLength(pixels, unit, dpi), text);
    }

    void lengthToPixels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        // 10 inch times 72 pixels per inch. Input that gives no usable length, such as a negative,
        // empty or unreadable text, has to give 0 pixels.
        QTest::newRow("10 inch at 72") << "10" << 2 << 72 << 720;
        QTest::newRow("negative") << "-3" << 2 << 72 << 0;
        // 4.23 / 2.54 * 600 is 999.2, so 999. Since 1000 pixels at 600 DPI are shown as 4.23 cm,
        // going to a length and back can lose a pixel; the dialog tests further down rely on this
        // difference.
        QTest::newRow("4.23 cm at 600") << "4.23" << 0 << 600 << 999;
        QTest::newRow("blanks around") << "  4.23 " << 0 << 600 << 999;
        QTest::newRow("8.67 cm at 300") << "8.67" << 0 << 300 << 1024;
        QTest::newRow("empty") << "" << 0 << 300 << 0;
        // The decimal sign is a point. A comma makes the text unreadable as a number and gives 0
        // rather than 8 or 867.
        QTest::newRow("comma") << "8,67" << 0 << 300 << 0;
        // A finite number beyond the range is held at 999999, while infinity and "nan" count as no
        // number and give 0.
        QTest::newRow("huge") << "1e300" << 0 << 600 << 999999;
        QTest::newRow("infinite") << "inf" << 0 << 600 << 0;
        QTest::newRow("not a number") << "nan" << 0 << 600 << 0;
        QTest::newRow("no resolution") << "10" << 0 << 0 << 0;
    }
    void lengthToPixels()
    {
        QFETCH(QString, text);
        QFETCH(int, unit);
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        QCOMPARE(contactsheet::lengthToPixels(text, unit, dpi), pixels);
    }

    void lengthFieldsFollowTheFirstRow()
    {
        auto d = dialog();
        setPage(d.get(), true, true, QSize(1024, 768), 3, 4, 5);
        // Index 3 is 300 DPI and unit index 0 is cm, the settings behind 8.67 for 1024 pixels and
        // 6.50 for 768.
        d->comboBox_canvas_w_dpi->setCurrentIndex(3);
        d->comboBox_canvas_w_mmcm->setCurrentIndex(0);
        QCOMPARE(d->lineEdit_canvas_w->text(), QStringLiteral("8.67"));
        QCOMPARE(d->lineEdit_canvas_h->text(), QStringLiteral("6.50"));
        // Changing the unit must rewrite both length texts and the other row's unit, while the
        // pixels stay: the lengths are a view of the pixels, not the other way round.
        d->comboBox_canvas_w_mmcm->setCurrentIndex(1);
        QCOMPARE(d->comboBox_canvas_h_mmcm->currentIndex(), 1);
        QCOMPARE(d->lineEdit_canvas_w->text(), QStringLiteral("86.7"));
        QCOMPARE(d->lineEdit_canvas_h->text(), QStringLiteral("65.0"));
        QCOMPARE(d->spinBox_canvas_w->value(), 1024);
        QCOMPARE(d->spinBox_canvas_h->value(), 768);
        // The height row's resolution is copied to the width row.
        d->comboBox_canvas_h_mmcm->setCurrentIndex(0);
        d->comboBox_canvas_h_dpi->setCurrentIndex(4);
        QCOMPARE(d->comboBox_canvas_w_dpi->currentText(), QStringLiteral("600"));
        // 1000 / 600 * 2.54 is 4.233, shown as 4.23. Read back, that text would give 999, so the
        // unchanged 1000 checked next proves that the shown length was not taken as input.
        d->spinBox_canvas_w->setValue(1000);
        QCOMPARE(d->lineEdit_canvas_w->text(), QStringLiteral("4.23"));
        // A length field left unchanged is not read back into its pixels.
        emit d->lineEdit_canvas_h->editingFinished();
        QCOMPARE(d->spinBox_canvas_w->value(), 1000);
        d->lineEdit_canvas_w->selectAll();
        // The text is selected before typing so that the keys replace it. Return ends the editing,
        // and the huge length arrives in the pixel field as the upper limit.
        QTest::keyClicks(d->lineEdit_canvas_w, QStringLiteral("1e300"));
        QTest::keyClick(d->lineEdit_canvas_w, Qt::Key_Return);
        QCOMPARE(d->spinBox_canvas_w->value(), 999999);
    }

    // Pixels typed and then tabbed through the length fields stay the pixels typed; a length
    // typed gives the pixels of that length.
    void typedSizesSurviveTabbing_data()
    {
        QTest::addColumn<bool>("typePixels");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QSize>("pixels");
        // In this row the pixel field is typed into and the length fields are only passed through.
        // The next row types a length, and 8.67 / 2.54 * 300 gives 1024. The height stays 768 in
        // both.
        QTest::newRow("pixels") << true << "200" << QSize(200, 768);
        QTest::newRow("cm") << false << "8.67" << QSize(1024, 768);
    }
    void typedSizesSurviveTabbing()
    {
        QFETCH(bool, typePixels);
        QFETCH(QString, typed);
        QFETCH(QSize, pixels);
        auto d = dialog();
        // The width starts at 500, which neither row expects, so a typed value that never arrives
        // makes the test fail.
        setPage(d.get(), true, true, QSize(500, 768), 3, 4, 5);
        d->comboBox_canvas_w_mmcm->setCurrentIndex(0);
        d->comboBox_canvas_w_dpi->setCurrentIndex(3); // 300 DPI
        d->show();
        // Keyboard focus needs an active window. Without the wait the typed keys could come before
        // the focus and be lost.
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // The two branches have different pointer types, so one is cast to the common base for the
        // conditional expression to compile.
        QWidget *field = typePixels ? static_cast<QWidget *>(d->spinBox_canvas_w) : d->lineEdit_canvas_w;
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        if (typePixels)
            d->spinBox_canvas_w->selectAll();
        else
            d->lineEdit_canvas_w->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QVERIFY(testkeys::tabThrough({d->lineEdit_canvas_w, d->lineEdit_canvas_h}));
        QCOMPARE(QSize(d->spinBox_canvas_w->value(), d->spinBox_canvas_h->value()), pixels);
    }

    // The dialog can be read with every output type, and choosing a type moves no control.
    void everyTypeCanBeReadAndStaysStill()
    {
        auto d = dialog();
        setPage(d.get(), true, true, QSize(1024, 768), 3, 4, 5);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QStringList problems;
        // Positions are taken once, with the PNG type that setPage chose, and each type is
        // compared with that one set. A shift that builds up over several types is therefore still
        // seen.
        const QHash<QWidget *, QRect> first = layoutcheck::positions(d.get());
        for (int i = 0; i < d->fileTypeCombo->count(); ++i) {
            d->fileTypeCombo->setCurrentIndex(i);
            problems << layoutcheck::problemsOnEveryPage(d.get());
            problems << layoutcheck::moved(first, layoutcheck::positions(d.get()));
        }
        // A fault that shows with several output types is reported once.
        problems.removeDuplicates();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Enabling rules

    void enablingRules_data()
    {
        QTest::addColumn<bool>("w");
        QTest::addColumn<bool>("h");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("margins");
        QTest::addColumn<bool>("widthRow");
        QTest::addColumn<bool>("heightRow");
        // With neither side ticked no kind of sheet is defined, so creating, the preview and the
        // output options are all off.
        QTest::newRow("neither") << false << false << "PNG image (*.png)" << false << false << false << false
                                 << false << false;
        // A strip has no page around it, so margins, header and footer stay off. Of the two
        // counts, only the one along the strip's growth is open: rows for a fixed width, columns
        // for a fixed height.
        QTest::newRow("width only") << true << false << "PNG image (*.png)" << true << true << true << false
                                    << true << false;
        QTest::newRow("height only") << false << true << "PNG image (*.png)" << true << true << true << false
                                     << false << true;
        QTest::newRow("both") << true << true << "PNG image (*.png)" << true << true << true << true << true
                              << true;
        // PDF differs from a picture type in the preview alone, which is off; Create stays on.
        QTest::newRow("both, PDF") << true << true << "PDF Portable Document Format (*.pdf)" << true << false
                                   << true << true << true << true;
    }
    void enablingRules()
    {
        QFETCH(bool, w);
        QFETCH(bool, h);
        QFETCH(QString, type);
        auto d = dialog();
        d->fileTypeCombo->setCurrentIndex(d->fileTypeCombo->findText(type));
        d->checkBox_canvas_w->setChecked(w);
        d->checkBox_canvas_h->setChecked(h);
        d->setEnableDisableWidgets();
        QTEST(d->button_create->isEnabled(), "create");
        QTEST(d->button_preview->isEnabled(), "preview");
        QTEST(d->groupBox_output->isEnabled(), "output");
        // Spacing and file text have no column of their own: they follow the output group in all
        // five rows, just as header and footer below follow the margins.
        QTEST(d->spinBox_spacing->isEnabled(), "output");
        QTEST(d->lineEdit_fileText->isEnabled(), "output");
        QTEST(d->tblrWidget_margins->isEnabled(), "margins");
        QTEST(d->lineEdit_header->isEnabled(), "margins");
        QTEST(d->comboBox_alignment_footer->isEnabled(), "margins");
        QTEST(d->spinBox_canvas_w_nrows->isEnabled(), "widthRow");
        QTEST(d->lineEdit_canvas_w->isEnabled(), "widthRow");
        QTEST(d->spinBox_canvas_h_ncolumns->isEnabled(), "heightRow");
        // The file list, the reset button and the tick box of the width stay usable in each row.
        // Otherwise the state with nothing ticked could not be left again.
        QVERIFY(d->fileTreeWidget->isEnabled());
        QVERIFY(d->pushButton_reset->isEnabled());
        QVERIFY(d->checkBox_canvas_w->isEnabled());
    }

    void outputTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<QString>("group"); // the one option group shown
        QTest::newRow("jpg") << "JPG image (*.jpg)"
                             << "jpg"
                             << "RGB32"
                             << "jpeg";
        QTest::newRow("png") << "PNG image (*.png)"
                             << "png"
                             << "ARGB32"
                             << "png";
        QTest::newRow("tiff") << "TIFF image (*.tiff)"
                              << "tiff"
                              << "RGB32"
                              << "tiff";
        QTest::newRow("webp") << "WEBP image (*.webp)"
                              << "webp"
                              << "RGB32"
                              << "webp";
        QTest::newRow("bmp") << "BMP image (*.bmp)"
                             << "bmp"
                             << "RGB32"
                             << "";
        QTest::newRow("pdf") << "PDF Portable Document Format (*.pdf)"
                             << "pdf"
                             << "RGB32"
                             << "";
    }
    void outputTypes()
    {
        QFETCH(QString, type);
        QFETCH(QString, group);
        auto d = dialog();
        d->show();
        // The installed image plugins decide which types the list holds. findText gives -1 for a
        // missing one, and the row is then skipped rather than failed.
        const int index = d->fileTypeCombo->findText(type);
        if (index < 0)
            QSKIP("this writer is not installed");
        // From another type, so that the change is seen.
        d->fileTypeCombo->setCurrentIndex(index == 0 ? 1 : 0);
        // Puts the pixel format on its first entry, so that the value expected later has to come
        // from the change of type on the next line.
        d->comboBox_imageFormat->setCurrentIndex(0);
        d->fileTypeCombo->setCurrentIndex(index);
        QTEST(d->currentFormatKey(), "key");
        QTEST(d->comboBox_imageFormat->currentText(), "pixelFormat");
        const QList<QPair<QString, QGroupBox *>> groups{{QStringLiteral("jpeg"), d->groupBox_jpeg},
                                                        {QStringLiteral("png"), d->groupBox_png},
                                                        {QStringLiteral("tiff"), d->groupBox_tiff},
                                                        {QStringLiteral("webp"), d->groupBox_webp}};
        // isVisible() is true only when the parents are shown as well, so the dialog was shown at
        // the start. BMP and PDF have an empty group name, which matches none of the four, so for
        // them all four must be hidden.
        for (const auto &g : groups)
            QCOMPARE(g.second->isVisible(), g.first == group);
    }

    // ICNS is left out too: Qt's writer would squash the sheet into a square icon and say it worked.
    void typeListHasNoWbmpNorIcnsAndEndsWithPdf()
    {
        auto d = dialog();
        QCOMPARE(d->fileTypeCombo->findText(QStringLiteral("WBMP image (*.wbmp)")), -1);
        // Makes sure the ICNS writer is there. Without it the entry would be missing from the list
        // anyway, and the next check would pass without proving anything.
        QVERIFY(QImageWriter::supportedImageFormats().contains("icns"));
        QCOMPARE(d->fileTypeCombo->findText(QStringLiteral("ICNS image (*.icns)")), -1);
        // PDF at the end of the list is also what pdfPageByPdfinfo relies on when it selects the
        // type by count() - 1.
        QCOMPARE(d->fileTypeCombo->itemText(d->fileTypeCombo->count() - 1),
                 QStringLiteral("PDF Portable Document Format (*.pdf)"));
        QCOMPARE(d->fileTypeCombo->itemText(0), QStringLiteral("BMP image (*.bmp)"));
    }

    void oneQualityForJpegAndWebp()
    {
        auto d = dialog();
        // Two sliders and two number fields show one value. It is set once from the JPEG side and
        // once from the WEBP side, so the link is checked in both directions.
        d->slider_quality->setValue(75);
        QCOMPARE(d->spinBox_quality->value(), 75);
        QCOMPARE(d->slider_quality_webp->value(), 75);
        QCOMPARE(d->spinBox_quality_webp->value(), 75);
        d->slider_quality_webp->setValue(33);
        QCOMPARE(d->slider_quality->value(), 33);
        QCOMPARE(d->spinBox_quality->value(), 33);
    }

    // Settings

    void firstRunDefaults()
    {
        auto d = dialog();
        QVERIFY(!d->checkBox_canvas_w->isChecked());
        QVERIFY(!d->checkBox_canvas_h->isChecked());
        QCOMPARE(d->spinBox_canvas_w->value(), 1024);
        QCOMPARE(d->spinBox_canvas_h->value(), 768);
        QCOMPARE(d->lineEdit_canvas_w->text(), QStringLiteral("8.67"));
        QCOMPARE(d->lineEdit_canvas_h->text(), QStringLiteral("6.50"));
        QCOMPARE(d->comboBox_canvas_w_dpi->currentText(), QStringLiteral("300"));
        QCOMPARE(d->comboBox_canvas_w_mmcm->currentText(), QStringLiteral("cm"));
        QCOMPARE(d->spinBox_canvas_w_nrows->value(), 3);
        QCOMPARE(d->spinBox_canvas_h_ncolumns->value(), 4);
        QCOMPARE(d->spinBox_spacing->value(), 5);
        // The order is that of the margin fields' index: top 40, left 5, right 5, bottom 20.
        const int margins[4] = {40, 5, 5, 20};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(d->tblrWidget_margins->spinBox[i]->value(), margins[i]);
        QVERIFY(d->checkBox_separate->isChecked());
        QVERIFY(!d->checkBox_embed_caption->isChecked());
        QCOMPARE(d->lineEdit_fileText->text(), QStringLiteral("$B"));
        QCOMPARE(d->lineEdit_header->text(), QStringLiteral("$P"));
        QCOMPARE(d->comboBox_alignment_header->currentText(), QStringLiteral("Align Center"));
        QCOMPARE(d->lineEdit_footer->text(), QStringLiteral("$i/$n"));
        QCOMPARE(d->comboBox_alignment_footer->currentText(), QStringLiteral("Align Right"));
        QCOMPARE(d->label_font_fileText->text(), QStringLiteral("  Arial  10 "));
        QCOMPARE(d->label_font_header->text(), QStringLiteral("  Arial  20 "));
        QCOMPARE(d->label_font_footer->text(), QStringLiteral("  Arial  10 "));
        QCOMPARE(d->bgColor, QColor(Qt::white));
        QCOMPARE(d->color_fileText, QColor(Qt::black));
        QCOMPARE(d->pushButton_bgColor->styleSheet(),
                 QStringLiteral("background: rgba(255, 255, 255, 255);"));
        // Nothing stored: the JPG entry, whatever index the installed writers give it.
        QCOMPARE(d->fileTypeCombo->currentText(), QStringLiteral("JPG image (*.jpg)"));
        QCOMPARE(d->slider_quality->value(), 90);
        QCOMPARE(d->spinBox_quality->value(), 90);
        // The dialog has not been shown, so isVisible() would be false here. isVisibleTo asks
        // whether the group would appear once the dialog does.
        QVERIFY(d->groupBox_jpeg->isVisibleTo(d.get()));
        // Neither side is ticked on a first run, so there is nothing to create yet.
        QVERIFY(!d->button_create->isEnabled());
    }

    void storedValuesOutsideTheirLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // Each row plants one bad value and then all checks run. A bad entry must fall back to its
        // own default and leave the other settings as they are.
        QTest::newRow("type index too large") << "fileTypeCombo" << QVariant(999);
        QTest::newRow("type index negative") << "fileTypeCombo" << QVariant(-4);
        QTest::newRow("unit") << "comboBox_canvas_w_mmcm" << QVariant(7);
        QTest::newRow("dpi") << "comboBox_canvas_h_dpi" << QVariant(-1);
        QTest::newRow("dpi as text") << "comboBox_canvas_w_dpi" << QVariant(QStringLiteral("many"));
        QTest::newRow("header alignment") << "comboBox_alignment_header" << QVariant(9);
        QTest::newRow("footer alignment") << "comboBox_alignment_footer" << QVariant(1.5);
        QTest::newRow("pixels") << "spinBox_canvas_w" << QVariant(QStringLiteral("1e300"));
    }
    void storedValuesOutsideTheirLists()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        {
            QSettings s(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication());
            // Stored options use the name of their control with "_SE" behind it, in the group
            // contactSheet. The braces end the QSettings object before the dialog is built, and
            // its destructor writes what is still pending.
            s.setValue(QStringLiteral("contactSheet/%1_SE").arg(name), value);
        }
        auto d = dialog();
        QCOMPARE(d->fileTypeCombo->currentText(), QStringLiteral("JPG image (*.jpg)"));
        QCOMPARE(d->comboBox_canvas_w_mmcm->currentIndex(), 0);
        QCOMPARE(d->comboBox_canvas_w_dpi->currentText(), QStringLiteral("300"));
        QCOMPARE(d->comboBox_canvas_h_dpi->currentText(), QStringLiteral("300"));
        QCOMPARE(d->comboBox_alignment_header->currentIndex(), 1);
        QCOMPARE(d->comboBox_alignment_footer->currentIndex(), 2);
        // List positions outside their range fall back to the default, but a number is held at its
        // limit: "1e300" becomes 999999, not 1024.
        QCOMPARE(d->spinBox_canvas_w->value(), name == QLatin1String("spinBox_canvas_w") ? 999999 : 1024);
        QVERIFY(!d->lineEdit_canvas_w->text().isEmpty());
    }

    void storedTypeIndexIsKept()
    {
        auto d = dialog();
        const int png = d->fileTypeCombo->findText(QStringLiteral("PNG image (*.png)"));
        d->fileTypeCombo->setCurrentIndex(png);
        // Closing is what stores the options. The second dialog is then built from the stored
        // index, and it must also apply what hangs on the type, here the pixel format ARGB32 for
        // PNG.
        d->close();
        QCOMPARE(QSettings(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication())
                     .value(QStringLiteral("contactSheet/fileTypeCombo_SE"))
                     .toInt(),
                 png);
        auto again = dialog();
        QCOMPARE(again->fileTypeCombo->currentIndex(), png);
        QCOMPARE(again->comboBox_imageFormat->currentText(), QStringLiteral("ARGB32"));
    }

    void heightRowUnitWinsOnRead()
    {
        {
            QSettings s(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication());
            // Both rows show one unit in the dialog, so two stored units that differ need a
            // winner. Here 1 (mm) for the width loses to 0 (cm) for the height, and both lists
            // show cm.
            s.setValue(QStringLiteral("contactSheet/comboBox_canvas_w_mmcm_SE"), 1);
            s.setValue(QStringLiteral("contactSheet/comboBox_canvas_h_mmcm_SE"), 0);
        }
        auto d = dialog();
        QCOMPARE(d->comboBox_canvas_w_mmcm->currentText(), QStringLiteral("cm"));
        QCOMPARE(d->comboBox_canvas_h_mmcm->currentText(), QStringLiteral("cm"));
    }

    void closeStoresCancelDoesNot_data()
    {
        QTest::addColumn<bool>("byClose");
        QTest::newRow("close box") << true;
        QTest::newRow("cancel") << false;
    }
    void closeStoresCancelDoesNot()
    {
        QFETCH(bool, byClose);
        {
            // The inner block destroys the first dialog before the second is built, so the spacing
            // checked afterwards can have come only through the stored settings: 12 after closing,
            // the default 5 after Cancel.
            auto d = dialog();
            d->show();
            d->spinBox_spacing->setValue(12);
            if (byClose)
                d->close();
            else
                d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        }
        auto d = dialog();
        QCOMPARE(d->spinBox_spacing->value(), byClose ? 12 : 5);
    }

    void resetRestoresStoredOptionsOnly()
    {
        auto d = dialog();
        d->spinBox_spacing->setValue(12);
        d->lineEdit_footer->setText(QStringLiteral("x"));
        // Progressive scan and the compression level are output options that the reset must leave
        // alone, unlike the spacing and the footer text.
        d->checkBox_progressiveScan->setChecked(true);
        d->comboBox_compression->setCurrentIndex(7);
        // Closing first puts the spacing into the stored settings. The last check of this test can
        // then show that the reset takes the stored key away as well, instead of only changing
        // what the dialog shows.
        d->close();
        d->pushButton_reset->click();
        QCOMPARE(d->spinBox_spacing->value(), 5);
        QCOMPARE(d->lineEdit_footer->text(), QStringLiteral("$i/$n"));
        QVERIFY(d->checkBox_progressiveScan->isChecked());
        QCOMPARE(d->comboBox_compression->currentIndex(), 7);
        QVERIFY(!QSettings(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication())
                     .contains(QStringLiteral("contactSheet/spinBox_spacing_SE")));
    }

    void fontLabel_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        // The plain label ends with a space, and each style word brings a space of its own, so
        // "Bold" stands two spaces behind the size and "Italic" one space behind "Bold".
        QTest::newRow("plain") << false << false << "  Arial  20 ";
        QTest::newRow("bold") << true << false << "  Arial  20  Bold";
        QTest::newRow("bold italic") << true << true << "  Arial  20  Bold Italic";
    }
    void fontLabel()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        auto d = dialog();
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(20);
        font.setBold(bold);
        font.setItalic(italic);
        d->update_label_font(d->label_font_header, font);
        QTEST(d->label_font_header->text(), "text");
    }

    // Layout numbers

    void pageGeometry()
    {
        contactsheet::Margins m;
        m.top = 40;
        m.left = 5;
        m.right = 5;
        m.bottom = 20;
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        // A band of text is twice the font's size high: 2 x 10 points at 72 DPI are 20 pixels, and
        // at 300 DPI 20 / 72 * 300 is 83.3, cut to 83. An empty text takes no band at all.
        const int textH = contactsheet::textBand(QStringLiteral("$B"), font, 72);
        QCOMPARE(textH, 20);
        QCOMPARE(contactsheet::textBand(QString(), font, 72), 0);
        // Points are points at the sheet's resolution: 20 points are 5/18 inch.
        QCOMPARE(contactsheet::textBand(QStringLiteral("$B"), font, 300), 83);
        const contactsheet::PageGeometry g = contactsheet::pageGeometry(QSize(1024, 768), 3, 4, 5, m, textH);
        // 1024 less the side margins of 5 and 5 leaves 1014. Three gaps of 5 between four columns
        // leave 999, and a quarter of that is 249 in whole pixels.
        QCOMPARE(g.contentW, 1014);
        QCOMPARE(g.cellW, 249);
        // 768 less the margins 40 and 20 and two gaps of 5 is 698, and a third of it is 232. This
        // cell height includes the band of text.
        QCOMPARE(g.cellH, 232);
        // The frame is the cell without its text band, 249 x 212, and the picture box is 12 pixels
        // smaller each way: 249 - 12 = 237 and 212 - 12 = 200.
        QCOMPARE(g.pictureBox(), QSize(237, 200));
        QCOMPARE(g.rx, 7);
        QCOMPARE(g.ry, 7);
        QCOMPARE(g.perPage, 12);
        QCOMPARE(g.frame(0), QRect(5, 40, 249, 212));
        const QSize pic = contactsheet::fitted(QSize(4000, 3000), g.pictureBox());
        // The width is the tighter side: 237 * 3000 / 4000 is 177.75, and the fraction is dropped
        // so that the picture stays within its box.
        QCOMPARE(pic, QSize(237, 177));
        // The picture is centred in the frame: x = 5 + (249 - 237) / 2 = 11 and y = 40 + (212 -
        // 177) / 2 = 57, in whole pixels.
        QCOMPARE(g.picturePos(0, pic), QPoint(11, 57));
        // Row by row: cell 5 is the second of the second row.
        QCOMPARE(g.cellOrigin(5), QPoint(5 + 254, 40 + 237));
        // Cells are numbered across pages. With 12 on a page, cell 12 is the first of the second
        // page and stands where cell 0 does.
        QCOMPARE(g.cellOrigin(12), g.cellOrigin(0));
        QCOMPARE(g.textRect(0), QRect(5, 40 + 212, 243, 20));
        // No text: the picture box grows by the band.
        QCOMPARE(contactsheet::pageGeometry(QSize(1024, 768), 3, 4, 5, m, 0).pictureBox(), QSize(237, 220));
        // Cells that leave no room give no box.
        QCOMPARE(contactsheet::pageGeometry(QSize(60, 60), 3, 4, 5, m, 0).pictureBox(), QSize(0, 0));
    }

    void pageTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("result");
        QTest::newRow("one page") << "$i/$n" << 1 << 1 << "1/1";
        QTest::newRow("second of two") << "$i/$n" << 2 << 2 << "2/2";
        // $P is the folder's name alone and $C its whole path.
        QTest::newRow("name and folder") << "$P in $C" << 1 << 1 << "Trip in /p/Trip";
    }
    void pageTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(int, pages);
        QTEST(contactsheet::pageText(text, QStringLiteral("Trip"), QStringLiteral("/p/Trip"), page, pages),
              "result");
    }

    void fileTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kb");
        QTest::addColumn<QString>("result");
        // 1536 bytes are 1.5 KB and the result is 1: whole kilobytes are counted and the rest is
        // dropped, so 1023 bytes give 0 in the row below. The last flag adds the unit, which
        // horizontal strips show and pages do not.
        QTest::newRow("size on pages") << "a.jpg" << 1536 << "$S" << false << "1";
        QTest::newRow("size in horizontal strips") << "a.jpg" << 1536 << "$S" << true << "1 KB";
        QTest::newRow("below a kilobyte") << "a.jpg" << 1023 << "$S" << false << "0";
        // The name splits at its first dot, so $B is "photo" and $E is "2018.jpg". A name without
        // a dot is all $B and leaves $E empty.
        QTest::newRow("name up to the first dot")
            << "photo.2018.jpg" << 10 << "$B|$E" << false << "photo|2018.jpg";
        QTest::newRow("no dot") << "README" << 10 << "$B|$E" << false << "README|";
        QTest::newRow("folder") << "a.jpg" << 10 << "$P" << false << "Texts";
        QTest::newRow("dimension") << "a.jpg" << 10 << "$X" << false << "300 X 400";
        // The file's own name holds a placeholder. Text that was put in must not be searched
        // again, so the result is the literal "$B".
        QTest::newRow("not replaced twice") << "$B.jpg" << 10 << "$B" << false << "$B";
    }
    void fileTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QFETCH(bool, kb);
        const QString folder = freshFolder(QStringLiteral("Texts"));
        QFile f(folder + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.close();
        // The file holds only x characters and is no picture. $X can therefore come from the size
        // passed in alone, while $S comes from the length on disk, which is complete once the file
        // is closed.
        QTEST(contactsheet::fileText(text, f.fileName(), QSize(300, 400), kb), "result");
    }

    void fileTextOfMissingFile()
    {
        const QString missing = freshFolder() + QStringLiteral("/gone.jpg");
        // For a missing file the size is 0 and the parts of the date are empty. The invalid
        // QSize() has sides of -1, which must appear as 0.
        QCOMPARE(contactsheet::fileText(QStringLiteral("$S|$Y$M$D$h$m$s|$X"), missing, QSize(), false),
                 QStringLiteral("0||0 X 0"));
        const QString here = writeSolid(current, QStringLiteral("d.png"), QSize(4, 4), Qt::red);
        // The time is read back from the file rather than taken from the clock, since the second
        // may change between writing and checking. Capital $M and $D are month and day, small $m
        // is the minute.
        const QDateTime t = QFileInfo(here).lastModified();
        QCOMPARE(contactsheet::fileText(QStringLiteral("$Y-$M-$D $h:$m:$s"), here, QSize(), false),
                 t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    void sheetNames_data()
    {
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("currentFolder");
        QTest::addColumn<QString>("name");
        // Without separate sheets the current folder gives the name and the pictures' folder is
        // ignored. With them, as in the next row, the folder of the group's pictures counts. The
        // root folder has no name, so "ContactSheet" stands in.
        QTest::newRow("current folder") << QStringList{"/p/A/x.jpg"} << false << "/p/Trip"
                                        << "Trip";
        QTest::newRow("by folder") << QStringList{"/p/A/x.jpg"} << true << "/p/Trip"
                                   << "A";
        QTest::newRow("root") << QStringList{"/x.jpg"} << false << "/"
                              << "ContactSheet";
        QTest::newRow("pictures at the root") << QStringList{"/x.jpg"} << true << "/p"
                                              << "ContactSheet";
    }
    void sheetNames()
    {
        QFETCH(QStringList, group);
        QFETCH(bool, separate);
        QFETCH(QString, currentFolder);
        QTEST(contactsheet::sheetName(group, separate, currentFolder), "name");
    }

    void uniqueNames()
    {
        const QString folder = freshFolder();
        const QString trip = folder + QStringLiteral("/Trip.jpg");
        QCOMPARE(ContactSheetDlg::unique_file_name(trip), trip);
        QVERIFY(writeSolid(folder, QStringLiteral("Trip.jpg"), QSize(2, 2), Qt::red).size());
        QCOMPARE(ContactSheetDlg::unique_file_name(trip), folder + QStringLiteral("/Trip_1.jpg"));
        // A folder of the wanted name counts as taken just as a file does, so the search goes on
        // to _2.
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Trip_1.jpg")));
        QCOMPARE(ContactSheetDlg::unique_file_name(trip), folder + QStringLiteral("/Trip_2.jpg"));
        QVERIFY(writeSolid(folder, QStringLiteral("My.Trip.png"), QSize(2, 2), Qt::red).size());
        // The number goes before the first dot, not before the suffix, in the same way that $B
        // splits a name.
        QCOMPARE(ContactSheetDlg::unique_file_name(folder + QStringLiteral("/My.Trip.png")),
                 folder + QStringLiteral("/My_1.Trip.png"));
    }

    // Reduced decoding

    void reducedCellsMatchTheWholeDecode_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<QSize>("box");
        // The flag true leaves the picture unmirrored and false mirrors it. The picture is 2400 x
        // 1800, so the expected cells are 237 x 177 here, 150 x 200 for the turned one and 160 x
        // 120 for the strip, where the height is the limit.
        QTest::newRow("cell") << 0 << true << QSize(237, 200);
        QTest::newRow("turned and mirrored") << 90 << false << QSize(237, 200);
        QTest::newRow("strip height") << 0 << true << QSize(2000, 120);
    }
    void reducedCellsMatchTheWholeDecode()
    {
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(QSize, box);
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/big.jpg");
        QVERIFY(photoLike(QSize(2400, 1800)).save(path, "JPG", 90));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("big.jpg"), false);
        record.rotation = qint16(rotation);
        record.hflip = hflip;
        printpicture::Options options;
        // The full decode is the measure for the rest of the test. Its size already includes the
        // turn, and preparedSize must give the same.
        const QImage whole = printpicture::prepare(path, record, options);
        QVERIFY(!whole.isNull());
        QCOMPARE(printpicture::preparedSize(path, record), whole.size());
        const QSize target = contactsheet::fitted(whole.size(), box);
        QSize full;
        // Twice the target is asked for, so the decode keeps detail for the smooth scaling that
        // follows. The last argument receives the size of the whole picture, which the layout
        // needs even when fewer pixels were decoded.
        const QImage reduced = printpicture::prepareCovering(path, record, options, target * 2, &full);
        QCOMPARE(full, whole.size());
        // Really decoded smaller, yet covering what it is shown at.
        QVERIFY(reduced.width() < whole.width());
        QVERIFY(reduced.width() >= target.width() && reduced.height() >= target.height());
        const QImage a = whole.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double mean = 0;
        int largest = 0;
        difference(a, b, &mean, &largest);
        // Both pictures were scaled to the target, so what is left comes from the reduced decode.
        // The mean guards the picture as a whole, and the separate bound on the largest difference
        // catches a shifted edge that the mean would hide.
        QVERIFY2(mean < 1.5, qPrintable(QString::number(mean)));
        QVERIFY2(largest < 48, qPrintable(QString::number(largest)));
        // The same picture through the dialog's cell picture.
        list = {record};
        auto d = dialog();
        QSize cellFull;
        // cellImage gets the plain target, yet its picture must be as large as the one made above
        // for twice the target. The record it applies is found through the shared list filled just
        // before.
        const QImage cell = d->cellImage(path, target, &cellFull);
        QCOMPARE(cellFull, whole.size());
        QCOMPARE(cell.size(), reduced.size());
    }

    void captionsKeepTheWholeDecode()
    {
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/cap.jpg");
        QVERIFY(photoLike(QSize(800, 600)).save(path, "JPG", 90));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("cap.jpg"), false);
        record.list_tiption.append(Tiption(QStringLiteral("Hi"), {}, {}, QPoint(100, 80),
                                           QFont(QStringLiteral("DejaVu Sans")), Qt::red, 255));
        printpicture::Options options;
        options.embedCaptions = true;
        options.screenSize = QSize(1000, 800);
        // With captions embedded the picture may not be decoded smaller: a request to cover 100 x
        // 75 still gives 800 x 600, equal to what prepare makes. Turning captions off allows the
        // reduction again, although the record still carries its caption.
        QVERIFY(!printpicture::mayReduce(record, options));
        QSize full;
        const QImage picture = printpicture::prepareCovering(path, record, options, QSize(100, 75), &full);
        QCOMPARE(picture.size(), QSize(800, 600));
        QCOMPARE(picture, printpicture::prepare(path, record, options));
        options.embedCaptions = false;
        QVERIFY(printpicture::mayReduce(record, options));
        QVERIFY(printpicture::prepareCovering(path, record, options, QSize(100, 75)).width() < 800);
    }

    void previewCopiesComeFromAReducedDecode()
    {
        const QString folder = freshFolder();
        const QString path = folder + QStringLiteral("/pv.jpg");
        QVERIFY(photoLike(QSize(2400, 1600)).save(path, "JPG", 90));
        const JpgInfo record = JpgInfo::newEntry(QStringLiteral("pv.jpg"), false);
        printpicture::Options options;
        printpicture::Cache cache;
        QCOMPARE(cache.preparedSize(path, record, options), QSize(2400, 1600));
        const QImage small = cache.preview(path, record, options, QSize(300, 200));
        QVERIFY(small.width() >= 300 && small.width() < 2400);
        // One preparation after a size query and a preview shows that asking for the size counts
        // as none. The equal cacheKey below means the very same pixel data is handed out for the
        // nearby zoom, not merely a similar picture.
        QCOMPARE(cache.preparations(), 1);
        // A nearby zoom reuses it; the size still tells the whole picture.
        QCOMPARE(cache.preview(path, record, options, QSize(500, 333)).cacheKey(), small.cacheKey());
        QCOMPARE(cache.preparedSize(path, record, options), QSize(2400, 1600));
        QCOMPARE(cache.preparations(), 1);
        // It looks like the whole picture reduced.
        const QImage whole = printpicture::prepare(path, record, options);
        double mean = 0;
        int largest = 0;
        difference(whole.scaled(QSize(300, 200), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   small.scaled(QSize(300, 200), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), &mean,
                   &largest);
        // The whole picture and the small copy are both scaled to 300 x 200 before comparing.
        // Otherwise their sizes would differ and difference() could not be used.
        QVERIFY2(mean < 1.5, qPrintable(QString::number(mean)));
        // Printing still takes the whole picture.
        QCOMPARE(cache.prepared(path, record, options).size(), QSize(2400, 1600));
    }

    // Building and writing

    void pagesOfTwelveAndThirteen_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("12") << 12 << 1;
        QTest::newRow("13") << 13 << 2;
    }
    void pagesOfTwelveAndThirteen()
    {
        QFETCH(int, count);
        QFETCH(int, pages);
        const QString folder = freshFolder();
        QStringList names;
        for (int i = 0; i < count; ++i) {
            // Two digits with a leading zero, "p00.png" to "p12.png", keep the order by name the
            // same as the order of the list.
            const QString name = QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(writeSolid(folder, name, QSize(400, 300), Qt::red).size());
            names << name;
        }
        auto d = dialog();
        setPage(d.get(), true, true, QSize(1024, 768), 3, 4, 5);
        // An empty file text takes no band, which is why the geometry further down is worked out
        // with a band of 0.
        d->lineEdit_fileText->clear();
        d->lineEdit_header->clear();
        d->setItems(names);
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        d->button_create_clicked();
        QStringList written = sheetFiles(folder);
        // The source pictures lie in the same folder and are PNG files too, so only names with
        // "Trip" are sheets.
        written = written.filter(QStringLiteral("Trip"));
        QCOMPARE(written.size(), pages);
        // One signal is sent for a whole run, however many sheets it wrote, and it carries the
        // path of the first.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), folder + QStringLiteral("/Trip.png"));
        const QImage last(folder +
                          (pages == 1 ? QStringLiteral("/Trip.png") : QStringLiteral("/Trip_1.png")));
        QCOMPARE(last.size(), QSize(1024, 768));
        // The margins are read from the dialog after the run, because creating may have raised
        // them for header and footer.
        const contactsheet::PageGeometry g =
            contactsheet::pageGeometry(QSize(1024, 768), 3, 4, 5, d->margins(), 0);
        // The last page's first cell holds a picture, its second one only when the page is full.
        QVERIFY(near(last.pixel(g.frame(0).center()), Qt::red));
        // 13 pictures on pages of 12 leave one for the second page, so its second cell keeps the
        // background. With 12 the only page is full.
        QCOMPARE(near(last.pixel(g.frame(1).center()), Qt::red), count == 12);
        // Right-aligned footer: ink at the right of the footer band only.
        const QRgb white = qRgb(255, 255, 255);
        // The footer band is the bottom margin: 20 pixels high from y = 748 and 1014 wide between
        // the side margins. Ink is expected in its last 100 pixels and none in its first 400.
        const QRect footer(5, 768 - 20, 1014, 20);
        QVERIFY(inkCount(last, QRect(footer.right() - 100, footer.top(), 100, footer.height()), white) > 0);
        QCOMPARE(inkCount(last, QRect(footer.left(), footer.top(), 400, footer.height()), white), 0);
    }

    void headerRaisesTheMargin_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("pixels"); // a font sized in pixels when not 0
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<int>("top");    // from 40
        QTest::addColumn<int>("bottom"); // from 0
        // Header and footer need twice the font size. 30 points at 72 DPI are 60 pixels, which
        // lifts the top from 40 and the bottom from 0. In the next row the need is exactly 40, so
        // the top stays.
        QTest::newRow("30 points") << 30 << 0 << "72" << 60 << 60;
        QTest::newRow("20 points") << 20 << 0 << "72" << 40 << 40;
        // Two point sizes at 300 DPI: 40/72 inch.
        QTest::newRow("20 points at 300 DPI") << 20 << 0 << "300" << 167 << 167;
        QTest::newRow("pixel sized") << 0 << 60 << "300" << 120 << 120; // two of its pixel size
    }
    void headerRaisesTheMargin()
    {
        QFETCH(int, points);
        QFETCH(int, pixels);
        QFETCH(QString, dpi);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(400, 300), 1, 1, 0);
        d->comboBox_canvas_w_dpi->setCurrentIndex(d->comboBox_canvas_w_dpi->findText(dpi));
        QFont font(QStringLiteral("Arial"));
        // A QFont holds either a point size or a pixel size, and setting one drops the other. A
        // pixel size does not depend on the resolution: 2 x 60 is 120 even at 300 DPI.
        if (pixels)
            font.setPixelSize(pixels);
        else
            font.setPointSize(points);
        d->font_header = font;
        d->font_footer = font;
        d->tblrWidget_margins->spinBox[TblrWidget::Top]->setValue(40);
        d->tblrWidget_margins->spinBox[TblrWidget::Bottom]->setValue(0);
        d->setItems({QStringLiteral("a.png")});
        d->button_create_clicked();
        // The raised margins are read from the fields themselves, so the run has to show the user
        // the values it used.
        QCOMPARE(d->tblrWidget_margins->spinBox[TblrWidget::Top]->value(), top);
        QCOMPARE(d->tblrWidget_margins->spinBox[TblrWidget::Bottom]->value(), bottom);
    }

    void groupsFollowTheFolders()
    {
        const QString folder = freshFolder(QStringLiteral("C"));
        QDir(folder).mkpath(QStringLiteral("A"));
        QDir(folder).mkpath(QStringLiteral("B"));
        // "A" and "a" can only be two folders on a file system that tells upper and lower case
        // apart, which this test needs.
        QDir(folder).mkpath(QStringLiteral("a"));
        const QStringList names{QStringLiteral("A/1.png"), QStringLiteral("A/2.png"),
                                QStringLiteral("B/3.png"), QStringLiteral("A/4.png"),
                                QStringLiteral("a/5.png")};
        for (const QString &name : names)
            QVERIFY(writeSolid(folder, name, QSize(40, 30), Qt::blue).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(300, 200), 2, 2, 2);
        d->setItems(names);
        // Runs of one folder in list order; "a" and "A" are two folders.
        const QList<QStringList> groups = d->fileTreeWidget->get_list_dir_fns();
        // The runs are A/1 with A/2, then B/3, A/4 and a/5. A/4 starts a new group although A came
        // before, because B stands between them.
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups.at(0).size(), 2);
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        d->button_create_clicked();
        // Each group's sheet goes into the current folder under its folder's name.
        QStringList written = sheetFiles(folder);
        // QStringList sorts by character code: "A.png" comes before "A_1.png" since the point is
        // lower than the underscore, and capitals come before small letters.
        written.sort();
        QCOMPARE(written, (QStringList{QStringLiteral("A.png"), QStringLiteral("A_1.png"),
                                       QStringLiteral("B.png"), QStringLiteral("a.png")}));
        // Folder A still holds just its three pictures, so no sheet was written beside them.
        QCOMPARE(sheetFiles(folder + QStringLiteral("/A")).size(), 3);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), folder + QStringLiteral("/A.png"));
        // The third group's sheet is the second of folder A: one cell.
        const QImage third(folder + QStringLiteral("/A_1.png"));
        const contactsheet::PageGeometry g =
            contactsheet::pageGeometry(QSize(300, 200), 2, 2, 2, d->margins(),
                                       contactsheet::textBand(QStringLiteral("$B"), d->font_fileText, 72));
        QVERIFY(near(third.pixel(g.frame(0).center()), Qt::blue));
        // A/4 is alone in its group, so the second cell of its sheet shows only the background.
        QVERIFY(near(third.pixel(g.frame(1).center()), Qt::white));
    }

    void horizontalStrips()
    {
        const QString folder = freshFolder();
        const QColor colors[5] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names << QStringLiteral("s%1.png").arg(i);
            // Even pictures are 40 wide and odd ones 60, so the cells of one strip differ in width
            // and a strip laid out in equal columns would fail.
            QVERIFY(writeSolid(folder, names.last(), QSize(40 + 20 * (i % 2), 30), colors[i]).size());
        }
        auto d = dialog();
        // Two columns and five pictures make strips of 2, 2 and 1. The width is not ticked, so its
        // 0 stands for no wish.
        setPage(d.get(), false, true, QSize(0, 60), 1, 2, 5);
        d->lineEdit_fileText->clear();
        d->bgColor = Qt::white;
        d->setItems(names);
        d->button_create_clicked();
        QStringList written = sheetFiles(folder).filter(QStringLiteral("Trip"));
        written.sort();
        QCOMPARE(written, (QStringList{QStringLiteral("Trip.png"), QStringLiteral("Trip_1.png"),
                                       QStringLiteral("Trip_2.png")}));
        // 40 x 30 at height 60 is 80 wide, 60 x 30 is 120: 80 + 5 + 120.
        const QImage first(folder + QStringLiteral("/Trip.png"));
        QCOMPARE(first.size(), QSize(205, 60));
        // Red fills x from 0 to 79, the gap 80 to 84 and green 85 to 204. The three probes are the
        // middle of red, a point in the gap and the middle of green.
        QVERIFY(near(first.pixel(40, 30), Qt::red));
        QVERIFY(near(first.pixel(82, 30), Qt::white));
        QVERIFY(near(first.pixel(85 + 60, 30), Qt::green));
        // The last strip holds one picture and is exactly as wide as it: 80 pixels, with no gap
        // behind a last picture.
        QCOMPARE(QImage(folder + QStringLiteral("/Trip_2.png")).size(), QSize(80, 60));
    }

    void verticalStripWithTexts()
    {
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("v0.png"), QSize(40, 20), Qt::red).size());
        QVERIFY(writeSolid(folder, QStringLiteral("v1.png"), QSize(40, 40), Qt::blue).size());
        auto d = dialog();
        // At a width of 80 the 40 x 20 picture becomes 80 x 40 and the 40 x 40 one 80 x 80. The
        // text at 8 points and 72 DPI takes a band of 16 below each.
        setPage(d.get(), true, false, QSize(80, 0), 2, 1, 4);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        d->font_fileText = font;
        d->lineEdit_fileText->setText(QStringLiteral("$B"));
        d->setItems({QStringLiteral("v0.png"), QStringLiteral("v1.png")});
        d->button_create_clicked();
        const QImage strip(folder + QStringLiteral("/Trip.png"));
        // 40 + 16, spacing 4, 80 + 16.
        QCOMPARE(strip.size(), QSize(80, 40 + 16 + 4 + 80 + 16));
        // The first picture is in rows 0 to 39, its text in 40 to 55, the gap in 56 to 59, and the
        // second picture starts at 60, with its middle at 100. The ink is looked for in the first
        // text band.
        QVERIFY(near(strip.pixel(40, 20), Qt::red));
        QVERIFY(near(strip.pixel(40, 60 + 40), Qt::blue));
        QVERIFY(inkCount(strip, QRect(0, 40, 80, 16), qRgb(255, 255, 255)) > 0);
    }

    void emptyFirstPictureKeepsTheStrip()
    {
        const QString folder = freshFolder();
        QFile broken(folder + QStringLiteral("/a_broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The name says PNG but the content is none, so the file cannot be decoded. Three columns
        // keep it on one strip with the two good pictures.
        broken.write("no picture");
        broken.close();
        QVERIFY(writeSolid(folder, QStringLiteral("b.png"), QSize(30, 30), Qt::red).size());
        QVERIFY(writeSolid(folder, QStringLiteral("c.png"), QSize(30, 30), Qt::blue).size());
        auto d = dialog();
        setPage(d.get(), false, true, QSize(0, 30), 1, 3, 2);
        d->lineEdit_fileText->clear();
        d->setItems({QStringLiteral("a_broken.png"), QStringLiteral("b.png"), QStringLiteral("c.png")});
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        d->button_create_clicked();
        const QImage strip(folder + QStringLiteral("/Trip.png"));
        // The empty picture takes a square of the strip's height; the others follow it.
        QCOMPARE(strip.size(), QSize(30 + 2 + 30 + 2 + 30, 30));
        QVERIFY(near(strip.pixel(15, 15), Qt::white));
        QVERIFY(near(strip.pixel(32 + 15, 15), Qt::red));
        QVERIFY(near(strip.pixel(64 + 15, 15), Qt::blue));
        // An unreadable picture leaves an empty place but does not make the run fail: the sheet is
        // written and the signal is sent.
        QCOMPARE(finished.count(), 1);
    }

    void cellsTurnAsTheRecordSays()
    {
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("t.png"), QSize(400, 300), Qt::green).size());
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("t.png"), false);
        // A quarter turn swaps the sides, 400 x 300 to 300 x 400. It takes a caption point (10,
        // 20) to (300 - 20, 10), the (280, 10) checked at the end.
        record.rotation = 90;
        list = {record};
        auto d = dialog();
        QSize full;
        // An empty target asks for the whole picture, so its size and the reported full size
        // agree. cellImageSize must give the same turned size.
        const QImage whole = d->cellImage(folder + QStringLiteral("/t.png"), QSize(), &full);
        QCOMPARE(whole.size(), QSize(300, 400));
        QCOMPARE(full, QSize(300, 400));
        QCOMPARE(d->cellImageSize(folder + QStringLiteral("/t.png")), QSize(300, 400));
        // A missing file gives a null picture, and so does a path that names a folder.
        QVERIFY(d->cellImage(folder + QStringLiteral("/none.png")).isNull());
        QVERIFY(d->cellImage(folder).isNull());
        // The caption carry of the record's turn.
        QCOMPARE(printpicture::carryCaptionPos(QPoint(10, 20), QSize(400, 300), 90, true, true),
                 QPoint(280, 10));
    }

    void pdfPageByPdfinfo()
    {
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (pdfinfo.isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(1024, 768), 3, 4, 5);
        // At 96 DPI the page of 1024 x 768 pixels is 1024 / 96 * 72 = 768 points wide and 576
        // high, the figures that pdfinfo must report.
        d->comboBox_canvas_w_dpi->setCurrentIndex(d->comboBox_canvas_w_dpi->findText(QStringLiteral("96")));
        d->fileTypeCombo->setCurrentIndex(d->fileTypeCombo->count() - 1);
        QVERIFY(!d->button_preview->isEnabled());
        d->setItems({QStringLiteral("a.png")});
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        d->button_create_clicked();
        // A PDF run does not send creation_finished, so its success is judged by the file itself.
        QCOMPARE(finished.count(), 0);
        const QString pdf = folder + QStringLiteral("/Trip.pdf");
        QVERIFY(QFileInfo(pdf).size() > 0);
        QProcess p;
        p.start(pdfinfo, {pdf});
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+768 x 576 pts"))),
                 qPrintable(out));
    }

    // A page typed as a length at a resolution is that length on paper: the PDF's page in points,
    // the resolution the picture file states, and a 10-point file text 10/72 inch high.
    void typedPageIsThePaperPage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<bool>("measureText");
        QTest::newRow("A4 in cm at 300 as PDF") << "pdf" << "cm" << "300" << "21" << "29.7"
                                                << QSizeF(595, 842) << false;
        QTest::newRow("A4 in cm at 300 as JPEG") << "jpg" << "cm" << "300" << "21" << "29.7"
                                                 << QSizeF(595, 842) << true;
        QTest::newRow("A5 in mm at 120 as PDF") << "pdf" << "mm" << "120" << "148" << "210"
                                                << QSizeF(420, 595) << false;
        QTest::newRow("letter in inch at 72 as JPEG") << "jpg" << "inch" << "72" << "8.5" << "11"
                                                      << QSizeF(612, 792) << false;
    }
    void typedPageIsThePaperPage()
    {
        QFETCH(QString, type);
        QFETCH(QString, unit);
        QFETCH(QString, dpi);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSizeF, points);
        QFETCH(bool, measureText);
        const QString folder = freshFolder();
        // $B puts "HHHH" under the picture. Capital H has no part below the line and no round top,
        // so the rows of ink are exactly the height of a capital.
        QVERIFY(writeSolid(folder, QStringLiteral("HHHH.png"), QSize(400, 300), Qt::red).size());
        auto d = dialog();
        d->setItems({QStringLiteral("HHHH.png")});
        d->show();
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // A click toggles the box, so it is made only when the box is not ticked yet.
        if (!d->checkBox_canvas_w->isChecked())
            d->checkBox_canvas_w->click();
        if (!d->checkBox_canvas_h->isChecked())
            d->checkBox_canvas_h->click();
        d->spinBox_canvas_w_nrows->setValue(1);
        d->spinBox_canvas_h_ncolumns->setValue(1);
        // Without header and footer no margin is raised for them, and the file text is the only
        // ink on the sheet beside the picture.
        d->lineEdit_header->clear();
        d->lineEdit_footer->clear();
        d->lineEdit_fileText->setText(QStringLiteral("$B"));
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(10);
        d->font_fileText = font;
        d->fileTypeCombo->setCurrentIndex(d->fileTypeCombo->findData(type));
        // Unit and resolution come before the typing, because a typed length is turned into pixels
        // with the values set at that moment.
        d->comboBox_canvas_w_mmcm->setCurrentIndex(d->comboBox_canvas_w_mmcm->findText(unit));
        d->comboBox_canvas_w_dpi->setCurrentIndex(d->comboBox_canvas_w_dpi->findText(dpi));
        d->lineEdit_canvas_w->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), d->lineEdit_canvas_w);
        d->lineEdit_canvas_w->selectAll();
        QTest::keyClicks(d->lineEdit_canvas_w, width);
        // Tab ends the editing and so applies the length. Where the focus goes next depends on the
        // tab order, so the height field is focused explicitly.
        QTest::keyClick(d->lineEdit_canvas_w, Qt::Key_Tab);
        d->lineEdit_canvas_h->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), d->lineEdit_canvas_h);
        d->lineEdit_canvas_h->selectAll();
        QTest::keyClicks(d->lineEdit_canvas_h, height);
        QTest::keyClick(d->lineEdit_canvas_h, Qt::Key_Tab);
        // What was typed comes back as typed.
        QCOMPARE(d->lineEdit_canvas_w->text(), width);
        QCOMPARE(d->lineEdit_canvas_h->text(), height);

        d->button_create->click();
        const QString file = folder + QStringLiteral("/Trip.") + type;
        QVERIFY2(QFileInfo(file).size() > 0, qPrintable(sheetFiles(folder).join(QLatin1Char(' '))));
        const QSize pixels(d->spinBox_canvas_w->value(), d->spinBox_canvas_h->value());
        if (type == QLatin1String("pdf")) {
            QProcess p;
            p.start(QStringLiteral("pdfinfo"), {file});
            QVERIFY(p.waitForFinished(30000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
            QVERIFY2(m.hasMatch(), qPrintable(out));
            // A4 is 595.28 x 841.89 points. The page is held in whole pixels, so a deviation of
            // one point is allowed on each side.
            QVERIFY2(qAbs(m.captured(1).toDouble() - points.width()) <= 1 &&
                         qAbs(m.captured(2).toDouble() - points.height()) <= 1,
                     qPrintable(out));
            return;
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A JFIF header stands at the very start of a JPEG file, so 64 bytes are enough to find
        // it.
        const QByteArray bytes = f.read(64);
        // The length 5 takes in the zero byte that ends the mark. Behind it come two bytes of
        // version, so the density unit is at 7, the horizontal density at 8 and the vertical one
        // at 10, both as big-endian 16-bit numbers.
        const int jfif = bytes.indexOf(QByteArray("JFIF\0", 5));
        QVERIFY(jfif > 0);
        // Density unit 1 is dots per inch.
        QCOMPARE(int(quint8(bytes.at(jfif + 7))), 1);
        QCOMPARE(int(qFromBigEndian<quint16>(bytes.constData() + jfif + 8)), dpi.toInt());
        QCOMPARE(int(qFromBigEndian<quint16>(bytes.constData() + jfif + 10)), dpi.toInt());
        const QImage sheet(file);
        QCOMPARE(sheet.size(), pixels);
        // On paper at the stated resolution the sheet is the page typed.
        QVERIFY(qAbs(sheet.width() * 72.0 / dpi.toInt() - points.width()) <= 1);
        QVERIFY(qAbs(sheet.height() * 72.0 / dpi.toInt() - points.height()) <= 1);
        if (!measureText)
            return;
        // The H of the same font drawn large gives its height per point of size.
        QFont large = font;
        // At a pixel size of 400 the height of the H divided by 400 is its share of the font size.
        // The painter lives in a block of its own so that it has finished before the picture is
        // read.
        large.setPixelSize(400);
        QImage reference(600, 600, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.setFont(large);
            painter.setPen(Qt::black);
            painter.drawText(reference.rect(), Qt::AlignCenter, QStringLiteral("H"));
        }
        const double capPerEm = tallestInk(reference, reference.rect()) / 400.0;
        // If nothing had been drawn the ratio, and with it the expected height, would be 0. This
        // check rules that out before the comparison.
        QVERIFY(capPerEm > 0.5);
        // Below the picture, about the middle: the file text.
        const QRect red = colourBox(sheet, Qt::red);
        QVERIFY(!red.isEmpty());
        // A strip 120 pixels wide around the middle, from the first row under the red picture to
        // the bottom edge. Starting below the red matters because tallestInk takes red for dark.
        const QRect below(sheet.width() / 2 - 60, red.bottom() + 1, 120, sheet.height() - red.bottom() - 1);
        const double cap = tallestInk(sheet, below);
        // Ratio times 10 points, as inches, times the resolution. With a ratio of 0.7 at 300 DPI
        // that is 0.7 * 10 / 72 * 300, about 29 pixels, and a tenth of it either way is allowed.
        const double expected = capPerEm * 10.0 / 72.0 * dpi.toInt();
        QVERIFY2(qAbs(cap - expected) <= 0.1 * expected,
                 qPrintable(QStringLiteral("H of the file text %1 px high, %2 px expected").arg(cap).arg(expected)));
    }

    // Return in a text field applies it (a typed length becomes the pixels) and creates nothing:
    // no sheet, no preview, the dialog stays open. The Create button still creates.
    void returnInAFieldCreatesNothing()
    {
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(300, 200), 1, 1, 0);
        d->comboBox_canvas_w_mmcm->setCurrentIndex(2); // inch
        d->setItems({QStringLiteral("a.png")});
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        // Built without answers, so a dialog box that appears is counted as unexpected.
        ModalAnswers answers;
        d->show();
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->lineEdit_canvas_w->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), d->lineEdit_canvas_w);
        d->lineEdit_canvas_w->selectAll();
        QTest::keyClicks(d->lineEdit_canvas_w, QStringLiteral("5"));
        QTest::keyClick(d->lineEdit_canvas_w, Qt::Key_Return);
        QCOMPARE(d->spinBox_canvas_w->value(), 360); // 5 inch at 72 DPI
        // Gives an empty text while nothing has happened, otherwise all that went wrong. It is
        // passed on to returnInEachField, so it reads the present state on each call through its
        // references.
        auto problem = [&] {
            QStringList wrong;
            if (!d->isVisible())
                wrong << QStringLiteral("the dialog closed");
            if (!sheetFiles(folder).filter(QStringLiteral("Trip")).isEmpty())
                wrong << QStringLiteral("a sheet was written");
            if (finished.count() > 0 || answers.unexpected > 0 || answers.titles.size() > 0)
                wrong << QStringLiteral("something ran");
            return wrong.join(QStringLiteral(", "));
        };
        QCOMPARE(problem(), QString());
        const QStringList problems = testkeys::returnInEachField(d.get(), problem);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // Shows that creating was possible all the time, so the empty folder before was due to
        // Return doing nothing. The sheet is 360 wide, the 5 inch applied earlier.
        d->button_create->click();
        QCOMPARE(sheetFiles(folder).filter(QStringLiteral("Trip")), QStringList{QStringLiteral("Trip.png")});
        QCOMPARE(QImage(folder + QStringLiteral("/Trip.png")).width(), 360);
    }

    void writerOptions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("compression");
        // Level 3 in the PNG list reaches the writer as quality 65, while the compression stays
        // -1, the value for not set. TIFF is the reverse: it sets the compression and leaves the
        // quality at -1.
        QTest::newRow("png level 3") << "png" << 65 << -1;
        QTest::newRow("jpeg") << "jpg" << 77 << -1;
        QTest::newRow("webp") << "webp" << 77 << -1;
        QTest::newRow("tiff compressed") << "tiff" << -1 << 1;
        QTest::newRow("bmp") << "bmp" << -1 << -1;
    }
    void writerOptions()
    {
        QFETCH(QString, key);
        auto d = dialog();
        // The options of all types are set at once, and each key must pick out its own alone.
        // Progressive, for example, may be true for JPEG only.
        d->comboBox_compression->setCurrentIndex(3);
        d->checkBox_compression->setChecked(true);
        d->slider_quality->setValue(77);
        d->checkBox_progressiveScan->setChecked(true);
        const convertengine::WriterSettings s = convertengine::writerSettings(d->writeOptions(key));
        QTEST(s.quality, "quality");
        QTEST(s.compression, "compression");
        QCOMPARE(s.progressive, key == QLatin1String("jpg"));
    }

    void grayscaleSheet()
    {
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(200, 150), 1, 1, 0);
        d->comboBox_imageFormat->setCurrentText(QStringLiteral("Grayscale8"));
        // The list leaves out the invalid format 0, so its index plus one is the number of the
        // QImage format, and Grayscale8 is 24.
        QCOMPARE(d->comboBox_imageFormat->currentIndex() + 1, 24);
        QCOMPARE(d->writeOptions(QStringLiteral("png")).pixelFormat, int(QImage::Format_Grayscale8));
        d->setItems({QStringLiteral("a.png")});
        d->button_create_clicked();
        QCOMPARE(QImage(folder + QStringLiteral("/Trip.png")).format(), QImage::Format_Grayscale8);
    }

    void secondRunNumbersOn()
    {
        const QString folder = freshFolder();
        QStringList names;
        for (int i = 0; i < 13; ++i) {
            // 13 pictures on pages of 12 make two sheets a run. The first run writes Trip and
            // Trip_1, so the second has to go on with Trip_2 and Trip_3 instead of replacing them.
            names << QStringLiteral("j%1.jpg").arg(i);
            QVERIFY(!testsupport::writePicture(folder, names.last(), QSize(64, 48), "JPG").isEmpty());
        }
        for (int run = 0; run < 2; ++run) {
            auto d = dialog();
            setPage(d.get(), true, true, QSize(400, 300), 3, 4, 5);
            d->fileTypeCombo->setCurrentIndex(
                d->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
            d->setItems(names);
            QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
            d->button_create_clicked();
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).toString(),
                     folder + (run == 0 ? QStringLiteral("/Trip.jpg") : QStringLiteral("/Trip_2.jpg")));
        }
        for (const char *name : {"Trip.jpg", "Trip_1.jpg", "Trip_2.jpg", "Trip_3.jpg"})
            QVERIFY(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isFile());
    }

    // Mends

    void failedWritesAreTold_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("picture") << "PNG image (*.png)";
        QTest::newRow("PDF") << "PDF Portable Document Format (*.pdf)";
    }
    void failedWritesAreTold()
    {
        QFETCH(QString, type);
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(300, 200), 1, 1, 0);
        const int index = d->fileTypeCombo->findText(type);
        if (index < 0)
            QSKIP("this writer is not installed");
        d->fileTypeCombo->setCurrentIndex(index);
        // The pictures are handed over before the context moves to another folder, so they can
        // still be read and only the writing fails.
        d->setItems({QStringLiteral("a.png")});
        // Tests run as root, whom no permission stops: the folder the sheets go to is removed.
        browsing.setFolder(folder + QStringLiteral("/Gone"));
        QVERIFY(QDir().mkpath(current));
        QVERIFY(QDir(current).removeRecursively());
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        ModalAnswers answers({ModalAnswers::accept()});
        d->button_create_clicked();
        QCOMPARE(finished.count(), 0);
        // With no sheet written there is no first path to report, so the signal stays away and the
        // message box titled "Failed" is the one thing the user gets.
        QVERIFY(d->first_written.isEmpty());
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Failed")});
        QCOMPARE(d->failed_sheets.size(), 1);
        // Separate sheets are the default, so the sheet is named after the pictures' folder Trip,
        // although the current folder is now Gone. The point is there because the suffix depends
        // on the type.
        QVERIFY(d->last_message.contains(QStringLiteral("Trip.")));
        QCOMPARE(sheetFiles(folder), QStringList{QStringLiteral("a.png")});
    }

    void oneFailedSheetOfTwo()
    {
        const QString folder = freshFolder();
        QDir(folder).mkpath(QStringLiteral("X"));
        QDir(folder).mkpath(QStringLiteral("Y"));
        QVERIFY(writeSolid(folder, QStringLiteral("X/a.png"), QSize(40, 30), Qt::red).size());
        QVERIFY(writeSolid(folder, QStringLiteral("Y/b.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), true, true, QSize(300, 200), 1, 1, 0);
        // Folders are given here instead of files; each stands for the pictures in it and makes a
        // group of its own.
        d->setItems({QStringLiteral("X"), QStringLiteral("Y")});
        // The second sheet's name is a link to nowhere: it must not be written through.
        QVERIFY(QFile::link(tmp->path() + QStringLiteral("/nowhere"), folder + QStringLiteral("/Y.png")));
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        d->button_create_clicked();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), folder + QStringLiteral("/X.png"));
        // A link without a target does not exist for QFileInfo::exists, yet its name is in use.
        // The sheet must move on to Y_1, and the check below shows that nothing was created at the
        // link's target.
        QVERIFY(QFileInfo(folder + QStringLiteral("/Y_1.png")).isFile());
        QVERIFY(!QFileInfo::exists(tmp->path() + QStringLiteral("/nowhere")));
    }

    void tooLargePageIsRefused_data()
    {
        QTest::addColumn<bool>("w");
        QTest::addColumn<bool>("h");
        // As RGB32 a page of 999999 x 999999 would need about 4 terabytes. In the strip row only
        // the width is given, but the square picture scaled to it makes the height just as large.
        QTest::newRow("page") << true << true;
        QTest::newRow("vertical strip") << true << false;
    }
    void tooLargePageIsRefused()
    {
        QFETCH(bool, w);
        QFETCH(bool, h);
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 40), Qt::red).size());
        auto d = dialog();
        setPage(d.get(), w, h, QSize(999999, 999999), 1, 1, 0);
        d->setItems({QStringLiteral("a.png")});
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        ModalAnswers answers({ModalAnswers::accept()});
        d->button_create_clicked();
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Failed")});
        QVERIFY(d->last_message.contains(QStringLiteral("999999")));
        QCOMPARE(finished.count(), 0);
        QVERIFY(sheetFiles(folder).filter(QStringLiteral("Trip")).isEmpty());
        // The busy cursor has to be taken back when a run stops early too; left in place it would
        // cover the whole application.
        QVERIFY(!QApplication::overrideCursor());
    }

    void noRunInsideARun()
    {
        const QString folder = freshFolder();
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("n%1.png").arg(i);
            QVERIFY(writeSolid(folder, names.last(), QSize(40, 30), Qt::red).size());
        }
        auto d = dialog();
        // One picture to a page turns three pictures into three sheets, so the progress bar
        // changes while work remains.
        setPage(d.get(), true, true, QSize(300, 200), 1, 1, 0);
        d->setItems(names);
        bool checked = false;
        // The bar's signal arrives in the middle of a run, which lets the test act as a second
        // press would. The flag limits this to the first change.
        connect(d->progressBar, &QProgressBar::valueChanged, d.get(), [&] {
            if (checked)
                return;
            checked = true;
            QVERIFY(!d->button_create->isEnabled());
            QVERIFY(!d->button_preview->isEnabled());
            QVERIFY(!d->pushButton_reset->isEnabled());
            // Disabled buttons do not stop a direct call, so the functions themselves must refuse
            // while a run is going on.
            d->button_create_clicked();
            d->button_preview_clicked();
            d->resetSettings();
        });
        d->button_create_clicked();
        // A connection that never fired would leave all checks in the lambda undone, and the test
        // would pass without them.
        QVERIFY(checked);
        // One series: three pages, no second series from the nested press.
        QCOMPARE(sheetFiles(folder).filter(QStringLiteral("Trip")).size(), 3);
        // The reset called inside the run would have put back the default of 1024.
        QCOMPARE(d->spinBox_canvas_w->value(), 300);
        QVERIFY(d->button_create->isEnabled());
    }

    void noFilesNoSignal_data()
    {
        QTest::addColumn<bool>("separate");
        // Without pictures no signal is sent in either case, but the dialog stays open for
        // separate sheets and closes for a single series.
        QTest::newRow("separate") << true;
        QTest::newRow("together") << false;
    }
    void noFilesNoSignal()
    {
        QFETCH(bool, separate);
        freshFolder();
        auto d = dialog();
        d->show();
        setPage(d.get(), true, true, QSize(300, 200), 1, 1, 0);
        d->checkBox_separate->setChecked(separate);
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        d->button_create_clicked();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(d->isVisible(), separate);
        QVERIFY(!QApplication::overrideCursor());
    }

    void previewShowsTheEncodedSheet()
    {
        const QString folder = freshFolder();
        QVERIFY(
            !testsupport::writePicture(folder, QStringLiteral("a.jpg"), QSize(200, 150), "JPG").isEmpty());
        auto d = dialog();
        d->show();
        setPage(d.get(), true, true, QSize(1024, 768), 3, 4, 5);
        d->fileTypeCombo->setCurrentIndex(d->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
        d->setItems({QStringLiteral("a.jpg")});
        QString label;
        QString shownFile;
        // Called while the preview window is open, the only time its label can be read. It must
        // press a button to close the window, or the call that opened it would not return.
        auto look = [&](QWidget *w) {
            auto *preview = qobject_cast<SimpleViewDlg *>(w);
            QVERIFY(preview);
            label = preview->label->text();
            shownFile = d->preview_file;
            QCOMPARE(w->windowTitle(), QStringLiteral("Preview"));
            preview->buttons.at(1)->click();
        };
        ModalAnswers answers({look, look});
        d->button_preview_clicked();
        QVERIFY(!QApplication::overrideCursor());
        const QString firstFile = shownFile;
        QVERIFY(QFileInfo(firstFile).isFile());
        QVERIFY(!firstFile.startsWith(folder));
        // Whole kilobytes, with the rest dropped. The size comes from the encoded file, so the
        // label has to tell what the JPEG really takes, not what the picture takes in memory.
        const qint64 kb = QFileInfo(firstFile).size() / 1024;
        QCOMPARE(label, QStringLiteral("1024 X 768      \t %1 KB").arg(kb));
        QVERIFY(sheetFiles(folder).filter(QStringLiteral("Trip")).isEmpty());
        // The next preview replaces the file of the one before.
        d->button_preview_clicked();
        QVERIFY(QFileInfo(shownFile).isFile());
        // The second preview may reuse the file name of the first, so the old file must be gone
        // only when the names differ. In both cases the folder holds a single file afterwards.
        if (shownFile != firstFile)
            QVERIFY(!QFileInfo::exists(firstFile));
        QCOMPARE(sheetFiles(QFileInfo(shownFile).absolutePath()).size(), 1);
        QCOMPARE(answers.unexpected, 0);
    }

    void createFromThePreview()
    {
        const QString folder = freshFolder();
        QVERIFY(writeSolid(folder, QStringLiteral("a.png"), QSize(40, 30), Qt::red).size());
        auto d = dialog();
        d->show();
        setPage(d.get(), true, true, QSize(300, 200), 1, 1, 0);
        d->setItems({QStringLiteral("a.png")});
        QSignalSpy finished(d.get(), &ContactSheetDlg::creation_finished);
        // The first button of the preview starts the creation. The signal is awaited with
        // QTRY_COMPARE, which lets events run, so the creation may also happen after the preview
        // has closed.
        ModalAnswers answers({[](QWidget *w) {
            auto *preview = qobject_cast<SimpleViewDlg *>(w);
            QVERIFY(preview && preview->buttons.at(0)->isEnabled());
            preview->buttons.at(0)->click();
        }});
        d->button_preview_clicked();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), folder + QStringLiteral("/Trip.png"));
        QVERIFY(!d->isVisible());
    }

    void listButtonsFollowTheSelection()
    {
        const QString folder = freshFolder();
        QDir(folder).mkpath(QStringLiteral("F"));
        for (const char *name : {"F/1.png", "F/2.png", "x.png"})
            QVERIFY(writeSolid(folder, QLatin1String(name), QSize(20, 20), Qt::red).size());
        auto d = dialog();
        d->setItems({QStringLiteral("F"), QStringLiteral("x.png")});
        d->fileTreeWidget->clearSelection();
        QVERIFY(!d->pushButton_remove->isEnabled());
        QVERIFY(!d->pushButton_up->isEnabled());
        QTreeWidgetItem *folderRow = d->fileTreeWidget->topLevelItem(0);
        folderRow->setExpanded(true);
        // The names are read from the rows instead of being assumed, so the test holds whichever
        // order the folder was listed in.
        const QString firstName = folderRow->child(0)->text(0);
        const QString secondName = folderRow->child(1)->text(0);
        d->fileTreeWidget->setCurrentItem(folderRow->child(0));
        QVERIFY(d->pushButton_remove->isEnabled());
        // Up from the first file under its folder row does nothing; down swaps within the folder.
        d->up();
        QCOMPARE(folderRow->child(0)->text(0), firstName);
        // After the swap the selection has moved along with the file, so the next call to down()
        // acts on the same file, now the last of its folder.
        d->down();
        QCOMPARE(folderRow->child(0)->text(0), secondName);
        QCOMPARE(folderRow->child(1)->text(0), firstName);
        QCOMPARE(d->fileTreeWidget->currentItem(), folderRow->child(1));
        // The last file of the folder does not pass the next row.
        d->down();
        QCOMPARE(folderRow->child(1)->text(0), firstName);
        QCOMPARE(d->fileTreeWidget->topLevelItem(1)->text(0), QStringLiteral("x.png"));
        const int before = folderRow->childCount();
        // The current row is still the file at the end of the folder, so exactly one child goes
        // and the folder row stays.
        d->remove();
        QCOMPARE(folderRow->childCount(), before - 1);
        // Which row is selected after a removal is left open; the button only has to agree with
        // the selection.
        QCOMPARE(d->pushButton_remove->isEnabled(), !d->fileTreeWidget->selectedItems().isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the output of moc has to be included
// here, after the class. Without it the signal and slot tables would be missing when linking.
VEMLARIX_TEST_MAIN(TestContactSheet)
#include "tst_contactsheet.moc"
