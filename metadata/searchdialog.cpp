// The search dialog made and readied: its pointers into the main window, the form built on
// first use and refreshed at every opening, and its settings kept when it closes.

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

SearchDialog::SearchDialog(QWidget *parent, const QStringList *name_filters, BrowsingContext *browsing,
                           Lji_manager *lji_manager, const QSize *thumb_box,
                           const QHash<int, QString> *categories_hash,
                           const QList<int> *categories_hash_keyOrder,
                           QList<QPair<QString, QString>> *list_openWith, QString *data_dir)
    : QDialog(parent), name_filters_ptr(name_filters), browsing(browsing), lji_manager_ptr(lji_manager),
      thumb_box_ptr(thumb_box), categories_hash_ptr(categories_hash),
      categories_hash_keyOrder_ptr(categories_hash_keyOrder), list_openWith_ptr(list_openWith),
      data_dir_ptr(data_dir)
{
    gpsTableDlg = new GpsTableDlg(&gps_list_pair_str_str, data_dir_ptr, this);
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

void SearchDialog::set_current_dir_pointers(const QString *current_dir, QList<JpgInfo> *current_list,
                                            QString *last_selected_fn)
{
    current_dir_ptr = current_dir;
    current_list_ptr = current_list;
    last_selected_fn_ptr = last_selected_fn;
}

void SearchDialog::set_copy_cut_pointers(QStringList *dirdfn_list, QList<JpgInfo> *jpgInfo_list,
                                         bool *copy_flag)
{
    copy_cut_src_dirdfn_list_ptr = dirdfn_list;
    copy_cut_src_jpgInfo_list_ptr = jpgInfo_list;
    copy_flag_ptr = copy_flag;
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
