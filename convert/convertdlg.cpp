/*
 * Builds the batch convert dialog and keeps its controls consistent with one another; the
 * conversion itself is started from here but carried out elsewhere. The constructor creates the
 * widgets group by group, connects them, loads the settings and then sets the start state, an
 * order that matters because later steps use the widgets of earlier ones. The file type drives
 * which options are shown and whether a preview is possible, and the output folder box decides
 * whether the folder can be edited. During a run the inputs are disabled as one list, and closing
 * by Cancel or Escape is refused.
 */
#include "convert/convertdlg.h"
#include "widgets/outputcombos.h"

#include "convert/previewdlg.h"
#include "convert/transformdlg.h"
#include "widgets/fieldreturn.h"
#include "widgets/filetreewidget.h"
#include "widgets/fitscreen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "store/browsingcontext.h"
#include "store/lji_manager.h"

using outputcombos::plainBox;
using outputcombos::rightLabel;

// Keeps the addresses of the thumbnail folder, thumbnail size and name filters inside browsing,
// not copies. The browsing context must therefore not be null and must outlive the dialog; later
// changes to those values are seen here.
ConvertDlg::ConvertDlg(Lji_manager *lji_manager, const DeleteOptions *preferenceDlg,
                       const BrowsingContext *browsing,
                       QWidget *parent)
    : QDialog(parent), lji_manager(lji_manager), preferenceDlg(preferenceDlg), thumbFolder(&browsing->thumbFolder()),
      thumbSize(&browsing->thumbBox()), nameFilters(&browsing->nameFilters()), formats(convertengine::writerFormats())
{
    groupBox_files = new QGroupBox(this);
    fileTreeWidget = new FileTreeWidget(groupBox_files, lji_manager, thumbFolder, nameFilters);

    // The transforms and their order are chosen here.
    transformDialog = new TransformDlg(this);

    resize(900, 600);
    setWindowTitle(tr("Convert Image"));
    fitscreen::keepOnScreen(this);
    // Return in the output folder or a quality field must not start a run, nor any other button.
    fieldreturn::keepInFields(this);
    auto *layout = new QVBoxLayout(this);

    auto *filesGrid = new QGridLayout(groupBox_files);
    label_thumb = new QLabel(groupBox_files);
    label_thumb->setAlignment(Qt::AlignCenter);
    pushButton_add = new QPushButton(tr("Add") + QStringLiteral("..."), groupBox_files);
    pushButton_remove = new QPushButton(tr("Remove"), groupBox_files);
    pushButton_remove->setEnabled(false);
    filesGrid->addWidget(fileTreeWidget, 0, 0, 7, 7);
    filesGrid->addWidget(label_thumb, 0, 7);
    filesGrid->addWidget(pushButton_add, 5, 7);
    filesGrid->addWidget(pushButton_remove, 6, 7);

    // These calls create the widgets that the layout, the connections and the inputs list below
    // refer to, so they have to run first. The previous and next buttons come from
    // build_previewDlg although this dialog handles their clicks.
    build_output_group();
    build_button_row();
    build_previewDlg();
    setUp_transform_dlg();

    layout->addWidget(groupBox_files, 8);
    layout->addWidget(groupBox_output, 4);
    layout->addWidget(groupBox_buttons, 1);

    connect(pushButton_add, &QPushButton::clicked, this, &ConvertDlg::add);
    connect(pushButton_remove, &QPushButton::clicked, this, &ConvertDlg::remove);
    connect(fileTreeWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ConvertDlg::treeSelectionChanged);
    // The overload without arguments is picked by hand, since convert is overloaded and its plain
    // address would be ambiguous.
    connect(pushButton_conversion, &QPushButton::clicked, this, QOverload<>::of(&ConvertDlg::convert));
    connect(pushButton_preview, &QPushButton::clicked, this, &ConvertDlg::preview_convert);
    connect(pushButton_prevFile, &QPushButton::clicked, this, &ConvertDlg::previous);
    connect(pushButton_nextFile, &QPushButton::clicked, this, &ConvertDlg::next);
    connect(buttonBox_cancel, &QDialogButtonBox::accepted, this, [this] {
        accept();
        close();
    });
    connect(buttonBox_cancel, &QDialogButtonBox::rejected, this, &ConvertDlg::reject);
    connect(fileTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConvertDlg::fileTypeCombo_indexChanged);
    // The clicked signal comes from the user's clicks, not from setChecked. A box ticked by code
    // therefore needs its own call of set_out_dir, as at the end of the constructor.
    connect(checkBox_outDir, &QCheckBox::clicked, this, &ConvertDlg::set_out_dir);
    connect(pushButton_outDir, &QPushButton::clicked, this, &ConvertDlg::browse_out_dir);

    connect(pushButton_resetSaveOptions, &QPushButton::clicked, this, &ConvertDlg::resetSettings_saveOptions);
    readSettings();

    // The start type is the JPG entry, found by its format: the writer's list differs between builds.
    fileTypeCombo->setCurrentIndex(-1);
    const int jpg = fileTypeCombo->findData(QStringLiteral("jpg"));
    // Without a JPG entry the search gives -1, and the first entry is taken instead.
    fileTypeCombo->setCurrentIndex(jpg >= 0 ? jpg : 0);
    set_out_dir();

    // What setInputsEnabled switches off and on. Group boxes take their children along, so the
    // file buttons, Preview, Conversion and Cancel are covered too. The progress bar and status
    // label are left out. A new input outside these groups has to be added here, or it stays
    // usable during a run.
    inputs = {groupBox_files,
              fileTypeCombo,
              comboBox_imageFormat,
              pushButton_transforms,
              checkBox_outDir,
              lineEdit_outDir,
              pushButton_outDir,
              comboBox_overwrite,
              checkBox_keep_original_date,
              checkBox_embed_tiption,
              checkBox_delete_original,
              groupBox_jpegOptions,
              groupBox_pngOptions,
              groupBox_tiffOptions,
              groupBox_webpOptions,
              groupBox_buttons};
}

void ConvertDlg::build_output_group()
{
    groupBox_output = new QGroupBox(this);
    auto *column = new QVBoxLayout(groupBox_output);

    fileTypeCombo = new QComboBox(groupBox_output);
    outputcombos::fillFileTypes(fileTypeCombo, formats, tr("PDF Portable Document Format (*.pdf)"));
    comboBox_imageFormat = new QComboBox(groupBox_output);
    outputcombos::fillImageFormats(comboBox_imageFormat);

    pushButton_transforms = new QPushButton(
        tr("Rotate") + QStringLiteral(", ") + tr("Resize") + QStringLiteral(",..."), groupBox_output);
    progressBar_convert = new QProgressBar(groupBox_output);
    progressBar_convert->hide();
    label_status = new QLabel(groupBox_output);

    auto *row1 = new QHBoxLayout;
    row1->addWidget(fileTypeCombo, 1);
    row1->addWidget(comboBox_imageFormat, 2);
    row1->addWidget(pushButton_transforms, 1);
    row1->addWidget(progressBar_convert, 1);
    row1->addWidget(label_status, 1);
    row1->addStretch(4);

    checkBox_outDir = new QCheckBox(tr("Output Folder"), groupBox_output);
    // Puts the tick box to the right of its text, next to the folder field that it governs.
    checkBox_outDir->setLayoutDirection(Qt::RightToLeft);
    lineEdit_outDir = new QLineEdit(currentDir(), groupBox_output);
    // The field and its button start disabled, matching an unticked box, until set_out_dir brings
    // them in line with its real state.
    lineEdit_outDir->setEnabled(false);
    pushButton_outDir = new QPushButton(QStringLiteral(".."), groupBox_output);
    pushButton_outDir->setFixedWidth(30);
    pushButton_outDir->setEnabled(false);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(checkBox_outDir, 1);
    row2->addWidget(lineEdit_outDir, 5);
    row2->addWidget(pushButton_outDir, 1);
    row2->addStretch(5);

    // Has to come before the option column further down, which lays out these group boxes.
    outputcombos::buildOptionBoxes(groupBox_output, true,
                                   {groupBox_jpegOptions, slider_quality, spinBox_quality,
                                    checkBox_progressiveScan, checkBox_optimized, groupBox_pngOptions,
                                    comboBox_compression, groupBox_tiffOptions, checkBox_compression,
                                    groupBox_webpOptions, slider_webpQuality, spinBox_webpQuality});

    comboBox_overwrite = new QComboBox(groupBox_output);
    // At least 150 wide, and as wide as its longest entry.
    comboBox_overwrite->setMinimumWidth(150);
    comboBox_overwrite->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    comboBox_overwrite->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    comboBox_overwrite->addItems({tr("Ask before Overwrite"), tr("Overwrite All"), tr("Rename All")});
    checkBox_keep_original_date = new QCheckBox(tr("Keep Original Date"), groupBox_output);
    checkBox_embed_tiption = new QCheckBox(tr("Embed Caption"), groupBox_output);
    checkBox_delete_original = new QCheckBox(tr("Delete Original"), groupBox_output);

    auto *optionColumn = new QVBoxLayout;
    // The boxes of the different file types share one column. Qt layouts give hidden widgets no
    // room, so a hidden box leaves no gap.
    for (QGroupBox *box :
         {groupBox_jpegOptions, groupBox_pngOptions, groupBox_tiffOptions, groupBox_webpOptions})
        optionColumn->addWidget(box);
    auto *policyColumn = new QVBoxLayout;
    // The list type is spelled out because the pointers are of different classes, and the compiler
    // could not deduce a common element type from the braces.
    for (QWidget *w : std::initializer_list<QWidget *>{comboBox_overwrite, checkBox_keep_original_date,
                                                       checkBox_embed_tiption, checkBox_delete_original})
        policyColumn->addWidget(w);
    auto *row3 = new QHBoxLayout;
    row3->addLayout(optionColumn, 3);
    row3->addLayout(policyColumn, 2);

    column->addLayout(row1, 1);
    column->addLayout(row2, 1);
    column->addLayout(row3, 4);
}

void ConvertDlg::build_button_row()
{
    groupBox_buttons = plainBox(this);
    auto *row = new QHBoxLayout(groupBox_buttons);
    pushButton_resetSaveOptions = new QPushButton(tr("Reset"), groupBox_buttons);
    pushButton_preview = new QPushButton(tr("Preview"), groupBox_buttons);
    pushButton_conversion = new QPushButton(tr("Conversion"), groupBox_buttons);
    buttonBox_cancel = new QDialogButtonBox(groupBox_buttons);
    // The reject role makes the button box emit rejected, which the constructor connects to
    // reject(), so Cancel obeys the same check as Escape.
    buttonBox_cancel->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    row->addWidget(pushButton_resetSaveOptions);
    row->addStretch();
    row->addWidget(pushButton_preview);
    row->addWidget(pushButton_conversion);
    row->addWidget(buttonBox_cancel);
}

// Creates the preview window and puts the previous and next buttons into its tool row. The widgets
// start without a parent and get one from the layout they are put in.
void ConvertDlg::build_previewDlg()
{
    previewDlg = new PreviewDlg(this);
    pushButton_prevFile = new QPushButton(QIcon(QStringLiteral(":/icons/arrow_prev22.png")), QString());
    pushButton_nextFile = new QPushButton(QIcon(QStringLiteral(":/icons/arrow_next22.png")), QString());
    auto *box = new QGroupBox;
    auto *row = new QHBoxLayout(box);
    row->addWidget(pushButton_prevFile);
    row->addWidget(pushButton_nextFile);
    // The spacing takes place 3, so the buttons go in at 4, right behind it. If the tool row has
    // another kind of layout the cast gives null, and the box is handed to the compare widget so
    // that it still has an owner.
    if (auto *bar = qobject_cast<QHBoxLayout *>(previewDlg->compareTwo->toolRow->layout())) {
        bar->insertSpacing(3, 30);
        bar->insertWidget(4, box);
    } else {
        box->setParent(previewDlg->compareTwo);
    }
}

QString ConvertDlg::currentDir() const
{
    // Empty when there is no manager, which leaves the output folder field blank as well.
    return lji_manager ? lji_manager->shown_folder() : QString();
}

void ConvertDlg::setItems(const QStringList &names)
{
    fileTreeWidget->setItems(names);
    // Called by hand because Qt drops the selection on a model reset without emitting
    // selectionChanged, so the connection alone could leave the dialog showing an old selection.
    treeSelectionChanged();
}

void ConvertDlg::add()
{
    const QStringList paths = fileTreeWidget->choose_new_files();
    // The list is empty when no file was chosen, and the tree is then left as it is.
    if (!paths.isEmpty())
        fileTreeWidget->add_items(paths);
}

void ConvertDlg::remove()
{
    fileTreeWidget->remove_selected();
    treeSelectionChanged();
}

void ConvertDlg::set_out_dir()
{
    // While the box is unticked the field follows the shown folder, and a folder typed or picked
    // before is overwritten. Ticking it keeps the text and opens it for editing.
    const bool on = checkBox_outDir->isChecked();
    if (!on)
        lineEdit_outDir->setText(currentDir());
    lineEdit_outDir->setEnabled(on);
    pushButton_outDir->setEnabled(on);
}

void ConvertDlg::browse_out_dir()
{
    // Starts in the shown folder, not in the one written in the field. Cancelling returns an empty
    // string, which leaves the field unchanged.
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Choose Output Folder."), currentDir(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!dir.isEmpty())
        lineEdit_outDir->setText(dir);
}

QString ConvertDlg::outputType() const
{
    // Reads the entry's data, such as jpg or pdf, not its translated text. With no current entry
    // the result is an empty string.
    return fileTypeCombo->currentData().toString();
}

void ConvertDlg::fileTypeCombo_indexChanged()
{
    const QString type = outputType();
    if (type.isEmpty())
        return;
    outputcombos::showOptionsFor(type, comboBox_imageFormat, groupBox_jpegOptions, groupBox_pngOptions,
                                 groupBox_tiffOptions, groupBox_webpOptions);
    // The preview writes picture files only.
    pushButton_preview->setEnabled(type != QLatin1String("pdf"));
}

void ConvertDlg::setInputsEnabled(bool on)
{
    // qAsConst keeps the range loop from detaching, and so copying, a shared Qt container.
    for (QWidget *w : qAsConst(inputs))
        w->setEnabled(on);
    // Enabling the whole list is too generous for controls that depend on others. The folder field
    // and its button are corrected from their tick box, Remove from the selection and Preview from
    // the file type, so this has to follow the loop.
    if (on) {
        set_out_dir();
        pushButton_remove->setEnabled(!fileTreeWidget->selectedItems().isEmpty());
        pushButton_preview->setEnabled(outputType() != QLatin1String("pdf"));
    }
}

void ConvertDlg::reject()
{
    // Cancel and Escape wait for a run to end.
    if (running)
        return;
    // The base class hides the dialog and sets the Rejected result.
    QDialog::reject();
}
