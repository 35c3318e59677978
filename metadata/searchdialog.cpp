// The search dialog made and readied: the form built on first use and refreshed at every
// opening, and its settings kept when it closes.

#include "metadata/searchdialog.h"

#include "metadata/gpstabledlg.h"
#include "metadata/gpstreedlg.h"
#include "metadata/searchthread.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QListView>
#include <QMenu>
#include <QSortFilterProxyModel>

SearchDialog::SearchDialog(QWidget *parent, BrowsingContext *browsing, Lji_manager *lji_manager,
                           const QString &data_dir)
    : QDialog(parent), browsing(browsing), lji_manager_ptr(lji_manager)
{
    gpsTableDlg = new GpsTableDlg(&gps_list_pair_str_str, data_dir, this);
    gpsTreeDlg = new GpsTreeDlg(this);
    count_timer.setSingleShot(true);
    connect(&count_timer, &QTimer::timeout, this, &SearchDialog::show_count);
}

SearchDialog::~SearchDialog()
{
    // The workers have no parent. One still walking may be inside a folder or file read that
    // takes long (a slow disk, a network share): it is left to end on its own, without us.
    for (SearchThread *thread : qAsConst(searchThread_list)) {
        if (thread->isFinished()) {
            thread->wait();
            delete thread;
        } else {
            thread->leave();
        }
    }
    searchThread_list.clear();
}

void SearchDialog::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

void SearchDialog::prepare(const QString &current_dir)
{
    if (!is_built()) {
        build_ui();
        create_result_model();
        listView->setModel(searchResult_proxy);
        connect(recursiveCheckBox, &QCheckBox::toggled, this, &SearchDialog::show_hide_listView_etc);
        connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &SearchDialog::fileSelected);
        openWithMenu = new QMenu(tr("Open With"), this);
        actionGroup_openWith = new QActionGroup(this);
        connect(actionGroup_openWith, &QActionGroup::triggered, this,
                &SearchDialog::actionGroup_openWith_triggered);
        readSettings();
        setIconSize(iconSizeComboBox->currentIndex());
        create_context_menu();
        create_rating_actions();
    }
    dir_init = current_dir;
    show_hide_listView_etc();
    reload_categories();
    reload_openWith_menu();
    comboBox_gps_unit_changed();
}
