/*
 * Drives a real MainWindow through its tag, category, rating and filter commands and checks what
 * becomes of the records. Tests that need files build a folder with given marks, open it in a
 * fresh window and fire menu entries, which they find by data value. Results are read from the
 * window's own records, from the list stored on disk and from the rows shown or selected, and some
 * tests restart the window to see that marks last. A category list containing the id 0 means the
 * file is tagged, so tags and categories share one ordered list. The category entries are built
 * when their menu is about to show, so tests emit aboutToShow before looking one up.
 */
#include "windowfixture.h"

#include "browse/customitemdelegate.h"
#include "browse/iconview.h"
#include "modalanswers.h"
#include "store/categories.h"

#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>

using namespace windowfixture;

// Lets lists of ids travel as columns of the data tables, since addColumn and QFETCH work with
// types known to Qt's meta-type system. The macro has to stand at global scope, so it cannot move
// into the namespace below.
Q_DECLARE_METATYPE(QList<qint16>)

namespace {

// Returns the first action whose data equals the given value, or null when there is none. Category
// entries are looked up by an int id, rating and tag entries by a string such as "3" or "unset".
QAction *entryWithData(const QList<QAction *> &actions, const QVariant &data)
{
    for (QAction *a : actions)
        if (a->data() == data)
            return a;
    return nullptr;
}

// Shows `name` in the current viewer by selecting its row.
void showInViewer(MainWindow *w, const QString &name)
{
    // QCOMPARE and QVERIFY return only from the function they stand in. A failure in this helper
    // marks the test as failed, but the calling test still runs on.
    selectNames(w, {name});
    QCOMPARE(windowfixture::shownPicture(w), name);
    QVERIFY(!w->current_viewer->isEmpty());
}

} // namespace

// QTest runs each private slot as a test and calls it once per row of the slot with the same name
// plus _data. The temporary directory belongs to the object, so folders made by one test stay on
// disk until the whole run is over.
class TestMainWindowTags : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        // A failure here keeps the other tests from running, as none could build its folder.
        QVERIFY(tmp.isValid());
        // Windows are closed and started again within one process. Without this, closing the last
        // one would ask the application to quit.
        qApp->setQuitOnLastWindowClosed(false);
    }

    // Runs before each test and before each data row, so none starts from settings that an earlier
    // window left behind.
    void init() { forgetSettings(); }

    // The thumbnail's check box toggles the tag of its own record; the mark survives a restart.
    void checkBoxTogglesTheTag_data()
    {
        QTest::addColumn<QList<qint16>>("before");
        QTest::addColumn<QList<qint16>>("afterOne");
        QTest::addColumn<QList<qint16>>("afterTwo");
        // The first click takes the 0 out and leaves the rest in order. The second appends it, so
        // {3, 0, 5} ends as {3, 5, 0} and not as it began.
        QTest::newRow("tag among categories")
            << QList<qint16>{3, 0, 5} << QList<qint16>{3, 5} << QList<qint16>{3, 5, 0};
        QTest::newRow("untagged") << QList<qint16>{} << QList<qint16>{0} << QList<qint16>{};
        // One click removes one 0, the first it meets: {0, 4, 0} becomes {4, 0}, and only the
        // second click leaves the file untagged.
        QTest::newRow("two tags") << QList<qint16>{0, 4, 0} << QList<qint16>{4, 0} << QList<qint16>{4};
    }

    void checkBoxTogglesTheTag()
    {
        QFETCH(QList<qint16>, before);
        QFETCH(QList<qint16>, afterOne);
        QFETCH(QList<qint16>, afterTwo);
        // b.png is the bystander: its {7} must come through both clicks unchanged, which shows
        // that the index given to the delegate picks the record.
        const QString dir = makeFolder(tmp, {{"a.png", false, before, 0}, {"b.png", false, {7}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        auto *delegate = qobject_cast<CustomItemDelegate *>(w->iconView->itemDelegate());
        QVERIFY(delegate);
        const QModelIndex cell = windowfixture::tableIndex(w, "a.png");
        // Emitting the delegate's signal stands in for a mouse click, so the test doesn't depend
        // on where the check box is painted. The same index serves both clicks.
        emit delegate->checkBoxClicked(cell);
        QCOMPARE(record(w.get(), "a.png").categories, afterOne);
        emit delegate->checkBoxClicked(cell);
        QCOMPARE(record(w.get(), "a.png").categories, afterTwo);
        QCOMPARE(record(w.get(), "b.png").categories, QList<qint16>{7});

        // The old window is handed over and a new one comes back, so pointers taken from the
        // first, such as the delegate, must not be used from here on. The disk is read before the
        // folder is opened again, then the reopened folder must give the same marks.
        w = restart(std::move(w));
        QCOMPARE(stored(dir).value("a.png").categories, afterTwo);
        QVERIFY(windowfixture::openFolder(w, dir));
        QCOMPARE(record(w.get(), "a.png").categories, afterTwo);
    }

    // "Assign Category" acts on the viewer's picture and is written at once.
    void assignCategory_data()
    {
        QTest::addColumn<QList<qint16>>("before");
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<qint16>>("after");
        // Id 0 means "None" in this menu, not the tag: it drops the real categories and leaves a 0
        // in the list alone. So {0, 2, 7} becomes {0}, while {2, 7} in the next row becomes empty.
        QTest::newRow("None keeps the tag") << QList<qint16>{0, 2, 7} << 0 << QList<qint16>{0};
        QTest::newRow("None without tag") << QList<qint16>{2, 7} << 0 << QList<qint16>{};
        // An assigned id works as a toggle: 2 is present in {0, 2, 7}, so choosing it removes it.
        // In the next row 5 is missing from {2} and goes to the end.
        QTest::newRow("chosen again goes") << QList<qint16>{0, 2, 7} << 2 << QList<qint16>{0, 7};
        QTest::newRow("new one appended") << QList<qint16>{2} << 5 << QList<qint16>{2, 5};
    }

    // b.png is in the viewer while a.png is made the table's current row, so a command that
    // followed the table would change the wrong record. NoUpdate moves the current index without
    // touching the selection, which keeps b.png in the viewer.
    void assignCategory()
    {
        QFETCH(QList<qint16>, before);
        QFETCH(int, id);
        QFETCH(QList<qint16>, after);
        const QString dir = makeFolder(tmp, {{"a.png", false, {}, 0}, {"b.png", false, before, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        showInViewer(w.get(), "b.png");
        // The table's current row is another one: the edited record's row is announced.
        w->tableView->selectionModel()->setCurrentIndex(windowfixture::tableIndex(w, "a.png"),
                                                        QItemSelectionModel::NoUpdate);
        emit w->assignCategoryMenu->aboutToShow();
        QAction *entry = entryWithData(w->set_category_actionList, id);
        QVERIFY(entry);
        // Created just before the trigger, so that signals from loading or selecting are not
        // counted and the expected size of 1 belongs to the assignment alone.
        QSignalSpy changed(windowfixture::listModel(w), &QAbstractItemModel::dataChanged);
        entry->trigger();
        QCOMPARE(record(w.get(), "b.png").categories, after);
        QCOMPARE(stored(dir).value("b.png").categories, after);
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top left index. Its row is compared with
        // listRow because the spy sits on the list model, whose rows need not match those of a
        // sorted or filtered table.
        const QModelIndex topLeft = changed.first().at(0).value<QModelIndex>();
        QCOMPARE(topLeft.row(), windowfixture::listRow(w, "b.png"));
        QCOMPARE(topLeft.column(), 5);
    }

    // With no picture loaded the command has no target. "None" would turn {2} into an empty list
    // if it fell back on the table's file, so an unchanged {2} and zero saves prove that it does
    // nothing.
    void emptyViewerAssignsNothing()
    {
        const QString dir = makeFolder(tmp, {{"a.png", false, {2}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        w->tableView->clearSelection();
        w->current_viewer->unload();
        // Counting starts after the folder is open and the viewer is unloaded, so only saves
        // caused by the command could show up.
        SaveCounter counter(w.get());
        emit w->assignCategoryMenu->aboutToShow();
        entryWithData(w->set_category_actionList, 0)->trigger();
        QCOMPARE(record(w.get(), "a.png").categories, QList<qint16>{2});
        QCOMPARE(counter.saves, 0);
    }

    // "Clear" asks once for all selected files; No changes and writes nothing.
    void clearCategoriesAsksOnce_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void clearCategoriesAsksOnce()
    {
        QFETCH(bool, yes);
        // The lists mix tagged and untagged files, and e.png stays out of the selection to show
        // that the command is limited to it.
        const QList<Entry> entries{{"a.png", false, {1, 0}, 0},
                                   {"b.png", false, {2}, 0},
                                   {"c.png", false, {0, 3, 4}, 0},
                                   {"d.png", false, {5}, 0},
                                   {"e.png", false, {6}, 0}};
        const QString dir = makeFolder(tmp, entries);
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        // Writes the list once up front, so that the file exists and has an inode to compare with
        // later.
        QVERIFY(w->save_list_jpginfo_current_dir());
        const quint64 inode = inodeOf(dir + "/.showInfo.lji");
        SaveCounter counter(w.get());
        // The names are given out of table order, so the result cannot depend on the order of
        // selection.
        selectNames(w.get(), {"d.png", "a.png", "c.png", "b.png"});
        emit w->categoryMenu->aboutToShow();
        QAction *clear = entryWithData(w->remove_category_actionList, 0);
        QVERIFY(clear);
        QCOMPARE(clear->text(), QStringLiteral("Clear"));
        // Has to exist before the trigger: the question is modal, and trigger() would not return
        // until somebody answered it.
        ModalAnswers answers({ModalAnswers::button(yes ? QMessageBox::Yes : QMessageBox::No)});
        clear->trigger();
        // Comparing with a list of exactly one text also proves that four selected files lead to a
        // single question.
        QCOMPARE(answers.texts, QStringList{"Do you want to clear categories set on selected files?"});
        QCOMPARE(answers.unexpected, 0);
        // Yes removes the categories but spares the tag: {1, 0} and {0, 3, 4} both become {0},
        // while {2} and {5} become empty. No leaves all four as they were.
        const QList<QList<qint16>> expected =
            yes ? QList<QList<qint16>>{{0}, {}, {0}, {}} : QList<QList<qint16>>{{1, 0}, {2}, {0, 3, 4}, {5}};
        const QStringList names{"a.png", "b.png", "c.png", "d.png"};
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(record(w.get(), names.at(i)).categories, expected.at(i));
            QCOMPARE(stored(dir).value(names.at(i)).categories, expected.at(i));
        }
        QCOMPARE(record(w.get(), "e.png").categories, QList<qint16>{6});
        QCOMPARE(counter.saves, yes ? 1 : 0);
        // A save is expected to put a new file in place of the old one, which changes the inode.
        // The same inode after No shows that the list was not replaced.
        QCOMPARE(inodeOf(dir + "/.showInfo.lji") == inode, !yes);
    }

    void addAndRemoveCategoryOnTheSelection()
    {
        const QString dir = makeFolder(tmp, {{"sub", true, {}, 0},
                                             {"a.png", false, {4}, 0},
                                             {"b.png", false, {}, 0},
                                             {"c.png", false, {4, 2}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        emit w->categoryMenu->aboutToShow();
        QVERIFY(w->categoryAddMenu->isEnabled());
        QVERIFY(w->categorySelectMenu->isEnabled());
        // a.png already has category 4. Adding must leave it at {4}, neither doubled nor toggled
        // off as the viewer's assign entry would do, and the folder gets the category like a file.
        selectNames(w.get(), {"b.png", "sub", "a.png"});
        entryWithData(w->add_category_actionList, 4)->trigger();
        QCOMPARE(record(w.get(), "sub").categories, QList<qint16>{4});
        QCOMPARE(record(w.get(), "a.png").categories, QList<qint16>{4});
        QCOMPARE(record(w.get(), "b.png").categories, QList<qint16>{4});
        QCOMPARE(stored(dir).value("b.png").categories, QList<qint16>{4});

        selectNames(w.get(), {"c.png", "a.png"});
        // No answers are prepared, because removing a single category must not ask. The zero
        // titles below confirm that no dialog appeared, in contrast to "Clear".
        ModalAnswers answers;
        entryWithData(w->remove_category_actionList, 4)->trigger();
        QCOMPARE(answers.titles.size(), 0);
        QCOMPARE(record(w.get(), "a.png").categories, QList<qint16>{});
        QCOMPARE(record(w.get(), "c.png").categories, QList<qint16>{2});
        QCOMPARE(stored(dir).value("c.png").categories, QList<qint16>{2});

        // "Select" picks the rows carrying the id, folders too.
        w->tableView->clearSelection();
        // After the removal above, 4 is left on b.png and sub only. The selection is cleared
        // first, so the rows found come from this command.
        entryWithData(w->select_category_actionList, 4)->trigger();
        QCOMPARE(selectedNames(w.get()), (QStringList{"b.png", "sub"}));
    }

    // Checks that the four lists are built on demand from the category table and follow it
    // afterwards. They share the same ids and differ in the leading entry: "None" for assigning,
    // "Clear" for removing, nothing for adding and selecting.
    void categoryEntriesFollowTheTable()
    {
        auto w = startWindow();
        QVERIFY(!w->category_actions_built);
        // The second argument sets which ids appear and in what order. Id 9 has no name in the
        // first argument, yet it keeps its place and shows up with an empty text, as "=9".
        windowfixture::browsing(w)->setCategories({{7, "Trips"}, {3, "Family"}}, {7, 3, 9});
        emit w->categoryMenu->aboutToShow();
        QVERIFY(w->category_actions_built);
        // Joins text and data into one string, so a single comparison covers name, id and order.
        auto texts = [](const QList<QAction *> &actions) {
            QStringList t;
            for (QAction *a : actions)
                t << a->text() + "=" + a->data().toString();
            return t;
        };
        QCOMPARE(texts(w->set_category_actionList), (QStringList{"None=0", "Trips=7", "Family=3", "=9"}));
        QCOMPARE(texts(w->add_category_actionList), (QStringList{"Trips=7", "Family=3", "=9"}));
        QCOMPARE(texts(w->remove_category_actionList), (QStringList{"Clear=0", "Trips=7", "Family=3", "=9"}));
        QCOMPARE(texts(w->select_category_actionList), (QStringList{"Trips=7", "Family=3", "=9"}));
        QCOMPARE(w->categoryAddMenu->actions(), w->add_category_actionList);
        QCOMPARE(w->assignCategoryMenu->actions(), w->set_category_actionList);
        // "None" is a plain command, while real categories carry a check mark. The group must not
        // be exclusive, since a picture can be in several categories at once.
        QVERIFY(!w->set_category_actionList.first()->isCheckable());
        QVERIFY(w->set_category_actionList.at(1)->isCheckable());
        QVERIFY(!w->actionGroup_category->isExclusive());

        // A change of the names, as the editor makes it, rebuilds the lists from them.
        windowfixture::browsing(w)->setCategories({}, {});
        // No aboutToShow is emitted this time: once the lists have been built, setCategories alone
        // must refresh them. With an empty table only the fixed entries with id 0 remain.
        QCOMPARE(texts(w->set_category_actionList), QStringList{"None=0"});
        QCOMPARE(texts(w->remove_category_actionList), QStringList{"Clear=0"});
        QVERIFY(w->add_category_actionList.isEmpty());
        QVERIFY(w->categorySelectMenu->actions().isEmpty());
    }

    // The table's "Assign Rating" rates every selected row and writes the list once.
    void rateSelectedFiles()
    {
        const QString dir = makeFolder(tmp, {{"sub", true, {}, 0},
                                             {"a.png", false, {}, 1},
                                             {"b.png", false, {}, 0},
                                             {"c.png", false, {}, 5},
                                             {"d.png", false, {}, 2}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        {
            // The counter works on the current window, so the inner block ends its life before
            // restart() replaces that window.
            SaveCounter counter(w.get());
            // The three files start with the ratings 5, 1 and 0 and must all end at 3 with one
            // save. d.png is not selected and keeps its 2.
            selectNames(w.get(), {"c.png", "a.png", "b.png"});
            QAction *three = entryWithData(w->filesRatingMenu->actions(), QStringLiteral("3"));
            QVERIFY(three);
            QVERIFY(!three->isCheckable());
            three->trigger();
            QCOMPARE(counter.saves, 1);
            for (const char *name : {"a.png", "b.png", "c.png"}) {
                QCOMPARE(record(w.get(), name).rating, qint8(3));
                QCOMPARE(stored(dir).value(name).rating, qint8(3));
            }
            QCOMPARE(record(w.get(), "d.png").rating, qint8(2));

            // With nothing selected there is nothing to rate, so the count has to stay at 1.
            w->tableView->clearSelection();
            entryWithData(w->filesRatingMenu->actions(), QStringLiteral("5"))->trigger();
            QCOMPARE(counter.saves, 1);
        }

        w = restart(std::move(w));
        QVERIFY(windowfixture::openFolder(w, dir));
        QCOMPARE(record(w.get(), "b.png").rating, qint8(3));
        QCOMPARE(record(w.get(), "d.png").rating, qint8(2));
    }

    // Alt+3 anywhere in the window rates the viewer's picture.
    void rateFileByShortcut()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "b.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        showInViewer(w.get(), "b.png");
        QAction *three = entryWithData(w->actionGroup_rating->actions(), QStringLiteral("3"));
        QVERIFY(three);
        QCOMPARE(three->shortcut(), QKeySequence(Qt::ALT | Qt::Key_3));
        // A shortcut works through the widgets its action was added to. Adding it to the window
        // itself makes the key work while no menu is open.
        QVERIFY(w->actions().contains(three));
        // Shortcuts are matched in the active window, so the key press must wait for activation or
        // it would have no effect.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_3, Qt::AltModifier);
        QVERIFY(three->isChecked());
        QCOMPARE(record(w.get(), "b.png").rating, qint8(3));
        QCOMPARE(record(w.get(), "a.png").rating, qint8(0));
        QCOMPARE(stored(dir).value("b.png").rating, qint8(3));
    }

    // Names that differ in letter case only are two files, and each keeps its own marks.
    void caseTwinsAreTwoFiles()
    {
        // Needs a file system that tells letter case apart, otherwise the three names would be one
        // file.
        const QString dir = makeFolder(tmp, files({"IMG.PNG", "img.png", "Img.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        auto *delegate = qobject_cast<CustomItemDelegate *>(w->iconView->itemDelegate());
        // Each twin gets a different mark by a different route: the tag on img.png through the
        // grid, rating 4 on Img.png through the table, category 12 on IMG.PNG through the viewer.
        // A lookup that ignored case would put one of them on the wrong record.
        emit delegate->checkBoxClicked(windowfixture::tableIndex(w, "img.png"));

        selectNames(w.get(), {"Img.png"});
        entryWithData(w->filesRatingMenu->actions(), QStringLiteral("4"))->trigger();

        showInViewer(w.get(), "IMG.PNG");
        emit w->assignCategoryMenu->aboutToShow();
        {
            // Works on a copy of the current names and adds id 12 to them. It must go into the
            // order list as well, because that list decides which entries the menus get.
            QHash<int, QString> names = w->categories_hash();
            names.insert(12, "Twelve");
            windowfixture::browsing(w)->setCategories(names, w->categories_hash_keyOrder() + QList<int>{12});
        }
        w->reload_category_actions();
        entryWithData(w->set_category_actionList, 12)->trigger();

        // Checks all three twins together, including the marks each must not have. It runs on the
        // window's records first and on the stored list after the restart.
        const auto check = [](const JpgInfo &upper, const JpgInfo &lower, const JpgInfo &mixed) {
            QCOMPARE(upper.categories, QList<qint16>{12});
            QCOMPARE(upper.rating, qint8(0));
            QCOMPARE(lower.categories, QList<qint16>{0});
            QCOMPARE(lower.rating, qint8(0));
            QCOMPARE(mixed.categories, QList<qint16>{});
            QCOMPARE(mixed.rating, qint8(4));
        };
        check(record(w.get(), "IMG.PNG"), record(w.get(), "img.png"), record(w.get(), "Img.png"));
        w = restart(std::move(w));
        const auto onDisk = stored(dir);
        check(onDisk.value("IMG.PNG"), onDisk.value("img.png"), onDisk.value("Img.png"));
    }

    void tagEntriesOnTheSelection()
    {
        // f1 is a tagged folder and f2 an untagged one. They show that the commands which change
        // tags pass over folders in both directions.
        const QString dir = makeFolder(tmp, {{"f1", true, {0}, 0},
                                             {"f2", true, {}, 0},
                                             {"a.png", false, {}, 0},
                                             {"b.png", false, {0}, 0},
                                             {"c.png", false, {}, 0},
                                             {"d.png", false, {}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        QAction *set = entryWithData(w->actionGroup_tag->actions(), QStringLiteral("set"));
        QAction *unset = entryWithData(w->actionGroup_tag->actions(), QStringLiteral("unset"));
        QAction *tagged = entryWithData(w->actionGroup_tag->actions(), QStringLiteral("tagged"));
        QAction *untagged = entryWithData(w->actionGroup_tag->actions(), QStringLiteral("untagged"));
        QVERIFY(set && unset && tagged && untagged);

        // b.png is tagged already, so Set Tags must leave a single 0 there, while f2 stays without
        // one although it is selected.
        selectNames(w.get(), {"f2", "f1", "a.png", "c.png", "b.png"});
        set->trigger();
        QCOMPARE(record(w.get(), "f2").categories, QList<qint16>{});
        for (const char *name : {"a.png", "b.png", "c.png"})
            QCOMPARE(record(w.get(), name).categories, QList<qint16>{0});

        w->tableView->clearSelection();
        // Only d.png is picked: f2 has no tag either, but this command leaves folders out. Select
        // Tagged does include them, which is why f1 appears in the next check.
        untagged->trigger();
        QCOMPARE(selectedNames(w.get()), QStringList{"d.png"});
        tagged->trigger();
        QCOMPARE(selectedNames(w.get()), (QStringList{"a.png", "b.png", "c.png", "f1"}));

        selectNames(w.get(), {"a.png", "f1"});
        unset->trigger();
        QCOMPARE(record(w.get(), "a.png").categories, QList<qint16>{});
        QCOMPARE(record(w.get(), "f1").categories, QList<qint16>{0});

        // Clear Tags spares the folders' marks; Shift+T is its key.
        QCOMPARE(w->actionClear_Tags->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_T));
        // Only a.png and f1 are selected at this point, yet b.png and c.png lose their tags too:
        // the command covers all files of the folder, whatever the selection.
        w->actionClear_Tags->trigger();
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
            QCOMPARE(record(w.get(), name).categories, QList<qint16>{});
        QCOMPARE(record(w.get(), "f1").categories, QList<qint16>{0});

        w = restart(std::move(w));
        QCOMPARE(stored(dir).value("b.png").categories, QList<qint16>{});
        QCOMPARE(stored(dir).value("f1").categories, QList<qint16>{0});
    }

    // The same action has two targets. With the table focused it flips each selected file, with a
    // viewer focused it flips the shown picture only.
    void invertTagsFollowsTheFocus()
    {
        const QString dir = makeFolder(tmp, {{"sub", true, {}, 0},
                                             {"a.png", false, {0}, 0},
                                             {"b.png", false, {}, 0},
                                             {"c.png", false, {}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        QCOMPARE(w->actionInvert_Tags->shortcut(), QKeySequence(Qt::Key_T));
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        selectNames(w.get(), {"a.png", "b.png", "sub"});
        // A hidden widget cannot take the focus, so the dock is shown and raised first, and the
        // pending events are handled before setFocus().
        w->dock_tableView->show();
        w->dock_tableView->raise();
        QCoreApplication::processEvents();
        w->tableView->setFocus();
        QVERIFY(w->tableView->hasFocus());
        // Each file flips on its own: a.png loses its tag while b.png gains one. The selected
        // folder is left alone.
        QTest::keyClick(w.get(), Qt::Key_T);
        QCOMPARE(record(w.get(), "a.png").categories, QList<qint16>{});
        QCOMPARE(record(w.get(), "b.png").categories, QList<qint16>{0});
        QCOMPARE(record(w.get(), "sub").categories, QList<qint16>{});

        // With a viewer focused only its picture changes, whatever the table has selected.
        showInViewer(w.get(), "c.png");
        // Adds a.png to the selection without clearing it. If the command still followed the
        // table, a.png would go from {} to {0}.
        w->tableView->selectionModel()->select(windowfixture::tableIndex(w, "a.png"),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->current_viewer->setFocus();
        QVERIFY(w->current_viewer->hasFocus());
        w->actionInvert_Tags->trigger();
        QCOMPARE(record(w.get(), "c.png").categories, QList<qint16>{0});
        QCOMPARE(record(w.get(), "a.png").categories, QList<qint16>{});
    }

    // The tag filter narrows table and grid to the tagged rows and keeps the selection.
    void showTaggedOnlyKeepsTheSelection()
    {
        const QString dir = makeFolder(tmp, {{"sub", true, {0}, 0},
                                             {"a.png", false, {0}, 0},
                                             {"b.png", false, {}, 0},
                                             {"c.png", false, {0}, 0},
                                             {"d.png", false, {}, 0}});
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        // Both files are tagged, so their rows survive the filter and the selection can be
        // compared before and after.
        selectNames(w.get(), {"c.png", "a.png"});
        QVERIFY(w->tagMenu->actions().contains(w->actionShow_Tagged_Only));
        w->actionShow_Tagged_Only->trigger();
        QVERIFY(w->actionShow_Tagged_Only->isChecked());
        // The tagged folder stays visible as well. The grid's row count below must agree with
        // these three names.
        QCOMPARE(shownNames(w.get()), (QStringList{"sub", "a.png", "c.png"}));
        QCOMPARE(w->iconView->model()->rowCount(), 3);
        QCOMPARE(selectedNames(w.get()), (QStringList{"a.png", "c.png"}));
        // Filtering empties the viewers even though the rows of the selected files are still
        // there.
        QVERIFY(w->are_viewers_empty());

        // "Unset Filter" (key U) brings every row back.
        QCOMPARE(w->actionUnset_Filter->shortcut(), QKeySequence(Qt::Key_U));
        w->actionUnset_Filter->trigger();
        QVERIFY(!w->actionShow_Tagged_Only->isChecked());
        QCOMPARE(shownNames(w.get()).size(), 5);
        QCOMPARE(selectedNames(w.get()), (QStringList{"a.png", "c.png"}));
        // Looks at the filter itself too, since five visible rows alone would not prove that
        // nothing is left set.
        QVERIFY(w->proxy_filters().isEmpty());

        // Unchecking the entry lifts the filter too.
        w->actionShow_Tagged_Only->trigger();
        QCOMPARE(shownNames(w.get()).size(), 3);
        w->actionShow_Tagged_Only->trigger();
        QCOMPARE(shownNames(w.get()).size(), 5);
    }

    void filterFollowsTheNamesItIsGiven()
    {
        const QString dir = makeFolder(tmp, files({"a.png", "A.png", "b.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, dir));
        // The folder also holds a.png, so getting A.png alone shows that names are matched with
        // their letter case.
        windowfixture::browsing(w)->setFilterNames(QStringList{"A.png"});
        w->filterTable_unCheckTagShow();
        QCOMPARE(shownNames(w.get()), QStringList{"A.png"});
        // A new list of names, as the search dialog gives it while it finds more.
        windowfixture::browsing(w)->setFilterNames({"a.png"});
        // Each call replaces the list given before. The names count as a whole, so a.png is
        // repeated here to stay visible next to b.png.
        windowfixture::browsing(w)->setFilterNames({"a.png", "b.png"});
        w->filterTable();
        QCOMPARE(shownNames(w.get()), (QStringList{"a.png", "b.png"}));
        // An empty list is a filter that matches nothing, not the absence of a filter: no rows
        // remain in table or grid.
        windowfixture::browsing(w)->setFilterNames({});
        w->filterTable();
        QVERIFY(shownNames(w.get()).isEmpty());
        QCOMPARE(w->iconView->model()->rowCount(), 0);
        QVERIFY(w->are_viewers_empty());

        // Another folder lifts it; an empty one keeps it, and its check.
        const QString empty = makeFolder(tmp, {});
        w->actionShow_Tagged_Only->setChecked(true);
        QVERIFY(windowfixture::openFolder(w, empty));
        // The empty folder has no rows to tell a kept filter from a lifted one, so the pattern is
        // read from the table's model directly.
        QCOMPARE(windowfixture::tableModel(w)->filterRegExp().pattern(), QStringLiteral("yes"));
        QVERIFY(w->actionShow_Tagged_Only->isChecked());
        // Opening a folder that has files is what lifts the filter: all three names are back and
        // the check is gone.
        QVERIFY(windowfixture::openFolder(w, dir));
        QCOMPARE(shownNames(w.get()).size(), 3);
        QVERIFY(!w->actionShow_Tagged_Only->isChecked());
    }

    void menusReachTheCommands()
    {
        auto w = startWindow();
        // Table and grid must offer the same submenus. A submenu sits in its parent as its
        // menuAction(), so that is what to look for.
        for (QMenu *menu : {w->fileContextMenu, w->iconContextMenu}) {
            QVERIFY(menu->actions().contains(w->categoryMenu->menuAction()));
            QVERIFY(menu->actions().contains(w->filesRatingMenu->menuAction()));
            QVERIFY(menu->actions().contains(w->tagMenu->menuAction()));
        }
        // The viewers' own menu holds the viewer's category and rating entries.
        QCOMPARE(w->current_viewer->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(w->viewerContextMenu->actions().contains(w->assignCategoryMenu->menuAction()));
        QVERIFY(w->viewerContextMenu->actions().contains(w->ratingMenu->menuAction()));
        QStringList tagTexts;
        // Separators are written as "-", so the comparison fixes the grouping of the menu along
        // with its order.
        for (QAction *a : w->tagMenu->actions())
            tagTexts << (a->isSeparator() ? QStringLiteral("-") : a->text() + "=" + a->data().toString());
        // Invert Tags and Clear Tags carry no data, hence the empty part after "=". They can't be
        // found by data, and other tests reach them through the window's members.
        QCOMPARE(tagTexts, (QStringList{"Show Tagged Only=show", "-", "Select Tagged=tagged",
                                        "Select Untagged=untagged", "-", "Set Tags=set", "Unset Tags=unset",
                                        "-", "Invert Tags=", "Clear Tags="}));
        QStringList ratings;
        for (QAction *a : w->ratingMenu->actions())
            ratings << a->data().toString();
        QCOMPARE(ratings, (QStringList{"0", "1", "2", "3", "4", "5"}));
        // These submenus must be enabled even though this test has opened no folder itself.
        for (QMenu *menu : {w->categoryAddMenu, w->categoryRemoveMenu, w->categorySelectMenu})
            QVERIFY(menu->isEnabled());
    }
};

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT is included by
// hand, and it has to come after the class definition.
VEMLARIX_TEST_MAIN(TestMainWindowTags)
#include "tst_mainwindow_tags.moc"
