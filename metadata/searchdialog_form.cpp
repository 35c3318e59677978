// The search form: its fields and buttons, the coupled dates, the layout of the search and filter
// modes, the GPS place list and the category and program lists it offers.

#include "metadata/searchdialog.h"

#include "metadata/gpstabledlg.h"
#include "metadata/gpstablewidget.h"
#include "metadata/gpstreedlg.h"
#include "metadata/maplink.h"
#include "store/browsingcontext.h"
#include "widgets/fitscreen.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Creates the search form and keeps its parts in step with each other and with the window's data.
// build_ui() runs the build methods, which make the widgets and connect their signals, and
// build_layout() comes last to place them and mark the form as built. After that the slots couple
// the date fields, switch between search and filter mode and maintain the GPS places. The reload
// methods empty and refill the category, place and program lists; category ids and program paths
// travel as action data to the context menu's handlers.
QPushButton *calendarButton(QCalendarWidget **calendar, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/icons/calendar22.png")));
    button->setFixedWidth(30);
    auto *menu = new QMenu(button);
    auto *action = new QWidgetAction(menu);
    *calendar = new QCalendarWidget;
    // The widget action takes ownership of the calendar, and the action belongs to the menu and
    // the menu to the button. The pointer handed back through the parameter is therefore valid as
    // long as the button lives, and the caller must not delete it.
    action->setDefaultWidget(*calendar);
    menu->addAction(action);
    button->setMenu(menu);
    return button;
}

} // namespace

// Qt disables the children of a checkable group box that is not checked. Each criterion thus
// starts switched off with its fields greyed out, including fields added to the group later.
QGroupBox *SearchDialog::make_group(const QString &title, const char *name)
{
    auto *box = new QGroupBox(title, this);
    box->setObjectName(QLatin1String(name));
    box->setCheckable(true);
    box->setChecked(false);
    return box;
}

// intValidator has to exist by now, which is why build_ui() makes it before the groups. It has no
// range, so negative numbers are accepted as well, and a field may be left empty: code that reads
// the text has to cope with both.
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
    // Items of a QStandardItemModel are editable by default; without this a double click could
    // start editing a result's text.
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listView->setViewMode(QListView::IconMode);
    intValidator = new QIntValidator(this);
    build_bar();
    build_shortcuts();
    build_dirfile_group();
    build_orientation_group();
    build_tag_group();
    build_dimension_group();
    build_size_group();
    build_date_group();
    build_type_group();
    build_category_group();
    build_ratings_group();
    build_pattern_group();
    build_gps_group();
    // Placed last because it uses the widgets that the calls above have created.
    build_layout();
}

// The layout is installed on the group itself, and a widget can have only one, so this is called
// once per group. An empty list of items is allowed: the category group starts that way.
QComboBox *SearchDialog::make_choices(QGroupBox *group, const QStringList &items)
{
    auto *combo = new QComboBox(group);
    combo->addItems(items);
    (new QHBoxLayout(group))->addWidget(combo);
    return combo;
}

void SearchDialog::build_bar()
{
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
    // Connected after the items are added, since filling an empty combo box makes its first entry
    // current and emits this signal. setIconSize() would then run before create_result_model() has
    // made the model; prepare() calls it once the settings are read.
    connect(iconSizeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SearchDialog::setIconSize);
    spinbox_iconsPerPage = new QSpinBox(barGroupBox);
    spinbox_iconsPerPage->setObjectName(QStringLiteral("spinbox_iconsPerPage"));
    // A value outside the range is pulled to the nearest limit, so 5 becomes 10. The step of 10
    // applies to the arrows only, and 37 can still be typed.
    spinbox_iconsPerPage->setRange(10, 1000);
    spinbox_iconsPerPage->setSingleStep(10);
    spinbox_iconsPerPage->setSuffix(QStringLiteral("  ") + tr("Files/Page"));
    prevPage_pushButton =
        new QPushButton(QIcon(QStringLiteral(":/icons/circle_previous.png")), QString(), barGroupBox);
    nextPage_pushButton =
        new QPushButton(QIcon(QStringLiteral(":/icons/circle_next.png")), QString(), barGroupBox);
    // There are no pages to turn before the first search.
    prevPage_pushButton->setEnabled(false);
    nextPage_pushButton->setEnabled(false);
    connect(prevPage_pushButton, &QPushButton::clicked, this, &SearchDialog::prevPage_pushButtonClicked);
    connect(nextPage_pushButton, &QPushButton::clicked, this, &SearchDialog::nextPage_pushButtonClicked);
    page_label = new QLabel(barGroupBox);
    page_label->setFont(QFont(QStringLiteral("Serif"), 10, QFont::Bold));
    search_pushButton = new QPushButton(tr("Search"), barGroupBox);
    search_pushButton->setObjectName(QStringLiteral("search_pushButton"));
    search_pushButton->setMinimumHeight(40);
    QFont big = QApplication::font();
    big.setPointSize(14);
    search_pushButton->setFont(big);
    // Return pressed in a text field of the dialog starts the search.
    search_pushButton->setDefault(true);
    connect(search_pushButton, &QPushButton::clicked, this, &SearchDialog::search_pushButtonClicked);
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
}

void SearchDialog::build_shortcuts()
{
    shortcut_next = new QShortcut(QKeySequence(Qt::Key_BracketRight), this);
    // The shortcut works wherever the focus is in the dialog. A focused text field still receives
    // the brackets as typed characters, because QLineEdit claims printable keys ahead of
    // shortcuts; a regular expression can thus contain them.
    shortcut_next->setContext(Qt::WindowShortcut);
    connect(shortcut_next, &QShortcut::activated, this, &SearchDialog::next_cell);
    shortcut_previous = new QShortcut(QKeySequence(Qt::Key_BracketLeft), this);
    shortcut_previous->setContext(Qt::WindowShortcut);
    connect(shortcut_previous, &QShortcut::activated, this, &SearchDialog::previous_cell);
}

void SearchDialog::build_dirfile_group()
{
    hGroupBox_dirfile = make_group(tr("Folders") + QStringLiteral("/") + tr("Files"), "hGroupBox_dirfile");
    comboBox_dirfile = make_choices(hGroupBox_dirfile, {tr("Folders"), tr("Files")});
}

void SearchDialog::build_orientation_group()
{
    hGroupBox_orientation = make_group(tr("Orientation"), "hGroupBox_orientation");
    comboBox_orientation = make_choices(hGroupBox_orientation, {tr("Portrait"), tr("Landscape")});
}

void SearchDialog::build_tag_group()
{
    hGroupBox_tag = make_group(tr("Tag"), "hGroupBox_tag");
    comboBox_tag = make_choices(hGroupBox_tag, {tr("Tagged"), tr("Untagged")});
}

void SearchDialog::build_dimension_group()
{
    hGroupBox_dimension = make_group(tr("Dimension"), "hGroupBox_dimension");
    lineEdit_width_from = make_number_field("lineEdit_width_from");
    lineEdit_height_from = make_number_field("lineEdit_height_from");
    lineEdit_width_to = make_number_field("lineEdit_width_to");
    lineEdit_height_to = make_number_field("lineEdit_height_to");
    // The number fields were created as children of the dialog. Adding them to the group's layout
    // makes them children of the group, so that its check box enables and disables them. They read
    // as a range: width x height ~ width x height.
    auto *l = new QHBoxLayout(hGroupBox_dimension);
    l->addWidget(lineEdit_width_from);
    l->addWidget(new QLabel(QStringLiteral("x")));
    l->addWidget(lineEdit_height_from);
    l->addWidget(new QLabel(QStringLiteral(" ~ ")));
    l->addWidget(lineEdit_width_to);
    l->addWidget(new QLabel(QStringLiteral("x")));
    l->addWidget(lineEdit_height_to);
}

void SearchDialog::build_size_group()
{
    hGroupBox_size = make_group(tr("Size"), "hGroupBox_size");
    lineEdit_size_from = make_number_field("lineEdit_size_from");
    lineEdit_size_to = make_number_field("lineEdit_size_to");
    auto *l = new QHBoxLayout(hGroupBox_size);
    l->setContentsMargins(1, 0, 1, 0);
    l->addWidget(lineEdit_size_from);
    l->addWidget(new QLabel(QStringLiteral("KB ~")));
    l->addWidget(lineEdit_size_to);
    l->addWidget(new QLabel(QStringLiteral("KB")));
}

void SearchDialog::build_date_group()
{
    hGroupBox_date = make_group(tr("When"), "hGroupBox_date");
    dateEditFrom = new QDateEdit(hGroupBox_date);
    dateEditTo = new QDateEdit(hGroupBox_date);
    calendarFromButton = calendarButton(&calendarFrom, hGroupBox_date);
    calendarToButton = calendarButton(&calendarTo, hGroupBox_date);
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
    // Each end of the range has two editors, a date field and a calendar, and a change in either
    // one is copied to the other by its slot. The four connections need the calendars that
    // calendarButton() has created above.
    connect(calendarFrom, &QCalendarWidget::selectionChanged, this, &SearchDialog::calendarFromChanged);
    connect(calendarTo, &QCalendarWidget::selectionChanged, this, &SearchDialog::calendarToChanged);
    connect(dateEditFrom, &QDateEdit::dateChanged, this, &SearchDialog::dateEditFromChanged);
    connect(dateEditTo, &QDateEdit::dateChanged, this, &SearchDialog::dateEditToChanged);
}

void SearchDialog::build_type_group()
{
    hGroupBox_type = make_group(tr("Type"), "hGroupBox_type");
    QStringList suffixes;
    // The filters become plain lower-case suffixes without repeats, in order of first appearance:
    // *.JPG, *.jpg and *.png give jpg and png. They are read here once, when the form is built.
    for (const QString &filter : browsing->nameFilters()) {
        const QString lower = filter.toLower();
        if (!suffixes.contains(lower))
            suffixes.append(lower);
    }
    for (QString &s : suffixes)
        s.remove(QStringLiteral("*."));
    comboBox_type = make_choices(hGroupBox_type, suffixes);
}

void SearchDialog::build_category_group()
{
    hGroupBox_category = make_group(tr("Category"), "hGroupBox_category");
    // Left empty here, because the categories may change between openings;
    // reload_category_comboBox() fills it each time.
    comboBox_category = make_choices(hGroupBox_category, {});
}

void SearchDialog::build_ratings_group()
{
    hGroupBox_ratings = make_group(tr("Rating"), "hGroupBox_ratings");
    auto *l = new QHBoxLayout(hGroupBox_ratings);
    // The index in ratingCheckBox is the rating itself, 0 to 5. The array in the header has
    // exactly six places, so the two must change together.
    for (int i = 0; i < 6; ++i) {
        ratingCheckBox[i] = new QCheckBox(QString::number(i), hGroupBox_ratings);
        ratingCheckBox[i]->setObjectName(QStringLiteral("ratingCheckBox%1").arg(i));
        l->addWidget(ratingCheckBox[i]);
    }
}

void SearchDialog::build_pattern_group()
{
    gGroupBox_pattern = make_group(tr("Pattern"), "gGroupBox_pattern");
    patternLineEdit = new QLineEdit(gGroupBox_pattern);
    keyword_radioButton = new QRadioButton(tr("&Keyword"), gGroupBox_pattern);
    regexp_radioButton = new QRadioButton(tr("Regular &Expression"), gGroupBox_pattern);
    // Radio buttons with the same parent exclude each other, so checking one at the start ensures
    // that a pattern always has a mode. The check boxes below are independent of each other.
    keyword_radioButton->setChecked(true);
    caseSensitivecheckBox = new QCheckBox(tr("Case &Sensitive"), gGroupBox_pattern);
    filenameCheckBox = new QCheckBox(tr("&File Name"), gGroupBox_pattern);
    captionCheckBox = new QCheckBox(tr("&Caption"), gGroupBox_pattern);
    commentCheckBox = new QCheckBox(tr("Jpeg Comment"), gGroupBox_pattern);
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

void SearchDialog::build_gps_group()
{
    groupBox_gps = make_group(tr("Where (Using EXIF GPS Tag, Slow)"), "groupBox_gps");
    pushButton_gps_map = new QPushButton(tr("Map"), groupBox_gps);
    pushButton_gps_map->setFixedWidth(80);
    comboBox_gps_where = new QComboBox(groupBox_gps);
    spinBox_gps_distance = new QSpinBox(groupBox_gps);
    spinBox_gps_distance->setFixedWidth(50);
    spinBox_gps_distance->setRange(1, 9999);
    comboBox_gps_unit = new QComboBox(groupBox_gps);
    // comboBox_gps_unit_changed() goes by the index, 0 for Km and 1 for Mile, so the order must
    // not change. The names may be translated freely.
    comboBox_gps_unit->addItems({QStringLiteral("Km"), tr("Mile")});
    pushButton_gps_edit = new QPushButton(tr("Edit") + QStringLiteral("..."), groupBox_gps);
    pushButton_gps_find = new QPushButton(tr("Find") + QStringLiteral("..."), groupBox_gps);
    auto *l = new QHBoxLayout(groupBox_gps);
    l->addWidget(pushButton_gps_map, 1);
    l->addWidget(comboBox_gps_where, 2);
    l->addWidget(spinBox_gps_distance, 1);
    l->addWidget(comboBox_gps_unit, 1);
    l->addSpacing(20);
    l->addWidget(pushButton_gps_edit, 1);
    l->addWidget(pushButton_gps_find, 1);
    l->addStretch();
    connect(pushButton_gps_map, &QPushButton::clicked, this, &SearchDialog::pushButton_gps_map_clicked);
    connect(comboBox_gps_unit, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SearchDialog::comboBox_gps_unit_changed);
    connect(pushButton_gps_edit, &QPushButton::clicked, this, &SearchDialog::pushButton_gps_edit_clicked);
    connect(pushButton_gps_find, &QPushButton::clicked, this, &SearchDialog::pushButton_gps_find_clicked);
}

void SearchDialog::build_layout()
{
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
    // In filter mode the list is hidden and this stretch takes up the spare height, which keeps
    // the criteria together at the top. When the list is visible, its stretch factor claims that
    // height.
    top->addStretch();
    top->addWidget(listView, 2);
    setLayout(top);
    // From here on is_built() is true, so prepare() will not build a second form and
    // reload_categories() goes ahead. It must be set only after every widget exists.
    built = top;
    // On a small screen the criteria scroll; the bar with the Search button stays in sight.
    fitscreen::keepOnScreen(this, {barGroupBox});
}

void SearchDialog::create_result_model()
{
    searchResult_model = new QStandardItemModel(0, 1, this);
    // The view shows the proxy, so its rows and indexes are those of the proxy and not of
    // searchResult_model. Reading a role such as PathRole through a view index works all the same,
    // because the proxy passes it on.
    searchResult_proxy = new QSortFilterProxyModel(this);
    searchResult_proxy->setDynamicSortFilter(true);
    searchResult_proxy->setSourceModel(searchResult_model);
}

// Date coupling: the To day never lies before the From day.

void SearchDialog::calendarFromChanged()
{
    // Setting the field makes it emit dateChanged, whose slot sets this calendar to the day it
    // already has. Nothing changes there, so no further signal follows and the exchange ends.
    const QDate d = calendarFrom->selectedDate();
    dateEditFrom->setDate(d);
    dateEditTo->setMinimumDate(d);
    calendarTo->setMinimumDate(d);
}

void SearchDialog::calendarToChanged()
{
    const QDate d = calendarTo->selectedDate();
    // The limits work both ways. With From on the 10th and To on the 20th, From can move up to the
    // 20th and To back to the 10th; to reach 25th to 30th, To has to be moved first.
    dateEditTo->setDate(d);
    dateEditFrom->setMaximumDate(d);
    calendarFrom->setMaximumDate(d);
}

void SearchDialog::dateEditFromChanged(const QDate &d)
{
    // The calendar follows a day typed into the field, and the lower limit goes to both To
    // editors. Setting just one would let the other offer days before From.
    calendarFrom->setSelectedDate(d);
    dateEditTo->setMinimumDate(d);
    calendarTo->setMinimumDate(d);
}

void SearchDialog::dateEditToChanged(const QDate &d)
{
    calendarTo->setSelectedDate(d);
    // The same in the other direction: both From editors get the new upper limit.
    dateEditFrom->setMaximumDate(d);
    calendarFrom->setMaximumDate(d);
}

void SearchDialog::show_hide_listView_etc()
{
    const bool searchMode = recursiveCheckBox->isChecked();
    // A braced list needs a single element type, hence the casts to QWidget. These are the
    // controls that make sense only for a list of results, which filter mode hands to the main
    // window instead.
    for (QWidget *w :
         {static_cast<QWidget *>(listView), static_cast<QWidget *>(iconSizeComboBox),
          static_cast<QWidget *>(iconSizeLabel), static_cast<QWidget *>(page_label),
          static_cast<QWidget *>(spinbox_iconsPerPage), static_cast<QWidget *>(prevPage_pushButton),
          static_cast<QWidget *>(nextPage_pushButton)})
        w->setVisible(searchMode);
    // While a search is running the button keeps the text it has; changing it here would hide what
    // the button does at that moment.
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
    // The result list needs the extra height. On a screen of 1920 by 1080 the dialog becomes 1536
    // by 756 in search mode and 1536 by 378 in filter mode.
    const double hf = recursiveCheckBox->isChecked() ? 0.7 : 0.35;
    resize(int(0.8 * w), int(hf * h));
}

void SearchDialog::next_cell()
{
    if (!listView)
        return;
    // With no current item r is -1, so the step forward lands on row 0. After the last row the
    // proxy returns an invalid index, and no item is current any more.
    const int r = listView->currentIndex().isValid() ? listView->currentIndex().row() : -1;
    listView->setCurrentIndex(searchResult_proxy->index(r + 1, 0));
}

void SearchDialog::previous_cell()
{
    if (!listView)
        return;
    const int r = listView->currentIndex().isValid() ? listView->currentIndex().row() : -1;
    // From row 5 this goes to row 4. With no current item it asks for row -2, which does not
    // exist, so unlike the step forward it does not enter the list.
    listView->setCurrentIndex(searchResult_proxy->index(r - 1, 0));
}

// GPS places

void SearchDialog::pushButton_gps_map_clicked()
{
    if (gps_list_pair_str_str.isEmpty())
        return;
    // The position in the combo box is used directly as an index into the place list. That holds
    // because reload_gps_places() adds the places in list order, so it must run after each change
    // to the list.
    const int i = comboBox_gps_where->currentIndex();
    if (i < 0 || i >= gps_list_pair_str_str.size())
        return;
    maplink::open_link(maplink::place_link(gps_list_pair_str_str.at(i).second, 8));
}

void SearchDialog::comboBox_gps_unit_changed()
{
    // The factor is the number of chosen units in one kilometre, so 10 km correspond to about 6.2
    // miles. With no unit selected (index -1) the previous factor stays.
    const int i = comboBox_gps_unit->currentIndex();
    if (i == 0)
        gps_unit_factor = 1.0f;
    else if (i == 1)
        gps_unit_factor = 0.6213709712f;
}

void SearchDialog::reload_gps_places()
{
    // Clearing drops the selection, and Qt then makes the first place added the current one. A
    // choice that should survive has to be restored by the caller.
    comboBox_gps_where->clear();
    for (const GpsPlace &place : qAsConst(gps_list_pair_str_str))
        comboBox_gps_where->addItem(place.first);
}

void SearchDialog::pushButton_gps_edit_clicked()
{
    gpsTableDlg->setupUi();
    gpsTableDlg->tableWidget->reload_rows();
    gpsTableDlg->exec();
    // The table dialog was given the address of gps_list_pair_str_str when it was constructed. The
    // combo box is refilled however the dialog was closed, since exec()'s result is not looked at.
    reload_gps_places();
}

void SearchDialog::pushButton_gps_find_clicked()
{
    gpsTreeDlg->setupUi();
    // Leaving the tree without accepting changes neither the places nor the selection.
    if (gpsTreeDlg->exec() != QDialog::Accepted)
        return;
    gpsTableDlg->setupUi();
    GpsTableWidget *table = gpsTableDlg->tableWidget;
    const QStringList place = gpsTreeDlg->str_list;
    const int result = table->insert_place(0, place);
    // In this case the place's name is looked up in the table, and the row already there is moved
    // to the top with its own texts instead of those from the tree. Row 0 needs no move. From row
    // 3 it goes to row 0, and the former rows 0 to 2 become 1 to 3.
    if (result == 2 && !place.isEmpty()) {
        const int row = table->row_of_name(place.first());
        if (row > 0) {
            // The texts must be read before the row is removed, because they are what is inserted
            // again.
            const QStringList own = table->row_texts(row);
            table->remove_place(row);
            table->insert_place(0, own);
        }
    }
    reload_gps_places();
    // The place just found is expected at the top, so index 0 selects it; -1 selects nothing in an
    // empty list.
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
    // Refilling the combo box has lost its selection, so this must come after the reloads. The
    // category is stored by name: if it has been renamed or removed, or differs in case,
    // findText() returns -1 and nothing is selected.
    const QString stored =
        searchSettings().value(QStringLiteral("comboBox_category_SE"), QStringLiteral("0>0NO_FN")).toString();
    comboBox_category->setCurrentIndex(
        comboBox_category->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void SearchDialog::reload_category_comboBox()
{
    comboBox_category->clear();
    for (int id : browsing->categoryOrder())
        comboBox_category->addItem(browsing->categories().value(id));
}

void SearchDialog::reload_add_category_actions()
{
    // create_context_menu() makes this menu, so a call before that has nothing to fill.
    if (!addCategoryMenu)
        return;
    // A deleted QAction takes itself out of its menu and its group. Only the list of pointers has
    // to be emptied by hand, or the next reload would delete the same actions twice.
    qDeleteAll(addCategory_actions);
    addCategory_actions.clear();
    for (int id : browsing->categoryOrder()) {
        auto *a = new QAction(QStringLiteral("%1").arg(browsing->categories().value(id)), this);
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
    // change_records() treats 0 as clearing and asks before it does so.
    clear->setData(0);
    actionGroup_removeCategory->addAction(clear);
    removeCategoryMenu->addAction(clear);
    removeCategory_actions.append(clear);
    for (int id : browsing->categoryOrder()) {
        auto *a = new QAction(QStringLiteral("%1").arg(browsing->categories().value(id)), this);
        a->setData(id);
        actionGroup_removeCategory->addAction(a);
        removeCategoryMenu->addAction(a);
        removeCategory_actions.append(a);
    }
}

void SearchDialog::reload_openWith_menu()
{
    openWithMenu->clear();
    // Clearing the menu does not delete these actions, because they belong to the group and not to
    // the menu. Without this loop they would pile up with each opening. actions() returns a list
    // of its own, so removing from the group during the loop is fine.
    for (QAction *a : actionGroup_openWith->actions()) {
        actionGroup_openWith->removeAction(a);
        delete a;
    }
    for (const auto &entry : qAsConst(list_openWith)) {
        // An action created with a group as its parent joins that group by itself, so no
        // addAction() on the group is needed. Its data is the program that
        // actionGroup_openWith_triggered() starts.
        auto *a = new QAction(entry.first, actionGroup_openWith);
        a->setData(entry.second);
        openWithMenu->addAction(a);
    }
}
