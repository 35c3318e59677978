/*
 * Checks the chooser for a city's GPS position from bottom to top: the bundled text resource, the
 * tree items, the model built from the text, and the dialog. Lines of country, city, latitude and
 * longitude become a two-level tree in GpsTreeModel, and the dialog's current row in that tree
 * decides whether its buttons work and what ends up in str_list. The dialog tests read the real
 * resource, so they depend on Afghanistan and Kabul coming first in it.
 */
#include "testsupport.h"

#include "modalhelpers.h"

#include "metadata/gpstreedlg.h"
#include "metadata/gpstreeitem.h"
#include "metadata/gpstreemodel.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTreeView>

using testmodal::UrlCatcher;

namespace {

// An invalid parent stands for the root, so passing {} lists the top-level rows.
QStringList childTexts(const QAbstractItemModel &m, const QModelIndex &parent, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < m.rowCount(parent); ++row)
        texts << m.index(row, column, parent).data().toString();
    return texts;
}

// Looks at column 0 of the direct children and does not descend. Without a match the result is an
// invalid index, so callers check isValid() before they use it.
QModelIndex find(const QAbstractItemModel &m, const QString &text, const QModelIndex &parent = {})
{
    for (int row = 0; row < m.rowCount(parent); ++row)
        if (m.index(row, 0, parent).data().toString() == text)
            return m.index(row, 0, parent);
    return {};
}

} // namespace

class TestGpsTree : public QObject
{
    Q_OBJECT

private slots:
    void resourceFollowsTheFormat()
    {
        QFile file(QString::fromLatin1(GpsTreeDlg::resource_path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The last newline makes the split below end in an empty string, which takeLast() removes.
        // It also means that at least one line is left, so lines.first() has something to return.
        QVERIFY(bytes.endsWith('\n'));
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(!bytes.contains('\0'));
        const QString text = QString::fromUtf8(bytes);
        // fromUtf8() puts a replacement character where bytes are malformed, so encoding the text
        // again gives back the same bytes only for well-formed input.
        QCOMPARE(text.toUtf8(), bytes); // valid UTF-8
        QStringList lines = text.split('\n');
        QCOMPARE(lines.takeLast(), QString());

        // Neither name may hold a semicolon. The optional fractions are groups of their own, which
        // is why latitude is capture 3 and longitude capture 5. The pattern counts digits but does
        // not limit values: a latitude of 99 matches and is caught by the range checks in the
        // loop.
        const QRegularExpression line(
            "^([^;]+);([^;]+);(-?\\d{1,2}(\\.\\d{1,9})?);(-?\\d{1,3}(\\.\\d{1,9})?)$");
        QVERIFY2(line.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        QVERIFY(lines.first().startsWith("Afghanistan;Kabul;"));

        QSet<QString> countries;
        QString last;
        bool nonAscii = false;
        for (const QString &l : lines) {
            const QRegularExpressionMatch m = line.match(l);
            QVERIFY2(m.hasMatch(), qPrintable(l));
            const double lat = m.captured(3).toDouble();
            const double lon = m.captured(5).toDouble();
            QVERIFY2(lat >= -90 && lat <= 90, qPrintable(l));
            QVERIFY2(lon >= -180 && lon <= 180, qPrintable(l));
            const QString country = m.captured(1);
            // The order A, A, B passes. A, B, A fails at the third line, because A is already in
            // the set while last is B. The model opens a new top-level row for each run of lines,
            // so a split country would be listed twice.
            if (country != last) {
                // One country's lines stand together.
                QVERIFY2(!countries.contains(country), qPrintable(country));
                countries.insert(country);
                last = country;
            }
            for (const QChar c : l)
                nonAscii = nonAscii || c.unicode() > 127;
        }
        // These are floors and not exact counts, so lines can be added to the resource without
        // touching the test.
        QVERIFY2(countries.size() >= 200, qPrintable(QString::number(countries.size())));
        QVERIFY2(lines.size() >= 1200, qPrintable(QString::number(lines.size())));
        QVERIFY(nonAscii);
    }

    void chooserTreeFromResource()
    {
        GpsTreeDlg dlg;
        QVERIFY(!dlg.treeView);
        dlg.setupUi();
        QVERIFY(dlg.treeView);
        QTreeView *view = dlg.treeView;
        // A second call must keep the widgets of the first, otherwise pointers taken in between
        // would go stale.
        dlg.setupUi();
        QCOMPARE(dlg.treeView, view);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("GPS Information"));

        const QAbstractItemModel &m = *dlg.model;
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Latitude"));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Longitude"));
        QVERIFY(m.rowCount() >= 200);
        const QModelIndex afghanistan = m.index(0, 0);
        QCOMPARE(afghanistan.data().toString(), QStringLiteral("Afghanistan"));
        // A country has no position of its own, so its latitude cell reads as empty text.
        QCOMPARE(m.index(0, 1).data().toString(), QString());
        const QStringList cities = childTexts(m, afghanistan);
        QCOMPARE(cities.first(), QStringLiteral("Kabul"));
        QVERIFY(cities.contains(QString::fromUtf8("Kandahār")));

        int total = 0;
        for (int row = 0; row < m.rowCount(); ++row) {
            const QModelIndex country = m.index(row, 0);
            QCOMPARE(m.parent(country), QModelIndex());
            total += m.rowCount(country);
            // Taken from column 2 on purpose: the parent of any cell in a city's row has to be the
            // country's column 0 index, and index equality compares the column too.
            const QModelIndex city = m.index(0, 2, country);
            QCOMPARE(m.parent(city), country);
            QVERIFY(!city.data().toString().isEmpty());
        }
        QVERIFY(total >= 1200);
    }

    void modelFromLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("top");
        // Holds the children expected under the first top-level row; later rows are compared by
        // name alone.
        QTest::addColumn<QStringList>("firstChildren");
        QTest::newRow("two countries") << "A;a1;1;2\nA;a2;3;4\nB;b1;5;6\n"
                                       << QStringList{"A", "B"} << QStringList{"a1", "a2"};
        // The return to A opens a third row instead of going back to the first one, so a2 is
        // missing from the first A's children.
        QTest::newRow("country in two runs")
            << "A;a1;1;2\nB;b1;5;6\nA;a2;3;4" << QStringList{"A", "B", "A"} << QStringList{"a1"};
        // The outer spaces have to go before the line is split. Otherwise the first line would
        // name a country with leading blanks, and A would appear as a second row.
        QTest::newRow("blank lines and spaces") << "\n  A;a1;1;2  \n\n\nA;a2;3;4\n"
                                                << QStringList{"A"} << QStringList{"a1", "a2"};
        // With no country to hang it on, the city x itself lands at the top level and has no
        // children.
        QTest::newRow("empty country before any")
            << ";x;1;2\nA;a1;1;2" << QStringList{"x", "A"} << QStringList{};
        QTest::newRow("nothing") << "" << QStringList{} << QStringList{};
    }
    void modelFromLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, top);
        QFETCH(QStringList, firstChildren);
        GpsTreeModel m(text);
        QCOMPARE(childTexts(m, {}), top);
        if (!top.isEmpty())
            QCOMPARE(childTexts(m, m.index(0, 0)), firstChildren);
        // One past the end in either direction gives an invalid index: with top A and B, row 2 is
        // refused, and so is column 3 of the three columns.
        QVERIFY(!m.index(top.size(), 0).isValid());
        QVERIFY(!m.index(0, 3).isValid());
        QCOMPARE(m.flags(QModelIndex()), Qt::NoItemFlags);
        if (!top.isEmpty()) {
            QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsSelectable);
            // Children hang on column 0 alone, as views expect of a tree model.
            QCOMPARE(m.rowCount(m.index(0, 1)), 0);
            QCOMPARE(m.data(m.index(0, 0), Qt::EditRole), QVariant());
        }
    }

    void shortLineReadsMissingColumnsEmpty()
    {
        GpsTreeModel m("A;a1;7\nA;a2;1;2;extra\n");
        const QModelIndex a = m.index(0, 0);
        QCOMPARE(m.index(0, 0, a).data().toString(), QStringLiteral("a1"));
        QCOMPARE(m.index(0, 1, a).data().toString(), QStringLiteral("7"));
        // The missing longitude is an invalid QVariant and not an empty string. In the second line
        // the surplus field does not disturb the columns before it.
        QCOMPARE(m.index(0, 2, a).data(), QVariant());
        QCOMPARE(m.index(1, 2, a).data().toString(), QStringLiteral("2"));
    }

    void treeItemBasics()
    {
        GpsTreeItem root({"h1", "h2"});
        // Passing the parent to the constructor sets the link upwards; appendChild() makes the
        // downward one. The count of 2 below shows that each child is listed once.
        auto *child = new GpsTreeItem({"c"}, &root);
        root.appendChild(child);
        auto *second = new GpsTreeItem({"d"}, &root);
        root.appendChild(second);
        QCOMPARE(root.childCount(), 2);
        QCOMPARE(root.child(1), second);
        QCOMPARE(root.child(2), nullptr);
        QCOMPARE(root.child(-1), nullptr);
        QCOMPARE(second->row(), 1);
        // An item without a parent has no siblings to count, and reports row 0.
        QCOMPARE(root.row(), 0);
        QCOMPARE(child->parentItem(), &root);
        QCOMPARE(child->data(0).toString(), QStringLiteral("c"));
        QCOMPARE(child->data(5), QVariant());
        QCOMPARE(root.columnCount(), 2);
    }

    void buttonsFollowCountryOrCity()
    {
        GpsTreeDlg dlg;
        dlg.setupUi();
        QVERIFY(!dlg.pushButton_map->isEnabled());
        QVERIFY(!dlg.pushButton_select->isEnabled());
        const QModelIndex afghanistan = dlg.model->index(0, 0);
        // A country can be current in the view, yet it has no coordinates to show or return, so
        // both buttons stay off until a city is current.
        dlg.treeView->setCurrentIndex(afghanistan);
        QVERIFY(!dlg.pushButton_map->isEnabled());
        QVERIFY(!dlg.pushButton_select->isEnabled());
        dlg.treeView->setCurrentIndex(dlg.model->index(0, 0, afghanistan));
        QVERIFY(dlg.pushButton_map->isEnabled());
        QVERIFY(dlg.pushButton_select->isEnabled());
    }

    void selectReturnsCityAndCancelKeepsIt()
    {
        // Stored before the dialog is created, so the value is there whenever the dialog comes to
        // read it. The key is removed again at the end.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("map_base_address_SE"), QStringLiteral("https://maps.example.org"));
        GpsTreeDlg dlg;
        dlg.setupUi();
        const QModelIndex afghanistan = dlg.model->index(0, 0);
        const QModelIndex kabul = find(*dlg.model, "Kabul", afghanistan);
        QVERIFY(kabul.isValid());
        const QString lat = kabul.sibling(kabul.row(), 1).data().toString();
        const QString lon = kabul.sibling(kabul.row(), 2).data().toString();
        QCOMPARE(lat.toDouble(), 34.52813);
        // The latitude cell is made current instead of the name. The dialog must still collect
        // name, latitude and longitude from the whole row.
        dlg.treeView->setCurrentIndex(kabul.sibling(kabul.row(), 1));

        UrlCatcher catcher;
        QTest::mouseClick(dlg.pushButton_map, Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.at(0).toString(),
                 "https://maps.example.org/maps/place/" + lat + "," + lon + "/@" + lat + "," + lon + ",8z");

        // exec() blocks in its own event loop, so the click is queued first and runs once that
        // loop has started.
        QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.pushButton_select, Qt::LeftButton); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.str_list, (QStringList{"Kabul", lat, lon}));

        // Another city picked, then Cancel: the last choice stays and the run is not accepted.
        dlg.treeView->setCurrentIndex(dlg.model->index(1, 0, afghanistan));
        // Calling the signal emits it, which reaches the dialog in the same way as a press on
        // Cancel.
        QTimer::singleShot(0, &dlg, [&] { dlg.buttonBox->rejected(); });
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QCOMPARE(dlg.str_list, (QStringList{"Kabul", lat, lon}));
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .remove(QStringLiteral("map_base_address_SE"));
    }
};

// The generated moc code is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
VEMLARIX_TEST_MAIN(TestGpsTree)
#include "tst_gpstree.moc"
