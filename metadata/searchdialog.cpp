#include "metadata/searchdialog.h"

#include "imageformats/decodecheck.h"
#include "metadata/gpstabledlg.h"
#include "metadata/gpstablewidget.h"
#include "metadata/gpstreedlg.h"
#include "metadata/maplink.h"
#include "metadata/searchthread.h"
#include "platform/failurebox.h"
#include "platform/fileproperties.h"
#include "platform/logging.h"
#include "store/lji_manager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMutexLocker>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace {

QSettings searchSettings()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_search"));
}

// A number field's bound: empty is the given default, anything not an integer is 0.
int fieldValue(const QLineEdit *edit, int empty)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return empty;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

int storedValue(const QLineEdit *edit)
{
    return edit->text().toInt(nullptr, 10);
}

QPushButton *calendarButton(QCalendarWidget **calendar, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/icons/calendar22.png")));
    button->setFixedWidth(30);
    auto *menu = new QMenu(button);
    auto *action = new QWidgetAction(menu);
    *calendar = new QCalendarWidget;
    action->setDefaultWidget(*calendar);
    menu->addAction(action);
    button->setMenu(menu);
    return button;
}

} // namespace

SearchDialog::SearchDialog(QWidget *parent, QStringList *name_filters, QStringList *proxy_filters,
                           Lji_manager *lji_manager, QSize *thumb_box, QHash<int, QString> *categories_hash,
                           QList<int> *categories_hash_keyOrder,
                           QList<QPair<QString, QString>> *list_openWith, QString *data_dir)
    : QDialog(parent), name_filters_ptr(name_filters), proxy_filters_ptr(proxy_filters),
      lji_manager_ptr(lji_manager), thumb_box_ptr(thumb_box), categories_hash_ptr(categories_hash),
      categories_hash_keyOrder_ptr(categories_hash_keyOrder), list_openWith_ptr(list_openWith),
      data_dir_ptr(data_dir)
{
    gpsTableDlg = new GpsTableDlg(&gps_list_pair_str_str, data_dir_ptr, this);
    gpsTreeDlg = new GpsTreeDlg(this);
}

SearchDialog::~SearchDialog()
{
    // The workers have no parent: stop them, wait for them, free them.
    for (SearchThread *thread : qAsConst(searchThread_list))
        thread->stop();
    for (SearchThread *thread : qAsConst(searchThread_list)) {
        thread->wait();
        delete thread;
    }
    searchThread_list.clear();
}

void SearchDialog::set_current_dir_pointers(QString *current_dir, QList<JpgInfo> *current_list,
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

// The form

QGroupBox *SearchDialog::make_group(const QString &title, const char *name)
{
    auto *box = new QGroupBox(title, this);
    box->setObjectName(QLatin1String(name));
    box->setCheckable(true);
    box->setChecked(false);
    return box;
}

QLineEdit *SearchDialog::make_number_field(const char *name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(intValidator);
    return edit;
}

void SearchDialog::build_ui()
{
    listView = new QListView(this);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView->setViewMode(QListView::IconMode);
    intValidator = new QIntValidator(this);

    // The bar.
    barGroupBox = new QGroupBox(QString(), this);
    barGroupBox->setFlat(true);
    barGroupBox->setStyleSheet(QStringLiteral("QGroupBox{ border: 1px}"));
    auto *bar = new QHBoxLayout(barGroupBox);
    recursiveCheckBox = new QCheckBox(tr("Include Subfolders"), barGroupBox);
    recursiveCheckBox->setObjectName(QStringLiteral("recursiveCheckBox"));
    iconSizeLabel = new QLabel(tr("Icon Size"), barGroupBox);
    iconSizeComboBox = new QComboBox(barGroupBox);
    iconSizeComboBox->setObjectName(QStringLiteral("iconSizeComboBox"));
    iconSizeComboBox->addItems({tr("Default"), QStringLiteral("60x42"), QStringLiteral("100x70"),
                                QStringLiteral("120x84"), QStringLiteral("150x105")});
    connect(iconSizeComboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(setIconSize(int)));
    spinbox_iconsPerPage = new QSpinBox(barGroupBox);
    spinbox_iconsPerPage->setObjectName(QStringLiteral("spinbox_iconsPerPage"));
    spinbox_iconsPerPage->setRange(10, 1000);
    spinbox_iconsPerPage->setSingleStep(10);
    spinbox_iconsPerPage->setSuffix(QStringLiteral("  ") + tr("Files/Page"));
    prevPage_pushButton =
        new QPushButton(QIcon(QStringLiteral(":/icons/circle_previous.png")), QString(), barGroupBox);
    nextPage_pushButton =
        new QPushButton(QIcon(QStringLiteral(":/icons/circle_next.png")), QString(), barGroupBox);
    prevPage_pushButton->setEnabled(false);
    nextPage_pushButton->setEnabled(false);
    connect(prevPage_pushButton, SIGNAL(clicked()), this, SLOT(prevPage_pushButtonClicked()));
    connect(nextPage_pushButton, SIGNAL(clicked()), this, SLOT(nextPage_pushButtonClicked()));
    page_label = new QLabel(barGroupBox);
    page_label->setFont(QFont(QStringLiteral("Serif"), 10, QFont::Bold));
    search_pushButton = new QPushButton(tr("Search"), barGroupBox);
    search_pushButton->setObjectName(QStringLiteral("search_pushButton"));
    search_pushButton->setMinimumHeight(40);
    QFont big = QApplication::font();
    big.setPointSize(14);
    search_pushButton->setFont(big);
    search_pushButton->setDefault(true);
    connect(search_pushButton, SIGNAL(clicked()), this, SLOT(search_pushButtonClicked()));
    bar->addWidget(recursiveCheckBox);
    bar->addWidget(iconSizeLabel);
    bar->addWidget(iconSizeComboBox);
    bar->addSpacing(20);
    bar->addWidget(spinbox_iconsPerPage);
    bar->addSpacing(20);
    bar->addWidget(prevPage_pushButton);
    bar->addWidget(nextPage_pushButton);
    bar->addWidget(page_label);
    bar->addStretch(1);
    bar->addWidget(search_pushButton);

    shortcut_next = new QShortcut(QKeySequence(Qt::Key_BracketRight), this);
    shortcut_next->setContext(Qt::WindowShortcut);
    connect(shortcut_next, SIGNAL(activated()), this, SLOT(next_cell()));
    shortcut_previous = new QShortcut(QKeySequence(Qt::Key_BracketLeft), this);
    shortcut_previous->setContext(Qt::WindowShortcut);
    connect(shortcut_previous, SIGNAL(activated()), this, SLOT(previous_cell()));

    // The criteria.
    hGroupBox_dirfile = make_group(tr("Folders") + QStringLiteral("/") + tr("Files"), "hGroupBox_dirfile");
    comboBox_dirfile = new QComboBox(hGroupBox_dirfile);
    comboBox_dirfile->addItems({tr("Folders"), tr("Files")});
    (new QHBoxLayout(hGroupBox_dirfile))->addWidget(comboBox_dirfile);

    hGroupBox_orientation = make_group(tr("Orientation"), "hGroupBox_orientation");
    comboBox_orientation = new QComboBox(hGroupBox_orientation);
    comboBox_orientation->addItems({tr("Portrait"), tr("Landscape")});
    (new QHBoxLayout(hGroupBox_orientation))->addWidget(comboBox_orientation);

    hGroupBox_tag = make_group(tr("Tag"), "hGroupBox_tag");
    comboBox_tag = new QComboBox(hGroupBox_tag);
    comboBox_tag->addItems({tr("Tagged"), tr("Untagged")});
    (new QHBoxLayout(hGroupBox_tag))->addWidget(comboBox_tag);

    hGroupBox_dimension = make_group(tr("Dimension"), "hGroupBox_dimension");
    lineEdit_width_from = make_number_field("lineEdit_width_from");
    lineEdit_height_from = make_number_field("lineEdit_height_from");
    lineEdit_width_to = make_number_field("lineEdit_width_to");
    lineEdit_height_to = make_number_field("lineEdit_height_to");
    {
        auto *l = new QHBoxLayout(hGroupBox_dimension);
        l->addWidget(lineEdit_width_from);
        l->addWidget(new QLabel(QStringLiteral("x")));
        l->addWidget(lineEdit_height_from);
        l->addWidget(new QLabel(QStringLiteral(" ~ ")));
        l->addWidget(lineEdit_width_to);
        l->addWidget(new QLabel(QStringLiteral("x")));
        l->addWidget(lineEdit_height_to);
    }

    hGroupBox_size = make_group(tr("Size"), "hGroupBox_size");
    lineEdit_size_from = make_number_field("lineEdit_size_from");
    lineEdit_size_to = make_number_field("lineEdit_size_to");
    {
        auto *l = new QHBoxLayout(hGroupBox_size);
        l->setContentsMargins(1, 0, 1, 0);
        l->addWidget(lineEdit_size_from);
        l->addWidget(new QLabel(QStringLiteral("KB ~")));
        l->addWidget(lineEdit_size_to);
        l->addWidget(new QLabel(QStringLiteral("KB")));
    }

    hGroupBox_date = make_group(tr("When"), "hGroupBox_date");
    dateEditFrom = new QDateEdit(hGroupBox_date);
    dateEditTo = new QDateEdit(hGroupBox_date);
    calendarFromButton = calendarButton(&calendarFrom, hGroupBox_date);
    calendarToButton = calendarButton(&calendarTo, hGroupBox_date);
    {
        auto *l = new QHBoxLayout(hGroupBox_date);
        l->addWidget(new QLabel(tr("From") + QStringLiteral(": ")));
        l->addWidget(dateEditFrom);
        l->addWidget(calendarFromButton);
        l->addSpacing(20);
        l->addStretch(1);
        l->addWidget(new QLabel(tr("To") + QStringLiteral(": ")));
        l->addWidget(dateEditTo);
        l->addWidget(calendarToButton);
        l->addStretch(5);
    }
    connect(calendarFrom, SIGNAL(selectionChanged()), this, SLOT(calendarFromChanged()));
    connect(calendarTo, SIGNAL(selectionChanged()), this, SLOT(calendarToChanged()));
    connect(dateEditFrom, SIGNAL(dateChanged(QDate)), this, SLOT(dateEditFromChanged(QDate)));
    connect(dateEditTo, SIGNAL(dateChanged(QDate)), this, SLOT(dateEditToChanged(QDate)));

    hGroupBox_type = make_group(tr("Type"), "hGroupBox_type");
    comboBox_type = new QComboBox(hGroupBox_type);
    {
        QStringList suffixes;
        for (const QString &filter : *name_filters_ptr) {
            const QString lower = filter.toLower();
            if (!suffixes.contains(lower))
                suffixes.append(lower);
        }
        for (QString &s : suffixes)
            s.remove(QStringLiteral("*."));
        comboBox_type->addItems(suffixes);
    }
    (new QHBoxLayout(hGroupBox_type))->addWidget(comboBox_type);

    hGroupBox_category = make_group(tr("Category"), "hGroupBox_category");
    comboBox_category = new QComboBox(hGroupBox_category);
    (new QHBoxLayout(hGroupBox_category))->addWidget(comboBox_category);

    hGroupBox_ratings = make_group(tr("Rating"), "hGroupBox_ratings");
    {
        auto *l = new QHBoxLayout(hGroupBox_ratings);
        for (int i = 0; i < 6; ++i) {
            ratingCheckBox[i] = new QCheckBox(QString::number(i), hGroupBox_ratings);
            ratingCheckBox[i]->setObjectName(QStringLiteral("ratingCheckBox%1").arg(i));
            l->addWidget(ratingCheckBox[i]);
        }
    }

    gGroupBox_pattern = make_group(tr("Pattern"), "gGroupBox_pattern");
    patternLineEdit = new QLineEdit(gGroupBox_pattern);
    keyword_radioButton = new QRadioButton(tr("&Keyword"), gGroupBox_pattern);
    regexp_radioButton = new QRadioButton(tr("Regular &Expression"), gGroupBox_pattern);
    keyword_radioButton->setChecked(true);
    caseSensitivecheckBox = new QCheckBox(tr("Case &Sensitive"), gGroupBox_pattern);
    filenameCheckBox = new QCheckBox(tr("&File Name"), gGroupBox_pattern);
    captionCheckBox = new QCheckBox(tr("&Caption"), gGroupBox_pattern);
    commentCheckBox = new QCheckBox(tr("Jpeg Comment"), gGroupBox_pattern);
    {
        auto *v = new QVBoxLayout(gGroupBox_pattern);
        v->addWidget(patternLineEdit);
        auto *row1 = new QHBoxLayout;
        row1->addWidget(keyword_radioButton);
        row1->addWidget(regexp_radioButton);
        row1->addSpacing(50);
        row1->addWidget(caseSensitivecheckBox);
        row1->addStretch();
        auto *row2 = new QHBoxLayout;
        row2->addWidget(filenameCheckBox);
        row2->addWidget(captionCheckBox);
        row2->addWidget(commentCheckBox);
        row2->addStretch();
        v->addLayout(row1);
        v->addLayout(row2);
    }

    groupBox_gps = make_group(tr("Where (Using EXIF GPS Tag, Slow)"), "groupBox_gps");
    pushButton_gps_map = new QPushButton(tr("Map"), groupBox_gps);
    pushButton_gps_map->setFixedWidth(80);
    comboBox_gps_where = new QComboBox(groupBox_gps);
    spinBox_gps_distance = new QSpinBox(groupBox_gps);
    spinBox_gps_distance->setFixedWidth(50);
    spinBox_gps_distance->setRange(1, 9999);
    comboBox_gps_unit = new QComboBox(groupBox_gps);
    comboBox_gps_unit->addItems({QStringLiteral("Km"), tr("Mile")});
    pushButton_gps_edit = new QPushButton(tr("Edit") + QStringLiteral("..."), groupBox_gps);
    pushButton_gps_find = new QPushButton(tr("Find") + QStringLiteral("..."), groupBox_gps);
    {
        auto *l = new QHBoxLayout(groupBox_gps);
        l->addWidget(pushButton_gps_map, 1);
        l->addWidget(comboBox_gps_where, 2);
        l->addWidget(spinBox_gps_distance, 1);
        l->addWidget(comboBox_gps_unit, 1);
        l->addSpacing(20);
        l->addWidget(pushButton_gps_edit, 1);
        l->addWidget(pushButton_gps_find, 1);
        l->addStretch();
    }
    connect(pushButton_gps_map, SIGNAL(clicked()), this, SLOT(pushButton_gps_map_clicked()));
    connect(comboBox_gps_unit, SIGNAL(currentIndexChanged(QString)), this, SLOT(comboBox_gps_unit_changed()));
    connect(pushButton_gps_edit, SIGNAL(clicked()), this, SLOT(pushButton_gps_edit_clicked()));
    connect(pushButton_gps_find, SIGNAL(clicked()), this, SLOT(pushButton_gps_find_clicked()));

    // The layout.
    auto *top = new QVBoxLayout;
    auto *block = new QHBoxLayout;
    auto *rows = new QVBoxLayout;
    auto *row1 = new QHBoxLayout;
    row1->addWidget(hGroupBox_dirfile, 1);
    row1->addWidget(hGroupBox_type, 1);
    row1->addWidget(hGroupBox_orientation, 1);
    row1->addWidget(hGroupBox_tag, 1);
    row1->addWidget(hGroupBox_category, 2);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(hGroupBox_ratings, 2);
    row2->addWidget(hGroupBox_dimension, 2);
    row2->addWidget(hGroupBox_size, 1);
    rows->addLayout(row1);
    rows->addLayout(row2);
    block->addLayout(rows);
    block->addWidget(gGroupBox_pattern);
    auto *row3 = new QHBoxLayout;
    row3->addWidget(hGroupBox_date, 1);
    row3->addWidget(groupBox_gps, 2);
    top->addLayout(block);
    top->addLayout(row3);
    top->addWidget(barGroupBox);
    top->addStretch();
    top->addWidget(listView, 2);
    setLayout(top);
    built = top;
}

void SearchDialog::create_result_model()
{
    searchResult_model = new QStandardItemModel(0, 1, this);
    searchResult_proxy = new QSortFilterProxyModel(this);
    searchResult_proxy->setDynamicSortFilter(true);
    searchResult_proxy->setSourceModel(searchResult_model);
}

// Date coupling: the To day never lies before the From day.

void SearchDialog::calendarFromChanged()
{
    const QDate d = calendarFrom->selectedDate();
    dateEditFrom->setDate(d);
    dateEditTo->setMinimumDate(d);
    calendarTo->setMinimumDate(d);
}

void SearchDialog::calendarToChanged()
{
    const QDate d = calendarTo->selectedDate();
    dateEditTo->setDate(d);
    dateEditFrom->setMaximumDate(d);
    calendarFrom->setMaximumDate(d);
}

void SearchDialog::dateEditFromChanged(const QDate &d)
{
    calendarFrom->setSelectedDate(d);
    dateEditTo->setMinimumDate(d);
    calendarTo->setMinimumDate(d);
}

void SearchDialog::dateEditToChanged(const QDate &d)
{
    calendarTo->setSelectedDate(d);
    dateEditFrom->setMaximumDate(d);
    calendarFrom->setMaximumDate(d);
}

void SearchDialog::show_hide_listView_etc()
{
    const bool searchMode = recursiveCheckBox->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(listView), static_cast<QWidget *>(iconSizeComboBox),
          static_cast<QWidget *>(iconSizeLabel), static_cast<QWidget *>(page_label),
          static_cast<QWidget *>(spinbox_iconsPerPage), static_cast<QWidget *>(prevPage_pushButton),
          static_cast<QWidget *>(nextPage_pushButton)})
        w->setVisible(searchMode);
    if (!is_searching())
        search_pushButton->setText(searchMode ? tr("Search") : tr("Filter"));
    setWindowTitle(searchMode ? tr("Search Images") : tr("Filter Images"));
    fit_to_screen();
}

void SearchDialog::fit_to_screen()
{
    const QRect screen = QApplication::desktop()->screenGeometry(this);
    const int w = screen.width();
    const int h = screen.height();
    const double hf = recursiveCheckBox->isChecked() ? 0.7 : 0.35;
    resize(int(0.8 * w), int(hf * h));
}

void SearchDialog::next_cell()
{
    if (!listView)
        return;
    const int r = listView->currentIndex().isValid() ? listView->currentIndex().row() : -1;
    listView->setCurrentIndex(searchResult_proxy->index(r + 1, 0));
}

void SearchDialog::previous_cell()
{
    if (!listView)
        return;
    const int r = listView->currentIndex().isValid() ? listView->currentIndex().row() : -1;
    listView->setCurrentIndex(searchResult_proxy->index(r - 1, 0));
}

// GPS places

void SearchDialog::pushButton_gps_map_clicked()
{
    if (gps_list_pair_str_str.isEmpty())
        return;
    const int i = comboBox_gps_where->currentIndex();
    if (i < 0 || i >= gps_list_pair_str_str.size())
        return;
    maplink::open_link(maplink::place_link(gps_list_pair_str_str.at(i).second, 8));
}

void SearchDialog::comboBox_gps_unit_changed()
{
    const int i = comboBox_gps_unit->currentIndex();
    if (i == 0)
        gps_unit_factor = 1.0f;
    else if (i == 1)
        gps_unit_factor = 0.6213709712f;
}

void SearchDialog::reload_gps_places()
{
    comboBox_gps_where->clear();
    for (const GpsPlace &place : qAsConst(gps_list_pair_str_str))
        comboBox_gps_where->addItem(place.first);
}

void SearchDialog::pushButton_gps_edit_clicked()
{
    gpsTableDlg->setupUi();
    gpsTableDlg->tableWidget->reload_rows();
    gpsTableDlg->exec();
    reload_gps_places();
}

void SearchDialog::pushButton_gps_find_clicked()
{
    gpsTreeDlg->setupUi();
    if (gpsTreeDlg->exec() != QDialog::Accepted)
        return;
    gpsTableDlg->setupUi();
    GpsTableWidget *table = gpsTableDlg->tableWidget;
    const QStringList place = gpsTreeDlg->str_list;
    const int result = table->insert_place(0, place);
    if (result == 2 && !place.isEmpty()) {
        const int row = table->row_of_name(place.first());
        if (row > 0) {
            const QStringList own = table->row_texts(row);
            table->remove_place(row);
            table->insert_place(0, own);
        }
    }
    reload_gps_places();
    comboBox_gps_where->setCurrentIndex(comboBox_gps_where->count() > 0 ? 0 : -1);
}

// Categories and programs

void SearchDialog::reload_categories()
{
    if (!is_built())
        return;
    reload_category_comboBox();
    reload_add_category_actions();
    reload_remove_category_actions();
    const QString stored =
        searchSettings().value(QStringLiteral("comboBox_category_SE"), QStringLiteral("0>0NO_FN")).toString();
    comboBox_category->setCurrentIndex(
        comboBox_category->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void SearchDialog::reload_category_comboBox()
{
    comboBox_category->clear();
    for (int id : *categories_hash_keyOrder_ptr)
        comboBox_category->addItem(categories_hash_ptr->value(id));
}

void SearchDialog::reload_add_category_actions()
{
    if (!addCategoryMenu)
        return;
    qDeleteAll(addCategory_actions);
    addCategory_actions.clear();
    for (int id : *categories_hash_keyOrder_ptr) {
        auto *a = new QAction(QStringLiteral("%1").arg(categories_hash_ptr->value(id)), this);
        a->setData(id);
        actionGroup_addCategory->addAction(a);
        addCategoryMenu->addAction(a);
        addCategory_actions.append(a);
    }
}

void SearchDialog::reload_remove_category_actions()
{
    if (!removeCategoryMenu)
        return;
    qDeleteAll(removeCategory_actions);
    removeCategory_actions.clear();
    auto *clear = new QAction(tr("Clear"), this);
    clear->setData(0);
    actionGroup_removeCategory->addAction(clear);
    removeCategoryMenu->addAction(clear);
    removeCategory_actions.append(clear);
    for (int id : *categories_hash_keyOrder_ptr) {
        auto *a = new QAction(QStringLiteral("%1").arg(categories_hash_ptr->value(id)), this);
        a->setData(id);
        actionGroup_removeCategory->addAction(a);
        removeCategoryMenu->addAction(a);
        removeCategory_actions.append(a);
    }
}

void SearchDialog::reload_openWith_menu()
{
    openWithMenu->clear();
    for (QAction *a : actionGroup_openWith->actions()) {
        actionGroup_openWith->removeAction(a);
        delete a;
    }
    for (const auto &entry : *list_openWith_ptr) {
        auto *a = new QAction(entry.first, actionGroup_openWith);
        a->setData(entry.second);
        openWithMenu->addAction(a);
    }
}

// Settings

void SearchDialog::readSettings()
{
    QSettings s = searchSettings();
    auto setNumber = [&s](QLineEdit *edit, const char *key, bool upper) {
        const QVariant v = s.value(QLatin1String(key));
        if (!v.isValid())
            return;
        const QString text = QString::number(v.toInt());
        edit->setText(upper && text == QLatin1String("0") ? QString() : text);
    };
    recursiveCheckBox->setChecked(s.value(QStringLiteral("recursiveCheckBox_SE"), false).toBool());
    spinbox_iconsPerPage->setValue(s.value(QStringLiteral("spinbox_iconsPerPage_SE"), 20).toInt());
    iconSizeComboBox->setCurrentIndex(s.value(QStringLiteral("iconSizeComboBox_SE"), 0).toInt());
    hGroupBox_dirfile->setChecked(s.value(QStringLiteral("hGroupBox_dirfile_SE"), false).toBool());
    comboBox_dirfile->setCurrentIndex(s.value(QStringLiteral("comboBox_dirfile_SE"), 1).toInt());
    hGroupBox_orientation->setChecked(s.value(QStringLiteral("hGroupBox_orientation_SE"), false).toBool());
    comboBox_orientation->setCurrentIndex(s.value(QStringLiteral("comboBox_orientation_SE"), 0).toInt());
    hGroupBox_tag->setChecked(s.value(QStringLiteral("hGroupBox_tag_SE"), false).toBool());
    comboBox_tag->setCurrentIndex(s.value(QStringLiteral("comboBox_tag_SE"), 0).toInt());
    hGroupBox_dimension->setChecked(s.value(QStringLiteral("hGroupBox_dimension_SE"), false).toBool());
    setNumber(lineEdit_width_from, "lineEdit_width_from_SE", false);
    setNumber(lineEdit_width_to, "lineEdit_width_to_SE", true);
    setNumber(lineEdit_height_from, "lineEdit_height_from_SE", false);
    setNumber(lineEdit_height_to, "lineEdit_height_to_SE", true);
    hGroupBox_size->setChecked(s.value(QStringLiteral("hGroupBox_size_SE"), false).toBool());
    setNumber(lineEdit_size_from, "lineEdit_size_from_SE", false);
    setNumber(lineEdit_size_to, "lineEdit_size_to_SE", true);
    hGroupBox_date->setChecked(s.value(QStringLiteral("hGroupBox_date_SE"), false).toBool());
    const QDate from = s.value(QStringLiteral("dateEditFrom_SE")).toDate();
    if (from.isValid())
        dateEditFrom->setDate(from);
    const QDate to = s.value(QStringLiteral("dateEditTo_SE")).toDate();
    if (to.isValid())
        dateEditTo->setDate(to);
    hGroupBox_type->setChecked(s.value(QStringLiteral("hGroupBox_type_SE"), false).toBool());
    comboBox_type->setCurrentIndex(s.value(QStringLiteral("comboBox_type_SE"), 0).toInt());
    hGroupBox_category->setChecked(s.value(QStringLiteral("hGroupBox_category_SE"), false).toBool());
    hGroupBox_ratings->setChecked(s.value(QStringLiteral("hGroupBox_ratings_SE"), false).toBool());
    for (int i = 0; i < 6; ++i)
        ratingCheckBox[i]->setChecked(s.value(QStringLiteral("ratingCheckBox%1_SE").arg(i), false).toBool());
    gGroupBox_pattern->setChecked(s.value(QStringLiteral("gGroupBox_pattern_SE"), false).toBool());
    patternLineEdit->setText(s.value(QStringLiteral("patternLineEdit_SE")).toString());
    keyword_radioButton->setChecked(s.value(QStringLiteral("keyword_radioButton_SE"), true).toBool());
    regexp_radioButton->setChecked(s.value(QStringLiteral("regexp_radioButton_SE"), false).toBool());
    caseSensitivecheckBox->setChecked(s.value(QStringLiteral("caseSensitivecheckBox_SE"), false).toBool());
    filenameCheckBox->setChecked(s.value(QStringLiteral("filenameCheckBox_SE"), true).toBool());
    captionCheckBox->setChecked(s.value(QStringLiteral("captionCheckBox_SE"), true).toBool());
    commentCheckBox->setChecked(s.value(QStringLiteral("commentCheckBox_SE"), false).toBool());

    const int n = s.beginReadArray(QStringLiteral("gps_list_pair_str_str_SE"));
    if (n < 1) {
        s.endArray();
        gps_list_pair_str_str.append(
            {QStringLiteral("New York"), QStringLiteral("40.74997906,-73.98001693")});
        gps_list_pair_str_str.append({QStringLiteral("LA"), QStringLiteral("33.98997825,-118.1799805")});
        gps_list_pair_str_str.append({QStringLiteral("Chicago"), QStringLiteral("41.82999066,-87.75005497")});
    } else {
        for (int i = 0; i < n; ++i) {
            s.setArrayIndex(i);
            gps_list_pair_str_str.append(
                {s.value(QStringLiteral("gps_list_pair_str_str_first_SE")).toString(),
                 s.value(QStringLiteral("gps_list_pair_str_str_second_SE")).toString()});
        }
        s.endArray();
    }
    reload_gps_places();
    comboBox_gps_where->setCurrentIndex(s.value(QStringLiteral("comboBox_gps_where_SE"), 0).toInt());
    groupBox_gps->setChecked(s.value(QStringLiteral("groupBox_gps_SE"), false).toBool());
    spinBox_gps_distance->setValue(s.value(QStringLiteral("spinBox_gps_distance_SE"), 20).toInt());
    comboBox_gps_unit->setCurrentIndex(s.value(QStringLiteral("comboBox_gps_unit_SE"), 0).toInt());
    move(s.value(QStringLiteral("pos_SE"), QPoint(0, 0)).toPoint());
    const QSize size = s.value(QStringLiteral("size_SE"), QSize()).toSize();
    if (size.isValid())
        resize(size);
}

void SearchDialog::writeSettings()
{
    if (!is_built())
        return;
    QSettings s = searchSettings();
    s.setValue(QStringLiteral("recursiveCheckBox_SE"), recursiveCheckBox->isChecked());
    s.setValue(QStringLiteral("spinbox_iconsPerPage_SE"), spinbox_iconsPerPage->value());
    s.setValue(QStringLiteral("hGroupBox_dirfile_SE"), hGroupBox_dirfile->isChecked());
    s.setValue(QStringLiteral("comboBox_dirfile_SE"), comboBox_dirfile->currentIndex());
    s.setValue(QStringLiteral("hGroupBox_orientation_SE"), hGroupBox_orientation->isChecked());
    s.setValue(QStringLiteral("hGroupBox_tag_SE"), hGroupBox_tag->isChecked());
    s.setValue(QStringLiteral("comboBox_orientation_SE"), comboBox_orientation->currentIndex());
    s.setValue(QStringLiteral("comboBox_tag_SE"), comboBox_tag->currentIndex());
    s.setValue(QStringLiteral("hGroupBox_dimension_SE"), hGroupBox_dimension->isChecked());
    s.setValue(QStringLiteral("iconSizeComboBox_SE"), iconSizeComboBox->currentIndex());
    s.setValue(QStringLiteral("lineEdit_width_from_SE"), storedValue(lineEdit_width_from));
    s.setValue(QStringLiteral("lineEdit_width_to_SE"), storedValue(lineEdit_width_to));
    s.setValue(QStringLiteral("lineEdit_height_from_SE"), storedValue(lineEdit_height_from));
    s.setValue(QStringLiteral("lineEdit_height_to_SE"), storedValue(lineEdit_height_to));
    s.setValue(QStringLiteral("hGroupBox_size_SE"), hGroupBox_size->isChecked());
    s.setValue(QStringLiteral("lineEdit_size_from_SE"), storedValue(lineEdit_size_from));
    s.setValue(QStringLiteral("lineEdit_size_to_SE"), storedValue(lineEdit_size_to));
    s.setValue(QStringLiteral("hGroupBox_date_SE"), hGroupBox_date->isChecked());
    s.setValue(QStringLiteral("dateEditFrom_SE"), dateEditFrom->date());
    s.setValue(QStringLiteral("dateEditTo_SE"), dateEditTo->date());
    s.setValue(QStringLiteral("hGroupBox_type_SE"), hGroupBox_type->isChecked());
    s.setValue(QStringLiteral("comboBox_type_SE"), comboBox_type->currentIndex());
    s.setValue(QStringLiteral("hGroupBox_category_SE"), hGroupBox_category->isChecked());
    s.setValue(QStringLiteral("comboBox_category_SE"), comboBox_category->currentText());
    s.setValue(QStringLiteral("hGroupBox_ratings_SE"), hGroupBox_ratings->isChecked());
    for (int i = 0; i < 6; ++i)
        s.setValue(QStringLiteral("ratingCheckBox%1_SE").arg(i), ratingCheckBox[i]->isChecked());
    s.setValue(QStringLiteral("gGroupBox_pattern_SE"), gGroupBox_pattern->isChecked());
    s.setValue(QStringLiteral("patternLineEdit_SE"), patternLineEdit->text());
    s.setValue(QStringLiteral("keyword_radioButton_SE"), keyword_radioButton->isChecked());
    s.setValue(QStringLiteral("regexp_radioButton_SE"), regexp_radioButton->isChecked());
    s.setValue(QStringLiteral("caseSensitivecheckBox_SE"), caseSensitivecheckBox->isChecked());
    s.setValue(QStringLiteral("filenameCheckBox_SE"), filenameCheckBox->isChecked());
    s.setValue(QStringLiteral("captionCheckBox_SE"), captionCheckBox->isChecked());
    s.setValue(QStringLiteral("commentCheckBox_SE"), commentCheckBox->isChecked());
    // An old, longer array must not leave entries behind.
    s.remove(QStringLiteral("gps_list_pair_str_str_SE"));
    s.beginWriteArray(QStringLiteral("gps_list_pair_str_str_SE"));
    for (int i = 0; i < gps_list_pair_str_str.size(); ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("gps_list_pair_str_str_first_SE"), gps_list_pair_str_str.at(i).first);
        s.setValue(QStringLiteral("gps_list_pair_str_str_second_SE"), gps_list_pair_str_str.at(i).second);
    }
    s.endArray();
    s.setValue(QStringLiteral("groupBox_gps_SE"), groupBox_gps->isChecked());
    s.setValue(QStringLiteral("comboBox_gps_where_SE"), comboBox_gps_where->currentIndex());
    s.setValue(QStringLiteral("spinBox_gps_distance_SE"), spinBox_gps_distance->value());
    s.setValue(QStringLiteral("comboBox_gps_unit_SE"), comboBox_gps_unit->currentIndex());
    s.setValue(QStringLiteral("pos_SE"), pos());
    s.setValue(QStringLiteral("size_SE"), size());
}

void SearchDialog::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

// Result icons

QString SearchDialog::icon_cache_file(const QString &path) const
{
    const QString key = iconSizeComboBox && iconSizeComboBox->currentIndex() != 0
                            ? path + iconSizeComboBox->currentText()
                            : path;
    const QByteArray md5 = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex();
    return (thumb_folder_ptr ? *thumb_folder_ptr : QString()) + slash + QString::fromLatin1(md5) +
           QStringLiteral(".png");
}

QIcon SearchDialog::result_icon(const QString &path, const JpgInfo &record)
{
    if (QFileInfo(path).isDir())
        return QIcon(QPixmap(QStringLiteral(":/icons/folder.png"))
                         .scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QString cache = icon_cache_file(path);
    if (QFileInfo::exists(cache)) {
        const QSize cached = QImageReader(cache).size();
        if (cached.isValid() && (cached.width() == iconSize.width() || cached.height() == iconSize.height()))
            return QIcon(cache);
    }
    QImageReader reader(path);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return QIcon();
    QSize shown = full;
    if (record.rotation % 180 != 0)
        shown.transpose();
    const float ratio = std::min(float(iconSize.width()) / float(shown.width()),
                                 float(iconSize.height()) / float(shown.height()));
    const QImage decoded = decodecheck::read(
        reader, QSize(qMax(1, qRound(ratio * full.width())), qMax(1, qRound(ratio * full.height()))));
    if (decoded.isNull())
        return QIcon();
    const QImage turned = decoded.transformed(viewTransform(record), Qt::FastTransformation);
    const QPixmap pixmap =
        QPixmap::fromImage(turned).scaled(iconSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (!thumb_folder_ptr || !turned.save(cache, "PNG"))
        qCDebug(lcMetadata) << "SearchDialog::result_icon: not cached" << cache;
    return QIcon(pixmap);
}

// Preparing and running a search

void SearchDialog::prepare(const QString &current_dir)
{
    if (!is_built()) {
        build_ui();
        create_result_model();
        listView->setModel(searchResult_proxy);
        connect(recursiveCheckBox, SIGNAL(toggled(bool)), this, SLOT(show_hide_listView_etc()));
        connect(listView->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
                SLOT(fileSelected(QItemSelection, QItemSelection)));
        openWithMenu = new QMenu(tr("Open With"), this);
        actionGroup_openWith = new QActionGroup(this);
        connect(actionGroup_openWith, SIGNAL(triggered(QAction *)), this,
                SLOT(actionGroup_openWith_triggered(QAction *)));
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

void SearchDialog::search_pushButtonClicked()
{
    if (searchThread_list.isEmpty())
        begin_search();
    else
        stop_search();
}

void SearchDialog::save_current_list()
{
    if (!current_dir_ptr || !current_list_ptr || current_dir_ptr->isEmpty())
        return;
    QList<JpgInfo> copy = *current_list_ptr;
    lji_manager_ptr->save_list_jpginfo(*current_dir_ptr, copy, false,
                                       last_selected_fn_ptr ? *last_selected_fn_ptr : QString());
}

void SearchDialog::remove_all_rows()
{
    const bool was = blockSignals(true);
    searchResult_proxy->removeRows(0, searchResult_proxy->rowCount());
    blockSignals(was);
}

void SearchDialog::begin_search()
{
    if (!is_built() || !QFileInfo::exists(dir_init))
        return;
    emit dirSelectedSignal(dir_init);
    proxy_filters_ptr->clear();
    save_current_list();
    if (recursiveCheckBox->isChecked()) {
        current_page = 0;
        remove_all_rows();
    }
    {
        QMutexLocker lock(&searchResult_mutex);
        searchResult_list.clear();
    }
    proxy_count = 0;
    handled_count = 0;
    setWindowTitle(tr("0 items found."));
    update_page_controls(0);
    start_search();
}

void SearchDialog::start_search()
{
    search_pushButton->setText(tr("Stop"));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto *thread = new SearchThread;
    fill_criteria(thread);
    searchThread_list.append(thread);
    connect(thread, SIGNAL(update_searchResult_signal()), this, SLOT(update_searchResult()),
            Qt::QueuedConnection);
    connect(thread, SIGNAL(finished()), this, SLOT(after_finished_search_thread()));
    thread->start(QThread::InheritPriority);
}

void SearchDialog::stop_search()
{
    for (SearchThread *thread : qAsConst(searchThread_list))
        thread->stop();
}

void SearchDialog::fill_criteria(SearchThread *thread)
{
    SearchCriteria &c = thread->criteria;
    c.start_dir = current_dir_ptr && !current_dir_ptr->isEmpty() ? *current_dir_ptr : dir_init;
    c.recursive = recursiveCheckBox->isChecked();
    c.dirfile_on = hGroupBox_dirfile->isChecked();
    c.dirfile_index = comboBox_dirfile->currentIndex();
    c.orientation_on = hGroupBox_orientation->isChecked();
    c.orientation_index = comboBox_orientation->currentIndex();
    c.tag_on = hGroupBox_tag->isChecked();
    c.tag_index = comboBox_tag->currentIndex();
    c.dimension_on = hGroupBox_dimension->isChecked();
    c.width_from = fieldValue(lineEdit_width_from, 0);
    c.width_to = fieldValue(lineEdit_width_to, 9999999);
    c.height_from = fieldValue(lineEdit_height_from, 0);
    c.height_to = fieldValue(lineEdit_height_to, 9999999);
    c.size_on = hGroupBox_size->isChecked();
    c.size_from = fieldValue(lineEdit_size_from, 0);
    c.size_to = fieldValue(lineEdit_size_to, 9999999);
    c.type_on = hGroupBox_type->isChecked();
    c.type = comboBox_type->currentText();
    c.category_on = hGroupBox_category->isChecked();
    // No category chosen: an id no record carries, so nothing passes.
    const int ci = comboBox_category->currentIndex();
    c.category_id =
        ci >= 0 && ci < categories_hash_keyOrder_ptr->size() ? categories_hash_keyOrder_ptr->at(ci) : -1;
    c.ratings_on = hGroupBox_ratings->isChecked();
    for (int i = 0; i < 6; ++i)
        c.ratings[i] = ratingCheckBox[i]->isChecked();
    c.pattern_on = gGroupBox_pattern->isChecked();
    c.caseSensitive = caseSensitivecheckBox->isChecked();
    c.keyword = keyword_radioButton->isChecked();
    c.regexp = regexp_radioButton->isChecked();
    c.pattern = patternLineEdit->text();
    c.filename = filenameCheckBox->isChecked();
    c.caption = captionCheckBox->isChecked();
    c.comment = commentCheckBox->isChecked();
    c.date_on = hGroupBox_date->isChecked();
    c.date_from = dateEditFrom->date();
    c.date_to = dateEditTo->date();
    c.gps_on = groupBox_gps->isChecked();
    const int gi = comboBox_gps_where->currentIndex();
    c.gps_position =
        gi >= 0 && gi < gps_list_pair_str_str.size() ? gps_list_pair_str_str.at(gi).second : QString();
    c.gps_unit_factor = gps_unit_factor;
    c.gps_distance = spinBox_gps_distance->value();

    thread->set_scan(lji_manager_ptr->name_filters_ptr ? *lji_manager_ptr->name_filters_ptr
                                                       : *name_filters_ptr,
                     lji_manager_ptr->lji_filename_ptr ? *lji_manager_ptr->lji_filename_ptr
                                                       : QStringLiteral(".showInfo.lji"));
    thread->searchResult_list = &searchResult_list;
    thread->searchResult_mutex = &searchResult_mutex;
}

void SearchDialog::update_page_controls(int n)
{
    const int pageSize = spinbox_iconsPerPage->value();
    const int last = (n - 1) / pageSize; // truncates toward zero: 0 entries give one page
    page_label->setText(QStringLiteral("[%1/%2]").arg(current_page + 1).arg(last + 1));
    nextPage_pushButton->setEnabled(n > pageSize * (current_page + 1));
    prevPage_pushButton->setEnabled(current_page > 0);
}

void SearchDialog::add_result_row(const QString &path, const JpgInfo &record)
{
    const QFileInfo info(path);
    auto *item = new QStandardItem;
    // The path is kept as data of its own: names may hold anything the tool tip's markup does.
    item->setData(path, PathRole);
    item->setText(info.fileName());
    item->setToolTip(lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName()));
    item->setIcon(result_icon(path, record));
    searchResult_model->appendRow(item);
}

void SearchDialog::update_searchResult()
{
    const int pageSize = spinbox_iconsPerPage->value();
    SearchResultList fresh;
    int n = 0;
    {
        QMutexLocker lock(&searchResult_mutex);
        n = searchResult_list.size();
        for (int i = proxy_count; i < n; ++i) {
            const QFileInfo info(searchResult_list.at(i).first);
            if (info.absolutePath() == dir_init)
                proxy_filters_ptr->append(info.fileName());
        }
        proxy_count = n;
        for (int i = handled_count; i < n; ++i)
            if (i < pageSize * (current_page + 1) && i >= pageSize * current_page)
                fresh.append(searchResult_list.at(i));
        handled_count = n;
    }
    setWindowTitle(tr("%1 items found. Use \"[\" or \"]\" key for navigation.").arg(n));
    update_page_controls(n);
    for (const SearchResult &entry : qAsConst(fresh)) {
        if (!QFileInfo::exists(entry.first))
            continue;
        add_result_row(entry.first, entry.second);
    }
}

void SearchDialog::after_finished_search_thread()
{
    for (int i = searchThread_list.size() - 1; i >= 0; --i) {
        SearchThread *thread = searchThread_list.at(i);
        if (thread->isFinished() && !thread->isRunning()) {
            thread->wait();
            unreadable_dirs += thread->unreadable_dirs;
            searchThread_list.removeAt(i);
            delete thread;
        }
    }
    if (!searchThread_list.isEmpty())
        return;
    const bool searchMode = recursiveCheckBox->isChecked();
    if (searchMode) {
        emit setSelected_fn_list_signal();
    } else {
        close();
        emit filterTable_signal();
    }
    QGuiApplication::restoreOverrideCursor();
    search_pushButton->setText(searchMode ? tr("Search") : tr("Filter"));
    if (!unreadable_dirs.isEmpty()) {
        const QStringList names = unreadable_dirs;
        unreadable_dirs.clear();
        const QString heading = names.size() == 1 ? tr("1 folder could not be read")
                                                  : tr("%1 folders could not be read").arg(names.size());
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        heading + QStringLiteral(":\n") + names.mid(0, 10).join(QLatin1Char('\n')) +
                            (names.size() > 10 ? QStringLiteral("\n...") : QString()),
                        QMessageBox::Ok, isVisible() ? this : parentWidget());
        if (names.size() > 10)
            box.setDetailedText(names.join(QLatin1Char('\n')));
        platform::fitToScreen(&box);
        box.exec();
    }
}

void SearchDialog::show_result_page()
{
    const int pageSize = spinbox_iconsPerPage->value();
    SearchResultList page;
    int n = 0;
    {
        QMutexLocker lock(&searchResult_mutex);
        n = searchResult_list.size();
        handled_count = n;
        for (int i = pageSize * current_page; i < n && i < pageSize * (current_page + 1); ++i)
            page.append(searchResult_list.at(i));
    }
    setWindowTitle(tr("%1 items found. Use \"[\" or \"]\" key for navigation.").arg(n));
    for (const SearchResult &entry : qAsConst(page)) {
        if (!QFileInfo::exists(entry.first))
            continue;
        add_result_row(entry.first, entry.second);
    }
    update_page_controls(n);
}

void SearchDialog::prevPage_pushButtonClicked()
{
    if (current_page <= 0)
        return;
    --current_page;
    remove_all_rows();
    show_result_page();
    emit setSelected_fn_list_signal();
}

void SearchDialog::nextPage_pushButtonClicked()
{
    ++current_page;
    remove_all_rows();
    show_result_page();
    emit setSelected_fn_list_signal();
}

void SearchDialog::setIconSize(int index)
{
    static const QSize sizes[] = {QSize(60, 42), QSize(100, 70), QSize(120, 84), QSize(150, 105)};
    if (index >= 1 && index <= 4)
        iconSize = sizes[index - 1];
    else
        iconSize = thumb_box_ptr ? *thumb_box_ptr : QSize(100, 70);
    if (!listView)
        return;
    listView->setIconSize(iconSize);
    if (searchResult_model && searchResult_model->rowCount() > 0)
        search_pushButtonClicked();
}

// Selection

QStringList SearchDialog::get_selected_dirfns() const
{
    QStringList paths;
    if (!listView)
        return paths;
    for (const QModelIndex &index : listView->selectionModel()->selectedIndexes())
        paths.append(index.data(PathRole).toString());
    return paths;
}

QString SearchDialog::current_dirfn() const
{
    if (!listView)
        return QString();
    const QModelIndex index = listView->selectionModel()->currentIndex();
    return index.isValid() ? index.data(PathRole).toString() : QString();
}

void SearchDialog::set_selected_fn_list(const QStringList &names)
{
    selected_fn_list = names;
}

void SearchDialog::fileSelected(const QItemSelection &selected, const QItemSelection &deselected)
{
    QString folder;
    QStringList deselectedPaths;
    for (const QModelIndex &index : deselected.indexes())
        deselectedPaths.append(index.data(PathRole).toString());
    std::sort(deselectedPaths.begin(), deselectedPaths.end());
    QStringList deselectedGroup;
    for (const QString &path : qAsConst(deselectedPaths)) {
        const QFileInfo info(path);
        if (info.isDir())
            continue;
        if (info.absolutePath() != folder) {
            folder = info.absolutePath();
            deselectedGroup.clear();
        }
        deselectedGroup.append(path);
    }

    const QModelIndexList selectedIndexes = selected.indexes();
    if (selectedIndexes.size() == 1) {
        const QString path = selectedIndexes.first().data(PathRole).toString();
        if (QFileInfo(path).isDir()) {
            emit dirSelectedSignal(path);
            return;
        }
    }
    QStringList selectedPaths;
    for (const QModelIndex &index : selectedIndexes)
        selectedPaths.append(index.data(PathRole).toString());
    std::sort(selectedPaths.begin(), selectedPaths.end());
    QStringList selectedGroup;
    for (const QString &path : qAsConst(selectedPaths)) {
        const QFileInfo info(path);
        if (info.absolutePath() == folder) {
            selectedGroup.append(path);
        } else if (!info.isDir()) {
            folder = info.absolutePath();
            selectedGroup.clear();
            selectedGroup.append(path);
        }
    }
    emit fileSelectedSignal(selectedGroup, deselectedGroup);
}

// Actions on the results

void SearchDialog::create_context_menu()
{
    listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listView, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(search_contextMenuRequested()));
    contextMenu = new QMenu(this);
    actionRefresh_Icons = contextMenu->addAction(QIcon(QStringLiteral(":/icons/refresh.png")),
                                                 tr("Refresh Icons"), this, SLOT(search_pushButtonClicked()));
    actionCopy = contextMenu->addAction(QIcon(QStringLiteral(":/icons/copy.png")), tr("Copy"), this,
                                        SLOT(copy_files()));
    actionCut =
        contextMenu->addAction(QIcon(QStringLiteral(":/icons/cut.png")), tr("Cut"), this, SLOT(cut_files()));
    actionCopy_to =
        contextMenu->addAction(tr("Copy to") + QStringLiteral("..."), this, SLOT(copy_files_to()));
    actionMove_to =
        contextMenu->addAction(tr("Move to") + QStringLiteral("..."), this, SLOT(move_files_to()));
    actionDelete = contextMenu->addAction(QIcon(QStringLiteral(":/icons/delete.png")),
                                          tr("Delete Selected Items"), this, SLOT(delete_files()));
    categoryMenu = contextMenu->addMenu(tr("Category"));
    addCategoryMenu = categoryMenu->addMenu(tr("Add"));
    removeCategoryMenu = categoryMenu->addMenu(tr("Remove"));
    ratingMenu = contextMenu->addMenu(tr("Assign Rating"));
    contextMenu->addMenu(openWithMenu);
    actionOpen_Folder = contextMenu->addAction(tr("Open Folder"), this, SLOT(open_folder()));
    actionProperties = contextMenu->addAction(tr("Properties"), this, SLOT(show_properties()));
    actionGroup_addCategory = new QActionGroup(this);
    actionGroup_removeCategory = new QActionGroup(this);
    actionGroup_rating = new QActionGroup(this);
    connect(actionGroup_addCategory, SIGNAL(triggered(QAction *)), this, SLOT(add_category(QAction *)));
    connect(actionGroup_removeCategory, SIGNAL(triggered(QAction *)), this, SLOT(remove_category(QAction *)));
    connect(actionGroup_rating, SIGNAL(triggered(QAction *)), this, SLOT(rate_files(QAction *)));
}

void SearchDialog::create_rating_actions()
{
    for (int i = 0; i <= 5; ++i) {
        auto *a = new QAction(QString::number(i), this);
        a->setData(QString::number(i));
        actionGroup_rating->addAction(a);
        ratingMenu->addAction(a);
    }
}

bool SearchDialog::prepare_context_menu()
{
    if (!searchResult_model || searchResult_model->rowCount() == 0)
        return false;
    QItemSelection drop;
    for (const QModelIndex &index : listView->selectionModel()->selectedIndexes()) {
        const QFileInfo info(index.data(PathRole).toString());
        if (info.isDir() || !info.exists())
            drop.select(index, index);
    }
    if (!drop.isEmpty())
        listView->selectionModel()->select(drop, QItemSelectionModel::Deselect);
    return true;
}

void SearchDialog::search_contextMenuRequested()
{
    if (prepare_context_menu())
        contextMenu->exec(QCursor::pos());
}

void SearchDialog::fill_copy_cut_list(bool copy)
{
    if (!copy_cut_src_dirdfn_list_ptr || !copy_cut_src_jpgInfo_list_ptr || !copy_flag_ptr)
        return;
    if (current_dir_ptr && !current_dir_ptr->isEmpty()) {
        QString last = Lji_manager::KeepNameMarker;
        lji_manager_ptr->scan_list_jpginfo(*current_dir_ptr, last, true);
    }
    copy_cut_src_dirdfn_list_ptr->clear();
    copy_cut_src_jpgInfo_list_ptr->clear();
    for (const QModelIndex &index : listView->selectionModel()->selectedIndexes()) {
        const QString path = index.data(PathRole).toString();
        const QFileInfo info(path);
        if (!info.exists() || info.isDir())
            continue;
        copy_cut_src_dirdfn_list_ptr->append(path);
        copy_cut_src_jpgInfo_list_ptr->append(
            lji_manager_ptr->get_jpginfo(info.absolutePath(), info.fileName()));
    }
    *copy_flag_ptr = copy;
}

void SearchDialog::copy_files()
{
    fill_copy_cut_list(true);
}

void SearchDialog::cut_files()
{
    fill_copy_cut_list(false);
}

void SearchDialog::copy_files_to()
{
    fill_copy_cut_list(true);
    emit paste_dir_files_signal(to_fileDialog);
}

void SearchDialog::remove_results(QStringList paths)
{
    std::sort(paths.begin(), paths.end());
    {
        QMutexLocker lock(&searchResult_mutex);
        for (const QString &path : qAsConst(paths)) {
            for (int i = 0; i < searchResult_list.size(); ++i) {
                if (searchResult_list.at(i).first == path) {
                    searchResult_list.removeAt(i);
                    break;
                }
            }
        }
        // Later live updates must not look at entries that moved down.
        proxy_count = std::min(proxy_count, searchResult_list.size());
    }
    remove_all_rows();
    show_result_page();
}

QStringList SearchDialog::gone_paths(const QStringList &paths)
{
    QStringList gone;
    for (const QString &path : paths)
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            gone.append(path);
    return gone;
}

void SearchDialog::move_files_to()
{
    // The paste asks its questions in an event loop, under which the result page may be rebuilt:
    // the paths are taken before, and only the results whose files went are removed after.
    const QStringList paths = get_selected_dirfns();
    fill_copy_cut_list(false);
    emit paste_dir_files_signal(to_fileDialog);
    remove_results(gone_paths(paths));
}

void SearchDialog::delete_files()
{
    // As for a move: a declined question or a failed deletion leaves the file, and its result.
    QStringList paths = get_selected_dirfns();
    std::sort(paths.begin(), paths.end());
    emit delete_filesSignal(paths, delete_search_result);
    remove_results(gone_paths(paths));
}

QList<QStringList> SearchDialog::group_by_folder(QStringList paths)
{
    std::sort(paths.begin(), paths.end());
    QList<QStringList> groups;
    QString folder;
    for (const QString &path : qAsConst(paths)) {
        const QString dir = QFileInfo(path).absolutePath();
        if (groups.isEmpty() || dir != folder) {
            groups.append(QStringList());
            folder = dir;
        }
        groups.last().append(path);
    }
    return groups;
}

void SearchDialog::change_records(RecordChange kind, int value)
{
    // Paths, not records, outlive the question: its event loop may reload the window's list (a
    // drive change, a folder rebuild) or leave the folder, so records are found once it is answered.
    const QList<QStringList> groups = group_by_folder(get_selected_dirfns());
    const auto in_current = [this](const QString &folder) {
        return current_dir_ptr && current_list_ptr && folder == *current_dir_ptr;
    };
    const auto find_record = [](QList<JpgInfo> &list, const QString &name) -> JpgInfo * {
        for (JpgInfo &r : list)
            if (r.filename == name)
                return &r;
        return nullptr;
    };
    if (kind == RecordChange::RemoveCategory && value == 0) {
        bool any = false;
        for (const QStringList &group : groups) {
            const QString folder = QFileInfo(group.first()).absolutePath();
            QList<JpgInfo> loaded;
            if (!in_current(folder))
                loaded = lji_manager_ptr->load_list_jpginfo(folder);
            QList<JpgInfo> &list = in_current(folder) ? *current_list_ptr : loaded;
            for (const QString &path : group)
                any = any || find_record(list, QFileInfo(path).fileName());
            if (any)
                break;
        }
        if (!any)
            return;
        const auto answer = QMessageBox::question(
            nullptr, QString(), tr("Do you want to clear categories set on selected files?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    for (const QStringList &group : groups) {
        const QString folder = QFileInfo(group.first()).absolutePath();
        const bool current = in_current(folder);
        QList<JpgInfo> loaded;
        QList<JpgInfo> &list = current ? *current_list_ptr : loaded;
        if (!current)
            loaded = lji_manager_ptr->load_list_jpginfo(folder);
        for (const QString &path : group) {
            JpgInfo *record = find_record(list, QFileInfo(path).fileName());
            if (!record)
                continue;
            switch (kind) {
            case RecordChange::AddCategory:
                if (!record->categories.contains(qint16(value)))
                    record->categories.append(qint16(value));
                break;
            case RecordChange::RemoveCategory:
                if (value != 0)
                    record->categories.removeOne(qint16(value));
                else
                    record->categories = record->categories.contains(0) ? QList<qint16>{0} : QList<qint16>();
                break;
            case RecordChange::Rate:
                record->rating = qint8(qBound(0, value, 5));
                break;
            }
        }
        lji_manager_ptr->save_list_jpginfo(folder, list, false, Lji_manager::KeepNameMarker);
    }
    refresh_tooltips();
}

void SearchDialog::add_category(QAction *action)
{
    change_records(RecordChange::AddCategory, action->data().toInt());
}

void SearchDialog::remove_category(QAction *action)
{
    change_records(RecordChange::RemoveCategory, action->data().toInt());
}

void SearchDialog::rate_files(QAction *action)
{
    change_records(RecordChange::Rate, action->data().toInt());
}

void SearchDialog::refresh_tooltips()
{
    for (int row = 0; row < searchResult_model->rowCount(); ++row) {
        QStandardItem *item = searchResult_model->item(row);
        const QFileInfo info(item->data(PathRole).toString());
        item->setToolTip(lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName()));
    }
}

void SearchDialog::actionGroup_openWith_triggered(QAction *action)
{
    const QString file = current_dirfn();
    if (file.isEmpty())
        return;
    start_openWith_process(action->data().toString(), file);
}

void SearchDialog::start_openWith_process(const QString &program, const QString &file)
{
    // The program and the file travel as separate arguments: no shell and no quoting to get wrong.
    auto *process = new QProcess(this);
    connect(process, SIGNAL(finished(int)), process, SLOT(deleteLater()));
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->start(QDir::toNativeSeparators(program), {QDir::toNativeSeparators(file)}, QIODevice::ReadWrite);
}

void SearchDialog::open_folder()
{
    const QString path = current_dirfn();
    if (path.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void SearchDialog::show_properties()
{
    const QString path = current_dirfn();
    if (path.isEmpty())
        return;
    platform::showFileProperties(path, this);
}
