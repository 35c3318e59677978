/*
 * Builds and runs the save-as window: a folder table with history and places, a name field, a type
 * list and the options that suit the type. The constructor makes the widgets once; prepare() fills
 * in the proposed name, type and folder and reads `fromMode`, so that has to be set first. The
 * path to write is put together by get_dirfn_to_save() from the current folder, the field's base
 * name and the chosen type. saveClicked() checks that path and accepts the dialog without writing
 * anything. The option widgets belong to SaveOptionDlg and move between the two windows.
 */
#include "saveas/saveasdialog.h"

#include "platform/appicons.h"
#include "platform/detachedthreads.h"
#include "platform/fileparts.h"
#include "platform/gvar.h"
#include "saveas/saveoptiondlg.h"
#include "saveas/tablemodelsaveas.h"
#include "viewer/backgrounddecode.h"
#include "widgets/comparetwo.h"
#include "widgets/fitscreen.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// QSettings cannot be copied, so the object is built straight into the caller's variable. It
// writes its changes back when that variable goes out of scope.
QSettings dialogSettings()
{
    return QSettings(QStringLiteral("turvanelo"), SaveAsDialog::settingsApplication());
}

QPushButton *toolButton(const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setIcon(icon);
    b->setToolTip(tip);
    b->setFixedWidth(40);
    return b;
}

// The list depends on the image plugins Qt finds at run time, so the types offered can differ
// between systems.
QStringList writerFormats()
{
    QStringList names;
    for (const QByteArray &f : QImageWriter::supportedImageFormats())
        names << QString::fromLatin1(f);
    return names;
}

} // namespace

SaveAsDialog::SaveAsDialog(SaveOptionDlg *saveOptionDlg, Lji_manager *lji_manager,
                           const BrowsingContext *browsing, QWidget *parent)
    : QDialog(parent), saveOptionDlg_ptr(saveOptionDlg), lji_manager_ptr(lji_manager), browsing(browsing)
{
    // The option widgets have to exist before a signal connected below can run
    // show_optionWidgets(), which moves them.
    saveOptionDlg_ptr->buildWidgets();
    // Neither model has a parent; the destructor deletes both.
    proxyModel = new SortFilterProxyModel;
    tableModel = new TableModelSaveAs;
    folderIcon = tableModel->folderIcon;
    driveIcon = tableModel->driveIcon;
    // Each place keeps an icon of its own, and the folders below it carry that icon.
    icon_gallery = AppIcons::themed("folder-pictures", "foldergallery.png");
    icon_home = AppIcons::themed("user-home", "home.png");
    icon_desktop = AppIcons::themed("user-desktop", "desktop.png");
    icon_documents = AppIcons::themed("folder-documents", "folderdocument.png");
    drive_roots = drive_list();
    tableModel->drive_roots = drive_roots;
    // The model is given the addresses of these members, so they must outlive it. They do, as the
    // destructor deletes the model in its body.
    tableModel->init_lists(&current_dn, &entry_fns);
    proxyModel->setSourceModel(tableModel);

    tableView = new TableViewSaveAs(this);
    tableView->sortByColumn(0, Qt::AscendingOrder);
    tableView->setSortingEnabled(true);
    tableView->verticalHeader()->setDefaultSectionSize(20);
    tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView->verticalHeader()->hide();
    tableView->setShowGrid(false);
    tableView->setAlternatingRowColors(true);
    QPalette palette = tableView->palette();
    // Keeps the selected row in its active colour while the window is not the active one.
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    tableView->setPalette(palette);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setModel(proxyModel);
    // The name takes what the other columns leave, so that all four fit without a sideways scroll.
    tableView->horizontalHeader()->setStretchLastSection(false);
    tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The header's order applies to the model only once the view has it.
    tableView->sortByColumn(0, Qt::AscendingOrder);
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(tableView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &SaveAsDialog::tableView_currentRowChanged);
    connect(tableView, &QTableView::doubleClicked, this, &SaveAsDialog::tableDblClicked);
    connect(tableView, &QWidget::customContextMenuRequested, this, &SaveAsDialog::contextMenuRequested);

    // Top row: history, up, the path and a new folder.
    groupBox_top = new QGroupBox(this);
    groupBox_top->setStyleSheet(QStringLiteral("QGroupBox{border: 1px;}"));
    auto *top = new QHBoxLayout(groupBox_top);
    top->setContentsMargins(10, 10, 10, 0);
    pushButton_prev =
        toolButton(AppIcons::themed("go-previous", "go-previous.png"), tr("Previous"), groupBox_top);
    pushButton_next = toolButton(AppIcons::themed("go-next", "go-next.png"), tr("Next"), groupBox_top);
    pushButton_up = toolButton(AppIcons::themed("go-up", "moveup.png"), tr("Up"), groupBox_top);
    comboBox_current_dir = new QComboBox(groupBox_top);
    pushButton_new =
        toolButton(AppIcons::themed("folder-new", "folderadd.png"), tr("Create New Folder"), groupBox_top);
    top->addWidget(pushButton_prev, 1);
    top->addWidget(pushButton_next, 1);
    top->addWidget(pushButton_up, 1);
    top->addWidget(comboBox_current_dir, 5);
    top->addWidget(pushButton_new, 1);
    pushButton_prev->setEnabled(false);
    pushButton_next->setEnabled(false);
    connect(pushButton_prev, &QPushButton::clicked, this, &SaveAsDialog::pushButton_prev_clicked);
    connect(pushButton_next, &QPushButton::clicked, this, &SaveAsDialog::pushButton_next_clicked);
    connect(pushButton_up, &QPushButton::clicked, this, &SaveAsDialog::pushButton_up_clicked);
    connect(pushButton_new, &QPushButton::clicked, this, &SaveAsDialog::pushButton_new_clicked);
    connect(comboBox_current_dir, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SaveAsDialog::comboBox_current_dir_currentIndexChanged);

    // Middle: places and thumbnail beside the table.
    groupBox_middle = new QGroupBox(this);
    groupBox_middle->setStyleSheet(QStringLiteral("QGroupBox{border: 0px;}"));
    auto *middle = new QHBoxLayout(groupBox_middle);
    auto *column = new QVBoxLayout;
    listWidget = new QListWidget(groupBox_middle);
    label_thumb = new QLabel(groupBox_middle);
    label_thumb->setAlignment(Qt::AlignCenter);
    column->addWidget(listWidget, 5);
    column->addWidget(label_thumb, 2);
    middle->addLayout(column, 5);
    middle->addWidget(tableView, 20);
    connect(listWidget, &QListWidget::itemSelectionChanged, this,
            &SaveAsDialog::listWidget_itemSelectionChanged);
    tableMenu = new QMenu(this);
    deleteAction = tableMenu->addAction(tr("Delete"));
    connect(deleteAction, &QAction::triggered, this, &SaveAsDialog::delete_selected);

    // Bottom: name, type, options.
    groupBox_bottom = new QGroupBox(this);
    auto *bottom = new QVBoxLayout(groupBox_bottom);
    auto *row1 = new QHBoxLayout;
    auto *nameLabel = new QLabel(tr("File Name") + QStringLiteral(": "), groupBox_bottom);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lineEdit_fileName = new QLineEdit(groupBox_bottom);
    nameLabel->setBuddy(lineEdit_fileName);
    pushButton_save = new QPushButton(tr("Save"), groupBox_bottom);
    row1->addWidget(nameLabel, 1);
    row1->addWidget(lineEdit_fileName, 5);
    row1->addWidget(pushButton_save, 1);
    connect(pushButton_save, &QPushButton::clicked, this, &SaveAsDialog::saveClicked);
    auto *row2 = new QHBoxLayout;
    auto *typeLabel = new QLabel(tr("Type") + QStringLiteral(": "), groupBox_bottom);
    typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    comboBox_type = new QComboBox(groupBox_bottom);
    typeLabel->setBuddy(comboBox_type);
    pushButton_cancel = new QPushButton(tr("Cancel"), groupBox_bottom);
    row2->addWidget(typeLabel, 1);
    row2->addWidget(comboBox_type, 5);
    row2->addWidget(pushButton_cancel, 1);
    connect(pushButton_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row3 = new QHBoxLayout;
    groupBox_options = new QGroupBox(groupBox_bottom);
    groupBox_options->setFlat(true);
    groupBox_options->setStyleSheet(QStringLiteral("QGroupBox{border: 1px;}"));
    optionsRow = new QHBoxLayout(groupBox_options);
    checkBox_keep_original_date = new QCheckBox(tr("Keep Original Date"), groupBox_options);
    pushButton_options = new QPushButton(tr("Options") + QStringLiteral(".."), groupBox_bottom);
    row3->addStretch();
    row3->addWidget(groupBox_options);
    row3->addWidget(pushButton_options);
    connect(pushButton_options, &QPushButton::clicked, this, &SaveAsDialog::openSaveOptionDlg);
    bottom->addLayout(row1);
    bottom->addLayout(row2);
    bottom->addLayout(row3);
    // The main window adds the notice strip's row below these.

    const QStringList formats = writerFormats();
    for (const QString &f : formats) {
        if (f == QLatin1String("wbmp"))
            continue;
        // The label is for reading; the bare suffix kept as item data is what get_format() returns
        // and findData() looks up.
        comboBox_type->addItem(tr("%1 image (*.%2)").arg(f.toUpper(), f), f);
    }
    comboBox_type->addItem(tr("PDF Portable Document Format (*.pdf)"), QStringLiteral("pdf"));
    // Connected after the list is filled, since adding the first item changes the index and would
    // run refresh() with no folder set. The two slots run in the order connected: the name first,
    // then the options.
    connect(comboBox_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SaveAsDialog::refresh);
    connect(comboBox_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SaveAsDialog::show_optionWidgets);
    // On this signal the widgets that the options dialog took are fetched back into this window's
    // row.
    connect(saveOptionDlg_ptr, &SaveOptionDlg::hide_saveOptionDlg_signal, this,
            &SaveAsDialog::show_optionWidgets);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(groupBox_top);
    layout->addWidget(groupBox_middle);
    layout->addWidget(groupBox_bottom);
    setWindowTitle(tr("Save As"));
    resize(650, 550);
    // The file name and its buttons stay in sight.
    fitscreen::keepOnScreen(this, {groupBox_bottom});
}

SaveAsDialog::~SaveAsDialog()
{
    // The view lets go of the proxy before it is deleted, and the proxy goes before the model it
    // reads from.
    tableView->setModel(nullptr);
    delete proxyModel;
    delete tableModel;
}

QStringList SaveAsDialog::drive_list()
{
    // The root leads and the volumes follow in sorted order. With /, /home, /mnt/b and /media/a
    // mounted, the result is /, /media/a, /mnt/b.
    QStringList roots{QStringLiteral("/")};
    QStringList volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
            root.startsWith(QLatin1String("/run/media/")))
            volumes << root;
    }
    volumes.sort();
    volumes.removeDuplicates();
    return roots + volumes;
}

QString SaveAsDialog::unique_proposal(const QString &path)
{
    QString proposed = path;
    // The number added in the last round, or one the name came with, is cut before the next is
    // added: a.png gives a_1.png and then a_2.png, not a_1_2.png, and a taken trip_7.png tries
    // trip_1.png first.
    static const QRegularExpression numbered(QStringLiteral("_\\d+$"));
    // An empty path comes back empty; otherwise the first name not in use ends the loop.
    for (qint64 i = 1; !proposed.isEmpty() && QFileInfo::exists(proposed); ++i) {
        const QFileInfo info(proposed);
        const QString name = info.fileName();
        QString base = fileparts::beforeFirstDot(name);
        base.remove(numbered);
        QString renamed = base + QLatin1Char('_') + QString::number(i);
        // The suffix is everything after the first dot, so a.tar.gz becomes a_1.tar.gz.
        if (name.contains(QLatin1Char('.')))
            renamed += QLatin1Char('.') + fileparts::afterFirstDot(name);
        proposed = TableModelSaveAs::join(info.absolutePath(), renamed);
    }
    return proposed;
}

void SaveAsDialog::prepare(const QString &dirfn)
{
    {
        QSettings s = dialogSettings();
        last_saved_dirfn = s.value(QStringLiteral("last_saved_dirfn_SE"), QString()).toString();
        checkBox_keep_original_date->setChecked(
            s.value(QStringLiteral("checkBox_keep_original_date_SE"), true).toBool());
    }
    refill_places();
    dn_history_index = -1;
    // A file's own path is proposed even though it exists, so saving there meets the overwrite
    // question in saveClicked().
    if (saveorigin::fromAFile(fromMode)) {
        dirfn_proposed = dirfn;
    } else if (fromMode == FromMode::AnimationFrame && !dirfn.isEmpty()) {
        // An animation's frame: beside the animation, under its name, as a lossless picture.
        const QFileInfo animation(dirfn);
        // clip.gif proposes clip.png, or clip_1.png when that is taken.
        dirfn_proposed = unique_proposal(
            TableModelSaveAs::join(animation.absolutePath(),
                                   fileparts::beforeLastDot(animation.fileName()) + QStringLiteral(".png")));
    } else {
        // Pictures without a file carry on from the path closeEvent() stored; with none stored,
        // the proposal and the name field stay empty.
        dirfn_proposed = unique_proposal(last_saved_dirfn);
    }
    const QFileInfo proposed(dirfn_proposed);
    lineEdit_fileName->setText(dirfn_proposed.isEmpty() ? QString() : proposed.fileName());

    const QString name = proposed.fileName();
    QString format = fileparts::afterLastDot(name);
    // A missing suffix, or one that is not among the image writers' formats, falls back to jpg.
    if (!writerFormats().contains(format))
        format = QStringLiteral("jpg");
    {
        // Unblocked, the change would run refresh(), which rewrites the name just set and lists
        // the folder of the previous use. show_optionWidgets() is held back with it and so is
        // called by hand below.
        const QSignalBlocker blocker(comboBox_type);
        comboBox_type->setCurrentIndex(comboBox_type->findData(format));
    }
    show_optionWidgets();

    QString folder;
    if (!dirfn_proposed.isEmpty())
        folder = proposed.absolutePath();
    // An empty proposal, or one whose folder is gone, opens the pictures folder, and the home
    // folder when there is no pictures folder either.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QFileInfo(Gvar::PicturesLocation).isDir() ? Gvar::PicturesLocation : Gvar::HomeLocation;
    list_dir(folder);
    // The history starts over with the folder now current, so Previous cannot lead back into an
    // earlier use.
    dn_history = QStringList{current_dn};
    dn_history_index = 0;
    update_history_buttons();
    set_comboBox_current_dir();
    // Each column at least as wide as its title, and the date as wide as a date and time as the
    // table writes them in this locale.
    const QHeaderView *header = tableView->horizontalHeader();
    const int headerMargin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    const int cellMargin =
        2 * (tableView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tableView) + 1) + 4;
    // Day, month, hour and minute all have two digits in this sample, so other dates come out
    // about as wide at most.
    const QString longest =
        tableView->locale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    // These are lower bounds: the date column gets at least 110 and more where the locale's text
    // needs it, and a long title can widen its column further.
    const int widths[4] = {250, qMax(110, tableView->fontMetrics().horizontalAdvance(longest) + cellMargin),
                           60, 75};
    for (int column = 0; column < 4; ++column) {
        const QString title = tableView->model()->headerData(column, Qt::Horizontal).toString();
        tableView->setColumnWidth(
            column, qMax(widths[column], header->fontMetrics().horizontalAdvance(title) + headerMargin));
    }
    // The name field has the focus: a table taking it would make its first row current and put
    // that file's name over the proposal.
    lineEdit_fileName->setFocus();
    showThumb();
}

QString SaveAsDialog::get_format() const
{
    // An empty result means that no type is chosen.
    return comboBox_type->currentIndex() < 0 ? QString() : comboBox_type->currentData().toString();
}

QString SaveAsDialog::base_of_field() const
{
    return fileparts::beforeLastDot(lineEdit_fileName->text());
}

QString SaveAsDialog::get_dirfn_to_save() const
{
    // The list of drives is no folder to write in, so there is no path; saveClicked() takes the
    // empty string as nothing to save to.
    if (current_dn == TableModelSaveAs::myComputer())
        return QString();
    // The chosen type decides the suffix, not the field: sky.png with jpg chosen gives sky.jpg.
    return TableModelSaveAs::join(current_dn, base_of_field() + QLatin1Char('.') + get_format());
}

void SaveAsDialog::report_saved()
{
    emit savedSuccessfully();
}

void SaveAsDialog::refresh()
{
    // Only the part after the last dot is exchanged: a.b.jpg with png chosen becomes a.b.png.
    lineEdit_fileName->setText(base_of_field() + QLatin1Char('.') + get_format());
    showThumb();
    list_dir(current_dn);
}

void SaveAsDialog::show_optionWidgets()
{
    SaveOptionDlg *o = saveOptionDlg_ptr;
    o->hideOptionWidgets();
    // Deleting a layout item leaves its widget alone, which matters because the same widgets are
    // put back below.
    while (QLayoutItem *item = optionsRow->takeAt(0))
        delete item;
    auto add = [this](QWidget *w) {
        // A widget may still sit in the options dialog's layout and has to leave that one first.
        // addWidget() then makes it a child of this row's group box.
        if (QWidget *p = w->parentWidget())
            if (QLayout *l = p->layout())
                l->removeWidget(w);
        optionsRow->addWidget(w);
    };
    optionsRow->addStretch(1);
    add(checkBox_keep_original_date);
    add(o->checkBox_embed_tiption);
    optionsRow->addSpacing(1);
    const bool fromFile = saveorigin::fromAFile(fromMode);
    checkBox_keep_original_date->setVisible(fromFile);
    o->checkBox_embed_tiption->setVisible(fromFile);
    const QString format = get_format();
    pushButton_options->setEnabled(format != QLatin1String("pdf"));
    QList<QWidget *> widgets;
    if (format == QLatin1String("jpg") || format == QLatin1String("jpeg")) {
        widgets << o->label_quality << o->spinBox_quality;
    } else if (format == QLatin1String("png")) {
        o->comboBox_imageFormat->setCurrentIndex(4);
        widgets << o->label_compression << o->comboBox_compression;
    } else if (format == QLatin1String("tif") || format == QLatin1String("tiff")) {
        widgets << o->checkBox_compression;
    } else if (format == QLatin1String("webp")) {
        widgets << o->label_quality << o->spinBox_quality;
    }
    // add() only places a widget; it is shown separately because hideOptionWidgets() ran at the
    // top.
    for (QWidget *w : widgets) {
        add(w);
        w->show();
    }
}

void SaveAsDialog::show_checkBox_keep_last_embed_tiption(bool show)
{
    checkBox_keep_original_date->setVisible(show);
    saveOptionDlg_ptr->checkBox_embed_tiption->setVisible(show);
}

void SaveAsDialog::openSaveOptionDlg()
{
    SaveOptionDlg *o = saveOptionDlg_ptr;
    o->is_visible = true;
    // Path and type are handed over before the calls that follow. exec() then blocks until the
    // dialog is closed, and the option widgets come back through hide_saveOptionDlg_signal.
    o->dirfn_dst = get_dirfn_to_save();
    o->suffix = get_format();
    o->showOptionWidgets();
    if (saveorigin::fromAFile(fromMode))
        o->checkBox_embed_tiption->show();
    o->read_image0();
    o->setImage1();
    o->compareTwo->zoomFit();
    o->exec();
}

void SaveAsDialog::decode_icon_later(QMessageBox *box, const QString &path)
{
    // Shared by the worker and the box's slot, so it lives until the later of the two has let go.
    struct Job
    {
        std::atomic_bool done{false};
        QImage image;
    };
    auto job = std::make_shared<Job>();
    // Looked up before the worker starts; the worker gets a copy and touches neither the dialog
    // nor the box.
    const JpgInfo record = thumb_record(path);
    // The connection ends with the box; a decode still running then finishes unseen.
    connect(DecodeEvents::instance(), &DecodeEvents::decoded, box, [box, job] {
        // The signal comes from a shared object and names no picture, so `done` tells whether this
        // decode is the finished one. It is set after the image is written, so a true value also
        // means the image can be read from this thread.
        if (job->done.load() && !job->image.isNull())
            box->setIconPixmap(QPixmap::fromImage(job->image));
    });
    // Started after the connection is made, so that its event cannot come before the slot is in
    // place.
    detachedthreads::run([job, path, record] {
        job->image = decode_thumb(path, record);
        job->done.store(true);
        DecodeEvents::post();
    });
}

bool SaveAsDialog::name_acceptable(const QString &name, const QString &title)
{
    // A slash would make the name a path into another folder. An empty name passes here;
    // saveClicked() tests for that itself.
    if (!name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String(".."))
        return true;
    QMessageBox::warning(this, title, tr("A name must not contain \"/\" and must not be \".\" or \"..\"."),
                         QMessageBox::Ok);
    return false;
}

void SaveAsDialog::saveClicked()
{
    if (!name_acceptable(lineEdit_fileName->text(), tr("Invalid File Name")))
        return;
    // A typed suffix of a type the list offers chooses that type: the name typed is the file made.
    const QString typed = lineEdit_fileName->text();
    // Lower-casing lets sky.PNG find the png entry; a suffix that is not in the list gives -1 and
    // leaves the type alone.
    const int typedType = typed.contains(QLatin1Char('.'))
                              ? comboBox_type->findData(fileparts::afterLastDot(typed).toLower())
                              : -1;
    if (typedType >= 0 && typedType != comboBox_type->currentIndex()) {
        comboBox_type->setCurrentIndex(typedType);
        // Changing the type ran refresh(), which rewrote the field, so the typed text is put back.
        lineEdit_fileName->setText(typed);
    }
    const QString path = get_dirfn_to_save();
    // A name of just ".jpg" still makes a path, so the base is tested apart; the path itself is
    // empty while the list of drives is shown.
    if (path.isEmpty() || base_of_field().isEmpty()) {
        QMessageBox::warning(this, tr("Empty File Name") + QStringLiteral("..."),
                             tr("Please Enter File Name"), QMessageBox::Ok);
        return;
    }
    if (QFileInfo::exists(path)) {
        QMessageBox box(nullptr);
        box.setWindowTitle(tr("File Exists"));
        box.setText(tr("Do you want to overwrite\n %1?").arg(path));
        // The question is up at once: a large picture's icon is decoded on a worker and shown
        // when it is ready, so that a Return meant for this dialog never meets an unseen question.
        const QImage stored = stored_thumb(path);
        if (!stored.isNull())
            box.setIconPixmap(QPixmap::fromImage(stored));
        else
            decode_icon_later(&box, path);
        box.addButton(tr("Yes"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(tr("No"), QMessageBox::YesRole);
        // Overwriting takes a deliberate choice.
        box.setDefaultButton(no);
        box.exec();
        // Both buttons have the same role, so the answer is read from the button itself; a box
        // that ended without a click counts as No.
        if (box.clickedButton() == no || !box.clickedButton())
            return;
    }
    // savedSuccessfully follows only once the caller has written and checked the file.
    accept();
}

void SaveAsDialog::closeEvent(QCloseEvent *event)
{
    saveOptionDlg_ptr->writeSettings();
    QSettings s = dialogSettings();
    // prepare() reads this key back as the starting point for pictures without a file. It is empty
    // while the list of drives is shown, and such a picture then starts with an empty name in the
    // pictures or home folder.
    s.setValue(QStringLiteral("last_saved_dirfn_SE"), get_dirfn_to_save());
    s.setValue(QStringLiteral("checkBox_keep_original_date_SE"), checkBox_keep_original_date->isChecked());
    event->accept();
}
