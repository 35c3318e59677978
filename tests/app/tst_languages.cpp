// Languages: the choice at start, the embedded catalogues, the Language menu and switching.

#include "../metadata/modalhelpers.h"
#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"

#include <QActionGroup>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QTranslator>

using windowfixture::forgetSettings;
using windowfixture::startWindow;

namespace {
// Opens the settings afresh under the same names the window cases write to, so a case can compare
// what reached the store with what a window merely holds. A missing key comes back as an empty
// string.
QString saved_locale()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
        .value(QStringLiteral("locale_saved"))
        .toString();
}

// Finds an entry by the code in its data, because the visible text holds the language's own name
// and a tab. Without a match the result is null, and most callers use it unchecked, so pass only
// codes that the menu lists.
QAction *language_entry(MainWindow *w, const QString &code)
{
    for (QAction *a : w->actionGroup_language->actions())
        if (a->data().toString() == code)
            return a;
    return nullptr;
}

// The toolkit's own button text, as its dialogs show it.
QString toolkit_cancel()
{
    // The lookup goes through the translators installed in the application. When none of them
    // knows the text, translate() gives back the source text, so "Cancel" here also means that no
    // toolkit translation is in effect.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}
} // namespace

// The cases build up from the bare choice of a code, through the embedded catalogues read one by
// one, to whole windows. A case that starts a window sets the default locale first, because the
// window settles its language while starting.
class TestLanguages : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each case and each data row, also after a failed one. The default locale belongs
    // to the whole process and the settings outlive a window, so without this reset one case's
    // language would decide the next one's start.
    void cleanup()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        forgetSettings();
    }

    void chooseLocale_data()
    {
        // "NIS" in the saved column is the marker for no choice yet; only then does the system
        // locale count. The toolkit column is separate because some languages have a program
        // catalogue but no toolkit one.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toolkit");
        QTest::newRow("nothing saved, de_AT") << "NIS"
                                              << "de_AT"
                                              << "de"
                                              << "de";
        // Both Chinese system locales lead to "cn", so the territory makes no difference here.
        // "tw" is reached only as a saved code, as a later row shows.
        QTest::newRow("nothing saved, zh_TW") << "NIS"
                                              << "zh_TW"
                                              << "cn"
                                              << "cn";
        QTest::newRow("nothing saved, zh_CN") << "NIS"
                                              << "zh_CN"
                                              << "cn"
                                              << "cn";
        // The system's "nb" is not mapped to the program's "no": a Norwegian system starts in
        // English, and Norwegian has to be chosen by hand.
        QTest::newRow("nothing saved, nb_NO") << "NIS"
                                              << "nb_NO"
                                              << "en"
                                              << "en";
        // The two results part here: the program runs in "pt", while the toolkit falls back to
        // "en" because it has no "pt" catalogue.
        QTest::newRow("nothing saved, pt_BR") << "NIS"
                                              << "pt_BR"
                                              << "pt"
                                              << "en";
        QTest::newRow("nothing saved, sv_SE") << "NIS"
                                              << "sv_SE"
                                              << "sv"
                                              << "en";
        QTest::newRow("nothing saved, no translation") << "NIS"
                                                       << "nl_NL"
                                                       << "en"
                                                       << "en";
        QTest::newRow("nothing saved, C locale") << "NIS"
                                                 << "C"
                                                 << "en"
                                                 << "en";
        QTest::newRow("saved code wins") << "fr"
                                         << "de_AT"
                                         << "fr"
                                         << "fr";
        QTest::newRow("saved tw") << "tw"
                                  << "zh_CN"
                                  << "tw"
                                  << "tw";
        QTest::newRow("saved no") << "no"
                                  << "de_AT"
                                  << "no"
                                  << "en";
        // Neither step checks a saved code against the known languages. "xx" passes through both
        // unchanged, and unknownSavedCode() shows what a window makes of it.
        QTest::newRow("saved unknown code kept") << "xx"
                                                 << "de_AT"
                                                 << "xx"
                                                 << "xx";
        // Lower-case "nis" is not the marker, so it counts as a saved code and keeps the system's
        // "de_AT" from being used.
        QTest::newRow("marker is case-sensitive") << "nis"
                                                  << "de_AT"
                                                  << "nis"
                                                  << "nis";
    }
    void chooseLocale()
    {
        QFETCH(QString, saved);
        QFETCH(QString, system);
        QFETCH(QString, code);
        QFETCH(QString, toolkit);
        // The second step gets the first one's result, not the system locale. For "NIS" and
        // "sv_SE" the first gives "sv" and the second turns that into "en".
        const QString chosen = MainWindow::choose_locale(saved, system);
        QCOMPARE(chosen, code);
        QCOMPARE(MainWindow::toolkit_locale(chosen), toolkit);
    }

    // Every program catalogue is embedded; menus are translated wherever a translation exists.
    void programCatalogues_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::newRow("en") << "en"
                            << "File";
        QTest::newRow("cn") << "cn"
                            << "文件";
        QTest::newRow("tw") << "tw"
                            << "檔案";
        QTest::newRow("da") << "da"
                            << "Filer";
        QTest::newRow("fi") << "fi"
                            << "Tiedosto";
        QTest::newRow("fr") << "fr"
                            << "Fichier";
        QTest::newRow("de") << "de"
                            << "Datei";
        // The Italian word is the same as the English one, so this row's text alone cannot tell a
        // translation from the fallback. The isEmpty() check in the test makes sure the Italian
        // catalogue does hold texts.
        QTest::newRow("it") << "it"
                            << "File";
        QTest::newRow("ja") << "ja"
                            << "ファイル";
        QTest::newRow("ko") << "ko"
                            << "파일";
        QTest::newRow("no") << "no"
                            << "Fil";
        QTest::newRow("pt") << "pt"
                            << "Arquivo";
        QTest::newRow("ru") << "ru"
                            << "Файл";
        QTest::newRow("es") << "es"
                            << "Archivo";
        QTest::newRow("sv") << "sv"
                            << "Arkiv";
    }
    void programCatalogues()
    {
        QFETCH(QString, code);
        QFETCH(QString, file);
        // This translator is never installed, so the lookup sees only the one catalogue and no
        // language left over from a window.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/translations/lang_") + code + QStringLiteral(".qm")));
        // English is the source language: its catalogue holds nothing, so the source text shows.
        const QString text = translator.translate("MainWindow", "File");
        QCOMPARE(text.isEmpty() ? QStringLiteral("File") : text, file);
        // Holds in both directions: the English catalogue must be empty, and every other one must
        // not be.
        QCOMPARE(code == QLatin1String("en"), translator.isEmpty());
    }

    void toolkitCatalogues_data()
    {
        // The three codes marked as absent, "no", "pt" and "sv", are those that toolkit_locale()
        // has to turn into "en". Adding or removing a toolkit catalogue therefore means changing
        // that mapping and these rows together.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("cancel");
        // The English catalogue exists but has no text for "Cancel", hence the empty string; in a
        // running program the source text then shows.
        QTest::newRow("en") << "en" << true << "";
        QTest::newRow("cn") << "cn" << true << "取消";
        QTest::newRow("tw") << "tw" << true << "取消";
        QTest::newRow("da") << "da" << true << "Annuller";
        QTest::newRow("fi") << "fi" << true << "Peru";
        QTest::newRow("fr") << "fr" << true << "Annuler";
        QTest::newRow("de") << "de" << true << "Abbrechen";
        QTest::newRow("it") << "it" << true << "Annulla";
        QTest::newRow("ja") << "ja" << true << "キャンセル";
        QTest::newRow("ko") << "ko" << true << "취소";
        QTest::newRow("ru") << "ru" << true << "Отмена";
        QTest::newRow("es") << "es" << true << "Cancelar";
        QTest::newRow("no") << "no" << false << "";
        QTest::newRow("pt") << "pt" << false << "";
        QTest::newRow("sv") << "sv" << false << "";
    }
    void toolkitCatalogues()
    {
        QFETCH(QString, code);
        QFETCH(bool, present);
        QFETCH(QString, cancel);
        const QString path = QStringLiteral(":/translationsqt/qtbase_%1.qm").arg(code);
        QCOMPARE(QFile::exists(path), present);
        QTranslator translator;
        // load() also tries shorter names when the exact file is missing, cutting at "_" and ".".
        // For an absent code it must fail on those as well, so a plain "qtbase" catalogue in that
        // folder would break the rows marked false.
        QCOMPARE(translator.load(path), present);
        // A translator that loaded nothing returns a null string, which compares equal to the
        // empty one in the rows.
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), cancel);
    }

    void menuInCatalogueOrder()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        auto w = startWindow();
        QStringList codes;
        for (QAction *a : w->menuLanguage->actions())
            codes << a->data().toString();
        // The order is that of the codes, not of the names shown: Chinese comes first as "cn", and
        // German as "de" stands before English as "en".
        QCOMPARE(codes, (QStringList{"cn", "da", "de", "en", "es", "fi", "fr", "it", "ja", "ko", "no", "pt",
                                     "ru", "sv", "tw"}));
        // The part after the tab lands in the menu's shortcut column, so the English names line up
        // at the right of the languages' own names.
        QCOMPARE(language_entry(w.get(), "de")->text(), QStringLiteral("Deutsch\t [German]"));
        QCOMPARE(language_entry(w.get(), "cn")->text(), QStringLiteral("中文 (简体)\t [Chinese Simplified]"));
        QCOMPARE(language_entry(w.get(), "tw")->text(),
                 QStringLiteral("中文 (繁體)\t [Chinese Traditional]"));
        // Being exclusive, the group has at most one checked entry, which is what lets the other
        // cases read the current choice from checkedAction().
        QVERIFY(w->actionGroup_language->isExclusive());
        QVERIFY(language_entry(w.get(), "en")->isChecked());
        QVERIFY(!w->menuLanguage->icon().isNull());
    }

    // A first start follows the system's locale, for the program and the toolkit.
    void firstStart_data()
    {
        // The last two columns watch the program and the toolkit apart. With "pt_BR" the File menu
        // reads "Arquivo" while the toolkit's button stays "Cancel".
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("de_AT") << "de_AT"
                               << "de"
                               << "Datei"
                               << "Abbrechen";
        QTest::newRow("zh_TW") << "zh_TW"
                               << "cn"
                               << "文件"
                               << "取消";
        QTest::newRow("nb_NO") << "nb_NO"
                               << "en"
                               << "File"
                               << "Cancel";
        QTest::newRow("pt_BR") << "pt_BR"
                               << "pt"
                               << "Arquivo"
                               << "Cancel";
    }
    void firstStart()
    {
        QFETCH(QString, system);
        QFETCH(QString, code);
        QFETCH(QString, file);
        QFETCH(QString, cancel);
        // Must come before startWindow(); with nothing saved, this default locale stands in for
        // the system's.
        QLocale::setDefault(QLocale(system));
        auto w = startWindow();
        QCOMPARE(w->current_locale, code);
        QCOMPARE(w->menuFile->title(), file);
        QCOMPARE(toolkit_cancel(), cancel);
        QAction *checked = w->actionGroup_language->checkedAction();
        // Stops the case when no entry is checked, since the next line would otherwise read
        // through a null pointer.
        QVERIFY(checked);
        QCOMPARE(checked->data().toString(), code);
    }

    void savedCodeWins()
    {
        // The temporary settings object ends with this statement and writes its value out, so the
        // choice is stored before the window starts.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("locale_saved"), "fr");
        // A different language from the saved one, so that French texts below can come only from
        // the saved code.
        QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
        auto w = startWindow();
        QCOMPARE(w->current_locale, QStringLiteral("fr"));
        QCOMPARE(w->menuFile->title(), QStringLiteral("Fichier"));
        QCOMPARE(toolkit_cancel(), QStringLiteral("Annuler"));
    }

    // Switching re-translates the form at once; texts made in code wait for the restart.
    void switchRetranslatesForm()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        auto w = startWindow();
        QCOMPARE(w->menuFile->title(), QStringLiteral("File"));
        QString message;
        // Has to stand before trigger(): the restart box is modal, so trigger() does not return
        // until something has answered it.
        testmodal::ModalAnswer answer(testmodal::pressOk(&message));
        language_entry(w.get(), "fr")->trigger();
        QCOMPARE(answer.answered, 1);
        // The box already speaks French, so the new catalogue is in effect before its text is put
        // together.
        QCOMPARE(message, QStringLiteral("Redémarrez le programme pour l'utiliser dans la langue choisie."));
        QCOMPARE(w->menuFile->title(), QStringLiteral("Fichier"));
        QCOMPARE(w->menuHelp->title(), QStringLiteral("Aide"));
        QCOMPARE(w->actionQuit->text(), QStringLiteral("Quitter"));
        // This text is made in code and keeps its English until the restart, unlike the menu
        // titles and the Quit entry above, which come from the form.
        QCOMPARE(w->actionTool_Zoom_In->text(), QStringLiteral("Zoom In"));
        // Still the language the window started with. The new choice shows in the checked entry,
        // not in this member.
        QCOMPARE(w->current_locale, QStringLiteral("en"));
        QCOMPARE(toolkit_cancel(), QStringLiteral("Annuler"));

        // The choice is kept when the window closes and is whole at the next start.
        w = windowfixture::restart(std::move(w));
        // "fr" was stored although current_locale still said "en" when the window closed, so the
        // stored value does not come from that member.
        QCOMPARE(saved_locale(), QStringLiteral("fr"));
        QCOMPARE(w->current_locale, QStringLiteral("fr"));
        QCOMPARE(w->actionTool_Zoom_In->text(), QStringLiteral("Zoom avant"));
        QVERIFY(language_entry(w.get(), "fr")->isChecked());
    }

    // The form's own title never shows: while the restart box is up, the window keeps its title.
    void switchKeepsWindowTitle()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QTemporaryDir tmp;
        const QString folder = windowfixture::makeFolder(tmp, windowfixture::files({"a.png"}));
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, folder));
        windowtest::waitForViewerPictures(w.get());
        // The picture's size reaches the title only some time after the folder opens. Waiting for
        // it gives a title that differs from the form's own, without which the comparison would
        // prove little.
        QTRY_VERIFY(w->windowTitle().contains(QLatin1String("8 x 6")));
        const QString before = w->windowTitle();
        QString message;
        QString during;
        MainWindow *window = w.get();
        testmodal::ModalAnswer answer([&](QWidget *box) {
            // Read before the button is pressed, because afterwards the box is gone and a title
            // that changed for a moment could not be noticed.
            during = window->windowTitle();
            testmodal::pressOk (&message)(box);
        });
        language_entry(w.get(), "fr")->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(during, before);
        QCOMPARE(w->windowTitle(), before);
    }

    // No toolkit catalogue for Norwegian: its texts show in English, the program's in Norwegian.
    void switchToLanguageWithoutToolkitCatalogue()
    {
        // The start is in German on purpose. From an English start, "Cancel" at the end would not
        // show whether the old toolkit catalogue had been taken out.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        auto w = startWindow();
        QCOMPARE(toolkit_cancel(), QStringLiteral("Abbrechen"));
        QString message;
        testmodal::ModalAnswer answer(testmodal::pressOk(&message));
        language_entry(w.get(), "no")->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(w->menuFile->title(), QStringLiteral("Fil"));
        // Neither the German text nor a Norwegian one: the earlier toolkit catalogue no longer
        // answers, so the source text comes through.
        QCOMPARE(toolkit_cancel(), QStringLiteral("Cancel"));
        QVERIFY(language_entry(w.get(), "no")->isChecked());
    }

    // Choosing the language in effect loads it again and asks for the restart again.
    void switchToSameLanguage()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        auto w = startWindow();
        QString message;
        testmodal::ModalAnswer answer(testmodal::pressOk(&message));
        // The entry is already checked, yet triggering it still counts as a choice; an exclusive
        // group keeps it checked and the action fires all the same.
        language_entry(w.get(), "de")->trigger();
        QCOMPARE(answer.answered, 1);
        QCOMPARE(message,
                 QStringLiteral("Starten Sie das Programm neu, um es in der gewählten Sprache auszuführen."));
        QCOMPARE(w->menuFile->title(), QStringLiteral("Datei"));
    }

    // A saved code that names no language translates nothing and checks no entry.
    void unknownSavedCode()
    {
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
            .setValue(QStringLiteral("locale_saved"), "xx");
        // With "de_AT" as the system locale, a fallback to the system would give "Datei". Getting
        // "File" below shows that the unknown code is kept and not replaced.
        QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
        auto w = startWindow();
        QCOMPARE(w->current_locale, QStringLiteral("xx"));
        QCOMPARE(w->menuFile->title(), QStringLiteral("File"));
        // Closing such a window leaves no checked entry to take a language from, so code that
        // reads checkedAction() must be ready for null.
        QVERIFY(!w->actionGroup_language->checkedAction());
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
VEMLARIX_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
