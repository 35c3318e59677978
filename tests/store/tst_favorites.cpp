/*
 * Drives the favourites editor the way its owner does: the owner passes in a list, the editor
 * changes its own copy, and each change comes back through a signal that overwrites the owner's
 * list. The tests compare that returned list with the table rows, the current row and the number
 * of edit signals. Folders are created in one temporary directory before the first test, since the
 * shared paths are empty until then. Name prompts, folder choosers and questions are answered from
 * a queue set up before each call.
 */
#include "testsupport.h"

#include "modalanswers.h"
#include "store/browsingcontext.h"
#include "store/favorites.h"

#include <QSignalSpy>
#include <QTableWidget>

namespace {

using List = Favorites::FavoriteList;

QStringList rows(const QTableWidget *t)
{
    // The table shows the name first and the path second, while the list pairs hold the path
    // first. A row therefore reads "A|/path/to/a".
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text() + QLatin1Char('|') + t->item(r, 1)->text();
    return out;
}

} // namespace

class TestFavorites : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    // Empty until initTestCase() fills them, so three() is meaningful only after that.
    QString a, b, c;

    // The editor as the main window holds it: given the window's list and current folder, every
    // change taken back into the list.
    struct Editor
    {
        // The members below are already built when this body runs, including the dialog and the
        // spy. The lambda holds this, so the object must stay at one address. The list is declared
        // before the dialog and so outlives it.
        explicit Editor(const List &favorites = {}, const QString &current = QString()) : list(favorites)
        {
            browsing.setFolder(current);
            dlg.set_favorites(list);
            QObject::connect(&dlg, &Favorites::favorites_changed,
                             [this](const List &changed) { list = changed; });
        }
        List list;
        BrowsingContext browsing;
        Favorites dlg{&browsing};
        // Counts edits separately from favorites_changed, whose handler only copies the list.
        // Giving the editor a list must not count as an edit.
        QSignalSpy edited{&dlg, &Favorites::favorites_edited};
    };

    // Pairs are path first, name second. Three entries are enough to tell first, middle and last
    // apart.
    List three() const { return {{a, "A"}, {b, "B"}, {c, "C"}}; }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Without this, closing the last window, such as an answered prompt, could quit the
        // application in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        // "Photos" and "photos" differ only in case, which pathsAreComparedExactly() relies on.
        for (const char *name : {"a", "b", "c", "Photos", "photos", "new"})
            QVERIFY(QDir(tmp.path()).mkpath(name));
        a = tmp.filePath("a");
        b = tmp.filePath("b");
        c = tmp.filePath("c");
    }

    void addAppendsTheCurrentFolder()
    {
        Editor e(three(), tmp.filePath("Photos"));
        QString proposed;
        ModalAnswers answers({ModalAnswers::text("Trip", &proposed)});
        // The table has not been filled yet at this point, so add() has to work from the list
        // alone.
        QVERIFY(e.dlg.add());
        QCOMPARE(answers.titles, QStringList{"Name"});
        // The prompt starts with the last part of the folder's path; the stored name is what was
        // typed over it.
        QCOMPARE(proposed, QStringLiteral("Photos"));
        QCOMPARE(e.list.last(), qMakePair(tmp.filePath("Photos"), QStringLiteral("Trip")));
        QCOMPARE(e.list.size(), 4);
        QCOMPARE(e.edited.count(), 1);
    }

    // The editor works on the list it was given last: what the owner changed in between is kept.
    void aListGivenAgainReplacesTheCopy()
    {
        Editor e(three(), tmp.filePath("Photos"));
        e.dlg.refresh_table();
        // The first refresh showed three rows. The new list has one, and the table must drop the
        // other two on the next refresh instead of adding to them.
        e.dlg.set_favorites({{c, "C"}});
        e.dlg.refresh_table();
        QCOMPARE(rows(e.dlg.tableWidget), QStringList{QStringLiteral("C|") + c});
        ModalAnswers answers({ModalAnswers::text("Trip")});
        QVERIFY(e.dlg.add());
        // Folder "a" and "b" must not come back: the new entry is appended to the list given last.
        QCOMPARE(e.list, (List{{c, "C"}, {tmp.filePath("Photos"), "Trip"}}));
        QCOMPARE(e.dlg.favorites(), e.list);
        QCOMPARE(rows(e.dlg.tableWidget).size(), 2);
        QCOMPARE(e.edited.count(), 1);
    }

    void addRefuses_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("answer"); // empty: the prompt is cancelled
        QTest::addColumn<int>("prompts");
        // The first two rows are refused before any prompt opens, so zero prompts are expected.
        // The other two get as far as the prompt.
        QTest::newRow("already a favourite") << "b"
                                             << "" << 0;
        QTest::newRow("no current folder") << ""
                                           << "" << 0;
        QTest::newRow("prompt cancelled") << "new"
                                          << "" << 1;
        // The marker only has to be non-empty. It selects the branch that accepts the prompt with
        // an empty text, as opposed to cancelling it.
        QTest::newRow("empty name") << "new"
                                    << "<empty>" << 1;
    }

    void addRefuses()
    {
        QFETCH(QString, current);
        QFETCH(QString, answer);
        QFETCH(int, prompts);
        // An empty column must become an empty folder. Passing it through filePath() would give
        // the temporary directory instead.
        Editor e(three(), current.isEmpty() ? QString() : tmp.filePath(current));
        // An answer is queued even for rows that expect no prompt; the number of recorded titles
        // shows whether it was used.
        ModalAnswers answers({answer.isEmpty() ? ModalAnswers::reject() : ModalAnswers::text(QString())});
        QVERIFY(!e.dlg.add());
        QCOMPARE(answers.titles.size(), prompts);
        QCOMPARE(e.list, three());
        QCOMPARE(e.edited.count(), 0);
    }

    void insertGoesBelowTheCurrentRow_data()
    {
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("at");
        // The position is the current row plus one, so -1 for no current row gives 0, and row 2 of
        // three gives 3, the end of the list.
        QTest::newRow("no current row") << -1 << 0;
        QTest::newRow("second row current") << 1 << 2;
        QTest::newRow("last row current") << 2 << 3;
    }

    void insertGoesBelowTheCurrentRow()
    {
        QFETCH(int, currentRow);
        QFETCH(int, at);
        Editor e(three());
        e.dlg.refresh_table();
        if (currentRow >= 0)
            e.dlg.tableWidget->setCurrentCell(currentRow, 0);
        QString proposed;
        ModalAnswers answers({ModalAnswers::text("New one", &proposed)});
        // A relative path is taken as absolute.
        const QString relative = QDir::current().relativeFilePath(tmp.filePath("new"));
        // The folder is given relative to the working directory, but the list and the table must
        // hold the absolute path, and the proposed name is still the last part, "new".
        QVERIFY(e.dlg.insert_folder(relative));
        QCOMPARE(proposed, QStringLiteral("new"));
        QCOMPARE(e.list.at(at), qMakePair(tmp.filePath("new"), QStringLiteral("New one")));
        QCOMPARE(e.list.size(), 4);
        QCOMPARE(e.dlg.tableWidget->currentRow(), at);
        QCOMPARE(rows(e.dlg.tableWidget).at(at), QStringLiteral("New one|") + tmp.filePath("new"));
        QCOMPARE(e.edited.count(), 1);
    }

    void insertRefuses()
    {
        Editor e(three());
        e.dlg.refresh_table();
        {
            // Each block has its own answers, so the titles recorded in one do not count in the
            // next. Here none is queued: a folder already in the list is refused without a prompt.
            ModalAnswers answers;
            QVERIFY(!e.dlg.insert_folder(b));
            QCOMPARE(answers.titles.size(), 0);
        }
        {
            ModalAnswers answers({ModalAnswers::reject()});
            QVERIFY(!e.dlg.insert_folder(tmp.filePath("new")));
            QCOMPARE(answers.titles, QStringList{"Name"});
        }
        {
            // The folder chooser cancelled.
            e.browsing.setFolder(a);
            ModalAnswers answers({ModalAnswers::reject()});
            QVERIFY(!e.dlg.insert());
            // Exactly one title means that cancelling the chooser ends the operation and no name
            // prompt follows.
            QCOMPARE(answers.titles.size(), 1);
            QVERIFY(answers.titles.first().startsWith(
                QStringLiteral("Choose Favorite Folder.  Current Folder: ")));
        }
        QCOMPARE(e.list, three());
        QCOMPARE(e.edited.count(), 0);
    }

    void pathsAreComparedExactly()
    {
        Editor e({{tmp.filePath("Photos"), "P"}});
        // The second entry gets the same name as the first. Names may repeat; only the path
        // decides whether a folder is already listed.
        ModalAnswers answers({ModalAnswers::text("P")});
        QVERIFY(e.dlg.insert_folder(tmp.filePath("photos")));
        QCOMPARE(e.list.size(), 2);
        QCOMPARE(e.list.at(1).second, QStringLiteral("P"));
    }

    void missingFoldersAreKept()
    {
        // A favourite on a drive that is not plugged in must survive opening the editor.
        const QString gone = tmp.filePath("unplugged/pictures");
        // This path exists but is a plain file, so it tests for a folder and not merely for
        // existence.
        const QString file = tmp.filePath("plain-file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Editor e({{a, "A"}, {gone, "Gone"}, {file, "File"}});
        e.dlg.setupUi();
        e.dlg.refresh_table();
        QCOMPARE(e.list.size(), 3);
        QCOMPARE(e.dlg.tableWidget->rowCount(), 3);
        QCOMPARE(e.edited.count(), 0);

        {
            ModalAnswers answers({ModalAnswers::button(QMessageBox::No)});
            // Answering No leaves all three entries in place and reports that nothing was done.
            QVERIFY(!e.dlg.removeUnexistingClicked());
            QCOMPARE(answers.titles, QStringList{"Remove nonexistent Entries"});
            QCOMPARE(e.list.size(), 3);
        }
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Yes)});
        QVERIFY(e.dlg.removeUnexistingClicked());
        QCOMPARE(e.list, (List{{a, "A"}}));
        QCOMPARE(rows(e.dlg.tableWidget), QStringList{QStringLiteral("A|") + a});
        // The count was 0 before the question was first asked. One confirmed call takes out two
        // entries, the missing folder and the plain file, and the total is 2, not 1.
        QCOMPARE(e.edited.count(), 2);
    }

    void removeAndButtons()
    {
        Editor e(three());
        e.dlg.refresh_table();
        // Filling the table selects nothing, so there is no row to remove yet.
        QVERIFY(!e.dlg.remove());
        QVERIFY(!e.dlg.pushButton_remove->isEnabled());
        e.dlg.tableWidget->selectRow(1);
        QVERIFY(e.dlg.pushButton_remove->isEnabled() && e.dlg.pushButton_rename->isEnabled() &&
                e.dlg.pushButton_up->isEnabled() && e.dlg.pushButton_down->isEnabled());
        QVERIFY(e.dlg.remove());
        QCOMPARE(e.list, (List{{a, "A"}, {c, "C"}}));
        QCOMPARE(e.edited.count(), 1);
        // Two entries are left. The row is selected again each time, and row 0 is valid in both
        // rounds because the remaining entry moves up.
        for (int i = 0; i < 2; ++i) {
            e.dlg.tableWidget->selectRow(0);
            QVERIFY(e.dlg.remove());
        }
        QVERIFY(e.list.isEmpty());
        QCOMPARE(e.dlg.tableWidget->rowCount(), 0);
        // With no rows left, every button that acts on a row must be off, while inserting has to
        // stay possible or an emptied list could not be filled again.
        for (QPushButton *button :
             {e.dlg.pushButton_remove, e.dlg.pushButton_rename, e.dlg.pushButton_up, e.dlg.pushButton_down})
            QVERIFY(!button->isEnabled());
        QVERIFY(e.dlg.pushButton_insert->isEnabled());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("changed");
        QTest::newRow("new name") << "Bee" << true;
        // A name used by another favourite is accepted, so only the empty text is refused.
        QTest::newRow("another favourite's name") << "A" << true;
        QTest::newRow("empty") << "" << false;
    }

    void rename()
    {
        QFETCH(QString, answer);
        QFETCH(bool, changed);
        Editor e(three());
        e.dlg.refresh_table();
        e.dlg.tableWidget->setCurrentCell(1, 0);
        QString proposed;
        ModalAnswers answers({ModalAnswers::text(answer, &proposed)});
        QCOMPARE(e.dlg.rename(), changed);
        QCOMPARE(answers.titles, QStringList{"Rename"});
        QCOMPARE(proposed, QStringLiteral("B"));
        // The path must stay the same in every case; after a refusal the old name "B" stays too.
        QCOMPARE(e.list.at(1), qMakePair(b, changed ? answer : QStringLiteral("B")));
        QCOMPARE(e.list.size(), 3);
        QCOMPARE(e.dlg.tableWidget->currentRow(), 1);
        QCOMPARE(e.edited.count(), changed ? 1 : 0);
    }

    void moves_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("up on first") << 0 << true << QStringList{"A", "B", "C"};
        QTest::newRow("down on last") << 2 << false << QStringList{"A", "B", "C"};
        QTest::newRow("up on last") << 2 << true << QStringList{"A", "C", "B"};
        QTest::newRow("down on first") << 0 << false << QStringList{"B", "A", "C"};
    }

    void moves()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, names);
        Editor e(three());
        e.dlg.refresh_table();
        e.dlg.tableWidget->setCurrentCell(row, 0);
        // Exactly one of the two calls runs. At the ends of the list it must leave the order alone
        // and send no signal.
        up ? e.dlg.up() : e.dlg.down();
        QStringList got;
        for (const auto &f : e.list)
            got << f.second;
        QCOMPARE(got, names);
        const bool moved = names != QStringList{"A", "B", "C"};
        QCOMPARE(e.edited.count(), moved ? 1 : 0);
        // The current row has to follow the favourite that was moved. For "up on last" that is
        // "C", now in row 1; at an end it is the entry that stayed put.
        QCOMPARE(e.dlg.tableWidget->item(e.dlg.tableWidget->currentRow(), 0)->text(), three().at(row).second);
    }
};

VEMLARIX_TEST_MAIN(TestFavorites)
#include "tst_favorites.moc"
