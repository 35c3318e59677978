/*
 * Drives the main window's commands through actions, keys, buttons and dialogs, and checks what
 * they leave in the viewers, the selection, the list's records and the files on disk. A typical
 * test writes small pictures into a fresh sub-folder, opens it in a new window, selects rows,
 * triggers a command and then looks up the record by name. The files have to be written before the
 * folder is opened, and the rows selected before the command, since the commands act on the
 * selection. Commands that open modal windows block until these close, so they run inside
 * answerModal(), whose timer answers from within the dialog's event loop.
 */
#include "heldpicture.h"
#include "testsupport.h"
#include "windowfixture.h"

#include "app/lastmodifieddialog.h"
#include "app/mainwindow.h"
#include "app/timerdownbutton.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/thumbnailwriter.h"
#include "prefs/preferencedlg.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "viewer/imageviewer.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

// The table's dock is hidden and the events are processed before the window is handed out, so the
// viewers have their new room when a test starts. The table's selection model works all the same
// while hidden, and the tests go on selecting through it.
std::unique_ptr<MainWindow> startWindow()
{
    auto w = windowtest::startCleanWindow();
    w->dock_tableView->hide();
    QCoreApplication::processEvents();
    return w;
}

// A 24-bit BMP of w x h (w * 3 a multiple of 4) has 54 + w * h * 3 bytes.
QString writeBmp(const QString &dir, const QString &name, QSize size)
{
    // BMP pads each row to a multiple of 4 bytes, hence the condition on the width. 100 x 50 gives
    // rows of 300 bytes and a file of 54 + 15000 = 15054 bytes. The dark cyan tells a thumbnail
    // made from the picture from the white and red one of markedThumbnail().
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = dir + QLatin1Char('/') + name;
    return image.save(path, "BMP") ? path : QString();
}

// A GIF of 1 x 1 pixels with the given number of frames; Qt reads GIFs but cannot write them.
QString writeGif(const QString &dir, const QString &name, int frames)
{
    // The lengths are passed with the blocks because they hold zero bytes, at which an append
    // without a length would stop.
    QByteArray bytes("GIF89a");
    bytes.append("\x01\x00\x01\x00\x80\x00\x00", 7);
    bytes.append("\x00\x00\x00\xff\xff\xff", 6);
    // Each pass adds one whole frame, so 1 gives a still picture and 2 or more an animation.
    for (int i = 0; i < frames; ++i) {
        bytes.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
        bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        bytes.append("\x02\x02\x44\x01\x00", 5);
    }
    bytes.append('\x3b');
    const QString path = dir + QLatin1Char('/') + name;
    QFile f(path);
    // A file that cannot be opened or takes fewer bytes gives an empty path, which the callers
    // test with isEmpty(). The file is closed when `f` goes out of scope on return.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

using windowtest::selectRows;

// Points at the window's own record, so writing through it changes what the commands see. The
// pointer holds only as long as the list keeps its elements in place, which is why tests ask again
// after a command. An unknown name gives null.
JpgInfo *recordOf(MainWindow *w, const QString &name)
{
    const int row = windowfixture::listRow(w, name);
    return row < 0 ? nullptr : &(*w->list_jpginfo())[row];
}

// Runs `trigger`; `answer` gets each modal window it opens and must close it.
void answerModal(const std::function<void()> &trigger, const std::function<void(QWidget *)> &answer)
{
    // trigger() does not return while a modal window is open, but that window's event loop keeps
    // this timer firing. Every 10 ms the modal window on top, if there is one, goes to `answer`.
    // Several windows in a row are answered one after another, and one that is left open comes
    // round again.
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget())
            answer(modal);
    });
    timer.start();
    trigger();
    timer.stop();
}

// The text of the message box that `trigger` shows, closed with its default button; empty when
// none shows.
QString messageOf(const std::function<void()> &trigger)
{
    // The title and the text are joined with a bar, as in "Failed|Could not set the wallpaper.",
    // and a box without a title gives a text that begins with the bar. Modal windows other than
    // message boxes are not closed here, so a command that opens one would keep waiting.
    QString text;
    answerModal(trigger, [&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
        }
    });
    return text;
}

// A clockwise turn takes the red pixel from (0, 0) to (1, 0) of a 2 x 4 image, a counter-clockwise
// one to (0, 3). The horizontal mirror puts it at (3, 0), the vertical one at (0, 1).
QImage markedThumbnail()
{
    // 4 x 2 with one red pixel at the top left: every turn and mirror moves it somewhere else.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, Qt::red);
    return image;
}

// Searches row by row for pure red and gives (-1, -1) when there is none, also for an image that
// failed to load. The exact comparison works because the thumbnails are saved as PNG, which loses
// nothing.
QPoint redPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::red))
                return QPoint(x, y);
    return QPoint(-1, -1);
}

QColor topLeft(const ImageViewer *v)
{
    // The sample is taken two pixels inside the corner, clear of any blending at the edge. A
    // viewer without a picture gives an invalid colour, which equals none of the expected ones.
    const QImage shown = v->get_current_pixmap().toImage();
    return shown.isNull() ? QColor() : shown.pixelColor(2, 2);
}

// The picture as the user sees it: the scene's picture under the view's scale.
QSizeF displayedSize(const ImageViewer *v)
{
    // m11 is the horizontal scale and is applied to both sides, so the result holds as long as the
    // view scales both alike and does not turn the scene itself.
    return v->get_pixmapItem()->sceneBoundingRect().size() * v->transform().m11();
}

// The percent the zoom box tells.
int zoomBoxPercent(MainWindow *w)
{
    // Takes the part before the first blank, so "33 %" gives 33. A text that is not a number gives
    // 0.
    return w->comboBox_zoomTo->currentText().section(QLatin1Char(' '), 0, 0).toInt();
}

} // namespace

// The tests share one temporary directory but neither folder nor window: newFolder() moves on to
// the next sub-folder and each test starts its own MainWindow.
class TestViewerCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // The sub-folder made last. Tests build their paths from it, so it has to be set before files
    // are written.
    QString folder;
    // Goes up with each new folder, giving f1, f2 and so on, so that no test or data row finds the
    // files of an earlier one.
    int folders = 0;

    QString newFolder()
    {
        folder = tmp.path() + QStringLiteral("/f%1").arg(++folders);
        QDir().mkpath(folder);
        return folder;
    }

    // Files a.bmp .. e.bmp (a.bmp 100 x 50, the rest small) and, on request, three sub-folders.
    std::unique_ptr<MainWindow> openFolder(bool subFolders, int files = 5)
    {
        newFolder();
        // Folders stand above the files in the table. With the three of them, rows 0 to 2 are
        // folders and a.bmp is in row 3.
        if (subFolders)
            for (const char *d : {"d1", "d2", "d3"})
                QDir(folder).mkdir(QLatin1String(d));
        for (int i = 0; i < files; ++i)
            writeBmp(folder, QStringLiteral("%1.bmp").arg(QChar('a' + i)),
                     i == 0 ? QSize(100, 50) : QSize(8, 4));
        auto w = startWindow();
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Done once before the first test, so the reader for held pictures is in place before a
        // window reads one.
        heldpicture::usePlugin();
    }

    // Turning, zooming and reloading the shown picture never wait for its new read: the command
    // returns at once, the window goes on (timers fire, further keys are taken) with the picture
    // it showed, and the picture the commands asked for replaces it when its read ends.
    void commandsOnTheShownPictureNeverWait_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("sizeText");
        QTest::addColumn<QColor>("corner");
        // The picture is 800 x 400 with a different colour in each corner: red at the top left,
        // green at the top right, yellow at the bottom right and blue at the bottom left. One
        // clockwise turn brings blue to the top left and swaps the sides.
        QTest::newRow("turn") << QStringList{"R"} << "400 x 800" << QColor(Qt::blue);
        // The second turn comes before the first one's read has ended and must add to it: 180
        // degrees, so the sides are back and yellow is at the top left.
        QTest::newRow("two quick turns") << QStringList{"R", "R"} << "800 x 400" << QColor(Qt::yellow);
        QTest::newRow("turn back") << QStringList{"Shift+R"} << "400 x 800" << QColor(Qt::green);
        // Size and corner end as they began, but a new read still has to arrive, which the test
        // recognises by the pixmap's cache key.
        QTest::newRow("turn and back") << QStringList{"R", "Shift+R"} << "800 x 400" << QColor(Qt::red);
        QTest::newRow("mirror") << QStringList{"H"} << "800 x 400" << QColor(Qt::green);
        // The size in the title is that of the whole picture, so zooming leaves it at 800 x 400.
        QTest::newRow("zoom in") << QStringList{"+"} << "800 x 400" << QColor(Qt::red);
        QTest::newRow("zoom in twice") << QStringList{"+", "+"} << "800 x 400" << QColor(Qt::red);
        QTest::newRow("turn, then zoom in") << QStringList{"R", "+"} << "400 x 800" << QColor(Qt::blue);
        QTest::newRow("zoom mode") << QStringList{"Previous Zoom"} << "800 x 400" << QColor(Qt::red);
    }

    void commandsOnTheShownPictureNeverWait()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, sizeText);
        QFETCH(QColor, corner);
        newFolder();
        // A fresh name for each row keeps the hold of one row from acting on the next.
        heldpicture::Hold hold(
            tmp.filePath(QStringLiteral("hold-") + QUuid::createUuid().toString(QUuid::Id128)));
        QVERIFY(heldpicture::write(folder + QStringLiteral("/m.dds"), QSize(800, 400), hold, 0, true));
        // The first read is let through, since the test needs a shown picture before it holds the
        // following one.
        hold.release();
        auto w = startWindow();
        // Whatever happens below, no read is left held.
        const auto letGo = qScopeGuard([&] { hold.release(); });
        windowfixture::openFolder(w, folder);
        selectRows(w.get(), {0});
        ImageViewer *v = w->current_viewer;
        QTRY_VERIFY(v->get_current_fn() == QStringLiteral("m.dds") && !v->is_loading() && !v->isEmpty());
        QCOMPARE(topLeft(v), QColor(Qt::red));
        // The commands below are sent as key presses to the window, and their shortcuts work only
        // while it is the active one.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // The cache key identifies the pixmap's content, so an equal key later means the same
        // picture is still shown and a different one that it was replaced.
        const qint64 before = v->get_current_pixmap().cacheKey();
        const QSizeF displayedBefore = displayedSize(v);
        const QString title = w->windowTitle();
        QVERIFY2(title.startsWith(QStringLiteral("m.dds  800 x 400  ")), qPrintable(title));

        // From here on every read of the picture waits until the hold is let go. A probe that
        // fires while a command still runs finds the command waiting for its read, and lets go.
        hold.hold();
        bool inCommand = false, waited = false;
        int ticks = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            ++ticks;
            // The timer can fire while inCommand is set only if the command runs an event loop of
            // its own, which is waiting. Releasing the hold then lets the command end, so the test
            // fails with a message instead of hanging.
            if (inCommand && !waited) {
                waited = true;
                hold.release();
            }
        });
        probe.start(5);
        QSignalSpy loaded(v, &ImageViewer::imageLoaded);
        for (const QString &c : commands) {
            inCommand = true;
            // "Previous Zoom" is the name of an action and plus is sent as a plain key. The
            // remaining strings are key sequences written as text, such as Shift+R.
            if (c == QLatin1String("Previous Zoom"))
                w->actionPrevious_Zoom->trigger();
            else if (c == QLatin1String("+"))
                QTest::keyClick(w.get(), Qt::Key_Plus);
            else
                QTest::keySequence(w.get(), QKeySequence(c));
            inCommand = false;
            QVERIFY2(!waited, qPrintable(QStringLiteral("%1 waited for the picture").arg(c)));
        }
        // The window goes on while the read is held: its timers fire, the picture shown before
        // stays and nothing new has arrived.
        QTRY_VERIFY(hold.started() >= 1);
        // Three more ticks of the 5 ms probe show that the event loop is running, not just that
        // one late timer event got through.
        const int seen = ticks;
        QTRY_VERIFY(ticks > seen + 2);
        QVERIFY(v->is_load_pending());
        QVERIFY(hold.held());
        QCOMPARE(v->get_current_pixmap().cacheKey(), before);
        QCOMPARE(loaded.count(), 0);
        // Seven characters are the name and the two blanks behind it. The size that follows is
        // left out, because the title may already tell of the new one.
        QCOMPARE(w->windowTitle().left(7), QStringLiteral("m.dds  "));

        hold.release();
        // Both conditions are needed: is_loading() alone could be false before the new picture is
        // taken over, and a changed key alone could belong to a read that another one is about to
        // follow.
        QTRY_VERIFY(!v->is_loading() && v->get_current_pixmap().cacheKey() != before);
        probe.stop();
        // Quick commands may share one read or have one each, so the number of loads is left open
        // and only the final picture is checked.
        QVERIFY(loaded.count() >= 1);
        QCOMPARE(v->get_current_fn(), QStringLiteral("m.dds"));
        QCOMPARE(topLeft(v), corner);
        const QString shown = w->windowTitle();
        QVERIFY2(shown.startsWith(QStringLiteral("m.dds  ") + sizeText + QStringLiteral("  ")),
                 qPrintable(shown));
        // The zoom box tells the scale the picture is shown at, turned as the title says.
        const QStringList wh = sizeText.split(QStringLiteral(" x "));
        const QSizeF whole(wh.at(0).toInt(), wh.at(1).toInt());
        const QSizeF displayed = displayedSize(v);
        const double percent = zoomBoxPercent(w.get());
        // The box shows whole percents, so the true scale may differ by up to one percent of each
        // side, and one pixel is added for rounding. For a side of 800 that allows 9 pixels, for
        // one of 400 it allows 5.
        QVERIFY2(qAbs(displayed.width() - whole.width() * percent / 100) <= whole.width() / 100 + 1 &&
                     qAbs(displayed.height() - whole.height() * percent / 100) <= whole.height() / 100 + 1,
                 qPrintable(QStringLiteral("%1 x %2 shown at %3 %")
                                .arg(displayed.width())
                                .arg(displayed.height())
                                .arg(percent)));
        // Zoomed in: the picture can be dragged about, and it is larger than it was.
        if (commands.contains(QStringLiteral("+"))) {
            QCOMPARE(v->dragMode(), QGraphicsView::ScrollHandDrag);
            // The widths can be compared only when the picture was not turned. After a turn the
            // width belongs to the other side and says nothing about the zoom.
            if (sizeText == QStringLiteral("800 x 400"))
                QVERIFY2(displayed.width() > displayedBefore.width(), "zoomed in");
        }
    }

    // Antialiasing reaches all four viewers whichever way the box changes: a click, or "Reset"
    // of the Options page putting back its default.
    void antialiasingReachesTheViewers()
    {
        auto w = startWindow();
        PreferenceDlg *p = w->preferenceDlg;
        // True only if all the viewers agree, so one viewer left behind is enough to fail the
        // check.
        auto viewersHave = [&w](bool on) {
            for (ImageViewer *v : w->image_viewer)
                if (v->get_settings().antialiasing != on)
                    return false;
            return true;
        };
        // Brings the box to checked from either starting state, so that the click further down is
        // sure to clear it.
        if (!p->checkBox_antialiasing->isChecked())
            p->checkBox_antialiasing->click();
        QVERIFY(viewersHave(true));
        p->checkBox_antialiasing->click();
        QVERIFY(!p->checkBox_antialiasing->isChecked());
        QVERIFY(viewersHave(false));

        // The Options page is made the current one before Reset is clicked, so that it is the page
        // being reset.
        p->tabWidget_preference->setCurrentWidget(p->tab_options);
        p->pushButton_reset->click();
        QVERIFY(p->checkBox_antialiasing->isChecked());
        QVERIFY(viewersHave(true));
    }

    void fileInfoAndCounter_data()
    {
        QTest::addColumn<bool>("subFolders");
        QTest::addColumn<int>("viewers");
        // The rows are counted from the first file, and the test adds the number of folders above
        // it.
        QTest::addColumn<QList<int>>("fileRows");
        QTest::addColumn<bool>("tagged");
        QTest::addColumn<QStringList>("counters");

        QTest::newRow("one viewer, one row") << false << 1 << QList<int>{0} << false << QStringList{"  1/5"};
        // Two rows for one viewer: the selection is larger than the number of viewers, so "S[2]"
        // stands in front. The counter itself leaves the folders out, so a.bmp is 1 of 5 although
        // it is in table row 3.
        QTest::newRow("one viewer, two rows, folders on top")
            << true << 1 << QList<int>{0, 3} << true << QStringList{"S[2]  1/5"};
        // Two rows fit into two viewers, so there is no "S[...]" in front of the counters, and
        // each viewer tells the place of its own file.
        QTest::newRow("two viewers, two rows")
            << false << 2 << QList<int>{0, 2} << false << QStringList{"  1/5", "  3/5"};
        QTest::newRow("three viewers, three rows, folders")
            << true << 3 << QList<int>{0, 1, 4} << false << QStringList{"  1/5", "  2/5", "  5/5"};
        QTest::newRow("four viewers, four rows") << false << 4 << QList<int>{0, 1, 2, 3} << true
                                                 << QStringList{"  1/5", "  2/5", "  3/5", "  4/5"};
        // The fifth row has no viewer. It shows only in "S[5]" of the other four.
        QTest::newRow("four viewers, five rows")
            << false << 4 << QList<int>{0, 1, 2, 3, 4} << false
            << QStringList{"S[5]  1/5", "S[5]  2/5", "S[5]  3/5", "S[5]  4/5"};
    }

    void fileInfoAndCounter()
    {
        QFETCH(bool, subFolders);
        QFETCH(int, viewers);
        QFETCH(QList<int>, fileRows);
        QFETCH(bool, tagged);
        QFETCH(QStringList, counters);

        auto w = openFolder(subFolders);
        QCOMPARE(w->get_first_file_row(), subFolders ? 3 : 0);
        // The number 0 among a record's categories is what makes it tagged, and the title then
        // ends with "[T]". It is set before the selection, because selecting is what builds the
        // text.
        if (tagged)
            recordOf(w.get(), QStringLiteral("a.bmp"))->categories << 0;
        // The number of viewers is set first, so that the selection below spreads over them.
        w->alter_multiView(viewers);
        QList<int> rows;
        for (int r : fileRows)
            rows << r + w->get_first_file_row();
        selectRows(w.get(), rows);

        for (int i = 0; i < viewers; ++i) {
            ImageViewer *v = w->image_viewer[i];
            QVERIFY2(!v->isEmpty(), qPrintable(QString::number(i)));
            QCOMPARE(v->fileNum_text, counters.at(i));
        }
        ImageViewer *first = w->image_viewer[0];
        QCOMPARE(first->get_current_fn(), QStringLiteral("a.bmp"));
        // 54 + 100 * 50 * 3 bytes = 15054 bytes = 14 KB.
        QCOMPARE(QFileInfo(first->get_current_dirfn()).size(), qint64(15054));
        // The ratio is cut to a whole percent, not rounded: 0.999 would give 99.
        const int z = int(first->get_fv_ratio3() * 100.0f);
        // The size is cut as well: 15054 / 1024 is 14.7 and is shown as 14KB. Two blanks follow
        // the percent sign even without a tag.
        QCOMPARE(first->fileInfo_text,
                 QStringLiteral("a.bmp  100 x 50  14KB  %1%  %2").arg(z).arg(tagged ? "[T]" : ""));
        // The title belongs to the current viewer, and with several viewers that need not be the
        // first.
        if (w->current_viewer == first)
            QCOMPARE(w->windowTitle(), first->fileInfo_text + first->fileNum_text);
        // The zoom box follows the viewer that loaded last.
        if (viewers == 1)
            QCOMPARE(w->comboBox_zoomTo->currentText(), QStringLiteral("%1 %").arg(z));
    }

    void untaggedTitleHoldsFourBlanks()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        // Two of the blanks end the file text, where the tag would follow, and two begin the
        // counter. Trimming either part would break the title's layout.
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("%    1/5")));
    }

    void turnedSizeAndZoomView()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        JpgInfo *rec = recordOf(w.get(), QStringLiteral("a.bmp"));
        // Only the record is changed and the picture on screen is not turned. The text must follow
        // the record, so 100 x 50 becomes 50 x 100 once set_fileInfo_text() has run.
        rec->rotation = 90;
        rec->zoom = 33.3f;
        w->set_fileInfo_text(w->image_viewer[0]);
        QVERIFY(w->image_viewer[0]->fileInfo_text.startsWith(QStringLiteral("a.bmp  50 x 100  14KB  ")));
        w->image_viewer[0]->set_view_zoom_mode(1);
        QCoreApplication::processEvents();
        QCOMPARE(w->image_viewer[0]->get_view_mode(), 1);
        // The zoom is set again, on a record looked up again, because changing the zoom mode may
        // have written another value to it.
        recordOf(w.get(), QStringLiteral("a.bmp"))->zoom = 33.3f;
        w->set_fileInfo_text(w->image_viewer[0]);
        // 33.3 is shown without its fraction, and the two blanks after it are the end of an
        // untagged text. The zoom box has to show the same number.
        QVERIFY2(w->image_viewer[0]->fileInfo_text.endsWith(QStringLiteral("  33%  ")),
                 qPrintable(w->image_viewer[0]->fileInfo_text));
        QCOMPARE(w->comboBox_zoomTo->currentText(), QStringLiteral("33 %"));
    }

    void emptyCurrentViewerEmptiesTheTitle()
    {
        auto w = openFolder(false);
        w->alter_multiView(2);
        selectRows(w.get(), {1});
        QVERIFY(!w->windowTitle().isEmpty());
        // One selected row fills one of the two viewers. The test does not rely on which one and
        // takes the other.
        ImageViewer *empty = w->image_viewer[0]->isEmpty() ? w->image_viewer[0] : w->image_viewer[1];
        QVERIFY(empty->isEmpty());
        w->change_current_viewer_current_index(empty);
        QCOMPARE(w->windowTitle(), QString());
    }

    void fileInfoActionAndPreference_data()
    {
        QTest::addColumn<int>("comboBefore");
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("comboAfter");
        // Index 0 of the box is the setting with which the action is checked, and 1 shows the text
        // in full screen. Checking the action always leads to 0, while unchecking goes from 0 to
        // 2.
        QTest::newRow("check") << 2 << true << 0;
        QTest::newRow("uncheck from always") << 0 << false << 2;
        // Index 1 already means an unchecked action, so unchecking has nothing to change and must
        // not overwrite the choice with 2.
        QTest::newRow("uncheck keeps full screen") << 1 << false << 1;
    }

    void fileInfoActionAndPreference()
    {
        QFETCH(int, comboBefore);
        QFETCH(bool, check);
        QFETCH(int, comboAfter);
        auto w = startWindow();
        QComboBox *combo = w->preferenceDlg->comboBox_show_fileInfoText;
        // The preference sets the action.
        for (int index : {0, 1, 2, 0}) {
            // The sequence passes through each index and returns to 0, so the action is seen both
            // going off and coming on again.
            combo->setCurrentIndex(index);
            QCOMPARE(w->actionShow_fileInfo->isChecked(), index == 0);
        }
        {
            // The preference is set as the user sets it; only the action is put out of step.
            const QSignalBlocker blockAction(w->actionShow_fileInfo);
            // The action is left in the state opposite to `check`, so that trigger() below toggles
            // it to `check`. With its signals blocked, setChecked() does not reach the preference.
            // The blocker ends with this block, before the trigger.
            combo->setCurrentIndex(comboBefore);
            w->actionShow_fileInfo->setChecked(!check);
        }
        w->actionShow_fileInfo->trigger();
        QCOMPARE(w->actionShow_fileInfo->isChecked(), check);
        QCOMPARE(combo->currentIndex(), comboAfter);
        // When the index stays the same, nothing new is sent to the viewers, so there is nothing
        // to compare.
        if (comboAfter != comboBefore)
            QCOMPARE(w->image_viewer[0]->get_overlay_looks().show_fileInfoText, comboAfter);
    }

    void rotateAndFlipTurnThumbnailAndRecord_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("hflip");
        QTest::addColumn<bool>("vflip");
        QTest::addColumn<QSize>("thumbSize");
        QTest::addColumn<QPoint>("red");
        // The two flip flags are true for a picture that is not mirrored, and a flip turns its
        // flag to false. A plain turn therefore expects both to be true.
        QTest::newRow("clockwise") << QStringList{"cw"} << 90 << true << true << QSize(2, 4) << QPoint(1, 0);
        QTest::newRow("clockwise button")
            << QStringList{"cw-button"} << 90 << true << true << QSize(2, 4) << QPoint(1, 0);
        // One step back from 0 is stored as 270, not as -90.
        QTest::newRow("counter-clockwise key")
            << QStringList{"ccw-key"} << 270 << true << true << QSize(2, 4) << QPoint(0, 3);
        // The fourth turn brings the angle from 270 back to 0, and the thumbnail must come out
        // exactly as it went in.
        QTest::newRow("four turns") << QStringList{"cw", "cw", "cw", "cw"} << 0 << true << true << QSize(4, 2)
                                    << QPoint(0, 0);
        QTest::newRow("horizontal") << QStringList{"h"} << 0 << false << true << QSize(4, 2) << QPoint(3, 0);
        QTest::newRow("vertical key")
            << QStringList{"v-key"} << 0 << true << false << QSize(4, 2) << QPoint(0, 1);
        // Mirroring twice in the same direction undoes itself in the record and in the thumbnail.
        QTest::newRow("two horizontal")
            << QStringList{"h", "h"} << 0 << true << true << QSize(4, 2) << QPoint(0, 0);
    }

    void rotateAndFlipTurnThumbnailAndRecord()
    {
        QFETCH(QStringList, commands);
        QFETCH(int, rotation);
        QFETCH(bool, hflip);
        QFETCH(bool, vflip);
        QFETCH(QSize, thumbSize);
        QFETCH(QPoint, red);

        auto w = openFolder(false);
        selectRows(w.get(), {0});
        // The marked image takes the place of the thumbnail at the path the window itself uses for
        // a.bmp. It is put there after the selection and before the commands, so what is read back
        // below was changed by the commands alone.
        const QString thumb = ThumbnailWriter::thumbnailPath(windowfixture::thumbnailFolder(w), folder,
                                                             QStringLiteral("a.bmp"));
        QDir().mkpath(windowfixture::thumbnailFolder(w));
        QVERIFY(markedThumbnail().save(thumb, "PNG"));

        // Menu action, button and key action are different ways to the same command, and each has
        // to change both the record and the thumbnail.
        for (const QString &c : commands) {
            if (c == "cw")
                w->actionRotate_ClockWise->trigger();
            else if (c == "cw-button")
                QTest::mouseClick(w->rotateClockwiseButton, Qt::LeftButton);
            else if (c == "ccw-key")
                w->actionKey_Rotate_Counter->trigger();
            else if (c == "h")
                w->actionFlip_Horizontally->trigger();
            else if (c == "v-key")
                w->actionKey_Flip_Vertically->trigger();
        }
        const JpgInfo *rec = recordOf(w.get(), QStringLiteral("a.bmp"));
        QCOMPARE(int(rec->rotation), rotation);
        QCOMPARE(rec->hflip, hflip);
        QCOMPARE(rec->vflip, vflip);

        // Read from the file again, so this checks what was written to disk and not a picture in
        // memory.
        const QImage turned(thumb);
        QCOMPARE(turned.size(), thumbSize);
        QCOMPARE(redPixel(turned), red);

        // The information file takes the record when the folder's list is written.
        QVERIFY(w->save_list_jpginfo_current_dir());
        // This record comes from the manager by folder and name, not from the window's list, so it
        // shows what would be found when the folder is opened later.
        const JpgInfo stored = w->lji_manager_ptr->get_jpginfo(folder, QStringLiteral("a.bmp"));
        QCOMPARE(int(stored.rotation), rotation);
        QCOMPARE(stored.hflip, hflip);
        QCOMPARE(stored.vflip, vflip);
    }

    void refusedRotationLeavesTheThumbnail()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        const QString thumb = ThumbnailWriter::thumbnailPath(windowfixture::thumbnailFolder(w), folder,
                                                             QStringLiteral("a.bmp"));
        QDir().mkpath(windowfixture::thumbnailFolder(w));
        QVERIFY(markedThumbnail().save(thumb, "PNG"));
        // The flip is allowed and moves the red pixel to (3, 0). From then on the picture counts
        // as flipped, which is what makes the turn be refused.
        w->actionFlip_Horizontally->trigger();
        QString text;
        answerModal([&] { w->actionRotate_ClockWise->trigger(); },
                    [&](QWidget *modal) {
                        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                            text = box->text();
                            box->close();
                        }
                    });
        QCOMPARE(text, QStringLiteral("You cannot rotate after flipping image."));
        const JpgInfo *rec = recordOf(w.get(), QStringLiteral("a.bmp"));
        QCOMPARE(int(rec->rotation), 0);
        QVERIFY(!rec->hflip);
        const QImage kept(thumb);
        // A turn would have made the image 2 x 4. The size and the red pixel at (3, 0) show that
        // the flip stayed and nothing was added to it, just as the record keeps its rotation of 0.
        QCOMPARE(kept.size(), QSize(4, 2));
        QCOMPARE(redPixel(kept), QPoint(3, 0));
    }

    void fixIconsMakesSelectedThumbnailsAgain()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        QDir().mkpath(windowfixture::thumbnailFolder(w));
        // Both pictures get a wrong thumbnail, but only a.bmp in row 0 is selected, so b.bmp shows
        // whether the command keeps to the selection.
        for (const char *name : {"a.bmp", "b.bmp"})
            QVERIFY(markedThumbnail().save(ThumbnailWriter::thumbnailPath(windowfixture::thumbnailFolder(w),
                                                                          folder, QLatin1String(name)),
                                           "PNG"));
        w->actionFix_Icons->trigger();
        const QImage remade(ThumbnailWriter::thumbnailPath(windowfixture::thumbnailFolder(w), folder,
                                                           QStringLiteral("a.bmp")));
        // The new thumbnail has the window's box size, and its dark cyan comes from the picture
        // file. Scaling up the old white and red image would pass the first check but not the
        // second.
        QVERIFY(ThumbnailWriter::matchesBox(remade.size(), w->thumb_box()));
        QCOMPARE(remade.pixelColor(10, 10), QColor(Qt::darkCyan));
        const QImage untouched(ThumbnailWriter::thumbnailPath(windowfixture::thumbnailFolder(w), folder,
                                                              QStringLiteral("b.bmp")));
        QCOMPARE(untouched.size(), QSize(4, 2));
    }

    void lockedButtonTurnsNewPictures()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        // A checked button stays in force for the pictures that follow. Turning the other way by
        // command has to release it, or the two directions would work against each other.
        w->rotateClockwiseButton->setChecked(true);
        w->actionRotate_Counter_ClockWise->trigger();
        QVERIFY(!w->rotateClockwiseButton->isChecked());
        w->rotateCounterButton->setChecked(true);
        // Choosing another picture is enough to turn it: b.bmp goes from 0 to 270 without a
        // command of its own.
        selectRows(w.get(), {1});
        QCOMPARE(int(recordOf(w.get(), QStringLiteral("b.bmp"))->rotation), 270);
    }

    void missingThumbnailIsNotWritten()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        const QString thumb = ThumbnailWriter::thumbnailPath(windowfixture::thumbnailFolder(w), folder,
                                                             QStringLiteral("a.bmp"));
        // The record must be turned even without a thumbnail, and the command must not create one,
        // since there is no image to turn.
        QFile::remove(thumb);
        w->actionRotate_ClockWise->trigger();
        QCOMPARE(int(recordOf(w.get(), QStringLiteral("a.bmp"))->rotation), 90);
        QVERIFY(!QFileInfo::exists(thumb));
    }

    void contextMenuStates_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("animation");
        QTest::newRow("empty viewer") << QString() << false << false;
        QTest::newRow("picture") << QStringLiteral("a.bmp") << true << false;
        QTest::newRow("animated gif") << QStringLiteral("anim.gif") << true << true;
        // The suffix has to be recognised whatever its case.
        QTest::newRow("capital suffix") << QStringLiteral("ANIM.GIF") << true << true;
        QTest::newRow("still gif") << QStringLiteral("still.gif") << true << false;
    }

    void contextMenuStates()
    {
        QFETCH(QString, picture);
        QFETCH(bool, picked);
        QFETCH(bool, animation);
        newFolder();
        writeBmp(folder, QStringLiteral("a.bmp"), QSize(8, 4));
        QVERIFY(!writeGif(folder, QStringLiteral("anim.gif"), 2).isEmpty());
        // This name differs from the one above only in case, so the test needs a file system that
        // tells the two apart. Elsewhere the second file would replace the first, and the count of
        // 2 below would be 3.
        QVERIFY(!writeGif(folder, QStringLiteral("ANIM.GIF"), 3).isEmpty());
        QVERIFY(!writeGif(folder, QStringLiteral("still.gif"), 1).isEmpty());
        // Makes sure that Qt reads the handmade file as an animation before the menu is judged by
        // it.
        QCOMPARE(QImageReader(folder + "/anim.gif").imageCount(), 2);
        auto w = startWindow();
        windowfixture::browsing(w)->setCategories({{2, "Two"}, {5, "Five"}, {7, "Seven"}}, {2, 5, 7});
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        if (picture.isEmpty()) {
            selectRows(w.get(), {});
        } else {
            JpgInfo *rec = recordOf(w.get(), picture);
            // Rating 0 and the categories 2 and 5 are what the menu has to show as checked: the
            // first rating action, "Two" and "Five".
            rec->rating = 0;
            rec->categories = {2, 5};
            // The row is looked up by name, because the place of names that differ only in case
            // depends on the sorting.
            selectRows(w.get(), {windowfixture::tableRow(w, picture)});
            QCOMPARE(windowfixture::shownPicture(w), picture);
        }
        // A factor set behind the menu's back (as the settings do) is what the menu shows.
        w->scale_magnify = 1.5f;

        // Asking for the menu brings its entries up to date. The call returns with the menu still
        // open, so the test can look at the entries and has to hide the menu itself.
        w->view_contextMenuRequested(QPoint());
        QVERIFY(w->viewerContextMenu->isVisible());
        QCOMPARE(w->rotateFlipMenu->isEnabled(), picked);
        QCOMPARE(w->actionRotate_ClockWise->isEnabled(), picked);
        QCOMPARE(w->wallpaperMenu->isEnabled(), picked);
        QCOMPARE(w->actionProperties->isEnabled(), picked);
        QCOMPARE(w->assignCategoryMenu->isEnabled(), picked);
        QVERIFY(!w->actionPaste_Caption->isEnabled());
        QCOMPARE(w->actionPlay_Animation->isVisible(), animation);
        if (animation)
            QVERIFY(w->actionPlay_Animation->isEnabled());
        // Zoom and slide-show entries are there, usable with a picture.
        for (QAction *a : {w->actionZoom_In, w->actionStart_Slideshow})
            QVERIFY2(w->viewerContextMenu->actions().contains(a) || w->zoomFitMenu->actions().contains(a),
                     qPrintable(a->text()));
        QCOMPARE(w->actionZoom_In->isEnabled(), picked);
        // Printing and saving need a picture.
        for (QAction *a : {w->actionPrint, w->actionSave_as}) {
            QVERIFY(w->viewerContextMenu->actions().contains(a));
            QCOMPARE(a->isEnabled(), picked);
        }
        // These commands do not need a picture and stay enabled in the empty viewer as well.
        for (QAction *a :
             {w->actionOpen, w->actionPreference, w->actionQuit, w->actionOpen_Folder, w->actionEdit_Window})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));

        QStringList checked;
        for (QAction *a : w->assignCategoryMenu->actions())
            if (a->isChecked())
                checked << a->text();
        QCOMPARE(checked, picture.isEmpty() ? QStringList() : (QStringList{"Two", "Five"}));
        if (picked) {
            QVERIFY(w->actionGroup_rating->actions().at(0)->isChecked());
            // The live magnifier menu is the one in the viewer's menu, and it shows the factor.
            QVERIFY(w->viewerContextMenu->actions().contains(w->magnifierMenu->menuAction()));
            QVERIFY(w->actionGroup_magnifier->checkedAction());
            QCOMPARE(w->actionGroup_magnifier->checkedAction()->text(), QStringLiteral("1.5"));
        }
        w->viewerContextMenu->hide();

        // The category actions are built once; a new picture's marks replace the old ones.
        const QList<QAction *> built = w->actionGroup_category->actions();
        // The mark changes from "Two" and "Five" to "Seven" on a second request. The list of
        // actions must be the same objects as before, so marks left over from the first request
        // would show up here.
        if (picked) {
            recordOf(w.get(), picture)->categories = {7};
            w->view_contextMenuRequested(QPoint());
            QCOMPARE(w->actionGroup_category->actions(), built);
            QStringList now;
            for (QAction *a : built)
                if (a->isChecked())
                    now << a->text();
            QCOMPARE(now, QStringList{"Seven"});
            w->viewerContextMenu->hide();
        }
    }

    void gifPreferenceHidesPlayAnimation()
    {
        newFolder();
        writeGif(folder, QStringLiteral("anim.gif"), 2);
        auto w = startWindow();
        // The file has the same two frames for which contextMenuStates() expects the entry, so the
        // preference alone makes it disappear.
        w->preferenceDlg->checkBox_show_gif_animation->setChecked(true);
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        selectRows(w.get(), {0});
        w->view_contextMenuRequested(QPoint());
        QVERIFY(!w->actionPlay_Animation->isVisible());
        w->viewerContextMenu->hide();
    }

    void compareImages_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("viewers");
        QTest::newRow("nothing selected") << QList<int>{} << QString() << 1;
        // Rows 0 to 2 are folders, so {0, 3} holds a single picture and the command refuses. The
        // expected text begins with a bar because the box has no title.
        QTest::newRow("one picture and one folder")
            << QList<int>{0, 3}
            << QStringLiteral("|In order to compare images, select two or more image files.") << 1;
        QTest::newRow("two pictures") << QList<int>{3, 5} << QString() << 2;
        // Row 1 is a folder and is dropped. Of the five pictures left, four are shown, as there
        // are no more viewers.
        QTest::newRow("five pictures and a folder") << QList<int>{1, 3, 4, 5, 6, 7} << QString() << 4;
    }

    void compareImages()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, message);
        QFETCH(int, viewers);
        auto w = openFolder(true);
        selectRows(w.get(), rows);
        // The selection holds an index for each cell, and unique_row_indexes() reduces them to one
        // for each row, so the sizes compared here are numbers of rows.
        const int selectedBefore =
            w->unique_row_indexes(w->tableView->selectionModel()->selectedIndexes()).size();
        QCOMPARE(messageOf([&] { w->actionCompare_Images->trigger(); }), message);
        QCOMPARE(w->num_viewers, viewers);
        const QModelIndexList selected =
            w->unique_row_indexes(w->tableView->selectionModel()->selectedIndexes());
        // With one viewer nothing was compared, and the user's selection has to be as it was. The
        // checks further down are for a comparison that took place.
        if (viewers == 1) {
            QCOMPARE(selected.size(), selectedBefore);
            return;
        }
        QList<int> files;
        for (int r : rows)
            if (r >= 3)
                files << r;
        // The folders leave the selection, but the fifth picture stays in it although no viewer
        // shows it.
        QCOMPARE(selected.size(), files.size());
        QCOMPARE(w->tableView->selectionModel()->currentIndex().row(), files.first());
        QVERIFY((viewers == 2 ? w->actionMultiView2 : w->actionMultiView4)->isChecked());
        QVERIFY(w->actionSync->isChecked());
        // The viewers load their pictures in the background, so they may still be empty when the
        // command returns.
        windowtest::waitForViewerPictures(w.get());
        for (int i = 0; i < viewers; ++i)
            QVERIFY(!w->image_viewer[i]->isEmpty());
    }

    void selectCategoryMatchesIds()
    {
        auto w = openFolder(false);
        // One name is the beginning of the other, so a search by text would also find b.bmp. c.bmp
        // has the wanted id in second place, which a look at the first id alone would miss.
        windowfixture::browsing(w)->setCategories({{1, "Art"}, {2, "Art Deco"}}, {1, 2});
        recordOf(w.get(), "a.bmp")->categories = {1};
        recordOf(w.get(), "b.bmp")->categories = {2};
        recordOf(w.get(), "c.bmp")->categories = {2, 1};
        // The menu's actions are built from the categories, so they are made again after these
        // were set and before "Art" is looked for.
        w->reload_category_actions();
        // e.bmp is selected beforehand and has no category. It must be gone from the result,
        // because the command replaces the selection instead of adding to it.
        selectRows(w.get(), {4});
        QAction *art = nullptr;
        for (QAction *a : w->actionGroup_selectCategory->actions())
            if (a->text() == QLatin1String("Art"))
                art = a;
        QVERIFY(art);
        art->trigger();
        QStringList names;
        for (const QModelIndex &i : w->unique_row_indexes(w->tableView->selectionModel()->selectedIndexes()))
            names << i.data().toString();
        names.sort();
        QCOMPARE(names, (QStringList{"a.bmp", "c.bmp"}));
    }

    void tagFilter_data()
    {
        QTest::addColumn<QStringList>("tagged");
        QTest::newRow("two tagged") << QStringList{"b.bmp", "d.bmp"};
        QTest::newRow("none tagged") << QStringList{};
    }

    void tagFilter()
    {
        QFETCH(QStringList, tagged);
        auto w = openFolder(false);
        for (const QString &name : tagged)
            recordOf(w.get(), name)->categories << 0;
        w->actionShow_Tagged_Only->trigger();
        QCOMPARE(w->proxy_filters(), tagged);
        // With nothing tagged the list of names is empty, just as it is without a filter. The
        // number of rows tells the two apart: 0 with the filter on, 5 with it off.
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), tagged.size());
        for (int i = 0; i < w->num_viewers; ++i)
            QVERIFY(w->image_viewer[i]->isEmpty());
        w->actionShow_Tagged_Only->trigger();
        QVERIFY(!w->actionShow_Tagged_Only->isChecked());
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), 5);

        // "Unset Filter" has to put the action back as well, or it would stay checked with all
        // five rows shown.
        w->actionShow_Tagged_Only->trigger();
        w->actionUnset_Filter->trigger();
        QVERIFY(!w->actionShow_Tagged_Only->isChecked());
        QVERIFY(w->proxy_filters().isEmpty());
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), 5);

        // The filter now comes from elsewhere and names one file. Unchecking the tag action here
        // must leave that filter alone, so one row remains and not five.
        windowfixture::browsing(w)->setFilterNames(QStringList{"e.bmp"});
        w->actionShow_Tagged_Only->setChecked(true);
        w->filterTable_unCheckTagShow();
        QVERIFY(!w->actionShow_Tagged_Only->isChecked());
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), 1);
    }

    void wallpaper_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << QString() << QString();
        QTest::newRow("refused")
            << QStringLiteral("echo 'No such schema' >&2; exit 1")
            << QStringLiteral(
                   "Failed|Could not set the wallpaper.\nThe desktop did not accept the wallpaper.");
        // The script ends with exit code 0 and only prints a warning, so the exit code alone does
        // not tell that the setting was lost. The user gets the same message as for a refusal.
        QTest::newRow("not stored")
            << QStringLiteral("echo 'dconf-WARNING **: failed to commit changes to dconf: Cannot autolaunch "
                              "D-Bus' >&2")
            << QStringLiteral(
                   "Failed|Could not set the wallpaper.\nThe desktop did not accept the wallpaper.");
    }

    void wallpaper()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        auto w = openFolder(false);
        selectRows(w.get(), {0});
        recordOf(w.get(), "a.bmp")->rotation = 90;
        const QString log = tmp.path() + "/gsettings.log";
        // The log is appended to and its path is the same for all rows, so it is removed first to
        // keep out the calls of an earlier row.
        QFile::remove(log);
        const QString fake = tmp.path() + "/fake-gsettings";
        {
            // The inner block closes the script before it is run. Until then its text may still be
            // in the buffer, and a file open for writing cannot be executed.
            QFile f(fake);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The third and fourth arguments are the key and its value in a call such as
            // "gsettings set schema key value". They are logged before the row's own script runs,
            // so a call that fails is in the log too.
            f.write(("#!/bin/sh\necho \"$3 $4\" >> '" + log + "'\n" + script + "\n").toUtf8());
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("VEMLARIX_GSETTINGS", QFile::encodeName(fake));
        QAction *cropped = w->actionGroup_wallpaper->actions().at(3);
        QCOMPARE(cropped->text(), QStringLiteral("Cropped to Fill"));
        QVERIFY(w->menuTools->actions().contains(w->wallpaperMenu->menuAction()));
        const QString text = messageOf([&] { cropped->trigger(); });
        qunsetenv("VEMLARIX_GSETTINGS");
        QCOMPARE(text, message);
        const QImage written(w->data_dir + "/wallpaper.jpg");
        // a.bmp is 100 x 50 and its record says 90 degrees, so the wallpaper is written turned.
        // This holds in the failing rows as well, since the picture is written before the desktop
        // is asked.
        QCOMPARE(written.size(), QSize(50, 100));
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(f.readAll());
        if (message.isEmpty())
            QVERIFY2(calls.contains("picture-options 'zoom'"), qPrintable(calls));
    }

    void timestamp()
    {
        auto w = openFolder(false);
        selectRows(w.get(), {1, 2});
        // Removed after it was selected, so the command still tries it and fails on this one file.
        QFile::remove(folder + "/c.bmp");
        const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
        QString text;
        bool asked = false;
        QString looks;
        answerModal([&] { w->actionSet_Timestamp->trigger(); },
                    [&](QWidget *modal) {
                        // Two windows are expected in turn: first the dialog for the time, then
                        // the message about the file that failed. The handler tells them apart by
                        // type, as both come through the same timer.
                        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                            text = box->windowTitle() + '|' + box->text();
                            box->close();
                        } else if (auto *dlg = qobject_cast<lastModifiedDialog *>(modal)) {
                            asked = true;
                            looks = dlg->windowTitle() + '|' + dlg->dateTimeEdit->displayFormat();
                            dlg->dateTimeEdit->setDateTime(when);
                            dlg->accept();
                        }
                    });
        QVERIFY(asked);
        QCOMPARE(looks, QStringLiteral("Set Timestamp|yyyy.MMM.dd  hh:mm"));
        QCoreApplication::processEvents();
        // The dialog shows no seconds, and those that were set are dropped: 5:06:07 becomes
        // 5:06:00. That b.bmp has the new time also shows that a failure does not stop the other
        // files.
        QCOMPARE(QFileInfo(folder + "/b.bmp").lastModified(), QDateTime(QDate(2021, 3, 4), QTime(5, 6, 0)));
        QVERIFY2(text.startsWith("Failed|") && text.contains(folder + "/c.bmp"), qPrintable(text));
    }

    void openDialogOffersEveryFile()
    {
        auto w = openFolder(false);
        QStringList filters;
        answerModal([&] { w->actionOpen->trigger(); },
                    [&](QWidget *modal) {
                        if (auto *dlg = qobject_cast<QFileDialog *>(modal)) {
                            // The filters are read while the dialog is open, and rejecting it lets
                            // the command end without opening anything.
                            filters = dlg->nameFilters();
                            dlg->reject();
                        }
                    });
        QCOMPARE(filters.size(), 2);
        QVERIFY(filters.at(0).startsWith("Image Files (*.jpg *.jpeg "));
        QCOMPARE(filters.at(1), QStringLiteral("All files (*)"));
    }

    void openFileWithoutSuffix()
    {
        auto w = openFolder(false);
        const QString readme = folder + "/README";
        // The format is given because there is no suffix to tell it. The file is made after the
        // folder was opened, so the window has not seen it yet.
        QVERIFY(markedThumbnail().save(readme, "PNG"));
        w->open_dirfn(readme);
        QCoreApplication::processEvents();
        // The name itself joins the filters, since no pattern by suffix could let README into the
        // table.
        QVERIFY(windowfixture::nameFilters(w).contains("README"));
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("README"));
    }

    void clearHistory_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QList<int>>("marks");
        // The first entry stays even when all are cleared. The 1 replaces the mark of -1 with
        // which each entry was added.
        QTest::newRow("all") << "Clear All" << QStringList{"first"} << QList<int>{1};
        // "first" does not exist on disk either, but being the first entry it is kept, and only
        // "gone" is dropped.
        QTest::newRow("missing") << "Delete nonexistent elements" << QStringList{"first", "real"}
                                 << QList<int>{1, 1};
        // The current entry is not taken out of the box at this point. It stays in the list with
        // the mark -2, while the others keep their -1.
        QTest::newRow("current") << "Delete current element" << QStringList{"first", "real", "gone"}
                                 << QList<int>{-1, -1, -2};
        QTest::newRow("cancel") << "Cancel" << QStringList{"first", "real", "gone"} << QList<int>{-1, -1, -1};
    }

    void clearHistory()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, left);
        QFETCH(QList<int>, marks);
        auto w = startWindow();
        const QMap<QString, QString> paths{
            {"first", tmp.path() + "/no-such-first"}, {"real", tmp.path()}, {"gone", tmp.path() + "/gone"}};
        w->visitedComboBox->clear();
        for (const char *key : {"first", "real", "gone"})
            w->visitedComboBox->addItem(paths.value(QLatin1String(key)), -1);
        // Makes "gone" the current entry, the one to which "Delete current element" applies.
        w->visitedComboBox->setCurrentIndex(2);
        answerModal([&] { w->clearHistoryButton->click(); },
                    [&](QWidget *modal) {
                        auto *box = qobject_cast<QMessageBox *>(modal);
                        // A failing check here leaves only this function, not the test, and the
                        // box stays open until a button is clicked. The button texts in the data
                        // rows must therefore match those of the box exactly.
                        QVERIFY(box);
                        QCOMPARE(box->text(), QStringLiteral("Do you want to clear the history?"));
                        for (QAbstractButton *b : box->buttons())
                            if (b->text() == button)
                                b->click();
                    });
        QStringList texts;
        QList<int> values;
        for (int i = 0; i < w->visitedComboBox->count(); ++i) {
            // Turns the paths back into the short names of the data rows. A path that is not in
            // the map would give an empty name and fail the comparison.
            texts << paths.key(w->visitedComboBox->itemText(i));
            values << w->visitedComboBox->itemData(i, Qt::UserRole).toInt();
        }
        QCOMPARE(texts, left);
        QCOMPARE(values, marks);
    }
};

VEMLARIX_TEST_MAIN(TestViewerCommands)
#include "tst_viewercommands.moc"
