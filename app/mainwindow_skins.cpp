/*
 * Builds the skin menu and puts the chosen skin on the table, the grid and the tree. A menu choice
 * is stored in current_skin_style, and setSkin(int) applies that number: it first clears what an
 * earlier skin left on the views, then sets the application's style, then lays the new skin on
 * top. Number 0 is the default skin and 1 the gray one; with another number the views stay
 * cleared. create_skin_menu has to run before a skin is applied, because the shared style object
 * and the action group come from there.
 */
#include "app/bwskinstyle.h"
#include "app/mainwindow.h"
#include "app/programstyle.h"
#include "browse/iconview.h"
#include "browse/tableview.h"
#include "store/list_jpginfo_model.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTreeView>

namespace {
// The style both skins are built on; the Windows style the skins were made with does not exist
// here.
const char *const skinBaseStyle = "Fusion";
} // namespace

void MainWindow::create_skin_menu()
{
    bwSkinStyle = new BWskinStyle;
    // A widget does not own the style given to its setStyle, so the window becomes the parent: one
    // object serves both views and lives as long as the window.
    bwSkinStyle->setParent(this);

    action_set_background_texture = menuSkins->addAction(tr("Set Background Texture"));
    action_set_background_texture->setData(QStringLiteral("set_background_texture"));
    action_set_background_texture->setCheckable(true);
    menuSkins->addSeparator();
    action_set_background_texture->setEnabled(false);
    action_set_background_texture->setVisible(false);

    actionGroup_skin = new QActionGroup(this);
    actionGroup_skin->setExclusive(true);
    // The text is translated for the menu, while the data is the fixed key that setSkin and
    // check_skin_action compare. The order counts: the first two entries are the ones put in the
    // menu.
    const struct
    {
        const char *text;
        const char *data;
    } skins[] = {{QT_TR_NOOP("Default"), "default"},
                 {QT_TR_NOOP("Gray"), "gray"},
                 {QT_TR_NOOP("Dark Wood"), "NorwegianWood"},
                 {QT_TR_NOOP("Medium Wood"), "wood2"},
                 {QT_TR_NOOP("Light Wood"), "wood3"},
                 {QT_TR_NOOP("Spring"), "spring"},
                 {QT_TR_NOOP("Summer"), "summer"},
                 {QT_TR_NOOP("Autumn"), "autumn"},
                 {QT_TR_NOOP("Winter"), "winter"},
                 {QT_TR_NOOP("Sky"), "sky"},
                 {QT_TR_NOOP("Desert"), "desert"},
                 {QT_TR_NOOP("Lawn"), "lawn"},
                 {QT_TR_NOOP("Bloom"), "bloom"}};
    for (const auto &skin : skins) {
        QAction *action = actionGroup_skin->addAction(tr(skin.text));
        action->setData(QString::fromLatin1(skin.data));
        action->setCheckable(true);
    }
    // Only the two plain skins are offered; the others stay in the group for their names.
    const QList<QAction *> actions = actionGroup_skin->actions();
    menuSkins->addAction(actions.at(0));
    menuSkins->addAction(actions.at(1));
    connect(actionGroup_skin, &QActionGroup::triggered, this, QOverload<QAction *>::of(&MainWindow::setSkin));
}

// An action that is null or has another key leaves current_skin_style as it was, so the present
// skin is applied again.
void MainWindow::setSkin(QAction *action)
{
    const QString name = action ? action->data().toString() : QString();
    if (name == QLatin1String("default"))
        current_skin_style = 0;
    else if (name == QLatin1String("gray"))
        current_skin_style = 1;
    setSkin(current_skin_style);
}

// With fresh false, a ProgramStyle already in place is kept. QApplication takes ownership of the
// new style; when none could be created, the old one stays.
void MainWindow::apply_program_style(bool fresh)
{
    if (!fresh && qobject_cast<ProgramStyle *>(QApplication::style()))
        return;
    if (QStyle *style = ProgramStyle::create(QLatin1String(skinBaseStyle)))
        QApplication::setStyle(style);
}

void MainWindow::setSkin(int index)
{
    listModel->set_skin_style(index);
    treeView->viewport()->setStyleSheet(QStringLiteral("background: none"));
    tableView->viewport()->setStyleSheet(
        QStringLiteral("alternate-background-color: none ; background: none;"));
    iconView->viewport()->setStyleSheet(QStringLiteral("background: none"));
    iconView->setStyle(nullptr);
    treeView->setStyle(nullptr);

    if (index == 0 || index == 1) {
        // Set up before the window's widgets; a new copy during set-up would only polish every
        // widget once more.
        apply_program_style(!in_setup);
        if (index == 1) {
            treeView->viewport()->setStyleSheet(QStringLiteral("background: lightgrey"));
            tableView->viewport()->setStyleSheet(
                QStringLiteral("alternate-background-color: white ; background: rgb(230, 230, 230);"));
            iconView->viewport()->setStyleSheet(QStringLiteral("background: darkgrey"));
        }
        iconView->setStyle(bwSkinStyle);
        treeView->setStyle(bwSkinStyle);
        update_backgroundColor();
    }
    check_skin_action(index);
}

void MainWindow::apply_current_skin_style()
{
    setSkin(current_skin_style);
}

// setChecked emits no triggered(), so this does not lead back into setSkin. The group is
// exclusive, so checking one entry unchecks the other.
void MainWindow::check_skin_action(int index)
{
    const QString name = index == 0   ? QStringLiteral("default")
                         : index == 1 ? QStringLiteral("gray")
                                      : QString();
    if (name.isEmpty())
        return;
    for (QAction *action : actionGroup_skin->actions())
        if (action->data().toString() == name)
            action->setChecked(true);
}
