// The Selection menu: the two mouse modes, the selection ratios from the user's list and the
// list's editor. The ratio in effect is applied by actionGroup_selectRect_triggered.

#include "app/appicons.h"
#include "app/mainwindow.h"
#include "platform/logging.h"
#include "widgets/udtabledlg.h"
#include "widgets/udtablewidget.h"

#include <QActionGroup>
#include <QMenu>
#include <QScreen>

void MainWindow::create_rectRatio_menu()
{
    actionGroup_selectRect_mode = new QActionGroup(this);
    actionGroup_selectRect = new QActionGroup(this);
    connect(actionGroup_selectRect_mode, &QActionGroup::triggered, this,
            &MainWindow::set_actionGroup_selectRect_mode);
    connect(actionGroup_selectRect, &QActionGroup::triggered, this, &MainWindow::actionGroup_selectRect_triggered);
    udTableDlg_rectRatio = new UdTableDlg(this);
    udTableDlg_rectRatio->table_type = UdTableDlg::SelectionRatios;
    udTableDlg_rectRatio->setWindowTitle(tr("Selection Rectangles"));
    connect(udTableDlg_rectRatio, &UdTableDlg::tableEdited_sig, this, [this] {
        list_rectRatio = udTableDlg_rectRatio->editedList();
        reload_actions_rectRatio();
    });
    reload_actions_rectRatio();
}

void MainWindow::reload_actions_rectRatio()
{
    menuSelection->setIcon(AppIcons::own("selection_rect"));
    menuSelection->clear();
    for (QActionGroup *group : {actionGroup_selectRect_mode, actionGroup_selectRect})
        for (QAction *a : group->actions()) {
            group->removeAction(a);
            delete a;
        }
    // Only check marks are set: the mode and the ratio in effect stay until the user picks one.
    actionNormal_Mode = actionGroup_selectRect_mode->addAction(tr("Normal Mode"));
    actionSelection_Mode_ptr = actionGroup_selectRect_mode->addAction(
        tr("Selection Mode") + QStringLiteral(" \t Ctrl + ") + tr("Left Mouse Button"));
    for (QAction *a : {actionNormal_Mode, actionSelection_Mode_ptr}) {
        a->setCheckable(true);
        menuSelection->addAction(a);
    }
    actionNormal_Mode->setChecked(true);
    menuSelection->addSeparator();
    for (const QPair<QString, QString> &ratio : qAsConst(list_rectRatio)) {
        QAction *a = actionGroup_selectRect->addAction(ratio.first);
        a->setCheckable(true);
        menuSelection->addAction(a);
    }
    // A member of the ratio group, so that choosing it re-applies the checked ratio first.
    QAction *edit = actionGroup_selectRect->addAction(tr("Edit...", "open the list for editing"));
    menuSelection->addAction(edit);
    connect(edit, &QAction::triggered, this, &MainWindow::edit_rectRatio);
    if (!list_rectRatio.isEmpty())
        actionGroup_selectRect->actions().first()->setChecked(true);
}

void MainWindow::edit_rectRatio()
{
    const QScreen *screen = this->screen();
    const int h = screen ? screen->geometry().height() : 600;
    udTableDlg_rectRatio->buildWidgets(list_rectRatio, {tr("Width") + QStringLiteral(" : ") + tr("Height")},
                                       QSize(400, int(h * 0.8)), false, false, 3);
    udTableDlg_rectRatio->udTable->fill_table();
    udTableDlg_rectRatio->show();
}
