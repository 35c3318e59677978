/*
 * Drives the category editor dialog against a BrowsingContext and checks what ends up in four
 * places: the id-to-name hash, the display order, the table rows and the count of edit signals.
 * File tests build ".ctg" bytes by hand, so the stored layout is pinned independently of the code
 * that writes it. Row tests start from the same eight entries and change them through the dialog's
 * own methods. Where a call opens a modal dialog, the answers are queued in a ModalAnswers object
 * first, because the call returns only after the dialog has closed.
 */
#include "testsupport.h"

#include "modalanswers.h"
#include "store/browsingcontext.h"
#include "store/categories.h"
#include "store/categories_stream.h"

#include <QDataStream>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>

namespace {

using Hash = QHash<int, QString>;
using Order = QList<int>;

// Big-endian helpers for building ".ctg" bytes by hand.
QByteArray u32(quint32 v)
{
    // The highest byte goes first: 9999 is 0x270f and becomes 00 00 27 0f.
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xff));
    return b;
}

QByteArray text(const QString &s)
{
    // The length prefix counts bytes, not characters, at two bytes for each UTF-16 unit. "Bé" has
    // size 2, so the prefix is 4 and the data is 00 42 00 e9. A null string has no form here; a
    // test that needs one writes the length 0xffffffff itself.
    QByteArray b = u32(quint32(s.size() * 2));
    for (QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xff));
    }
    return b;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened and an empty file both give an empty array, so compare the
    // result with bytes that are not empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    // WriteOnly truncates, so a file left by an earlier data row is fully replaced. A short write
    // counts as failure.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList rows(const QTableWidget *t)
{
    // Both cells of every row must hold an item, since item() is dereferenced without a check. A
    // row with id 4 and name "Dogs" becomes "4=Dogs".
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << t->item(r, 0)->text() + QLatin1Char('=') + t->item(r, 1)->text();
    return out;
}

Hash defaults()
{
    // The ids run from 1 to 8 without a gap. Tests rely on that: the smallest free id is 9, and
    // row r holds id r + 1.
    return {{1, "Family"}, {2, "Friends"}, {3, "Travel"}, {4, "Birthday"},
            {5, "Events"}, {6, "Pet"},     {7, "Animal"}, {8, "Nature"}};
}

} // namespace

// The main window's table and an editor on it.
struct Editor
{
    // Declaration order matters: the dialog takes the context's address and the spy takes the
    // dialog's. Members are built from top to bottom and destroyed in reverse, so each one
    // outlives its user.
    BrowsingContext context;
    Categories dlg{&context};
    QSignalSpy edited{&dlg, &Categories::categories_edited};
    Editor()
    {
        // The context is filled before the refresh so that the table shows these rows. Neither
        // call may emit categories_edited, because the tests count signals from zero.
        context.setCategories(defaults(), {1, 2, 3, 4, 5, 6, 7, 8});
        dlg.refresh_table();
    }
    // A reference is returned, so a test that wants the earlier state must copy it before changing
    // the context, as roundTrip does.
    const Hash &hash() const { return context.categories(); }
    const Order &order() const { return context.categoryOrder(); }
};

class TestCategories : public QObject
{
    Q_OBJECT

private:
    // One folder serves all the tests in the class, which is why they use different file names.
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // A message box closing must not end the application's event loop.
        qApp->setQuitOnLastWindowClosed(false);
    }

    void exportWritesTheLayout()
    {
        BrowsingContext context;
        // The hash is written here with id 2 first, yet the expected bytes start with id 1: pairs
        // are exported by ascending id, which keeps the output independent of QHash's iteration
        // order. The order list keeps its own sequence, 2 then 1.
        context.setCategories({{2, QStringLiteral("Bé")}, {1, QStringLiteral("A")}}, {2, 1});
        Categories dlg(&context);
        const QString path = tmp.filePath("layout.ctg");
        QVERIFY(dlg.export_to(path));
        const QByteArray expected =
            u32(2) + u32(1) + text("A") + u32(2) + text(QStringLiteral("Bé")) + u32(2) + u32(2) + u32(1);
        // The first comparison checks the export against the helpers; the literal hex below checks
        // the helpers themselves, so a mistake shared by u32 or text and the export would still
        // show.
        QCOMPARE(readAll(path), expected);
        // count 2; id 1 "A"; id 2 "Bé"; order count 2: 2, 1.
        QCOMPARE(expected.toHex(), QByteArray("00000002"
                                              "00000001"
                                              "00000002"
                                              "0041"
                                              "00000002"
                                              "00000004"
                                              "004200e9"
                                              "00000002"
                                              "00000002"
                                              "00000001"));
    }

    void importTakesHandBuiltBytes()
    {
        // Pairs in any order; a null name is allowed; an order id without a name shows empty.
        const QByteArray bytes = u32(3) + u32(9999) + text("Sea") + u32(4) + text("Dogs") + u32(5) +
                                 u32(0xffffffff) + u32(3) + u32(4) + u32(12) + u32(9999);
        const QString path = tmp.filePath("hand.ctg");
        QVERIFY(writeAll(path, bytes));
        Editor e;
        // No answer is queued, so the import has to finish without any dialog being counted as
        // unexpected.
        ModalAnswers answers;
        QVERIFY(e.dlg.import_from(path));
        QCOMPARE(answers.unexpected, 0);
        // Hash and order need not cover each other. Id 5 has a null name and stays out of the
        // order, while id 12 is in the order without a name. QString's == treats null and empty as
        // equal, so this does not tell the two apart.
        QCOMPARE(e.hash(), (Hash{{9999, "Sea"}, {4, "Dogs"}, {5, QString()}}));
        QCOMPARE(e.order(), (Order{4, 12, 9999}));
        QCOMPARE(rows(e.dlg.tableWidget), (QStringList{"4=Dogs", "12=", "9999=Sea"}));
        QCOMPARE(e.edited.count(), 1);
    }

    void roundTrip()
    {
        Editor e;
        // A copy is extended, then stored with a three-entry order for nine names. The round trip
        // therefore has to keep ids that are not shown, and a name with a character outside
        // Latin-1.
        Hash added = e.hash();
        added.insert(42, QStringLiteral("Mountains — Alps"));
        e.context.setCategories(added, {42, 8, 1});
        const QString path = tmp.filePath("round.ctg");
        QVERIFY(e.dlg.export_to(path));
        const Hash hash = e.hash();
        const Order order = e.order();
        // The context is overwritten so that the comparisons below can pass only if the import
        // brings the data back.
        e.context.setCategories({{1, "x"}}, {1});
        QVERIFY(e.dlg.import_from(path));
        QCOMPARE(e.hash(), hash);
        QCOMPARE(e.order(), order);
        QCOMPARE(rows(e.dlg.tableWidget).first(), QStringLiteral("42=Mountains — Alps"));
    }

    void damagedFileLeavesTableAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The two good halves describe one category, id 1 named "A". Most rows below combine one
        // of them with a single broken part, so a refusal can be traced to that part.
        const QByteArray goodHash = u32(1) + u32(1) + text("A");
        const QByteArray goodOrder = u32(1) + u32(1);
        QTest::newRow("empty file") << QByteArray();
        // The count promises far more entries than the bytes hold. The import has to fail on the
        // data running out and not rely on the count.
        QTest::newRow("huge hash count") << u32(0xffffffff) + u32(1) + text("A") + goodOrder;
        QTest::newRow("huge order count") << goodHash + u32(0xfffffff0) + u32(1);
        // Ids are valid from 1 to 9999, so 0 and 10000 are the nearest values outside on either
        // side. The limits hold for the hash and, further down, for the order too.
        QTest::newRow("hash id 0") << u32(1) + u32(0) + text("Tag") + goodOrder;
        QTest::newRow("hash id 10000") << u32(1) + u32(10000) + text("A") + goodOrder;
        QTest::newRow("negative id") << u32(1) + u32(0xffffffff) + text("A") + goodOrder;
        QTest::newRow("order id 0") << goodHash + u32(2) + u32(1) + u32(0);
        QTest::newRow("order id 10000") << goodHash + u32(1) + u32(10000);
        QTest::newRow("order part missing") << goodHash;
        // The name claims 8 bytes but 2 follow. The size is passed to QByteArray because the
        // literal starts with a zero byte, where the constructor would otherwise stop.
        QTest::newRow("name cut short") << u32(1) + u32(1) + u32(8) + QByteArray("\0A", 2);
        // Three bytes cannot be a whole number of two-byte characters.
        QTest::newRow("odd name length") << u32(1) + u32(1) + u32(3) + QByteArray("\0A\0", 3) + goodOrder;
        // Everything before the extra byte is valid, so the import must also check that the stream
        // ends after the order.
        QTest::newRow("bytes after the order") << goodHash + goodOrder + QByteArray("\0", 1);
    }

    void damagedFileLeavesTableAlone()
    {
        QFETCH(QByteArray, bytes);
        const QString path = tmp.filePath("bad.ctg");
        QVERIFY(writeAll(path, bytes));
        Editor e;
        const QStringList before = rows(e.dlg.tableWidget);
        // One accept closes the failure message. Without it the modal box would have no answer
        // waiting.
        ModalAnswers answers({ModalAnswers::accept()});
        QVERIFY(!e.dlg.import_from(path));
        QCOMPARE(answers.titles, QStringList{"Failed"});
        // Only the beginning is compared; the text after the line break is left open.
        QVERIFY(answers.texts.first().startsWith(QStringLiteral("Could not read %1\n").arg(path)));
        // In rows such as "order id 0" the hash part is valid on its own. The context must
        // therefore stay untouched until the order has been read and checked as well.
        QCOMPARE(e.hash(), defaults());
        QCOMPARE(e.order(), (Order{1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(rows(e.dlg.tableWidget), before);
        QCOMPARE(e.edited.count(), 0);
    }

    void importOfMissingFileWarns()
    {
        Editor e;
        const QString path = tmp.filePath("nothing-here.ctg");
        ModalAnswers answers({ModalAnswers::accept()});
        QVERIFY(!e.dlg.import_from(path));
        QVERIFY(answers.texts.first().startsWith(QStringLiteral("Could not read %1\n").arg(path)));
        // Trying to read a missing file must not create it.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(e.hash(), defaults());
    }

    void exportToUnwritablePlaceWarns()
    {
        Editor e;
        // The parent folder does not exist, so opening the file for writing fails whatever rights
        // the user has.
        const QString path = tmp.filePath("no-such-folder/out.ctg");
        ModalAnswers answers({ModalAnswers::accept()});
        QVERIFY(!e.dlg.export_to(path));
        QCOMPARE(answers.texts, QStringList{QStringLiteral("Could not open %1").arg(path)});
    }

    void cancelledFileDialogs()
    {
        Editor e;
        // One reject for each file dialog, used in the order of the two calls below.
        ModalAnswers answers({ModalAnswers::reject(), ModalAnswers::reject()});
        QVERIFY(!e.dlg.export_categories());
        QVERIFY(!e.dlg.import_categories());
        QCOMPARE(answers.titles, (QStringList{"Export Category File", "Import Category File"}));
        // Cancelling must not fall back to writing a default file in the home folder. The check
        // needs a home folder that holds no such file beforehand.
        QVERIFY(!QFileInfo::exists(QDir::home().filePath("categories.ctg")));
        QCOMPARE(e.edited.count(), 0);
        QCOMPARE(e.hash(), defaults());
    }

    void insertPlacesTheNewRow_data()
    {
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("newRow");
        // The new row is the current row plus one. With no current row the value is -1, which
        // gives row 0.
        QTest::newRow("no current row") << -1 << 0;
        QTest::newRow("third row current") << 2 << 3;
        QTest::newRow("last row current") << 7 << 8;
    }

    void insertPlacesTheNewRow()
    {
        QFETCH(int, currentRow);
        QFETCH(int, newRow);
        Editor e;
        if (currentRow >= 0)
            e.dlg.tableWidget->setCurrentCell(currentRow, 1);
        QString proposed;
        // The handler runs while insert() is blocked in its dialog. The cast requires that dialog
        // to be a CategoryInputDlg, and the proposed key is captured by reference so it can be
        // checked afterwards.
        ModalAnswers answers({[&proposed](QWidget *w) {
            auto *dlg = static_cast<CategoryInputDlg *>(w);
            proposed = dlg->lineEdit_key->text();
            dlg->lineEdit_name->setText(QStringLiteral("Sea"));
            dlg->accept();
        }});
        QVERIFY(e.dlg.insert());
        QCOMPARE(proposed, QStringLiteral("9"));
        QCOMPARE(e.hash().value(9), QStringLiteral("Sea"));
        QCOMPARE(e.order().indexOf(9), newRow);
        QCOMPARE(e.order().size(), 9);
        QCOMPARE(e.dlg.tableWidget->item(newRow, 0)->text(), QStringLiteral("9"));
        QCOMPARE(e.dlg.tableWidget->currentRow(), newRow);
        QCOMPARE(e.edited.count(), 1);
    }

    void insertProposesTheSmallestFreeId()
    {
        Editor e;
        // Row 2 holds id 3. Removing it opens a gap, so the proposal has to be 3 and not 9, the id
        // after the highest.
        e.dlg.tableWidget->setCurrentCell(2, 1);
        QVERIFY(e.dlg.remove());
        QCOMPARE(e.dlg.proposed_id(), 3);
        QString proposed;
        ModalAnswers answers({[&proposed](QWidget *w) {
            proposed = static_cast<CategoryInputDlg *>(w)->lineEdit_key->text();
            static_cast<QDialog *>(w)->reject();
        }});
        QVERIFY(!e.dlg.insert());
        QCOMPARE(proposed, QStringLiteral("3"));
        QVERIFY(!e.hash().contains(3));
    }

    void insertChecksAndAsksAgain()
    {
        Editor e;
        // Builds a handler that types a key and a name and accepts. The inner lambda copies both
        // strings because it runs after the outer one has returned.
        auto type = [](const QString &key, const QString &name) {
            return [key, name](QWidget *w) {
                auto *dlg = static_cast<CategoryInputDlg *>(w);
                dlg->lineEdit_key->setText(key);
                dlg->lineEdit_name->setText(name);
                dlg->accept();
            };
        };
        // Four bad inputs are each followed by an accept for the message they cause. The last
        // reject closes the input dialog, which has been shown again. All nine answers must be
        // used, hence left() is 0.
        ModalAnswers answers({type("0", "Sea"), ModalAnswers::accept(), type("", "Sea"),
                              ModalAnswers::accept(), type("12", ""), ModalAnswers::accept(),
                              type("2", "Sea"), ModalAnswers::accept(), ModalAnswers::reject()});
        QVERIFY(!e.dlg.insert());
        QCOMPARE(answers.left(), 0);
        QCOMPARE(
            answers.texts,
            (QStringList{"Please enter a key between 1 and 9999.", "Please enter a key between 1 and 9999.",
                         "Please enter a category", "Key 2 is already in use. Please try another key."}));
        QCOMPARE(e.hash(), defaults());
        QCOMPARE(e.edited.count(), 0);
    }

    // With ids 1 to 9999 all taken there is no key to propose, so insert() shows one message and
    // returns. The single queued accept is for that message, not for an input dialog.
    void fullTable()
    {
        Hash hash;
        for (int id = 1; id <= 9999; ++id)
            hash.insert(id, QString::number(id));
        BrowsingContext context;
        context.setCategories(hash, {});
        Categories dlg(&context);
        // The dialog is set up directly because, unlike in Editor, refresh_table() is not called
        // here.
        dlg.setupUi();
        ModalAnswers answers({ModalAnswers::accept()});
        QVERIFY(!dlg.insert());
        QCOMPARE(answers.texts, QStringList{"Category is full."});
        QCOMPARE(context.categories().size(), 9999);
    }

    void removeTakesEveryOccurrence()
    {
        Editor e;
        QVERIFY(!e.dlg.remove());
        QCOMPARE(e.edited.count(), 0);
        // The order becomes 1 to 8 followed by 2 again, so id 2 stands in rows 1 and 8. Removing
        // row 1 must take both and the name, with a single edit signal.
        e.context.setCategories(e.hash(), e.order() + Order{2});
        e.dlg.refresh_table();
        e.dlg.tableWidget->setCurrentCell(1, 0);
        QVERIFY(e.dlg.remove());
        QVERIFY(!e.hash().contains(2));
        QVERIFY(!e.order().contains(2));
        QCOMPARE(e.edited.count(), 1);
    }

    void moves_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<Order>("order");
        QTest::addColumn<int>("current");
        // At either end the move does nothing: order and current row stay and no signal is sent.
        // In the other rows the current row follows the moved entry.
        QTest::newRow("up on first") << 0 << true << Order{1, 2, 3, 4, 5, 6, 7, 8} << 0;
        QTest::newRow("down on last") << 7 << false << Order{1, 2, 3, 4, 5, 6, 7, 8} << 7;
        QTest::newRow("up on third") << 2 << true << Order{1, 3, 2, 4, 5, 6, 7, 8} << 1;
        QTest::newRow("down on first") << 0 << false << Order{2, 1, 3, 4, 5, 6, 7, 8} << 1;
    }

    void moves()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(Order, order);
        QFETCH(int, current);
        Editor e;
        e.dlg.tableWidget->setCurrentCell(row, 1);
        up ? e.dlg.up() : e.dlg.down();
        QCOMPARE(e.order(), order);
        QCOMPARE(e.hash(), defaults());
        QCOMPARE(e.dlg.tableWidget->currentRow(), current);
        // Whether a signal is due is worked out from the expected order, so the data table needs
        // no column for it.
        const bool moved = order != Order({1, 2, 3, 4, 5, 6, 7, 8});
        QCOMPARE(e.edited.count(), moved ? 1 : 0);
        QStringList expected;
        for (int id : order)
            expected << QStringLiteral("%1=%2").arg(id).arg(defaults().value(id));
        QCOMPARE(rows(e.dlg.tableWidget), expected);
    }

    void buttonsFollowTheSelection()
    {
        Editor e;
        QVERIFY(!e.dlg.pushButton_remove->isEnabled());
        e.dlg.tableWidget->selectRow(1);
        QVERIFY(e.dlg.pushButton_remove->isEnabled() && e.dlg.pushButton_up->isEnabled() &&
                e.dlg.pushButton_down->isEnabled());
        // Clearing the selection leaves the current cell where it is, so the buttons have to
        // follow the selection and not the current row.
        e.dlg.tableWidget->clearSelection();
        QVERIFY(!e.dlg.pushButton_remove->isEnabled() && !e.dlg.pushButton_up->isEnabled());
        QCOMPARE(e.dlg.windowTitle(), QStringLiteral("Edit [Key, Category]"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end of that same file.
VEMLARIX_TEST_MAIN(TestCategories)
#include "tst_categories.moc"
