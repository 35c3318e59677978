// The program's catalogues, whole: every text of the main window's menus, context menus, tool
// bars, of the edit window and of the dialogs the menus open shows translated in each language;
// accelerators stay unique per menu and per dialog; every catalogue message keeps the
// placeholders, accelerator and edge spaces of its source; nearly every message is finished.

#include "testsupport.h"
#include "windowfixture.h"

#include "app/aboutdlg.h"
#include "app/infodlg.h"
#include "app/lastmodifieddialog.h"
#include "convert/convertdlg.h"
#include "convert/transformdlg.h"
#include "edit/editwindow.h"
#include "edit/inputnewdlg.h"
#include "edit/inputscaledlg.h"
#include "fileops/renamedlg.h"
#include "metadata/gpstabledlg.h"
#include "metadata/gpstreedlg.h"
#include "metadata/searchdialog.h"
#include "prefs/movieplayer.h"
#include "prefs/preferencedlg.h"
#include "prefs/subdirsizewidget.h"
#include "print/contactsheetdlg.h"
#include "print/printdialog.h"
#include "saveas/saveasdialog.h"
#include "saveas/saveoptiondlg.h"
#include "store/backuplji.h"
#include "store/categories.h"
#include "store/favorites.h"
#include "viewer/tiptiondlg.h"
#include "widgets/udtabledlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <functional>
#include <map>
#include <memory>

using windowfixture::forgetSettings;
using windowfixture::settle;

namespace {

// One text as the user sees it, with where it shows.
struct Shown
{
    // The place is built from class names, object names and indexes, not from translated text,
    // since windowIsTranslated compares it between the English and the translated walk.
    QString where;
    QString text;
};

// The texts of one surface (a menu, a tool bar, a dialog) in the order they are met.
struct Surface
{
    // For menus the name contains the stripped titles in the language of the walk, so names differ
    // between two walks. Surfaces are therefore paired by their index in the list, not by name.
    QString name;
    QList<Shown> texts;
    // Texts carrying accelerators, grouped by what must keep them apart (one menu, one window).
    QHash<QString, QStringList> accelerated;
};

// The accelerator of a text: the character after a single '&', or none.
QChar accelerator(const QString &text)
{
    // The loop stops one character early, so an '&' at the very end of a text counts as no
    // accelerator.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // A doubled '&' shows as a plain ampersand, and both characters are stepped over. In "A &&
        // &B" the pair at 2 and 3 is skipped and the '&' at 5 gives 'b'.
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lower case, because the key press does not tell "&Open" from "&open": both must land on
        // the same key in the clash check.
        return text.at(i + 1).toLower();
    }
    // The null character stands for "no accelerator"; callers test it with isNull().
    return QChar();
}

// Unlike accelerator(), this goes on after the first hit, so a translation that marks two letters
// gives 2 and differs from a source that marks one.
int acceleratorCount(const QString &text)
{
    int n = 0;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&'))
            ++i;
        else
            ++n;
    }
    return n;
}

// A text of digits, signs or spaces alone has nothing to translate; allowedSame() uses this to let
// such texts and words pass.
bool hasLetters(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// Walks the surfaces of a window: the texts found go into one list per surface, so that the
// English run and a translated run can be laid side by side.
class Walker
{
public:
    // In the order walked. Two walks can be compared only if both meet the same surfaces in the
    // same order, so nothing here may be sorted or merged by name.
    QList<Surface> surfaces;

    void menuBar(const QString &name, QMenuBar *bar)
    {
        Surface s;
        s.name = name;
        QStringList top;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            top << a->text();
            add(s, QStringLiteral("bar"), a->text());
        }
        // The top-level entries form one group, as Alt with a letter chooses among them.
        s.accelerated.insert(name, top);
        // The bar is stored before its menus are walked, which keeps the order parent first, then
        // children.
        surfaces << s;
        for (QAction *a : bar->actions())
            if (a->menu())
                menu(name + QStringLiteral(" > ") + stripped(a->text()), a->menu());
    }

    // Adds one surface for the menu and then, depth first, one for each sub-menu. Nothing is added
    // for a null menu, a skipped one, or one met before.
    void menu(const QString &name, QMenu *m)
    {
        // The same menu can be reached from the menu bar, a tool bar button and the search through
        // a window's children. The first path to reach it gives the surface its name.
        if (!m || walkedMenus.contains(m) || skippedMenus.contains(m))
            return;
        // Marked before its entries are followed, so a menu that leads back to itself ends the
        // recursion.
        walkedMenus.insert(m);
        // Menus filled when they open are filled here as they would be.
        emit m->aboutToShow();
        Surface s;
        s.name = name;
        add(s, QStringLiteral("title"), m->title());
        QStringList entries;
        QList<QMenu *> subs;
        // Read only after aboutToShow, whose handlers may add or replace entries.
        const QList<QAction *> actions = m->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QAction *a = actions.at(i);
            if (a->isSeparator() || !a->isVisible())
                continue;
            entries << a->text();
            // The index counts separators and hidden entries too. An entry hidden in one language
            // only thus shows up as a difference in layout, not as a wrong pair of texts.
            const QString where = QStringLiteral("entry %1").arg(i);
            add(s, where, a->text());
            // An action without a tip of its own answers with one made from its text. Where the
            // two are equal the tip is left out, so that one missing translation is not reported
            // twice.
            if (a->toolTip() != stripped(a->text()))
                add(s, where + QStringLiteral(" tip"), a->toolTip());
            if (a->menu())
                subs << a->menu();
        }
        s.accelerated.insert(name, entries);
        surfaces << s;
        // The sub-menus come after their parent is stored; recursing inside the loop above would
        // put them ahead of it in the list.
        for (QMenu *sub : subs)
            menu(name + QStringLiteral(" > ") + stripped(sub->title()), sub);
    }

    void toolBar(const QString &name, QToolBar *bar)
    {
        Surface s;
        s.name = name;
        add(s, QStringLiteral("title"), bar->windowTitle());
        const QList<QAction *> actions = bar->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QAction *a = actions.at(i);
            // Only separators are passed over here: hidden actions of a tool bar are recorded too,
            // unlike those of a menu.
            if (a->isSeparator())
                continue;
            add(s, QStringLiteral("action %1").arg(i), a->text());
            add(s, QStringLiteral("action %1 tip").arg(i), a->toolTip());
            if (a->menu())
                menu(name + QStringLiteral(" > ") + stripped(a->text()), a->menu());
        }
        // The bar itself is left out because its title is already recorded. The texts of the
        // widgets placed on it join the same surface, and widgets() also stores their accelerator
        // group under the bar's name.
        widgets(s, bar, /*childrenOnly=*/true);
        surfaces << s;
    }

    // A dialog or window: its title and every text of its widgets; its menus as menus.
    void window(const QString &name, QWidget *root)
    {
        Surface s;
        s.name = name;
        add(s, QStringLiteral("window title"), root->windowTitle());
        widgets(s, root, false);
        surfaces << s;
        // The set guards only the nested dialogs found below. A window passed in directly is
        // walked even if an earlier walk has met it as a child.
        walkedWindows.insert(root);
        // The search is recursive, so it also finds dialogs of dialogs. Those are walked by the
        // inner call first and are then in the set when this loop comes to them.
        for (QDialog *d : root->findChildren<QDialog *>())
            if (d->isWindow() && !walkedWindows.contains(d))
                window(name + QStringLiteral(" > ") + d->metaObject()->className() + QLatin1Char(' ') +
                           d->objectName(),
                       d);
        // widgets() passes over menus, so they are picked up here; the ones already reached from a
        // menu bar or a tool bar are dropped by menu().
        for (QMenu *m : root->findChildren<QMenu *>())
            menu(name + QStringLiteral(" > ") + m->metaObject()->className() + QLatin1Char(' ') +
                     m->objectName() + QLatin1Char(' ') + stripped(m->title()),
                 m);
    }

    // Call this before the walk reaches the menu, as it does not remove a surface already stored.
    void skipMenu(QMenu *m) { skippedMenus.insert(m); }

    // Doubled ampersands are parked as a control character while the single ones are removed. "Cut
    // && &Paste" becomes "Cut \x01 &Paste", then "Cut \x01 Paste", and ends as "Cut & Paste".
    static QString stripped(QString text)
    {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        return text;
    }

private:
    QSet<QMenu *> walkedMenus;
    QSet<QMenu *> skippedMenus;
    QSet<QWidget *> walkedWindows;

    static void add(Surface &s, const QString &where, const QString &text)
    {
        // Blank texts are dropped, but a text that is kept is stored untrimmed. If a text is blank
        // in one language only, the two surfaces have different sizes and windowIsTranslated
        // reports the layout.
        if (!text.trimmed().isEmpty())
            s.texts << Shown{where, text};
    }

    // Appends the texts of the root and its descendants to the surface and stores one accelerator
    // group for all of them. The chain of casts takes the first type that fits, so a widget is
    // read as one kind only.
    void widgets(Surface &s, QWidget *root, bool childrenOnly)
    {
        QList<QWidget *> all = root->findChildren<QWidget *>();
        // With the root in front it gets number 0 and its own tip is read as well.
        if (!childrenOnly)
            all.prepend(root);
        QStringList accelerated;
        for (int n = 0; n < all.size(); ++n) {
            QWidget *w = all.at(n);
            // Menus are surfaces of their own.
            if (qobject_cast<QMenu *>(w) || qobject_cast<QMenuBar *>(w))
                continue;
            // Child dialogs and other separate windows are left to window(), which gives them a
            // surface and an accelerator group of their own.
            if (w != root && w->window() != root->window())
                continue;
            // The number is the position in the full list, skipped widgets included. It tells
            // unnamed widgets of one class apart and stays the same between languages as long as
            // the widgets are created in the same order.
            const QString where = QStringLiteral("%1 %2 #%3")
                                      .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                                      .arg(n);
            add(s, where + QStringLiteral(" tip"), w->toolTip());
            if (auto *label = qobject_cast<QLabel *>(w)) {
                add(s, where, label->text());
                // A label's '&' works as a shortcut only when the label has a buddy to pass the
                // focus to; other labels cannot clash.
                if (label->buddy())
                    accelerated << label->text();
            } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                // The standard buttons (OK, Cancel...) are the toolkit's, from its own catalogue.
                auto *box = qobject_cast<QDialogButtonBox *>(w->parentWidget());
                // The button box knows its standard buttons by role; one added with a text of the
                // program's own gives NoButton and is checked like other buttons.
                if (box && box->standardButton(button) != QDialogButtonBox::NoButton)
                    continue;
                add(s, where, button->text());
                accelerated << button->text();
            } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
                add(s, where, group->title());
                if (group->isCheckable())
                    accelerated << group->title();
            } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    // All the tabs of a bar go into the group, whichever page is in front.
                    add(s, where + QStringLiteral(" tab %1").arg(i), tabs->tabText(i));
                    accelerated << tabs->tabText(i);
                }
            } else if (qobject_cast<QFontComboBox *>(w) ||
                       w->objectName() == QLatin1String("bgColorComboBox")) {
                // Font families and colour names: the fonts' and the colours' own names.
            } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                // Entries of an editable combo box are not recorded, so they may stay the same in
                // every language.
                if (!combo->isEditable())
                    for (int i = 0; i < combo->count(); ++i)
                        add(s, where + QStringLiteral(" item %1").arg(i), combo->itemText(i));
            } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                // Only the placeholder is a text of the program; the content of the field is data.
                add(s, where + QStringLiteral(" placeholder"), edit->placeholderText());
            } else if (auto *dock = qobject_cast<QDockWidget *>(w)) {
                add(s, where, dock->windowTitle());
            } else if (auto *header = qobject_cast<QHeaderView *>(w)) {
                // A header view may have no model yet. A vertical header counts zero columns here
                // and so adds nothing.
                if (QAbstractItemModel *model = header->model())
                    for (int i = 0; i < (header->orientation() == Qt::Horizontal ? model->columnCount() : 0);
                         ++i)
                        add(s, where + QStringLiteral(" column %1").arg(i),
                            model->headerData(i, Qt::Horizontal).toString());
            } else if (auto *list = qobject_cast<QListWidget *>(w)) {
                for (int i = 0; i < list->count(); ++i)
                    add(s, where + QStringLiteral(" row %1").arg(i), list->item(i)->text());
            }
            if (w != root && w->isWindow() && !qobject_cast<QDockWidget *>(w))
                add(s, where + QStringLiteral(" title"), w->windowTitle());
        }
        // The whole window shares one group, so two controls on different tab pages with the same
        // letter count as a clash.
        s.accelerated.insert(s.name, accelerated);
    }
};

// Every dialog and window the menus open, built as their commands build them, without exec().
void walkWindow(MainWindow *w, Walker &walker, std::vector<std::unique_ptr<QWidget>> &keep)
{
    // The language names are the languages' own, the same in every language.
    walker.skipMenu(w->menuLanguage);
    // The bar goes first so that its menus are named by their path; the wider searches further
    // down then find them already walked.
    walker.menuBar(QStringLiteral("menu bar"), w->menuBar());
    for (QMenu *m : {w->dirContextMenu, w->fileContextMenu, w->iconContextMenu, w->viewerContextMenu})
        walker.menu(QStringLiteral("context ") + m->objectName() + QLatin1Char(' ') + m->title(), m);
    // The search also returns tool bars that live in other windows below this one, such as child
    // windows; comparing window() keeps to those that sit in the main window.
    for (QToolBar *bar : w->findChildren<QToolBar *>())
        if (bar->window() == w)
            walker.toolBar(QStringLiteral("tool bar ") + bar->objectName(), bar);
    {
        // The docks' titles, as their title bars and the window's pop-up menu show them.
        Surface s;
        // Stored directly, without add(), with the object name as the place, since that name is
        // the same in every language.
        s.name = QStringLiteral("docks");
        for (QDockWidget *dock : w->findChildren<QDockWidget *>())
            if (!dock->windowTitle().isEmpty())
                s.texts << Shown{dock->objectName(), dock->windowTitle()};
        walker.surfaces << s;
    }
    // Catches menus that hang on no bar and are not among the four context menus. Those already
    // walked are ignored by menu().
    for (QMenu *m : w->findChildren<QMenu *>())
        if (m->window() == m)
            walker.menu(QStringLiteral("menu ") + m->objectName() + QLatin1Char(' ') + m->title(), m);

    // Dialogs the window keeps, made ready as their commands make them.
    w->preferenceDlg->initMusicPlayer();
    walker.window(QStringLiteral("Preferences"), w->preferenceDlg);
    // The walker reads only the widgets and table headers that exist at that moment, so all these
    // preparations come before the walks that follow.
    w->categoriesDlg->setupUi();
    w->categoriesDlg->refresh_table();
    w->favoritesDlg->set_favorites(w->list_favorites);
    w->favoritesDlg->setupUi();
    w->favoritesDlg->refresh_table();
    w->backupLji->setupUi();
    w->backupLji->refresh_table();
    w->searchDialog->prepare(windowfixture::shownFolder(w));
    w->searchDialog->gpsTableDlg->setupUi();
    w->searchDialog->gpsTreeDlg->setupUi();
    w->subDirSizeWidget->buildWidgets();
    walker.window(QStringLiteral("Categories"), w->categoriesDlg);
    walker.window(QStringLiteral("Favorites"), w->favoritesDlg);
    walker.window(QStringLiteral("Backups"), w->backupLji);
    walker.window(QStringLiteral("Open With"), w->udTableDlg_openWith);
    walker.window(QStringLiteral("Ratios"), w->udTableDlg_rectRatio);
    walker.window(QStringLiteral("Caption"), w->tiptionDlg);
    walker.window(QStringLiteral("Search"), w->searchDialog);
    walker.window(QStringLiteral("Sizes of sub-folders"), w->subDirSizeWidget);
    walker.window(QStringLiteral("Save As"), w->get_saveAsDialog());
    walker.window(QStringLiteral("Save Options"), w->saveOptionDlg);
    walker.window(QStringLiteral("Movie"), w->get_moviePlayer());
    // This dialog is stored in the window and has the window as its parent. It must not go into
    // keep as well, or it would have two owners.
    if (!w->timestampDialog)
        w->timestampDialog = new lastModifiedDialog(w);
    walker.window(QStringLiteral("Timestamp"), w->timestampDialog);
    w->edit_window->init(nullptr);
    // The bar is walked before its window, so its menus get names by path rather than by class and
    // object name.
    walker.menuBar(QStringLiteral("edit window menu bar"), w->edit_window->menuBar());
    walker.window(QStringLiteral("Edit window"), w->edit_window);

    // Dialogs the commands make each time.
    auto made = [&](const QString &name, QWidget *dialog) {
        // The caller's vector owns the dialog from here on, which leaves it alive after the walk.
        // The vector has to be emptied while the main window still exists.
        keep.emplace_back(dialog);
        walker.window(name, dialog);
    };
    made(QStringLiteral("Info"), new InfoDlg(w));
    made(QStringLiteral("About"), new AboutDlg(w));
    made(QStringLiteral("Contact sheet"),
         new ContactSheetDlg(w->lji_manager_ptr, w->browsing, w));
    made(QStringLiteral("Convert"), new ConvertDlg(w->lji_manager_ptr, w->preferenceDlg, w->browsing, w));
    made(QStringLiteral("Print"), new PrintDialog(w->lji_manager_ptr, w->browsing, w));
    made(QStringLiteral("Rename"),
         new RenameDlg(w, w->lji_manager_ptr, w->browsing));
    made(QStringLiteral("New canvas"), new InputNewDlg(w));
    made(QStringLiteral("Scaling"), new InputScaleDlg(w));
    made(QStringLiteral("Category entry"), new CategoryInputDlg(w));
}

using Walk = QList<Surface>;

// Declared ahead because walkIn() needs it before its definition further down.
QLocale localeOf(const QString &code);

// Starts the window as the program starts in the language (its code saved in the settings)
// and walks it. The window and the dialogs made for the walk stay with the caller.
Walk walkIn(const QString &code, std::vector<std::unique_ptr<QWidget>> &keep,
            std::unique_ptr<MainWindow> &owner)
{
    // The settings are cleared before the language code is written, so that the code is what the
    // new window finds.
    forgetSettings();
    // Set before the window is created, as widgets take up the default locale when they are
    // constructed.
    QLocale::setDefault(localeOf(code));
    QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva"))
        .setValue(QStringLiteral("locale_saved"), code);
    owner = windowfixture::startWindow();
    Walker walker;
    walkWindow(owner.get(), walker, keep);
    // The surfaces hold copies of the strings and no widget pointers, so they stay usable after
    // the window and the dialogs are deleted.
    return walker.surfaces;
}

// A catalogue message as the file holds it.
struct Message
{
    QString context;
    QString source;
    // One entry for an ordinary message, and one per plural form for a numerus message.
    QStringList translations;
    // True when the translation element carries no type attribute; "unfinished" leaves it false.
    bool finished = false;
};

// Reads the file as a stream and returns the messages in file order. The error text is written
// only on failure, so the caller must pass an empty string and test it afterwards. After an XML
// error the messages read so far are still returned.
QList<Message> readCatalogue(const QString &path, QString *error)
{
    QList<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    bool numerus = false;
    bool kept = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("name")) {
                // The context's name comes once, ahead of its messages, and is kept for each of
                // them until the next name element.
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                m = Message();
                m.context = context;
                // Noted here because the attribute sits on the message element, while it is needed
                // only later, at its translation element.
                numerus = xml.attributes().value(QStringLiteral("numerus")) == QLatin1String("yes");
                kept = true;
            } else if (name == QLatin1String("source")) {
                m.source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QStringLiteral("type")).toString();
                m.finished = type.isEmpty();
                // Messages that the sources no longer contain are dropped, so they count neither
                // as finished nor as missing.
                kept = type != QLatin1String("obsolete") && type != QLatin1String("vanished");
                // A numerus translation holds child elements, and readElementText() raises an
                // error on those. Its texts are collected by the numerusform branch instead.
                if (!numerus)
                    m.translations << xml.readElementText();
            } else if (name == QLatin1String("numerusform")) {
                m.translations << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // The message is stored at its end tag, once its source and all of its plural forms
            // have been read.
            if (kept)
                out << m;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return out;
}

// The placeholders of a text (%1, %L2, %n), sorted: each must stay, none may come.
QStringList placeholders(const QString &text)
{
    // The digits are taken together, so "%10" is one placeholder and not "%1" followed by a zero.
    // "%1 of %L2" gives "%1" and "%L2".
    static const QRegularExpression re(QStringLiteral("%L?(\\d+|n)"));
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    // Another word order may move placeholders, so only their order is ignored. Repeats stay in
    // the list: "%1 %1" does not match a single "%1".
    out.sort();
    return out;
}

QString edgeSpaces(const QString &text)
{
    int lead = 0;
    while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
        ++lead;
    int trail = 0;
    // The limit leaves out the spaces already counted in front. A text of three spaces gives
    // "3/0", not "3/3", and "  Name: " gives "2/1".
    while (trail < text.size() - lead && text.at(text.size() - 1 - trail) == QLatin1Char(' '))
        ++trail;
    return QStringLiteral("%1/%2").arg(lead).arg(trail);
}

// Three dots or the ellipsis character, in a source as in a translation.
bool endsWithDots(const QString &text)
{
    // The two spellings count as equal, so "Open..." may be translated with the single ellipsis
    // character.
    return text.endsWith(QStringLiteral("...")) || text.endsWith(QChar(0x2026));
}

// Names, the same in English and in every language: the program's, formats and their file
// suffixes, units, a font, the places the search measures distances from.
const QSet<QString> &names()
{
    static const QSet<QString> list = [] {
        QSet<QString> out{"Vemlarix", "EXIF", "GPS",     "JPEG",     "JPG", "PNG",    "PDF",
                          "GIF",      "ISO",  "RGB",     "DPI",      "OK",  "cm",     "mm",
                          "Km",       "MB",   "KB",      "GB",       "Qt",  "LibRaw", "ShowInfo",
                          "Arial",    "Mono", "MonoLSB", "New York", "LA",  "Chicago"};
        // Picture suffixes, the toolkit's and the camera raw ones.
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            out << QString::fromLatin1(format);
        // The formats the toolkit reports depend on the image plugins present, so these suffixes
        // are added by hand; one that is in both lists is stored once.
        for (const char *raw :
             {"nef", "orf",  "pef",  "srw",  "arw", "raf", "crw",  "erf",  "dcr", "mrw", "dng", "cr2",
              "cr3", "rw2",  "nrw",  "sr2",  "kdc", "3fr", "mef",  "x3f",  "pnm", "dds", "psd", "svg",
              "tga", "heic", "heif", "avif", "jp2", "jxl", "wbmp", "webp", "cur", "ico"})
            out << QString::fromLatin1(raw);
        return out;
    }();
    return list;
}

// English words that are the same word in a language (compared without accelerators, dots and
// colons): checked by word, so that "Gamma:" or "Vemlarix  Version" count as theirs.
const QSet<QString> &sameWords(const QString &code)
{
    // The comparison is exact, including upper and lower case: "Filter" passes in German while
    // "filter" does not. A language without an entry here has no such words.
    static const std::map<QString, QSet<QString>> words{
        {"de",
         {"Alpha", "Bits", "Ellipse", "Gamma", "Horizontal", "Info", "Layout", "Name", "Radius", "Sepia",
          "Start", "Text", "Tooltip", "Version", "Filter", "April", "August", "September", "November"}},
        {"fr", {"Alpha",  "Bits",       "Compression", "Conversion", "Date",    "Ellipse", "Extension",
                "Gamma",  "Horizontal", "Latitude",    "Longitude",  "Nature",  "Options", "Orientation",
                "Pixels", "Portrait",   "Saturation",  "Type",       "Version", "Vertical"}},
        {"es", {"Bits", "Color", "Gamma", "Horizontal", "Rectangular", "Sepia", "Vertical"}},
        {"it", {"Backup", "File", "Gamma", "Layout"}},
        {"pt", {"Bits", "Horizontal", "Latitude", "Layout", "Longitude", "Pixels", "Vertical"}},
        {"da",
         {"Ellipse", "Filter", "Gamma", "Layout", "Normal", "Original", "Pause", "Radius", "Sepia", "Sigma",
          "Start", "Stop", "Tips", "Type", "Version", "Zoom"}},
        {"fi", {"Gamma", "Sigma"}},
        {"no",
         {"Ellipse", "Filter", "Gamma", "Mile", "Normal", "Original", "Pause", "Radius", "Sepia", "Sigma",
          "Start", "Tips", "Type", "Zoom"}},
        {"sv",
         {"Filter", "Gamma", "Information", "Layout", "Mile", "Normal", "Original", "Sepia", "Sigma", "Spot",
          "Start", "Text", "Tips", "Version", "Zoom"}},
    };
    // Static, because the function returns a reference that must outlive the call.
    static const QSet<QString> none;
    const auto it = words.find(code);
    return it == words.end() ? none : it->second;
}

// Decides whether a text that reads the same in both walks is acceptable. It returns true as soon
// as one rule lets the whole text pass; otherwise a single unknown word makes it false.
bool allowedSame(const QString &code, const QString &english)
{
    QString bare = Walker::stripped(english).trimmed();
    // A shortcut after a tab does not make a text English.
    bare = bare.section(QLatin1Char('\t'), 0, 0).trimmed();
    if (!hasLetters(bare))
        return true;
    // Paths are the user's.
    if (bare.startsWith(QLatin1Char('/')))
        return true;
    // The whole text is tried first, because an entry such as "New York" contains a space and
    // would fail word by word.
    if (sameWords(code).contains(bare) || names().contains(bare))
        return true;
    // Word by word: names, single letters (axes), technical names with digits (RGB32), the
    // language's same words.
    static const QRegularExpression wordRe(QStringLiteral("[\\w-]+"));
    // In German "Gamma:" yields the word "Gamma", which is listed, so the text passes. "Save PNG"
    // fails at "Save", although "PNG" is a name.
    auto it = wordRe.globalMatch(bare);
    while (it.hasNext()) {
        const QString word = it.next().captured(0);
        if (!hasLetters(word) || word.size() == 1 || names().contains(word) || sameWords(code).contains(word))
            continue;
        // Sizes and technical names with digits: "100x70", "RGB32", "ARGB32_Premultiplied".
        static const QRegularExpression digit(QStringLiteral("\\d"));
        if (word.contains(digit))
            continue;
        return false;
    }
    return true;
}

// The system locale of a user of the language: the toolkit's own widgets (the calendar's
// month names) follow it, not the program's catalogue.
QLocale localeOf(const QString &code)
{
    // The program's codes are not locale names: "cn" and "tw" are regions of Chinese here, and
    // "no" stands for Bokmål. An unknown code falls back to American English.
    static const std::map<QString, QString> locales{
        {"en", "en_US"}, {"cn", "zh_CN"}, {"tw", "zh_TW"}, {"da", "da_DK"}, {"fi", "fi_FI"},
        {"fr", "fr_FR"}, {"de", "de_DE"}, {"it", "it_IT"}, {"ja", "ja_JP"}, {"ko", "ko_KR"},
        {"no", "nb_NO"}, {"pt", "pt_BR"}, {"ru", "ru_RU"}, {"es", "es_ES"}, {"sv", "sv_SE"}};
    const auto it = locales.find(code);
    return QLocale(it == locales.end() ? QStringLiteral("en_US") : it->second);
}

} // namespace

// The English walk is made once in initTestCase and is the base that windowIsTranslated compares
// each language with. The catalogue tests read the translation source files and need no window.
class TestTranslations : public QObject
{
    Q_OBJECT

    Walk english;
    std::vector<std::unique_ptr<QWidget>> englishKeep;
    std::unique_ptr<MainWindow> englishWindow;

    // This is the translation source with its finished and unfinished marks; the window itself
    // loads the compiled file embedded as a resource.
    static QString catalogue(const QString &code)
    {
        return QStringLiteral(VEMLARIX_TRANSLATIONS "/lang_") + code + QStringLiteral(".ts");
    }

    // One data row per language, shared by three tests. English has no row, as it is the text the
    // others are compared with.
    static void rows()
    {
        QTest::addColumn<QString>("code");
        for (const char *code :
             {"cn", "tw", "da", "fi", "fr", "de", "it", "ja", "ko", "no", "pt", "ru", "es", "sv"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    static QString report(const QStringList &faults)
    {
        // The whole list goes to the log, the first ones into the failure message.
        for (const QString &fault : faults)
            qInfo().noquote() << fault;
        // With 75 faults the message lists 60 and ends with "... and 15 more"; the number at its
        // head is still the full 75.
        QStringList shown = faults.mid(0, 60);
        if (faults.size() > shown.size())
            shown << QStringLiteral("... and %1 more").arg(faults.size() - shown.size());
        return QStringLiteral("%1 faults:\n  ").arg(faults.size()) + shown.join(QStringLiteral("\n  "));
    }

private slots:
    void initTestCase()
    {
        // Windows close between the languages without ending the program.
        qApp->setQuitOnLastWindowClosed(false);
        english = walkIn(QStringLiteral("en"), englishKeep, englishWindow);
        int count = 0;
        for (const Surface &s : english)
            count += s.texts.size();
        // The walk reaches the menus, the tool bar, the edit window and the dialogs.
        QVERIFY2(count > 600, qPrintable(QString::number(count)));
        // The dialogs are deleted before the window they were made with. Only the texts in
        // "english" are needed from here on.
        englishKeep.clear();
        englishWindow.reset();
        settle();
    }

    void cleanupTestCase()
    {
        // The default locale is shared by the whole process and still holds the one set by the
        // last walk.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        forgetSettings();
    }

    void catalogueIsFinished_data() { rows(); }
    void catalogueIsFinished()
    {
        QFETCH(QString, code);
        QString error;
        const QList<Message> messages = readCatalogue(catalogue(code), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A catalogue that was read only in part would otherwise pass with few messages. The check
        // also keeps the division below away from zero.
        QVERIFY(messages.size() > 1000);
        int finished = 0;
        for (const Message &m : messages)
            if (m.finished)
                ++finished;
        // The cast avoids integer division, which would give 0 for any share below one. With 2000
        // messages, 1900 finished ones are just enough.
        const double share = double(finished) / messages.size();
        QVERIFY2(share >= 0.95, qPrintable(QStringLiteral("%1 of %2 messages finished (%3 %)")
                                               .arg(finished)
                                               .arg(messages.size())
                                               .arg(share * 100, 0, 'f', 1)));
    }

    // Every message keeps its source's placeholders, its single accelerator, its edge spaces and
    // its trailing dots or colon.
    void messagesKeepTheirMarks_data() { rows(); }
    void messagesKeepTheirMarks()
    {
        QFETCH(QString, code);
        QString error;
        const QList<Message> messages = readCatalogue(catalogue(code), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList faults;
        for (const Message &m : messages) {
            // Each plural form is checked by itself against the one source text.
            for (const QString &t : m.translations) {
                // An empty translation has no marks to compare; such a message is a matter for the
                // share of finished ones. Unfinished translations that hold a text are checked
                // like the others.
                if (t.isEmpty())
                    continue;
                const QString where = m.context + QStringLiteral(" \"") + m.source +
                                      QStringLiteral("\" -> \"") + t + QLatin1Char('"');
                if (placeholders(t) != placeholders(m.source))
                    faults << QStringLiteral("placeholders: ") + where;
                // The counts must be equal in both directions: an accelerator added to a text that
                // has none is a fault as well as one lost.
                if (acceleratorCount(t) != acceleratorCount(m.source))
                    faults << QStringLiteral("accelerator: ") + where;
                if (edgeSpaces(t) != edgeSpaces(m.source))
                    faults << QStringLiteral("edge spaces: ") + where;
                // Dots are compared both ways, but a colon is only required where the source has
                // one. The full-width colon (U+FF1A) used in Chinese and Japanese text is accepted
                // too.
                if (endsWithDots(m.source) != endsWithDots(t))
                    faults << QStringLiteral("dots: ") + where;
                else if (m.source.endsWith(QLatin1Char(':')) &&
                         !(t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xFF1A))))
                    faults << QStringLiteral("colon: ") + where;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(report(faults)));
    }

    // The window in the language, as the program starts in it: no text of its menus, context
    // menus, tool bars, edit window and dialogs stays English, and accelerators stay apart.
    void windowIsTranslated_data() { rows(); }
    void windowIsTranslated()
    {
        QFETCH(QString, code);
        QVERIFY(QFile::exists(QStringLiteral(":/translations/lang_") + code + QStringLiteral(".qm")));
        std::vector<std::unique_ptr<QWidget>> keep;
        std::unique_ptr<MainWindow> owner;
        const Walk translated = walkIn(code, keep, owner);
        // Shows that the window took up the saved code. If it had started in another language, the
        // comparison below would say nothing about this one.
        QCOMPARE(owner->current_locale, code);

        QStringList untranslated;
        QStringList layout;
        QStringList clashes;
        // The surfaces are paired by index, so a different number of them would set unrelated ones
        // side by side.
        QCOMPARE(translated.size(), english.size());
        for (int i = 0; i < translated.size(); ++i) {
            const Surface &there = translated.at(i);
            const Surface &here = english.at(i);
            // With unequal counts the texts cannot be paired. The surface is reported once and
            // skipped, its accelerators included.
            if (there.texts.size() != here.texts.size()) {
                layout << QStringLiteral("%1: %2 texts in English, %3 here")
                              .arg(here.name)
                              .arg(here.texts.size())
                              .arg(there.texts.size());
                continue;
            }
            for (int k = 0; k < there.texts.size(); ++k) {
                const Shown &e = here.texts.at(k);
                const Shown &t = there.texts.at(k);
                // Equal counts can still hide a shift, for example one text missing and another
                // one extra. Such a pair is noted as layout and its texts are not compared.
                if (e.where != t.where) {
                    layout << here.name + QStringLiteral(": ") + e.where + QStringLiteral(" / ") + t.where;
                    continue;
                }
                // Equal text alone is no proof of a missing translation, as names and shared words
                // are the same in both languages.
                if (t.text == e.text && !allowedSame(code, e.text))
                    untranslated << here.name + QStringLiteral(" | ") + e.where + QStringLiteral(" | \"") +
                                        e.text + QLatin1Char('"');
            }
            // Only the translated groups are examined; clashes in the English texts are not looked
            // for.
            for (auto it = there.accelerated.begin(); it != there.accelerated.end(); ++it) {
                QHash<QChar, QStringList> byKey;
                for (const QString &text : it.value()) {
                    const QChar key = accelerator(text);
                    if (!key.isNull())
                        byKey[key] << text;
                }
                // "&Datei" and "&Drucken" in one group both end up under 'd', and a list of two or
                // more is a clash. Two entries with the very same text count too.
                for (auto k = byKey.begin(); k != byKey.end(); ++k)
                    if (k.value().size() > 1)
                        clashes << it.key() + QStringLiteral(": &") + k.key() + QStringLiteral(" in ") +
                                       k.value().join(QStringLiteral(", "));
            }
        }
        // The dialogs were handed the main window when they were made, and a Qt parent deletes its
        // children. Emptying the vector first makes sure that each dialog is deleted once.
        keep.clear();
        owner.reset();
        settle();
        // A failed check leaves the function, so these come after the windows are gone. Layout
        // goes first, because pairs that do not line up explain many of the other faults.
        QVERIFY2(layout.isEmpty(), qPrintable(report(layout)));
        QVERIFY2(clashes.isEmpty(), qPrintable(report(clashes)));
        QVERIFY2(untranslated.isEmpty(), qPrintable(report(untranslated)));
    }

    // The picture-type lists show translated names and still give the format of the entry picked;
    // the print dialog's inch entry shows translated and still converts as inches.
    void typesAndUnitsInGerman()
    {
        std::vector<std::unique_ptr<QWidget>> keep;
        std::unique_ptr<MainWindow> owner;
        // Only the running German window is wanted here; the returned texts are not used.
        walkIn(QStringLiteral("de"), keep, owner);
        MainWindow *w = owner.get();

        auto pick = [](QComboBox *combo, const QString &format) {
            // The search goes by the format stored with the entry, not by its label, which is
            // translated. If the format is missing the result is a null string, so the comparison
            // with the expected label fails.
            const int i = combo->findData(format);
            if (i >= 0)
                combo->setCurrentIndex(i);
            return i >= 0 ? combo->itemText(i) : QString();
        };
        QComboBox *saveTypes = w->get_saveAsDialog()->comboBox_type;
        QCOMPARE(pick(saveTypes, QStringLiteral("png")), QStringLiteral("PNG-Bild (*.png)"));
        // The label is German now, so the format can only come out right if it is taken from the
        // entry's data and not from an English name.
        QCOMPARE(w->get_saveAsDialog()->get_format(), QStringLiteral("png"));
        QCOMPARE(pick(saveTypes, QStringLiteral("pdf")),
                 QStringLiteral("PDF – Portable Document Format (*.pdf)"));
        QCOMPARE(w->get_saveAsDialog()->get_format(), QStringLiteral("pdf"));

        auto *convert = new ConvertDlg(w->lji_manager_ptr, w->preferenceDlg, w->browsing, w);
        keep.emplace_back(convert);
        // The start entry, found by its format.
        QCOMPARE(convert->fileTypeCombo->currentText(), QStringLiteral("JPG-Bild (*.jpg)"));
        QCOMPARE(convert->outputType(), QStringLiteral("jpg"));
        // Checks that this format is not offered as a target for converting.
        QCOMPARE(convert->fileTypeCombo->findData(QStringLiteral("wbmp")), -1);
        QCOMPARE(pick(convert->fileTypeCombo, QStringLiteral("tiff")), QStringLiteral("TIFF-Bild (*.tiff)"));
        QCOMPARE(convert->outputType(), QStringLiteral("tiff"));
        // "tiff" and "tif" are separate entries, and each must give back its own suffix.
        QCOMPARE(pick(convert->fileTypeCombo, QStringLiteral("tif")), QStringLiteral("TIF-Bild (*.tif)"));
        QCOMPARE(convert->outputType(), QStringLiteral("tif"));

        auto *sheet =
            new ContactSheetDlg(w->lji_manager_ptr, w->browsing, w);
        keep.emplace_back(sheet);
        QCOMPARE(sheet->fileTypeCombo->currentText(), QStringLiteral("JPG-Bild (*.jpg)"));
        QCOMPARE(sheet->currentFormatKey(), QStringLiteral("jpg"));
        QCOMPARE(pick(sheet->fileTypeCombo, QStringLiteral("png")), QStringLiteral("PNG-Bild (*.png)"));
        QCOMPARE(sheet->currentFormatKey(), QStringLiteral("png"));

        auto *print = new PrintDialog(w->lji_manager_ptr, w->browsing, w);
        keep.emplace_back(print);
        QCOMPARE(print->comboBox_mmcm->itemText(2), QStringLiteral("Zoll"));
        // The unit is chosen before the number is typed, because a change of unit recalculates the
        // field, and that is what the second change tests.
        print->comboBox_mmcm->setCurrentIndex(0);
        QCOMPARE(print->unit_per_mm, 0.1);
        print->lineEdit_custom_w->setText(QStringLiteral("25.40"));
        print->comboBox_mmcm->setCurrentIndex(2);
        QCOMPARE(print->unit_per_mm, 0.0393701);
        QCOMPARE(print->label_unit_w->text(), QStringLiteral("Zoll"));
        // 25.40 at 0.1 per mm is 254 mm, and 254 times 0.0393701 is 10.0000054. The comparison is
        // much stricter than that difference, so the field has to show the rounded value.
        QCOMPARE(print->lineEdit_custom_w->text().toDouble(), 10.0);

        keep.clear();
        owner.reset();
        settle();
    }
};

VEMLARIX_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
