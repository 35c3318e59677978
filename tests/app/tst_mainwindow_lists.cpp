#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "modalanswers.h"
#include "prefs/preferencedlg.h"
#include "store/backuplji.h"
#include "store/categories.h"
#include "store/favorites.h"
#include "store/ljifile.h"

#include <QCheckBox>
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
    return [dialog, seen](QWidget *w) {
        *seen = w == dialog && dialog->isModal();
        static_cast<QDialog *>(w)->reject();
    };
}

} // namespace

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
        QCoreApplication::exec();
        QFile::remove(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName());
        QDir(MainWindow::dataFolder()).removeRecursively();
    }

    void editorsOpenFromTheirEntries()
    {
        auto w = startWindow();
        QCOMPARE(w->categoryMenu->title(), QStringLiteral("Category"));
        QCOMPARE(w->categoryMenu->actions().last()->text(), QStringLiteral("Edit..."));

        bool categories = false, favorites = false, backups = false;
        ModalAnswers answers({expect(w->categoriesDlg, &categories), expect(w->favoritesDlg, &favorites),
                              expect(w->backupLji, &backups)});
        w->categoryMenu->actions().last()->trigger();
        w->actionEdit_Favorites->trigger();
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
        const int before = w->list_favorites.size();
        ModalAnswers answers({ModalAnswers::text("My trip")});
        w->actionAdd_to_Favorites->trigger();
        QCOMPARE(answers.titles, QStringList{"Name"});
        QCOMPARE(w->list_favorites.size(), before + 1);
        QCOMPARE(w->list_favorites.last(), qMakePair(dir, QStringLiteral("My trip")));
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
        w->preferenceDlg->checkBox_backupImageInfo->setChecked(on);
        const QString dir = tmp.filePath(on ? "with-backup" : "without-backup");
        QVERIFY(QDir().mkpath(dir));
        QFile pic(dir + "/a.jpg");
        QVERIFY(pic.open(QIODevice::WriteOnly));
        pic.close();
        JpgInfo e = JpgInfo::newEntry("a.jpg", false);
        e.rating = 5;
        QVERIFY(ljifile::writeFile(dir + "/.showInfo.lji", {e}, "a.jpg"));

        QVERIFY(windowfixture::openFolder(w, dir));
        const QList<JpgInfoObj> list = w->backupLji->find_jpgInfoObj_list(dir);
        QCOMPARE(list.size(), on ? 1 : 0);
        if (on) {
            QCOMPARE(w->backupLji->backupDir(), w->data_dir + QStringLiteral("/backupLji"));
            QCOMPARE(list.first().list_jpginfo.first().rating, qint8(5));
        }
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowLists)
#include "tst_mainwindow_lists.moc"
