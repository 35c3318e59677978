#include "windowfixture.h"

#include "app/nivrelbutton.h"
#include "app/noticeclient.h"
#include "browse/iconview.h"
#include "store/thumbnailname.h"
#include "viewer/readahead.h"
#include "viewer/viewdecode.h"

#include <QGraphicsPixmapItem>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QToolBar>

#include <memory>

namespace {

// The read-ahead worker's decoder, held back until the test lets it go. What it hands over is
// painted magenta, so a picture from the worker is told from one the window read itself.
struct HeldDecoder
{
    QSemaphore gate;
    QAtomicInt entered;
    mutable QMutex mutex;
    QStringList decoded;

    ReadAhead::Decoder decoder()
    {
        return [this](const ViewDecodeRequest &request) {
            entered.ref();
            gate.acquire();
            QImageReader reader;
            ViewDecodeResult result = viewdecode::decode(reader, request);
            result.image.fill(QColor(Qt::magenta));
            QMutexLocker lock(&mutex);
            decoded << request.path;
            return result;
        };
    }
    int count(const QString &path) const
    {
        QMutexLocker lock(&mutex);
        return decoded.count(path);
    }
    int total() const
    {
        QMutexLocker lock(&mutex);
        return decoded.size();
    }
};

// Lets every held decode go before the window (and its worker) is taken down.
struct OpenGate
{
    QSemaphore &gate;
    ~OpenGate() { gate.release(1000); }
};

QColor centre(const ImageViewer *viewer)
{
    const QImage image = viewer->get_current_pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

bool allThumbnails(const MainWindow *w, const QString &dir, const QStringList &names)
{
    for (const QString &name : names)
        if (!QFile::exists(thumbnailFilePath(windowfixture::thumbnailFolder(w), dir, name)))
            return false;
    return true;
}

} // namespace

class TestMainWindowStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    const QStringList names{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};

    QString makePictures(const QString &folder)
    {
        const QString dir = tmp.filePath(folder);
        QDir().mkpath(dir);
        for (const QString &name : names)
            testsupport::writePicture(dir, name, QSize(320, 240), "JPG");
        return dir;
    }

private slots:
    void init() { windowfixture::forgetSettings(); }

    void startPicturesArriveAfterTheWindowAndTheGrid_data()
    {
        QTest::addColumn<bool>("pictureArgument");
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("picture argument") << true << 1 << QStringList{"c.jpg"};
        QTest::newRow("start folder") << false << 1 << QStringList{"a.jpg"};
        QTest::newRow("start folder, two viewers") << false << 2 << QStringList{"a.jpg", "b.jpg"};
    }

    void startPicturesArriveAfterTheWindowAndTheGrid()
    {
        QFETCH(bool, pictureArgument);
        QFETCH(int, viewers);
        QFETCH(QStringList, expected);
        const QString dir = makePictures(QStringLiteral("start-%1").arg(QTest::currentDataTag()));
        const QString other = makePictures(QStringLiteral("other-%1").arg(QTest::currentDataTag()));

        HeldDecoder held;
        auto w = windowfixture::startWindow();
        OpenGate open{held.gate};
        w->readAhead->set_decoder(held.decoder());
        w->preferenceDlg->checkBox_start_with_last->setChecked(false);
        w->preferenceDlg->lineEdit_startFolder->setText(dir);
        w->alter_multiView(viewers);

        w->dirSelected_first_time(pictureArgument ? dir + "/c.jpg" : QString(), false);
        QCOMPARE(windowfixture::shownFolder(w), dir);
        QCOMPARE(windowfixture::selectedNames(w.get()), expected);
        for (int i = 0; i < viewers; ++i)
            QVERIFY(windowfixture::shownPicture(w, i).isEmpty());

        // The grid makes every thumbnail and the window paints while the pictures are still held.
        QTRY_VERIFY(allThumbnails(w.get(), dir, names));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Every start picture is with the worker (held there), none was read by the window.
        QTRY_COMPARE(int(held.entered) + w->readAhead->waiting(), viewers);
        for (int i = 0; i < viewers; ++i)
            QVERIFY(windowfixture::shownPicture(w, i).isEmpty());

        held.gate.release(viewers);
        for (int i = 0; i < viewers; ++i) {
            QTRY_COMPARE(windowfixture::shownPicture(w, i), expected.at(i));
            // Shown from the worker's picture, which was read once.
            QCOMPARE(centre(w->image_viewer[i]), QColor(Qt::magenta));
            QCOMPARE(held.count(dir + "/" + expected.at(i)), 1);
        }
        QCOMPARE(held.total(), viewers);
        QVERIFY(w->start_pictures_pending.isEmpty());
        QCOMPARE(w->last_seen_fn, windowfixture::shownPicture(w));

        // Later folders load their pictures at once, as before. The worker reads the files again,
        // since a viewer waits for a picture the worker has in hand.
        w->readAhead->set_decoder(nullptr);
        held.gate.release(1000);
        windowfixture::openFolder(w, other);
        QCOMPARE(windowfixture::shownFolder(w), other);
        windowtest::waitForViewerPictures(w.get());
        for (int i = 0; i < viewers; ++i) {
            QCOMPARE(windowfixture::shownPicture(w, i), names.at(i));
            QVERIFY(centre(w->image_viewer[i]) != QColor(Qt::magenta));
        }
    }

    // As the program starts: the frame and its menus are painted first, and the window is built
    // and the start folder opened behind that frame.
    void theWindowIsBuiltBehindItsFirstFrame()
    {
        const QString dir = makePictures(QStringLiteral("behind-first-frame"));
        auto w = windowfixture::startAsTheProgram(dir + "/b.jpg");
        if (!w->first_paint_pending)
            QSKIP("the platform showed the window at once");
        QVERIFY(w->isVisible());
        QVERIFY(w->in_setup);
        QCOMPARE(w->iconView, nullptr);
        QVERIFY(windowfixture::shownFolder(w).isEmpty());
        QVERIFY(!w->menuBar()->actions().isEmpty());

        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->in_setup);
        QVERIFY(!w->first_paint_pending);
        QCOMPARE(windowfixture::shownFolder(w), dir);
        QCOMPARE(windowfixture::selectedNames(w.get()), QStringList{"b.jpg"});
        QTRY_COMPARE(windowfixture::shownPicture(w, 0), QStringLiteral("b.jpg"));
        QTRY_VERIFY(allThumbnails(w.get(), dir, names));
    }

    // As the program starts, the grid draws every picture's thumbnail, made by this run or stored
    // by an earlier one.
    void theGridDrawsEveryThumbnailAfterStart_data()
    {
        QTest::addColumn<bool>("earlierRun");
        QTest::newRow("made by this run") << false;
        QTest::newRow("stored by an earlier run") << true;
    }

    void theGridDrawsEveryThumbnailAfterStart()
    {
        QFETCH(bool, earlierRun);
        const QString dir = tmp.filePath(QStringLiteral("grid-%1").arg(QTest::currentDataTag()));
        QDir().mkpath(dir);
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
        for (int i = 0; i < names.size(); ++i) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(colours.at(i));
            QVERIFY(picture.save(dir + "/" + names.at(i), "JPG", 100));
        }
        if (earlierRun) {
            auto first = windowfixture::startAsTheProgram(dir + "/a.jpg");
            QTRY_VERIFY(!first->in_setup);
            QTRY_VERIFY(allThumbnails(first.get(), dir, names));
            QVERIFY(first->close());
            first.reset();
        }

        auto w = windowfixture::startAsTheProgram(dir + "/a.jpg");
        QTRY_VERIFY(!w->in_setup);
        const auto drawn = [&](int i) {
            const QImage cell = w->iconView->viewport()
                                    ->grab(w->iconView->visualRect(windowfixture::tableIndex(w, names.at(i))))
                                    .toImage();
            int close = 0;
            for (int y = 0; y < cell.height(); ++y)
                for (int x = 0; x < cell.width(); ++x) {
                    const QColor c = cell.pixelColor(x, y);
                    close += qAbs(c.red() - colours.at(i).red()) + qAbs(c.green() - colours.at(i).green()) +
                                 qAbs(c.blue() - colours.at(i).blue()) <
                             24;
                }
            // Most of the default box (100 x 70) is the picture.
            return close > 2500;
        };
        for (int i = 0; i < names.size(); ++i)
            QTRY_VERIFY2(drawn(i), qPrintable(names.at(i)));
    }

    // The tool bar draws the desktop theme's picture of a command: the one of the theme's sizes
    // nearest to the bar's, or the only one there is, made to fit.
    void theToolBarDrawsTheThemesIcons_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("shown");
        QTest::newRow("16, 24 and 48") << QList<int>{16, 24, 48} << 24;
        QTest::newRow("48 only") << QList<int>{48} << 48;
    }

    void theToolBarDrawsTheThemesIcons()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, shown);
        const auto colour = [](int size) { return QColor::fromHsv(size * 7 % 360, 255, 255); };
        QTemporaryDir themes;
        const QString theme = QStringLiteral("bar-%1").arg(QTest::currentDataTag()).replace(' ', '-');
        QStringList folders;
        for (int size : sizes) {
            const QString folder = QStringLiteral("%1x%1/actions").arg(size);
            folders << folder;
            QVERIFY(QDir().mkpath(themes.filePath(theme + "/" + folder)));
            QImage picture(size, size, QImage::Format_ARGB32);
            picture.fill(colour(size));
            QVERIFY(picture.save(themes.filePath(theme + "/" + folder + "/document-open.png"), "PNG"));
        }
        QByteArray index =
            "[Icon Theme]\nName=" + theme.toUtf8() + "\nDirectories=" + folders.join(',').toUtf8() + "\n";
        for (const QString &folder : folders)
            index +=
                "\n[" + folder.toUtf8() + "]\nSize=" + folder.section('x', 0, 0).toUtf8() + "\nType=Fixed\n";
        QFile file(themes.filePath(theme + "/index.theme"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(index) == index.size());
        file.close();

        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
        struct Restore
        {
            QStringList paths;
            QString name, fallback;
            ~Restore()
            {
                QIcon::setThemeSearchPaths(paths);
                QIcon::setThemeName(name);
                QIcon::setFallbackThemeName(fallback);
            }
        } restore{searchPaths, themeName, fallback};
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(theme);
        QIcon::setFallbackThemeName(theme);

        const QString dir = makePictures(QStringLiteral("bar-%1").arg(QTest::currentDataTag()));
        auto w = windowfixture::startAsTheProgram(dir + "/a.jpg");
        QTRY_VERIFY(!w->in_setup);
        QAction *open = nullptr;
        for (QAction *a : w->toolBar->actions())
            if (a->text() == MainWindow::tr("Open"))
                open = a;
        QVERIFY(open && open->isEnabled());
        QWidget *button = w->toolBar->widgetForAction(open);
        QVERIFY(button);
        const QImage drawn = button->grab().toImage();
        QHash<int, int> found;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                for (int size : sizes)
                    found[size] += drawn.pixel(x, y) == colour(size).rgb();
        for (int size : sizes) {
            if (size == shown)
                QVERIFY2(found.value(size) >= 16 * 16, qPrintable(QString::number(found.value(size))));
            else
                QCOMPARE(found.value(size), 0);
        }
    }

    // As the program starts with a picture: it is shown sharp, read for the viewer's size (or the
    // full screen's with -f), turned by its EXIF orientation when auto-rotation is on, and named in
    // the title; a damaged one gives the message that choosing it later gives.
    void theArgumentIsShownReadForTheViewer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("picture") << "picture" << false;
        QTest::newRow("picture, full screen") << "picture" << true;
        QTest::newRow("turned by EXIF") << "turned" << false;
        QTest::newRow("damaged") << "damaged" << false;
    }

    void theArgumentIsShownReadForTheViewer()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fullScreen);
        const QString dir = makePictures(QStringLiteral("argument-%1").arg(QTest::currentDataTag()));
        const QString name = QStringLiteral("m.jpg");
        QSize stored(1600, 1200);
        if (kind == "turned") {
            stored = QSize(800, 1600); // stored 1600 x 800, orientation 6: shown upright
            QVERIFY(!testsupport::writeJpegWithOrientation(dir, name,
                                                           testsupport::makePicture(QSize(1600, 800)), 6)
                         .isEmpty());
            auto first = windowfixture::startWindow();
            first->preferenceDlg->checkBox_autoRotate->setChecked(true);
            first->close();
        } else if (kind == "damaged") {
            QFile bad(dir + "/" + name);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(QByteArray("\xff\xd8\xff\xe0 not a picture", 24));
        } else {
            QVERIFY(!testsupport::writePicture(dir, name, stored, "JPG").isEmpty());
        }
        windowfixture::settle();
        auto w = std::make_unique<MainWindow>();
        testsupport::holdVolumeCount(w.get());
        w->start(dir + "/" + name, fullScreen);
        QTRY_VERIFY(!w->in_setup);
        ImageViewer *v = w->image_viewer[0];
        QTRY_VERIFY(v->get_current_fn() == name && !v->is_load_pending() &&
                    (!v->get_current_pixmap().isNull() || v->is_unreadable()) &&
                    (!fullScreen || (v->fullScreen_mode && w->isFullScreen())));
        QVERIFY(w->windowTitle().startsWith(name));
        if (kind == "damaged") {
            const QString message = v->get_unreadable_text();
            QVERIFY(!message.isEmpty());
            windowfixture::selectNames(w.get(), {"a.jpg"});
            windowfixture::selectNames(w.get(), {name});
            QTRY_VERIFY(v->get_current_fn() == name && !v->is_load_pending() && v->is_unreadable());
            QCOMPARE(v->get_unreadable_text(), message);
            return;
        }
        // Fitted: as wide or as high as the viewer, read at that size, not stretched.
        QTRY_VERIFY(!v->is_load_pending());
        const QSize shown = v->get_current_pixmap().size();
        const QSize area = fullScreen ? v->size() : v->viewport()->size();
        const QSize fitted = stored.scaled(area, Qt::KeepAspectRatio);
        QVERIFY2(qAbs(shown.width() - fitted.width()) <= 1 && qAbs(shown.height() - fitted.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2 shown, %3 x %4 fitted in %5 x %6")
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(fitted.width())
                                .arg(fitted.height())
                                .arg(area.width())
                                .arg(area.height())));
    }

    // Closed before it is built: nothing is built or written afterwards.
    void closedBeforeItIsBuilt()
    {
        const QString dir = makePictures(QStringLiteral("closed-early"));
        auto w = windowfixture::startAsTheProgram(dir + "/b.jpg");
        if (!w->first_paint_pending)
            QSKIP("the platform showed the window at once");
        w->close();
        QVERIFY(!w->isVisible());
        // As the frame, or the wait for one that never comes, would.
        QCoreApplication::processEvents();
        w->release_first_paint_tasks();
        QCoreApplication::processEvents();
        QVERIFY(w->in_setup);
        QCOMPARE(w->iconView, nullptr);
        QVERIFY(windowfixture::shownFolder(w).isEmpty());
        QVERIFY(!QFile::exists(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName()));
        w.reset();
    }

    // The tests' own start: shown, then built, then the first folder, all before the first frame.
    // The grid's thumbnails start at once, beside the window's thread; the start picture waits
    // for that frame.
    void thumbnailsStartAtOnceTheStartPictureAfterTheFirstFrame()
    {
        const QString dir = makePictures(QStringLiteral("first-frame"));
        HeldDecoder held;
        windowfixture::settle();
        auto w = std::make_unique<MainWindow>();
        OpenGate open{held.gate};
        w->show();
        w->watch_first_paint();
        if (!w->first_paint_pending)
            QSKIP("the platform showed the window at once");
        w->init();
        w->readAhead->set_decoder(held.decoder());
        QVERIFY(w->first_paint_pending);

        // No event is handled until the frame, so no producer run can end and go meanwhile.
        const int producers = w->iconView->producerCount();
        w->dirSelected_first_time(dir + "/b.jpg", false);
        QCOMPARE(windowfixture::selectedNames(w.get()), QStringList{"b.jpg"});
        QCOMPARE(w->iconView->producerCount(), producers + 1);
        QVERIFY(w->first_paint_pending);
        QCOMPARE(int(held.entered), 0);
        QCOMPARE(w->readAhead->waiting(), 0);
        QVERIFY(windowfixture::shownPicture(w, 0).isEmpty());

        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->first_paint_pending);
        QTRY_VERIFY(allThumbnails(w.get(), dir, names));
        QTRY_COMPARE(int(held.entered), 1);
        held.gate.release(1);
        QTRY_COMPARE(windowfixture::shownPicture(w, 0), QStringLiteral("b.jpg"));
        QCOMPARE(centre(w->image_viewer[0]), QColor(Qt::magenta));
        QCOMPARE(held.total(), 1);
    }

    void aSelectionBeforeTheStartPictureArrivesWins()
    {
        const QString dir = makePictures(QStringLiteral("moved-on"));
        HeldDecoder held;
        auto w = windowfixture::startWindow();
        OpenGate open{held.gate};
        w->readAhead->set_decoder(held.decoder());

        // The first selection's dock wobble, 100 ms later, may lay the viewer out anew and so
        // leave the start picture's size behind; this test is about the order of the two only.
        w->wobble_count = 0;
        w->dirSelected_first_time(dir + "/b.jpg", false);
        QVERIFY(windowfixture::shownPicture(w, 0).isEmpty());
        // The user chooses while the start picture is being read. (Chosen before the worker took it,
        // the request would be replaced by the next page's, which is the user moving on too.)
        QTRY_COMPARE(int(held.entered), 1);
        windowfixture::selectNames(w.get(), {"d.jpg"});
        QCOMPARE(windowfixture::shownPicture(w, 0), QStringLiteral("d.jpg"));
        QVERIFY(w->start_pictures_pending.isEmpty());

        // The late picture is only kept for paging; the user's choice stays on screen. The window
        // went on while d.jpg was read, so the worker may hold its neighbours and the next page's
        // read-ahead as well: let every decode go.
        held.gate.release(1000);
        QTRY_COMPARE(held.count(dir + "/b.jpg"), 1);
        w->readAhead->wait_idle();
        QTRY_COMPARE(w->image_viewer[0]->get_pixmapQueue().find(dir + "/b.jpg", nullptr, nullptr), true);
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownPicture(w, 0), QStringLiteral("d.jpg"));
        // The chosen picture is read by the worker too, so its colour tells nothing: the viewer
        // names and shows d.jpg, and the late start picture did not take its place.
        windowtest::waitForViewerPictures(w.get());
        QCOMPARE(windowfixture::shownPicture(w, 0), QStringLiteral("d.jpg"));
        QVERIFY(!w->image_viewer[0]->get_current_pixmap().isNull());
        QCOMPARE(windowfixture::selectedNames(w.get()), QStringList{"d.jpg"});
    }

    void fullScreenStartLoadsAtOnce()
    {
        const QString dir = makePictures(QStringLiteral("full-screen"));
        HeldDecoder held;
        auto w = windowfixture::startWindow();
        OpenGate open{held.gate};
        w->readAhead->set_decoder(held.decoder());

        w->dirSelected_first_time(dir + "/b.jpg", true);
        QCOMPARE(windowfixture::shownPicture(w, 0), QStringLiteral("b.jpg"));
        // Read by the window itself, not by the worker.
        QVERIFY(centre(w->image_viewer[0]) != QColor(Qt::magenta));
        QVERIFY(w->start_pictures_pending.isEmpty());
    }

    // "-f": the program shows, sets up and goes full screen in one turn of the event loop, as
    // main() does. Leaving full screen brings every dock and the tool bar back, and so does
    // the next start.
    void fullScreenStartKeepsTheDocks()
    {
        const QString dir = makePictures(QStringLiteral("full-screen-docks"));
        const auto barsShown = [](MainWindow *w) {
            QStringList hidden;
            for (QWidget *bar : std::initializer_list<QWidget *>{w->dock_treeView, w->dock_tableView,
                                                                 w->dock_exif, w->dock_viewers, w->toolBar})
                if (bar->isHidden()) // tabbed docks behind another are not hidden, only covered
                    hidden << bar->objectName();
            return hidden;
        };
        {
            windowfixture::settle();
            auto w = std::make_unique<MainWindow>();
            testsupport::holdVolumeCount(w.get());
            w->show();
            w->init();
            w->dirSelected_first_time(dir + "/b.jpg", true);
            QTRY_VERIFY(w->isFullScreen());
            QVERIFY(w->dock_treeView->isHidden());
            w->actionFull_Screen->trigger();
            QTRY_VERIFY(!w->isFullScreen());
            QCOMPARE(barsShown(w.get()), QStringList());
            QVERIFY(w->close());
        }
        auto w = windowfixture::startWindow();
        QCOMPARE(barsShown(w.get()), QStringList());
    }

    // Without a notice server nothing starts the network stack: no client exists after start-up,
    // not the window's nor one of the notice strips', and the network module is never loaded.
    void noNetworkWithoutNoticeServer()
    {
        if (NoticeSettings::current().configured())
            QSKIP("built with a notice server");
        auto w = windowfixture::startWindow();
        w->dirSelected_first_time(makePictures(QStringLiteral("network")) + "/a.jpg", false);
        QCoreApplication::processEvents();
        QCOMPARE(w->networkManager, nullptr);
        QVERIFY(w->findChildren<NoticeClient *>().isEmpty());
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY2(top->findChildren<NoticeClient *>().isEmpty(), qPrintable(top->objectName()));
        QVERIFY(!NoticeClient::moduleLoaded());
    }

    // The benchmarks' report of the first painted frame, on the built program.
    void firstPaintIsReported_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("pictureArgument");
        QTest::newRow("quit, no argument") << "quit" << false;
        QTest::newRow("quit, picture") << "quit" << true;
        QTest::newRow("print, picture") << "print" << true;
    }

    void firstPaintIsReported()
    {
        QFETCH(QString, mode);
        QFETCH(bool, pictureArgument);
        const QString dir = makePictures(QStringLiteral("program-%1").arg(QTest::currentDataTag()));
        QTemporaryDir home;
        QProcessEnvironment env = testsupport::programEnvironment(home.path());
        env.insert("VEMLARIX_FIRST_PAINT", mode);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VEMLARIX_PROGRAM),
                pictureArgument ? QStringList{dir + "/a.jpg"} : QStringList());
        QVERIFY(p.waitForStarted());
        QByteArray out;
        // The frame first, then the whole window's first paint, then the picture it was given.
        const QByteArray expected = pictureArgument ? "first paint\nwindow complete\npicture shown\n"
                                                    : "first paint\nwindow complete\n";
        while (out.count('\n') < expected.count('\n') && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        // "quit" ends the program after the last report: nothing follows it.
        const bool ended = mode == "quit" && p.waitForFinished(20000);
        out += p.readAllStandardOutput();
        QCOMPARE(out, expected);
        if (mode == "quit") {
            QVERIFY(ended);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        } else {
            // Only reported: the program goes on.
            QVERIFY(!p.waitForFinished(300));
            QCOMPARE(p.state(), QProcess::Running);
            p.kill();
            p.waitForFinished();
        }
    }

    // On an X server the program draws with the raster engine alone: unless the user asks for an
    // OpenGL integration, no GL driver is loaded into the running program.
    void x11WindowLoadsOpenGlOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("integration");
        QTest::addColumn<bool>("glLoaded");
        QTest::newRow("not set") << QString() << false;
        QTest::newRow("set by the user") << "xcb_glx" << true;
    }

    void x11WindowLoadsOpenGlOnlyWhenAsked()
    {
        QFETCH(QString, integration);
        QFETCH(bool, glLoaded);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("no virtual X server");
        const QString dir = makePictures(QStringLiteral("x11-%1").arg(QTest::currentDataTag()));
        QTemporaryDir home;
        QVERIFY(home.isValid());

        // The server writes its display number once it accepts clients.
        QProcess server;
        server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        QVERIFY(server.waitForStarted());
        QByteArray display;
        while (!display.contains('\n') && server.waitForReadyRead(20000))
            display += server.readAllStandardOutput();
        display = display.trimmed();
        QVERIFY2(!display.isEmpty(), "the X server gave no display");
        struct Stop
        {
            QProcess &p;
            ~Stop()
            {
                p.kill();
                p.waitForFinished();
            }
        };
        Stop stopServer{server};

        QProcessEnvironment env = testsupport::programEnvironment(home.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":" + QString::fromLatin1(display));
        env.remove("QT_XCB_GL_INTEGRATION");
        if (!integration.isEmpty())
            env.insert("QT_XCB_GL_INTEGRATION", integration);
        env.insert("VEMLARIX_FIRST_PAINT", "print");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VEMLARIX_PROGRAM), {dir + "/a.jpg"});
        QVERIFY(p.waitForStarted());
        Stop stopProgram{p};
        QByteArray out;
        while (!out.contains("window complete") && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        QVERIFY2(out.contains("window complete"), out.constData());

        QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QStringList gl;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString file = QFileInfo(QString::fromLocal8Bit(line.mid(line.indexOf('/')))).fileName();
            // The toolkit links the GL dispatch libraries; a driver and the integration come when used.
            if (file.endsWith("_dri.so") || file.startsWith("libLLVM") || file.contains("gallium") ||
                (file.startsWith("libqxcb-") && file.endsWith("-integration.so")))
                gl << file;
        }
        gl.removeDuplicates();
        QVERIFY2(gl.isEmpty() != glLoaded, qPrintable(gl.join(", ")));
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowStartup)
#include "tst_mainwindow_startup.moc"
