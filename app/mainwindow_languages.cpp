// The program's languages: the choice at start, the Language menu and switching at run time.

#include "app/mainwindow.h"

#include "platform/logging.h"
#include "viewer/cursorpause.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

namespace {
struct Language
{
    const char *code;
    const char *native;
    const char *english;
};

// The order of the program's code table; the menu follows the catalogue files instead.
const Language languages[] = {
    {"en", "English", "English"},
    {"cn", "中文 (简体)", "Chinese Simplified"},
    {"tw", "中文 (繁體)", "Chinese Traditional"},
    {"da", "Dansk", "Danish"},
    {"fi", "suomi", "Finnish"},
    {"fr", "Français", "French"},
    {"de", "Deutsch", "German"},
    {"it", "Italiano", "Italian"},
    {"ja", "日本語", "Japanese"},
    {"ko", "한국어", "Korean"},
    {"no", "Norsk", "Norwegian"},
    {"pt", "Português", "Portuguese"},
    {"ru", "русский", "Russian"},
    {"es", "Español", "Spanish"},
    {"sv", "Svenska", "Swedish"},
};

const Language *find_language(const QString &code)
{
    for (const Language &l : languages)
        if (code == QLatin1String(l.code))
            return &l;
    return nullptr;
}
} // namespace

QString MainWindow::language_menu_text(const QString &code)
{
    const Language *l = find_language(code);
    if (!l)
        return QString();
    return QString::fromUtf8(l->native) + QStringLiteral("\t [") + QLatin1String(l->english) +
           QLatin1Char(']');
}

QString MainWindow::choose_locale(const QString &saved, const QString &system_name)
{
    if (saved != QLatin1String("NIS"))
        return saved;
    QString code = system_name.left(2);
    if (code == QLatin1String("zh"))
        code = QStringLiteral("cn");
    return find_language(code) ? code : QStringLiteral("en");
}

QString MainWindow::toolkit_locale(const QString &code)
{
    if (code == QLatin1String("no") || code == QLatin1String("pt") || code == QLatin1String("sv"))
        return QStringLiteral("en");
    return code;
}

void MainWindow::load_translations(const QString &code, const QString &toolkit_code)
{
    // A missing catalogue leaves its translator empty, and English shows.
    if (!translator->load(QStringLiteral(":/translations/lang_") + code + QStringLiteral(".qm")))
        qCDebug(lcApp) << "no program translation for" << code;
    if (!translator_qt->load(QStringLiteral(":/translationsqt/qtbase_%1.qm").arg(toolkit_code)))
        qCDebug(lcApp) << "no toolkit translation for" << toolkit_code;
}

void MainWindow::choose_language(const QString &saved)
{
    // QLocale() is the system's locale unless the program set another default.
    current_locale = choose_locale(saved, QLocale().name());
    load_translations(current_locale, toolkit_locale(current_locale));
}

void MainWindow::createLanguageMenu()
{
    menuLanguage->setIcon(QIcon(QStringLiteral(":/icons/language.png")));
    actionGroup_language = new QActionGroup(this);
    actionGroup_language->setExclusive(true);
    connect(actionGroup_language, &QActionGroup::triggered, this, &MainWindow::switchLanguage);

    const QStringList fileNames =
        QDir(QStringLiteral(":/translations")).entryList(QStringList{QStringLiteral("lang_*.qm")});
    qCDebug(lcApp) << "fileNames: " << fileNames;
    for (QString locale : fileNames) {
        locale = locale.mid(locale.indexOf(QLatin1Char('_')) + 1);
        locale.chop(3);
        qCDebug(lcApp) << "locale.chop(3): " << locale;
        const QString text = language_menu_text(locale);
        if (text.isEmpty())
            continue;
        QAction *action = new QAction(text, actionGroup_language);
        action->setCheckable(true);
        action->setData(locale);
        menuLanguage->addAction(action);
    }
}

void MainWindow::switchLanguage(QAction *action)
{
    qCDebug(lcApp) << "switchLanguage()";
    const QString code = action->data().toString();
    // Here the code names the toolkit's catalogue as it is: none for no, pt and sv, so English.
    load_translations(code, code);
    // The form's title is a placeholder; the window's own title (the picture shown) stays.
    const QString title = windowTitle();
    retranslateUi(this);
    setWindowTitle(title);
    const CursorPause pause;
    QMessageBox::information(this, QString(), tr("Restart the program to run in the selected language."),
                             QMessageBox::Ok);
}
