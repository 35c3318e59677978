/*
 * Checks that MainWindow's list editors open from their entries, that changes to the favorites
 * reach the menu, Save As and the next start, and that opening a folder backs up its list file
 * when the preference is on. Each case starts its own window after init() has wiped the settings
 * and the data folder. Only the temporary folder is shared, so cases use separate subfolders.
 * Modal dialogs are answered by a ModalAnswers made before the trigger, because the trigger does
 * not return until the dialog is closed.
 */
#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "modalanswers.h"
#include "prefs/preferencedlg.h"
#include "saveas/saveasdialog.h"
#include "store/backuplji.h"
#include "store/categories.h"
#include "store/favorites.h"
#include "store/ljifile.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include <memory>

namespace {

using windowtest::startWindow;

// Answers the next modal dialog by closing it and tells whether it was `dialog`, run modally.
ModalAnswers::Handler expect(QDialog *dialog, bool *seen)
{
    // Keeps the caller's pointer, so the bool must outlive the handler. The dialog is rejected
    // even if it is the wrong one; otherwise the command that opened it would never return, and
    // *seen stays false to report it.
    return [dialog, seen](QWidget *w) {
        *seen = w == dialog && dialog->isModal();
        static_cast<QDialog *>(w)->reject();
    };
}

using Places = QList<QPair<QString, QString>>;

// The entries of the Favorites menu among `paths`, as (path, name) in the menu's order.
Places favoritesMenu(const MainWindow *w, const QStringList &paths)
{
    Places shown;
    // section() from field 1 drops what stands before the first double space and keeps all the
    // rest. An entry without a double space would give an empty name.
    for (const QAction *a : w->menuFavorites->actions())
        if (paths.contains(a->data().toString()))
            shown.append({a->data().toString(), a->text().section(QStringLiteral("  "), 1)});
    return shown;
}

// Column 1 holds the path, which stays the same when an entry is renamed. The row is looked up
// anew before each step, since moving and removing entries shift it; -1 means the path is not
// listed.
int rowOfPath(const Favorites *dialog, const QString &path)
{
    for (int r = 0; r < dialog->tableWidget->rowCount(); ++r)
        if (dialog->tableWidget->item(r, 1)->text() == path)
            return r;
    return -1;
}

} // namespace

// The windows are local to the cases, so each is destroyed when its case ends, while tmp lasts for
// the whole run.
class TestMainWindowLists : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private slots:
    void initTestCase() { QVERIFY(windowtest::preparePictureFolder(tmp)); }

    void init()
    {
        // A window destroyed by the case before quits the application; until an exec() ends,
        // every modal dialog would return at once.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // The quit was queued beforehand, so this loop ends in its first round and takes the
        // pending quit with it.
        QCoreApplication::exec();
        // Runs before each case, so no favorites or preferences carry over from the one before. A
        // restart inside a case still finds what that case stored.
        QFile::remove(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName());
        QDir(MainWindow::dataFolder()).removeRecursively();
    }

    void editorsOpenFromTheirEntries()
    {
        auto w = startWindow();
        QCOMPARE(w->categoryMenu->title(), QStringLiteral("Category"));
        QCOMPARE(w->categoryMenu->actions().last()->text(), QStringLiteral("Edit..."));

        bool categories = false, favorites = false, backups = false;
        // The handlers stand in the order of the three triggers below, one for each dialog.
        ModalAnswers answers({expect(w->categoriesDlg, &categories), expect(w->favoritesDlg, &favorites),
                              expect(w->backupLji, &backups)});
        w->categoryMenu->actions().last()->trigger();
        w->actionEdit_Favorites->trigger();
        // click() only needs the button to be enabled, so the preference dialog does not have to
        // be open.
        w->preferenceDlg->pushButton_restore_lji->click();
        QVERIFY(categories);
        QVERIFY(favorites);
        QVERIFY(backups);
        QCOMPARE(answers.unexpected, 0);
        // Each was refilled from the window's data before it ran.
        QCOMPARE(w->categoriesDlg->tableWidget->rowCount(), w->categories_hash_keyOrder().size());
        QCOMPARE(w->favoritesDlg->tableWidget->rowCount(), w->list_favorites.size());
    }

    void addCurrentFolderToFavorites()
    {
        auto w = startWindow();
        const QString dir = tmp.filePath("trip");
        QVERIFY(QDir().mkpath(dir));
        w->browsing->setFolder(dir);
        // Compared as a difference, so the case does not depend on how many favorites a fresh
        // start has.
        const int before = w->list_favorites.size();
        ModalAnswers answers({ModalAnswers::text("My trip")});
        w->actionAdd_to_Favorites->trigger();
        QCOMPARE(answers.titles, QStringList{"Name"});
        QCOMPARE(w->list_favorites.size(), before + 1);
        QCOMPARE(w->list_favorites.last(), qMakePair(dir, QStringLiteral("My trip")));
    }

    // What the user changes in the favourites editor is what the Favorites menu lists, what Save As
    // offers as places, and what the next start finds.
    void editedFavoritesReachTheMenuSaveAsAndTheNextStart()
    {
        auto w = startWindow();
        QStringList paths;
        for (const char *name : {"fav-a", "fav-b", "fav-c"}) {
            paths << tmp.filePath(name);
            QVERIFY(QDir().mkpath(paths.last()));
        }
        // Only the first folder gets a picture; Save As needs one to be shown later on.
        QVERIFY(
            !testsupport::writePicture(paths.at(0), QStringLiteral("p.png"), QSize(40, 30), "PNG").isEmpty());
        for (int i = 0; i < paths.size(); ++i) {
            QVERIFY(windowfixture::openFolder(w, paths.at(i)));
            // Made anew in each round, so titles holds just this round's dialog. The names come
            // out as F1, F2 and F3.
            ModalAnswers answers({ModalAnswers::text(QStringLiteral("F%1").arg(i + 1))});
            w->actionAdd_to_Favorites->trigger();
            QCOMPARE(answers.titles, QStringList{"Name"});
        }
        QCOMPARE(favoritesMenu(w.get(), paths),
                 (Places{{paths.at(0), "F1"}, {paths.at(1), "F2"}, {paths.at(2), "F3"}}));

        // In the editor the second goes up, the third goes away and the first is renamed.
        {
            // Three answers for three appearances: the editor, the rename prompt, and the editor
            // again once the prompt has closed. The list goes from F1, F2, F3 to F2, F1, F3 by the
            // move, to F2, F1 by the removal and to F2, Alpha by the rename.
            ModalAnswers answers({[&paths](QWidget *m) {
                                      auto *dialog = qobject_cast<Favorites *>(m);
                                      // A dialog of another type is closed instead of left
                                      // waiting; the comparison of titles then fails.
                                      if (!dialog) {
                                          static_cast<QDialog *>(m)->reject();
                                          return;
                                      }
                                      dialog->tableWidget->setCurrentCell(rowOfPath(dialog, paths.at(1)), 0);
                                      dialog->pushButton_up->click();
                                      dialog->tableWidget->setCurrentCell(rowOfPath(dialog, paths.at(2)), 0);
                                      dialog->pushButton_remove->click();
                                      dialog->tableWidget->setCurrentCell(rowOfPath(dialog, paths.at(0)), 0);
                                      // Queued rather than clicked directly: the click opens a
                                      // second modal dialog, and this handler has to return before
                                      // the next answer can serve it.
                                      QTimer::singleShot(0, dialog->pushButton_rename, &QPushButton::click);
                                  },
                                  ModalAnswers::text(QStringLiteral("Alpha")), ModalAnswers::reject()});
            w->actionEdit_Favorites->trigger();
            QCOMPARE(answers.titles,
                     (QStringList{"Edit Favorite Folders", "Rename", "Edit Favorite Folders"}));
        }
        const Places edited{{paths.at(1), "F2"}, {paths.at(0), "Alpha"}};
        QCOMPARE(favoritesMenu(w.get(), paths), edited);

        QVERIFY(windowfixture::openFolder(w, paths.at(0)));
        windowfixture::selectNames(w, {QStringLiteral("p.png")});
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("p.png"));
        Places places;
        {
            // The places are read while the dialog is open. It is then rejected, so nothing is
            // saved.
            ModalAnswers save({[&](QWidget *m) {
                if (auto *dialog = qobject_cast<SaveAsDialog *>(m))
                    for (int i = 0; i < dialog->listWidget->count(); ++i) {
                        const QListWidgetItem *item = dialog->listWidget->item(i);
                        if (paths.contains(item->data(Qt::UserRole).toString()))
                            places.append({item->data(Qt::UserRole).toString(), item->text()});
                    }
                static_cast<QDialog *>(m)->reject();
            }});
            w->actionSave_as->trigger();
            // Shows that the dialog really came up, so a wrong list of places is not simply a
            // dialog that never opened.
            QCOMPARE(save.titles, QStringList{"Save As"});
        }
        QCOMPARE(places, edited);

        // The old window is handed over and w holds the new one; pointers taken from the old
        // window must not be used after this.
        w = windowfixture::restart(std::move(w));
        QCOMPARE(favoritesMenu(w.get(), paths), edited);
    }

    void backupStepBeforeTheFirstRewrite_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("Backup ShowInfo on") << true;
        QTest::newRow("Backup ShowInfo off") << false;
    }

    void backupStepBeforeTheFirstRewrite()
    {
        QFETCH(bool, on);
        auto w = startWindow();
        // Set before the folder is opened, because opening it is the step that makes the backup.
        w->preferenceDlg->checkBox_backupImageInfo->setChecked(on);
        // A folder for each row, so neither finds a list file or backup made by the other.
        const QString dir = tmp.filePath(on ? "with-backup" : "without-backup");
        QVERIFY(QDir().mkpath(dir));
        // An empty file is enough: it only has to exist under the name that the list entry
        // carries.
        QFile pic(dir + "/a.jpg");
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.close();
        JpgInfo e = JpgInfo::newEntry("a.jpg", false);
        e.rating = 5;
        QVERIFY(ljifile::writeFile(dir + "/.showInfo.lji", {e}, "a.jpg"));

        QVERIFY(windowfixture::openFolder(w, dir));
        const QList<JpgInfoObj> list = w->backupLji->find_jpgInfoObj_list(dir);
        // One backup when the preference is on, none when it is off, although both folders hold
        // the same list file.
        QCOMPARE(list.size(), on ? 1 : 0);
        if (on) {
            QCOMPARE(w->backupLji->backupDir(), w->data_dir + QStringLiteral("/backupLji"));
            // The rating of 5 written above must come back from the backup, which shows that it
            // holds the entry and not just a file. The cast is there because QCOMPARE wants both
            // sides to have the same type.
            QCOMPARE(list.first().list_jpginfo.first().rating, qint8(5));
        }
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowLists)
#include "tst_mainwindow_lists.moc"
