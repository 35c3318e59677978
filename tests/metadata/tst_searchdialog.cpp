/*
 * Drives a real SearchDialog through Qt Test and checks its widgets, signals, thumbnail files and
 * stored settings against pictures written into temporary folders. A test usually builds a Host,
 * which owns the browsing context, the record store and the dialog, calls open() on a folder, sets
 * criteria and then runs search(). The search works in a SearchThread, so results reach the dialog
 * only while the test lets events run. What the dialog asks of its window comes out as signals,
 * which the tests record with spies or answer with short lambdas. Settings are wiped before each
 * test, so a test about stored values builds two Hosts one after the other.
 */
#include "testsupport.h"

#include "heldpicture.h"
#include "modalhelpers.h"

#include "metadata/gpstabledlg.h"
#include "metadata/gpstablewidget.h"
#include "metadata/gpstreedlg.h"
#include "metadata/gpstreemodel.h"
#include "metadata/searchdialog.h"
#include "metadata/searchthread.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QAction>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

using testmodal::ModalAnswer;

// Lets the two enums travel inside a QVariant. The signal spies in copy_cut_move_delete() store
// their arguments that way, and reading them back with value<>() or qvariant_cast needs this
// declaration at global scope, before its first use.
Q_DECLARE_METATYPE(Copy_move_destDir_mode)
Q_DECLARE_METATYPE(Delete_option)

namespace {

// Wipes what a dialog stored under this organisation and application name. Without it, the places,
// criteria and check boxes left by one test would be the starting state of the next.
void clearSettings()
{
    QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_search")).clear();
}

// What the main window lends the dialog: its browsing context (the names below are the
// context's values, as the window's are), its store, its programs and its clipboard.
struct Host
{
    QTemporaryDir dataTmp; // first: the members below are made from it
    // Must stay above the reference members and the store, which are made from it. Members are
    // initialised in the order of declaration, whatever the order of a constructor's initialiser
    // list.
    BrowsingContext browsing;
    // Bound before the constructor body fills the context and not assigned again: as an alias of
    // the context's own list it shows each later setNameFilters(). The other reference members
    // work the same way.
    const QStringList &filters = browsing.nameFilters();
    QString lji = QStringLiteral(".showInfo.lji");
    Lji_manager store{&browsing};
    const QSize &thumb_box = browsing.thumbBox();
    const QHash<int, QString> &categories = browsing.categories();
    const QList<int> &order = browsing.categoryOrder();
    QList<QPair<QString, QString>> programs;
    QString data_dir;
    const QString &current_dir = browsing.folder();
    // A writable alias, unlike its const neighbours: the assignment in open() replaces the
    // context's own records, and a rating given to the folder on show can be read back here.
    QList<JpgInfo> &current_list = *browsing.records();
    QString last_fn;
    QStringList clip;
    QList<JpgInfo> clip_records;
    bool copy_flag = false;
    QString thumbs;
    // Declared last, so it is destroyed first, while the context and the store whose pointers it
    // was given still exist. A test may also reset it early to see what outlives the dialog.
    std::unique_ptr<SearchDialog> dlg;

    // Data and thumbnails live under dataTmp, apart from the folder a test searches. Inside that
    // folder, the PNG thumbnails would turn up as matches of a recursive search.
    explicit Host(const QString &)
        : data_dir(dataTmp.path()), thumbs(dataTmp.path() + QStringLiteral("/thumbs"))
    {
        QDir().mkpath(thumbs);
        // Holds the jpg suffix in both cases on purpose: the four filters give three types, jpg,
        // png and bmp, which first_show_defaults() counts.
        browsing.setNameFilters({QStringLiteral("*.jpg"), QStringLiteral("*.JPG"), QStringLiteral("*.png"),
                                 QStringLiteral("*.bmp")});
        browsing.setThumbFolder(thumbs);
        browsing.setThumbBox(QSize(100, 70));
        // The first argument maps ids to names, the second gives the display order. So box index 0
        // is Trips (id 5) and index 1 is Family (id 3), which lets a test tell an index from an
        // id.
        browsing.setCategories({{3, QStringLiteral("Family")}, {5, QStringLiteral("Trips")}}, {5, 3});
        store.set_lji_file_name(lji);
        dlg = std::make_unique<SearchDialog>(nullptr, &browsing, &store, data_dir);
        // Reads last_fn when the dialog calls it, not now, so a test can change the name after the
        // Host is built.
        dlg->last_selected_fn = [this] { return last_fn; };
        // Plays the window's clipboard by keeping the last lists and flag received. The dialog is
        // also the context object, so the connection ends with it.
        QObject::connect(dlg.get(), &SearchDialog::copy_cut_list_signal, dlg.get(),
                         [this](const QStringList &dirfns, const QList<JpgInfo> &records, bool copy) {
                             clip = dirfns;
                             clip_records = records;
                             copy_flag = copy;
                         });
    }
    // Puts the window's state in place before prepare() is called: first the folder, then its
    // scanned records, then the programs. Anything a test wants in the dialog from the start, such
    // as an entry in programs or one more name filter, has to be set before this call.
    void open(const QString &dir)
    {
        browsing.setFolder(dir);
        QString last;
        current_list = store.scan_list_jpginfo(dir, last, false);
        dlg->set_openWith_list(programs);
        dlg->prepare(dir);
    }
    // Runs the search and lets the event loop deliver its matches and its end.
    void search()
    {
        dlg->search_pushButtonClicked();
        // Sleeps until an event arrives instead of spinning. If the call above started no search,
        // the loop is skipped at once.
        while (dlg->is_searching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // One more pass handles events still queued when the last thread left the list, so the
        // caller's checks see the final state.
        QCoreApplication::processEvents();
    }
    // Reads the proxy, so the names come in display order and cover the page on show only: with 45
    // matches and 20 to a page it returns at most 20. searchResult_list is the place to look for
    // the whole result.
    QStringList rowNames() const
    {
        QStringList names;
        for (int r = 0; r < dlg->searchResult_proxy->rowCount(); ++r)
            names << dlg->searchResult_proxy->index(r, 0).data().toString();
        return names;
    }
    // Collects the rows into one selection and applies it in a single call. The selection model
    // then reports one change however many rows there are, which the signal counts in
    // selection_mirroring() rely on. Selecting row by row would report each step.
    void selectRows(const QList<int> &rows)
    {
        QItemSelection sel;
        for (int r : rows) {
            const QModelIndex i = dlg->searchResult_proxy->index(r, 0);
            sel.select(i, i);
        }
        dlg->listView->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    }
    // Gives -1 for a name that is not on the page. That makes an invalid index, which selectRows()
    // leaves out of the selection. Rows shift when entries go, so look them up again after each
    // change.
    int rowOf(const QString &name) const { return rowNames().indexOf(name); }
};

// Returns the picture's path, which tests compare with the paths the dialog reports. An empty
// result is treated as a failed write by the tests that check it.
QString write(const QString &dir, const QString &name, QSize size = QSize(8, 8), const char *format = "JPG")
{
    return testsupport::writePicture(dir, name, size, format);
}

// Works out the expected thumbnail name without asking the dialog: the MD5 of the UTF-8 key as 32
// hex digits, plus the suffix. The key is the picture's path, followed by the size as text when an
// explicit icon size is chosen.
QString md5png(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

} // namespace

// Qt Test runs each private slot as a test, apart from the reserved names initTestCase() and
// init() and the slots ending in _data, which supply rows to the test of the same name.
class TestSearchDialog : public QObject
{
    Q_OBJECT

private slots:
    // Dialogs shown and closed here must not end the application's modal loops.
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        heldpicture::usePlugin();
    }
    // Qt Test calls this before every test function and every data row, so none of them starts
    // with values another one stored. It does not run between two Hosts inside one test.
    void init() { clearSettings(); }

    void first_show_defaults()
    {
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        // No criterion is active on a first start. Each of these boxes has to be checkable too,
        // because its check mark is what turns the criterion on.
        for (QGroupBox *box :
             {d.hGroupBox_dirfile, d.hGroupBox_type, d.hGroupBox_orientation, d.hGroupBox_tag,
              d.hGroupBox_category, d.hGroupBox_ratings, d.hGroupBox_dimension, d.hGroupBox_size,
              d.hGroupBox_date, d.gGroupBox_pattern, d.groupBox_gps})
            QVERIFY2(box->isCheckable() && !box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(d.comboBox_dirfile->currentText(), QStringLiteral("Files"));
        QCOMPARE(d.comboBox_orientation->currentText(), QStringLiteral("Portrait"));
        QCOMPARE(d.comboBox_tag->currentText(), QStringLiteral("Tagged"));
        // Suffixes lower-cased once each, in filter order.
        QCOMPARE(d.comboBox_type->count(), 3);
        QCOMPARE(d.comboBox_type->currentText(), QStringLiteral("jpg"));
        QCOMPARE(d.comboBox_type->itemText(1), QStringLiteral("png"));
        // Categories in display order; nothing chosen until a stored name says so.
        QCOMPARE(d.comboBox_category->itemText(0), QStringLiteral("Trips"));
        QCOMPARE(d.comboBox_category->currentIndex(), -1);
        QVERIFY(d.keyword_radioButton->isChecked());
        QVERIFY(!d.regexp_radioButton->isChecked());
        QVERIFY(!d.caseSensitivecheckBox->isChecked());
        QVERIFY(d.filenameCheckBox->isChecked());
        QVERIFY(d.captionCheckBox->isChecked());
        QVERIFY(!d.commentCheckBox->isChecked());
        QCOMPARE(d.comboBox_gps_where->count(), 3);
        QCOMPARE(d.comboBox_gps_where->currentText(), QStringLiteral("New York"));
        // A place is a name with its latitude and longitude as one comma-separated text. The list
        // runs parallel to the box, so index 1 is LA in both.
        QCOMPARE(d.gps_list_pair_str_str.at(1),
                 GpsPlace(QStringLiteral("LA"), QStringLiteral("33.98997825,-118.1799805")));
        QCOMPARE(d.spinBox_gps_distance->value(), 20);
        QCOMPARE(d.comboBox_gps_unit->currentText(), QStringLiteral("Km"));
        QCOMPARE(d.spinbox_iconsPerPage->value(), 20);
        QCOMPARE(d.iconSizeComboBox->currentIndex(), 0);
        // Index 0 of the icon size box stands for the window's own thumbnail size, here 100x70
        // from the Host's constructor.
        QCOMPARE(d.iconSize, h.thumb_box);
        QVERIFY(!d.recursiveCheckBox->isChecked());
        QCOMPARE(d.windowTitle(), QStringLiteral("Filter Images"));
        QCOMPARE(d.search_pushButton->text(), QStringLiteral("Filter"));
        QVERIFY(d.listView->isHidden());
        QCOMPARE(d.pos(), QPoint(0, 0));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The dialog takes half the height while it has no result list to show. int() cuts the
        // fraction off: a 1024x768 screen gives 819x268 here, and 819x537 once the recursive box
        // below brings up the list.
        QCOMPARE(d.size(), QSize(int(0.8 * screen.width()), int(0.35 * screen.height())));

        d.recursiveCheckBox->setChecked(true);
        QCOMPARE(d.windowTitle(), QStringLiteral("Search Images"));
        QCOMPARE(d.search_pushButton->text(), QStringLiteral("Search"));
        QVERIFY(!d.listView->isHidden());
        QCOMPARE(d.size(), QSize(int(0.8 * screen.width()), int(0.7 * screen.height())));
        // Going back matters as much as going there: the title has to follow the box in both
        // directions.
        d.recursiveCheckBox->setChecked(false);
        QCOMPARE(d.windowTitle(), QStringLiteral("Filter Images"));
    }

    // Tab walks the form in the order the user reads it: the bar first, then the criteria.
    void tab_order()
    {
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        // The result list is hidden in filter mode and would then be missing from the walk.
        d.recursiveCheckBox->setChecked(true);
        // An unchecked group box disables its children, and the walk below leaves out disabled
        // widgets. All criteria are therefore switched on first, or most of the form would not be
        // listed.
        for (QGroupBox *box : d.findChildren<QGroupBox *>())
            if (box->isCheckable())
                box->setChecked(true);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QStringList order;
        QWidget *w = d.recursiveCheckBox;
        // The focus chain is a ring, so the walk starts at the first widget of the bar and ends
        // when it comes back there. It passes every widget in the ring, including those Tab skips,
        // hence the test on focus policy, visibility, enabled state and window.
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&d) && w->isEnabled() &&
                w->window() == &d) {
                // Names a widget by its object name, else by its button text, else by its class.
                // That is why the expected list mixes names such as listView with texts such as
                // &Keyword and classes such as QComboBox.
                QString name = w->objectName();
                if (name.isEmpty())
                    if (auto *b = qobject_cast<QAbstractButton *>(w))
                        name = b->text();
                if (name.isEmpty())
                    name = QString::fromLatin1(w->metaObject()->className());
                order << name;
            }
            w = w->nextInFocusChain();
        } while (w != d.recursiveCheckBox);
        // The entry qt_spinbox_lineedit is the editor that Qt itself puts inside spin boxes and
        // date edits, so it follows each of them. A new focusable widget, a renamed one or a
        // changed button text has to be entered here at its place in the chain.
        const QString expected = QString::fromLatin1(
            "recursiveCheckBox,iconSizeComboBox,spinbox_iconsPerPage,qt_spinbox_lineedit,"
            "search_pushButton,listView,QScrollArea,hGroupBox_dirfile,QComboBox,hGroupBox_type,"
            "QComboBox,hGroupBox_orientation,QComboBox,hGroupBox_tag,QComboBox,hGroupBox_category,"
            "QComboBox,hGroupBox_ratings,ratingCheckBox0,ratingCheckBox1,ratingCheckBox2,"
            "ratingCheckBox3,ratingCheckBox4,ratingCheckBox5,hGroupBox_dimension,lineEdit_width_from,"
            "lineEdit_height_from,lineEdit_width_to,lineEdit_height_to,hGroupBox_size,"
            "lineEdit_size_from,lineEdit_size_to,gGroupBox_pattern,QLineEdit,&Keyword,"
            "Regular &Expression,Case &Sensitive,&File Name,&Caption,Jpeg Comment,hGroupBox_date,"
            "QDateEdit,qt_spinbox_lineedit,QDateEdit,qt_spinbox_lineedit,QPushButton,QPushButton,"
            "groupBox_gps,Map,QComboBox,QSpinBox,qt_spinbox_lineedit,QComboBox,Edit...,Find...");
        QCOMPARE(order.join(QLatin1Char(',')), expected);
    }

    // The first Host is closed and destroyed before the second is built, and each has a data
    // folder of its own. The values compared at the end must therefore have passed through the
    // settings.
    void settings_round_trip()
    {
        QTemporaryDir tmp;
        {
            Host h(tmp.path());
            h.open(tmp.path());
            SearchDialog &d = *h.dlg;
            d.recursiveCheckBox->setChecked(true);
            d.hGroupBox_dimension->setChecked(true);
            // Both width bounds are emptied, but they come back differently: the lower one as 0,
            // the upper one still empty, which fill_criteria() shows to mean no limit.
            d.lineEdit_width_from->clear();
            d.lineEdit_width_to->clear();
            d.lineEdit_height_from->setText(QStringLiteral("15"));
            d.lineEdit_height_to->setText(QStringLiteral("300"));
            d.comboBox_category->setCurrentIndex(1);
            d.ratingCheckBox[4]->setChecked(true);
            d.patternLineEdit->setText(QStringLiteral("beach"));
            d.regexp_radioButton->setChecked(true);
            // Taking New York out leaves LA and Chicago. The box does not follow the list by
            // itself, so reload_gps_places() has to run before index 1 means Chicago.
            d.gps_list_pair_str_str.removeFirst();
            d.reload_gps_places();
            d.comboBox_gps_where->setCurrentIndex(1);
            d.comboBox_gps_unit->setCurrentIndex(1);
            d.close();
        }
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        QVERIFY(d.recursiveCheckBox->isChecked());
        QVERIFY(d.hGroupBox_dimension->isChecked());
        QCOMPARE(d.lineEdit_width_from->text(), QStringLiteral("0"));
        QCOMPARE(d.lineEdit_width_to->text(), QString());
        QCOMPARE(d.lineEdit_height_from->text(), QStringLiteral("15"));
        QCOMPARE(d.lineEdit_height_to->text(), QStringLiteral("300"));
        // Compared by name, since the category is stored by name: an index would point elsewhere
        // after a change of the display order.
        QCOMPARE(d.comboBox_category->currentText(), QStringLiteral("Family"));
        QVERIFY(d.ratingCheckBox[4]->isChecked());
        QVERIFY(!d.ratingCheckBox[3]->isChecked());
        QCOMPARE(d.patternLineEdit->text(), QStringLiteral("beach"));
        QVERIFY(d.regexp_radioButton->isChecked());
        QVERIFY(!d.keyword_radioButton->isChecked());
        QCOMPARE(d.gps_list_pair_str_str.size(), 2);
        QCOMPARE(d.comboBox_gps_where->currentText(), QStringLiteral("Chicago"));
        // The factor has to come back along with the unit box. Checking the box alone would miss a
        // dialog that restores the choice but still calculates with the first unit.
        QCOMPARE(d.gps_unit_factor, 0.6213709712f);
    }

    // Covers both ends of an empty list: the map button opens no link while there is no place, and
    // the next dialog starts with the three default places instead of an empty box.
    void empty_place_list_comes_back_as_defaults()
    {
        QTemporaryDir tmp;
        {
            Host h(tmp.path());
            h.open(tmp.path());
            h.dlg->gps_list_pair_str_str.clear();
            h.dlg->reload_gps_places();
            // Takes the links that would otherwise open in the user's browser, for as long as the
            // block lasts. It has to exist before the button is pressed.
            UrlCatcherGuard catcher;
            h.dlg->pushButton_gps_map_clicked();
            QVERIFY(catcher.c.urls.isEmpty());
            h.dlg->close();
        }
        Host h(tmp.path());
        h.open(tmp.path());
        QCOMPARE(h.dlg->comboBox_gps_where->count(), 3);
    }

    void map_link()
    {
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        UrlCatcherGuard catcher;
        // Index 2 is Chicago. Its coordinates appear twice in the link, once as the place and once
        // after the @ as the centre of the map.
        h.dlg->comboBox_gps_where->setCurrentIndex(2);
        h.dlg->pushButton_gps_map_clicked();
        QCOMPARE(catcher.c.urls.size(), 1);
        QVERIFY(catcher.c.urls.first().toString().contains(
            QStringLiteral("/maps/place/41.82999066,-87.75005497/@41.82999066,-87.75005497,8z")));
    }

    void date_coupling()
    {
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        // Each side keeps its two controls on one day and bounds the other side.
        d.calendarFrom->setSelectedDate(QDate(2024, 3, 10));
        QCOMPARE(d.dateEditFrom->date(), QDate(2024, 3, 10));
        QCOMPARE(d.calendarTo->minimumDate(), QDate(2024, 3, 10));
        QCOMPARE(d.dateEditTo->minimumDate(), QDate(2024, 3, 10));
        // Only a lower bound is checked, because the test has not set To yet and its starting day
        // is not fixed here.
        QVERIFY(d.dateEditTo->date() >= QDate(2024, 3, 10));
        d.dateEditTo->setDate(QDate(2024, 4, 20));
        QCOMPARE(d.calendarTo->selectedDate(), QDate(2024, 4, 20));
        QCOMPARE(d.calendarFrom->maximumDate(), QDate(2024, 4, 20));
        // The calendar of To refuses days before From, and From cannot pass To.
        d.calendarTo->setSelectedDate(QDate(2024, 3, 1));
        // To asked for 1 March but stops at its minimum, 10 March, and the date edit follows the
        // calendar to that day.
        QCOMPARE(d.dateEditTo->date(), QDate(2024, 3, 10));
        d.dateEditFrom->setDate(QDate(2024, 5, 1));
        QVERIFY(d.dateEditFrom->date() <= QDate(2024, 4, 20));
        // Stricter than the check before it: To was pulled back to 10 March above, so staying
        // below the earlier bound of 20 April is not enough.
        QVERIFY(d.dateEditFrom->date() <= d.dateEditTo->date());
    }

    // The upper bound comes first in each row, both in the texts and in the expected numbers.
    void fill_criteria_data()
    {
        QTest::addColumn<QString>("widthTo");
        QTest::addColumn<QString>("widthFrom");
        QTest::addColumn<int>("expectTo");
        QTest::addColumn<int>("expectFrom");
        // An empty field means no limit on its side: 0 below, and 9999999 above, larger than any
        // width expected.
        QTest::newRow("empty bounds") << QString() << QString() << 9999999 << 0;
        QTest::newRow("numbers") << "640"
                                 << "20" << 640 << 20;
        // Text that is not wholly a number counts as 0, not as its leading digits: "12a" gives 0
        // and not 12. It is also not treated like an empty field, which would give 9999999 for the
        // upper bound.
        QTest::newRow("not numbers") << "12a"
                                     << "x" << 0 << 0;
    }

    void fill_criteria()
    {
        QFETCH(QString, widthTo);
        QFETCH(QString, widthFrom);
        QFETCH(int, expectTo);
        QFETCH(int, expectFrom);
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        d.lineEdit_width_to->setText(widthTo);
        d.lineEdit_width_from->setText(widthFrom);
        d.hGroupBox_category->setChecked(true);
        // Three boxes are set to index 1, and each has to arrive as a value instead of an index:
        // Family as id 3, the second type as png, and LA as its coordinates.
        d.comboBox_category->setCurrentIndex(1);
        d.comboBox_gps_where->setCurrentIndex(1);
        d.comboBox_type->setCurrentIndex(1);
        // Serves only as the holder of the criteria. The thread is not started, so they can be
        // read here without a search running.
        SearchThread thread;
        d.fill_criteria(&thread);
        QCOMPARE(thread.criteria.width_to, expectTo);
        QCOMPARE(thread.criteria.width_from, expectFrom);
        // The height fields were left alone, so this is the default for an empty upper bound in
        // every data row.
        QCOMPARE(thread.criteria.height_to, 9999999);
        QCOMPARE(thread.criteria.start_dir, tmp.path());
        QCOMPARE(thread.criteria.category_id, 3);
        QCOMPARE(thread.criteria.type, QStringLiteral("png"));
        QCOMPARE(thread.criteria.gps_position, QStringLiteral("33.98997825,-118.1799805"));
        QVERIFY(thread.criteria.category_on);
        QVERIFY(!thread.criteria.recursive);
        // No category chosen: no record can pass.
        d.comboBox_category->setCurrentIndex(-1);
        // Fills the same thread a second time, so the id 3 from the first call has to be
        // overwritten.
        d.fill_criteria(&thread);
        QCOMPARE(thread.criteria.category_id, -1);
    }

    void result_icon_cache()
    {
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        // Wide enough for the width to decide the fit: 400x200 into 100x70 is scaled by the
        // smaller of 100/400 = 0.25 and 70/200 = 0.35, which gives 100x50.
        const QString pic = write(tmp.path(), QStringLiteral("p.jpg"), QSize(400, 200));
        // Index 2 is the explicit 100x70. It equals the window's thumbnail size here, yet the
        // cache name still differs, because an explicit size is part of the key.
        d.iconSizeComboBox->setCurrentIndex(2);
        QCOMPARE(d.iconSize, QSize(100, 70));
        const QString cache = h.thumbs + QLatin1Char('/') + md5png(pic + QStringLiteral("100x70"));
        QCOMPARE(d.icon_cache_file(pic), cache);
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("p.jpg"), false);
        QVERIFY(!d.result_icon(pic, record).isNull());
        QCOMPARE(QImageReader(cache).size(), QSize(100, 50));
        // A cached file whose width fits is reused as it is; one that fits neither side is made again.
        QImage(100, 50, QImage::Format_RGB32).save(cache, "PNG");
        // An unchanged modification time shows that the file was not written again. Its size alone
        // could not tell, since a new thumbnail would be 100x50 as well.
        const QDateTime stamp = QFileInfo(cache).lastModified();
        d.result_icon(pic, record);
        QCOMPARE(QFileInfo(cache).lastModified(), stamp);
        // 80x60 matches neither the width of 100 nor the height of 70, so result_icon() has to
        // replace it.
        QImage(80, 60, QImage::Format_RGB32).save(cache, "PNG");
        d.result_icon(pic, record);
        QCOMPARE(QImageReader(cache).size(), QSize(100, 50));
        // Turned by 90: the thumbnail shows the turned picture, fitted by its turned size.
        record.rotation = 90;
        // Has to go first: the cached 100x50 file still fits by its width and would be reused with
        // the picture unturned. Turned, the picture is 200x400, and the smaller scale, 70/400 =
        // 0.175, gives 35x70.
        QFile::remove(cache);
        d.result_icon(pic, record);
        QCOMPARE(QImageReader(cache).size(), QSize(35, 70));
        // "Default" shares the main window's thumbnail name.
        d.iconSizeComboBox->setCurrentIndex(0);
        QCOMPARE(d.icon_cache_file(pic), h.thumbs + QLatin1Char('/') + md5png(pic));
    }

    void pages()
    {
        QTemporaryDir tmp;
        // 45 files at 20 to a page make pages of 20, 20 and 5. The numbers are padded to two
        // digits so that the order by name is the order by number, f00 to f44.
        for (int i = 0; i < 45; ++i)
            QVERIFY(!write(tmp.path(), QStringLiteral("f%1.png").arg(i, 2, 10, QLatin1Char('0')), QSize(4, 4),
                           "PNG")
                         .isEmpty());
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        d.recursiveCheckBox->setChecked(true);
        // Counts one signal for each page put on show: one for the search, then one more for each
        // of the two steps forward.
        QSignalSpy handOver(&d, &SearchDialog::setSelected_fn_list_signal);
        h.search();
        QCOMPARE(handOver.count(), 1);
        QCOMPARE(d.page_label->text(), QStringLiteral("[1/3]"));
        QCOMPARE(d.searchResult_proxy->rowCount(), 20);
        QVERIFY(d.nextPage_pushButton->isEnabled());
        QVERIFY(!d.prevPage_pushButton->isEnabled());
        QCOMPARE(d.windowTitle(), QStringLiteral("45 items found. Use \"[\" or \"]\" key for navigation."));
        QCOMPARE(d.search_pushButton->text(), QStringLiteral("Search"));
        d.nextPage_pushButtonClicked();
        d.nextPage_pushButtonClicked();
        QCOMPARE(d.page_label->text(), QStringLiteral("[3/3]"));
        QCOMPARE(h.rowNames(), (QStringList{"f40.png", "f41.png", "f42.png", "f43.png", "f44.png"}));
        QVERIFY(!d.nextPage_pushButton->isEnabled());
        QVERIFY(d.prevPage_pushButton->isEnabled());
        QCOMPARE(handOver.count(), 3);
        // A file gone since the search leaves no row; the count stays.
        QVERIFY(QFile::remove(tmp.path() + QStringLiteral("/f21.png")));
        // Page two covers f20 to f39. Without f21 that leaves 19 rows: the gap is not filled with
        // f40 from the next page.
        d.prevPage_pushButtonClicked();
        QCOMPARE(d.searchResult_proxy->rowCount(), 19);
        QCOMPARE(h.rowNames().first(), QStringLiteral("f20.png"));
        QCOMPARE(h.rowNames().at(1), QStringLiteral("f22.png"));

        // "]" past the last row leaves none current; again goes to the first.
        d.listView->setCurrentIndex(d.searchResult_proxy->index(18, 0));
        d.next_cell();
        QVERIFY(!d.listView->currentIndex().isValid());
        d.next_cell();
        QCOMPARE(d.listView->currentIndex().row(), 0);
        d.previous_cell();
        QVERIFY(!d.listView->currentIndex().isValid());

        // A search that finds nothing starts again from page one.
        d.gGroupBox_pattern->setChecked(true);
        // Matches none of the files. The search starts while page two is on show, so the label has
        // to return to one, and it reads [1/1] even for an empty result.
        d.patternLineEdit->setText(QStringLiteral("nothing like this"));
        h.search();
        QCOMPARE(d.windowTitle(), QStringLiteral("0 items found."));
        QCOMPARE(d.page_label->text(), QStringLiteral("[1/1]"));
        QVERIFY(!d.nextPage_pushButton->isEnabled());
        QVERIFY(!d.prevPage_pushButton->isEnabled());
        QCOMPARE(d.searchResult_proxy->rowCount(), 0);
    }

    void many_matches_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("window free") << false;
        QTest::newRow("window busy while the walk runs") << true;
    }

    // Hundreds of matches: every one is listed, in the walk's order, and a window that could
    // not take them in while the walk ran gets them at once, not one signal per match.
    void many_matches()
    {
        QFETCH(bool, busy);
        QTemporaryDir tmp;
        // Encodes a picture once in memory. The bytes are then written 900 times, which is much
        // quicker than encoding every file.
        auto png = [](QSize size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        const QByteArray portrait = png(QSize(3, 4)), landscape = png(QSize(4, 3));
        QVERIFY(!portrait.isEmpty() && !landscape.isEmpty());
        const QStringList folders{tmp.path() + QStringLiteral("/a"), tmp.path() + QStringLiteral("/b"),
                                  tmp.path()};
        for (const QString &dir : folders) {
            QVERIFY(QDir().mkpath(dir));
            for (int i = 0; i < 300; ++i) {
                QFile file(dir + QStringLiteral("/pic%1.png").arg(i, 3, 10, QLatin1Char('0')));
                // Every third picture is landscape, so each folder has 100 landscape and 200
                // portrait ones. The portrait search over three folders has to find 600.
                const QByteArray &bytes = i % 3 ? portrait : landscape;
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            }
        }
        // Sub-folders first, in the order the file system lists them; each folder's files by name.
        QStringList expected;
        // Read from the disk because the order is not known beforehand: without sorting, b may
        // well be listed before a. The expected paths are built from whatever order comes back.
        const QStringList subs = QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QString &dir : subs)
            for (int i = 0; i < 300; ++i)
                if (i % 3)
                    expected << tmp.path() + QLatin1Char('/') + dir +
                                    QStringLiteral("/pic%1.png").arg(i, 3, 10, QLatin1Char('0'));
        for (int i = 0; i < 300; ++i)
            if (i % 3)
                expected << tmp.path() + QStringLiteral("/pic%1.png").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(expected.size(), 600);

        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        d.recursiveCheckBox->setChecked(true);
        d.hGroupBox_orientation->setChecked(true);
        // Index 0 is Portrait, which drops the files whose number divides by three.
        d.comboBox_orientation->setCurrentIndex(0);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QSignalSpy titles(&d, &QWidget::windowTitleChanged);
        QTest::mouseClick(d.search_pushButton, Qt::LeftButton);
        QVERIFY(d.is_searching());
        // Taken while the search is still listed, since the list is emptied as searches end. The
        // spy needs the worker itself, as the dialog's own signals do not tell how often matches
        // were handed over.
        SearchThread *worker = d.searchThread_list.first();
        QSignalSpy deliveries(worker, &SearchThread::update_searchResult_signal);
        // Blocking here keeps this thread out of its event loop until the walk has ended, so
        // queued signals pile up undelivered. That is the busy window of the second data row.
        if (busy)
            QVERIFY(worker->wait());
        QTRY_VERIFY(!d.is_searching());

        QStringList found;
        for (const SearchResult &r : qAsConst(d.searchResult_list))
            found << r.first;
        QCOMPARE(found, expected);
        // File names repeat across the folders, so rows are compared by the full path they carry.
        // Only the first page is in the model: 20 of 600 matches, with 30 pages in all.
        QStringList shown;
        for (int r = 0; r < d.searchResult_proxy->rowCount(); ++r)
            shown << d.searchResult_proxy->index(r, 0).data(SearchDialog::PathRole).toString();
        QCOMPARE(shown, expected.mid(0, 20));
        QCOMPARE(d.windowTitle(), QStringLiteral("600 items found. Use \"[\" or \"]\" key for navigation."));
        QCOMPARE(d.page_label->text(), QStringLiteral("[1/30]"));
        QVERIFY(d.nextPage_pushButton->isEnabled());
        QCOMPARE(d.search_pushButton->text(), QStringLiteral("Search"));
        if (busy) {
            // One signal waited for the window the whole walk long; it stands for every match
            // since, and the title went from "0 items found." to the final count.
            QVERIFY2(deliveries.count() <= 2, qPrintable(QString::number(deliveries.count())));
            QVERIFY2(titles.count() <= 3, qPrintable(QString::number(titles.count())));
        }
    }

    void filter_mode()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
        write(tmp.path(), QStringLiteral("beach1.jpg"));
        write(tmp.path(), QStringLiteral("city.jpg"));
        write(tmp.path() + QStringLiteral("/sub"), QStringLiteral("beach2.jpg"));
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        d.gGroupBox_pattern->setChecked(true);
        d.patternLineEdit->setText(QStringLiteral("beach"));
        QSignalSpy filter(&d, &SearchDialog::filterTable_signal);
        QSignalSpy dir(&d, &SearchDialog::dirSelectedSignal);
        // Shown first, so that the later check on visibility proves that the finished filter
        // closed the dialog.
        d.show();
        h.search();
        QCOMPARE(filter.count(), 1);
        QCOMPARE(dir.count(), 1);
        QCOMPARE(dir.first().first().toString(), tmp.path());
        QVERIFY(!d.isVisible());
        // The matching names arrive in the shared browsing context. The signals counted above
        // carry no list; they tell the window to look there.
        QCOMPARE(h.browsing.filterNames(), QStringList{"beach1.jpg"});
        QCOMPARE(d.search_pushButton->text(), QStringLiteral("Filter"));

        // In search mode the sub-folder's match is listed, but only the start folder's is filtered.
        d.recursiveCheckBox->setChecked(true);
        h.search();
        QCOMPARE(h.rowNames(), (QStringList{"beach2.jpg", "beach1.jpg"}));
        // beach2.jpg is listed as a result but belongs to another folder, so it must not enter the
        // filter of the start folder.
        QCOMPARE(h.browsing.filterNames(), QStringList{"beach1.jpg"});
    }

    // The dialog goes for good while its search is inside a read that does not end: it goes at
    // once, the search ends on its own later, and what it finds then reaches nobody.
    void destroyed_dialog_leaves_its_held_search()
    {
        QTemporaryDir tmp;
        // The pictures get a folder of their own, which keeps the hold file out of the search.
        const QString pics = tmp.filePath(QStringLiteral("pics"));
        QVERIFY(QDir().mkpath(pics));
        heldpicture::Hold hold(tmp.filePath(QStringLiteral("size.hold")));
        QVERIFY(heldpicture::writeSizeHeld(pics + QStringLiteral("/held.dds"), QSize(8, 8), hold));
        // Sorts after held.dds, so the search still has a picture to go through once the held read
        // ends.
        write(pics, QStringLiteral("later.jpg"));
        Host h(pics);
        // Without this the held picture passes no name filter and the search would not touch it.
        // It has to be set before open() scans the folder.
        h.browsing.setNameFilters(h.filters + QStringList{QStringLiteral("*.dds")});
        h.open(pics);
        SearchDialog *d = h.dlg.get();
        // Limits on the dimensions make the search ask for each picture's size, and that is the
        // read being held.
        d->hGroupBox_dimension->setChecked(true);
        QSignalSpy filter(d, &SearchDialog::filterTable_signal);
        d->show();
        d->search_pushButtonClicked();
        QTRY_COMPARE(hold.started(), 1);
        QVERIFY(d->is_searching());
        // A QPointer turns null when its object is deleted, so it can still tell whether the
        // thread exists after the dialog that listed it has gone.
        const QPointer<SearchThread> worker = d->searchThread_list.first();

        d->close();
        // Getting past this line while the read is still held is itself part of the test: a
        // destructor waiting for the thread would block here, since the release comes further
        // down.
        h.dlg.reset();
        QVERIFY(hold.held());
        bool loopRan = false;
        // A zero timer fires once the event loop has turned, which gives a deletion posted by the
        // destructor its chance to run before the thread is checked.
        QTimer::singleShot(0, [&loopRan] { loopRan = true; });
        QTRY_VERIFY(loopRan);
        // Still held, and its thread still there, once a deletion asked too early has run.
        QCOMPARE(hold.ended(), 0);
        QVERIFY(!worker.isNull());

        hold.release();
        QTRY_VERIFY(worker.isNull());
        QCoreApplication::processEvents();
        QCOMPARE(hold.ended(), 1);
        // The context outlives the dialog, so it would show names written by a late result.
        QVERIFY(h.browsing.filterNames().isEmpty());
        QCOMPARE(filter.count(), 0);
    }

    void paths_travel_in_data()
    {
        QTemporaryDir tmp;
        const QString odd = QStringLiteral("a</b>&amp;<b>x.png");
        QVERIFY(!write(tmp.path(), odd, QSize(4, 4), "PNG").isEmpty());
        Host h(tmp.path());
        h.open(tmp.path());
        h.dlg->recursiveCheckBox->setChecked(true);
        h.search();
        QCOMPARE(h.rowNames(), QStringList{odd});
        h.selectRows({0});
        QCOMPARE(h.dlg->get_selected_dirfns(), QStringList{tmp.path() + QLatin1Char('/') + odd});
        // The selection and the current row are separate in the view. selectRows() sets only the
        // first, which get_selected_dirfns() reads, so the current row is set here for
        // current_dirfn().
        h.dlg->listView->setCurrentIndex(h.dlg->searchResult_proxy->index(0, 0));
        QCOMPARE(h.dlg->current_dirfn(), tmp.path() + QLatin1Char('/') + odd);
    }

    void selection_mirroring()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("a/sub")));
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("b")));
        write(tmp.path() + QStringLiteral("/a"), QStringLiteral("x.jpg"));
        write(tmp.path() + QStringLiteral("/b"), QStringLiteral("y.jpg"));
        write(tmp.path() + QStringLiteral("/b"), QStringLiteral("z.jpg"));
        Host h(tmp.path());
        h.open(tmp.path());
        h.dlg->recursiveCheckBox->setChecked(true);
        h.search();
        // The spies are created after the search, so that signals sent while results were coming
        // in are not counted.
        QSignalSpy files(h.dlg.get(), &SearchDialog::fileSelectedSignal);
        QSignalSpy dirs(h.dlg.get(), &SearchDialog::dirSelectedSignal);
        // One folder row: the folder opens, no file selection goes out.
        h.selectRows({h.rowOf("sub")});
        QCOMPARE(dirs.count(), 1);
        QCOMPARE(dirs.first().first().toString(), tmp.path() + QStringLiteral("/a/sub"));
        QCOMPARE(files.count(), 0);
        // The folder sorts first and is skipped; the file alone goes out.
        h.selectRows({h.rowOf("sub"), h.rowOf("x.jpg")});
        QCOMPARE(files.count(), 1);
        // The last record is read because the spy keeps the earlier ones as well.
        QCOMPARE(files.last().at(0).toStringList(), QStringList{tmp.path() + QStringLiteral("/a/x.jpg")});
        // Files of two folders: only those of the folder that sorts last.
        h.selectRows({h.rowOf("x.jpg"), h.rowOf("y.jpg"), h.rowOf("z.jpg")});
        QCOMPARE(files.last().at(0).toStringList(), (QStringList{tmp.path() + QStringLiteral("/b/y.jpg"),
                                                                 tmp.path() + QStringLiteral("/b/z.jpg")}));
    }

    void copy_cut_move_delete()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("other")));
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("dir")));
        // Two names that differ only in case need a file system that tells them apart. They show
        // that paths are handled exactly, both when sorted and when removed.
        const QString B = write(tmp.path() + QStringLiteral("/other"), QStringLiteral("B.jpg"));
        const QString b = write(tmp.path() + QStringLiteral("/other"), QStringLiteral("b.jpg"));
        const QString c = write(tmp.path(), QStringLiteral("c.jpg"));
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        d.recursiveCheckBox->setChecked(true);
        h.search();
        QCOMPARE(h.rowNames().size(), 5); // dir, other, B.jpg, b.jpg, c.jpg

        // The folder is deselected before the menu; Copy takes the files and their records.
        h.selectRows({h.rowOf("b.jpg"), h.rowOf("dir"), h.rowOf("B.jpg")});
        QVERIFY(d.prepare_context_menu());
        QCOMPARE(d.get_selected_dirfns().size(), 2);
        d.copy_files();
        // Compared as sets, because the order in which Copy lists the files is not part of the
        // check. The order does matter between the two lists: record 0 has to belong to path 0.
        QCOMPARE(QSet<QString>(h.clip.begin(), h.clip.end()), (QSet<QString>{B, b}));
        QCOMPARE(h.clip_records.size(), 2);
        QCOMPARE(h.clip_records.at(0).filename, QFileInfo(h.clip.at(0)).fileName());
        QVERIFY(h.copy_flag);
        d.cut_files();
        QVERIFY(!h.copy_flag);

        // Only missing files: the lists are emptied, the flag still set.
        QVERIFY(QFile::remove(c));
        // The row outlives its file until the page is built again, so it can still be selected
        // although nothing is left to copy.
        h.selectRows({h.rowOf("c.jpg")});
        d.copy_files();
        QVERIFY(h.clip.isEmpty());
        QVERIFY(h.clip_records.isEmpty());
        QVERIFY(h.copy_flag);

        // Delete asks the window for exactly these paths, sorted, as a search-result deletion; the
        // results leave the list only when their files went (a declined question keeps them).
        qRegisterMetaType<Delete_option>();
        QSignalSpy del(&d, &SearchDialog::delete_filesSignal);
        // Nothing but the spy listens to the signal this time, so the files stay on disk, as after
        // a declined question, and their rows have to stay too.
        h.selectRows({h.rowOf("b.jpg"), h.rowOf("B.jpg")});
        d.delete_files();
        QCOMPARE(del.count(), 1);
        QCOMPARE(del.first().at(0).toStringList(), (QStringList{B, b}));
        QCOMPARE(qvariant_cast<Delete_option>(del.first().at(1)), delete_search_result);
        QCOMPARE(h.rowNames(), (QStringList{"B.jpg", "b.jpg", "dir", "other"}));
        // Plays the window's part by removing the files. It runs inside the emit, so when the
        // signal returns to delete_files() the files are already gone.
        const auto deleting =
            connect(&d, &SearchDialog::delete_filesSignal, this, [](const QStringList &paths) {
                for (const QString &path : paths)
                    QVERIFY(QFile::remove(path));
            });
        h.selectRows({h.rowOf("b.jpg"), h.rowOf("B.jpg")});
        d.delete_files();
        disconnect(deleting);
        QCOMPARE(del.count(), 2);
        QCOMPARE(h.rowNames(), (QStringList{"dir", "other"}));
        // Five entries minus the two deleted ones. The third, besides dir and other, is c.jpg: its
        // file went earlier in the test without the dialog deleting it, so it lost its row but
        // keeps its entry.
        QCOMPARE(d.searchResult_list.size(), 3);

        // Move: the window pastes through its folder dialog; an entry leaves the list only when its
        // file went (a paste answered No, or one that failed, leaves the file where it is).
        qRegisterMetaType<Copy_move_destDir_mode>();
        QSignalSpy paste(&d, &SearchDialog::paste_dir_files_signal);
        // As with deletion, the first attempt has no listener that moves anything, so the folder
        // stays where it is and keeps its row.
        h.selectRows({h.rowOf("other")});
        d.move_files_to();
        QCOMPARE(paste.count(), 1);
        QCOMPARE(paste.first().at(0).value<Copy_move_destDir_mode>(), to_fileDialog);
        QCOMPARE(h.rowNames(), (QStringList{"dir", "other"}));

        const QString moved = tmp.path() + QStringLiteral("/dir/other");
        const auto connection = connect(&d, &SearchDialog::paste_dir_files_signal, this, [&] {
            QVERIFY(QDir().rename(tmp.path() + QStringLiteral("/other"), moved));
        });
        // Selected anew, with the row looked up again, since the list may have been rebuilt by the
        // first attempt.
        h.selectRows({h.rowOf("other")});
        d.move_files_to();
        disconnect(connection);
        QCOMPARE(paste.count(), 2);
        QCOMPARE(h.rowNames(), QStringList{"dir"});
    }

    void categories_and_ratings()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("other")));
        const QString other = tmp.path() + QStringLiteral("/other");
        write(other, QStringLiteral("B.jpg"));
        write(other, QStringLiteral("a.jpg"));
        write(tmp.path(), QStringLiteral("here.jpg"));
        Host h(tmp.path());
        {
            QString last;
            QList<JpgInfo> list = h.store.scan_list_jpginfo(other, last, false);
            // Category 0 is the tag mark and 5 is Trips. Records are saved before open(), so the
            // later search and edits start from what is on disk.
            list[Lji_manager::find_jpginfo_index(list, QStringLiteral("a.jpg"))].categories = {0, 5};
            QVERIFY(h.store.save_list_jpginfo(other, list, false, QString()));
        }
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        d.recursiveCheckBox->setChecked(true);
        // The box stands at Files, so the folder other is not listed and rows 0 to 2 are exactly
        // the three pictures.
        d.hGroupBox_dirfile->setChecked(true);
        h.search();
        QCOMPARE(h.rowNames(), (QStringList{"a.jpg", "B.jpg", "here.jpg"}));
        // Asks the store for the record each time, so the checks see what was saved instead of
        // what the dialog holds.
        auto record = [&h, &other](const QString &name) { return h.store.get_jpginfo(other, name); };

        h.selectRows({0, 1, 2});
        QAction rate(QStringLiteral("4"), nullptr);
        // The slot gets the rating from the action's data, which is text here; the category
        // actions below carry an integer id.
        rate.setData(QStringLiteral("4"));
        d.rate_files(&rate);
        QCOMPARE(record(QStringLiteral("B.jpg")).rating, qint8(4));
        QCOMPARE(record(QStringLiteral("a.jpg")).rating, qint8(4));
        // The folder on show changes in the window's own list.
        QCOMPARE(
            h.current_list.at(Lji_manager::find_jpginfo_index(h.current_list, QStringLiteral("here.jpg")))
                .rating,
            qint8(4));
        QVERIFY(d.searchResult_model->item(0)->toolTip().contains(
            QStringLiteral("&#9733;&#9733;&#9733;&#9733;")));

        QAction add(QStringLiteral("Trips"), nullptr);
        add.setData(5);
        // Works on the rows selected above. a.jpg already has category 5 and must not get it
        // twice, while B.jpg had none and gains it.
        d.add_category(&add);
        QCOMPARE(record(QStringLiteral("a.jpg")).categories, (QList<qint16>{0, 5}));
        QCOMPARE(record(QStringLiteral("B.jpg")).categories, (QList<qint16>{5}));

        // Clearing asks first; No changes nothing, Yes keeps only the tag mark.
        QAction clear(QStringLiteral("Clear"), nullptr);
        // The id 0 on a remove action means clear all. It cannot be mistaken for a category to
        // remove, because 0 is the tag mark that clearing keeps.
        clear.setData(0);
        {
            // Has to be in place before remove_category(), which does not return until its
            // question is answered. The lambda runs while that call is waiting.
            ModalAnswer answer([](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                QVERIFY(box);
                QCOMPARE(box->text(),
                         QStringLiteral("Do you want to clear categories set on selected files?"));
                box->button(QMessageBox::No)->click();
            });
            d.remove_category(&clear);
        }
        QCOMPARE(record(QStringLiteral("a.jpg")).categories, (QList<qint16>{0, 5}));
        {
            ModalAnswer answer(
                [](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
            d.remove_category(&clear);
        }
        QCOMPARE(record(QStringLiteral("a.jpg")).categories, (QList<qint16>{0}));
        QCOMPARE(record(QStringLiteral("B.jpg")).categories, QList<qint16>());

        // The menus follow the category table.
        QCOMPARE(d.addCategoryMenu->actions().size(), 2);
        QCOMPARE(d.removeCategoryMenu->actions().first()->text(), QStringLiteral("Clear"));
        // A copy, as the Host's own name is a const alias of the context. The dialog does not
        // notice the new table by itself; reload_categories() rebuilds both the menus and the box.
        QHash<int, QString> names = h.categories;
        names.insert(9, QStringLiteral("New"));
        h.browsing.setCategories(names, h.order + QList<int>{9});
        d.reload_categories();
        QCOMPARE(d.addCategoryMenu->actions().size(), 3);
        QCOMPARE(d.comboBox_category->count(), 3);
        QCOMPARE(d.ratingMenu->actions().size(), 6);
    }

    // With nothing stored no category is chosen: a category search says so instead of finding
    // nothing, and runs once one is chosen.
    void category_search_needs_a_category()
    {
        QTemporaryDir tmp;
        write(tmp.path(), QStringLiteral("a.jpg"));
        write(tmp.path(), QStringLiteral("b.jpg"));
        Host h(tmp.path());
        {
            QString last;
            QList<JpgInfo> list = h.store.scan_list_jpginfo(tmp.path(), last, false);
            // Only a.jpg is given Family, so the search at the end has to leave b.jpg out.
            list[Lji_manager::find_jpginfo_index(list, QStringLiteral("a.jpg"))].categories = {3};
            QVERIFY(h.store.save_list_jpginfo(tmp.path(), list, false, QString()));
        }
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        QCOMPARE(d.comboBox_category->currentIndex(), -1);
        d.hGroupBox_category->setChecked(true);
        QString said;
        {
            ModalAnswer answer([&said](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                QVERIFY(box);
                said = box->text();
                box->accept();
            });
            d.search_pushButton->click();
            // Waits for the answer with events running, so the check holds whether the message
            // comes up inside the click or afterwards.
            QTRY_COMPARE(answer.answered, 1);
        }
        QCOMPARE(said, QStringLiteral("Choose the category to search for."));
        QVERIFY(!d.is_searching());
        // A refused search must also leave the button ready for the next try, not in its running
        // state.
        QVERIFY(d.search_pushButton->text() != QStringLiteral("Stop"));

        d.comboBox_category->setCurrentIndex(d.comboBox_category->findText(QStringLiteral("Family")));
        h.search();
        QCOMPARE(h.rowNames(), QStringList{"a.jpg"});
    }

    // The program is the user's own (an editor with unsaved work): it runs on after the dialog,
    // and the program with it, has gone. The script waits for a go file written only after the
    // dialog was destroyed, then names the file it was given.
    void open_with_outlives_the_dialog_and_keeps_spaces()
    {
        QTemporaryDir tmp;
        // The script and its files get a folder of their own, so they do not mix with the pictures
        // being searched.
        QTemporaryDir tools;
        QVERIFY(QDir(tools.path()).mkdir(QStringLiteral("my tools")));
        const QString script = tools.path() + QStringLiteral("/my tools/show it.sh");
        const QString out = tools.path() + QStringLiteral("/out.txt");
        const QString go = tools.path() + QStringLiteral("/go");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Waits for the go file in steps of 0.05 seconds, 1200 at most, so it gives up after
            // about a minute if the test fails earlier, and then writes nothing. QString::arg()
            // fills %1 and %2 but leaves %s for printf, because only a digit after the percent
            // sign makes a place marker.
            f.write(QStringLiteral("#!/bin/sh\n"
                                   "i=0\n"
                                   "while [ ! -e '%1' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                                   "[ -e '%1' ] && printf '%s\\n' \"$1\" >> '%2'\n")
                        .arg(go, out)
                        .toUtf8());
        }
        // A newly written file is not executable, and the program could not be started without
        // this.
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A command line put together for a shell would split this name at the spaces and the
        // semicolon and run the part in brackets. It comes out unchanged only if the path is
        // passed as one argument.
        const QString pic = write(tmp.path(), QStringLiteral("a pic; $(echo no).jpg"));
        Host h(tmp.path());
        h.programs.append({QStringLiteral("Show"), script});
        h.open(tmp.path());
        QCOMPARE(h.dlg->openWithMenu->actions().size(), 1);
        h.dlg->recursiveCheckBox->setChecked(true);
        h.search();
        // No current row: nothing starts.
        h.dlg->actionGroup_openWith_triggered(h.dlg->openWithMenu->actions().first());
        h.dlg->listView->setCurrentIndex(h.dlg->searchResult_proxy->index(0, 0));
        h.dlg->openWithMenu->actions().first()->trigger();
        h.dlg.reset();
        // Opening for writing creates the file, which is all the script looks for. It happens
        // after the reset above, so the output can only come from a program that outlived the
        // dialog.
        QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(fixturesRead(out)), pic + QLatin1Char('\n'), 30000);
    }

    void gps_buttons_open_place_dialogs()
    {
        QTemporaryDir tmp;
        Host h(tmp.path());
        h.open(tmp.path());
        SearchDialog &d = *h.dlg;
        // The buttons work while the "Where" criterion is on.
        QVERIFY(!d.pushButton_gps_edit->isEnabled());
        d.groupBox_gps->setChecked(true);
        QString seen;
        {
            // The click further down does not return while the place dialog is open, so the answer
            // is prepared first. It notes the class of the window that came up and closes it.
            ModalAnswer answer([&seen](QWidget *w) {
                seen = QString::fromLatin1(w->metaObject()->className());
                w->close();
            });
            d.pushButton_gps_edit->click();
        }
        QCOMPARE(seen, QStringLiteral("GpsTableDlg"));
        QCOMPARE(d.gpsTableDlg->tableWidget->rowCount(), 3);

        // Find...: the chosen city goes first in the list and the box.
        {
            ModalAnswer answer([&seen](QWidget *w) {
                seen = QString::fromLatin1(w->metaObject()->className());
                auto *tree = qobject_cast<GpsTreeDlg *>(w);
                // Countries are the top level of the tree and cities their children, so this picks
                // the first city of the first country, whatever the data holds.
                const QModelIndex country = tree->model->index(0, 0);
                tree->treeView->setCurrentIndex(tree->model->index(0, 0, country));
                tree->selectCity();
                tree->accept();
            });
            d.pushButton_gps_find->click();
        }
        QCOMPARE(seen, QStringLiteral("GpsTreeDlg"));
        QCOMPARE(d.comboBox_gps_where->count(), 4);
        QCOMPARE(d.comboBox_gps_where->currentIndex(), 0);
        const QString city = d.gpsTreeDlg->str_list.value(0);
        QVERIFY(!city.isEmpty());
        QCOMPARE(d.gps_list_pair_str_str.first().first, city);

        // The same city again is not listed twice: the listed one moves back to the top.
        const GpsPlace stored = d.gps_list_pair_str_str.first();
        // Editing the table changes the dialog's own list: the swap turns city, New York, LA,
        // Chicago into New York, city, LA, Chicago. Choosing the city again has to restore the
        // first order with four entries, not make five.
        d.gpsTableDlg->tableWidget->swap_rows(0, 1);
        QCOMPARE(d.gps_list_pair_str_str.at(1), stored);
        {
            ModalAnswer answer([](QWidget *w) {
                auto *tree = qobject_cast<GpsTreeDlg *>(w);
                // No index is set this time: the tree is expected to keep the city chosen before,
                // which makes this the same choice again.
                tree->selectCity();
                tree->accept();
            });
            d.pushButton_gps_find->click();
        }
        QCOMPARE(d.comboBox_gps_where->count(), 4);
        QCOMPARE(d.gps_list_pair_str_str.first(), stored);
        QCOMPARE(d.comboBox_gps_where->itemText(1), QStringLiteral("New York"));
    }

private:
    struct UrlCatcherGuard
    {
        testmodal::UrlCatcher c;
    };
    // Gives an empty result while the file does not exist yet, so the caller can keep polling
    // until the script has written its line.
    static QByteArray fixturesRead(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Supplies the program's main(). The moc file has to be included below, because the class is
// declared in a source file and the generated code needs its full definition first.
VEMLARIX_TEST_MAIN(TestSearchDialog)
#include "tst_searchdialog.moc"
