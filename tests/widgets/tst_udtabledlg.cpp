/*
 * Checks a dialog that edits a list of text pairs shown in a table. An edit starts at a button or
 * slot of UdTableDlg, passes through the modal UdTableEditDlg when text is needed, and ends in the
 * list, the rows of UdTableWidget and tableEdited_sig; the tests compare these after each step.
 * The entry box blocks in its own event loop, so its answer must be arranged before the call that
 * opens it. Editor plays the owner of the dialog, and fill_table() has to follow buildWidgets()
 * because a new table has no rows.
 */
#include "modalanswers.h"
#include "testsupport.h"

#include "widgets/udtabledlg.h"
#include "widgets/udtableeditdlg.h"
#include "widgets/udtablewidget.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using DataList = UdTableDlg::DataList;

// Runs `act` on the next modal dialog of type T once it is open and visible.
template <typename T> void onNextDialog(std::function<void(T *)> act)
{
    // This returns before the dialog exists, so it must come before the call that opens one.
    // Whatever `act` captures by reference has to live until that dialog has been answered.
    modaltest::onNext<T>(std::move(act));
}

// Types the texts into the next entry dialog and presses OK, or Cancel when `ok` is false.
void answerEntry(const QStringList &texts, bool ok = true)
{
    // Captured by value, because the handler runs after answerEntry() has returned.
    onNextDialog<UdTableEditDlg>([texts, ok](UdTableEditDlg *dialog) {
        if (dialog->lineEdit_first)
            dialog->lineEdit_first->setText(texts.value(0));
        // An entry box for a single column has no second line edit, and its pointer is null.
        // value(1) gives an empty text when only one was passed, so {"4:3"} is enough for the
        // ratio tests.
        if (dialog->lineEdit_second)
            dialog->lineEdit_second->setText(texts.value(1));
        dialog->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

DataList ratioList()
{
    // The tests count on this order: rows 0 to 2 serve as the fixed head, 3 is "1024 x 768", 4 is
    // "4:3" and 5, the last, is "16:9".
    return {{"Free Ratio", ""},  {"Same as the original", ""},
            {"Screen Size", ""}, {"1024 x 768", ""},
            {"4:3", ""},         {"16:9", ""}};
}

QStringList firsts(const DataList &list)
{
    QStringList out;
    for (const auto &entry : list)
        out.append(entry.first);
    return out;
}

QStringList column(const QTableWidget *table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out.append(table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("<none>"));
    return out;
}

// An editor as an owner opens it: built, table refilled from the list. In place, the table edits
// `list` itself; else the dialog edits its copy and `list` takes it at every announced change, as
// the main window does.
struct Editor
{
    // Declared before dlg and so destroyed after it: in place, the table keeps a pointer to this
    // list.
    DataList list;
    UdTableDlg dlg;
    QStringList labels;
    // Number of leading entries that can be neither removed, edited nor moved; new entries go
    // behind them.
    int fixed;
    bool inPlace;

    Editor(int type, const DataList &entries, const QStringList &labels, int fixed, bool inPlace = false)
        : list(entries), labels(labels), fixed(fixed), inPlace(inPlace)
    {
        // Set before open(), so that the type is known when buildWidgets() runs; which buttons are
        // hidden differs by type.
        dlg.table_type = type;
        if (!inPlace)
            QObject::connect(&dlg, &UdTableDlg::tableEdited_sig, [this] { list = dlg.editedList(); });
        open();
    }

    // As the owner's "Edit..." does, every time.
    void open()
    {
        const QSize size(400, 500);
        // One label makes a one-column table without a visible header; two labels turn both header
        // flags on.
        const bool headers = labels.size() > 1;
        if (inPlace)
            dlg.buildWidgets(&list, labels, size, headers, headers, fixed);
        else
            dlg.buildWidgets(list, labels, size, headers, headers, fixed);
        // Building does not create rows. On a repeated open() this also brings in changes a test
        // made directly in `list`.
        dlg.udTable->fill_table();
    }
};

Editor *ratios(bool inPlace = false)
{
    // The caller owns the result. The table or the connected lambda holds an address inside the
    // Editor, so it must stay where it was created.
    return new Editor(UdTableDlg::SelectionRatios, ratioList(), {"Width : Height"}, 3, inPlace);
}

} // namespace

class TestUdTableDlg : public QObject
{
    Q_OBJECT

private slots:
    void tableSetUp();
    void fillAndInsertRow();
    void ratioTexts_data();
    void ratioTexts();
    void duplicateInsertsNothing();
    void cancelledInsert();
    void fixedHead();
    void buttonStates_data();
    void buttonStates();
    void upAndDown();
    void removeWithoutCurrentRow();
    void editOneColumnClearsSecond();
    void programCommands_data();
    void programCommands();
    void refusedProgramIsMendedInPlace();
    void programChooser();
    void chooserFolderStoredOnOkOnly();
    void savedSettingsButtons();
    void secondBuildChangesNothing();
    void copyLeavesTheOwnersList();
};

void TestUdTableDlg::tableSetUp()
{
    DataList list{{"a", "1"}};
    UdTableWidget table(&list, {"Name", "Command"}, 0);
    QCOMPARE(table.columnCount(), 2);
    QCOMPARE(table.num_columns, 2);
    // The constructor makes the columns from the labels but no rows from the list, which already
    // has one entry.
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Command"));
    // Cells cannot be edited in the table itself, so texts change only by way of the program.
    QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table.alternatingRowColors());
    QCOMPARE(table.styleSheet(), QStringLiteral("QTableView::item:selected { background-color: dodgerblue}"));
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
}

void TestUdTableDlg::fillAndInsertRow()
{
    DataList list{{"gimp", "/usr/bin/gimp"}, {"view", "/opt/v"}};
    UdTableWidget table(&list, {"Name", "Command"}, 0);
    QSignalSpy spy(&table, &UdTableWidget::tableEdited_sig);
    table.fill_table();
    QCOMPARE(column(&table, 0), QStringList({"gimp", "view"}));
    QCOMPARE(column(&table, 1), QStringList({"/usr/bin/gimp", "/opt/v"}));
    table.insert_row(1, {"only"});
    QCOMPARE(column(&table, 0), QStringList({"gimp", "only", "view"}));
    QCOMPARE(column(&table, 1), QStringList({"/usr/bin/gimp", "", "/opt/v"}));
    // insert_row() changes the widget only, so whoever calls it has to update the list as well.
    QCOMPARE(list.size(), 2);
    // Refilling starts afresh from the list: the row "only" is not in it, and the count falls from
    // 3 to 2.
    table.fill_table();
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(spy.count(), 0);
}

void TestUdTableDlg::ratioTexts_data()
{
    // Two whole numbers joined by a colon or an x of either case are accepted, with or without
    // blanks. A slash, a decimal point, a missing number or letters are refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("16:9") << "16:9" << true;
    QTest::newRow("16 : 9") << "16 : 9" << true;
    QTest::newRow("16x9 with blanks around") << " 16x9 " << true;
    QTest::newRow("16 X 9") << "16 X 9" << true;
    QTest::newRow("1366 x 768") << "1366 x 768" << true;
    QTest::newRow("16/9") << "16/9" << false;
    QTest::newRow("1.5:1") << "1.5:1" << false;
    QTest::newRow("16:") << "16:" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "a:b" << false;
}

void TestUdTableDlg::ratioTexts()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    std::unique_ptr<Editor> ed(ratios());
    // Without this the row "16:9" would be refused as a duplicate. The dialog works on its own
    // copy, so the shorter list reaches it only through open().
    ed->list.removeAt(5); // no 16:9 yet
    ed->open();
    // Row 4 is now the last one, so an accepted entry lands at 5 and the list grows from 5 to 6.
    ed->dlg.udTable->selectRow(4);
    QSignalSpy spy(&ed->dlg, &UdTableDlg::tableEdited_sig);
    answerEntry({typed});
    ed->dlg.pushButton_insert->click();
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    QCOMPARE(ed->list.size(), accepted ? 6 : 5);
    if (accepted) {
        // Stored as typed, after the current row.
        QCOMPARE(ed->list.at(5), qMakePair(typed, QString()));
        QCOMPARE(ed->dlg.udTable->item(5, 0)->text(), typed);
        QCOMPARE(ed->dlg.udTable->currentRow(), 5);
    }
    QCOMPARE(column(ed->dlg.udTable, 0), firsts(ed->list));
}

void TestUdTableDlg::duplicateInsertsNothing()
{
    std::unique_ptr<Editor> ed(ratios());
    // With row 3 current, a new entry would go to row 4, which is where the existing "4:3" already
    // stands.
    ed->dlg.udTable->selectRow(3);
    QSignalSpy spy(&ed->dlg, &UdTableDlg::tableEdited_sig);
    answerEntry({"4:3"});
    ed->dlg.insert();
    QCOMPARE(ed->list, ratioList());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(ed->dlg.udTable->currentRow(), 4); // still the row below

    // Entries are compared as text, not as ratios, so "4 : 3" is new. The current row is 4 by now,
    // which puts it at 5, between "4:3" and "16:9".
    answerEntry({"4 : 3"});
    ed->dlg.insert();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(firsts(ed->list).mid(3), QStringList({"1024 x 768", "4:3", "4 : 3", "16:9"}));
    QCOMPARE(column(ed->dlg.udTable, 0), firsts(ed->list));

    // The fixed head counts too.
    answerEntry({"Screen Size"});
    ed->dlg.insert();
    QCOMPARE(spy.count(), 1);
}

void TestUdTableDlg::cancelledInsert()
{
    std::unique_ptr<Editor> ed(ratios());
    ed->dlg.udTable->selectRow(3);
    QSignalSpy spy(&ed->dlg, &UdTableDlg::tableEdited_sig);
    answerEntry({"2:1"}, false);
    ed->dlg.insert();
    QCOMPARE(ed->list, ratioList());
    QCOMPARE(spy.count(), 0);
    // Cancel leaves the current row at 3, whereas a refused duplicate moves it on to 4.
    QCOMPARE(ed->dlg.udTable->currentRow(), 3);
}

void TestUdTableDlg::fixedHead()
{
    std::unique_ptr<Editor> ed(ratios());
    UdTableDlg &dlg = ed->dlg;
    QSignalSpy spy(&dlg, &UdTableDlg::tableEdited_sig);
    for (int row = 0; row < 3; ++row) {
        dlg.udTable->selectRow(row);
        QVERIFY(!dlg.pushButton_remove->isEnabled());
        QVERIFY(!dlg.pushButton_edit->isEnabled());
        QVERIFY(!dlg.pushButton_up->isEnabled());
        QVERIFY(!dlg.pushButton_down->isEnabled());
        // Even through the slots themselves.
        dlg.remove();
        dlg.up();
        dlg.down();
        // No answer is arranged for an entry box here, so edit() has to return without opening
        // one; an open box would block the test.
        dlg.edit();
        QCOMPARE(ed->list, ratioList());
    }
    // Remove still announces itself; up and down on fixed rows do not.
    QCOMPARE(spy.count(), 3);

    // The fourth row cannot move up into the head.
    dlg.udTable->selectRow(3);
    QVERIFY(!dlg.pushButton_up->isEnabled());
    // Moving up would swap row 3 with row 2 and so change the head.
    dlg.up();
    QCOMPARE(ed->list, ratioList());
    QCOMPARE(spy.count(), 3);

    // An insertion while a fixed row is current lands at 3.
    dlg.udTable->selectRow(1);
    answerEntry({"2:1"});
    dlg.insert();
    QCOMPARE(ed->list.at(3).first, QStringLiteral("2:1"));
    QCOMPARE(dlg.udTable->item(3, 0)->text(), QStringLiteral("2:1"));
    QCOMPARE(spy.count(), 4);
    // The two positions differ: the entry goes to 3, the first place behind the head, while the
    // current row becomes 2, one below the former row 1.
    QCOMPARE(dlg.udTable->currentRow(), 2);
    QVERIFY(dlg.pushButton_close->isHidden());
}

void TestUdTableDlg::buttonStates_data()
{
    // Up needs a movable row above, so row 3 has none; Down needs a row below, so row 5 has none.
    // Remove and Edit share a column, as both need only a row behind the head.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("removeEdit");
    QTest::addColumn<bool>("down");
    QTest::newRow("fixed") << 2 << false << false << false;
    QTest::newRow("first movable") << 3 << false << true << true;
    QTest::newRow("middle") << 4 << true << true << true;
    QTest::newRow("last") << 5 << true << true << false;
}

void TestUdTableDlg::buttonStates()
{
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(bool, removeEdit);
    QFETCH(bool, down);
    std::unique_ptr<Editor> ed(ratios());
    // After filling, no row is current, and Insert is the one editing button that works without
    // one.
    QVERIFY(!ed->dlg.pushButton_remove->isEnabled());
    QVERIFY(!ed->dlg.pushButton_edit->isEnabled());
    QVERIFY(!ed->dlg.pushButton_up->isEnabled());
    QVERIFY(!ed->dlg.pushButton_down->isEnabled());
    QVERIFY(ed->dlg.pushButton_insert->isEnabled());
    ed->dlg.udTable->selectRow(row);
    QCOMPARE(ed->dlg.pushButton_up->isEnabled(), up);
    QCOMPARE(ed->dlg.pushButton_remove->isEnabled(), removeEdit);
    QCOMPARE(ed->dlg.pushButton_edit->isEnabled(), removeEdit);
    QCOMPARE(ed->dlg.pushButton_down->isEnabled(), down);
}

void TestUdTableDlg::upAndDown()
{
    std::unique_ptr<Editor> ed(ratios());
    UdTableDlg &dlg = ed->dlg;
    QSignalSpy spy(&dlg, &UdTableDlg::tableEdited_sig);
    dlg.udTable->selectRow(3);
    dlg.pushButton_down->click();
    QCOMPARE(firsts(ed->list).mid(3), QStringList({"4:3", "1024 x 768", "16:9"}));
    QCOMPARE(column(dlg.udTable, 0), firsts(ed->list));
    // The current row follows the moved entry, so clicking Up next moves the same entry back.
    QCOMPARE(dlg.udTable->currentRow(), 4);
    QCOMPARE(spy.count(), 1);
    dlg.pushButton_up->click();
    QCOMPARE(ed->list, ratioList());
    QCOMPARE(dlg.udTable->currentRow(), 3);
    QCOMPARE(spy.count(), 2);
    // Down on the last row does nothing and says nothing.
    dlg.udTable->selectRow(5);
    // click() does nothing on a disabled button, so the slot is called directly to reach its own
    // check.
    dlg.down();
    QCOMPARE(ed->list, ratioList());
    QCOMPARE(spy.count(), 2);

    // Second texts travel with their entries.
    Editor programs(UdTableDlg::ExternalPrograms, {{"a", "/bin/a"}, {"b", "/bin/b"}}, {"Name", "Command"}, 0);
    programs.dlg.udTable->selectRow(0);
    programs.dlg.down();
    QCOMPARE(programs.list, DataList({{"b", "/bin/b"}, {"a", "/bin/a"}}));
    QCOMPARE(column(programs.dlg.udTable, 1), QStringList({"/bin/b", "/bin/a"}));
}

void TestUdTableDlg::removeWithoutCurrentRow()
{
    std::unique_ptr<Editor> ed(ratios());
    QSignalSpy spy(&ed->dlg, &UdTableDlg::tableEdited_sig);
    QCOMPARE(ed->dlg.udTable->currentRow(), -1);
    ed->dlg.remove();
    QCOMPARE(ed->list, ratioList());
    // remove() announces itself even when there was no row to remove, so an owner must cope with a
    // signal that brings no change.
    QCOMPARE(spy.count(), 1);

    ed->dlg.udTable->selectRow(4);
    ed->dlg.pushButton_remove->click();
    QCOMPARE(firsts(ed->list).mid(3), QStringList({"1024 x 768", "16:9"}));
    QCOMPARE(column(ed->dlg.udTable, 0), firsts(ed->list));
    QCOMPARE(spy.count(), 2);
}

void TestUdTableDlg::editOneColumnClearsSecond()
{
    // With one fixed entry, row 1 can be edited. Its second text has no column to show it and is
    // there to see what an edit does to it.
    Editor ed(UdTableDlg::SelectionRatios, {{"F", ""}, {"3:2", "kept?"}}, {"Width : Height"}, 1);
    ed.dlg.udTable->selectRow(1);
    QSignalSpy spy(&ed.dlg, &UdTableDlg::tableEdited_sig);
    QString shown;
    // Starts as true, so that the check below fails if the handler never runs.
    bool secondField = true;
    onNextDialog<UdTableEditDlg>([&](UdTableEditDlg *dialog) {
        shown = dialog->lineEdit_first->text();
        secondField = dialog->lineEdit_second != nullptr;
        dialog->lineEdit_first->setText("5:4");
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    ed.dlg.pushButton_edit->click();
    QCOMPARE(shown, QStringLiteral("3:2"));
    QVERIFY(!secondField);
    // The edit replaces the whole pair: with one column the second text becomes empty, and "kept?"
    // is gone.
    QCOMPARE(ed.list.at(1), qMakePair(QStringLiteral("5:4"), QString()));
    QCOMPARE(ed.dlg.udTable->item(1, 0)->text(), QStringLiteral("5:4"));
    QCOMPARE(spy.count(), 1);

    // A refused text leaves the entry alone.
    answerEntry({"5/4"});
    ed.dlg.edit();
    QCOMPARE(ed.list.at(1).first, QStringLiteral("5:4"));
    QCOMPARE(spy.count(), 1);
}

void TestUdTableDlg::programCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("why");    // the start of the reason the user is given
    // A bare name is expected to be stored as the full path found here.
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    // @file and @missing are replaced in programCommands() by paths in its temporary folder, which
    // does not exist yet when the rows are made.
    QTest::newRow("existing file") << "@file"
                                   << "@file"
                                   << "";
    QTest::newRow("program on the search path") << "sh" << sh << "";
    QTest::newRow("missing file") << "@missing"
                                  << ""
                                  << "@missing was not found";
    QTest::newRow("unknown program") << "no-such-program-here-4711"
                                     << ""
                                     << "no-such-program-here-4711 was not found";
    QTest::newRow("empty") << ""
                           << ""
                           << "The command is missing";
}

// A program is taken by its path or by its name on the search path, resolved when it is added;
// a refused entry is refused with its reason.
void TestUdTableDlg::programCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, stored);
    QFETCH(QString, why);
    // The "sh" row needs this program on the search path; without it the expected path would be
    // empty and read as a refusal.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("sh")).isEmpty());
    QTemporaryDir tmp;
    // The blank must not split the command. The file is empty and not made executable by the test,
    // so for a command given as a path it is enough that the file exists.
    const QString file = tmp.path() + "/my viewer";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Pointers, so that the texts are changed in place; texts without a marker stay as they are.
    for (QString *text : {&command, &stored, &why}) {
        text->replace("@file", file);
        text->replace("@missing", tmp.path() + "/gone");
    }
    const bool accepted = !stored.isEmpty();
    // Makes a handler that fills in the entry box and presses OK. The texts are captured by value
    // because the handler runs later, inside insert().
    auto type = [](const QStringList &texts) {
        return [texts](QWidget *w) {
            auto *dialog = qobject_cast<UdTableEditDlg *>(w);
            // A failed QVERIFY leaves only this handler, but the test is still marked as failed.
            QVERIFY(dialog);
            dialog->lineEdit_first->setText(texts.value(0));
            dialog->lineEdit_second->setText(texts.value(1));
            // From the event loop: a refusal's box opens inside the click, and is answered from there.
            QTimer::singleShot(0, dialog->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::click);
        };
    };

    // After the reason, the edit box is still open with what was typed; here it is cancelled.
    QStringList kept;
    auto stillOpen = [&kept](QWidget *w) {
        auto *dialog = qobject_cast<UdTableEditDlg *>(w);
        QVERIFY(dialog);
        kept = dialog->lineTexts();
        // The box must be closed here, or insert() would not return.
        dialog->reject();
    };

    Editor ed(UdTableDlg::ExternalPrograms, {}, {"Name", "Command"}, 0);
    QSignalSpy spy(&ed.dlg, &UdTableDlg::tableEdited_sig);
    {
        // An accepted entry takes one step. A refused one takes three in this order: the entry
        // box, the message with the reason, and the entry box again.
        QList<ModalAnswers::Handler> steps{type({"Viewer", command})};
        if (!accepted)
            steps << ModalAnswers::button(QMessageBox::Ok) << stillOpen;
        // Has to exist while insert() runs. The surrounding braces end it before another
        // ModalAnswers is set up further down.
        ModalAnswers answers(steps);
        ed.dlg.insert();
        QCOMPARE(answers.left(), 0);
        QCOMPARE(answers.unexpected, 0);
        // The text of the message is recorded, so a refusal leaves exactly one and an accepted
        // entry none.
        QCOMPARE(answers.texts.size(), accepted ? 0 : 1);
        if (!accepted) {
            QVERIFY2(answers.texts.first().startsWith(why), qPrintable(answers.texts.first()));
            QCOMPARE(kept, (QStringList{"Viewer", command}));
        }
    }
    QCOMPARE(spy.count(), accepted ? 1 : 0);
    QCOMPARE(ed.list, accepted ? DataList({{"Viewer", stored}}) : DataList());
    QCOMPARE(ed.dlg.udTable->rowCount(), accepted ? 1 : 0);

    // A name is needed too, and the user is told so.
    kept.clear();
    // The command is valid this time, so only the empty name can cause the refusal.
    ModalAnswers answers({type({"", file}), ModalAnswers::button(QMessageBox::Ok), stillOpen});
    ed.dlg.insert();
    QCOMPARE(answers.left(), 0);
    QCOMPARE(answers.unexpected, 0);
    QCOMPARE(answers.texts, QStringList{QStringLiteral("The program has no name.")});
    QCOMPARE(kept, (QStringList{"", file}));
    // Still the count from the first half, since the nameless program adds no signal.
    QCOMPARE(spy.count(), accepted ? 1 : 0);
}

// A refused entry is mended in the box that stays open, and then taken.
void TestUdTableDlg::refusedProgramIsMendedInPlace()
{
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    QVERIFY(!sh.isEmpty());
    Editor ed(UdTableDlg::ExternalPrograms, {}, {"Name", "Command"}, 0);
    QString typedName;
    // The steps are used up in order: type an unknown command, dismiss the reason, then correct
    // the command in the same box.
    ModalAnswers answers({[](QWidget *w) {
                              auto *dialog = qobject_cast<UdTableEditDlg *>(w);
                              QVERIFY(dialog);
                              QTest::keyClicks(dialog->lineEdit_first, QStringLiteral("Shell"));
                              QTest::keyClicks(dialog->lineEdit_second, QStringLiteral("no-such-program-here-4711"));
                              // From the event loop: a refusal's box opens inside the click, and is answered from there.
                              QTimer::singleShot(0, dialog->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::click);
                          },
                          ModalAnswers::button(QMessageBox::Ok),
                          [&typedName](QWidget *w) {
                              auto *dialog = qobject_cast<UdTableEditDlg *>(w);
                              QVERIFY(dialog);
                              typedName = dialog->lineEdit_first->text();
                              // Typed keys replace the selection; without it "sh" would be added
                              // to the refused command.
                              dialog->lineEdit_second->selectAll();
                              QTest::keyClicks(dialog->lineEdit_second, QStringLiteral("sh"));
                              // From the event loop: a refusal's box opens inside the click, and is answered from there.
                              QTimer::singleShot(0, dialog->buttonBox->button(QDialogButtonBox::Ok), &QPushButton::click);
                          }});
    ed.dlg.insert();
    QCOMPARE(answers.left(), 0);
    QCOMPARE(answers.unexpected, 0);
    QCOMPARE(typedName, QStringLiteral("Shell"));
    // What is stored is the resolved path, not the typed "sh".
    QCOMPARE(ed.list, DataList({{"Shell", sh}}));
}

void TestUdTableDlg::programChooser()
{
    QTemporaryDir tmp;
    // The two dots matter: the proposed name stops at the first one, giving "my" and not
    // "my.viewer".
    const QString program = tmp.path() + "/my.viewer.bin";
    QFile f(program);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QStringList filters;
    // The box is used without exec(), so browsing can be tested apart from OK and Cancel.
    UdTableEditDlg dialog({"Name", "Command"}, UdTableDlg::ExternalPrograms, {});
    QVERIFY(dialog.pushButton_browse);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit"));
    onNextDialog<QFileDialog>([&](QFileDialog *chooser) {
        filters = chooser->nameFilters();
        modaltest::chooseFile(chooser, program);
    });
    dialog.pushButton_browse->click();
    QCOMPARE(filters, QStringList({"Executable Files (*)", "All Files (*)"}));
    QCOMPARE(dialog.lineEdit_second->text(), program); // "/" kept
    QCOMPARE(dialog.lineEdit_first->text(), QStringLiteral("my"));
    // The folder of the chosen file is remembered in the dialog at once, before OK or Cancel
    // decides whether it is stored.
    QCOMPARE(dialog.exePath_last, tmp.path());

    // A name already typed stays; a cancelled chooser changes nothing.
    dialog.lineEdit_first->setText("Mine");
    onNextDialog<QFileDialog>([](QFileDialog *chooser) { chooser->reject(); });
    dialog.get_exeFilePath();
    QCOMPARE(dialog.lineEdit_first->text(), QStringLiteral("Mine"));
    QCOMPARE(dialog.lineEdit_second->text(), program);
}

void TestUdTableDlg::chooserFolderStoredOnOkOnly()
{
    // The dialog stores its folder under these same names, so they must match. The key is removed
    // first, so that a value from an earlier run cannot satisfy the checks.
    QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_udtableeditdlg"));
    settings.remove(QStringLiteral("exePath_last_SE"));
    settings.sync();
    {
        UdTableEditDlg dialog({"Name", "Command"}, UdTableDlg::ExternalPrograms, {"n", "c"});
        QCOMPARE(dialog.lineEdit_first->text(), QStringLiteral("n"));
        QCOMPARE(dialog.lineEdit_second->text(), QStringLiteral("c"));
        // Set by hand in place of a visit to the file chooser; Cancel must not store it.
        dialog.exePath_last = QStringLiteral("/cancelled");
        onNextDialog<UdTableEditDlg>(
            [](UdTableEditDlg *d) { d->buttonBox->button(QDialogButtonBox::Cancel)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    // The dialog is already destroyed here, so a write made by its destructor would be noticed
    // too.
    settings.sync();
    QVERIFY(!settings.contains(QStringLiteral("exePath_last_SE")));
    {
        UdTableEditDlg dialog({"Name", "Command"}, UdTableDlg::ExternalPrograms, {});
        dialog.exePath_last = QStringLiteral("/chosen/folder");
        onNextDialog<UdTableEditDlg>(
            [](UdTableEditDlg *d) { d->buttonBox->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }
    settings.sync();
    QCOMPARE(settings.value(QStringLiteral("exePath_last_SE")).toString(), QStringLiteral("/chosen/folder"));
    // A new dialog takes the stored folder over in its constructor, without being shown.
    UdTableEditDlg again({"Name", "Command"}, UdTableDlg::ExternalPrograms, {});
    QCOMPARE(again.exePath_last, QStringLiteral("/chosen/folder"));
}

void TestUdTableDlg::savedSettingsButtons()
{
    Editor ed(UdTableDlg::SavedSettings, {{"one", ""}, {"two", ""}}, {""}, 0);
    // The dialog is not shown in this test, so isVisible() would be false for all the buttons;
    // isHidden() tells which ones were hidden on purpose.
    QVERIFY(ed.dlg.pushButton_insert->isHidden());
    QVERIFY(ed.dlg.pushButton_edit->isHidden());
    QVERIFY(!ed.dlg.pushButton_remove->isHidden());
    QVERIFY(!ed.dlg.pushButton_up->isHidden());
    QVERIFY(!ed.dlg.pushButton_down->isHidden());
    QVERIFY(!ed.dlg.pushButton_close->isHidden());
    QCOMPARE(ed.dlg.pushButton_insert->text(), QStringLiteral("Insert..."));
    QCOMPARE(ed.dlg.pushButton_edit->text(), QStringLiteral("Edit..."));
    QVERIFY(ed.dlg.pushButton_up->text().isEmpty());
    QVERIFY(!ed.dlg.pushButton_up->icon().isNull());
    QVERIFY(!ed.dlg.pushButton_down->icon().isNull());

    Editor programs(UdTableDlg::ExternalPrograms, {}, {"Name", "Command"}, 0);
    for (QPushButton *b :
         {programs.dlg.pushButton_insert, programs.dlg.pushButton_remove, programs.dlg.pushButton_edit,
          programs.dlg.pushButton_up, programs.dlg.pushButton_down, programs.dlg.pushButton_close})
        QVERIFY(!b->isHidden());
}

void TestUdTableDlg::secondBuildChangesNothing()
{
    // In place, so that the table's list pointer can be compared with the address of the Editor's
    // list.
    std::unique_ptr<Editor> ed(ratios(true));
    UdTableWidget *table = ed->dlg.udTable;
    QCOMPARE(ed->dlg.size(), QSize(400, 500));
    QCOMPARE(table->columnWidth(0), 200);
    QVERIFY(table->horizontalHeader()->isHidden());
    DataList other{{"x", "y"}};
    // Each argument differs from the first build, so that any one taken over would show up below.
    ed->dlg.buildWidgets(&other, {"A", "B"}, QSize(900, 900), true, true, 0);
    QCOMPARE(ed->dlg.udTable, table);
    QCOMPARE(table->columnCount(), 1);
    // The pointer passed second is ignored as well, unlike a list passed by value, which a second
    // build does take over.
    QCOMPARE(table->data_list, &ed->list);
    QCOMPARE(ed->dlg.headerLabels, QStringList({"Width : Height"}));
    QCOMPARE(ed->dlg.num_const_entries, 3);
    // The dialog and the table each hold the number of fixed entries, and the two have to agree.
    QCOMPARE(table->num_const_entries, 3);
    QCOMPARE(ed->dlg.size(), QSize(400, 500));
    QVERIFY(table->horizontalHeader()->isHidden());
}

// Built on a copy, the dialog edits only its own list, which it gives back; a second build takes
// the owner's list again and changes nothing else.
void TestUdTableDlg::copyLeavesTheOwnersList()
{
    const DataList owners = ratioList();
    // Built without Editor, whose connection would copy every edit back into the owner's list.
    UdTableDlg dlg;
    dlg.table_type = UdTableDlg::SelectionRatios;
    dlg.buildWidgets(owners, {"Width : Height"}, QSize(400, 500), false, false, 3);
    dlg.udTable->fill_table();
    QSignalSpy spy(&dlg, &UdTableDlg::tableEdited_sig);
    // Row 5 is the last, so "5:4" goes to the end and the dialog's list has seven entries while
    // the owner's keeps six.
    dlg.udTable->selectRow(5);
    answerEntry({"5:4"});
    dlg.insert();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(owners, ratioList());
    QCOMPARE(firsts(dlg.editedList()), firsts(ratioList()) + QStringList{"5:4"});
    QCOMPARE(column(dlg.udTable, 0), firsts(dlg.editedList()));

    UdTableWidget *table = dlg.udTable;
    // The same three entries lead this list, because the first three rows stay fixed after the
    // second build.
    const DataList other{{"Free Ratio", ""}, {"Same as the original", ""}, {"Screen Size", ""}, {"1:1", ""}};
    dlg.buildWidgets(other, {"A", "B"}, QSize(900, 900), true, true, 0);
    QCOMPARE(dlg.udTable, table);
    QCOMPARE(dlg.editedList(), other);
    // The new list is already in the dialog; the rows are rebuilt from it here.
    dlg.udTable->fill_table();
    QCOMPARE(column(dlg.udTable, 0), firsts(other));
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(dlg.num_const_entries, 3);
    QCOMPARE(dlg.size(), QSize(400, 500));
    // Neither the second build nor the refill counts as an edit, so only the insertion has been
    // announced.
    QCOMPARE(spy.count(), 1);
}

VEMLARIX_TEST_MAIN(TestUdTableDlg)
#include "tst_udtabledlg.moc"
