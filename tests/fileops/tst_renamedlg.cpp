/*
 * Drives the rename dialog through its widgets and its own methods, then checks the file names on
 * disk, the records of the pictures and the stored settings. A test builds a Folder, a temporary
 * directory with its own browsing context and record store, and hands it to openDialog, which
 * reads the settings before it fills the list. The settings live in one persistent store shared by
 * the whole class, so init empties it before each test. Fixture files hold their first relative
 * name as content, which lets a test tell which file ended up under which name. Where a message
 * box is expected, the object that answers it has to exist before the rename starts.
 */
#include "testsupport.h"

#include "../metadata/modalhelpers.h"
#include "keyboard.h"
#include "killpoints.h"
#include "modalanswers.h"

#include "fileops/renamedlg.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

namespace {

// QSettings cannot be copied, so this return relies on the object being built directly in the
// caller. Separate objects for the same organization and application see each other's values at
// once within a process, so a test can read here what a dialog has just written.
QSettings store()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_rename"));
}

// Reads the template history straight from the store, past the dialog, so that duplicates the
// combo box does not show become visible.
QStringList storedTemplates()
{
    QSettings s = store();
    QStringList list;
    // beginReadArray returns the stored size, or 0 when the array is missing; the list is then
    // empty and calling first() on it would be an error.
    const int n = s.beginReadArray("template/array_list_template_SE");
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        list << s.value("template/list_template_SE").toString();
    }
    s.endArray();
    return list;
}

QStringList comboItems(const QComboBox *c)
{
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// The order of the members matters. The paths are built from tmp, and list and lji refer to
// browsing, so those two sources must come first. Destruction runs the other way: lji goes before
// the context it points to, and the directory is removed last.
struct Folder
{
    QTemporaryDir tmp;
    QString current = tmp.path();
    QStringList filters{"*.jpg", "*.png"};
    QString thumbs = tmp.path() + "/.thumbs";
    QSize box{40, 30};
    BrowsingContext browsing;
    // This is a reference into the browsing context, not a copy. Assigning to f.list in a test
    // therefore replaces the records of the shown folder that the dialog works with.
    QList<JpgInfo> &list = *browsing.records();
    Lji_manager lji{&browsing};

    Folder()
    {
        browsing.setFolder(current);
        browsing.setThumbFolder(thumbs);
        browsing.setThumbBox(box);
        browsing.setNameFilters(filters);
    }
    // Creates missing sub-folders and writes the relative name as the content: make("sub/c.jpg")
    // yields a file that holds "sub/c.jpg" and still does so after a rename. Calling it for an
    // existing name replaces the content.
    QString make(const QString &rel)
    {
        const QString path = current + "/" + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(rel.toUtf8());
        return path;
    }
    bool has(const QString &rel) const { return QFileInfo::exists(current + "/" + rel); }
    // A file that cannot be opened reads as an empty string. Since make writes a non-empty name, a
    // comparison with that name also fails when the file is missing.
    QString read(const QString &rel) const
    {
        QFile f(current + "/" + rel);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// The dialog has no parent, so the returned pointer is its sole owner. It keeps pointers into f,
// so f must be declared before the dialog and outlive it. The settings are read explicitly here,
// which gives the combo box and the option fields their starting values.
std::unique_ptr<RenameDlg> openDialog(Folder &f, const QStringList &names)
{
    auto dlg = std::make_unique<RenameDlg>(nullptr, &f.lji, &f.browsing);
    dlg->readSettings_template();
    dlg->readSettings_find_replace();
    dlg->fileTreeWidget->setItems(names);
    return dlg;
}

// The folder as a fresh start of the program loads it: every picture's rating, by the content
// each fixture file was made with (its first name).
QMap<QString, int> ratingsAfterRestart(const QString &dir, const QStringList &filters)
{
    // An entry whose file cannot be opened is left out. A record that still carries a name no
    // longer on disk thus makes the map differ from the expected one instead of passing unnoticed.
    QMap<QString, int> ratings;
    for (const JpgInfo &e : testsupport::recordsAfterRestart(dir, filters)) {
        QFile f(dir + "/" + e.filename);
        if (f.open(QIODevice::ReadOnly))
            ratings.insert(QString::fromUtf8(f.readAll()), e.rating);
    }
    return ratings;
}

} // namespace

class TestRenameDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and again before every data row, so no row
    // sees templates or options stored by an earlier one.
    void init() { store().clear(); }

    void firstOpening()
    {
        Folder f;
        auto dlg = openDialog(f, {});
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Rename"));
        QCOMPARE(comboItems(dlg->comboBox_template), (QStringList{"$B###", "image####", "$P_$B"}));
        QCOMPARE(dlg->comboBox_template->currentIndex(), 0);
        QCOMPARE(dlg->spinbox_start->value(), 1);
        QCOMPARE(dlg->spinbox_start->maximum(), 99);
        QCOMPARE(dlg->spinbox_step->value(), 1);
        QCOMPARE(dlg->spinbox_step->minimum(), 1);
        QCOMPARE(comboItems(dlg->comboBox_case_ext), (QStringList{"No Change", "UPPER CASE", "lower case"}));
        QVERIFY(dlg->radio_template->isChecked());
        QVERIFY(dlg->radio_keyword->isChecked());
        QVERIFY(!dlg->checkBox_caseSensitive->isChecked());
        // The dialog is not shown in this test, so isVisible() would be false for both pages.
        // isHidden() tells whether the page itself was hidden explicitly.
        QVERIFY(dlg->groupBox_findReplace->isHidden());
        QVERIFY(!dlg->pushButton_remove->isEnabled());
    }

    // Three dialogs run one after the other on the same store: the first is rejected and must
    // leave nothing behind, the second is closed and must store its values, the third reads them
    // back.
    void settingsWrittenOnCloseOnly()
    {
        Folder f;
        {
            auto dlg = openDialog(f, {});
            dlg->spinbox_start->setValue(5);
            dlg->comboBox_case_name->setCurrentIndex(2);
            dlg->radio_regExp->setChecked(true);
            dlg->lineEdit_find0->setText("a+");
            dlg->reject();
        }
        {
            auto dlg = openDialog(f, {});
            // The first dialog had set 5; reading 1 again shows that reject() wrote nothing for
            // it.
            QCOMPARE(dlg->spinbox_start->value(), 1);
            dlg->spinbox_start->setValue(5);
            dlg->spinbox_step->setValue(3);
            dlg->comboBox_case_name->setCurrentIndex(2);
            dlg->comboBox_case_ext->setCurrentIndex(1);
            dlg->radio_regExp->setChecked(true);
            dlg->checkBox_caseSensitive->setChecked(true);
            dlg->lineEdit_find0->setText("a+");
            // The third pair is disabled when the dialog reopens in expression mode, yet its text
            // has to be stored and restored, so that it is there again when the user returns to
            // keywords.
            dlg->lineEdit_replace2->setText("r2");
            dlg->show();
            dlg->close();
        }
        auto dlg = openDialog(f, {});
        QCOMPARE(dlg->spinbox_start->value(), 5);
        QCOMPARE(dlg->spinbox_step->value(), 3);
        QCOMPARE(dlg->comboBox_case_name->currentIndex(), 2);
        QCOMPARE(dlg->comboBox_case_ext->currentIndex(), 1);
        QVERIFY(dlg->radio_regExp->isChecked());
        QVERIFY(!dlg->radio_keyword->isChecked());
        QVERIFY(dlg->checkBox_caseSensitive->isChecked());
        QCOMPARE(dlg->lineEdit_find0->text(), QStringLiteral("a+"));
        QCOMPARE(dlg->lineEdit_replace2->text(), QStringLiteral("r2"));
        // Expressions use the first pair only.
        QVERIFY(!dlg->lineEdit_find1->isEnabled());
        QVERIFY(!dlg->lineEdit_replace2->isEnabled());
        QVERIFY(dlg->lineEdit_find0->isEnabled());
        // The method is not stored.
        QVERIFY(dlg->radio_template->isChecked());
        // Reading the raw key fixes the place in the store as well as the value: renaming the key
        // in the dialog would pass the checks above but lose the settings users already have.
        QCOMPARE(store().value("template/spinbox_start_SE").toInt(), 5);
    }

    void historyKeepsThirtyAndDuplicates()
    {
        Folder f;
        {
            auto dlg = openDialog(f, {});
            // The 31 entries go in front of the three default templates, so the list has 34
            // entries from t30 down to t0 and then the defaults. Storing cuts it to the first 30,
            // which ends at t1 and drops t0 and the defaults.
            for (int i = 0; i < 31; ++i)
                dlg->list_template.prepend(QStringLiteral("t%1").arg(i));
            dlg->show();
            dlg->close();
        }
        const QStringList stored = storedTemplates();
        QCOMPARE(stored.size(), 30);
        QCOMPARE(stored.first(), QStringLiteral("t30"));
        QCOMPARE(stored.last(), QStringLiteral("t1"));

        // Emptying the store brings the three default templates back for the second half, which
        // would otherwise start from the thirty entries above.
        store().clear();
        Folder g;
        g.make("a.jpg");
        auto dlg = openDialog(g, {"a.jpg"});
        dlg->comboBox_template->setCurrentText("image####");
        dlg->rename();
        // The template used is put in front without removing its older twin, so the store holds
        // four entries. The combo box filled from them below keeps the first of two equal texts
        // and shows three.
        QCOMPARE(storedTemplates(), (QStringList{"image####", "$B###", "image####", "$P_$B"}));
        auto again = openDialog(g, {});
        QCOMPARE(comboItems(again->comboBox_template), (QStringList{"image####", "$B###", "$P_$B"}));
    }

    void switchingMethodKeepsTheRestInPlace_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("to Find/Replace") << QStringList{"Find/Replace"};
        QTest::newRow("and back to Template") << QStringList{"Find/Replace", "Template"};
    }

    // The option pages take turns in one place: the list above them and the buttons below stay
    // where they are when the user picks the other method.
    void switchingMethodKeepsTheRestInPlace()
    {
        QFETCH(QStringList, clicks);
        Folder f;
        auto dlg = openDialog(f, {f.make("a.jpg"), f.make("b.jpg")});
        dlg->show();
        // Widgets get their final geometry when the window is laid out for showing. Rectangles
        // taken earlier would be placeholders and the comparison would mean nothing.
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        const QList<QWidget *> around{dlg->fileTreeWidget,   dlg->radio_template,     dlg->radio_findReplace,
                                      dlg->pushButton_reset, dlg->pushButton_preview, dlg->pushButton_rename};
        // Positions are mapped to the dialog's own coordinates. Widgets nested in different
        // containers can then be compared alike, and a move of the whole window by the window
        // manager does not count.
        auto places = [&] {
            QList<QRect> rects;
            for (QWidget *w : around)
                rects << QRect(w->mapTo(dlg.get(), QPoint(0, 0)), w->size());
            return rects;
        };
        // Taken once, before the first click. In the row that goes back to Template the widgets
        // must therefore end where they were at the start, not just where the previous page had
        // them.
        const QList<QRect> before = places();
        QRadioButton *last = nullptr;
        for (const QString &text : clicks) {
            last = text == "Template" ? dlg->radio_template : dlg->radio_findReplace;
            QTest::mouseClick(last, Qt::LeftButton);
        }
        // Every row holds at least one click, so last is set here. It decides which page must be
        // on screen after the whole sequence.
        QGroupBox *page = last == dlg->radio_template ? dlg->groupBox_template : dlg->groupBox_findReplace;
        QTRY_VERIFY(page->isVisible());
        // Let the dialog lay itself out for the page now shown.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!page->geometry().isEmpty());
        const QList<QRect> after = places();
        for (int i = 0; i < around.size(); ++i) {
            const QRect a = before.at(i), b = after.at(i);
            QString moved;
            // The QDebug object is a temporary that writes its text out when it is destroyed at
            // the end of this statement, so moved is complete when the check below uses it.
            QDebug(&moved) << around.at(i)->metaObject()->className() << a << "became" << b;
            // Left, top, width and height are compared one by one, so a list that stays in its
            // corner but shrinks fails too. One pixel of rounding in the layout is tolerated.
            QVERIFY2(qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 &&
                         qAbs(a.width() - b.width()) <= 1 && qAbs(a.height() - b.height()) <= 1,
                     qPrintable(moved));
        }
    }

    void resetRestoresTheShownPage()
    {
        Folder f;
        auto dlg = openDialog(f, {});
        // The entry goes into the history list only; the combo box does not know it until the
        // reset fills the box again.
        dlg->list_template.prepend("mine#");
        dlg->spinbox_start->setValue(9);
        dlg->comboBox_case_ext->setCurrentIndex(2);
        dlg->resetSettings();
        // A reset puts the options back to their defaults but keeps the history: the user's own
        // template stays in front of the three defaults and becomes the current one.
        QCOMPARE(comboItems(dlg->comboBox_template), (QStringList{"mine#", "$B###", "image####", "$P_$B"}));
        QCOMPARE(dlg->comboBox_template->currentIndex(), 0);
        QCOMPARE(dlg->spinbox_start->value(), 1);
        QCOMPARE(dlg->comboBox_case_ext->currentIndex(), 0);

        dlg->radio_findReplace->click();
        QVERIFY(!dlg->groupBox_findReplace->isHidden());
        QVERIFY(dlg->groupBox_template->isHidden());
        dlg->radio_regExp->click();
        QVERIFY(!dlg->lineEdit_find2->isEnabled());
        dlg->lineEdit_find1->setText("x");
        dlg->checkBox_caseSensitive->setChecked(true);
        // The first half called resetSettings() directly; here the button does it while
        // Find/Replace is the shown page. Going back to keywords must also enable the fields of
        // the later pairs again.
        dlg->pushButton_reset->click();
        QVERIFY(dlg->radio_keyword->isChecked());
        QVERIFY(!dlg->checkBox_caseSensitive->isChecked());
        QVERIFY(dlg->lineEdit_find1->text().isEmpty());
        QVERIFY(dlg->lineEdit_find2->isEnabled());
    }

    void returnInAFieldRenamesNothing_data()
    {
        QTest::addColumn<bool>("findReplace");
        QTest::newRow("template") << false;
        QTest::newRow("find and replace") << true;
    }

    // Return confirms what was typed in a field; only the Rename button renames.
    void returnInAFieldRenamesNothing()
    {
        QFETCH(bool, findReplace);
        Folder f;
        f.make("a.jpg");
        f.make("b.jpg");
        // Hidden files are listed too, so a dot file written by a pass that had begun would be
        // noticed even if both pictures kept their names.
        const QStringList before = QDir(f.current).entryList(QDir::Files | QDir::Hidden);
        auto dlg = openDialog(f, {"a.jpg", "b.jpg"});
        // Created before the dialog is shown, so that a window raised by any of the key presses is
        // recorded in titles.
        ModalAnswers answers;
        dlg->show();
        QApplication::setActiveWindow(dlg.get());
        // A widget gets the keyboard focus only in the active window; without this wait the focus
        // checks below could time out.
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        if (findReplace) {
            QTest::mouseClick(dlg->radio_findReplace, Qt::LeftButton);
            QTRY_VERIFY(dlg->groupBox_findReplace->isVisible());
            dlg->lineEdit_find0->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), dlg->lineEdit_find0);
            QTest::keyClicks(dlg->lineEdit_find0, QStringLiteral("a"));
            dlg->lineEdit_replace0->setText(QStringLiteral("z"));
        } else {
            dlg->comboBox_template->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), dlg->comboBox_template);
            // The box already shows a template. Selecting it makes the typed text replace it, and
            // otherwise "new##" would be added to the old text.
            dlg->comboBox_template->lineEdit()->selectAll();
            QTest::keyClicks(dlg->comboBox_template, QStringLiteral("new##"));
            QCOMPARE(dlg->comboBox_template->currentText(), QStringLiteral("new##"));
        }
        // Describes everything that went wrong since the dialog opened, or returns an empty string
        // if nothing did. It captures by reference, so each call looks at the present state of the
        // dialog, the folder and the recorded windows.
        auto problem = [&] {
            QStringList wrong;
            if (!dlg->isVisible())
                wrong << QStringLiteral("the dialog closed");
            if (QDir(f.current).entryList(QDir::Files | QDir::Hidden) != before)
                wrong << QStringLiteral("files were renamed");
            if (!answers.titles.isEmpty())
                wrong << QStringLiteral("a window came up: ") + answers.titles.join(QStringLiteral(", "));
            return wrong.join(QStringLiteral(", "));
        };
        const QStringList problems = testkeys::returnInEachField(dlg.get(), problem);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        QTest::mouseClick(dlg->pushButton_rename, Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        // Unlike the listing taken before, this one leaves hidden files out, so that just the
        // pictures are compared after a real pass.
        const QStringList after = QDir(f.current).entryList(QDir::Files);
        // With find and replace, "a" becomes "z" and b.jpg has no match. With the template,
        // "new##" starts at 1 and pads to two digits, giving new01.jpg and new02.jpg.
        QCOMPARE(after, findReplace ? QStringList({"b.jpg", "z.jpg"}) : QStringList({"new01.jpg", "new02.jpg"}));
    }

    void previewChangesNothingOnDisk()
    {
        Folder f;
        f.make("a.jpg");
        f.make("b.png");
        auto dlg = openDialog(f, {"a.jpg", "b.png"});
        dlg->comboBox_template->setCurrentText("image####");
        dlg->pushButton_preview->click();
        QTreeWidget *tree = dlg->fileTreeWidget;
        QVERIFY(!tree->isColumnHidden(FileTreeWidget::NewNameColumn));
        QCOMPARE(tree->topLevelItemCount(), 2);
        // The number runs on through files of different types, and each file keeps its own suffix:
        // the second file is image0002.png, not image0001.png.
        QCOMPARE(tree->topLevelItem(0)->text(FileTreeWidget::NewNameColumn), QStringLiteral("image0001.jpg"));
        QCOMPARE(tree->topLevelItem(1)->text(FileTreeWidget::NewNameColumn), QStringLiteral("image0002.png"));
        QVERIFY(f.has("a.jpg") && f.has("b.png") && !f.has("image0001.jpg"));
    }

    // The list mixes a folder with a picture. The folder stands for the pictures in it, so c.jpg
    // in sub is renamed, while keep.jpg is not listed and must stay.
    void renamePassWithFolderAndRecords()
    {
        Folder f;
        f.make("a.jpg");
        f.make("keep.jpg");
        f.make("sub/c.jpg");
        f.make("sub/d.jpg");
        JpgInfo rec = JpgInfo::newEntry("c.jpg", false);
        rec.rating = 4;
        QList<JpgInfo> sub{rec, JpgInfo::newEntry("d.jpg", false)};
        // The records of sub go to disk because it is not the shown folder; those of the shown
        // folder are set in memory through f.list just below.
        QVERIFY(f.lji.save_list_jpginfo(f.current + "/sub", sub, false, "c.jpg"));
        f.list = {JpgInfo::newEntry("sub", true), JpgInfo::newEntry("a.jpg", false),
                  JpgInfo::newEntry("keep.jpg", false)};
        f.list[1].rating = 2;

        auto dlg = openDialog(f, {"sub", "a.jpg"});
        dlg->radio_findReplace->click();
        dlg->lineEdit_find0->setText("c");
        dlg->lineEdit_replace0->setText("cc");
        dlg->lineEdit_find1->setText("a");
        dlg->lineEdit_replace1->setText("aa");
        dlg->show();
        dlg->pushButton_rename->click();
        QVERIFY(!dlg->isVisible());
        QVERIFY(f.has("sub/cc.jpg") && f.has("sub/d.jpg") && f.has("aa.jpg") && f.has("keep.jpg"));
        QVERIFY(!f.has("sub/c.jpg") && !f.has("a.jpg"));
        // The content is the name the file was made with, so this proves that cc.jpg is the old
        // c.jpg and not a new file.
        QCOMPARE(f.read("sub/cc.jpg"), QStringLiteral("sub/c.jpg"));
        // Each folder's records follow: the shown folder's list in memory, the other on disk.
        const QList<JpgInfo> stored = f.lji.load_list_jpginfo(f.current + "/sub");
        QCOMPARE(stored.at(0).filename, QStringLiteral("cc.jpg"));
        // QCOMPARE needs the same type on both sides, hence the cast of the rating.
        QCOMPARE(int(stored.at(0).rating), 4);
        QCOMPARE(f.list.at(1).filename, QStringLiteral("aa.jpg"));
        QCOMPARE(int(f.list.at(1).rating), 2);
        // Two, not three: d.jpg was in the folder too, but neither search text occurs in its name,
        // and an unchanged name does not count as renamed.
        QCOMPARE(dlg->renamed.size(), 2);
        QVERIFY(dlg->failed.isEmpty());
    }

    void killedPassLosesNoRecord_data()
    {
        QTest::addColumn<bool>("shownFolder");
        QTest::newRow("the window's folder") << true;
        QTest::newRow("a sub-folder") << false;
    }

    // A kill at any moment of the pass: the next start shows every picture with its record.
    void killedPassLosesNoRecord()
    {
        QFETCH(bool, shownFolder);
        Folder f;
        // The copies of the folder go to a directory of their own, so they cannot turn up among
        // the pictures being renamed.
        QTemporaryDir kills;
        const QString dir = shownFolder ? f.current : f.current + "/sub";
        const QStringList names{"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"};
        QList<JpgInfo> records;
        QMap<QString, int> expected;
        for (int i = 0; i < names.size(); ++i) {
            f.make((shownFolder ? "" : "sub/") + names.at(i));
            JpgInfo e = JpgInfo::newEntry(names.at(i), false);
            // Ratings run from 1 to 5 and differ for each picture, so a record that ends up with
            // the wrong picture is noticed as well as one that is lost.
            e.rating = qint8(i + 1);
            records.append(e);
            expected.insert((shownFolder ? "" : "sub/") + names.at(i), i + 1);
        }
        QList<JpgInfo> copy = records;
        // The records are saved for the shown folder too, because a restart knows nothing but what
        // is on disk. The list in memory is set in addition, from the untouched original.
        QVERIFY(f.lji.save_list_jpginfo(dir, copy, false, "p1.jpg"));
        if (shownFolder)
            f.list = records;

        auto dlg = openDialog(f, shownFolder ? names : QStringList{"sub"});
        dlg->comboBox_template->setEditText("z#");
        dlg->show();
        {
            // The object must exist before the click to see the whole pass. Its block ends before
            // the checks on the real folder, which load that folder as a restart would and are not
            // part of the pass.
            testsupport::KillPoints points(dir, kills.path());
            QTest::mouseClick(dlg->pushButton_rename, Qt::LeftButton);
            // The plan, each of the five renames and the information file written.
            QCOMPARE(points.kept.size(), names.size() + 2);
            for (const QString &at : qAsConst(points.kept)) {
                // The restart works on the copy itself, so this first call may change it. That is
                // why the same question is asked again after the check that the list of renames is
                // gone.
                QCOMPARE(ratingsAfterRestart(at, f.filters), expected);
                // The restart carried the renames into the information file; a second one agrees.
                QVERIFY(!QFileInfo::exists(at + "/.showInfo.lji.renames"));
                QCOMPARE(ratingsAfterRestart(at, f.filters), expected);
            }
        }
        QCOMPARE(dlg->renamed.size(), names.size());
        QCOMPARE(ratingsAfterRestart(dir, f.filters), expected);
        QVERIFY(!QFileInfo::exists(dir + "/.showInfo.lji.renames"));
    }

    void failedFileIsReportedAndKeepsItsRecord()
    {
        Folder f;
        for (const char *n : {"p1.jpg", "p2.jpg", "p3.jpg"})
            f.make(n);
        f.list = {JpgInfo::newEntry("p1.jpg", false), JpgInfo::newEntry("p2.jpg", false),
                  JpgInfo::newEntry("p3.jpg", false)};
        auto dlg = openDialog(f, {"p1.jpg", "p2.jpg", "p3.jpg"});
        dlg->radio_findReplace->click();
        dlg->lineEdit_find0->setText("p");
        dlg->lineEdit_replace0->setText("q");
        // The middle file's new name is free but too long for the file system.
        const QString tooLong(300, QLatin1Char('x'));
        // The pairs work one after the other: p2 first becomes q2, then the long name. p1 and p3
        // become q1 and q3, which do not contain "q2", so they are renamed normally. Common file
        // systems stop at 255 bytes for a name.
        dlg->lineEdit_find1->setText("q2");
        dlg->lineEdit_replace1->setText(tooLong);
        QString text, title, details;
        // The details are copied before OK is pressed, because pressing it closes the box and its
        // contents can no longer be relied on.
        testmodal::ModalAnswer answer([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                details = box->detailedText();
            testmodal::pressOk(&text, &title)(w);
        });
        dlg->rename();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Failed"));
        // The box shortens the long path; its details hold the line whole, with the reason.
        QVERIFY2(text.contains(QStringLiteral("File name too long")), qPrintable(text));
        text = details;
        QVERIFY2(text.startsWith(QStringLiteral("%1 could not be rename to %2")
                                     .arg(f.current + "/p2.jpg", f.current + "/" + tooLong + ".jpg")),
                 qPrintable(text));
        QVERIFY(f.has("p2.jpg"));
        QVERIFY(f.has("q1.jpg") && f.has("q3.jpg") && !f.has("p1.jpg") && !f.has("p3.jpg"));
        // The failed file keeps its record under the old name. The list is in name order again
        // after the pass, so p2.jpg moves ahead of q1.jpg although it was second before.
        QCOMPARE(f.list.at(0).filename, QStringLiteral("p2.jpg"));
        QCOMPARE(f.list.at(1).filename, QStringLiteral("q1.jpg"));
        QCOMPARE(f.list.at(2).filename, QStringLiteral("q3.jpg"));
        QCOMPARE(dlg->failed.size(), 1);
    }

    void renameAvoidsFileMadeAfterPreview()
    {
        Folder f;
        f.make("a.jpg");
        f.make("b.jpg");
        auto dlg = openDialog(f, {"a.jpg", "b.jpg"});
        dlg->comboBox_template->setCurrentText("n#");
        dlg->preview_rename();
        QCOMPARE(dlg->fileTreeWidget->topLevelItem(1)->text(FileTreeWidget::NewNameColumn),
                 QStringLiteral("n2.jpg"));
        // Takes the name the preview promised to b.jpg. The pass has to look at the disk again and
        // give b.jpg a numbered name, and must leave this new file's content alone.
        f.make("n2.jpg");
        QString text;
        testmodal::ModalAnswer answer(testmodal::pressOk(&text));
        dlg->rename();
        QVERIFY(f.has("n1.jpg") && f.has("n2_1.jpg"));
        QCOMPARE(f.read("n2.jpg"), QStringLiteral("n2.jpg"));
        QCOMPARE(f.read("n2_1.jpg"), QStringLiteral("b.jpg"));
        // The pass says which file did not get its previewed name.
        QCOMPARE(answer.answered, 1);
        QVERIFY2(text.contains(QStringLiteral("b.jpg is now n2_1.jpg, not n2.jpg as previewed")),
                 qPrintable(text));
        // a.jpg did get its previewed name n1.jpg, so the message must not mention it.
        QVERIFY(!text.contains(QStringLiteral("a.jpg")));
    }

    void emptyListStillRecordsTemplate()
    {
        Folder f;
        auto dlg = openDialog(f, {});
        dlg->comboBox_template->setCurrentText("zz#");
        dlg->show();
        // With nothing to rename, the pass still closes the dialog and stores the template as the
        // newest entry of the history.
        dlg->rename();
        QVERIFY(!dlg->isVisible());
        QCOMPARE(storedTemplates().first(), QStringLiteral("zz#"));
    }

    void listEditing()
    {
        Folder f;
        f.make("a.jpg");
        f.make("b.jpg");
        f.make("c.jpg");
        auto dlg = openDialog(f, {"a.jpg", "b.jpg", "c.jpg"});
        QTreeWidget *tree = dlg->fileTreeWidget;
        tree->setCurrentItem(tree->topLevelItem(0));
        // Up is enabled even for the first entry, so a click on it there must be harmless, as the
        // double click on Up further down checks.
        QVERIFY(dlg->pushButton_up->isEnabled());
        dlg->pushButton_down->click();
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("b.jpg"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("a.jpg"));
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
        dlg->pushButton_up->click();
        // The first click brought a.jpg back to the top; this one finds it there already and must
        // change nothing.
        dlg->pushButton_up->click();
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("a.jpg"));
        // Remove goes by the selection. Without this, a.jpg could still be selected from the moves
        // above and would be removed together with c.jpg.
        tree->clearSelection();
        tree->topLevelItem(2)->setSelected(true);
        dlg->pushButton_remove->click();
        // The list was filled with bare names, but it gives out full paths in the shown folder.
        QCOMPARE(dlg->fileTreeWidget->get_list_dirfn(),
                 (QStringList{f.current + "/a.jpg", f.current + "/b.jpg"}));
        QVERIFY(!dlg->pushButton_remove->isEnabled());
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the generated moc code
// has to be included at the end, after the definition.
VEMLARIX_TEST_MAIN(TestRenameDlg)
#include "tst_renamedlg.moc"
