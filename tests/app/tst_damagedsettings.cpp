// Settings files damaged on disk: the program still starts, with the default layout, and a
// stored list gives the entries it holds, however large the count stored beside them.

#include "windowfixture.h"

#include "fileops/renamedlg.h"
#include "metadata/searchdialog.h"

#include <QColor>
#include <QComboBox>
#include <QProcess>
#include <QSplitter>

namespace {

using Values = QVariantMap;

// The settings file of a store, as the program finds it in a home.
QString storeFile(const QString &home, const QString &application)
{
    return home + QStringLiteral("/.config/turvanelo/") + application + QStringLiteral(".conf");
}

void writeStore(const QString &file, const Values &values)
{
    QSettings s(file, QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
    s.sync();
}

// A settings array whose stored size is far beyond the entries it holds.
Values bloatedArray(const QString &array, const QStringList &keys, const QStringList &texts)
{
    Values v;
    v.insert(array + QStringLiteral("/size"), 2000000000);
    for (int i = 0; i < texts.size(); ++i)
        for (const QString &key : keys)
            v.insert(QStringLiteral("%1/%2/%3").arg(array).arg(i + 1).arg(key), texts.at(i));
    return v;
}

template <int N> QByteArray bytes(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

// Splitter sizes counted in billions, with no size following (the toolkit reserves them all).
const QByteArray splitterBillions = bytes("\0\0\0\xff\0\0\0\x1\x7f\xff\xff\xff");
// A window state whose tool-bar section claims billions of lines.
const QByteArray toolBarLinesBillions = bytes("\0\0\0\xff\0\0\0\0\xfc\x7f\xff\xff\xff");
// A window state whose dock section names an area beyond the four there are.
const QByteArray dockAreaBeyond = bytes("\0\0\0\xff\0\0\0\0\xfd\0\0\0\x1\x7f\0\0\0\0\0\0\x64\0\0\0\x64"
                                        "\xfc\x1\0\0\0\0");
// A dock area whose item count is in billions.
const QByteArray dockItemsBillions = bytes("\0\0\0\xff\0\0\0\0\xfd\0\0\0\x1\0\0\0\x1\0\0\0\x64\0\0\0\x64"
                                           "\xfc\x1\x7f\xff\xff\xff");

// The program as the user starts it in the home, until its window is complete: it must end
// by itself, as the start asks, having shown the window.
void startsAndQuits(const QString &home)
{
    QCOMPARE(testsupport::runUntilWindowComplete(QStringLiteral(VEMLARIX_PROGRAM),
                                                 testsupport::programEnvironment(home)),
             QByteArray("first paint\nwindow complete\n"));
}

QList<int> dockWidths(const MainWindow *w)
{
    return {w->dock_treeView->width(), w->centralGroupBox->width(), w->dock_viewers->width()};
}

} // namespace

class TestDamagedSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void init() { windowfixture::forgetSettings(); }

    // The program as the user starts it, in a home whose settings file was damaged.
    void theProgramStarts_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<Values>("values");
        const QString main = QStringLiteral("turva");
        QTest::newRow("viewer splitter") << main << Values{{"view_splitter_SE", splitterBillions}};
        QTest::newRow("window state, tool-bar lines")
            << main << Values{{"saved_state_SE", toolBarLinesBillions}};
        QTest::newRow("window state, dock area") << main << Values{{"saved_state_SE", dockAreaBeyond}};
        QTest::newRow("window state, dock items") << main << Values{{"saved_state_SE", dockItemsBillions}};
        QTest::newRow("window geometry")
            << main << Values{{"saved_geometry_SE", bytes("\x1\xd9\xd0\xcb\0\x3\0\0\x7f\xff")}};
        QTest::newRow("favourites") << main
                                    << bloatedArray("favorites_stringList_SE", {"fav_path_SE", "fav_name_SE"},
                                                    {"/tmp"});
        QTest::newRow("visited folders")
            << main << bloatedArray("visited_dirs_SE", {"visited_dir_SE"}, {"/tmp"});
        QTest::newRow("edit window state")
            << QStringLiteral("editwin") << Values{{"saved_state_SE", toolBarLinesBillions}};
    }

    void theProgramStarts()
    {
        QFETCH(QString, application);
        QFETCH(Values, values);
        QTemporaryDir home;
        writeStore(storeFile(home.path(), application), values);

        startsAndQuits(home.path());
    }

    // A value kept in the toolkit's stream format ("@Variant(...)") whose list claims billions of
    // entries: the program starts, the file keeps every other line as it was, and a window on it
    // has the defaults for the damaged keys and what the user set for the others.
    void damagedStoredValueTakesItsDefault_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("damaged");
        QTest::newRow("ratings switch, texts in billions")
            << "turva"
            << "actionShow_rating_SE" << QByteArray(R"(@Variant(\0\0\0\v\x7f\xff\xff\xff))");
        QTest::newRow("fit to width, values in billions")
            << "turva"
            << "actionFit_Width_SE" << QByteArray(R"(@Variant(\0\0\0\t\x7f\xff\xff\xff))");
        QTest::newRow("skin, numbers in billions")
            << "turva"
            << "current_skin_style_SE"
            << QByteArray(R"(@Variant(\0\0\0\x7f\0\0\0\vQList<int>\0\x7f\xff\xff\xff))");
        QTest::newRow("edit window colour, a list inside a list")
            << "editwin"
            << "resizeCanvas_bgColor_SE"
            << QByteArray(R"(@Variant(\0\0\0\t\0\0\0\x1\0\0\0\v\x7f\xff\xff\xff))");
    }

    void damagedStoredValueTakesItsDefault()
    {
        QFETCH(QString, application);
        QFETCH(QString, key);
        QFETCH(QByteArray, damaged);
        QTemporaryDir home;
        const QString file = storeFile(home.path(), application);
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        // What the user set, around the damaged value, in its section and in another one.
        const QByteArray before =
            "[General]\nactionThumb_nail_SE=false\nfill_color_SE=@Variant(\\0\\0\\0\\x43\\x1\\xff\\xff"
            "\\xff\\xff\\0\\0\\0\\0\\0\\0)\n";
        const QByteArray after =
            "z_SE=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\n\\0\\0\\0\\x2\\0\\x61)\n\n"
            "[other_group]\nname_SE=\"a, b\"\n";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before + key.toLatin1() + "=" + damaged + "\n" + after);
        }
        startsAndQuits(home.path());
        if (QTest::currentTestFailed())
            return;

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before + after);
        const QSettings stored(file, QSettings::IniFormat);
        QVERIFY(!stored.contains(key));
        QCOMPARE(stored.value("fill_color_SE").value<QColor>(), QColor(Qt::red));
        QCOMPARE(stored.value("z_SE").toList(), QVariantList{QStringLiteral("a")});
        QCOMPARE(stored.value("other_group/name_SE").toString(), QStringLiteral("a, b"));
        if (application != "turva")
            return;
        const QString own = QSettings(QStringLiteral("turvanelo"), application).fileName();
        QVERIFY(QDir().mkpath(QFileInfo(own).path()));
        QFile::remove(own);
        QVERIFY(QFile::copy(file, own));
        auto w = windowfixture::startWindow();
        QVERIFY(!w->actionThumb_nail->isChecked());
        QVERIFY(w->actionShow_rating->isChecked());
        QVERIFY(!w->actionFit_Width->isChecked());
        QCOMPARE(w->current_skin_style, 0);
    }

    // A damaged layout is not half applied: the window is laid out as on a first start.
    void damagedLayoutGivesTheDefault_data()
    {
        QTest::addColumn<Values>("values");
        QTest::newRow("viewer splitter") << Values{{"view_splitter_SE", splitterBillions}};
        QTest::newRow("window state, dock area") << Values{{"saved_state_SE", dockAreaBeyond}};
        QTest::newRow("window state, dock items") << Values{{"saved_state_SE", dockItemsBillions}};
        QTest::newRow("window state, cut short") << Values{{"saved_state_SE", dockItemsBillions.left(20)}};
    }

    void damagedLayoutGivesTheDefault()
    {
        QFETCH(Values, values);
        QList<int> fresh;
        {
            auto w = windowfixture::startWindow();
            fresh = dockWidths(w.get());
            w.reset();
        }
        windowfixture::forgetSettings();
        writeStore(QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva")).fileName(), values);
        auto w = windowfixture::startWindow();
        QCOMPARE(dockWidths(w.get()), fresh);
        QVERIFY(!w->dock_treeView->isFloating());
        QVERIFY(!w->dock_viewers->isHidden());
        QCOMPARE(w->view_splitter->orientation(), Qt::Horizontal);
    }

    // Every stored list of the program: its entries, not its stored size.
    void storedListsEndWithTheirEntries_data()
    {
        QTest::addColumn<QString>("list");
        const QStringList texts{"one", "two", "three"};
        QTest::addColumn<QString>("application");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("favourites") << "favourites"
                                    << "turva"
                                    << bloatedArray("favorites_stringList_SE", {"fav_path_SE", "fav_name_SE"},
                                                    texts)
                                    << texts;
        QTest::newRow("visited folders")
            << "visited"
            << "turva" << bloatedArray("visited_dirs_SE", {"visited_dir_SE"}, texts) << texts;
        QTest::newRow("search places")
            << "places"
            << "turva_search"
            << bloatedArray("gps_list_pair_str_str_SE",
                            {"gps_list_pair_str_str_first_SE", "gps_list_pair_str_str_second_SE"}, texts)
            << texts;
        QTest::newRow("rename templates")
            << "templates"
            << "turva_rename"
            << bloatedArray("template/array_list_template_SE", {"template/list_template_SE"}, texts) << texts;
        QTest::newRow("slide-show music")
            << "music"
            << "turva_preferencedlg"
            << bloatedArray("list_dir_fn_pair_mp3_SE", {"fn_mp3_SE", "dir_mp3_SE"}, texts) << texts;
    }

    void storedListsEndWithTheirEntries()
    {
        QFETCH(QString, list);
        QFETCH(QString, application);
        QFETCH(Values, values);
        QFETCH(QStringList, expected);
        writeStore(QSettings(QStringLiteral("turvanelo"), application).fileName(), values);
        auto w = windowfixture::startWindow();

        QStringList shown;
        if (list == "favourites") {
            for (const auto &f : w->list_favorites)
                shown << f.second;
        } else if (list == "visited") {
            for (int i = 0; i < w->visitedComboBox->count(); ++i)
                shown << w->visitedComboBox->itemText(i);
        } else if (list == "places") {
            w->searchDialog->prepare(tmp.path());
            for (const auto &place : w->searchDialog->gps_list_pair_str_str)
                shown << place.first;
        } else if (list == "templates") {
            RenameDlg dlg(w.get(), w->lji_manager_ptr, w->browsing);
            dlg.readSettings_template();
            for (int i = 0; i < dlg.comboBox_template->count(); ++i)
                shown << dlg.comboBox_template->itemText(i);
        } else if (list == "music") {
            w->preferenceDlg->initMusicPlayer();
            for (const auto &song : w->preferenceDlg->list_dir_fn_pair_mp3)
                shown << song.first;
        }
        QCOMPARE(shown, expected);
    }
};

VEMLARIX_TEST_MAIN(TestDamagedSettings)
#include "tst_damagedsettings.moc"
