/*
 * Drives the overwrite question for files and folders and the name helpers in pastenames, with no
 * main window involved. The first slot fills src and dst once for the whole run, and the names put
 * there decide which numbered suggestions come out, so one more file in dst can change expected
 * results elsewhere. A dialog gets a source path, a target path, the shared record store and a
 * string for the chosen name; a case then presses a button and reads result_code and that string.
 * The last case needs no dialog: it passes an in-memory list of taken names to pastenames.
 */
#include "testsupport.h"

#include "fileopsfixtures.h"

#include "fileops/overwritedlg.h"
#include "fileops/pastenames.h"
#include "store/lji_manager.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace fixtures;

class TestOverwriteDlg : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir temp;
    Lji_manager store;

    QString path(const QString &rel) const { return temp.path() + QLatin1Char('/') + rel; }

    // The rename button is looked up by its label, because the cases have no standard button code
    // for it as they do for Yes, No and Cancel. The text must match exactly, the mnemonic's
    // ampersand included; otherwise the result is null.
    QPushButton *renameButton(OverwriteDlg &dialog)
    {
        for (QAbstractButton *b : dialog.buttonBox->buttons())
            if (b->text() == QLatin1String("&Rename"))
                return qobject_cast<QPushButton *>(b);
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(temp.isValid());
        QVERIFY(QDir().mkpath(path("src")) && QDir().mkpath(path("dst")));
        // The two pictures differ in size and neither is square, so a quarter turn shows in the
        // numbers (40 x 20 becomes 20 x 40) and the source cannot be mistaken for the target.
        QVERIFY(!testsupport::writePicture(path("src"), "IMG_5.jpg", QSize(40, 20), "JPG").isEmpty());
        QVERIFY(!testsupport::writePicture(path("dst"), "IMG_5.jpg", QSize(30, 10), "JPG").isEmpty());
        // Takes the first number: with IMG_5.jpg and IMG_5_1.jpg both in dst, the next free name
        // is IMG_5_2.jpg, which the answer and suggestion cases expect.
        QVERIFY(writeFile(path("dst/IMG_5_1.jpg"), "x"));
        // Serves two cases: its two dots test where the number is inserted, and its single byte of
        // content makes it a file that cannot be read as a picture.
        QVERIFY(writeFile(path("dst/trip.2019.jpg"), "x"));
        QVERIFY(QDir().mkpath(path("src/album")));
        // Three taken folder names push the suggestion for album on to album_3.
        for (const char *name : {"dst/album", "dst/album_1", "dst/album_2"})
            QVERIFY(QDir().mkpath(path(name)));
    }

    void answer_codes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("rest");
        QTest::addColumn<int>("code");
        QTest::newRow("yes") << "yes" << false << 0;
        QTest::newRow("no") << "no" << false << 1;
        QTest::newRow("rename") << "rename" << false << 2;
        // Ticking the box adds 3 to the plain answer: yes goes from 0 to 3, no from 1 to 4, rename
        // from 2 to 5. Cancelling gives 6 whatever the box says, which the close row checks with
        // the box ticked.
        QTest::newRow("yes to the rest") << "yes" << true << 3;
        QTest::newRow("no to the rest") << "no" << true << 4;
        QTest::newRow("rename the rest") << "rename" << true << 5;
        QTest::newRow("cancel") << "cancel" << false << 6;
        QTest::newRow("escape") << "escape" << false << 6;
        QTest::newRow("close") << "close" << true << 6;
    }

    void answer_codes()
    {
        QFETCH(QString, button);
        QFETCH(bool, rest);
        QFETCH(int, code);
        // A marker value, so that an answer that writes to the string without being asked to is
        // noticed.
        QString typed = QStringLiteral("untouched");
        OverwriteFileDlg dialog(path("src/IMG_5.jpg"), path("dst/IMG_5.jpg"), &store, &typed);
        dialog.checkBox_applyToRest->setChecked(rest);
        dialog.show();
        if (button == "yes")
            dialog.buttonBox->button(QDialogButtonBox::Yes)->click();
        else if (button == "no")
            dialog.buttonBox->button(QDialogButtonBox::No)->click();
        else if (button == "rename")
            renameButton(dialog)->click();
        else if (button == "cancel")
            dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        else if (button == "escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        QCOMPARE(dialog.result_code, code);
        QVERIFY(!dialog.isVisible());
        // Only the plain rename hands a name over, here the unedited suggestion. Renaming the rest
        // (code 5) must leave the caller's string as it was.
        QCOMPARE(typed, code == 2 ? QStringLiteral("IMG_5_2.jpg") : QStringLiteral("untouched"));
    }

    void suggested_names_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<QString>("selected");
        QTest::newRow("folder") << true << "dst/album"
                                << "album_3"
                                << "album_3";
        QTest::newRow("file keeps its whole base") << false << "dst/IMG_5.jpg"
                                                   << "IMG_5_2.jpg"
                                                   << "IMG_5_2";
        // The number goes before the first dot: trip.2019.jpg splits into trip and 2019.jpg,
        // giving trip_1.2019.jpg. Only trip_1 is selected, so typing replaces the base and keeps
        // the suffix.
        QTest::newRow("complete suffix") << false << "dst/trip.2019.jpg"
                                         << "trip_1.2019.jpg"
                                         << "trip_1";
    }

    void suggested_names()
    {
        QFETCH(bool, folder);
        QFETCH(QString, target);
        QFETCH(QString, suggestion);
        QFETCH(QString, selected);
        QString typed;
        std::unique_ptr<OverwriteDlg> dialog;
        if (folder)
            dialog = std::make_unique<OverwriteDirDlg>(path("src/album"), path(target), &store, &typed);
        else
            dialog = std::make_unique<OverwriteFileDlg>(path("src/IMG_5.jpg"), path(target), &store, &typed);
        QCOMPARE(dialog->lineEdit_newName->text(), suggestion);
        QCOMPARE(dialog->lineEdit_newName->selectedText(), selected);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Do you want to overwrite?"));
    }

    void typed_names_are_cleaned_or_refused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result"); // empty: refused
        QTest::newRow("plain") << "holiday.jpg"
                               << "holiday.jpg";
        // Ten characters are replaced, one underscore for each, while the leading dots stay. With
        // no slash left, the result is a single name inside the target folder and cannot climb out
        // of it.
        QTest::newRow("slashes and marks") << "../a/b\\c:d*e?f\"g<h>i|j.jpg"
                                           << ".._a_b_c_d_e_f_g_h_i_j.jpg";
        QTest::newRow("empty") << ""
                               << "";
        // A single dot names the folder itself and two dots its parent, so neither can be the name
        // of a file and both are refused like an empty one.
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
    }

    void typed_names_are_cleaned_or_refused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QString name = QStringLiteral("before");
        OverwriteFileDlg dialog(path("src/IMG_5.jpg"), path("dst/IMG_5.jpg"), &store, &name);
        dialog.show();
        dialog.lineEdit_newName->setText(typed);
        renameButton(dialog)->click();
        if (result.isEmpty()) {
            // Refused: the question stays open and says so.
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.label_refused->isHidden());
            QCOMPARE(name, QStringLiteral("before"));
            // A refusal must not leave the dialog stuck: another answer still closes it with its
            // usual code.
            dialog.buttonBox->button(QDialogButtonBox::No)->click();
            QCOMPARE(dialog.result_code, 1);
        } else {
            QCOMPARE(dialog.result_code, 2);
            QCOMPARE(name, result);
        }
    }

    // Both pictures are read and turned as their records say before the question shows.
    void pictures_are_shown_turned_by_their_records()
    {
        // The store is shared by the whole class, so this callback stays in place for the cases
        // that run later.
        store.saveShowInfo_on = [] { return true; };
        JpgInfo turned = JpgInfo::newEntry(QStringLiteral("IMG_5.jpg"), false);
        turned.rotation = 90;
        QList<JpgInfo> list{turned};
        // The record has to be on disk before the dialog is built, since the checks read the
        // turned sizes straight after construction. The target gets no record and so keeps its 30
        // x 10.
        QVERIFY(store.save_list_jpginfo(path("src"), list, true, QStringLiteral("IMG_5.jpg")));
        QString typed;
        OverwriteFileDlg dialog(path("src/IMG_5.jpg"), path("dst/IMG_5.jpg"), &store, &typed);
        QCOMPARE(dialog.image_size[0], QSize(20, 40));
        QCOMPARE(dialog.image_size[1], QSize(30, 10));
        QCOMPARE(dialog.image[0].size(), QSize(20, 40));
        QCOMPARE(dialog.pictures[0]->image().size(), QSize(20, 40));
        QCOMPARE(dialog.pictures[1]->image().size(), QSize(30, 10));
        const QLabel *info = dialog.groupBox_info[0]->findChild<QLabel *>();
        QVERIFY(info);
        QVERIFY(info->text().startsWith(QStringLiteral("From: IMG_5.jpg\n20 X 40\n")));
        QVERIFY(dialog.groupBox_info[1]->findChild<QLabel *>()->text().startsWith(
            QStringLiteral("To: IMG_5.jpg")));
        QVERIFY(dialog.pictures[0]->toolTip().contains(QStringLiteral("<b>IMG_5.jpg</b>")));
        // Takes the record away again, so that later dialogs on src/IMG_5.jpg do not find it
        // turned.
        QFile::remove(store.lji_path(path("src")));
    }

    // A target that is no picture does not stop the question: its size is reported as -1 by -1,
    // its image is null, and the source beside it is unaffected.
    void unreadable_picture_shows_minus_one()
    {
        QString typed;
        OverwriteFileDlg dialog(path("src/IMG_5.jpg"), path("dst/trip.2019.jpg"), &store, &typed);
        QCOMPARE(dialog.image_size[1], QSize(-1, -1));
        QVERIFY(dialog.image[1].isNull());
        QVERIFY(dialog.groupBox_info[1]->findChild<QLabel *>()->text().contains(QStringLiteral("-1 X -1")));
    }

    void own_folder_and_numbered_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("numbered");
        // The two schemes differ when a name already ends in a number. The own-folder name drops
        // that number and counts afresh, so IMG_0001 becomes IMG_1; the numbered name keeps the
        // whole base and appends, giving IMG_0001_1.
        QTest::newRow("IMG_0001") << "IMG_0001.jpg" << QStringList{"IMG_0001.jpg"} << "IMG_1.jpg"
                                  << "IMG_0001_1.jpg";
        QTest::newRow("IMG_1 taken") << "IMG_0001.jpg"
                                     << QStringList{"IMG_0001.jpg", "IMG_1.jpg", "IMG_0001_1.jpg"}
                                     << "IMG_2.jpg"
                                     << "IMG_0001_2.jpg";
        // Here the own-folder scheme counts from the base photo: photo_1.jpg is taken, so
        // photo_2.jpg follows. The other scheme treats photo_1 as the base and gives
        // photo_1_1.jpg.
        QTest::newRow("photo_1") << "photo_1.jpg" << QStringList{"photo_1.jpg"} << "photo_2.jpg"
                                 << "photo_1_1.jpg";
        QTest::newRow("complete suffix") << "trip.2019.jpg" << QStringList{} << "trip_1.2019.jpg"
                                         << "trip_1.2019.jpg";
        QTest::newRow("no suffix") << "README" << QStringList{} << "README_1"
                                   << "README_1";
    }

    void own_folder_and_numbered_names()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, own);
        QFETCH(QString, numbered);
        auto isTaken = [&](const QString &c) { return taken.contains(c); };
        // firstFree takes a maker of candidate names and a test for taken ones, and counts up
        // until a candidate is free. With IMG_1.jpg taken, it moves on to IMG_2.jpg.
        QCOMPARE(
            pastenames::firstFree([&](int n) { return pastenames::ownFolderFileName(name, n); }, isTaken),
            own);
        QCOMPARE(pastenames::firstFree([&](int n) { return pastenames::numberedFileName(name, n); }, isTaken),
                 numbered);
    }
};

// A class with Q_OBJECT defined in a source file needs its generated moc code included at the end
// of that same file.
VEMLARIX_TEST_MAIN(TestOverwriteDlg)
#include "tst_overwritedlg.moc"
