// The window's context menus, the enabling rule of menu entries, the favourite-folder menus, the
// "Open With" menu and its process, the tool bar's zoom list and the latching rotate buttons.

#include "../metadata/modalhelpers.h"
#include "modalanswers.h"
#include "windowfixture.h"

#include "app/timerdownbutton.h"
#include "browse/iconview.h"
#include "browse/treemodel.h"
#include "edit/editwindow.h"
#include "prefs/subdirsizewidget.h"
#include "store/favorites.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtablewidget.h"

#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QShortcut>
#include <QSignalSpy>
#include <QTreeView>

using namespace windowfixture;

namespace {

// Submenus appear under the title of their menu action. Separators are dropped, so an expected
// list names only the entries a user can read, in menu order.
QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (const QAction *a : actions)
        if (!a->isSeparator())
            out << a->text();
    return out;
}

// The entries of a favourites list: the fixed ones of the form first, then the favourites.
QList<QAction *> favoriteEntries(const MainWindow *w, const QMenu *menu)
{
    // Membership in actions_favorite decides, not the position, so the form's fixed entries and
    // separators fall out whatever their number. Menu order is kept, which lets the result be
    // compared with an ordered list.
    QList<QAction *> out;
    for (QAction *a : menu->actions())
        if (w->actions_favorite.contains(a))
            out << a;
    return out;
}

} // namespace

// Each test that needs a window builds its own, so no menu state passes from one test to the next
// through a window. The shared part is tmp, the temporary folder under which most of the picture
// folders are made. Tests set the window's state directly, fire an action or emit the signal a
// user's click would cause, and then read the menus back.
class TestMainWindowMenus : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // Named entries the enabling table speaks of.
    static QObject *entry(MainWindow *w, const QString &name)
    {
        // The table is built anew on each call because its pointers belong to the window passed
        // in. QObject is the common base, as some entries are actions and others are whole menus.
        // A name used in a data row must be listed here: value() returns null for any other, and
        // enabled() uses its result without a check.
        const QHash<QString, QObject *> entries{{"rotate", w->actionRotate_ClockWise},
                                                {"copy", w->actionCopy},
                                                {"cut", w->actionCut},
                                                {"delete", w->actionDelete},
                                                {"rename", w->actionRename},
                                                {"properties", w->actionProperties},
                                                {"category", w->categoryMenu},
                                                {"filesRating", w->filesRatingMenu},
                                                {"timestamp", w->actionSet_Timestamp},
                                                {"compare", w->actionCompare_Images},
                                                {"fixIcons", w->actionFix_Icons},
                                                {"wallpaper", w->wallpaperMenu},
                                                {"rating", w->ratingMenu},
                                                {"assignCategory", w->assignCategoryMenu},
                                                {"copyText", w->actionCopy_Text},
                                                {"copyToMenu", w->copyToMenu},
                                                {"saveAs", w->actionSave_as},
                                                {"print", w->actionPrint},
                                                {"contactSheet", w->actionContact_Sheet}};
        return entries.value(name);
    }

    static bool enabled(QObject *o)
    {
        // QAction is not a QWidget, so the two kinds need separate casts. Whatever is not an
        // action must be a widget, here a QMenu, whose own enabled flag is read.
        if (auto *a = qobject_cast<QAction *>(o))
            return a->isEnabled();
        return qobject_cast<QWidget *>(o)->isEnabled();
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // without a folder to write in.
        QVERIFY(tmp.isValid());
        forgetSettings();
    }

    void enablingRule_data()
    {
        // "where" is the number handed to enDisable_menuActions(): by the row names 0 is the main
        // menu, 1 the viewer's, 2 the tree's and 3 the table's. "before" is the number for an
        // earlier call, or -1 for none. Entries named in neither "on" nor "off" are not checked in
        // that row.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("where");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QStringList>("on");
        QTest::addColumn<QStringList>("off");
        const QStringList tableEntries{"copy",       "cut",      "delete",      "rename",
                                       "properties", "category", "filesRating", "timestamp",
                                       "compare",    "fixIcons", "copyText",    "copyToMenu"};
        QTest::newRow("table menu, nothing selected")
            << -1 << 3 << false << QStringList{} << (tableEntries + QStringList{"rotate", "wallpaper"});
        QTest::newRow("table menu, a file selected")
            << -1 << 3 << true << (tableEntries + QStringList{"rotate", "wallpaper", "rating"})
            << QStringList{};
        QTest::newRow("viewer menu, a file shown")
            << -1 << 1 << true << QStringList{"rotate", "delete", "rename", "properties", "rating"}
            << QStringList{};
        QTest::newRow("viewer menu, nothing shown")
            << -1 << 1 << false << QStringList{}
            << QStringList{"rotate", "delete", "rename", "properties", "rating", "copyToMenu"};
        // The tree menu always offers Properties; other shared entries keep the last state.
        QTest::newRow("tree menu after an empty table menu")
            << 3 << 2 << false << QStringList{"properties"} << QStringList{"delete", "copy", "category"};
        // Unlike the tree menu above, the main menu does not switch Properties back on, so it
        // stays off after the table call.
        QTest::newRow("main menu after an empty table menu")
            << 3 << 0 << false << QStringList{} << QStringList{"properties", "delete"};
    }

    void enablingRule()
    {
        QFETCH(int, before);
        QFETCH(int, where);
        QFETCH(bool, picked);
        QFETCH(QStringList, on);
        QFETCH(QStringList, off);
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png"}));
        auto w = startWindow();
        windowfixture::openFolder(w, dir);
        QCoreApplication::processEvents();
        // An empty list stands for nothing selected; it is passed on explicitly so both kinds of
        // row go through the same steps.
        selectNames(w.get(), picked ? QStringList{"b.png"} : QStringList{});
        QCoreApplication::processEvents();
        // The viewer rows depend on a picture being shown, not just selected. Checking it here
        // tells a failed selection apart from a wrong enabling rule.
        if (picked)
            QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));
        // The first call leaves a known state for the second to change or keep. With 3 then 2 and
        // nothing selected, the table call turns off properties, delete, copy and category; the
        // tree call then turns on properties alone.
        if (before >= 0)
            w->enDisable_menuActions(before);
        w->enDisable_menuActions(where);
        // The entry's name is the failure message, since one row checks many entries in a loop.
        for (const QString &name : on)
            QVERIFY2(enabled(entry(w.get(), name)), qPrintable(name));
        for (const QString &name : off)
            QVERIFY2(!enabled(entry(w.get(), name)), qPrintable(name));
    }

    // With every condition met, each entry is usable.
    void entriesWithTheirConditionsAreUsable_data()
    {
        // The column holds a key of entry(), not a menu text.
        QTest::addColumn<QString>("name");
        QTest::newRow("save as") << "saveAs";
        QTest::newRow("print") << "print";
        QTest::newRow("contact sheet") << "contactSheet";
        QTest::newRow("rotate") << "rotate";
    }

    void entriesWithTheirConditionsAreUsable()
    {
        QFETCH(QString, name);
        const QString dir = makeFolder(tmp, files({"a.png", "b.png"}));
        auto w = startWindow();
        windowfixture::openFolder(w, dir);
        QCoreApplication::processEvents();
        selectNames(w.get(), {"b.png"});
        QCoreApplication::processEvents();
        // 3 is the table's menu, the same number as in the enabling table. Save As, Print and
        // Contact Sheet are checked only here; Rotate is also in the rows of enablingRule().
        w->enDisable_menuActions(3);
        QVERIFY(enabled(entry(w.get(), name)));
    }

    void pasteImageFollowsTheClipboard()
    {
        auto w = startWindow();
        QApplication::clipboard()->setText(QStringLiteral("words"));
        // The entry is brought up to date when the Edit menu is about to show, not when the
        // clipboard changes. Emitting the signal runs that update without opening the menu.
        emit w->menuEdit->aboutToShow();
        QVERIFY(!w->actionPaste_Image->isEnabled());
        QApplication::clipboard()->setImage(testsupport::makePicture(QSize(4, 4)));
        emit w->menuEdit->aboutToShow();
        QVERIFY(w->actionPaste_Image->isEnabled());
        // The clipboard belongs to the whole application, so the picture would otherwise still be
        // there for later tests.
        QApplication::clipboard()->clear();
    }

    void contextMenusHoldTheirEntries()
    {
        const QString dir = makeFolder(tmp, files({"a.png"}));
        auto w = startWindow();
        windowfixture::openFolder(w, dir);
        QCoreApplication::processEvents();
        // Order counts here as well as content: an entry moved within the tree's menu fails the
        // comparison.
        QCOMPARE(texts(w->dirContextMenu->actions()),
                 (QStringList{"Copy", "Cut", "Paste", "Delete", "Create New Folder...", "Rename...",
                              "Refresh", "Size of Subfolders...", "Open Folder", "Properties"}));
        const QList<QAction *> file = w->fileContextMenu->actions();
        const QList<QAction *> grid = w->iconContextMenu->actions();
        // The file table and the icon grid have separate menus. These three entries belong to the
        // table's menu alone, and Fix Icons below to the grid's alone.
        for (QAction *a : {w->actionCopy, w->actionCut, w->actionCopy_Text})
            QVERIFY(file.contains(a) && !grid.contains(a));
        QVERIFY(grid.contains(w->actionFix_Icons) && !file.contains(w->actionFix_Icons));
        // A submenu is found in its parent through menuAction(), as actions() lists actions and
        // not menus. The same QMenu objects sit in both context menus, so a change to one shows in
        // both.
        for (QMenu *m :
             {w->copyToMenu, w->moveToMenu, w->batchMenu, w->categoryMenu, w->filesRatingMenu, w->tagMenu}) {
            QVERIFY(file.contains(m->menuAction()));
            QVERIFY(grid.contains(m->menuAction()));
        }
        // The table's request pops its menu up and builds the category entries.
        windowfixture::browsing(w)->setCategories({{4, "Four"}}, {4});
        // Cleared by hand so that the check below can pass only if this request builds the
        // entries; a flag left set from earlier would prove nothing.
        w->category_actions_built = false;
        // The checks after the emit rely on a handler that returns while the menu is still open.
        // One that ran the menu with exec() would block here until it was closed.
        emit w->tableView->customContextMenuRequested(QPoint());
        QVERIFY(w->fileContextMenu->isVisible());
        QVERIFY(w->category_actions_built);
        QCOMPARE(texts(w->categorySelectMenu->actions()), QStringList{"Four"});
        // Each popup is hidden before the next request, so that only one is open at a time.
        w->fileContextMenu->hide();
        emit w->iconView->customContextMenuRequested(QPoint());
        QVERIFY(w->iconContextMenu->isVisible());
        w->iconContextMenu->hide();
        emit w->treeView->customContextMenuRequested(QPoint());
        QVERIFY(w->dirContextMenu->isVisible());
        w->dirContextMenu->hide();
    }

    // The folder tree's entries act on the tree's current folder.
    void folderEntriesAct_data()
    {
        // The text serves both as the row's name and as the key by which the action is looked up,
        // so it must match the menu's text exactly, dots included.
        QTest::addColumn<QString>("entry");
        for (const char *entry : {"Delete", "Create New Folder...", "Refresh", "Size of Subfolders..."})
            QTest::newRow(entry) << QString::fromLatin1(entry);
    }

    void folderEntriesAct()
    {
        QFETCH(QString, entry);
        const QString dir = makeFolder(tmp, {{"sub", true, {}, 0}, {"a.png", false, {}, 0}});
        const QString sub = dir + "/sub";
        auto w = startWindow();
        w->preferenceDlg->checkBox_moveToTrash->setChecked(false);
        // Delete acts on the current folder, so for that row the subfolder itself is opened. The
        // other entries need its parent: new folders are made in it and its children are listed.
        QVERIFY(windowfixture::openFolder(w, entry == "Delete" ? sub : dir));
        QCoreApplication::processEvents();
        QAction *action = nullptr;
        for (QAction *a : w->dirContextMenu->actions())
            if (a->text() == entry)
                action = a;
        // Stays null if no entry has that text, which would mean that the menu and the data rows
        // have drifted apart.
        QVERIFY(action);
        // The parent's index is looked up on every call, because a refresh may rebuild the model's
        // rows and leave an older QModelIndex invalid.
        const auto treeChildren = [&] {
            QStringList names;
            const QModelIndex parent = w->treeModel->index(dir);
            for (int r = 0; r < w->treeModel->rowCount(parent); ++r)
                names << w->treeModel->index(r, 0, parent).data().toString();
            return names;
        };
        if (entry == "Delete") {
            action->trigger();
            // Polled, so the test also holds if the folder is removed only after trigger() has
            // returned. The file beside it must survive, which shows that the parent was not
            // deleted.
            QTRY_VERIFY(!QFileInfo::exists(sub));
            QVERIFY(QFileInfo::exists(dir + "/a.png"));
        } else if (entry == "Create New Folder...") {
            // The answer has to be in place before the trigger, because the name is asked for in a
            // modal dialog that blocks until it is answered. left() being 0 shows that the prompt
            // did appear and used the answer.
            ModalAnswers answers({ModalAnswers::text(QStringLiteral("made"))});
            action->trigger();
            QCOMPARE(answers.left(), 0);
            QVERIFY(QFileInfo(dir + "/made").isDir());
        } else if (entry == "Refresh") {
            QCOMPARE(treeChildren(), QStringList{"sub"});
            // The folder is made behind the tree's back. Even after events are processed the tree
            // still lists only "sub", so the later appearance of "later" is due to the Refresh
            // entry and not to the tree noticing by itself.
            QVERIFY(QDir(dir).mkdir(QStringLiteral("later")));
            QCoreApplication::processEvents();
            QCOMPARE(treeChildren(), QStringList{"sub"});
            action->trigger();
            QTRY_COMPARE(treeChildren(), (QStringList{"later", "sub"}));
        } else {
            // Hidden beforehand, so the visibility found afterwards comes from this trigger.
            QVERIFY(!w->subDirSizeWidget->isVisible());
            action->trigger();
            QTRY_VERIFY(w->subDirSizeWidget->isVisible());
            w->subDirSizeWidget->close();
        }
    }

    // Cheap entries run: Invert Selection flips the rows, the tree's Copy and Cut hand its folder on.
    void menuEntriesRunTheirCommands()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "b.png", "c.png"}));
        auto w = startWindow();
        windowfixture::openFolder(w, dir);
        QCoreApplication::processEvents();
        selectNames(w.get(), {"b.png"});
        w->actionInvert_Selection->trigger();
        QStringList selected = w->get_selected_file_fn_list(true);
        QCOMPARE(selected, (QStringList{"a.png", "c.png"}));

        // Copy and Cut fill the same list and differ only in copy_flag. Clearing it between the
        // two keeps Copy's result from passing as Cut's.
        w->copy_cut_src_dirdfn_list.clear();
        w->actionDir_Copy->trigger();
        QCOMPARE(w->copy_cut_src_dirdfn_list, QStringList{dir});
        QVERIFY(w->copy_flag);
        w->copy_cut_src_dirdfn_list.clear();
        w->actionDir_Cut->trigger();
        QCOMPARE(w->copy_cut_src_dirdfn_list, QStringList{dir});
        QVERIFY(!w->copy_flag);
        w->copy_cut_src_dirdfn_list.clear();
    }

    void favoritesMenus_data()
    {
        // "missing" is the zero-based position of the favourite whose folder is not created, or -1
        // for none. "switchTexts" are the entries expected in the switch menus, and "copyEntries"
        // the number expected in each of the Copy To and Move To menus.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QStringList>("switchTexts");
        QTest::addColumn<int>("copyEntries");
        QTest::newRow("none") << 0 << -1 << QStringList{} << 0;
        QTest::newRow("one") << 1 << -1 << QStringList{"&1  fav1"} << 1;
        QStringList all;
        // Both markers take the same number, so j = 2 gives "&2  fav2". The switch menus put two
        // spaces after the number, the copy and move menus one.
        for (int j = 1; j <= 25; ++j)
            all << QStringLiteral("&%1  fav%1").arg(j);
        // The switch menus take all 25 favourites, while copying and moving stop at 20.
        QTest::newRow("25") << 25 << -1 << all << 20;
        QStringList gap = all;
        // Position 1 is the second favourite. The rest keep their numbers, so the texts run "&1",
        // "&3", "&4": a number is the place in the stored list, not in the menu.
        gap.removeAt(1);
        // The limit of 20 counts places in the list, not entries made. Places 1 to 20 without the
        // missing second leave 19, and the 21st favourite does not move up to fill the gap.
        QTest::newRow("25, the second missing") << 25 << 1 << gap << 19;
    }

    void favoritesMenus()
    {
        QFETCH(int, count);
        QFETCH(int, missing);
        QFETCH(QStringList, switchTexts);
        QFETCH(int, copyEntries);
        auto w = startWindow();
        QTemporaryDir base;
        // Favourites the window may have started with would shift the numbers and counts.
        w->list_favorites.clear();
        for (int j = 1; j <= count; ++j) {
            const QString path = base.filePath(QStringLiteral("f%1").arg(j));
            // j counts from 1 and "missing" from 0. The favourite is added to the list either way;
            // only its folder is left out.
            if (j - 1 != missing)
                QDir().mkpath(path);
            w->list_favorites.append({path, QStringLiteral("fav%1").arg(j)});
        }
        w->reloadFavoritesMenu();
        // The Favorites menu also holds fixed entries and has to be filtered, while the switch
        // menu must hold nothing but favourites.
        QCOMPARE(texts(favoriteEntries(w.get(), w->menuFavorites)), switchTexts);
        QCOMPARE(texts(w->switchToMenu->actions()), switchTexts);
        QCOMPARE(w->actionGroup_favorites->actions().size(), switchTexts.size());
        // These sizes would count separators too, so the copy and move menus must have none.
        QCOMPARE(w->copyToMenu->actions().size(), copyEntries);
        QCOMPARE(w->moveToMenu->actions().size(), copyEntries);
        QCOMPARE(w->actionGroup_copyTo->actions().size(), copyEntries);
        if (copyEntries > 0) {
            QCOMPARE(w->copyToMenu->actions().first()->text(), QStringLiteral("&1 fav1"));
            // The action carries the folder's path as its data; the text shows only the number and
            // the name.
            QCOMPARE(w->copyToMenu->actions().first()->data().toString(), w->list_favorites.at(0).first);
        }
        // The missing folder stays in the list: its drive may come back.
        QCOMPARE(w->list_favorites.size(), count);

        // A rebuild does not pile up entries.
        w->reloadFavoritesMenu();
        QCOMPARE(texts(w->switchToMenu->actions()), switchTexts);

        // The third favourite exists in both rows that get here, as the missing one is the second.
        if (count >= 3) {
            // The folder shown is marked in the three groups; hints only for the viewer's menu.
            w->browsing->setFolder(w->list_favorites.at(2).first);
            w->check_current_favorite();
            for (QActionGroup *g : {w->actionGroup_favorites, w->actionGroup_copyTo, w->actionGroup_moveTo}) {
                QVERIFY(g->checkedAction());
                QCOMPARE(g->checkedAction()->data().toString(), windowfixture::shownFolder(w));
            }
            // In a Qt menu the text after a tab is shown in the shortcut column. Only the first
            // copy entry is checked for two keys, F5 and Ctrl+1.
            w->set_favorite_actions_text(true);
            QCOMPARE(w->actions_copyTo_favorite[0]->text(), QStringLiteral("&1 fav1 \t F5,   Ctrl+1"));
            // Index 2 is "&3" even in the row where the second favourite is missing, so these
            // arrays are indexed by place in the list and not by menu position.
            QCOMPARE(w->actions_moveTo_favorite[2]->text(), QStringLiteral("&3 fav3 \t Shift+3"));
            w->set_favorite_actions_text(false);
            QCOMPARE(w->actions_copyTo_favorite[0]->text(), QStringLiteral("&1 fav1"));
            // This folder is not among the favourites, so the old mark has to be taken off and not
            // merely left unmoved.
            w->browsing->setFolder(base.filePath(QStringLiteral("elsewhere")));
            w->check_current_favorite();
            QVERIFY(!w->actionGroup_favorites->checkedAction());
        }
    }

    void switchToFavorite()
    {
        const QString dir = makeFolder(tmp, files({"a.png"}));
        auto w = startWindow();
        QTemporaryDir base;
        const QString gone = base.filePath(QStringLiteral("gone"));
        // It must exist while the menu is built, since a missing folder gets no entry and there
        // would be nothing to choose later.
        QDir().mkpath(gone);
        w->list_favorites = {{dir, QStringLiteral("pictures")}, {gone, QStringLiteral("gone")}};
        w->reloadFavoritesMenu();
        // Choosing the entry goes to the folder through the tree.
        w->switchToMenu->actions().at(0)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownFolder(w), dir);
        QVERIFY(w->actionGroup_favorites->actions().at(0)->isChecked());

        // A folder gone since the menu was built: a warning, then the entry leaves the menus but
        // the favourite stays stored.
        QDir(gone).removeRecursively();
        QString text, title;
        // Set up before the trigger because the warning is modal and would otherwise wait for a
        // click. The pointers collect its text and title for the checks below.
        testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
        w->switchToMenu->actions().at(1)->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Sorry"));
        QCOMPARE(text, QStringLiteral("The path %1 does not exist.").arg(gone));
        QCOMPARE(texts(w->switchToMenu->actions()), QStringList{"&1  pictures"});
        QCOMPARE(w->list_favorites.size(), 2);
        // A failed switch leaves the window in the folder it was showing.
        QCOMPARE(windowfixture::shownFolder(w), dir);
    }

    void openWithPassesThePathAsOneArgument()
    {
        QTemporaryDir work;
        // Spaces, both kinds of quote, "$1" and backticks are characters a shell would split or
        // expand. The path arrives unchanged only if it is handed over as one argument and not
        // pasted into a command line.
        const QString folder = work.filePath(QStringLiteral("it's \"a\" dir"));
        QDir().mkpath(folder);
        const QString picture = QStringLiteral("my \"pic\" $1 `x`.png");
        QVERIFY(!testsupport::writePicture(folder, picture, QSize(6, 4), "PNG").isEmpty());
        const QString out = work.filePath(QStringLiteral("args.txt"));
        // The space in the script's own name checks that the program's path is not split either.
        const QString script = work.filePath(QStringLiteral("show args.sh"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes the number of arguments and then each one on its own line into args.txt beside
        // the script, which is the file "out" names. One picture should give "1" followed by its
        // full path.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        // Closed before it is run: the text has to reach the disk, and Linux refuses to execute a
        // file that is still open for writing.
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));

        auto w = startWindow();
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        selectNames(w.get(), {picture});
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownPicture(w), picture);
        w->list_openWith = {{QStringLiteral("Show"), script}};
        w->reload_actions_openWith();
        QCOMPARE(texts(w->menuOpen_With->actions()), (QStringList{"Show", "Edit..."}));

        w->menuOpen_With->actions().first()->trigger();
        // The program runs on its own: wait for all it writes.
        const auto written = [&] {
            QFile result(out);
            return result.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(result.readAll()).split('\n', Qt::SkipEmptyParts)
                       : QStringList();
        };
        QTRY_COMPARE_WITH_TIMEOUT(written(), (QStringList{"1", folder + '/' + picture}), 10000);
    }

    void openWithFailureAndEditor()
    {
        const QString dir = makeFolder(tmp, files({"a.png"}));
        auto w = startWindow();
        windowfixture::openFolder(w, dir);
        QCoreApplication::processEvents();
        selectNames(w.get(), {"a.png"});
        QCoreApplication::processEvents();
        // Nothing creates this file, so starting it has to fail. The space in its name must come
        // through whole in the message.
        const QString program = tmp.filePath(QStringLiteral("no such program"));
        w->list_openWith = {{QStringLiteral("Missing"), program}};
        w->reload_actions_openWith();

        QString text, title;
        testmodal::ModalAnswer answer(testmodal::pressOk(&text, &title));
        w->menuOpen_With->actions().first()->trigger();
        // Polled because the failure to start may be reported after trigger() has returned.
        QTRY_COMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY2(text.contains(program), qPrintable(text));

        // "Edit..." opens the editor and starts nothing; an edit rebuilds the menu.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->menuOpen_With->actions().last()->trigger();
        QVERIFY(w->udTableDlg_openWith->isVisible());
        QVERIFY(w->findChildren<QProcess *>().isEmpty());
        // The new row goes in after the selected one, so "Other" is expected behind "Missing",
        // with "Edit..." still last.
        w->udTableDlg_openWith->udTable->selectRow(0);
        insertTableEntry(w->udTableDlg_openWith, {QStringLiteral("Other"), QStringLiteral("/bin/true")});
        QCOMPARE(texts(w->menuOpen_With->actions()), (QStringList{"Missing", "Other", "Edit..."}));
        w->udTableDlg_openWith->hide();

        // An empty list leaves "Edit..." alone.
        w->list_openWith.clear();
        w->reload_actions_openWith();
        QCOMPARE(texts(w->menuOpen_With->actions()), QStringList{"Edit..."});
    }

    // A program added in its table is in the menu at once, and again after a restart.
    void addedProgramSurvivesARestart()
    {
        const QString program = tmp.filePath(QStringLiteral("show-it"));
        {
            // The block ends the QFile's life, so the script is written and closed before its
            // permissions are set.
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
        }
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        auto w = windowtest::startCleanWindow();
        windowfixture::entry(w->menuOpen_With, QStringLiteral("Edit..."))->trigger();
        insertTableEntry(w->udTableDlg_openWith, {QStringLiteral("Show it"), program});
        QCOMPARE(texts(w->menuOpen_With->actions()), (QStringList{"Show it", "Edit..."}));
        w->udTableDlg_openWith->pushButton_close->click();

        // The old window is moved into restart() and a new one comes back, so no pointer taken
        // from the first window may be used after this line. What the menu shows now can come only
        // from stored settings.
        w = restart(std::move(w));
        QCOMPARE(texts(w->menuOpen_With->actions()), (QStringList{"Show it", "Edit..."}));
        QCOMPARE(windowfixture::entry(w->menuOpen_With, QStringLiteral("Show it"))->data().toString(), program);
        // The editor opens on the stored list.
        windowfixture::entry(w->menuOpen_With, QStringLiteral("Edit..."))->trigger();
        QCOMPARE(w->udTableDlg_openWith->udTable->rowCount(), 1);
        // Column 0 is the name and column 1 the program's path, the order in which the entry was
        // inserted above.
        QCOMPARE(w->udTableDlg_openWith->udTable->item(0, 1)->text(), program);
        w->udTableDlg_openWith->pushButton_close->click();
    }

    void zoomListTexts()
    {
        auto w = startWindow();
        QStringList expected;
        for (int n : {2,   5,   10,  20,  25,   30,   40,   50,   75,   100,  110,  125,  150,  175,  200,
                      300, 400, 500, 750, 1000, 1100, 1250, 1500, 1750, 2000, 3000, 4000, 5000, 7500, 10000})
            expected << QStringLiteral("%1 %").arg(n);
        QStringList shown;
        for (int i = 0; i < w->comboBox_zoomTo->count(); ++i)
            shown << w->comboBox_zoomTo->itemText(i);
        QCOMPARE(shown, expected);
        QVERIFY(w->comboBox_zoomTo->isEditable());
        // The limit of 35 lies above the 30 entries, so it does not cut the list short.
        QCOMPARE(w->comboBox_zoomTo->maxVisibleItems(), 35);
    }

    void rotateButtonLatch_data()
    {
        // "latched" is the checked state before the press, and "signals_" the number of pressed2
        // signals expected, with an underscore because "signals" is a Qt macro. In the four rows
        // the signal comes only from an unlatched button, while the state afterwards follows
        // "held" alone: a short press releases a latched button without a signal, and a long one
        // keeps it down.
        QTest::addColumn<bool>("latched");
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("signals_");
        QTest::addColumn<bool>("after");
        QTest::newRow("released, short press") << false << false << 1 << false;
        QTest::newRow("released, held") << false << true << 1 << true;
        QTest::newRow("latched, short press") << true << false << 0 << false;
        QTest::newRow("latched, held") << true << true << 0 << true;
    }

    void rotateButtonLatch()
    {
        QFETCH(bool, latched);
        QFETCH(bool, held);
        QFETCH(int, signals_);
        QFETCH(bool, after);
        TimerDownButton button;
        button.resize(24, 24);
        button.show();
        button.setChecked(latched);
        // Connected after setChecked(), so only signals from the press and release are counted.
        QSignalSpy pressed(&button, &TimerDownButton::pressed2);
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.holdTimer.isActive());
        QVERIFY(button.holdTimer.remainingTime() > 0);
        QCOMPARE(button.holdTimer.interval(), 1000);
        // A held press is one whose second has run out; stopping the timer stands for that.
        if (held)
            button.holdTimer.stop();
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(pressed.count(), signals_);
        QCOMPARE(button.isChecked(), after);
    }

    void ratingKeyWorksAnywhereInTheWindow()
    {
        auto w = startWindow();
        // The group starts with the entry for 0, so the index equals the rating.
        QAction *three = w->actionGroup_rating->actions().at(3);
        QCOMPARE(three->shortcut(), QKeySequence(QStringLiteral("Alt+3")));
        // A QAction's shortcut works only through a widget it has been added to. Being among the
        // window's own actions lets the key act without a menu being open.
        QVERIFY(w->actions().contains(three));
        QCOMPARE(three->data().toString(), QStringLiteral("3"));
    }
};

// The .moc include below must stay after the class: with Q_OBJECT used in a .cpp file, moc's
// output needs the full class definition in the same translation unit.
VEMLARIX_TEST_MAIN(TestMainWindowMenus)
#include "tst_mainwindow_menus.moc"
