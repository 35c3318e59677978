/*
 * Lets the user rename a list of files, either by a template with a running number or by find and
 * replace. Both the preview and the rename take their pairs of old path and new name from
 * current_pairs, which reads the list and the fields afresh; renamerules works out the names and
 * batchrename carries them out. The last preview is remembered, so that rename can report files
 * that ended up with another name. closeEvent stores the fields, and the two readSettings
 * functions bring them back; the constructor does not call them.
 */
#include "fileops/renamedlg.h"

#include "platform/failurebox.h"
#include "platform/folderwatcher.h"
#include "platform/settingsarray.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/fieldreturn.h"
#include "widgets/filetreewidget.h"
#include "widgets/fitscreen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Returning by value works although QSettings cannot be copied, because the object is built
// directly in the caller's variable. Each caller gets its own object on the same store.
QSettings renameSettings()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_rename"));
}

// Used when no template has been stored. The list is built on the first call and lives until the
// program ends, so the reference stays valid.
const QStringList &defaultTemplates()
{
    static const QStringList list{QStringLiteral("$B###"), QStringLiteral("image####"),
                                  QStringLiteral("$P_$B")};
    return list;
}

QLabel *rightLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// `browsing` must not be null. Only the address of its thumbnail size is kept, so a later change
// of size is picked up here, but that size has to outlive the dialog.
RenameDlg::RenameDlg(QWidget *parent, Lji_manager *lji_manager_tmp, const BrowsingContext *browsing)
    : QDialog(parent), lji_manager(lji_manager_tmp), thumb_size(&browsing->thumbBox())
{
    setWindowTitle(tr("Rename"));
    resize(900, 600);
    fitscreen::keepOnScreen(this);
    // Return in the template or a find/replace field must not rename, nor press any other button.
    fieldreturn::keepInFields(this);

    // The file list with its buttons.
    auto *groupBox_list = new QGroupBox;
    auto *grid = new QGridLayout(groupBox_list);
    fileTreeWidget = new FileTreeWidget(this, lji_manager, &browsing->thumbFolder(), &browsing->nameFilters());
    // The tree covers rows 0 to 6 and columns 0 to 6; the thumbnail and the buttons share column 7
    // beside it.
    grid->addWidget(fileTreeWidget, 0, 0, 7, 7);
    label_thumb = new QLabel;
    grid->addWidget(label_thumb, 0, 7, Qt::AlignCenter);
    pushButton_add = new QPushButton(tr("Add") + QStringLiteral("..."));
    pushButton_remove = new QPushButton(tr("Remove"));
    pushButton_up = new QPushButton(QIcon(QStringLiteral(":/icons/triup.png")), QString());
    pushButton_down = new QPushButton(QIcon(QStringLiteral(":/icons/tridown.png")), QString());
    grid->addWidget(pushButton_add, 3, 7);
    grid->addWidget(pushButton_remove, 4, 7);
    grid->addWidget(pushButton_up, 5, 7);
    grid->addWidget(pushButton_down, 6, 7);
    // These act on a selection, and there is none yet. update_list_buttons switches them on and
    // off from here on.
    for (QPushButton *b : {pushButton_remove, pushButton_up, pushButton_down})
        b->setEnabled(false);

    // The method.
    auto *groupBox_method = new QGroupBox;
    groupBox_method->setStyleSheet(QStringLiteral("QGroupBox{ border: 1px}"));
    auto *methodRow = new QHBoxLayout(groupBox_method);
    // Radio buttons under one parent exclude each other. This pair and the keyword pair below sit
    // in different group boxes, so a choice in one leaves the other alone.
    radio_template = new QRadioButton(tr("Template"));
    radio_findReplace = new QRadioButton(tr("Find/Replace"));
    radio_template->setChecked(true);
    methodRow->addWidget(radio_template);
    methodRow->addWidget(radio_findReplace);
    methodRow->addStretch();

    // Template page.
    groupBox_template = new QGroupBox;
    auto *templateColumns = new QHBoxLayout(groupBox_template);
    auto *left = new QVBoxLayout;
    auto *templateRow = new QHBoxLayout;
    comboBox_template = new QComboBox;
    // The user may type a template that is not in the list, which is why the text is read with
    // currentText() and not by index.
    comboBox_template->setEditable(true);
    comboBox_template->setMaxVisibleItems(10);
    templateRow->addWidget(rightLabel(tr("Template") + QStringLiteral(":")));
    templateRow->addWidget(comboBox_template);
    templateRow->addStretch();
    auto *numberRow = new QHBoxLayout;
    spinbox_start = new QSpinBox;
    // Only the minimum is set, so the maximum remains QSpinBox's default of 99.
    spinbox_start->setMinimum(0);
    spinbox_start->setValue(1);
    spinbox_step = new QSpinBox;
    // A step of 0 would leave the number standing still from file to file.
    spinbox_step->setRange(1, 99);
    spinbox_step->setValue(1);
    numberRow->addWidget(new QLabel(tr("Start") + QStringLiteral(":")));
    numberRow->addWidget(spinbox_start);
    numberRow->addWidget(new QLabel(tr("Step") + QStringLiteral(":")));
    numberRow->addWidget(spinbox_step);
    numberRow->addStretch();
    auto *groupBox_case = new QGroupBox(tr("Change Case"));
    auto *caseGrid = new QGridLayout(groupBox_case);
    comboBox_case_name = new QComboBox;
    comboBox_case_ext = new QComboBox;
    // The order matters: templateOptions passes on the bare index, and closeEvent stores it. A new
    // entry in between would change the meaning of both.
    for (QComboBox *c : {comboBox_case_name, comboBox_case_ext})
        c->addItems({tr("No Change"), tr("UPPER CASE"), tr("lower case")});
    caseGrid->addWidget(rightLabel(tr("Name") + QStringLiteral(":")), 0, 0);
    caseGrid->addWidget(comboBox_case_name, 0, 1);
    caseGrid->addWidget(rightLabel(tr("Extension") + QStringLiteral(":")), 1, 0);
    caseGrid->addWidget(comboBox_case_ext, 1, 1);
    left->addLayout(templateRow);
    left->addLayout(numberRow);
    left->addWidget(groupBox_case);
    auto *help = new QLabel(QStringLiteral(" ") +
                            tr("#: One Digit\n $B: Original File Name\n $P: Parent Folder Name\n $S: File "
                               "Size\n $Y: Year, $M: Month, $D: Day\n $h: Hour, $m: Minute, $s: Second "));
    help->setAlignment(Qt::AlignTop);
    templateColumns->addLayout(left, 2);
    templateColumns->addWidget(help, 3);

    // Find/replace page.
    groupBox_findReplace = new QGroupBox;
    auto *findColumn = new QVBoxLayout(groupBox_findReplace);
    auto *findOptions = new QHBoxLayout;
    radio_keyword = new QRadioButton(tr("keyword"));
    radio_regExp = new QRadioButton(tr("Regular Expression"));
    radio_keyword->setChecked(true);
    checkBox_caseSensitive = new QCheckBox(tr("Case Sensitive"));
    findOptions->addWidget(radio_keyword);
    findOptions->addWidget(radio_regExp);
    findOptions->addWidget(checkBox_caseSensitive);
    findOptions->addStretch();
    auto *pairs = new QHBoxLayout;
    auto *finds = new QVBoxLayout;
    auto *replaces = new QVBoxLayout;
    finds->addWidget(new QLabel(tr("Find")));
    replaces->addWidget(new QLabel(tr("Replace")));
    // The table holds the addresses of the members, as the fields do not exist yet. The first
    // three entries go into the find column and the rest into the replace column, so i = 4 creates
    // lineEdit_replace1 beside lineEdit_find1.
    QLineEdit **edits[] = {&lineEdit_find0,    &lineEdit_find1,    &lineEdit_find2,
                           &lineEdit_replace0, &lineEdit_replace1, &lineEdit_replace2};
    for (int i = 0; i < 6; ++i) {
        *edits[i] = new QLineEdit;
        (i < 3 ? finds : replaces)->addWidget(*edits[i]);
    }
    pairs->addLayout(finds);
    pairs->addLayout(replaces);
    findColumn->addLayout(findOptions);
    findColumn->addLayout(pairs);
    findColumn->addStretch();
    // A stack shows the first page added to it, so the template page must come first to match the
    // radio button checked above.
    stack_pages = new QStackedWidget;
    stack_pages->addWidget(groupBox_template);
    stack_pages->addWidget(groupBox_findReplace);

    // Buttons.
    auto *groupBox_buttons = new QGroupBox;
    groupBox_buttons->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *buttons = new QHBoxLayout(groupBox_buttons);
    pushButton_reset = new QPushButton(tr("Reset"));
    pushButton_preview = new QPushButton(tr("Preview"));
    pushButton_rename = new QPushButton(tr("Rename"));
    auto *box = new QDialogButtonBox;
    box->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addWidget(pushButton_reset);
    buttons->addStretch();
    buttons->addWidget(pushButton_preview);
    buttons->addWidget(pushButton_rename);
    buttons->addWidget(box);

    // The widgets above were made without a parent. Laying them out here hands them to the dialog,
    // which deletes them with itself.
    auto *column = new QVBoxLayout(this);
    column->addWidget(groupBox_list, 8);
    column->addWidget(groupBox_method, 1);
    column->addWidget(stack_pages, 3);
    column->addWidget(groupBox_buttons, 1);

    connect(fileTreeWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RenameDlg::treeSelectionChanged);
    connect(pushButton_add, &QPushButton::clicked, this, &RenameDlg::add);
    connect(pushButton_remove, &QPushButton::clicked, this, &RenameDlg::remove);
    connect(pushButton_up, &QPushButton::clicked, this, &RenameDlg::up);
    connect(pushButton_down, &QPushButton::clicked, this, &RenameDlg::down);
    // clicked() comes from the user only, not from setChecked(). Code that sets a radio button
    // must therefore call the matching select function itself, as readSettings_find_replace does.
    connect(radio_template, &QRadioButton::clicked, this, &RenameDlg::select_template_find_replace);
    connect(radio_findReplace, &QRadioButton::clicked, this, &RenameDlg::select_template_find_replace);
    connect(radio_keyword, &QRadioButton::clicked, this, &RenameDlg::select_keyword_regExp);
    connect(radio_regExp, &QRadioButton::clicked, this, &RenameDlg::select_keyword_regExp);
    connect(pushButton_reset, &QPushButton::clicked, this, &RenameDlg::resetSettings);
    connect(pushButton_preview, &QPushButton::clicked, this, &RenameDlg::preview_rename);
    connect(pushButton_rename, &QPushButton::clicked, this, &RenameDlg::rename);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::accepted, this, &QWidget::close);
}

// Fills the template page from the store, with defaults for missing values, so it also serves as
// the second half of a reset.
void RenameDlg::readSettings_template()
{
    QSettings settings = renameSettings();
    const int n = settingsarray::read(
        settings, QStringLiteral("template/array_list_template_SE"),
        QStringLiteral("template/list_template_SE"), 1000, [&] {
            list_template.append(settings.value(QStringLiteral("template/list_template_SE")).toString());
        });
    // Nothing stored, as on a first start or after a reset, so the built-in templates are offered.
    if (n <= 0)
        list_template += defaultTemplates();
    // rename() puts the used template in front even if it is already listed. The first of equal
    // entries is kept, so using B from A, B gives B, A, B and then B, A with the latest in front.
    list_template.removeDuplicates();
    comboBox_template->clear();
    comboBox_template->addItems(list_template);
    comboBox_template->setCurrentIndex(
        settings.value(QStringLiteral("template/comboBox_template_SE"), 0).toInt());
    spinbox_start->setValue(settings.value(QStringLiteral("template/spinbox_start_SE"), 1).toInt());
    spinbox_step->setValue(settings.value(QStringLiteral("template/spinbox_step_SE"), 1).toInt());
    comboBox_case_name->setCurrentIndex(
        settings.value(QStringLiteral("template/comboBox_case_name_SE"), 0).toInt());
    comboBox_case_ext->setCurrentIndex(
        settings.value(QStringLiteral("template/comboBox_case_ext_SE"), 0).toInt());
}

void RenameDlg::readSettings_find_replace()
{
    QSettings settings = renameSettings();
    settings.beginGroup(QStringLiteral("find_replace"));
    // The order of these two calls does not matter for the result: unchecking the active button of
    // an exclusive pair has no effect, and checking the other one releases it. With a stored
    // regular expression choice, the second call makes the switch.
    radio_keyword->setChecked(settings.value(QStringLiteral("radio_keyword_SE"), true).toBool());
    radio_regExp->setChecked(settings.value(QStringLiteral("radio_regExp_SE"), false).toBool());
    checkBox_caseSensitive->setChecked(
        settings.value(QStringLiteral("checkBox_caseSensitive_SE"), false).toBool());
    // A key that is missing gives an empty text, so after a reset these fields are cleared.
    const QPair<QLineEdit *, const char *> texts[] = {
        {lineEdit_find0, "lineEdit_find0_SE"},       {lineEdit_find1, "lineEdit_find1_SE"},
        {lineEdit_find2, "lineEdit_find2_SE"},       {lineEdit_replace0, "lineEdit_replace0_SE"},
        {lineEdit_replace1, "lineEdit_replace1_SE"}, {lineEdit_replace2, "lineEdit_replace2_SE"}};
    for (const auto &t : texts)
        t.first->setText(settings.value(QLatin1String(t.second)).toString());
    settings.endGroup();
    // setChecked() emits no clicked(), so the fields are enabled or disabled to match by hand.
    select_keyword_regExp();
}

// Stores both pages, whichever is shown. rename() ends here as well, through close().
void RenameDlg::closeEvent(QCloseEvent *event)
{
    // New templates are added in front, so cutting at the end drops those unused for longest: with
    // 31 entries the last one goes.
    while (list_template.size() > 30)
        list_template.removeLast();
    QSettings settings = renameSettings();
    settings.beginWriteArray(QStringLiteral("template/array_list_template_SE"), list_template.size());
    for (int i = 0; i < list_template.size(); ++i) {
        settings.setArrayIndex(i);
        // The key repeats the "template/" prefix inside the array. readSettings_template reads it
        // in the same form, so change both together.
        settings.setValue(QStringLiteral("template/list_template_SE"), list_template.at(i));
    }
    settings.endArray();
    settings.setValue(QStringLiteral("template/comboBox_template_SE"), comboBox_template->currentIndex());
    settings.setValue(QStringLiteral("template/spinbox_start_SE"), spinbox_start->value());
    settings.setValue(QStringLiteral("template/spinbox_step_SE"), spinbox_step->value());
    settings.setValue(QStringLiteral("template/comboBox_case_name_SE"), comboBox_case_name->currentIndex());
    settings.setValue(QStringLiteral("template/comboBox_case_ext_SE"), comboBox_case_ext->currentIndex());
    // Here the group is written out in each key, while the reader uses beginGroup(); both name the
    // same entries.
    settings.setValue(QStringLiteral("find_replace/radio_keyword_SE"), radio_keyword->isChecked());
    settings.setValue(QStringLiteral("find_replace/radio_regExp_SE"), radio_regExp->isChecked());
    settings.setValue(QStringLiteral("find_replace/checkBox_caseSensitive_SE"),
                      checkBox_caseSensitive->isChecked());
    settings.setValue(QStringLiteral("find_replace/lineEdit_find0_SE"), lineEdit_find0->text());
    settings.setValue(QStringLiteral("find_replace/lineEdit_find1_SE"), lineEdit_find1->text());
    settings.setValue(QStringLiteral("find_replace/lineEdit_find2_SE"), lineEdit_find2->text());
    settings.setValue(QStringLiteral("find_replace/lineEdit_replace0_SE"), lineEdit_replace0->text());
    settings.setValue(QStringLiteral("find_replace/lineEdit_replace1_SE"), lineEdit_replace1->text());
    settings.setValue(QStringLiteral("find_replace/lineEdit_replace2_SE"), lineEdit_replace2->text());
    event->accept();
}

// Resets only the page whose method is chosen. Its stored group is removed, and reading it again
// then finds nothing but defaults; the other page keeps its fields and its stored values.
void RenameDlg::resetSettings()
{
    QSettings settings = renameSettings();
    if (radio_template->isChecked()) {
        comboBox_template->clear();
        settings.remove(QStringLiteral("template"));
        // Brings the removal to the store before the read below opens a second QSettings object on
        // it.
        settings.sync();
        readSettings_template();
    } else if (radio_findReplace->isChecked()) {
        settings.remove(QStringLiteral("find_replace"));
        settings.sync();
        readSettings_find_replace();
    }
}

void RenameDlg::select_template_find_replace()
{
    stack_pages->setCurrentWidget(radio_template->isChecked() ? groupBox_template : groupBox_findReplace);
}

// A regular expression works with the first pair only, so the other two are disabled. They keep
// their text, which findReplaceOptions still copies, and are usable again when the user returns to
// keywords.
void RenameDlg::select_keyword_regExp()
{
    const bool keyword = radio_keyword->isChecked();
    for (QLineEdit *e : {lineEdit_find1, lineEdit_find2, lineEdit_replace1, lineEdit_replace2})
        e->setEnabled(keyword);
}

void RenameDlg::update_list_buttons()
{
    const bool any = !fileTreeWidget->selectedItems().isEmpty();
    for (QPushButton *b : {pushButton_remove, pushButton_up, pushButton_down})
        b->setEnabled(any);
}

// The thumbnail and the tooltip follow the current item, while the buttons follow the selection.
// These can differ, for instance when the current item has been deselected.
void RenameDlg::treeSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    label_thumb->setPixmap(fileTreeWidget->get_currentItem_thumb(thumb_size ? *thumb_size : QSize()));
    QTreeWidgetItem *item = fileTreeWidget->currentItem();
    // There may be no current item, for instance when the list is empty, and the manager may be
    // null; the tooltip needs both.
    if (item && lji_manager)
        label_thumb->setToolTip(lji_manager->make_tooltip_html(item->text(FileTreeWidget::PathColumn),
                                                               item->text(FileTreeWidget::NameColumn)));
    update_list_buttons();
}

void RenameDlg::add()
{
    const QStringList paths = fileTreeWidget->choose_new_files();
    if (!paths.isEmpty())
        fileTreeWidget->add_items(paths);
}

void RenameDlg::remove()
{
    fileTreeWidget->remove_selected();
    // Removing the selected rows can leave nothing selected, so the buttons are brought up to date
    // at once.
    update_list_buttons();
}

void RenameDlg::up()
{
    fileTreeWidget->move_current_file(-1);
}

void RenameDlg::down()
{
    fileTreeWidget->move_current_file(1);
}

// Takes a snapshot of the template page. The two case fields are plain indexes: 0 for no change, 1
// for upper case, 2 for lower case.
renamerules::TemplateOptions RenameDlg::templateOptions() const
{
    renamerules::TemplateOptions o;
    o.text = comboBox_template->currentText();
    o.start = spinbox_start->value();
    o.step = spinbox_step->value();
    o.caseName = comboBox_case_name->currentIndex();
    o.caseExt = comboBox_case_ext->currentIndex();
    return o;
}

renamerules::FindReplaceOptions RenameDlg::findReplaceOptions() const
{
    renamerules::FindReplaceOptions o;
    // Keyword mode wins unless the regular expression button alone is checked, so it also applies
    // if neither is.
    o.regExp = !radio_keyword->isChecked() && radio_regExp->isChecked();
    o.caseSensitive = checkBox_caseSensitive->isChecked();
    const QLineEdit *finds[] = {lineEdit_find0, lineEdit_find1, lineEdit_find2};
    const QLineEdit *replaces[] = {lineEdit_replace0, lineEdit_replace1, lineEdit_replace2};
    for (int i = 0; i < 3; ++i) {
        o.find[i] = finds[i]->text();
        o.replace[i] = replaces[i]->text();
    }
    return o;
}

// First of the two template steps. Its result goes to get_list_pair_dir_fn_old__fn_new, which puts
// in the numbers.
RenameDlg::PairList RenameDlg::get_list_pair_dir_fn_old__template_modified(const QStringList &dir_fns_old)
{
    return renamerules::expandTemplate(dir_fns_old, templateOptions());
}

RenameDlg::PairList
RenameDlg::get_list_pair_dir_fn_old__fn_new(const PairList &list_pair_dir_fn_old__template_modified)
{
    // The options are read from the fields again here, so both steps must run in one go, as in
    // current_pairs; a field changed in between would mix two settings.
    return renamerules::numberNames(list_pair_dir_fn_old__template_modified, templateOptions());
}

// Find and replace takes this single step from the old paths to the new names; start, step and
// case are not passed on.
RenameDlg::PairList
RenameDlg::get_list_pair_dir_fn_old__fn_new_on_find_replace(const QStringList &dir_fns_old)
{
    return renamerules::findReplace(dir_fns_old, findReplaceOptions());
}

RenameDlg::PairList
RenameDlg::get_list_pair_dir_fn_old__dir_fn_new(const PairList &list_pair_dir_fn_template_sequenced)
{
    return renamerules::toFullPaths(list_pair_dir_fn_template_sequenced);
}

// Every call starts from the list and the fields as they are now. A rename therefore follows edits
// made after the last preview, and works without any preview.
RenameDlg::PairList RenameDlg::current_pairs()
{
    const QStringList paths = fileTreeWidget->get_list_dirfn();
    if (radio_template->isChecked())
        return get_list_pair_dir_fn_old__fn_new(get_list_pair_dir_fn_old__template_modified(paths));
    if (radio_findReplace->isChecked())
        return get_list_pair_dir_fn_old__fn_new_on_find_replace(paths);
    return PairList();
}

void RenameDlg::preview_rename()
{
    const PairList pairs = current_pairs();
    QList<QPair<QString, QString>> shown;
    shown.reserve(pairs.size());
    // Only the latest preview counts. Entries left from an earlier one would make rename() report
    // changes against names no longer shown.
    previewed.clear();
    for (const auto &p : pairs) {
        shown.append(qMakePair(p.first, p.second));
        previewed.insert(p.first, p.second);
    }
    fileTreeWidget->setItems_renamed(shown);
    fileTreeWidget->expandAll();
}

// Renames first, then compares the result with the preview, reports, and closes the dialog even if
// some files failed. The results stay in `renamed` and `failed`.
void RenameDlg::rename()
{
    PairList kept;
    for (const auto &p : current_pairs())
        if (p.second != QFileInfo(p.first).fileName())
            kept.append(p);
    failed.clear();
    {
        // The suspension lasts for the inner block only, so it is over before the message boxes
        // open and wait for the user.
        const FolderWatcher::Suspension quiet(folderWatcher);
        renamed = batchrename::renameWithRecords(lji_manager, kept, &failed);
    }
    changed_since_preview.clear();
    for (const auto &p : qAsConst(renamed)) {
        const auto shown = previewed.constFind(p.first);
        // A file that was not in the last preview is not reported, as no other name was promised
        // for it. If x.jpg was previewed as a_1.jpg but got a_2.jpg, the entry is the path of
        // x.jpg, then a_2.jpg, then a_1.jpg; report_changed_names relies on that order.
        if (shown != previewed.constEnd() && shown.value() != p.second)
            changed_since_preview.append(QStringList{p.first, p.second, shown.value()});
    }
    // Has to happen before close(), since closeEvent writes this list.
    list_template.prepend(comboBox_template->currentText());
    report_failures();
    report_changed_names();
    close();
}

void RenameDlg::report_failures()
{
    if (failed.isEmpty())
        return;
    // One box for the whole pass: every file named here kept its old name and its record.
    QStringList lines;
    for (const batchrename::Failure &f : qAsConst(failed)) {
        // Both names go into one arg() call, which fills the places in a single pass. With two
        // chained calls, a file name containing "%2" would be taken for a place to fill.
        QString line = tr("%1 could not be rename to %2").arg(f.from, f.to);
        if (!f.reason.isEmpty())
            line += QStringLiteral("\n    ") + f.reason;
        lines.append(line);
    }
    // Keeps the box small: for 13 failures the text lists ten and says that 3 more follow, and the
    // details hold all 13. With ten or fewer, mid() returns the whole list and no details are
    // added.
    constexpr int Shown = 10;
    QString text = lines.mid(0, Shown).join(QLatin1Char('\n'));
    if (lines.size() > Shown)
        text += QLatin1Char('\n') +
                tr("... and %1 more; these files keep their old names.").arg(lines.size() - Shown);
    QMessageBox box(QMessageBox::Warning, tr("Failed"), text, QMessageBox::Ok, this);
    if (lines.size() > Shown)
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    platform::fitToScreen(&box);
    box.exec();
}

void RenameDlg::report_changed_names()
{
    if (changed_since_preview.isEmpty())
        return;
    // Nothing is overwritten, so a name taken since the preview gives the file another one.
    QStringList lines;
    // The entry holds the old path, the name given and the name previewed; the path is cut to its
    // file name to keep the line short.
    for (const QStringList &c : qAsConst(changed_since_preview))
        lines.append(
            tr("%1 is now %2, not %3 as previewed").arg(QFileInfo(c.at(0)).fileName(), c.at(1), c.at(2)));
    constexpr int Shown = 10;
    QString text = tr("These files got another name than the preview showed:") + QLatin1Char('\n') +
                   lines.mid(0, Shown).join(QLatin1Char('\n'));
    // Past ten files the text ends in dots without a count, and the full list is in the details.
    if (lines.size() > Shown)
        text += QStringLiteral("\n...");
    QMessageBox box(QMessageBox::Information, tr("Rename"), text, QMessageBox::Ok, this);
    if (lines.size() > Shown)
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    platform::fitToScreen(&box);
    box.exec();
}
