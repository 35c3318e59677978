// The main settings store ("turvanelo", "turva") and the data files in the data folder: read once
// during set-up, written when the window closes.

#include "app/datafiles.h"
#include "app/mainwindow.h"

#include "platform/gvar.h"

#include "platform/logging.h"
#include "platform/settingsarray.h"
#include "platform/storedstate.h"
#include "prefs/preferencedlg.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

namespace {

const QString Org = QStringLiteral("turvanelo");
const QString App = QStringLiteral("turva");
// Beyond these a stored list is damage, not the user's.
constexpr int MaxFavorites = 1000;
constexpr int MaxVisited = 50;

struct Switch
{
    const char *key;
    QAction *action;
    bool fallback;
};

} // namespace

void MainWindow::readSettings()
{
    QSettings settings(Org, App);

    if (actionGroup_language) {
        for (QAction *a : actionGroup_language->actions()) {
            if (a->data().toString() == current_locale) {
                a->setChecked(true);
                break;
            }
        }
    }

    const Switch switches[] = {
        {"actionShow_captions_SE", actionShow_captions, true},
        {"actionShow_rating_SE", actionShow_rating, true},
        {"actionPrevious_Zoom_SE", actionPrevious_Zoom, false},
        {"actionZoom_by_Factor_SE", actionZoom_by_Factor, false},
        {"actionFit_Both_SE", actionFit_Both, true},
        {"actionFit_Width_SE", actionFit_Width, false},
        {"actionFit_Height_SE", actionFit_Height, false},
        {"actionEnlarge_Smaller_SE", actionEnlarge_Smaller, false},
    };
    for (const Switch &s : switches)
        s.action->setChecked(settings.value(QLatin1String(s.key), s.fallback).toBool());

    // Applying a skin sets the background choice; the preference prevails.
    const int bgIndex = preferenceDlg->preferences().look.bgColorIndex;
    const bool texture = settings.value(QStringLiteral("action_set_background_texture_SE"), false).toBool();
    if (action_set_background_texture)
        action_set_background_texture->setChecked(texture);
    current_skin_style = settings.value(QStringLiteral("current_skin_style_SE"), 0).toInt();
    apply_current_skin_style();
    Preferences prefs = preferenceDlg->preferences();
    prefs.look.bgColorIndex = bgIndex;
    preferenceDlg->apply(prefs);

    actionMenuBar->setChecked(settings.value(QStringLiteral("actionMenuBar_SE"), true).toBool());
    actionThumb_nail->setChecked(settings.value(QStringLiteral("actionThumb_nail_SE"), true).toBool());
    // The docks' widths were stored beside the grid's. A child added to the shown window shows only
    // once the event loop runs: the grid takes its place first, or the docks would share its room.
    showHide_ThumbNail();
    scale_magnify = settings.value(QStringLiteral("scale_magnify_SE"), 5.0f).toFloat();
    current_dir_saved = settings.value(QStringLiteral("current_dir_SE"), Gvar::PicturesLocation).toString();
    paste_dest_dir_last = settings.value(QStringLiteral("paste_dest_dir_last_SE"), QString()).toString();
    storedstate::restoreSplitter(view_splitter,
                                 settings.value(QStringLiteral("view_splitter_SE")).toByteArray());
    const QByteArray state = settings.value(QStringLiteral("saved_state_SE")).toByteArray();
    if (!storedstate::restoreMainWindow(this, state, 0)) {
        // First run: room for the picture, and for the docks' own texts. The docks of the shown window
        // show once the event loop runs; sizes given to hidden docks are dropped.
        QTimer::singleShot(0, this, [this] {
            // Sizes that do not fit are shared out again at the next layout, the titles' room with
            // them: the picture's dock takes what is left beside the grid, up to half the window.
            const int docks = first_run_docks_width();
            const int separators =
                2 * style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
            const int left = width() - docks - centralWidget()->minimumSizeHint().width() - separators;
            resizeDocks({dock_treeView, dock_viewers}, {docks, qMax(1, qMin(width() / 2, left))},
                        Qt::Horizontal);
        });
    }

    const QList<QPair<QString, QString>> standardFolders{
        {Gvar::PicturesLocation, tr("Pictures")},
        {Gvar::HomeLocation, tr("Home")},
        {Gvar::DesktopLocation, tr("Desktop")},
        {Gvar::DocumentsLocation, tr("Document")},
    };
    list_favorites.clear();
    const auto readFavorite = [&] {
        const QString path = settings.value(QStringLiteral("fav_path_SE")).toString();
        QString name = settings.value(QStringLiteral("fav_name_SE")).toString();
        for (const auto &standard : standardFolders) {
            if (path == standard.first) {
                name = standard.second;
                break;
            }
        }
        list_favorites.append({path, name});
    };
    settingsarray::read(settings, QStringLiteral("favorites_stringList_SE"), QStringLiteral("fav_path_SE"),
                        MaxFavorites, readFavorite);
    if (list_favorites.isEmpty())
        list_favorites = standardFolders;

    settingsarray::read(
        settings, QStringLiteral("visited_dirs_SE"), QStringLiteral("visited_dir_SE"), MaxVisited, [&] {
            visitedComboBox->addItem(folderIcon, settings.value(QStringLiteral("visited_dir_SE")).toString());
        });

    const QString dir = data_dir + slash;
    DataFiles::readPairList(dir + QLatin1String(RectRatioFile), list_rectRatio);
    const QList<QPair<QString, QString>> fixedRatios{{tr("Free Ratio"), QString()},
                                                     {tr("Same as the original"), QString()},
                                                     {tr("Screen Size"), QString()}};
    if (list_rectRatio.isEmpty()) {
        list_rectRatio = fixedRatios;
        for (const char *ratio : {"1366 x 768", "1024 x 768", "800 x 600", "1:1", "3:2", "4:3", "16:9"})
            list_rectRatio.append({QLatin1String(ratio), QString()});
    } else {
        // The fixed entries always lead, in the language of this run.
        list_rectRatio.erase(list_rectRatio.begin(), list_rectRatio.begin() + qMin(3, list_rectRatio.size()));
        list_rectRatio = fixedRatios + list_rectRatio;
    }

    DataFiles::readPairList(dir + QLatin1String(OpenWithFile), list_openWith);

    QHash<int, QString> categories;
    QList<int> order;
    DataFiles::readCategoryHash(dir + QLatin1String(CategoriesFile), categories);
    const QString orderPath = dir + QLatin1String(CategoriesOrderFile);
    DataFiles::readIdList(orderPath, order);
    qCDebug(lcApp) << "categories order file:" << orderPath << "ids:" << order.size();
    if (categories.isEmpty()) {
        const QStringList names{tr("Family"), tr("Friends"), tr("Travel"), tr("Birthday"),
                                tr("Events"), tr("Pet"),     tr("Animal"), tr("Nature")};
        for (int id = 1; id <= names.size(); ++id) {
            categories.insert(id, names.at(id - 1));
            // The order file may have outlived a damaged name file: each id stays listed once.
            if (!order.contains(id))
                order.append(id);
        }
    }
    browsing->setCategories(std::move(categories), std::move(order));

    QFont defaultFont(QStringLiteral("Arial"), 12, QFont::Normal, false);
    const QVariant font = settings.value(QStringLiteral("tiption_font_SE"), defaultFont);
    tiption_font = font.value<QFont>();
}

void MainWindow::write_data_files()
{
    const QString dir = data_dir + slash;
    // Every file is written, also after one failed.
    bool ok = DataFiles::writePairList(dir + QLatin1String(RectRatioFile), list_rectRatio);
    ok = DataFiles::writePairList(dir + QLatin1String(OpenWithFile), list_openWith) && ok;
    ok = DataFiles::writeCategoryHash(dir + QLatin1String(CategoriesFile), categories_hash()) && ok;
    ok = DataFiles::writeIdList(dir + QLatin1String(CategoriesOrderFile), categories_hash_keyOrder()) && ok;
    if (!ok)
        qCDebug(lcApp) << "MainWindow: a data file could not be written in" << data_dir;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    qCDebug(lcApp) << " MainWindow::closeEvent()";
    if (in_setup) {
        event->accept();
        return;
    }
    // Changes the disk refused are lost only when the user says so; No keeps the program open.
    if (!may_quit_unsaved()) {
        event->ignore();
        return;
    }

    QSettings settings(Org, App);
    QString locale = current_locale;
    if (actionGroup_language && actionGroup_language->checkedAction())
        locale = actionGroup_language->checkedAction()->data().toString();
    settings.setValue(QStringLiteral("locale_saved"), locale);

    const QAction *switches[] = {actionShow_captions,  actionShow_rating,    actionPrevious_Zoom,
                                 actionZoom_by_Factor, actionFit_Both,       actionFit_Width,
                                 actionFit_Height,     actionEnlarge_Smaller};
    const char *switchKeys[] = {"actionShow_captions_SE", "actionShow_rating_SE",
                                "actionPrevious_Zoom_SE", "actionZoom_by_Factor_SE",
                                "actionFit_Both_SE",      "actionFit_Width_SE",
                                "actionFit_Height_SE",    "actionEnlarge_Smaller_SE"};
    for (int i = 0; i < 8; ++i)
        settings.setValue(QLatin1String(switchKeys[i]), switches[i]->isChecked());

    settings.setValue(QStringLiteral("action_set_background_texture_SE"),
                      action_set_background_texture && action_set_background_texture->isChecked());
    settings.setValue(QStringLiteral("current_skin_style_SE"), current_skin_style);
    settings.setValue(QStringLiteral("actionMenuBar_SE"), actionMenuBar->isChecked());
    settings.setValue(QStringLiteral("actionThumb_nail_SE"), actionThumb_nail->isChecked());
    settings.setValue(QStringLiteral("scale_magnify_SE"), scale_magnify);
    settings.setValue(QStringLiteral("current_dir_SE"), current_dir());
    settings.setValue(QStringLiteral("paste_dest_dir_last_SE"), paste_dest_dir_last);
    settings.setValue(QStringLiteral("saved_geometry_SE"), saveGeometry());
    settings.setValue(QStringLiteral("saved_state_SE"), saveState(0));
    settings.setValue(QStringLiteral("view_splitter_SE"), view_splitter->saveState());

    // Drop the old entries first, so that a shorter list leaves no stale ones behind.
    settings.remove(QStringLiteral("favorites_stringList_SE"));
    settings.beginWriteArray(QStringLiteral("favorites_stringList_SE"), list_favorites.size());
    for (int i = 0; i < list_favorites.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("fav_path_SE"), list_favorites.at(i).first);
        settings.setValue(QStringLiteral("fav_name_SE"), list_favorites.at(i).second);
    }
    settings.endArray();

    while (visitedComboBox->count() > MaxVisited)
        visitedComboBox->removeItem(visitedComboBox->count() - 1);
    settings.remove(QStringLiteral("visited_dirs_SE"));
    settings.beginWriteArray(QStringLiteral("visited_dirs_SE"), visitedComboBox->count());
    for (int i = 0; i < visitedComboBox->count(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("visited_dir_SE"), visitedComboBox->itemText(i));
    }
    settings.endArray();

    write_data_files();

    settings.setValue(QStringLiteral("tiption_font_SE"), tiption_font);
    settings.sync();
    event->accept();
    qCDebug(lcApp) << " MainWindow::closeEvent() End";
}
