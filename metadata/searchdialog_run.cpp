// Running a search: the criteria handed to the workers, their matches taken in while they run
// and their end.

#include "metadata/searchdialog.h"

#include "metadata/searchthread.h"
#include "platform/failurebox.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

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

} // namespace

// One button starts and stops. The thread list is emptied by after_finished_search_thread, so a
// click while a stopped worker is still ending repeats the stop and cannot start a second search.
void SearchDialog::search_pushButtonClicked()
{
    if (searchThread_list.isEmpty())
        begin_search();
    else
        stop_search();
}

void SearchDialog::save_current_list()
{
    const QString &folder = browsing->folder();
    if (folder.isEmpty())
        return;
    QList<JpgInfo> copy = browsing->list();
    lji_manager_ptr->save_list_jpginfo(folder, copy, false,
                                       last_selected_fn ? last_selected_fn() : QString());
}

// What a former search left must be reset before start_search, because the worker may append
// matches as soon as it runs. The form and the folder are checked first, so a refusal leaves the
// old results untouched.
void SearchDialog::begin_search()
{
    if (!is_built() || !QFileInfo::exists(dir_init))
        return;
    // No category chosen would find nothing, and say only "0 items found".
    if (hGroupBox_category->isChecked() && comboBox_category->currentIndex() < 0) {
        QMessageBox::information(this, tr("Category"), tr("Choose the category to search for."));
        comboBox_category->setFocus();
        return;
    }
    emit dirSelectedSignal(dir_init);
    browsing->setFilterNames({});
    save_current_list();
    if (recursiveCheckBox->isChecked()) {
        current_page = 0;
        remove_all_rows();
    }
    {
        QMutexLocker lock(&searchResult_mutex);
        searchResult_list.clear();
    }
    // Both counters are positions in the list just cleared; an old value would make
    // take_in_matches skip the first new matches.
    proxy_count = 0;
    handled_count = 0;
    count_timer.stop();
    // An invalid clock lets show_count_soon put the first count in the title without waiting.
    count_shown.invalidate();
    count_in_title = 0;
    setWindowTitle(tr("0 items found."));
    update_page_controls(0);
    start_search();
}

void SearchDialog::start_search()
{
    search_pushButton->setText(tr("Stop"));
    // Override cursors stack, so this one needs its matching restore in
    // after_finished_search_thread.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto *thread = new SearchThread;
    // The criteria are written without a lock and so must be complete before start(). The thread
    // must be in the list by then as well, or the finished handler would not find it.
    fill_criteria(thread);
    searchThread_list.append(thread);
    connect(thread, &SearchThread::update_searchResult_signal, this, &SearchDialog::update_searchResult,
            Qt::QueuedConnection);
    connect(thread, &SearchThread::finished, this, &SearchDialog::after_finished_search_thread);
    thread->start(QThread::InheritPriority);
}

// Merely asks the workers to end. They stay in the list until their finished signal is handled,
// and matches already found are kept.
void SearchDialog::stop_search()
{
    for (SearchThread *thread : qAsConst(searchThread_list))
        thread->stop();
}

// Copies the form's values so that the worker need not touch widgets, which belong to the GUI
// thread. The result list and its mutex are handed over by pointer instead, so the dialog must
// outlive the thread.
void SearchDialog::fill_criteria(SearchThread *thread)
{
    SearchCriteria &c = thread->criteria;
    c.start_dir = browsing->folder().isEmpty() ? dir_init : browsing->folder();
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
    const QList<int> &order = browsing->categoryOrder();
    // The combo box is expected to list the categories in this same order. With the order 7, 3
    // index 1 gives 3, while index -1 or 2 gives -1.
    c.category_id = ci >= 0 && ci < order.size() ? order.at(ci) : -1;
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

    thread->set_scan(lji_manager_ptr->browsing() ? lji_manager_ptr->name_filters() : browsing->nameFilters(),
                     lji_manager_ptr->lji_file_name());
    thread->searchResult_list = &searchResult_list;
    thread->searchResult_mutex = &searchResult_mutex;
}

// Called for announcements and once more after the last worker. proxy_count marks how far matches
// went into the filter names, handled_count how far they were considered for rows. With 20 a page,
// the first page shown, handled_count 15 and 50 matches, entries 15 to 19 become rows; 20 to 49
// wait for show_result_page to open their page.
void SearchDialog::take_in_matches()
{
    const int pageSize = spinbox_iconsPerPage->value();
    SearchResultList fresh;
    int n = 0;
    {
        QMutexLocker lock(&searchResult_mutex);
        // Acknowledged under the same lock that covers reading the size, so a match added under
        // this mutex is either counted below or comes after the acknowledgement.
        for (SearchThread *thread : qAsConst(searchThread_list))
            thread->announcement_taken();
        n = searchResult_list.size();
        QStringList found = browsing->filterNames();
        for (int i = proxy_count; i < n; ++i) {
            const QFileInfo info(searchResult_list.at(i).first);
            // Filter names are bare file names within dir_init, so matches from subfolders must
            // stay out: with dir_init /p, /p/a.jpg adds a.jpg and /p/sub/b.jpg adds nothing.
            if (info.absolutePath() == dir_init)
                found.append(info.fileName());
        }
        browsing->setFilterNames(std::move(found));
        proxy_count = n;
        for (int i = handled_count; i < n; ++i)
            if (i < pageSize * (current_page + 1) && i >= pageSize * current_page)
                fresh.append(searchResult_list.at(i));
        handled_count = n;
    }
    for (const SearchResult &entry : qAsConst(fresh)) {
        if (!QFileInfo::exists(entry.first))
            continue;
        add_result_row(entry.first, entry.second);
    }
}

int SearchDialog::matches_found()
{
    QMutexLocker lock(&searchResult_mutex);
    return searchResult_list.size();
}

void SearchDialog::show_count()
{
    count_timer.stop();
    const int n = matches_found();
    setWindowTitle(tr("%1 items found. Use \"[\" or \"]\" key for navigation.").arg(n));
    update_page_controls(n);
    count_in_title = n;
    count_shown.start();
}

// Limits how often the title changes. Were the interval 500 ms, an update 120 ms after the last
// display would start the timer with 380. A timer already running is left alone, since show_count
// reads the number of matches anew.
void SearchDialog::show_count_soon()
{
    if (!count_shown.isValid() || count_shown.elapsed() >= count_interval_ms)
        show_count();
    else if (!count_timer.isActive())
        count_timer.start(int(count_interval_ms - count_shown.elapsed()));
}

void SearchDialog::update_searchResult()
{
    take_in_matches();
    show_count_soon();
}

void SearchDialog::after_finished_search_thread()
{
    // Runs backwards because removeAt shifts the later entries.
    for (int i = searchThread_list.size() - 1; i >= 0; --i) {
        SearchThread *thread = searchThread_list.at(i);
        if (thread->isFinished() && !thread->isRunning()) {
            // The finished signal is emitted while the thread is still winding down, and a QThread
            // must not be deleted before it has ended. Reading unreadable_dirs after wait() also
            // needs no lock.
            thread->wait();
            unreadable_dirs += thread->unreadable_dirs;
            searchThread_list.removeAt(i);
            delete thread;
        }
    }
    if (!searchThread_list.isEmpty())
        return;
    // The last count, also when the title waits for its turn; a search without matches keeps
    // "0 items found.".
    take_in_matches();
    if (matches_found() != count_in_title)
        show_count();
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
        // exec() runs its own event loop, in which another search could end and add names; the
        // copy and the cleared member keep the two reports apart.
        const QStringList names = unreadable_dirs;
        unreadable_dirs.clear();
        const QString heading = names.size() == 1 ? tr("1 folder could not be read")
                                                  : tr("%1 folders could not be read").arg(names.size());
        // Twelve folders give ten names and "...", with all twelve in the details. After close()
        // this dialog is hidden, so the box takes the parent window instead.
        QMessageBox box(QMessageBox::Information, tr("Unreadable folders"),
                        heading + QStringLiteral(":\n") + names.mid(0, 10).join(QLatin1Char('\n')) +
                            (names.size() > 10 ? QStringLiteral("\n...") : QString()),
                        QMessageBox::Ok, isVisible() ? this : parentWidget());
        if (names.size() > 10)
            box.setDetailedText(names.join(QLatin1Char('\n')));
        platform::fitToScreen(&box);
        box.exec();
    }
}
