// The main window's docks as the user meets them: laid out the same at every start, whatever
// the start asks on the way, and wide enough for their texts on a first start.

#include "windowfixture.h"

#include "../metadata/exiffixtures.h"
#include "../support/layoutcheck.h"
#include "../support/modalanswers.h"

#include "metadata/exifgroupbox.h"

#include <QMessageBox>
#include <QSettings>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QWindow>

#include <memory>

namespace {

struct Widths
{
    int tree = 0, grid = 0, viewers = 0;
};

Widths widthsOf(const MainWindow *w)
{
    return {w->dock_treeView->width(), w->centralGroupBox->width(), w->dock_viewers->width()};
}

QString describe(const Widths &d)
{
    return QStringLiteral("tree %1, grid %2, viewers %3").arg(d.tree).arg(d.grid).arg(d.viewers);
}

bool near(const Widths &a, const Widths &b)
{
    return qAbs(a.tree - b.tree) <= 2 && qAbs(a.grid - b.grid) <= 2 && qAbs(a.viewers - b.viewers) <= 2;
}

// Until the window is built, its start folder open and its layout settled.
void waitUntilBuilt(MainWindow *w)
{
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(!w->in_setup && !windowfixture::shownFolder(w).isEmpty());
    layoutcheck::settle(w);
}

// An information file cut short: the folder's load says so in a message box.
void damageInformationFile(const QString &dir)
{
    const QByteArray whole =
        ljifile::serialize({JpgInfo::newEntry(QStringLiteral("a.jpg"), false)}, QStringLiteral("a.jpg"));
    QFile f(dir + QStringLiteral("/.showInfo.lji"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(whole.left(whole.size() - 9));
}

// A JPEG whose EXIF block holds the dates and camera a photo has.
QByteArray photoWithExif()
{
    using namespace fixtures;
    TiffBuilder t(true);
    t.ascii(Ifd0, 0x010F, "Canon");
    t.ascii(Ifd0, 0x0110, "Canon EOS 80D");
    t.ascii(Ifd0, 0x0132, "2023:06:18 10:22:33");
    t.ascii(ExifIfd, 0x9003, "2023:06:18 10:22:33");
    t.ascii(ExifIfd, 0x9004, "2023:06:18 10:22:33");
    t.shortValue(ExifIfd, 0x8827, 400); // ISO speed
    t.shortValue(ExifIfd, 0xA405, 50);  // focal length in 35 mm
    return jpegWith({app1(t.block())});
}

// The EXIF panel's labels cut short, at the panel's font.
QStringList cutLabels(const ExifGroupBox *panel)
{
    QStringList out;
    const QTableWidget *table = panel->tableWidget;
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *label = table->item(row, 0);
        if (!label)
            continue;
        const int need = table->fontMetrics().horizontalAdvance(label->text()) + 2 * margin;
        if (table->columnWidth(0) < need)
            out << QStringLiteral("label cut: \"%1\" needs %2 px of %3")
                       .arg(label->text())
                       .arg(need)
                       .arg(table->columnWidth(0));
    }
    return out;
}

} // namespace

class TestDockLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void init() { windowfixture::forgetSettings(); }

    // Start, quit, start again with the same home: the docks come back as they were left, and
    // a message box during a start changes nothing of that.
    void docksComeBackAsLeft_data()
    {
        QTest::addColumn<bool>("boxAtStart");
        QTest::addColumn<bool>("firstStarts");
        QTest::newRow("restarts") << false << false;
        QTest::newRow("restarts with a box at start") << true << false;
        QTest::newRow("first starts with a box at start") << true << true;
    }

    void docksComeBackAsLeft()
    {
        QFETCH(bool, boxAtStart);
        QFETCH(bool, firstStarts);
        const QString dir = windowfixture::makeFolder(tmp, windowfixture::files({"a.jpg", "b.jpg", "c.jpg"}));
        const QString picture = dir + QStringLiteral("/a.jpg");

        Widths left;
        {
            auto w = windowfixture::startAsTheProgram(picture);
            waitUntilBuilt(w.get());
            if (QTest::currentTestFailed())
                return;
            left = widthsOf(w.get());
            QVERIFY(w->close());
        }
        for (int start = 1; start <= 3; ++start) {
            if (firstStarts)
                windowfixture::forgetSettings();
            if (boxAtStart)
                damageInformationFile(dir);
            ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
            auto w = windowfixture::startAsTheProgram(picture);
            waitUntilBuilt(w.get());
            if (QTest::currentTestFailed())
                return;
            if (boxAtStart) {
                QTRY_COMPARE(answers.left(), 0);
                layoutcheck::settle(w.get());
            }
            QCOMPARE(answers.unexpected, 0);
            const Widths now = widthsOf(w.get());
            QVERIFY2(near(now, left), qPrintable(QStringLiteral("start %1: %2, left with %3")
                                                     .arg(start)
                                                     .arg(describe(now), describe(left))));
            left = now;
            QVERIFY(w->close());
        }
    }

    // A window made small and large again gives the picture its room back, in the widths the
    // user left, and keeps that layout for the next start: whether the user dragged the separator
    // beside the picture or the program set the docks' widths.
    void smallAndLargeAgainGivesTheRoomBack_data()
    {
        QTest::addColumn<bool>("dragged");
        QTest::newRow("separator dragged") << true;
        QTest::newRow("docks resized") << false;
    }

    void smallAndLargeAgainGivesTheRoomBack()
    {
        QFETCH(bool, dragged);
        const QString dir = windowfixture::makeFolder(tmp, windowfixture::files({"a.jpg", "b.jpg"}));
        const QString picture = dir + QStringLiteral("/a.jpg");
        Widths before;
        {
            auto w = windowfixture::startAsTheProgram(picture);
            waitUntilBuilt(w.get());
            if (QTest::currentTestFailed())
                return;
            w->resize(1360, 850);
            QTRY_COMPARE(w->width(), 1360);
            layoutcheck::settle(w.get());
            // A narrow picture first, whatever room the first start gave it.
            w->resizeDocks({w->dock_viewers}, {300}, Qt::Horizontal);
            layoutcheck::settle(w.get());
            const Widths start = widthsOf(w.get());
            if (dragged) {
                // The separator between the grid and the picture, 300 px to the left.
                const int x = (w->centralWidget()->geometry().right() + w->dock_viewers->geometry().left()) / 2;
                const QPoint from(x, w->dock_viewers->geometry().center().y());
                const QPoint to = from - QPoint(300, 0);
                QWindow *window = w->windowHandle();
                QTest::mousePress(window, Qt::LeftButton, {}, from);
                for (int step = 1; step <= 6; ++step)
                    QTest::mouseMove(window, from - QPoint(50 * step, 0));
                QTest::mouseRelease(window, Qt::LeftButton, {}, to);
            } else {
                w->resizeDocks({w->dock_viewers}, {start.viewers + 300}, Qt::Horizontal);
            }
            layoutcheck::settle(w.get());
            before = widthsOf(w.get());
            QVERIFY2(before.viewers > start.viewers + 250,
                     qPrintable(QStringLiteral("%1, at first %2").arg(describe(before), describe(start))));

            w->resize(480, 360);
            QTRY_VERIFY(w->width() < 700);
            layoutcheck::settle(w.get());
            const Widths small = widthsOf(w.get());
            w->resize(1360, 850);
            QTRY_COMPARE(w->width(), 1360);
            layoutcheck::settle(w.get());
            const Widths after = widthsOf(w.get());
            QVERIFY2(qAbs(after.viewers - before.viewers) <= 4 && qAbs(after.tree - before.tree) <= 4,
                     qPrintable(QStringLiteral("%1, before %2, small %3")
                                    .arg(describe(after), describe(before), describe(small))));
            QVERIFY(w->close());
        }
        auto w = windowfixture::startAsTheProgram(picture);
        waitUntilBuilt(w.get());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->width(), 1360);
        const Widths restarted = widthsOf(w.get());
        QVERIFY2(qAbs(restarted.viewers - before.viewers) <= 4 && qAbs(restarted.tree - before.tree) <= 4,
                 qPrintable(QStringLiteral("%1, before %2").arg(describe(restarted), describe(before))));
    }

    // The docks' widths an English run left are a minimum: in Japanese the docks' tabs and the
    // EXIF panel's labels are whole all the same.
    void anotherLanguageCutsNoLabel()
    {
        const QString dir = tmp.filePath(QStringLiteral("photos-ja"));
        QVERIFY(QDir().mkpath(dir));
        const QString photo = dir + QStringLiteral("/photo.jpg");
        QVERIFY(fixtures::writeFile(photo, photoWithExif()));
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("locale_saved"), QStringLiteral("en"));
        {
            auto w = windowfixture::startAsTheProgram(photo);
            waitUntilBuilt(w.get());
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w->dock_treeView->windowTitle(), QStringLiteral("Tree View"));
            // A window with room for longer titles.
            w->resize(1360, 850);
            QTRY_COMPARE(w->width(), 1360);
            layoutcheck::settle(w.get());
            QVERIFY(w->close());
        }
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("locale_saved"), QStringLiteral("ja"));
        auto w = windowfixture::startAsTheProgram(photo);
        waitUntilBuilt(w.get());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w->current_locale, QStringLiteral("ja"));
        QVERIFY(w->dock_treeView->windowTitle() != QStringLiteral("Tree View"));
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("photo.jpg"));
        QStringList problems;
        // The window's own tab bars: the tabs of the docks beside each other.
        for (QTabBar *bar : w->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
            problems << layoutcheck::textProblems(bar);
        w->dock_exif->raise();
        layoutcheck::settle(w.get());
        QTRY_VERIFY(w->exifGroupBox && w->exifGroupBox->tableWidget->rowCount() > 3);
        layoutcheck::settle(w.get());
        problems << cutLabels(w->exifGroupBox);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A first start shows the docks' titles, the table's columns and the EXIF panel whole.
    void firstStartCutsNoText()
    {
        const QString dir = tmp.filePath(QStringLiteral("photos"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(fixtures::writeFile(dir + QStringLiteral("/photo.jpg"), photoWithExif()));
        auto w = windowfixture::startAsTheProgram(dir + QStringLiteral("/photo.jpg"));
        waitUntilBuilt(w.get());
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("photo.jpg"));
        QStringList problems;
        // The window's own tab bars: the tabs of the docks beside each other.
        for (QTabBar *bar : w->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
            problems << layoutcheck::textProblems(bar);
        for (QDockWidget *dock : {w->dock_tableView, w->dock_exif}) {
            dock->raise();
            layoutcheck::settle(w.get());
            if (dock == w->dock_exif)
                QTRY_VERIFY(w->exifGroupBox && w->exifGroupBox->tableWidget->rowCount() > 3);
            layoutcheck::settle(w.get());
            problems << layoutcheck::textProblems(dock->widget());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

VEMLARIX_TEST_MAIN(TestDockLayout)
#include "tst_docklayout.moc"
