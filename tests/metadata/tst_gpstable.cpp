/*
 * Tests a list of named positions through the table that shows it, the dialogs that edit it, the
 * files that store it and the map links made from it. A test owns the GpsPlaceList and hands its
 * address to the table or dialog, which changes that same list, so checks compare list and rows
 * after a change. Editing calls block while a modal window is open; a ModalAnswer with its
 * handlers therefore has to exist before the call, and several handlers answer successive windows
 * in order. Where a test touches the dialog's table or buttons directly, setupUi() comes first
 * unless an import has run.
 */
#include "testsupport.h"

#include "modalhelpers.h"

#include "metadata/gpsplaces.h"
#include "metadata/gpstabledlg.h"
#include "metadata/gpstableeditdlg.h"
#include "metadata/gpstablewidget.h"
#include "metadata/maplink.h"

#include <QDataStream>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTimer>

#include <functional>

using testmodal::ModalAnswer;
using testmodal::pressOk;
using testmodal::UrlCatcher;

namespace {

// A position is one string, latitude and longitude joined by a comma. Each call builds a new list,
// so the result also serves as the expected value where a test wants nothing changed.
GpsPlaceList defaultPlaces()
{
    return {{"New York", "40.74997906,-73.98001693"},
            {"LA", "33.98997825,-118.1799805"},
            {"Chicago", "41.82999066,-87.75005497"}};
}

// Reads the cells and not the list behind them, so that comparing it with listNames() shows
// whether the two have drifted apart.
QStringList tableNames(const GpsTableWidget *table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->item(row, 0)->text();
    return names;
}

QStringList listNames(const GpsPlaceList &list)
{
    QStringList names;
    for (const GpsPlace &p : list)
        names << p.first;
    return names;
}

// Makes a handler that fills the entry dialog by setting its fields directly, without key events,
// and accepts it; an empty texts cancels the dialog instead. If shown is given, it receives what
// the dialog held on opening and must outlive the handler.
std::function<void(QWidget *)> fillEdit(const QStringList &texts, QStringList *shown = nullptr)
{
    return [texts, shown](QWidget *w) {
        auto *dlg = qobject_cast<GpsTableEditDlg *>(w);
        if (!dlg) {
            // Closing an unexpected window lets the blocking call under test return.
            w->close();
            return;
        }
        // Has to come before the setText() calls, which overwrite the values the dialog opened
        // with.
        if (shown)
            *shown = dlg->values();
        if (texts.isEmpty()) {
            dlg->reject();
            return;
        }
        dlg->lineEdit_name->setText(texts.value(0));
        dlg->lineEdit_latitude->setText(texts.value(1));
        dlg->lineEdit_longitude->setText(texts.value(2));
        dlg->accept();
    };
}

// Types the texts into the entry dialog as a user does and presses OK once the handler has
// returned, so that a warning the press brings up is answered by the next handler.
std::function<void(QWidget *)> typeAndPressOk(const QStringList &texts)
{
    return [texts](QWidget *w) {
        auto *dlg = qobject_cast<GpsTableEditDlg *>(w);
        QVERIFY(dlg);
        QLineEdit *edits[] = {dlg->lineEdit_name, dlg->lineEdit_latitude, dlg->lineEdit_longitude};
        // When a place is edited the fields already hold its values, so they are selected and
        // deleted before typing. Clearing and typing go through key events, so a field's own input
        // checks apply as they would for a user.
        for (int i = 0; i < 3; ++i) {
            edits[i]->selectAll();
            QTest::keyClick(edits[i], Qt::Key_Delete);
            QTest::keyClicks(edits[i], texts.value(i));
        }
        // The button is looked up by its label among the dialog's children.
        QPushButton *ok = nullptr;
        for (QPushButton *b : dlg->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                ok = b;
        QVERIFY(ok);
        // With ok as the context object, the pending click is dropped if the button is destroyed
        // first.
        QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
    };
}

} // namespace

class TestGpsTable : public QObject
{
    Q_OBJECT

private slots:
    void tableShowsListInOrder()
    {
        GpsPlaceList list = defaultPlaces();
        // The split is at the first comma: "12.5" gives a latitude and an empty longitude, and
        // "1,2,3" gives "1" and "2,3".
        list.append(GpsPlace{"Odd", "12.5"});
        list.append(GpsPlace{"Odder", "1,2,3"});
        GpsTableWidget table(&list);
        QCOMPARE(table.columnCount(), 3);
        QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Name"));
        QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Latitude"));
        QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Longitude"));
        QCOMPARE(tableNames(&table), listNames(list));
        QCOMPARE(table.row_texts(1), (QStringList{"LA", "33.98997825", "-118.1799805"}));
        // A position without a comma, or with several, loses nothing from view.
        QCOMPARE(table.row_texts(3), (QStringList{"Odd", "12.5", ""}));
        QCOMPARE(table.row_texts(4), (QStringList{"Odder", "1", "2,3"}));
        QCOMPARE(table.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(table.selectionMode(), QAbstractItemView::SingleSelection);
    }

    // Expected results are 1 for an inserted place, 2 for a name already in the list and 0 for too
    // few texts. A row outside the table is moved to the nearest end: with three places, 99
    // becomes 3 and -5 becomes 0.
    void insertPlaceResults_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("top") << 0 << QStringList{"Kabul", "34.5", "69.1"} << 1
                             << QStringList{"Kabul", "New York", "LA", "Chicago"};
        QTest::newRow("middle") << 2 << QStringList{"Kabul", "34.5", "69.1"} << 1
                                << QStringList{"New York", "LA", "Kabul", "Chicago"};
        QTest::newRow("end") << 3 << QStringList{"Kabul", "34.5", "69.1"} << 1
                             << QStringList{"New York", "LA", "Chicago", "Kabul"};
        QTest::newRow("past the end") << 99 << QStringList{"Kabul", "34.5", "69.1"} << 1
                                      << QStringList{"New York", "LA", "Chicago", "Kabul"};
        QTest::newRow("before the start") << -5 << QStringList{"Kabul", "34.5", "69.1"} << 1
                                          << QStringList{"Kabul", "New York", "LA", "Chicago"};
        // Names are compared without regard to case, so "new york" collides with "New York".
        QTest::newRow("same name other case")
            << 0 << QStringList{"new york", "1", "2"} << 2 << QStringList{"New York", "LA", "Chicago"};
        QTest::newRow("too few texts")
            << 0 << QStringList{"Kabul", "34.5"} << 0 << QStringList{"New York", "LA", "Chicago"};
    }
    void insertPlaceResults()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);
        QFETCH(int, result);
        QFETCH(QStringList, names);
        GpsPlaceList list = defaultPlaces();
        GpsTableWidget table(&list);
        QString warning, title;
        // Armed for every row, although the table warns just for result 0. For a duplicate name it
        // returns 2 silently and leaves the message to the dialog, as
        // dialogInsertRefusesExistingName() shows.
        ModalAnswer answer(pressOk(&warning, &title));
        QCOMPARE(table.insert_place(row, texts), result);
        QCOMPARE(listNames(list), names);
        QCOMPARE(tableNames(&table), names);
        if (result == 0) {
            QCOMPARE(title, QStringLiteral("Failed"));
            QCOMPARE(warning, QStringLiteral("Could not insert. Not sufficient information."));
        } else {
            QVERIFY(warning.isEmpty());
        }
        if (result == 1) {
            // The expected order tells where the new place landed. Its two texts must have been
            // joined to "34.5,69.1" in the list and still be separate cells in the table.
            const int at = names.indexOf("Kabul");
            QCOMPARE(list.at(at).second, QStringLiteral("34.5,69.1"));
            QCOMPARE(table.row_texts(at), (QStringList{"Kabul", "34.5", "69.1"}));
        }
    }

    // The new place goes to the current row plus one. Without a current row that is -1 + 1 = 0,
    // the top.
    void dialogInsertGoesBelowCurrentRow_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        QTest::newRow("no current row") << -1 << 0;
        QTest::newRow("row 2 current") << 2 << 3;
        QTest::newRow("row 0 current") << 0 << 1;
    }
    void dialogInsertGoesBelowCurrentRow()
    {
        QFETCH(int, current);
        QFETCH(int, expected);
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        if (current >= 0)
            dlg.tableWidget->selectRow(current);
        QStringList shown;
        ModalAnswer answer(fillEdit({"Paris", "48.85", "2.35"}, &shown));
        dlg.insert();
        QVERIFY(answer.answered);
        // A new entry starts with empty fields and not with the values of the current row.
        QCOMPARE(shown, (QStringList{"", "", ""}));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(expected), (GpsPlace{"Paris", "48.85,2.35"}));
        QCOMPARE(dlg.tableWidget->row_texts(expected), (QStringList{"Paris", "48.85", "2.35"}));
        // The inserted row becomes the current one, so a further insert would go below it.
        QCOMPARE(dlg.tableWidget->currentRow(), expected);
    }

    void dialogInsertRefusesExistingName()
    {
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        // The warning is expected to have an empty title; starting from another text proves that
        // the handler really stored it.
        QString warning, title = QStringLiteral("unset");
        ModalAnswer answer({fillEdit({"new york", "1", "2"}), pressOk(&warning, &title)});
        dlg.insert();
        QCOMPARE(list, defaultPlaces());
        QCOMPARE(warning, QStringLiteral("new york is already on entries."));
        QCOMPARE(title, QString());
        // The refused name leads the user to the place that already has it, here "New York" in row
        // 0.
        QCOMPARE(dlg.tableWidget->currentRow(), 0);
    }

    void dialogInsertCancelledChangesNothing()
    {
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        // The empty list makes fillEdit() reject the dialog.
        ModalAnswer answer(fillEdit({}));
        dlg.insert();
        QVERIFY(answer.answered);
        QCOMPARE(list, defaultPlaces());
        QCOMPARE(dlg.tableWidget->rowCount(), 3);
    }

    // The edited place keeps its own name, so the check for duplicates must not count the row
    // being edited.
    void editKeepsNameAndChangesLatitude()
    {
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        dlg.tableWidget->selectRow(1);
        QVERIFY(dlg.pushButton_edit->isEnabled());
        QStringList shown;
        // The longitude goes back in as it was shown, so that a change to it could come from
        // nothing but the edit itself.
        ModalAnswer answer(fillEdit({"LA", "34.05", "-118.1799805"}, &shown));
        dlg.edit();
        QCOMPARE(shown, (QStringList{"LA", "33.98997825", "-118.1799805"}));
        QCOMPARE(list.at(1), (GpsPlace{"LA", "34.05,-118.1799805"}));
        QCOMPARE(dlg.tableWidget->row_texts(1), (QStringList{"LA", "34.05", "-118.1799805"}));
        QCOMPARE(list.size(), 3);
    }

    void editToAnotherPlacesNameIsRefused()
    {
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        dlg.tableWidget->selectRow(0);
        QString warning;
        ModalAnswer answer({fillEdit({"CHICAGO", "1", "2"}), pressOk(&warning)});
        dlg.edit();
        QCOMPARE(list, defaultPlaces());
        QCOMPARE(warning, QStringLiteral("CHICAGO is already on entries."));
        // The selection moves from the edited row 0 to row 2, where the other place with that name
        // stands.
        QCOMPARE(dlg.tableWidget->currentRow(), 2);
    }

    // Calls the table directly, since the entry dialog hands over three texts and would not reach
    // this refusal.
    void editCurrentRowNeedsThreeTexts()
    {
        GpsPlaceList list = defaultPlaces();
        GpsTableWidget table(&list);
        table.selectRow(0);
        QString warning, title;
        ModalAnswer answer(pressOk(&warning, &title));
        QVERIFY(!table.edit_current_row({"X", "1"}));
        QCOMPARE(title, QStringLiteral("Failed"));
        QCOMPARE(warning, QStringLiteral("Could not edit."));
        QCOMPARE(list, defaultPlaces());
    }

    void dialogBuiltOnceWithItsButtons()
    {
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        // The constructor builds no widgets, so the table pointer is null until setupUi() has run.
        QVERIFY(!dlg.tableWidget);
        dlg.setupUi();
        GpsTableWidget *table = dlg.tableWidget;
        dlg.setupUi();
        // A second setupUi() must keep the existing table, or pointers taken earlier would no
        // longer point at the one in use.
        QCOMPARE(dlg.tableWidget, table);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("GPS Table"));
        QCOMPARE(dlg.minimumSize(), QSize(300, 500));
        QCOMPARE(table->columnWidth(0), 150);
        QStringList labels;
        for (QPushButton *b : {dlg.pushButton_insert, dlg.pushButton_remove, dlg.pushButton_edit,
                               dlg.pushButton_map, dlg.pushButton_export, dlg.pushButton_import})
            labels << b->text();
        QCOMPARE(labels, (QStringList{"Insert...", "Remove", "Edit...", "Map", "Export...", "Import..."}));
        // A QImage that fails to load has size 0 by 0, so the comparison also proves that the
        // icons are among the program's resources.
        for (const char *icon : {":/icons/triup.png", ":/icons/tridown.png"})
            QCOMPARE(QImage(QString::fromLatin1(icon)).size(), QSize(16, 16));
        QVERIFY(!dlg.pushButton_up->icon().isNull());
        QVERIFY(!dlg.pushButton_down->icon().isNull());
    }

    // A row breaks one of the two numbers and leaves the other valid, so the message shows which
    // check refused it. The two editing rows start from "New York" and the others insert a new
    // place.
    void entryRefusesMissingOrOutOfRangePositions_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("message");
        const QString lat = QStringLiteral("The latitude must be a number from -90 to 90.");
        const QString lon = QStringLiteral("The longitude must be a number from -180 to 180.");
        QTest::newRow("empty latitude") << false << QStringLiteral("") << QStringLiteral("174.77557") << lat;
        // A minus sign is a fine start while typing but not a number, so it has to be caught when
        // OK is pressed.
        QTest::newRow("latitude a sign only")
            << false << QStringLiteral("-") << QStringLiteral("174.77557") << lat;
        QTest::newRow("latitude past the pole")
            << false << QStringLiteral("90.5") << QStringLiteral("10") << lat;
        QTest::newRow("latitude below the pole")
            << false << QStringLiteral("-91") << QStringLiteral("10") << lat;
        QTest::newRow("empty longitude") << false << QStringLiteral("-41.28664") << QStringLiteral("") << lon;
        QTest::newRow("longitude past 180")
            << false << QStringLiteral("10") << QStringLiteral("180.01") << lon;
        QTest::newRow("longitude below -180")
            << false << QStringLiteral("10") << QStringLiteral("-200") << lon;
        QTest::newRow("edit to an empty latitude")
            << true << QStringLiteral("") << QStringLiteral("-73.98001693") << lat;
        QTest::newRow("edit past the date line")
            << true << QStringLiteral("40.74997906") << QStringLiteral("181") << lon;
    }
    // A refused position keeps the entry dialog open with what was typed; the list stays as it was.
    void entryRefusesMissingOrOutOfRangePositions()
    {
        QFETCH(bool, editing);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, message);
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        if (editing)
            dlg.tableWidget->selectRow(0);
        const QStringList typed{"Wellington", latitude, longitude};
        QString warning, title;
        QStringList kept;
        bool stillOpen = false;
        // Three windows in turn: the entry dialog is filled and OK pressed, the warning is
        // answered, and then the entry dialog must be in front again. The last handler records its
        // state before closing it, because values() is of no use once the blocking call has
        // returned.
        ModalAnswer answer({typeAndPressOk(typed), pressOk(&warning, &title), [&](QWidget *w) {
                                auto *entry = qobject_cast<GpsTableEditDlg *>(w);
                                stillOpen = entry && entry->isVisible();
                                if (entry)
                                    kept = entry->values();
                                // Ends the entry dialog, without which insert() or edit() would
                                // not return.
                                w->close();
                            }});
        if (editing)
            dlg.edit();
        else
            dlg.insert();
        // Fewer than three answers would mean that the warning did not appear or that the entry
        // dialog closed along with it.
        QCOMPARE(answer.answered, 3);
        QCOMPARE(title, QStringLiteral("Failed"));
        QCOMPARE(warning, message);
        QVERIFY(stillOpen);
        QCOMPARE(kept, typed);
        QCOMPARE(list, defaultPlaces());
        QCOMPARE(tableNames(dlg.tableWidget), listNames(defaultPlaces()));
    }

    // Both limits belong to the allowed range: 90 and -180 pass, where 90.5 and -200 are refused
    // above.
    void entryTakesPositionsAtTheLimits_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::newRow("north-west corner") << QStringLiteral("90") << QStringLiteral("-180");
        QTest::newRow("south-east corner") << QStringLiteral("-90") << QStringLiteral("180");
        QTest::newRow("Wellington") << QStringLiteral("-41.28664") << QStringLiteral("174.77557");
    }
    void entryTakesPositionsAtTheLimits()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        ModalAnswer answer(typeAndPressOk({"Edge", latitude, longitude}));
        dlg.insert();
        // A single answered window means that no warning followed the entry dialog.
        QCOMPARE(answer.answered, 1);
        QCOMPARE(list.size(), 4);
        // No row is current, so the place is inserted at the top. The position keeps the digits as
        // they were typed.
        QCOMPARE(list.first(), (GpsPlace{"Edge", latitude + QLatin1Char(',') + longitude}));
    }

    // Every position shows whole when the table comes up, the longest longitudes included.
    void positionColumnsShowTheirText()
    {
        GpsPlaceList list = defaultPlaces();
        // A minus sign, three digits before the point and eight after it make about the widest
        // longitude the columns have to hold.
        list.append(GpsPlace{"Far", "-77.84628234,-166.66803588"});
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        dlg.show();
        // Column widths and the viewport have their final size after the dialog has been laid out
        // on screen, so measuring waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        GpsTableWidget *table = dlg.tableWidget;
        const QFontMetrics metrics(table->font());
        // The item's text sits inside a margin on either side of the cell.
        const int margin =
            2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        for (int column : {1, 2}) {
            const int header = table->horizontalHeader()->sectionSizeHint(column);
            QVERIFY2(table->columnWidth(column) >= header, qPrintable(QString::number(column)));
            for (int row = 0; row < table->rowCount(); ++row) {
                const QRect cell = table->visualItemRect(table->item(row, column));
                const QString text = table->item(row, column)->text();
                QVERIFY2(cell.width() >= metrics.horizontalAdvance(text) + margin, qPrintable(text));
                // QRect::right() is the last pixel inside the cell, so it may be at most the
                // viewport width minus one. Beyond that the user would have to scroll sideways to
                // read the position.
                QVERIFY2(cell.right() < table->viewport()->width(), qPrintable(text));
            }
        }
    }

    // Follows one selection through a chain of moves; the later steps depend on the order left by
    // the earlier ones.
    void removeUpDownAndButtons()
    {
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        // Nothing is selected yet, so the buttons that act on a row must be disabled.
        for (QPushButton *b :
             {dlg.pushButton_remove, dlg.pushButton_edit, dlg.pushButton_up, dlg.pushButton_down})
            QVERIFY(!b->isEnabled());

        dlg.tableWidget->selectRow(0);
        QVERIFY(!dlg.pushButton_up->isEnabled());
        QVERIFY(dlg.pushButton_down->isEnabled());
        // The slot is called although its button is disabled, so it has to guard the top row
        // itself.
        dlg.up();
        QCOMPARE(listNames(list), (QStringList{"New York", "LA", "Chicago"}));

        dlg.down();
        QCOMPARE(listNames(list), (QStringList{"LA", "New York", "Chicago"}));
        QCOMPARE(tableNames(dlg.tableWidget), listNames(list));
        // The selection travels with the moved place, which is what lets the next down() carry
        // "New York" on.
        QCOMPARE(dlg.tableWidget->currentRow(), 1);
        // The position must move together with the name, in the list as well as in the cells.
        QCOMPARE(list.at(1).second, QStringLiteral("40.74997906,-73.98001693"));
        QCOMPARE(dlg.tableWidget->row_texts(1), (QStringList{"New York", "40.74997906", "-73.98001693"}));

        dlg.down();
        QCOMPARE(dlg.tableWidget->currentRow(), 2);
        QVERIFY(!dlg.pushButton_down->isEnabled());
        QVERIFY(dlg.pushButton_up->isEnabled());
        // At the last row a further down() has to change nothing.
        dlg.down();
        QCOMPARE(listNames(list), (QStringList{"LA", "Chicago", "New York"}));

        dlg.up();
        QCOMPARE(listNames(list), (QStringList{"LA", "New York", "Chicago"}));
        QCOMPARE(dlg.tableWidget->currentRow(), 1);

        dlg.remove();
        // "New York" had come back to row 1 and was still current, so it is the one removed.
        QCOMPARE(listNames(list), (QStringList{"LA", "Chicago"}));
        QCOMPARE(tableNames(dlg.tableWidget), listNames(list));
        while (!list.isEmpty()) {
            // Selects a row anew before each removal, so the loop does not rely on what remove()
            // leaves selected.
            dlg.tableWidget->selectRow(0);
            dlg.remove();
        }
        QCOMPARE(dlg.tableWidget->rowCount(), 0);
        // With an empty table there is no current row, and the call must do nothing.
        dlg.remove();
        QVERIFY(list.isEmpty());
    }

    void mapLinkOfPlace_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("link");
        // The position appears twice in the link, as the place and as the centre of the view, and
        // the zoom of 8 passed by the test becomes "8z".
        QTest::newRow("place") << "https://maps.example.org"
                               << "40.74997906,-73.98001693"
                               << "https://maps.example.org/maps/place/40.74997906,-73.98001693/"
                                  "@40.74997906,-73.98001693,8z";
        // The slash that ends the base must not be doubled when the path is appended.
        QTest::newRow("http base with trailing slash") << "http://maps.example.org/"
                                                       << "1,2"
                                                       << "http://maps.example.org/maps/place/1,2/@1,2,8z";
        // Slash, question mark and hash become %2F, %3F and %23, so the text stays within its path
        // segment and starts no query or fragment. Commas stay as they are.
        QTest::newRow("text that would leave the path")
            << "https://maps.example.org"
            << "1/../x?y#z"
            << "https://maps.example.org/maps/place/1%2F..%2Fx%3Fy%23z/@1%2F..%2Fx%3Fy%23z,8z";
        // A base that is empty or has a scheme other than http or https gives way to
        // default_base(). The expected links are built from that function, so the test does not
        // depend on its value.
        QTest::newRow("unsafe base replaced") << "javascript:alert(1)"
                                              << "1,2" << maplink::default_base() + "/maps/place/1,2/@1,2,8z";
        QTest::newRow("file base replaced") << "file:///etc"
                                            << "1,2" << maplink::default_base() + "/maps/place/1,2/@1,2,8z";
        QTest::newRow("empty base replaced") << ""
                                             << "1,2" << maplink::default_base() + "/maps/place/1,2/@1,2,8z";
    }
    void mapLinkOfPlace()
    {
        QFETCH(QString, base);
        QFETCH(QString, position);
        QFETCH(QString, link);
        // Compared in fully encoded form, since the default toString() decodes some escapes and
        // could hide a missing one.
        QCOMPARE(maplink::place_link(position, 8, base).toString(QUrl::FullyEncoded), link);
    }

    void openLinkOnlyForWebSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://maps.example.org/x" << true;
        QTest::newRow("http") << "http://maps.example.org/x" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("mailto") << "mailto:a@example.org" << false;
    }
    void openLinkOnlyForWebSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // Has to be in place before open_link(), because the number of links it collects proves
        // that a refused one was not passed on.
        UrlCatcher catcher;
        QCOMPARE(maplink::open_link(QUrl(url)), opened);
        QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
    }

    void showMapOpensCurrentPlace()
    {
        // Stored before showMap() so that the link is built on a known host; the entry is removed
        // again at the end of the test.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("map_base_address_SE"), QStringLiteral("https://maps.example.org"));
        GpsPlaceList list = defaultPlaces();
        QString data_dir;
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        UrlCatcher catcher;
        dlg.showMap();
        // Without a current row there is no place to show, and no link may be opened.
        QVERIFY(catcher.urls.isEmpty());
        dlg.tableWidget->selectRow(0);
        dlg.showMap();
        QCOMPARE(catcher.urls.size(), 1);
        QVERIFY(catcher.urls.at(0).toString().endsWith(
            "/maps/place/40.74997906,-73.98001693/@40.74997906,-73.98001693,8z"));
        QCOMPARE(catcher.urls.at(0).host(), QStringLiteral("maps.example.org"));
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .remove(QStringLiteral("map_base_address_SE"));
    }

    void gpdRoundTripAndLayout()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("myGPS.gpd");
        // A name outside ASCII checks the text encoding. The two places called "dup" check that a
        // file is taken as it stands, without the refusal of duplicates that applies to inserting.
        GpsPlaceList list{
            {"Zürich", "47.36667,8.55"}, {"Tokyo", "35.6895,139.69171"}, {"dup", "1,2"}, {"dup", "3,4"}};
        QString data_dir = dir.path();
        GpsTableDlg dlg(&list, data_dir);
        dlg.setupUi();
        QVERIFY(dlg.export_to(path));

        list = defaultPlaces();
        // The test changed the list behind the table's back, so the rows have to be rebuilt from
        // it.
        dlg.tableWidget->reload_rows();
        QVERIFY(dlg.import_from(path));
        QCOMPARE(list, (GpsPlaceList{{"Zürich", "47.36667,8.55"},
                                     {"Tokyo", "35.6895,139.69171"},
                                     {"dup", "1,2"},
                                     {"dup", "3,4"}}));
        QCOMPARE(tableNames(dlg.tableWidget), (QStringList{"Zürich", "Tokyo", "dup", "dup"}));

        // Two places: a 4-byte count, then four length-prefixed UTF-16 big-endian strings.
        QVERIFY(write_gpd_file(path, {{"A", "1,2"}, {"Bc", ""}}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Lengths are in bytes, not characters: "A" has 2, "1,2" has 6 and "Bc" has 4. The empty
        // position is written as length 0 with no bytes after it.
        const QByteArray expected = QByteArray::fromHex("00000002"
                                                        "00000002"
                                                        "0041"
                                                        "00000006"
                                                        "0031002c0032"
                                                        "00000004"
                                                        "00420063"
                                                        "00000000");
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(bytes.toHex(), expected.toHex());
    }

    // What can be read up to the damage is kept, and a place counts when both its name and its
    // position are complete.
    void gpdDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("names");
        auto str = [](const QString &s) {
            QByteArray b;
            QDataStream out(&b, QIODevice::WriteOnly);
            // Fixes the stream format, so the bytes do not change with the Qt version the test is
            // built against.
            out.setVersion(QDataStream::Qt_5_6);
            out << s;
            return b;
        };
        const QByteArray two = str("A") + str("1,2") + str("B") + str("3,4");
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("count only") << QByteArray::fromHex("00000003") << QStringList{};
        // The count claims 4294967295 places. The reader must stop where the data ends and cannot
        // rely on the count to reserve memory.
        QTest::newRow("huge count, two places")
            << QByteArray::fromHex("ffffffff") + two << QStringList{"A", "B"};
        QTest::newRow("count larger than places")
            << QByteArray::fromHex("00000005") + two << QStringList{"A", "B"};
        // Here the count is the limit: the second place is intact but lies beyond it, so it is not
        // read.
        QTest::newRow("count smaller than places")
            << QByteArray::fromHex("00000001") + two << QStringList{"A"};
        // "3,4" takes 6 bytes and loses 3 of them. The name "B" is still whole, but without its
        // position the place is dropped.
        QTest::newRow("cut inside a position")
            << QByteArray::fromHex("00000002") + two.left(two.size() - 3) << QStringList{"A"};
        // The length 0x7ffffffe is even, and so passes as UTF-16, yet just two bytes follow it.
        // The place before it has to survive.
        QTest::newRow("string claiming 2 GB")
            << QByteArray::fromHex("00000002") + str("A") + str("1,2") + QByteArray::fromHex("7ffffffe0041")
            << QStringList{"A"};
        // UTF-16 text takes two bytes per unit, so a length of 3 cannot be right even though three
        // bytes are there.
        QTest::newRow("odd string length")
            << QByteArray::fromHex("00000001") + QByteArray::fromHex("00000003414243") << QStringList{};
    }
    void gpdDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.gpd");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        GpsPlaceList list = defaultPlaces();
        QString data_dir = dir.path();
        GpsTableDlg dlg(&list, data_dir);
        // A damaged file still counts as imported, and what was read replaces the old list, even
        // when that is nothing at all. setupUi() was not called here, yet the table is in place
        // for the check that follows.
        QVERIFY(dlg.import_from(path));
        QCOMPARE(listNames(list), names);
        QCOMPARE(tableNames(dlg.tableWidget), names);
        // Reading never writes.
        QCOMPARE(QFileInfo(path).size(), qint64(bytes.size()));
    }

    // Unlike a damaged file, one that cannot be opened makes the import fail, and the list in use
    // must not be cleared.
    void importOfMissingFileWarnsAndKeepsList()
    {
        QTemporaryDir dir;
        GpsPlaceList list = defaultPlaces();
        QString data_dir = dir.path();
        GpsTableDlg dlg(&list, data_dir);
        QString warning, title;
        ModalAnswer answer(pressOk(&warning, &title));
        const QString path = dir.filePath("missing.gpd");
        QVERIFY(!dlg.import_from(path));
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY(warning.startsWith("Could not read " + path + "\n"));
        // Something must follow the line break, so that the user gets a reason as well as the
        // path.
        QVERIFY(warning.size() > QString("Could not read " + path + "\n").size());
        QCOMPARE(list, defaultPlaces());
        // Trying to read must not create the file.
        QVERIFY(!QFileInfo::exists(path));
    }

    void exportToUnwritablePlaceWarns()
    {
        QTemporaryDir dir;
        GpsPlaceList list = defaultPlaces();
        QString data_dir = dir.path();
        GpsTableDlg dlg(&list, data_dir);
        QString warning, title;
        ModalAnswer answer(pressOk(&warning, &title));
        // The parent folders do not exist, and the export is expected to fail instead of creating
        // them.
        const QString path = dir.filePath("no/such/folder/x.gpd");
        QVERIFY(!dlg.export_to(path));
        QCOMPARE(title, QStringLiteral("Failed"));
        QCOMPARE(warning, "Could not open " + path);
    }

    void exportReplacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("x.gpd");
        QVERIFY(write_gpd_file(path, defaultPlaces()));
        // The second list is shorter than the first, and reading back must give its single place,
        // with nothing appended or merged.
        QVERIFY(write_gpd_file(path, {{"Only", "1,2"}}));
        GpsPlaceList read;
        QVERIFY(read_gpd_file(path, &read));
        QCOMPARE(read, (GpsPlaceList{{"Only", "1,2"}}));
    }
};

VEMLARIX_TEST_MAIN(TestGpsTable)
#include "tst_gpstable.moc"
