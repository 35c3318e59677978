/*
 * Drives the print dialog through its own widgets, from defaults and stored settings over layout
 * and preview to the pages of a written PDF. The cases share one picture folder, browsing context
 * and store; settings and records are emptied before each case, but pictures stay on disk. A new
 * dialog reads the stored settings when it is made, so the settings cases close one dialog and
 * inspect the next. Printed results are measured from outside by running pdfinfo, pdftoppm and
 * pdftotext on the file. Most print jobs get their file name from the replaceable
 * ask_pdf_file_name, and message boxes are met by answers prepared beforehand.
 */
#include "testsupport.h"

#include "keyboard.h"
#include "layoutcheck.h"
#include "modalanswers.h"
#include "print/printdialog.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/buttons9widget.h"
#include "widgets/filetreewidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// The QSettings object is made just to ask for its path, which differs between platforms. init()
// deletes this file to begin each case with nothing stored.
QString settingsFile()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog")).fileName();
}

// Runs a tool and gives its standard output; empty when it could not run.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // waitForFinished() also returns false when the program never started, so a missing tool, a
    // run of more than 60 seconds and a non-zero exit code all end in the same empty result.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Takes the count from pdfinfo's "Pages:" line: the six characters of the label are cut off and
// the rest is trimmed, so "Pages:   3" gives 3. When the tool fails, the text is empty, no line
// matches and the result is -1, which no case expects.
int pdfPages(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Page `page` of the PDF at a low resolution (dots per inch).
QImage pdfPage(const QString &pdf, int page, const QString &folder, int dpi = 20)
{
    // With -singlefile pdftoppm adds no page number to the name, so the file to load is known in
    // advance: the prefix with .png behind it.
    const QString prefix = folder + QStringLiteral("/page");
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                           QString::number(page), QStringLiteral("-l"), QString::number(page),
                           QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix}) != 0)
        return QImage();
    // The constructor reads the whole picture into memory, so the file can be removed at once and
    // the same name used for the next page. If loading fails, the caller gets a null image.
    QImage image(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    return image;
}

// Counts pixels that differ from opaque white in any way, so a faint grey one weighs as much as a
// black one. The comparison includes alpha, which means that a transparent pixel counts as well.
int inkCount(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// The words pdftotext finds on the first page, with their boxes in points from the paper's
// top-left corner.
QList<QPair<QString, QRectF>> pdfWords(const QString &pdf, const QString &folder)
{
    const QString html = folder + QStringLiteral("/words.html");
    if (QProcess::execute(QStringLiteral("pdftotext"),
                          {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                           QStringLiteral("-l"), QStringLiteral("1"), pdf, html}) != 0)
        return {};
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    // The pattern relies on the order of the attributes and on numbers without a sign. A word with
    // a negative coordinate would therefore be missing from the result, which the caller notices
    // because it compares the complete list of words.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QPair<QString, QRectF>> out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The four numbers are two corners, not a corner and a size, hence the rectangle made from
        // two points. The text is taken as it stands in the HTML, with any escaped characters
        // still escaped.
        out.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return out;
}

// The box of the pure red pixels of an image.
QRect redArea(const QImage &image)
{
    // A null rectangle united with a pixel gives just that pixel, so the box grows from the first
    // match and stays null when nothing red is found.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits let a slightly altered red through, such as (210, 50, 50), but not an
            // edge pixel half mixed with white, (255, 128, 128), so soft edges do not widen the
            // box.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The box, in points, of the pure red pixels of the first page.
QRectF redBox(const QString &pdf, const QString &folder)
{
    // At 72 dots per inch a pixel is a point.
    return QRectF(redArea(pdfPage(pdf, 1, folder, 72)));
}

} // namespace

class TestPrintDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QString folder;
    BrowsingContext browsing;
    // Refers to the list held by the browsing context, so a case that fills or clears it changes
    // the context's own records. It must stay declared after browsing, because members are
    // initialised in the order of their declaration; the same holds for store below, which takes
    // the context's address.
    QList<JpgInfo> &list = *browsing.records();
    QStringList filters{QStringLiteral("*.jpg"), QStringLiteral("*.png")};
    Lji_manager store{&browsing};

    // Gives a new dialog on the shared context and store. Stored settings are read while it is
    // being made, so a case that wants particular ones must have written them before this call.
    std::unique_ptr<PrintDialog> dialog()
    {
        browsing.setNameFilters(filters);
        auto d = std::make_unique<PrintDialog>(&store, &browsing);
        d->caption_screen_size = QSize(1000, 800);
        return d;
    }

    // A4 portrait at 600 DPI with the given margins in millimetres.
    static void a4(PrintDialog *d, double margin_mm = 10)
    {
        d->printer->setPageSize(QPageSize(QPageSize::A4));
        d->printer->setPageOrientation(QPageLayout::Portrait);
        d->printer->setPageMargins(QMarginsF(margin_mm, margin_mm, margin_mm, margin_mm),
                                   QPageLayout::Millimeter);
        // The page was set on the printer directly, past the dialog's controls, so the orientation
        // box and the paper label have to be brought into line by hand.
        d->update_comboBox_orientation();
        d->update_label_paperSize();
    }

    // The name's ending decides the format: .png is written as PNG and everything else as JPG. The
    // result is the full path, the same text that currentPath() gives for the listed picture.
    QString picture(const QString &name, const QSize &size)
    {
        return testsupport::writePicture(folder, name, size,
                                         name.endsWith(QLatin1String(".png")) ? "PNG" : "JPG");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        folder = tmp.filePath(QStringLiteral("pics"));
        QVERIFY(QDir().mkpath(folder));
        browsing.setFolder(folder);
        browsing.setNameFilters(filters);
        // Without these tools the PDF helpers would just return empty results and many cases would
        // fail for no visible reason. A failure here stops the whole run at the start and names
        // the missing program.
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty());
        QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty());
    }

    // Runs before each case and also before each data row, so a row never sees settings stored by
    // the one before it. Pictures in the folder are left alone, and a case has to list the names
    // it wants.
    void init()
    {
        QFile::remove(settingsFile());
        list.clear();
    }

    // Every tab can be read in each size mode, and changing the mode moves no control.
    void everyModeCanBeReadAndStaysStill()
    {
        auto d = dialog();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QStringList problems;
        QHash<QWidget *, QRect> first;
        // Fit to page stands first and last, so the way back to the starting mode is checked too.
        // The first round just records where the controls are, and the three later rounds are
        // compared with it.
        for (QRadioButton *mode : {d->radio_fitPage, d->radio_originalSize, d->radio_customSize, d->radio_fitPage}) {
            mode->click();
            problems << layoutcheck::problemsOnEveryPage(d.get());
            const QHash<QWidget *, QRect> now = layoutcheck::positions(d.get());
            if (first.isEmpty())
                first = now;
            else
                problems << layoutcheck::moved(first, now);
        }
        // The same problem can show up in several modes; dropping duplicates names it once in the
        // message.
        problems.removeDuplicates();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void defaultsWithNothingStored()
    {
        auto d = dialog();
        QCOMPARE(d->windowTitle(), QStringLiteral("Print Dialog"));
        QCOMPARE(d->comboBox_mmcm->currentText(), QStringLiteral("cm"));
        // A length in millimetres times this factor gives the chosen unit: 10 mm times 0.1 is 1
        // cm.
        QCOMPARE(d->unit_per_mm, 0.1);
        QVERIFY(d->radio_fitPage->isChecked());
        QVERIFY(d->groupBox_custom_wh->isHidden());
        QVERIFY(d->checkBox_rotate_fit->isChecked());
        QVERIFY(d->checkBox_keep_aspect->isChecked());
        QVERIFY(!d->checkBox_keep_aspect->isHidden());
        // The position buttons are numbered row by row from the top left, 0 to 8, so 4 is the
        // centre.
        QCOMPARE(d->buttons9_pos->buttonGroup->checkedId(), 4);
        QCOMPARE(d->lineEdit_custom_w->text(), QStringLiteral("4"));
        QCOMPARE(d->lineEdit_custom_h->text(), QStringLiteral("3"));
        QCOMPARE(d->lineEdit_hf[0]->text(), QStringLiteral("$B.$E"));
        QCOMPARE(d->lineEdit_hf[1]->text(), QStringLiteral("$i/$n"));
        // Index 0 is the header and 1 the footer in each of these pairs of members; both start
        // with the same font, colour and alignment.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(d->current_font_hf[i].family(), QStringLiteral("Arial"));
            QCOMPARE(d->current_font_hf[i].pointSize(), 10);
            QCOMPARE(d->label_font_hf[i]->text(), QStringLiteral("  Arial  10 "));
            QCOMPARE(d->current_color_hf[i], QColor(0, 0, 0, 255));
            QCOMPARE(d->current_alpha_hf[i], 255);
            QCOMPARE(d->alpha_slider[i]->value(), 255);
            // The alignment choices are 0 for left, 1 for centred and 2 for right.
            QCOMPARE(d->comboBox_hf[i]->currentIndex(), 2);
            QCOMPARE(d->pushButton_color_hf[i]->styleSheet(),
                     QStringLiteral("background: rgba(0, 0, 0, 255);"));
        }
        QCOMPARE(d->spinBox_percent->value(), 35);
        QCOMPARE(d->spinBox_gamma->value(), 0);
        QVERIFY(!d->checkBox_embed_tiption->isChecked());
        // Margins can be rounded when they pass from one unit to another, so they are compared
        // within a thousandth of an inch instead of for equality.
        const QMarginsF m = d->printer->pageLayout().margins(QPageLayout::Inch);
        for (double side : {m.left(), m.top(), m.right(), m.bottom()})
            QVERIFY(qAbs(side - 0.05) < 0.001);
        // The system lists no printer here: pages go to a PDF file.
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            QCOMPARE(d->comboBox_printer->count(), 1);
            QCOMPARE(d->comboBox_printer->currentText(), QStringLiteral("PDF File"));
            QVERIFY(d->printsToPdf());
        }
        // No items have been set yet, so there is no row that could be moved or removed.
        QCOMPARE(d->pushButton_up->isEnabled(), false);
        QCOMPARE(d->pushButton_remove->isEnabled(), false);
    }

    void enablingRules()
    {
        // The dialog is never shown here. That is why the checks ask isHidden(), which tells
        // whether the widget itself was hidden, and not isVisible(), which would be false for each
        // of them as long as the window is closed.
        auto d = dialog();
        d->radio_originalSize->click();
        QVERIFY(d->checkBox_keep_aspect->isHidden());
        QVERIFY(d->groupBox_custom_wh->isHidden());
        d->radio_customSize->click();
        QVERIFY(!d->checkBox_keep_aspect->isHidden());
        QVERIFY(!d->groupBox_custom_wh->isHidden());
        d->radio_fitPage->click();
        QVERIFY(d->groupBox_custom_wh->isHidden());
        QVERIFY(!d->checkBox_keep_aspect->isHidden());
    }

    void paperLabel_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("label");
        // The unit is the index in the combo box: 0 cm, 1 mm, 2 inch. A4 is 210 x 297 mm, and 210
        // / 25.4 = 8.27 and 297 / 25.4 = 11.69. Millimetres are shown with one decimal, the other
        // two units with two.
        QTest::newRow("mm") << 1 << "600 DPI      210.0 x 297.0";
        QTest::newRow("cm") << 0 << "600 DPI      21.00 x 29.70";
        QTest::newRow("inch") << 2 << "600 DPI      8.27 x 11.69";
    }
    void paperLabel()
    {
        QFETCH(int, unit);
        QFETCH(QString, label);
        auto d = dialog();
        a4(d.get());
        // Setting the index a combo box already has emits no change signal, so another unit is
        // chosen first: cm goes over mm, the other two go over cm. The label checked below thus
        // follows from a real change of unit.
        d->comboBox_mmcm->setCurrentIndex(unit == 0 ? 1 : 0);
        d->comboBox_mmcm->setCurrentIndex(unit);
        QCOMPARE(d->label_paperSize->text(), label);
    }

    // Each change of unit converts the rounded text in the field, not an exact length kept
    // elsewhere. So 4 cm becomes 40.0 mm, 40.0 / 25.4 = 1.5748 is shown as 1.57 inch, and 1.57 x
    // 2.54 = 3.9878 comes back as 3.99 cm. The case pins down this loss, so keeping the exact
    // length would change the expected texts.
    void unitsDrift()
    {
        auto d = dialog();
        QCOMPARE(d->lineEdit_custom_w->text(), QStringLiteral("4"));
        d->comboBox_mmcm->setCurrentIndex(1);
        QCOMPARE(d->lineEdit_custom_w->text(), QStringLiteral("40.0"));
        QCOMPARE(d->label_unit_w->text(), QStringLiteral("mm"));
        d->comboBox_mmcm->setCurrentIndex(2);
        QCOMPARE(d->lineEdit_custom_w->text(), QStringLiteral("1.57"));
        QCOMPARE(d->label_unit_h->text(), QStringLiteral("inch"));
        d->comboBox_mmcm->setCurrentIndex(0);
        QCOMPARE(d->lineEdit_custom_w->text(), QStringLiteral("3.99"));
        QCOMPARE(d->label_unit_w->text(), QStringLiteral("cm"));
    }

    void limitCustomSize_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // A width beyond the printable area is replaced by that area's width, written with the
        // decimals of the unit: 4724 / 600 x 25.4 = 199.98 mm gives "200.0" or, in cm, "20.00". A
        // width that fits keeps its text as typed, so "15" does not turn into "15.00".
        QTest::newRow("50 cm") << 0 << "50"
                               << "20.00";
        QTest::newRow("250 mm") << 1 << "250"
                                << "200.0";
        QTest::newRow("15 cm stays") << 0 << "15"
                                     << "15";
        QTest::newRow("huge number") << 0 << "1e300"
                                     << "20.00";
    }
    void limitCustomSize()
    {
        QFETCH(int, unit);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto d = dialog();
        d->printer->setPageSize(QPageSize(QPageSize::A4));
        // 118 device pixels a side leave 4724 of A4's 4960 at 600 DPI.
        d->printer->setPageMargins(QMarginsF(118, 118, 118, 118) * (72.0 / 600), QPageLayout::Point);
        // The expected texts are worked out from this width, so it is confirmed first; another
        // rounding of the margins would otherwise look like a wrong limit.
        QCOMPARE(d->printer->pageRect(QPrinter::DevicePixel).toRect().width(), 4724);
        d->comboBox_mmcm->setCurrentIndex(unit);
        d->lineEdit_custom_w->setText(typed);
        // setText() does not emit editingFinished, so the slot that applies the limit is called
        // directly.
        d->lineEdit_custom_wh_editingFinished();
        QCOMPARE(d->lineEdit_custom_w->text(), kept);
    }

    void opacitySettles()
    {
        auto d = dialog();
        // The three values are set without a return to the event loop, so the timer cannot run out
        // between them and no intermediate value can be applied.
        for (int v : {10, 20, 30})
            d->alpha_slider[1]->setValue(v);
        // Nothing applied while the slider moves.
        QVERIFY(d->timer_alpha_hf[1]->isActive());
        QCOMPARE(d->current_alpha_hf[1], 255);
        // Waits with the event loop running, which lets the timer fire. From then on the last
        // slider value, 30, is found in the alpha field, the colour, the label and the button's
        // background alike.
        QTRY_COMPARE(d->current_alpha_hf[1], 30);
        QCOMPARE(d->current_color_hf[1].alpha(), 30);
        QCOMPARE(d->label_alpha_hf[1]->text(), QStringLiteral("30"));
        QCOMPARE(d->pushButton_color_hf[1]->styleSheet(), QStringLiteral("background: rgba(0, 0, 0, 30);"));
        // Header and footer have separate sliders, timers and values, so moving the footer's
        // leaves the header opaque.
        QCOMPARE(d->current_alpha_hf[0], 255);
    }

    void fontLabel_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("label");
        // The label consists of the family, the size and one space, followed by each style with a
        // space of its own in front. A plain font therefore ends in a single space, while a style
        // name stands after two.
        QTest::newRow("plain") << false << false << "  Arial  12 ";
        QTest::newRow("bold") << true << false << "  Arial  12  Bold";
        QTest::newRow("bold italic") << true << true << "  Arial  12  Bold Italic";
        QTest::newRow("italic") << false << true << "  Arial  12  Italic";
    }
    void fontLabel()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, label);
        auto d = dialog();
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(12);
        f.setBold(bold);
        f.setItalic(italic);
        // Writing the member changes nothing on screen, so the label for this index has to be
        // refreshed explicitly.
        d->current_font_hf[0] = f;
        d->update_label_font_hf(0);
        QCOMPARE(d->label_font_hf[0]->text(), label);
    }

    // Settings survive a close by "Print" or the frame, not a Cancel; Reset gives the defaults.
    void settingsCloseCancelReset_data()
    {
        QTest::addColumn<int>("ending"); // 0 close box, 1 cancel, 2 reset then close
        QTest::newRow("close box stores") << 0;
        QTest::newRow("cancel stores nothing") << 1;
        QTest::newRow("reset") << 2;
    }
    void settingsCloseCancelReset()
    {
        QFETCH(int, ending);
        {
            // The inner block destroys the first dialog before the second is made, so whatever the
            // second one shows has come through the settings store. Each value set here differs
            // from its default, otherwise a lost setting would go unnoticed.
            auto d = dialog();
            d->comboBox_mmcm->setCurrentIndex(1);
            d->printer->setPageMargins(QMarginsF(0.3, 0.4, 0.5, 0.6), QPageLayout::Inch);
            d->comboBox_orientation->setCurrentIndex(1);
            d->spinBox_percent->setValue(50);
            d->spinBox_gamma->setValue(-20);
            d->checkBox_embed_tiption->setChecked(true);
            d->radio_customSize->setChecked(true);
            d->lineEdit_custom_w->setText(QStringLiteral("12.5"));
            d->checkBox_rotate_fit->setChecked(false);
            d->checkBox_keep_aspect->setChecked(false);
            d->buttons9_pos->buttonGroup->button(8)->setChecked(true);
            d->lineEdit_hf[0]->setText(QStringLiteral("Head $B"));
            d->current_font_hf[1].setPointSize(14);
            d->current_color_hf[0] = QColor(10, 20, 30);
            d->alpha_slider[0]->setValue(99);
            // Moving the slider alone leaves the applied value at 255 until its timer runs out, as
            // opacitySettles() shows. Calling the slot applies 99 now, before the dialog is
            // closed.
            d->set_alpha_slider0();
            d->comboBox_hf[1]->setCurrentIndex(0);
            // Reset comes after all the changes, so it has to undo them in the open dialog too;
            // the close that follows stores whatever the dialog holds at that moment.
            if (ending == 2)
                d->resetSettings();
            d->show();
            if (ending == 1) {
                // Escape rejects a QDialog, which here is the ending that must store nothing. The
                // other two endings go through close().
                QTest::keyClick(d.get(), Qt::Key_Escape);
                QCOMPARE(d->result(), int(QDialog::Rejected));
            } else {
                d->close();
            }
        }
        auto d = dialog();
        // Cancel and reset look alike in the new dialog. After a cancel nothing was stored and the
        // defaults apply; after a reset the defaults themselves were stored.
        const bool stored = ending == 0;
        QCOMPARE(d->comboBox_mmcm->currentIndex(), stored ? 1 : 0);
        const QMarginsF m = d->printer->pageLayout().margins(QPageLayout::Inch);
        QVERIFY(qAbs(m.left() - (stored ? 0.3 : 0.05)) < 0.001);
        QVERIFY(qAbs(m.bottom() - (stored ? 0.6 : 0.05)) < 0.001);
        QCOMPARE(d->comboBox_orientation->currentIndex(), stored ? 1 : 0);
        QCOMPARE(d->printer->pageLayout().orientation(),
                 stored ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(d->spinBox_percent->value(), stored ? 50 : 35);
        QCOMPARE(d->spinBox_gamma->value(), stored ? -20 : 0);
        QCOMPARE(d->checkBox_embed_tiption->isChecked(), stored);
        QCOMPARE(d->radio_customSize->isChecked(), stored);
        QCOMPARE(d->radio_fitPage->isChecked(), !stored);
        QCOMPARE(d->groupBox_custom_wh->isHidden(), !stored);
        QCOMPARE(d->lineEdit_custom_w->text(), stored ? QStringLiteral("12.5") : QStringLiteral("4"));
        QCOMPARE(d->checkBox_rotate_fit->isChecked(), !stored);
        QCOMPARE(d->checkBox_keep_aspect->isChecked(), !stored);
        QCOMPARE(d->buttons9_pos->buttonGroup->checkedId(), stored ? 8 : 4);
        QCOMPARE(d->lineEdit_hf[0]->text(), stored ? QStringLiteral("Head $B") : QStringLiteral("$B.$E"));
        QCOMPARE(d->current_font_hf[1].pointSize(), stored ? 14 : 10);
        // The colour was set opaque and 99 came from the slider, so the colour read back must join
        // the two parts.
        QCOMPARE(d->current_color_hf[0], stored ? QColor(10, 20, 30, 99) : QColor(0, 0, 0));
        QCOMPARE(d->current_alpha_hf[0], stored ? 99 : 255);
        QCOMPARE(d->comboBox_hf[1]->currentIndex(), stored ? 0 : 2);
        if (ending == 2) {
            // Reset removed the whole group before the close stored the defaults again.
            QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
            // Default values on screen would look the same with an empty store, so the entry
            // itself is read to show that the close after a reset did write.
            QCOMPARE(s.value(QStringLiteral("printdialog/lineEdit_hf[0]_SE")).toString(),
                     QStringLiteral("$B.$E"));
        }
    }

    // Each stored value lies outside what its control accepts. Indexes and the position id fall
    // back to their defaults, while the spin boxes end at their limits: 1e300 gives 9999 and
    // -1e300 gives -100. For the alpha of 100000 the result is 255, which is both the default and
    // the upper end.
    void storedValuesOutsideTheirLists()
    {
        {
            // The block ends the life of this object, and with that its values are written out,
            // before the dialog below reads them.
            QSettings s(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"));
            s.setValue(QStringLiteral("printdialog/comboBox_mmcm_SE"), 7);
            s.setValue(QStringLiteral("printdialog/comboBox_orientation_SE"), -3);
            s.setValue(QStringLiteral("printdialog/buttons9_pos_SE"), 12);
            s.setValue(QStringLiteral("printdialog/comboBox_hf[0]_SE"), 9);
            s.setValue(QStringLiteral("printdialog/spinBox_percent_SE"), QStringLiteral("1e300"));
            s.setValue(QStringLiteral("printdialog/spinBox_gamma_SE"), QStringLiteral("-1e300"));
            s.setValue(QStringLiteral("printdialog/current_alpha_hf[1]_SE"), 100000);
            s.setValue(QStringLiteral("printdialog/lineEdit_custom_w_SE"), QStringLiteral("1e300"));
            s.setValue(QStringLiteral("printdialog/PageMargins_left_SE"), QStringLiteral("nan"));
        }
        auto d = dialog();
        QCOMPARE(d->comboBox_mmcm->currentIndex(), 0);
        QCOMPARE(d->unit_per_mm, 0.1);
        QCOMPARE(d->comboBox_orientation->currentIndex(), 0);
        QCOMPARE(d->buttons9_pos->buttonGroup->checkedId(), 4);
        QCOMPARE(d->comboBox_hf[0]->currentIndex(), 2);
        QCOMPARE(d->spinBox_percent->value(), 9999);
        QCOMPARE(d->spinBox_gamma->value(), -100);
        QCOMPARE(d->current_alpha_hf[1], 255);
        const printpage::Layout layout = d->layoutOptions(600);
        // A typed width of 1e300 exceeds any integer number of pixels; the layout must still come
        // out with a box of positive width.
        QVERIFY(layout.customBox.width() > 0);
        // This also rules out a "nan" margin that was taken over: a comparison with NaN is false,
        // so the check would fail.
        QVERIFY(qAbs(d->printer->pageLayout().margins(QPageLayout::Inch).left() - 0.05) < 0.001);
    }

    void changingPrinterCarriesSettings()
    {
        auto d = dialog();
        // The four sides all differ, so a mix-up of the sides compared below would show.
        d->printer->setPageMargins(QMarginsF(0.4, 0.3, 0.2, 0.1), QPageLayout::Inch);
        d->comboBox_orientation->setCurrentIndex(1);
        d->spinBox_num_copies->setValue(3);
        d->spinBox_percent->setValue(60);
        d->changePrinter();
        const QMarginsF m = d->printer->pageLayout().margins(QPageLayout::Inch);
        QVERIFY(qAbs(m.left() - 0.4) < 0.001);
        QVERIFY(qAbs(m.bottom() - 0.1) < 0.001);
        QCOMPARE(d->printer->pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(d->comboBox_orientation->currentIndex(), 1);
        QCOMPARE(d->printer->copyCount(), 3);
        QCOMPARE(d->spinBox_percent->value(), 60);
        // The spin box holds a percentage and the preview widget a factor: 60 / 100 = 0.6.
        QCOMPARE(d->printPreviewWidget->zoomFactor(), 0.6);
    }

    void listButtonsAndMoves()
    {
        QDir(folder).mkpath(QStringLiteral("sub1"));
        picture(QStringLiteral("sub1/x.jpg"), QSize(8, 8));
        picture(QStringLiteral("sub1/y.jpg"), QSize(8, 8));
        picture(QStringLiteral("m1.jpg"), QSize(8, 8));
        picture(QStringLiteral("m2.jpg"), QSize(8, 8));
        auto d = dialog();
        d->setItems({QStringLiteral("sub1"), QStringLiteral("m1.jpg"), QStringLiteral("m2.jpg")});
        // setItems() leaves a row selected, so the buttons that are off for an empty list are now
        // on.
        QVERIFY(d->pushButton_up->isEnabled());
        QVERIFY(d->pushButton_remove->isEnabled());
        QTreeWidget *tree = d->fileTreeWidget;
        // A folder row does not move.
        d->down();
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("sub1"));
        tree->setCurrentItem(tree->topLevelItem(1));
        d->down();
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("m2.jpg"));
        // The current item travels with its row, so pressing the button again goes on moving the
        // same file.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(2));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("m1.jpg"));
        // The first file of a folder cannot go up past its folder's row.
        tree->expandAll();
        // The child is taken by its place and its name noted, so the check does not depend on the
        // order in which the folder's two pictures are listed.
        QTreeWidgetItem *firstInFolder = tree->topLevelItem(0)->child(0);
        const QString name = firstInFolder->text(0);
        tree->setCurrentItem(firstInFolder);
        d->up();
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), name);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("sub1"));
        // clearSelection() takes away the selection but leaves the current item set, so this shows
        // that the remove button follows the selection.
        tree->clearSelection();
        QVERIFY(!d->pushButton_remove->isEnabled());
    }

    void headerPlaceholdersFromTheList()
    {
        for (const char *name : {"p1.jpg", "a.b.jpg", "p3.jpg", "p4.jpg", "p5.jpg"})
            picture(QLatin1String(name), QSize(16, 12));
        auto d = dialog();
        d->setItems({QStringLiteral("p1.jpg"), QStringLiteral("a.b.jpg"), QStringLiteral("p3.jpg"),
                     QStringLiteral("p4.jpg"), QStringLiteral("p5.jpg")});
        d->fileTreeWidget->setCurrentItem(d->fileTreeWidget->topLevelItem(1));
        d->lineEdit_hf[0]->setText(QStringLiteral("$B.$E ($i/$n)"));
        // $B is the name up to its last dot and $E what follows it, so a.b.jpg splits into "a.b"
        // and "jpg". The current row is the second of five, which gives 2 for $i and 5 for $n.
        QCOMPARE(d->headerFooter(0, d->currentPath(), QSize()).text, QStringLiteral("a.b.jpg (2/5)"));
        // The footer was not touched and still has its default text, $i/$n.
        QCOMPARE(d->headerFooter(1, d->currentPath(), QSize()).text, QStringLiteral("2/5"));
    }

    void previewFollowsWithoutRereading()
    {
        const QString path = picture(QStringLiteral("pv.jpg"), QSize(640, 480));
        auto d = dialog();
        a4(d.get());
        d->setItems({QStringLiteral("pv.jpg")});
        QCOMPARE(d->currentPath(), path);
        QCOMPARE(d->printPreviewWidget->pageCount(), 1);
        // How often the picture is prepared while the list is set is left open, apart from at
        // least once. The later checks therefore compare with this count and not with a fixed
        // number.
        const int read = d->pictureCache.preparations();
        QVERIFY(read >= 1);
        // Layout, header and zoom changes reuse the prepared picture.
        d->buttons9_pos->buttonGroup->button(0)->click();
        d->lineEdit_hf[0]->setText(QStringLiteral("x"));
        // setText() does not emit this signal, so it is emitted by hand to set off whatever the
        // dialog does once a header has been typed.
        emit d->lineEdit_hf[0]->editingFinished();
        d->spinBox_percent->setValue(80);
        d->update_preview();
        QCOMPARE(d->pictureCache.preparations(), read);
        // A gamma change prepares it again.
        d->spinBox_gamma->setValue(30);
        QCOMPARE(d->pictureCache.preparations(), read + 1);
        QCOMPARE(d->printPreviewWidget->pageCount(), 1);
        // An empty list still previews a page (with its guides).
        d->setItems({});
        d->update_preview();
        QCOMPARE(d->printPreviewWidget->pageCount(), 1);
    }

    void cachedPagesEqualUncached()
    {
        picture(QStringLiteral("cc.jpg"), QSize(400, 300));
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("cc.jpg"), false);
        // The quarter turn, the red text and the gamma set below give the preparation real work to
        // do, so the comparison covers more than a plain read of the file.
        record.rotation = 90;
        record.hflip = false;
        record.list_tiption.append(Tiption(QStringLiteral("Hi"), {}, {}, QPoint(100, 80),
                                           QFont(QStringLiteral("DejaVu Sans")), Qt::red, 200));
        // Assigning through the reference replaces the browsing context's records, so this one is
        // in place before the dialog is made.
        list = {record};
        auto d = dialog();
        a4(d.get());
        d->setItems({QStringLiteral("cc.jpg")});
        d->checkBox_embed_tiption->setChecked(true);
        d->spinBox_gamma->setValue(25);
        // Composes the current page on white paper with or without the cache. The uncached page is
        // the reference. Two cached runs follow, so a page drawn from a cache already in use is
        // compared as well as the first one.
        auto page = [&](bool cached) {
            d->use_picture_cache = cached;
            printpage::Geometry g = printpage::geometryOf(d->printer);
            // A page at a twelfth of the printer's resolution keeps the image small.
            g.dpi = 50;
            // 600 / 12 = 50, so the printable area and the paper must be divided by the same 12 as
            // the resolution; otherwise margins and picture sizes would no longer belong to one
            // page.
            g.printable = QRect(g.printable.topLeft() / 12, g.printable.size() / 12);
            g.paper /= 12;
            QImage paper(g.paper, QImage::Format_ARGB32);
            paper.fill(Qt::white);
            QPainter painter(&paper);
            // Moves the origin to the corner of the printable area, so that composePage() draws
            // inside the margins of the paper image.
            painter.translate(g.printable.topLeft());
            d->composePage(painter, d->currentPath(), g, false);
            return paper;
        };
        const QImage uncached = page(false);
        const QImage first = page(true);
        const QImage second = page(true);
        QCOMPARE(first, uncached);
        QCOMPARE(second, uncached);
        // Three blank pages would be equal too, so the reference must have something drawn on it.
        QVERIFY(inkCount(uncached) > 0);
    }

    // At a small zoom a picture of one-pixel lines is seen in the preview as even greys, not as
    // black and white dots picked out of it. The picture is less than twice the size it is seen
    // at, so that the preview draws it whole, as read.
    void previewShowsThinLinesAsGreys_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("name");
        QTest::newRow("20 %, PNG") << 20 << "lines.png";
        QTest::newRow("30 %, PNG") << 30 << "lines.png";
        QTest::newRow("25 %, JPEG") << 25 << "lines.jpg";
    }
    void previewShowsThinLinesAsGreys()
    {
        QFETCH(int, percent);
        QFETCH(QString, name);
        // Black lines one pixel wide, one pixel apart, inside a red frame.
        const int frame = 20;
        QImage lines(360, 270, QImage::Format_RGB32);
        lines.fill(Qt::red);
        for (int y = frame; y < lines.height() - frame; ++y)
            for (int x = frame; x < lines.width() - frame; ++x)
                lines.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // Passing nullptr lets the name's ending choose the format. Quality 100 keeps JPEG from
        // blurring the one-pixel lines before the preview has even read them.
        QVERIFY(lines.save(folder + QLatin1Char('/') + name, nullptr, 100));
        auto d = dialog();
        a4(d.get());
        d->resize(1100, 800);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        d->setItems({name});
        d->spinBox_percent->setValue(percent);
        // QPrintPreviewWidget offers no access to its inner graphics view, so the view is looked
        // up among its children. Its viewport is grabbed to test what is really painted on screen.
        auto *view = d->printPreviewWidget->findChild<QGraphicsView *>();
        QVERIFY(view);
        const QImage seen = view->viewport()->grab().toImage();

        // The red frame marks where the picture lies in the grabbed view, so the case needs no
        // figures about the preview's own layout or scroll position.
        const QRect red = redArea(seen);
        // Turned to fit the page, its short side across: seen smaller than it is, larger than a
        // thumbnail.
        QVERIFY2(red.width() > 100 && red.width() < lines.height(), qPrintable(QString::number(red.width())));
        const int inset = frame * red.width() / lines.width() + 3;
        const QRect inner = red.adjusted(inset, inset, -inset, -inset);
        // A pixel picked out of the lines is pure black or white. Averaged, even the mildest
        // reduction here (30 %: five pixels seen for six) mixes a sixth of a neighbour into each.
        int dots = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                // A sixth of a neighbour gives 255 / 6 = 42 for a black pixel and about 212 for a
                // white one, both within the limits of 30 and 225. Pure red has the grey value 255
                // x 11 / 32 = 87, so a strip of the frame left inside the area adds no dots.
                const int grey = qGray(seen.pixel(x, y));
                dots += grey < 30 || grey > 225;
            }
        QVERIFY2(dots == 0, qPrintable(QStringLiteral("%1 of %2 pixels black or white")
                                           .arg(dots)
                                           .arg(inner.width() * inner.height())));
    }

    // After a Page Setup the preview draws the header and footer in their colour, as the PDF does.
    void previewTextKeepsItsColourAfterPageSetup_data()
    {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("setup accepted as it was") << false;
        QTest::newRow("setup turned to landscape") << true;
    }
    void previewTextKeepsItsColourAfterPageSetup()
    {
        QFETCH(bool, landscape);
        // An empty white picture leaves the large header and footer text as the main source of
        // dark pixels, so counting those tells whether the text is drawn in its colour.
        QImage white(800, 600, QImage::Format_RGB32);
        white.fill(Qt::white);
        QVERIFY(white.save(folder + QStringLiteral("/ps.png")));
        auto d = dialog();
        a4(d.get());
        d->resize(1100, 800);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QFont big(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
        for (int i = 0; i < 2; ++i) {
            d->current_font_hf[i] = big;
            d->lineEdit_hf[i]->setText(QStringLiteral("HHHH"));
        }
        d->setItems({QStringLiteral("ps.png")});
        // The same view is used before and after the setup, since the lambda below keeps this
        // pointer for both counts.
        auto *view = d->printPreviewWidget->findChild<QGraphicsView *>();
        QVERIFY(view);
        const auto darkPixels = [view] {
            const QImage seen = view->viewport()->grab().toImage();
            int n = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    n += qGray(seen.pixel(x, y)) < 50;
            return n;
        };
        const int before = darkPixels();
        // The second count is judged against this one, so it must be large enough to mean
        // something; hence the bold 30 point font.
        QVERIFY2(before > 200, qPrintable(QString::number(before)));
        // Has to be registered before show_printerSetupDlg(), which does not return until the
        // setup dialog has been closed.
        modaltest::onNext<QPageSetupDialog>([landscape](QPageSetupDialog *setup) {
            if (landscape) {
                auto *turn = setup->findChild<QRadioButton *>(QStringLiteral("landscape"));
                QVERIFY(turn);
                turn->click();
            }
            setup->accept();
        });
        d->show_printerSetupDlg();
        QCOMPARE(d->printer->pageLayout().orientation() == QPageLayout::Landscape, landscape);
        const int after = darkPixels();
        // A turned page is scaled and laid out anew, so the two counts cannot be expected to
        // match. More than half must remain: with 400 dark pixels before, 201 are enough. Text
        // that has turned pale or vanished falls below that.
        QVERIFY2(after > before / 2,
                 qPrintable(QStringLiteral("%1 dark pixels before, %2 after").arg(before).arg(after)));
    }

    // One PDF with a page per printable picture; the rest named in one message afterwards.
    void printAllToPdf()
    {
        QDir(folder).mkpath(QStringLiteral("subp"));
        picture(QStringLiteral("subp/inner.jpg"), QSize(20, 20));
        picture(QStringLiteral("q1.jpg"), QSize(300, 200));
        picture(QStringLiteral("q2.png"), QSize(200, 300));
        picture(QStringLiteral("q3.jpg"), QSize(300, 300));
        const QString gone = picture(QStringLiteral("gone.jpg"), QSize(10, 10));
        QFile broken(folder + QStringLiteral("/broken.jpg"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The ending promises a picture but the content is none, so this row fails on decoding,
        // whereas gone.jpg fails because its file is missing.
        broken.write("no picture here");
        broken.close();

        auto d = dialog();
        QVERIFY(d->printsToPdf());
        a4(d.get());
        d->setItems({QStringLiteral("subp"), QStringLiteral("q1.jpg"), QStringLiteral("gone.jpg"),
                     QStringLiteral("broken.jpg"), QStringLiteral("q2.png"), QStringLiteral("q3.jpg")});
        // Deleted after setItems(), so the list still has the row when printing comes to it.
        QVERIFY(QFile::remove(gone));
        // The current row is a later file; printing still starts at the first one.
        d->fileTreeWidget->setCurrentItem(d->fileTreeWidget->topLevelItem(4));
        const QString pdf = tmp.filePath(QStringLiteral("all.pdf"));
        int asked = 0;
        // Replaces the question for a file name. The counter shows that one job asks once, however
        // many pages it has.
        d->ask_pdf_file_name = [&] {
            ++asked;
            return pdf;
        };
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
        d->printAll();
        QCOMPARE(asked, 1);
        // Three pages come from six rows: q1.jpg, q2.png and q3.jpg. The folder row adds no page
        // for the picture inside it, and the missing and the broken file are left out.
        QCOMPARE(pdfPages(pdf), 3);
        // The job is named after its first picture.
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Title:\\s+q1.jpg\\n"))));
        // A single title means that both failures were reported in one message box; the texts
        // below must name the two files and none that was printed.
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Failed")});
        QVERIFY(answers.texts.first().contains(QStringLiteral("gone.jpg")));
        QVERIFY(answers.texts.first().contains(QStringLiteral("broken.jpg")));
        QVERIFY(!answers.texts.first().contains(QStringLiteral("q1.jpg")));
        // The list stays on the last row reached.
        QCOMPARE(d->fileTreeWidget->currentItem()->text(0), QStringLiteral("q3.jpg"));

        // A4 pages with the pictures on them (centred, fitted: the middle is not white).
        QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("A4")));
        for (int p = 1; p <= 3; ++p) {
            const QImage image = pdfPage(pdf, p, tmp.path());
            QVERIFY(!image.isNull());
            // A4 has the ratio 210 / 297 = 0.707. At 20 dots per inch the page is only about 165 x
            // 234 pixels, so rounding to whole pixels needs some tolerance.
            QVERIFY(qAbs(double(image.width()) / image.height() - 210.0 / 297.0) < 0.02);
            QVERIFY(image.pixel(image.width() / 2, image.height() / 2) != qRgb(255, 255, 255));
        }
    }

    void printFailures_data()
    {
        QTest::addColumn<int>("what"); // 0 no current row, 1 uncreatable PDF, 2 cancelled file name
        QTest::addColumn<bool>("message");
        QTest::newRow("no current row") << 0 << true;
        QTest::newRow("uncreatable PDF") << 1 << true;
        QTest::newRow("file name cancelled") << 2 << false;
    }
    void printFailures()
    {
        QFETCH(int, what);
        QFETCH(bool, message);
        picture(QStringLiteral("f1.jpg"), QSize(30, 20));
        auto d = dialog();
        d->setItems(what == 0 ? QStringList() : QStringList{QStringLiteral("f1.jpg")});
        // The folders on this path do not exist, so the file cannot be created. In the other rows
        // the callback gives an empty name, which is how a cancelled question looks to the dialog.
        const QString pdf = what == 1 ? tmp.filePath(QStringLiteral("no/such/folder/out.pdf")) : QString();
        int asked = 0;
        d->ask_pdf_file_name = [&] {
            ++asked;
            return pdf;
        };
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
        d->printCurrent();
        // Without a current row the job ends before a file name is asked for. A cancelled name is
        // the user's own decision and brings up no message.
        QCOMPARE(asked, what == 0 ? 0 : 1);
        QCOMPARE(answers.titles.size(), message ? 1 : 0);
        if (what == 1)
            QVERIFY(answers.texts.first().contains(pdf));
        // A job that cannot write its file must not create the missing folders either.
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("no"))));
    }

    void printCurrentWritesOnePage()
    {
        picture(QStringLiteral("one.jpg"), QSize(300, 200));
        picture(QStringLiteral("two.jpg"), QSize(300, 200));
        auto d = dialog();
        d->setItems({QStringLiteral("one.jpg"), QStringLiteral("two.jpg")});
        const QString pdf = tmp.filePath(QStringLiteral("current.pdf"));
        d->ask_pdf_file_name = [&] { return pdf; };
        // No answer is prepared, since a successful job has nothing to say. Of the two listed
        // pictures just the current one goes into the PDF.
        ModalAnswers answers;
        d->printCurrent();
        QCOMPARE(pdfPages(pdf), 1);
        QCOMPARE(answers.titles, QStringList());
    }

    // Header and footer are printed within the printable area, and the picture keeps out of their
    // bands: measured in the PDF written.
    void headerAndFooterInsideThePageOffThePicture_data()
    {
        QTest::addColumn<int>("mode"); // 0 original, 1 fit, 2 custom
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("align");
        // The numbers are used directly as indexes: mode in the array of radio buttons, anchor as
        // the id of a position button and align in both alignment boxes.
        QTest::newRow("custom 10 x 7.5 cm, top left, right-aligned") << 2 << 0 << 2;
        QTest::newRow("custom, bottom right, left-aligned") << 2 << 8 << 0;
        QTest::newRow("fit to page, centred") << 1 << 4 << 1;
        QTest::newRow("original size, top centre") << 0 << 1 << 2;
    }
    void headerAndFooterInsideThePageOffThePicture()
    {
        QFETCH(int, mode);
        QFETCH(int, anchor);
        QFETCH(int, align);
        QImage red(1600, 1200, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder + QStringLiteral("/hf.png")));
        auto d = dialog();
        a4(d.get(), 5);
        d->show();
        QRadioButton *modes[] = {d->radio_originalSize, d->radio_fitPage, d->radio_customSize};
        modes[mode]->click();
        // Centimetres are the default unit. 10 x 7.5 has the same 4:3 shape as the picture of 1600
        // x 1200, so keeping the aspect ratio takes nothing away from the box.
        d->lineEdit_custom_w->setText(QStringLiteral("10"));
        d->lineEdit_custom_h->setText(QStringLiteral("7.5"));
        d->buttons9_pos->buttonGroup->button(anchor)->click();
        for (int i = 0; i < 2; ++i) {
            d->lineEdit_hf[i]->setText(i == 0 ? QStringLiteral("HDR $B") : QStringLiteral("FTR $i/$n"));
            d->comboBox_hf[i]->setCurrentIndex(align);
        }
        d->setItems({QStringLiteral("hf.png")});
        const QString pdf = tmp.filePath(QStringLiteral("hf.pdf"));
        // The data rows share one file name. Without the removal, a job that wrote nothing would
        // be judged by the PDF of the row before.
        QFile::remove(pdf);
        d->ask_pdf_file_name = [&] { return pdf; };
        // Taken in points, the unit in which pdfWords() and redBox() report, so the rectangles can
        // be compared without conversion.
        const QRectF pageRect = d->printer->pageRect(QPrinter::Point);
        ModalAnswers answers;
        d->printCurrent();
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(pdfPages(pdf), 1);

        const QRectF picture = redBox(pdf, tmp.path());
        QVERIFY(!picture.isEmpty());
        const auto words = pdfWords(pdf, tmp.path());
        QStringList seen;
        for (const auto &w : words) {
            seen << w.first;
            const QRectF box = w.second;
            // The printable area is widened by half a point on each side to allow for rounding in
            // the reported coordinates.
            QVERIFY2(pageRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box),
                     qPrintable(QStringLiteral("%1 at (%2, %3)-(%4, %5) leaves the printable area")
                                    .arg(w.first)
                                    .arg(box.left())
                                    .arg(box.top())
                                    .arg(box.right())
                                    .arg(box.bottom())));
            // Here the word's box is made smaller by half a point, so text that merely touches the
            // edge of the picture does not count as lying on it.
            QVERIFY2(
                !box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(picture),
                qPrintable(QStringLiteral("%1 at (%2, %3)-(%4, %5) lies on the picture (%6, %7)-(%8, %9)")
                               .arg(w.first)
                               .arg(box.left())
                               .arg(box.top())
                               .arg(box.right())
                               .arg(box.bottom())
                               .arg(picture.left())
                               .arg(picture.top())
                               .arg(picture.right())
                               .arg(picture.bottom())));
        }
        // The loop above passes when no words are found at all, so the words themselves are
        // compared, header before footer. For the single row hf.png, $B gives "hf" and $i/$n gives
        // "1/1".
        QCOMPARE(seen, (QStringList{QStringLiteral("HDR"), QStringLiteral("hf"), QStringLiteral("FTR"),
                                    QStringLiteral("1/1")}));
        // The picture still fills what the layout gives it within the page.
        QVERIFY(pageRect.adjusted(-1, -1, 1, 1).contains(picture));
    }

    // Printing to a PDF file is offered with the printers, not only in their place.
    void pdfOfferedBesideThePrinters()
    {
        auto d = dialog();
        // Two made-up names take the place of the system's list, so the case gives the same result
        // on a machine without printers.
        d->printer_names = [] { return QStringList{QStringLiteral("Office"), QStringLiteral("Lab")}; };
        d->refreshAvailablePrinters();
        QStringList entries;
        for (int i = 0; i < d->comboBox_printer->count(); ++i)
            entries << d->comboBox_printer->itemText(i);
        QCOMPARE(entries,
                 (QStringList{QStringLiteral("Office"), QStringLiteral("Lab"), QStringLiteral("PDF File")}));
        QCOMPARE(d->comboBox_printer->currentText(), QStringLiteral("Office"));
        QVERIFY(!d->printsToPdf());
        // The PDF entry follows the two names, at index 2. The first printer is preselected, so
        // PDF output has to be chosen, and the choice must reach the printer object as well.
        d->comboBox_printer->setCurrentIndex(2);
        QVERIFY(d->printsToPdf());
        QCOMPARE(d->printer->outputFormat(), QPrinter::PdfFormat);
    }

    // The PDF file dialog proposes a name: the first picture's, in the browsed folder.
    void pdfFileNameProposed()
    {
        picture(QStringLiteral("holiday.2024.jpg"), QSize(30, 20));
        picture(QStringLiteral("second.jpg"), QSize(30, 20));
        auto d = dialog();
        d->setItems({QStringLiteral("holiday.2024.jpg"), QStringLiteral("second.jpg")});
        QVERIFY(d->printsToPdf());
        QString proposed;
        // ask_pdf_file_name is left as the dialog set it, so a real file dialog opens. The
        // proposal is noted before reject(), which ends printAll() without a job.
        modaltest::onNext<QFileDialog>([&proposed](QFileDialog *dialog) {
            proposed = dialog->selectedFiles().value(0);
            dialog->reject();
        });
        d->printAll();
        // Only the last ending is exchanged, so the dot in "holiday.2024" survives. The name comes
        // from the first of the two listed pictures.
        QCOMPARE(proposed, folder + QStringLiteral("/holiday.2024.pdf"));
    }

    // The help beside the header and footer names every placeholder they replace.
    void helpNamesEveryPlaceholder_data()
    {
        QTest::addColumn<QString>("placeholder");
        for (const char *p : {"$i", "$n", "$P", "$B", "$E", "$S", "$X", "$CY", "$CM", "$CD", "$Ch", "$Cm",
                              "$Cs", "$Y", "$M", "$D", "$h", "$m", "$s"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void helpNamesEveryPlaceholder()
    {
        QFETCH(QString, placeholder);
        const QString path = picture(QStringLiteral("help.jpg"), QSize(30, 20));
        // Replaced in a header...
        const QString replaced = printpage::replacePlaceholders(
            QStringLiteral("<%1>").arg(placeholder), path, 1, 2, QSize(30, 20), QDateTime::currentDateTime());
        // A placeholder that is not recognised would keep its dollar sign in the result.
        QVERIFY2(!replaced.contains(QLatin1Char('$')), qPrintable(replaced));
        // ...and named in the help.
        auto d = dialog();
        QString help;
        // The help has no member to ask for, so it is found as the label in the group whose text
        // mentions $i.
        for (QLabel *label : d->groupBox_hf->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("$i")))
                help = label->text();
        // Without escape() the dollar sign would mean the end of the text in the pattern. The
        // colon asks for the placeholder's own entry, and the match respects case, so $M cannot
        // pass for $m.
        const QRegularExpression named(QRegularExpression::escape(placeholder) + QStringLiteral(":"));
        QVERIFY2(help.contains(named), qPrintable(help));
    }

    // Return in a text field applies the field (a typed header shows in the preview) and never
    // prints: no job, no file, the dialog stays open. The Print button still prints.
    void returnInAFieldNeverPrints()
    {
        picture(QStringLiteral("rf.jpg"), QSize(300, 200));
        auto d = dialog();
        QVERIFY(d->printsToPdf());
        d->setItems({QStringLiteral("rf.jpg")});
        const QString pdf = tmp.filePath(QStringLiteral("return.pdf"));
        int asked = 0;
        d->ask_pdf_file_name = [&] {
            ++asked;
            return pdf;
        };
        ModalAnswers answers;
        d->show();
        QApplication::setActiveWindow(d.get());
        // Typed keys go to the field that has the focus, and a field gets it only in an active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        d->radio_customSize->click(); // its size fields show
        QCoreApplication::processEvents();

        // Header/Footer tab, a header typed, Return.
        auto *tabs = qobject_cast<QTabWidget *>(d->groupBox_hf->parentWidget()->parentWidget());
        QVERIFY(tabs);
        tabs->setCurrentWidget(d->groupBox_hf);
        d->lineEdit_hf[0]->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), d->lineEdit_hf[0]);
        d->lineEdit_hf[0]->selectAll();
        QTest::keyClicks(d->lineEdit_hf[0], QStringLiteral("Holiday $B"));
        int repainted = 0;
        // Connected after the typing, so the count comes from the Return key alone. It is checked
        // right after the key, without waiting, so the preview has to be redrawn while the key is
        // being handled.
        connect(d->printPreviewWidget, &QPrintPreviewWidget::paintRequested, this, [&] { ++repainted; });
        QTest::keyClick(d->lineEdit_hf[0], Qt::Key_Return);
        QVERIFY(repainted > 0);
        QCOMPARE(d->headerFooter(0, d->currentPath(), QSize(300, 200)).text, QStringLiteral("Holiday rf"));
        QVERIFY(d->isVisible());
        QCOMPARE(asked, 0);

        // The callback returns an empty text as long as nothing has gone wrong. Otherwise it says
        // which of the three signs of a print job was seen: a closed dialog, a file name asked for
        // or a file on disk.
        const QStringList problems = testkeys::returnInEachField(d.get(), [&] {
            QStringList wrong;
            if (!d->isVisible())
                wrong << QStringLiteral("the dialog closed");
            if (asked > 0)
                wrong << QStringLiteral("a job was printed");
            if (QFile::exists(pdf))
                wrong << QStringLiteral("a file was written");
            return wrong.join(QStringLiteral(", "));
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(asked, 0);
        QCOMPARE(answers.unexpected, 0);

        // The button is pressed in the same dialog, so the counter going from 0 to 1 shows that
        // Return alone was kept from printing.
        d->pushButton_print->click();
        QCOMPARE(asked, 1);
        QCOMPARE(pdfPages(pdf), 1);
    }

    // "Print" stores the settings (through the close) and then prints every page.
    void printButtonStoresThenPrints()
    {
        picture(QStringLiteral("pb.jpg"), QSize(300, 200));
        auto d = dialog();
        d->setItems({QStringLiteral("pb.jpg")});
        d->spinBox_gamma->setValue(12);
        const QString pdf = tmp.filePath(QStringLiteral("button.pdf"));
        bool storedFirst = false;
        // Called in the course of the job, so it sees the store as it is when printing asks for
        // its file. Finding the gamma of 12 there shows that the settings were written first; a
        // look after the job could not tell the order.
        d->ask_pdf_file_name = [&] {
            storedFirst = QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_printdialog"))
                              .value(QStringLiteral("printdialog/spinBox_gamma_SE"))
                              .toInt() == 12;
            return pdf;
        };
        d->show();
        d->pushButton_print->click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(storedFirst);
        QCOMPARE(pdfPages(pdf), 1);
    }
};

VEMLARIX_TEST_MAIN(TestPrintDialog)
#include "tst_printdialog.moc"
