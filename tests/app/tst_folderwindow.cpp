/*
 * Drives the program's main window with real key presses, clicks and file changes, and checks what
 * the user would see or find on disk. A typical test makes a numbered folder under one shared
 * temporary directory, starts a window, loads the folder through the tree, and clicks a picture so
 * that the viewer has something for the key to act on. Settings, stored data and the key map are
 * wiped before each run, so anything a test wants preset must be written before it starts its
 * window. Much of the window's work ends later in the event loop, hence the many waiting checks.
 */
#include "testsupport.h"

#include "../fileops/fileopsfixtures.h"
#include "../imageformats/syntheticfiles.h"
#include "../metadata/modalhelpers.h"
#include "app/mainwindow.h"
#include "browse/customtypefile.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/treemodel.h"
#include "filemodes.h"
#include "gifwriter.h"
#include "modalanswers.h"
#include "platform/folderwatcher.h"
#include "prefs/movieplayer.h"
#include "prefs/preferencedlg.h"
#include "store/browsingcontext.h"
#include "store/keymap.h"
#include "store/list_jpginfo_model.h"
#include "store/marks.h"
#include "store/thumbnailname.h"
#include "viewer/imageviewer.h"
#include "windowfixture.h"

#include <QGroupBox>
#include <QImageReader>
#include <QLoggingCategory>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

using windowtest::startWindow;

// A Qt message handler is a plain function and cannot carry a capture, so the list it fills is
// reached through this pointer. It points at a local of the running test and is null at other
// times.
QList<QtMsgType> *capturedTypes = nullptr;

void captureTypes(QtMsgType type, const QMessageLogContext &, const QString &)
{
    // A message that arrives while no test listens is dropped, not written through a null pointer.
    if (capturedTypes)
        capturedTypes->append(type);
}

// The counterpart of capturedTypes for tests that look for a certain text; the same rule holds,
// null unless a test has set it.
QStringList *capturedTexts = nullptr;

void captureTexts(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (capturedTexts)
        capturedTexts->append(text);
}

} // namespace

// The main window on a real folder: thumbnails, the model's reset, keys, the watcher, viewers.
class TestFolderWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Qt Test runs all test functions on one object, so this count goes on from test to test and
    // the folders f1, f2, f3 and so on in the shared directory do not collide.
    int folders = 0;

    // A fresh folder with these pictures (40 x 30 PNG) and files.
    QString makeFolder(const QStringList &pictures, const QStringList &others = {})
    {
        // The count is raised before its use, so the first folder is f1. A call that fails further
        // down still uses up its number.
        const QString dir = tmp.filePath(QStringLiteral("f%1").arg(++folders));
        if (!QDir().mkpath(dir))
            return QString();
        // An empty result from writePicture means that the picture was not written; the folder is
        // then reported as failed as a whole.
        for (const QString &name : pictures)
            if (testsupport::writePicture(dir, name, QSize(40, 30), "PNG").isEmpty())
                return QString();
        for (const QString &name : others) {
            QFile f(dir + "/" + name);
            // "text\n" is five bytes, so a short write counts as a failure too. These files hold
            // that text whatever their suffix, so a "SHOT.JPG" made here is a row by its name and
            // not a picture that can be decoded.
            if (!f.open(QIODevice::WriteOnly) || f.write("text\n") != 5)
                return QString();
        }
        // Failures above return an empty string instead, which callers can test with isEmpty().
        return dir;
    }

    // The names come in the order of the list, so a comparison with a QStringList checks the order
    // as well as the content.
    static QStringList names(const QList<JpgInfo> &list)
    {
        QStringList out;
        for (const JpgInfo &e : list)
            out << e.filename;
        return out;
    }

    // Loads a folder through the tree, as the program does.
    static void open(MainWindow &w, const QString &dir)
    {
        // A failed QVERIFY returns from this helper alone: the test is marked as failed, but the
        // caller's next lines still run. The same goes for showByClick().
        QVERIFY(windowfixture::openFolder(&w, dir));
        // The load ends in the event loop, so this waits for the window to report the folder.
        // Callers may read the list once it returns.
        QTRY_COMPARE(w.current_dir(), dir);
    }

    // Clicks the grid's row (a picture) so that the viewer shows it, in the active window.
    static void showByClick(MainWindow &w, int row)
    {
        // Shortcuts with window context fire in the active window, so activating it here also
        // prepares the key presses that callers send next.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QModelIndex index = w.proxyModel->index(row, 0);
        // visualRect() gives the cell's place in the viewport at the present scroll position.
        // Without the scroll first, the centre of a far row could lie outside the viewport and the
        // click would miss it.
        w.iconView->scrollTo(index);
        QTest::mouseClick(w.iconView->viewport(), Qt::LeftButton, {}, w.iconView->visualRect(index).center());
        // The viewer follows the click with some delay; a key sent before the name matches could
        // act on the picture shown earlier.
        QTRY_COMPARE(windowfixture::shownPicture(&w), index.data().toString());
    }

private slots:
    // Qt Test calls this before each test function and before each row of its data. It has to
    // clear the stored state before a window is made, as a window left over from an earlier test
    // may have saved its own settings, thumbnails or keys.
    void init()
    {
        // The QSettings object serves to find out where the settings are kept; the file itself is
        // then removed, which drops all keys at once.
        QFile::remove(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName());
        QDir(MainWindow::dataFolder()).removeRecursively();
        QFile::remove(KeyMap::filePath());
    }

    void folderOpenMakesEveryThumbnail()
    {
        // The number is padded to two digits, p00.png to p59.png, so that the order by name is
        // also the order by number.
        QStringList pictures;
        for (int i = 0; i < 60; ++i)
            pictures << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        const QString dir = makeFolder(pictures);
        QVERIFY(!dir.isEmpty());
        auto w = startWindow();
        QVERIFY(w->actionThumb_nail->isChecked());
        QVERIFY(w->centralGroupBox->isVisible());
        // A small grid shows a few cells only: the folder's producer makes all the others.
        w->iconView->resize(150, 120);
        // The grid is shrunk before the load. With a large grid the visible cells could ask for
        // many of the thumbnails themselves and the test would say less about the producer.
        open(*w, dir);
        // Each name gets its own waiting time, so sixty thumbnails may take longer together than
        // one wait allows, and a failure names the picture that is lacking.
        for (const QString &name : qAsConst(pictures))
            QTRY_VERIFY2(QFileInfo::exists(thumbnailFilePath(windowfixture::thumbnailFolder(w), dir, name)),
                         qPrintable(name));
    }

    void storedThumbnailSwitchOffHidesTheGrid()
    {
        {
            // The inner block ends the life of this object, and its destructor writes the value
            // out. The window started below must find it already stored.
            QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva"));
            settings.setValue(QStringLiteral("actionThumb_nail_SE"), false);
        }
        const QString dir = makeFolder({"a.png", "b.png"});
        auto w = startWindow();
        QVERIFY(!w->actionThumb_nail->isChecked());
        QVERIFY(!w->centralGroupBox->isVisible());
        // Neither the set-up nor the folder load starts thumbnail making (a producer started,
        // even for no folder, stays counted until its end has been handled).
        QCOMPARE(w->iconView->producerCount(), 0);
        open(*w, dir);
        // Checked again after the load, since a load is the second occasion on which a producer
        // could start.
        QCOMPARE(w->iconView->producerCount(), 0);
        // Switched on again, the grid shows and makes the folder's thumbnails.
        w->actionThumb_nail->trigger();
        QVERIFY(w->centralGroupBox->isVisible());
        // b.png is the last of the two pictures, and its thumbnail has to appear without the
        // folder being opened again.
        QTRY_VERIFY(QFileInfo::exists(thumbnailFilePath(windowfixture::thumbnailFolder(w), dir, "b.png")));
    }

    // Proxies and views may read the list between the begin and the end of the reset: the begin
    // must come while the old rows are still there, the end once the new ones are.
    void folderChangeResetsAroundTheSwap()
    {
        const QString first = makeFolder({"a.png", "b.png"});
        const QString second = makeFolder({"x.png"});
        auto w = startWindow();
        open(*w, first);
        QStringList atBegin, atEnd;
        // The slots run directly inside the signal, in the same thread, so they read the list at
        // the very moment of the begin and of the end. A look at the list after open() could not
        // tell whether the swap came between the two.
        connect(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset, this,
                [&] { atBegin = names(windowfixture::records(w)); });
        connect(windowfixture::listModel(w), &QAbstractItemModel::modelReset, this,
                [&] { atEnd = names(windowfixture::records(w)); });
        // Watches that the old rows go by the reset alone. Rows removed one by one as well would
        // make proxies and views handle the same change twice.
        QSignalSpy removed(windowfixture::listModel(w), &QAbstractItemModel::rowsAboutToBeRemoved);
        open(*w, second);
        QCOMPARE(atBegin, (QStringList{"a.png", "b.png"}));
        QCOMPARE(atEnd, QStringList{"x.png"});
        QCOMPARE(removed.count(), 0);
    }

    // Whoever follows the shown folder hears of each change once, and of nothing that changes nothing.
    void openingAFolderTellsTheBrowsingContext()
    {
        const QString first = makeFolder({"a.png", "b.png"});
        const QString second = makeFolder({"x.png"});
        auto w = startWindow();
        open(*w, first);
        BrowsingContext *context = windowfixture::browsing(w);
        // The spies are made after the first load, so the counts below belong to the second folder
        // only.
        QSignalSpy folders(context, &BrowsingContext::folderChanged);
        QSignalSpy lists(context, &BrowsingContext::listChanged);
        // The list is copied while the signal is being sent: whoever hears listChanged must
        // already find the new records, not those of the folder before.
        QStringList namesAtListChange;
        connect(context, &BrowsingContext::listChanged, this,
                [&] { namesAtListChange = names(windowfixture::records(w)); });
        open(*w, second);
        QCOMPARE(folders.count(), 1);
        QCOMPARE(folders.first().first().toString(), second);
        QCOMPARE(lists.count(), 1);
        QCOMPARE(namesAtListChange, QStringList{"x.png"});

        // The count from the real change is dropped, so that from here on a count of zero means
        // that no signal came.
        folders.clear();
        QSignalSpy thumbFolders(context, &BrowsingContext::thumbFolderChanged);
        QSignalSpy filters(context, &BrowsingContext::nameFiltersChanged);
        QSignalSpy boxes(context, &BrowsingContext::thumbBoxChanged);
        // Each setter is given the value that the context already holds. A signal sent for an
        // equal value would make its followers load or draw again for nothing.
        context->setFolder(second);
        context->setThumbFolder(windowfixture::thumbnailFolder(w));
        context->setNameFilters(windowfixture::nameFilters(w));
        context->setThumbBox(context->thumbBox());
        QCOMPARE(folders.count(), 0);
        QCOMPARE(thumbFolders.count(), 0);
        QCOMPARE(filters.count(), 0);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(windowfixture::shownFolder(w), second);
    }

    // What the user selects reaches the context in the views' order; a sort from the menu
    // reorders it, and another folder starts with nothing selected.
    void selectionReachesTheBrowsingContext()
    {
        const QString first = makeFolder({"a.png", "b.png", "c.png"});
        const QString second = makeFolder({"x.png"});
        auto w = startWindow();
        open(*w, first);
        BrowsingContext *context = windowfixture::browsing(w);
        QSignalSpy changes(context, &BrowsingContext::selectionChanged);
        // The names are given as c, a on purpose. The context answers a, c, which shows that it
        // takes the order of the rows and not the order of selecting.
        windowfixture::selectNames(w, {"c.png", "a.png"});
        QTRY_COMPARE(context->selection(), (QStringList{"a.png", "c.png"}));
        // Two rows are selected but one signal is expected, so followers do not see a half-made
        // selection.
        QCOMPARE(changes.count(), 1);
        // Nothing is selected anew here; the same two rows change places, and the context has to
        // turn a, c into c, a.
        w->actionDescending->trigger();
        QTRY_COMPARE(context->selection(), (QStringList{"c.png", "a.png"}));
        open(*w, second);
        QTRY_VERIFY(context->selection().isEmpty());
        windowfixture::selectNames(w, {"x.png"});
        QTRY_COMPARE(context->selection(), QStringList{"x.png"});
    }

    // An empty filter means that the argument must leave the name filters as they were. The two
    // rows with a filter keep the case of the suffix, as in "*.JPG".
    void commandLineFilters_data()
    {
        QTest::addColumn<QString>("argument"); // relative to the folder; "." the folder itself
        QTest::addColumn<QString>("filter");   // the filter added, or empty
        QTest::newRow("text file") << "notes.txt" << QString();
        QTest::newRow("folder") << "." << QString();
        QTest::newRow("name without suffix") << "README" << QString();
        QTest::newRow("upper-case JPG") << "SHOT.JPG"
                                        << "*.JPG";
        QTest::newRow("raw picture") << "raw.NEF"
                                     << "*.NEF";
    }

    void commandLineFilters()
    {
        QFETCH(QString, argument);
        QFETCH(QString, filter);
        // more.txt is not given as an argument in any row. It would show up if a "*.txt" filter
        // had been added for notes.txt.
        const QString dir = makeFolder({"a.png"}, {"notes.txt", "more.txt", "README", "SHOT.JPG", "raw.NEF"});
        auto w = startWindow();
        const QStringList before = windowfixture::nameFilters(w);
        w->dirSelected_first_time(argument == "." ? dir : dir + "/" + argument, false);
        // A folder given as the argument is shown as a row of its parent: for a folder f7 under
        // the temporary directory, the window shows the temporary directory. A file shows the
        // folder that holds it.
        const QString shown = argument == "." ? QFileInfo(dir).absolutePath() : dir;
        QTRY_COMPARE(windowfixture::shownFolder(w), shown);
        QStringList expected = before;
        if (!filter.isEmpty())
            expected << filter;
        // The whole list is compared, so the new filter must come once, at the end, with the order
        // of the others unchanged.
        QCOMPARE(windowfixture::nameFilters(w), expected);
        if (argument != ".") {
            QVERIFY(!names(windowfixture::records(w)).contains("notes.txt"));
            QVERIFY(!names(windowfixture::records(w)).contains("more.txt"));
            // The file is in the list exactly when a filter was expected for it: raw.NEF is listed
            // by way of "*.NEF", while README is not.
            QCOMPARE(names(windowfixture::records(w)).contains(argument), !filter.isEmpty());
        }
    }

    // Compares the shortcuts that the actions carry after a start with no key map file, which
    // init() has removed, so these are the default keys.
    void keyMapBindingsHaveActions()
    {
        auto w = startWindow();
        const struct
        {
            QAction *action;
            const char *key;
        } rows[] = {{w->actionPlay_Animation, "A"},   {w->actionInvert_Tags, "T"},
                    {w->actionClear_Tags, "Shift+T"}, {w->actionOpen_Folder, "O"},
                    {w->actionTool_Zoom_In, "+"},     {w->actionKey_Flip_Vertically, "V"},
                    {w->actionOpen, "Ctrl+O"},        {w->actionCreate_New_Folder, "Ctrl+N"},
                    {w->actionPreference, "P"},       {w->actionQuit, "Alt+X"}};
        // What each key does is checked by the tests that press it below.
        for (const auto &row : rows) {
            QVERIFY(row.action);
            // QKeySequence parses the text, so the comparison is between keys and not between
            // spellings.
            QCOMPARE(row.action->shortcut(), QKeySequence(QLatin1String(row.key)));
            QVERIFY2(row.action->isEnabled(), row.key);
        }
        // An action's shortcut works through the widgets that the action has been added to. These
        // four must be among the window's own actions.
        for (QAction *a :
             {w->actionPlay_Animation, w->actionInvert_Tags, w->actionClear_Tags, w->actionOpen_Folder})
            QVERIFY(w->actions().contains(a));
        QVERIFY(w->actionCreate_New_Folder->isEnabled());
    }

    void windowShortcuts_data()
    {
        QTest::addColumn<QString>("key");
        // The key's text serves both as the value and as the name of the row, so a failure names
        // the key.
        for (const char *key : {"Esc", "Shift+S", "PgDown", "Space", "PgUp", "Backspace", "Tab", "Ctrl+T",
                                "F5", "F6", "Ctrl+1", "Ctrl+5", "Shift+1", "Shift+5", "="})
            QTest::newRow(key) << QString::fromLatin1(key);
        // "]" and "[" run the search dialog's slots; tst_search_window covers them.
    }

    void windowShortcuts()
    {
        QFETCH(QString, key);
        auto w = startWindow();
        QList<QShortcut *> found;
        for (QShortcut *s : w->findChildren<QShortcut *>())
            if (s->key() == QKeySequence(key))
                found << s;
        // Exactly one may hold the key. When two enabled shortcuts with the same key are in reach,
        // Qt reports the press as ambiguous and does not send activated() for either.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->context(), Qt::WindowShortcut);
        QVERIFY(found.first()->isEnabled());
    }

    // The favourite keys copy or move the picture shown into the favourite folder of that number.
    void favouriteKeysCopyOrMoveTheShownPicture_data()
    {
        QTest::addColumn<QString>("key");
        // The numbers on the keys start at 1 and the list at 0, so Ctrl+5 goes with index 4. F5
        // and F6 use the first favourite, as Ctrl+1 and Shift+1 do.
        QTest::addColumn<int>("favourite"); // 0-based
        QTest::addColumn<bool>("copy");
        QTest::newRow("F5") << "F5" << 0 << true;
        QTest::newRow("F6") << "F6" << 0 << false;
        QTest::newRow("Ctrl+1") << "Ctrl+1" << 0 << true;
        QTest::newRow("Ctrl+5") << "Ctrl+5" << 4 << true;
        QTest::newRow("Shift+1") << "Shift+1" << 0 << false;
        QTest::newRow("Shift+5") << "Shift+5" << 4 << false;
    }

    void favouriteKeysCopyOrMoveTheShownPicture()
    {
        QFETCH(QString, key);
        QFETCH(int, favourite);
        QFETCH(bool, copy);
        const QString dir = makeFolder({"a.png", "b.png"});
        QStringList favourites;
        // The five target folders are new and empty, which lets the end of the test treat anything
        // found in the other four as a picture sent to the wrong place.
        for (int n = 0; n < 5; ++n) {
            favourites << makeFolder({});
            QVERIFY(!favourites.last().isEmpty());
        }
        // The content is read before the key is pressed, because a move takes the source away and
        // leaves nothing to compare with.
        QFile source(dir + "/b.png");
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        source.close();
        auto w = startWindow();
        w->list_favorites.clear();
        for (int n = 0; n < 5; ++n)
            w->list_favorites.append({favourites.at(n), QStringLiteral("fav%1").arg(n + 1)});
        // The menu is rebuilt once the list holds the five folders of this test, in place of
        // whatever the window had loaded at its start.
        w->reloadFavoritesMenu();
        open(*w, dir);
        showByClick(*w, 1);
        QTest::keySequence(w.get(), QKeySequence(key));

        const QString target = favourites.at(favourite) + "/b.png";
        QTRY_VERIFY(QFileInfo::exists(target));
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), bytes);
        // After a copy the source must still exist, after a move it must be gone, so the expected
        // value is the flag itself. The wait is for the move, where the source may go after the
        // target has appeared.
        QTRY_COMPARE(QFileInfo::exists(dir + "/b.png"), copy);
        QVERIFY(QFileInfo::exists(dir + "/a.png"));
        for (int n = 0; n < 5; ++n)
            if (n != favourite)
                QVERIFY2(QDir(favourites.at(n)).isEmpty(), qPrintable(favourites.at(n)));
    }

    // Paging keys show the next or the previous picture of the folder; Shift+S also runs the show on.
    void pagingKeysChangeThePicture_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("slideShow");
        QTest::newRow("PgDown") << "PgDown"
                                << "c.png" << false;
        QTest::newRow("Space") << "Space"
                               << "c.png" << false;
        QTest::newRow("PgUp") << "PgUp"
                              << "a.png" << false;
        QTest::newRow("Backspace") << "Backspace"
                                   << "a.png" << false;
        QTest::newRow("Shift+S") << "Shift+S"
                                 << "c.png" << true;
    }

    // The show starts at b.png, the middle of three, so that a step either way has a picture to go
    // to and the ends of the list do not matter.
    void pagingKeysChangeThePicture()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QFETCH(bool, slideShow);
        const QString dir = makeFolder({"a.png", "b.png", "c.png"});
        auto w = startWindow();
        open(*w, dir);
        showByClick(*w, 1);
        QTest::keySequence(w.get(), QKeySequence(key));
        QTRY_COMPARE(windowfixture::shownPicture(w), shown);
        // Shift+S shows the next picture just as PgDown does; the running timer is what tells them
        // apart.
        QCOMPARE(w->timer_slideShow->isActive(), slideShow);
    }

    // Both zoom-in keys make the shown picture larger.
    void zoomInKeysGrowTheZoom_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("=") << "=";
        QTest::newRow("+") << "+";
    }

    void zoomInKeysGrowTheZoom()
    {
        QFETCH(QString, key);
        const QString dir = makeFolder({"a.png", "b.png"});
        auto w = startWindow();
        open(*w, dir);
        showByClick(*w, 1);
        // The scale the picture is drawn at.
        const auto zoom = [&] { return w->current_viewer->transform().m11(); };
        // The scale is read after the picture is on show, as the viewer may fit it to its size.
        // The check for a value above zero guards the comparison below against an empty transform.
        const double before = zoom();
        QVERIFY(before > 0);
        QTest::keySequence(w.get(), QKeySequence(key));
        QTRY_VERIFY(zoom() > before);
    }

    // "T" inverts the shown picture's tag; "Shift+T" clears every tag of the folder.
    void tagKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("taggedBefore");
        QTest::addColumn<QStringList>("taggedAfter");
        // "T" starts with no tags and acts on the shown b.png alone. "Shift+T" starts with tags on
        // a.png and c.png, which are not shown, so it must reach past the viewer's picture.
        QTest::newRow("T") << "T" << QStringList{} << QStringList{"b.png"};
        QTest::newRow("Shift+T") << "Shift+T" << QStringList{"a.png", "c.png"} << QStringList{};
    }

    void tagKeys()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, taggedBefore);
        QFETCH(QStringList, taggedAfter);
        const QString dir = makeFolder({"a.png", "b.png", "c.png"});
        auto w = startWindow();
        open(*w, dir);
        // The tags are put straight into the window's records, which can be done only after open()
        // has filled the list; a load afterwards would replace them.
        for (JpgInfo &e : *w->list_jpginfo())
            if (taggedBefore.contains(e.filename))
                e.categories = {marks::TagId};
        showByClick(*w, 1);
        QTest::keySequence(w.get(), QKeySequence(key));
        QStringList tagged;
        for (const JpgInfo &e : qAsConst(windowfixture::records(w)))
            if (marks::isTagged(e))
                tagged << e.filename;
        QCOMPARE(tagged, taggedAfter);
    }

    void flipKeyMirrorsTheShownPicture()
    {
        const QString dir = makeFolder({"a.png", "b.png"});
        auto w = startWindow();
        open(*w, dir);
        showByClick(*w, 1);
        QVERIFY(w->current_viewer->current_record());
        // The start must be a record with no turn or mirror, or the flags checked below could be
        // left from before.
        QVERIFY(w->current_viewer->current_record()->isUntouched());
        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("V")));
        QTRY_VERIFY(!w->current_viewer->current_record()->vflip);
        // The flip made by "V" is recorded as hflip, with vflip off and the rotation still 0. Code
        // that reads the record has to go by these fields and not by the name of the action.
        QVERIFY(w->current_viewer->current_record()->hflip);
        QCOMPARE(w->current_viewer->current_record()->rotation, 0);
    }

    void preferencesKeyShowsTheDialog()
    {
        auto w = startWindow();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        int shown = 0;
        // Set up before the key is pressed, because a modal dialog can keep keySequence() from
        // returning until it is closed.
        modaltest::onNext<QDialog>([&](QDialog *d) {
            if (d == w->preferenceDlg)
                ++shown;
            // Whatever dialog comes is closed, so that a wrong one ends in a count of 0 and a
            // failed check, and not in a test that hangs.
            d->reject();
        });
        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("P")));
        QTRY_COMPARE(shown, 1);
    }

    void playKeyShowsTheAnimation()
    {
        const QString dir = makeFolder({"a.png"});
        QFile gif(dir + "/moving.gif");
        QVERIFY(gif.open(QIODevice::WriteOnly));
        const QByteArray bytes = gifwriter::counting(QSize(40, 30), 4);
        QCOMPARE(gif.write(bytes), qint64(bytes.size()));
        gif.close();
        auto w = startWindow();
        open(*w, dir);
        // The row is looked up by name, so the test does not depend on how the grid sorts the GIF
        // among the pictures; -1 stands for not found.
        int row = -1;
        for (int r = 0; r < windowfixture::tableModel(w)->rowCount(); ++r)
            if (windowfixture::tableModel(w)->index(r, 0).data().toString() == QLatin1String("moving.gif"))
                row = r;
        QVERIFY(row >= 0);
        showByClick(*w, row);
        // The player may not exist before its first use, so a null pointer counts as not shown
        // here, while the check after the key asks for both.
        QVERIFY(!w->moviePlayer || !w->moviePlayer->isVisible());
        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("A")));
        QTRY_VERIFY(w->moviePlayer && w->moviePlayer->isVisible());
    }

    // "O" hands the shown picture's folder to the desktop's file manager.
    void openFolderKeyHandsTheFolderOn()
    {
        const QString dir = makeFolder({"a.png", "b.png"});
        auto w = startWindow();
        open(*w, dir);
        showByClick(*w, 1);
        // Has to be in place before the key press, so that the address is caught in the test and
        // no file manager opens.
        testmodal::UrlCatcher catcher({QStringLiteral("file")});
        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("O")));
        // One address is expected, that of the folder and not of b.png within it.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(dir)});
    }

    // The developers' key writes its line to the program's log.
    void testKeyWritesItsLogLine()
    {
        auto w = startWindow();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Debug output of this category is switched on for the press, and the empty rule set
        // further down takes the change back for the tests that follow.
        QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.app.debug=true"));
        QStringList texts;
        capturedTexts = &texts;
        const QtMessageHandler previous = qInstallMessageHandler(captureTexts);
        QTest::keySequence(w.get(), QKeySequence(QStringLiteral("Ctrl+T")));
        // The handler is put back before the pointer is cleared, and both before texts goes out of
        // scope, so no later message can be written to a list that is gone.
        qInstallMessageHandler(previous);
        capturedTexts = nullptr;
        QLoggingCategory::setFilterRules(QString());
        // Other messages may arrive during the press, so the test counts this one text and does
        // not compare the whole list.
        QCOMPARE(texts.count(QStringLiteral("This is test_slot().")), 1);
    }

    // Both keys close the window (and so end the program).
    void closingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Alt+X") << "Alt+X";
    }

    void closingKeys()
    {
        QFETCH(QString, key);
        auto w = startWindow();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keySequence(w.get(), QKeySequence(key));
        QTRY_VERIFY(!w->isVisible());
    }

    void tabMovesToTheNextViewer()
    {
        const QString dir = makeFolder({"a.png", "b.png", "c.png"});
        auto w = startWindow();
        // The second viewer is set up before the folder is loaded. With one viewer Tab would have
        // no neighbour to move to.
        w->alter_multiView(2);
        open(*w, dir);
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(w->current_viewer, w->image_viewer[0]);
        // The key goes to the viewer and not to the window, since Tab is a key that the focused
        // widget may treat as its own.
        QTest::keyClick(w->current_viewer, Qt::Key_Tab);
        QCOMPARE(w->current_viewer, w->image_viewer[1]);
    }

    // Writing the list file (after a rating, say) is the program's own change of the folder.
    void ownListWritesDoNotReload()
    {
        const QString dir = makeFolder({"a.png", "b.png"});
        auto w = startWindow();
        // The list file is wanted for this test, and init() has wiped the stored settings, so the
        // option is ticked by hand.
        w->preferenceDlg->checkBox_saveShowInfo->setChecked(true);
        open(*w, dir);
        // Both spies start after the load, which resets the model itself and would otherwise be
        // counted.
        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy timeouts(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        (*w->list_jpginfo())[1].rating = 4;
        QVERIFY(w->save_list_jpginfo_current_dir_temporary());
        QVERIFY(QFileInfo::exists(dir + "/.showInfo.lji"));
        // The watcher's timer must have run out once. Without this wait, a count of zero resets
        // would merely show that the watcher had not yet looked at the change.
        QTRY_COMPARE(timeouts.count(), 1);
        // Lets anything that the timeout has queued run before the resets are counted.
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 0);

        // A file that comes from elsewhere still reloads the folder.
        QVERIFY(!testsupport::writePicture(dir, "c.png", QSize(20, 20), "PNG").isEmpty());
        QTRY_VERIFY(resets.count() >= 1);
        QTRY_VERIFY(names(windowfixture::records(w)).contains("c.png"));
    }

    // The parent folder is watched for the tree; what comes and goes beside the folder (a download,
    // another program's temporary files) leaves its list and the user's selection alone.
    void changesBesideTheFolderKeepTheSelection_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a file beside") << false;
        QTest::newRow("a folder beside") << true;
    }

    void changesBesideTheFolderKeepTheSelection()
    {
        QFETCH(bool, folder);
        const QString dir = makeFolder({"a.png", "b.png", "c.png"});
        auto w = startWindow();
        open(*w, dir);
        const QModelIndex b = windowfixture::tableModel(w)->index(1, 0);
        QCOMPARE(b.data().toString(), QStringLiteral("b.png"));
        w->iconView->scrollTo(b);
        QTest::mouseClick(w->iconView->viewport(), Qt::LeftButton, {}, w->iconView->visualRect(b).center());
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));

        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy timeouts(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        // The name extends that of the folder, for instance f9-beside next to f9, so the change
        // falls in the parent folder. It also shares the folder's path as a prefix, which a
        // comparison of bare path beginnings would mistake for the folder itself.
        const QString beside = QStringLiteral("%1-beside").arg(dir);
        QFile file(beside);
        // The condition picks one of two ways: make a folder, or open the file and write the four
        // bytes of "part". Closing the file below does nothing when it was not opened.
        QVERIFY(folder ? QDir().mkpath(beside) : file.open(QIODevice::WriteOnly) && file.write("part") == 4);
        file.close();
        // The timeout shows that the watcher noticed the change; only then does the absence of a
        // reset mean something.
        QTRY_VERIFY(timeouts.count() >= 1);
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 0);
        QVERIFY(w->iconView->selectionModel()->isSelected(windowfixture::tableModel(w)->index(1, 0)));
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));
        // The tree shows a new folder beside it all the same.
        if (folder)
            QTRY_VERIFY(w->treeModel->index(beside).isValid());
    }

    // Another program deletes the picture on show: the viewer goes to its neighbour, the next one,
    // or the one before when it was the last, as the program's own delete does.
    void shownPictureDeletedElsewhereGivesWayToItsNeighbour_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");
        // c.png has a neighbour on both sides and gives way to d.png. d.png has none after it, so
        // the step goes back to c.png.
        QTest::newRow("in the middle") << "c.png"
                                       << "d.png";
        QTest::newRow("the last") << "d.png"
                                  << "c.png";
    }
    void shownPictureDeletedElsewhereGivesWayToItsNeighbour()
    {
        QFETCH(QString, shown);
        QFETCH(QString, after);
        const QString dir = makeFolder({"a.png", "b.png", "c.png", "d.png"});
        auto w = startWindow();
        open(*w, dir);
        showByClick(*w, windowfixture::tableRow(w, shown));
        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        QVERIFY(QFile::remove(dir + "/" + shown));
        // The checks follow the order of events: the reset begins, the name leaves the list, and
        // the viewer then takes the neighbour.
        QTRY_VERIFY(resets.count() >= 1);
        QTRY_VERIFY(!names(windowfixture::records(w)).contains(shown));
        QTRY_COMPARE(windowfixture::shownPicture(w), after);
        QVERIFY(w->iconView->selectionModel()->isSelected(windowfixture::tableIndex(w, after)));
        // The neighbour must be the sole selected row, so that grid and viewer agree after the
        // rows have moved up.
        QCOMPARE(w->iconView->selectionModel()->selectedRows().size(), 1);
    }

    void hiddenViewersAreEmptiedByAFolderLoad()
    {
        const QString first = makeFolder({"a.png", "b.png"});
        // Both folders hold an a.png, so a viewer that kept its old picture could not be excused
        // by the name being there again.
        const QString second = makeFolder({"a.png", "c.png"});
        auto w = startWindow();
        w->alter_multiView(2);
        open(*w, first);
        // The second viewer must have been filled first; if it were empty from the start, the
        // check at the end would prove nothing.
        QTRY_VERIFY(!w->image_viewer[1]->isEmpty());
        w->alter_multiView(1);
        open(*w, second);
        QVERIFY(w->image_viewer[1]->isEmpty());
        // Besides the picture, the record must go too, as the list it belonged to has been
        // replaced by that of the second folder.
        QVERIFY(!w->image_viewer[1]->current_record());
    }

    // The viewers take their pictures from the folder opened last; a folder row of it shows nothing.
    void viewersFollowTheOpenedFolder()
    {
        const QString first = makeFolder({"a.png", "b.png"});
        const QString second = makeFolder({"c.png", "d.png"});
        QVERIFY(QDir(second).mkdir("inner"));
        auto w = startWindow();
        w->alter_multiView(2);
        open(*w, first);
        open(*w, second);
        // Two rows are selected for two viewers: the folder inner falls to viewer 0, which stays
        // empty, and d.png to viewer 1, which becomes the current one.
        windowfixture::selectNames(w, {"inner", "d.png"});
        QVERIFY(windowfixture::shownPicture(w, 0).isEmpty());
        // The full path is compared, not just the name, to show that the picture is taken from the
        // second folder and not looked for in the first.
        QCOMPARE(windowfixture::shownPath(w, 1), second + "/d.png");
        QCOMPARE(windowfixture::viewer(w), windowfixture::viewer(w, 1));
        windowfixture::selectNames(w, {"c.png"});
        QCOMPARE(windowfixture::shownPath(w), second + "/c.png");
    }

    void exifTurnRenewsTheThumbnail()
    {
        const QString dir = makeFolder({"a.png", "b.png"});
        auto w = startWindow();
        open(*w, dir);
        const QString thumb = thumbnailFilePath(windowfixture::thumbnailFolder(w), dir, "b.png");
        QTRY_VERIFY(QFileInfo::exists(thumb));
        // Waits until no producer is counted any more. One still at work could write the file
        // again after its removal, and the test would pass without the signal having done
        // anything.
        QTRY_COMPARE(w->iconView->producerCount(), 0);
        QVERIFY(QFile::remove(thumb));
        (*w->list_jpginfo())[1].rotation = 90;
        // The first number is the row in the list, here b.png. The file is checked straight after
        // the emit with no wait, so the thumbnail has to be written while the signal is handled.
        emit w->image_viewer[0]->rewrite_thumbnail_signal(1, 0);
        QVERIFY(QFileInfo::exists(thumb));
        // Turned by 90 degrees: the 40 x 30 picture's thumbnail is upright.
        const QImage image(thumb);
        // 40 x 30 turned by 90 degrees is 30 x 40, and scaling to the thumbnail's size keeps the
        // height the larger side.
        QVERIFY(image.height() > image.width());
        // A row that is not in the list does nothing.
        emit w->image_viewer[0]->rewrite_thumbnail_signal(7, 0);
    }

    // Every format a reader of the program opens has its pattern, so its files appear as rows.
    void nameFiltersCoverEveryReader()
    {
        auto w = startWindow();
        // The list comes from Qt at run time, so a reader added to the program is covered without
        // a change here. A format "png" asks for the pattern "*.png".
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            QVERIFY2(windowfixture::nameFilters(w).contains("*." + QString::fromLatin1(format)),
                     format.constData());
    }

    void photoshopDocumentsAreRows()
    {
        synthetic::Psd doc;
        doc.width = 4;
        doc.height = 3;
        // A plane of 4 x 3 pixels takes 12 bytes at one byte a pixel, so three planes need 36. A
        // change of width or height above must change this product as well.
        doc.planes = QByteArray(3 * 4 * 3, char(0x80));
        const QString dir = makeFolder({"a.png"});
        QVERIFY(!dir.isEmpty());
        // The same document is written in both variants of the format: version 1 as doc.psd and
        // version 2, the large document format, as big.psb.
        for (int version : {1, 2}) {
            doc.version = version;
            QFile f(dir + (version == 1 ? "/doc.psd" : "/big.psb"));
            const QByteArray bytes = synthetic::psd(doc);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        }
        auto w = startWindow();
        open(*w, dir);
        const QStringList rows = names(windowfixture::records(w));
        QVERIFY2(rows.contains("doc.psd"), qPrintable(rows.join(' ')));
        QVERIFY2(rows.contains("big.psb"), qPrintable(rows.join(' ')));
    }

    void unstorableThumbnailsStillShow_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("read-only thumbnail folder") << false;
        QTest::newRow("full disk") << true;
    }

    // Where the thumbnails cannot be stored, the grid still shows each new picture's thumbnail.
    void unstorableThumbnailsStillShow()
    {
        QFETCH(bool, full);
        const QList<QPair<QString, QColor>> pictures{
            {"red.png", QColor(Qt::red)}, {"green.png", QColor(Qt::green)}, {"blue.png", QColor(Qt::blue)}};
        const QString dir = makeFolder({});
        for (const auto &p : pictures) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(p.second);
            QVERIFY(image.save(dir + "/" + p.first, "PNG"));
        }
        auto w = startWindow();
        QVERIFY(w->actionThumb_nail->isChecked());
        w->iconView->resize(600, 400);
        // Made for both rows but used by the full-disk one. At 64 KiB it can be filled with a few
        // small writes.
        fixtures::Tmpfs fs(QStringLiteral("size=64k"));
        testsupport::FileModesApply modes;
        const QString savedFolder = windowfixture::thumbnailFolder(w);
        if (full) {
            REQUIRE_TMPFS(fs);
            // The folder is made on the small file system before the filler takes the rest of the
            // room, so what fails later is the storing of thumbnails and not the making of their
            // folder.
            w->browsing->setThumbFolder(fs.path() + "/thumbnails");
            QVERIFY(QDir().mkpath(windowfixture::thumbnailFolder(w)));
            QFile filler(fs.path() + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // QFile buffers its writes, so flush() is what brings a full disk to light. With
            // blocks of 4 KiB on 64 KiB the loop ends after 16 rounds at most.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        } else {
            QVERIFY(modes.active());
            QVERIFY(QDir().mkpath(windowfixture::thumbnailFolder(w)));
            // Read and execute let the program list and enter the folder, while without write
            // permission no file can be made in it.
            QVERIFY(
                QFile::setPermissions(windowfixture::thumbnailFolder(w), QFile::ReadOwner | QFile::ExeOwner));
        }
        open(*w, dir);
        for (const auto &p : pictures) {
            const QString &name = p.first;
            // Asks the model afresh at every call, since the waiting checks below need the cell's
            // present state and not a copy from the start.
            auto cell = [&] {
                return windowfixture::tableIndex(w, name).data(Qt::DecorationRole).value<CustomTypeFile>();
            };
            QTRY_VERIFY2_WITH_TIMEOUT(!cell().thumb_path.isEmpty(), qPrintable(name), 30000);
            QVERIFY(!cell().isBroken());
            // A path in the cell does not mean that a file exists there: the picture must have
            // reached the grid by way of memory.
            QVERIFY(!QFileInfo::exists(cell().thumb_path));
            // What the grid shows in the cell's box is the picture.
            const QRect rect = w->iconView->visualRect(windowfixture::tableIndex(w, name));
            const QPoint centre =
                CustomTypeFile::markRect(rect, cell().thumb_width, cell().thumb_height, cell().text_height)
                    .center();
            // The pictures are of one plain colour, so scaling does not alter it and the pixel in
            // the centre can be compared exactly. It also tells the three cells apart, should one
            // show another's thumbnail.
            QTRY_COMPARE(w->iconView->viewport()->grab().toImage().pixelColor(centre), p.second);
        }
        // Write permission is given back so that the folder can be cleared later. This has to come
        // before the saved folder is set again, as the path is asked from the window.
        QFile::setPermissions(windowfixture::thumbnailFolder(w),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        w->browsing->setThumbFolder(savedFolder);
        // The window is closed by hand because fs and modes were declared after it and would be
        // destroyed first, taking the file system away under a window that is still alive.
        w.reset();
    }

    void quietConsole()
    {
        QList<QtMsgType> types;
        capturedTypes = &types;
        // Installed before the window is made and taken out after the inner block, so messages
        // from the start, the load, the refresh and the window's end are all collected.
        const QtMessageHandler previous = qInstallMessageHandler(captureTypes);
        {
            const QString dir = makeFolder({"a.png", "b.png"});
            auto w = startWindow();
            open(*w, dir);
            w->iconView_refresh();
        }
        qInstallMessageHandler(previous);
        capturedTypes = nullptr;
        // Debug and info messages count as noise here; warnings are collected too but do not fail
        // the test.
        QVERIFY(!types.contains(QtDebugMsg));
        QVERIFY(!types.contains(QtInfoMsg));
    }
};

// The class with its Q_OBJECT is declared in a source file, not a header, so the code that moc
// generates for it has to be included below, after the declaration.
VEMLARIX_TEST_MAIN(TestFolderWindow)
#include "tst_folderwindow.moc"
