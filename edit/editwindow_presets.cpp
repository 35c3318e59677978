/*
 * Keeps named sets of the window's control values and applies them on request. Two lists run side
 * by side: the records, and the names that the list editor works on. Each rebuild of the menu
 * brings the records into line with the names. A choice in that menu adds the current values under
 * a new name, opens the editor or applies a record.
 */
#include "edit/editwindow.h"

#include "platform/logging.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtablewidget.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTableWidgetItem>
#include <QWindow>

bool EditWindow::loadPresets()
{
    // Without a data folder there is no presets file to read.
    if (data_dir.isEmpty())
        return false;
    const QString path = presetfile::path(data_dir);
    // Reading into a local list means a failed load leaves the presets in memory as they were.
    QList<EditWindowSettings> list;
    const presetfile::LoadResult result = presetfile::load(path, list);
    // Set anew by each load that gets this far; while it is true, savePresets() refuses to write.
    presets_unreadable = result == presetfile::LoadResult::Unreadable;
    if (result != presetfile::LoadResult::Loaded)
        return false;
    list_EditWindowSettings = list;
    list_EditWindowSettings_names.clear();
    for (const EditWindowSettings &preset : qAsConst(list_EditWindowSettings))
        list_EditWindowSettings_names.append(qMakePair(preset.name, QString()));
    return true;
}

bool EditWindow::savePresets()
{
    // Never a file at the root of the disk for want of a data folder.
    if (data_dir.isEmpty())
        return false;
    const QString path = presetfile::path(data_dir);
    // What could not be read is still the user's: never replace it with what this run holds.
    if (presets_unreadable) {
        qCDebug(lcEdit) << "savePresets: keeping the unreadable file" << path;
        return false;
    }
    QString error;
    if (presetfile::save(path, list_EditWindowSettings, &error))
        return true;
    if (error.isEmpty())
        error = tr("Unknown error");
    QMessageBox::warning(this, tr("Failed"), tr("Could not save %1").arg(path) + QStringLiteral("\n") + error,
                         QMessageBox::Ok);
    return false;
}

void EditWindow::reload_actionGroup_reloadSettings()
{
    qCDebug(lcEdit) << "reload_actionGroup_reloadSettings()";
    menu_reloadSettings->clear();
    const QList<QAction *> old = actionGroup_reloadSettings->actions();
    // The loop runs over a copy, because removeAction() changes the group's own list.
    for (QAction *action : old) {
        actionGroup_reloadSettings->removeAction(action);
        // Later: the chosen action may still be in its own triggered() when the menu is rebuilt.
        action->deleteLater();
    }
    // Both pointers are renewed on each rebuild, as menu_reloadSettings_selected() recognises the
    // two fixed entries by comparing with them.
    action_add_current_settings = new QAction(tr("Add Current Settings"), actionGroup_reloadSettings);
    action_edit_settings = new QAction(tr("Edit") + QStringLiteral("..."), actionGroup_reloadSettings);
    menu_reloadSettings->addAction(action_add_current_settings);
    menu_reloadSettings->addAction(action_edit_settings);
    menu_reloadSettings->addSeparator();

    // The names list is the one the list editor changes; the records follow it.
    QList<EditWindowSettings> rebuilt;
    // The order of the names wins: names B, A with records A, B, C give B, A, and C is dropped. A
    // name without a record adds nothing, and among records of the same name the first is taken.
    for (const auto &pair : qAsConst(list_EditWindowSettings_names)) {
        for (const EditWindowSettings &preset : qAsConst(list_EditWindowSettings))
            if (preset.name == pair.first) {
                rebuilt.append(preset);
                break;
            }
    }
    list_EditWindowSettings = rebuilt;

    for (const EditWindowSettings &preset : qAsConst(list_EditWindowSettings)) {
        auto *action = new QAction(preset.name, actionGroup_reloadSettings);
        action->setData(preset.name);
        menu_reloadSettings->addAction(action);
    }
}

void EditWindow::menu_reloadSettings_selected(QAction *action)
{
    if (action == action_add_current_settings) {
        qCDebug(lcEdit) << "action_add_current_settings clicked";
        // Asks again until the name is new and not empty; cancelling leaves without adding
        // anything.
        for (;;) {
            bool ok = false;
            const QString name = QInputDialog::getText(this, tr("Add"), tr("Name") + QStringLiteral(":"),
                                                       QLineEdit::Normal, QString(), &ok);
            if (!ok)
                return;
            if (name.isEmpty())
                continue;
            bool exists = false;
            for (const EditWindowSettings &preset : qAsConst(list_EditWindowSettings))
                if (preset.name == name) {
                    exists = true;
                    break;
                }
            if (exists) {
                QMessageBox::warning(this, tr("Exists"),
                                     tr("%1 exists already").arg(name) + QStringLiteral("\n") +
                                         tr("Please choose another name."),
                                     QMessageBox::Ok);
                continue;
            }
            collectPreset(name);
            return;
        }
    }
    if (action == action_edit_settings) {
        edit_settings();
        return;
    }
    applyPreset(action->data().toString());
}

// Name and record must both be in their lists before the rebuild, which drops any record whose
// name isn't listed. Writing the file is left to savePresets().
void EditWindow::collectPreset(QString name)
{
    EditWindowSettings preset = presetFromControls();
    preset.name = name;
    list_EditWindowSettings_names.append(qMakePair(name, QString()));
    list_EditWindowSettings.append(preset);
    qCDebug(lcEdit) << "hhhhhhhhhhh list_EditWindowSettings: " << list_EditWindowSettings.size();
    reload_actionGroup_reloadSettings();
}

// Applies the first record of that name; an unknown name changes nothing.
void EditWindow::applyPreset(QString name)
{
    for (const EditWindowSettings &preset : qAsConst(list_EditWindowSettings))
        if (preset.name == name) {
            presetToControls(preset);
            // The selected text items take the preset's font.
            handleFontChange();
            // The picture shows what the chosen tool's new values give, once.
            const int tool = buttonGroup->checkedId();
            // Relies on the order of the tool ids: outside this range the controls are set, but
            // apply_button_clicked() isn't called.
            if (tool >= RGB && tool <= ImproveBrightness)
                apply_button_clicked();
            return;
        }
}

void EditWindow::edit_settings()
{
    qCDebug(lcEdit) << "edit_settings()";
    // windowHandle() is null while the window has no native window yet, hence the fallback to the
    // primary screen.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Four fifths of the screen height, so 1080 gives 864.
    const int height = screen ? int(0.8 * screen->geometry().height()) : 600;
    // The editor is given the names, not the records, which is why the next menu rebuild has to
    // match them up.
    udTableDlg_reloadSettings->buildWidgets(&list_EditWindowSettings_names, QStringList{QString()},
                                            QSize(400, height), false, false, 0);
    UdTableWidget *table = udTableDlg_reloadSettings->udTable;
    table->setRowCount(0);
    // Walking backwards while inserting at row 0 keeps the list order: for A, B, C the table holds
    // C, then B C, then A B C.
    for (int i = list_EditWindowSettings_names.size() - 1; i >= 0; --i) {
        const auto &pair = list_EditWindowSettings_names.at(i);
        table->insertRow(0);
        const QStringList texts{pair.first, pair.second};
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(0, c, new QTableWidgetItem(c < texts.size() ? texts.at(c) : QString()));
    }
    udTableDlg_reloadSettings->exec();
}
