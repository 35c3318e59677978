/*
 * Asks what to do when a pasted item meets an existing one of the same name, with one dialog for
 * folders and one for files on a shared base. The base constructor makes the answer buttons and
 * connects them; the derived constructors fill the grid with both items, a name field and the
 * check box for the rest of the paste. An answer goes into `result_code` and a typed name into the
 * caller's string, after which the dialog closes. The file dialog also decodes both pictures and
 * shows them side by side through a small painting widget. Nothing here copies, renames or deletes
 * a file.
 */
#include "fileops/overwritedlg.h"

#include "fileops/pastenames.h"
#include "imageformats/decodecheck.h"
#include "platform/fileparts.h"
#include "store/lji_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDesktopWidget>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Month and day names follow the default locale; in English, 5 March 2024 reads "Mar 5 Tue 2024".
QString dateText(const QFileInfo &info)
{
    return QLocale().toString(info.lastModified(), QStringLiteral("MMM d ddd yyyy"));
}

} // namespace

// Creates neither `checkBox_applyToRest` nor `lineEdit_newName`, though the click handlers use
// them; a derived constructor must create both before the dialog is shown. It must also place
// `buttonBox` and `label_refused` in the grid.
OverwriteDlg::OverwriteDlg(const QString &src, const QString &dst, Lji_manager *lji_manager,
                           QString *new_name, QWidget *parent)
    : QDialog(parent), new_name_ptr(new_name), lji_manager_ptr(lji_manager)
{
    label_picture = new QLabel(this);
    src_fileInfo = new QFileInfo(src);
    dst_fileInfo = new QFileInfo(dst);
    // A child from the start, so that its default button is the dialog's.
    buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel, this);
    QPushButton *renameButton = buttonBox->addButton(tr("&Rename"), QDialogButtonBox::ActionRole);
    // Return keeps what is there: No is the default, and no other button takes that over when it
    // has the focus.
    for (QAbstractButton *button : buttonBox->buttons())
        static_cast<QPushButton *>(button)->setAutoDefault(false);
    buttonBox->button(QDialogButtonBox::No)->setDefault(true);
    gridLayout = new QGridLayout(this);
    setLayout(gridLayout);
    setWindowTitle(tr("Do you want to overwrite?"));
    // Stays hidden until `rename_clicked` turns down a name.
    label_refused = new QLabel(this);
    label_refused->hide();

    connect(buttonBox->button(QDialogButtonBox::Yes), &QPushButton::clicked, this,
            &OverwriteDlg::yes_clicked);
    connect(buttonBox->button(QDialogButtonBox::No), &QPushButton::clicked, this, &OverwriteDlg::no_clicked);
    connect(buttonBox->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            &OverwriteDlg::cancel_clicked);
    // Escape ends in reject() without a click on any button; this route makes it count as Cancel
    // as well. There is no loop, because `cancel_clicked` closes with accept().
    connect(this, &QDialog::rejected, this, &OverwriteDlg::cancel_clicked);
    connect(renameButton, &QPushButton::clicked, this, &OverwriteDlg::rename_clicked);
}

// The two QFileInfo objects have no Qt parent, so nothing else frees them. Deleting the button box
// here is compatible with its parent: a deleted child takes itself off the parent's list.
OverwriteDlg::~OverwriteDlg()
{
    delete src_fileInfo;
    delete dst_fileInfo;
    delete buttonBox;
}

// Without a manager the tooltip is just the full path.
QString OverwriteDlg::tooltip_of(const QFileInfo &info) const
{
    return lji_manager_ptr ? lji_manager_ptr->make_tooltip_html(info.absolutePath(), info.fileName())
                           : info.absoluteFilePath();
}

// Like the other answers this ends in accept(), so the dialog's own return code does not tell them
// apart; `result_code` does.
void OverwriteDlg::yes_clicked()
{
    result_code = checkBox_applyToRest->isChecked() ? OverwriteAll : Overwrite;
    accept();
}

void OverwriteDlg::no_clicked()
{
    result_code = checkBox_applyToRest->isChecked() ? SkipAll : Skip;
    accept();
}

void OverwriteDlg::rename_clicked()
{
    // With the box ticked the typed name is neither checked nor handed over, since one name cannot
    // serve several items.
    if (checkBox_applyToRest->isChecked()) {
        result_code = RenameAll;
        accept();
        return;
    }
    // A typed name stays inside the target folder: no separators, no "." or "..".
    const QString name = pastenames::cleanTypedName(lineEdit_newName->text());
    // A refused name leaves the dialog open with `result_code` and the caller's string untouched,
    // so the user can correct it or choose another answer.
    if (!pastenames::isAcceptableName(name)) {
        label_refused->setText(tr("Please type a valid new name."));
        label_refused->show();
        lineEdit_newName->setFocus();
        return;
    }
    // Shows the cleaned name, which is exactly what the caller receives.
    lineEdit_newName->setText(name);
    if (new_name_ptr)
        *new_name_ptr = name;
    result_code = Rename;
    accept();
}

void OverwriteDlg::cancel_clicked()
{
    result_code = Cancel;
    accept();
}

OverwriteDirDlg::OverwriteDirDlg(const QString &src, const QString &dst, Lji_manager *lji_manager,
                                 QString *new_name, QWidget *parent)
    : OverwriteDlg(src, dst, lji_manager, new_name, parent), src_dirdn(src), dst_dirdn(dst)
{
    const QIcon arrow = style()->standardIcon(QStyle::SP_ArrowRight);
    label_picture->setPixmap(arrow.pixmap(40, 40));
    // The arrow takes columns 50 to 59, between the source button in 0 to 44 and the target button
    // in 60 to 104.
    gridLayout->addWidget(label_picture, 0, 50, 15, 10);

    const QIcon folder =
        QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirIcon));
    auto makeButton = [&](const QFileInfo &info) {
        auto *button = new QPushButton(this);
        button->setIcon(folder);
        button->setIconSize(QSize(100, 100));
        button->setFixedHeight(100);
        button->setToolTip(tooltip_of(info));
        // Focused, it must not take Return from the keeping answer.
        button->setAutoDefault(false);
        return button;
    };
    QPushButton *srcButton = makeButton(*src_fileInfo);
    QPushButton *dstButton = makeButton(*dst_fileInfo);
    gridLayout->addWidget(srcButton, 0, 0, 15, 45);
    gridLayout->addWidget(dstButton, 0, 60, 15, 45);
    connect(srcButton, &QPushButton::clicked, this, &OverwriteDirDlg::src_buttonClicked);
    connect(dstButton, &QPushButton::clicked, this, &OverwriteDirDlg::dst_buttonClicked);

    const QString parent_dir = dst_fileInfo->absolutePath();
    // A path ending in a slash would give an empty name here, so `dst` has to come without one.
    const QString base = dst_fileInfo->fileName();
    lineEdit_newName = new QLineEdit(this);
    // Candidates are tested in the folder that holds the target, so the suggestion was free when
    // the dialog opened.
    lineEdit_newName->setText(pastenames::firstFree(
        [&](int n) { return pastenames::numberedDirName(base, n); },
        [&](const QString &c) { return QFileInfo::exists(parent_dir + QLatin1Char('/') + c); }));
    lineEdit_newName->selectAll();
    checkBox_applyToRest = new QCheckBox(tr("Apply To the Rest"), this);
    gridLayout->addWidget(lineEdit_newName, 21, 49, 1, 25);
    gridLayout->addWidget(checkBox_applyToRest, 21, 24, 1, 20);
    gridLayout->addWidget(buttonBox, 20, 24, 1, 50);
    gridLayout->addWidget(label_refused, 22, 24, 1, 50);

    auto makeLabel = [&](const QString &word, const QFileInfo &info) {
        auto *label =
            new QLabel(word + QStringLiteral(": %1\n%2").arg(info.fileName(), dateText(info)), this);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    // These labels lie in rows 12 and 13, within the rows 0 to 14 of the buttons; created later,
    // they are drawn on top of them.
    gridLayout->addWidget(makeLabel(tr("From"), *src_fileInfo), 12, 0, 2, 50);
    gridLayout->addWidget(makeLabel(tr("To"), *dst_fileInfo), 12, 55, 2, 50);
    resize(500, 300);
}

// Lets the user look into a folder only: the outcome of exec() is dropped, so nothing picked there
// affects the answer.
void OverwriteDirDlg::browse(const QString &caption, const QString &dir)
{
    QFileDialog dialog(this, caption, dir);
    // The widgets hidden below are children of Qt's own dialog; a native one would not have them
    // to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Filters such as *.jpg and *.png become "All Image files (*.jpg *.png)"; with an empty list,
    // all files are listed.
    if (!name_filters.isEmpty())
        dialog.setNameFilter(tr("All Image files") + QStringLiteral(" (%1)").arg(name_filters.join(' ')));
    for (const char *name : {"fileNameEdit", "fileNameLabel", "buttonBox"})
        if (QWidget *child = dialog.findChild<QWidget *>(QLatin1String(name)))
            child->hide();
    dialog.exec();
}

void OverwriteDirDlg::src_buttonClicked()
{
    browse(tr("Source Folder"), src_dirdn);
}

void OverwriteDirDlg::dst_buttonClicked()
{
    browse(tr("Target Folder"), dst_dirdn);
}

OverwritePicture::OverwritePicture(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(64, 64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void OverwritePicture::setImage(const QImage &image)
{
    shown = image;
    update();
}

// Centres the picture. In a 400 by 300 widget, an 800 by 400 picture shrinks to 400 by 200 and is
// drawn at (0, 50), while a 100 by 100 one keeps its size at (150, 100).
void OverwritePicture::paintEvent(QPaintEvent *)
{
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = shown.size();
    // Never enlarged, only shrunk to fit.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                       size.height());
    painter.drawImage(target, shown);
}

OverwriteFileDlg::OverwriteFileDlg(const QString &src, const QString &dst, Lji_manager *lji_manager,
                                   QString *new_name, QWidget *parent)
    : OverwriteDlg(src, dst, lji_manager, new_name, parent)
{
    const QRect screen = QApplication::desktop()->screenGeometry(this);
    setMinimumSize(int(screen.width() * 0.8), int(screen.height() * 0.8));

    imageReader = new QImageReader;
    // Both sides must be loaded before the loop below, which reads `image` and, through
    // `make_info_box`, `image_size`.
    load_image(0, src);
    load_image(1, dst);

    auto *sides = new QWidget(this);
    auto *row = new QHBoxLayout(sides);
    for (int side = 0; side < 2; ++side) {
        auto *column = new QVBoxLayout;
        pictures[side] = new OverwritePicture(sides);
        pictures[side]->setImage(image[side]);
        pictures[side]->setToolTip(tooltip_of(side == 0 ? *src_fileInfo : *dst_fileInfo));
        column->addWidget(pictures[side], 1);
        groupBox_info[side] = make_info_box(side, side == 0 ? *src_fileInfo : *dst_fileInfo);
        column->addWidget(groupBox_info[side]);
        row->addLayout(column, 1);
        if (side == 0) {
            label_picture->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(40, 40));
            row->addWidget(label_picture);
        }
    }

    const QString folder = dst_fileInfo->absolutePath();
    const QString name = dst_fileInfo->fileName();
    lineEdit_newName = new QLineEdit(this);
    const QString suggestion = pastenames::firstFree(
        [&](int n) { return pastenames::numberedFileName(name, n); },
        [&](const QString &c) { return QFileInfo::exists(folder + QLatin1Char('/') + c); });
    lineEdit_newName->setText(suggestion);
    // Selects just the part before the first dot, so typing replaces that and keeps the extension.
    lineEdit_newName->setSelection(0, fileparts::beforeFirstDot(suggestion).size());
    checkBox_applyToRest = new QCheckBox(tr("Apply To the Rest"), this);

    gridLayout->addWidget(sides, 0, 0, 15, 100);
    gridLayout->addWidget(buttonBox, 20, 15, 1, 50);
    gridLayout->addWidget(checkBox_applyToRest, 21, 35, 1, 15);
    gridLayout->addWidget(lineEdit_newName, 21, 50, 1, 20);
    gridLayout->addWidget(label_refused, 22, 15, 1, 50);
}

OverwriteFileDlg::~OverwriteFileDlg()
{
    delete imageReader;
}

// Fills `image` and `image_size` for one side, 0 being the source and 1 the target. Both calls
// share one reader, which setFileName points at the next file.
void OverwriteFileDlg::load_image(int side, const QString &path)
{
    const JpgInfo record = lji_manager_ptr ? lji_manager_ptr->get_jpginfo_by_path(path)
                                           : JpgInfo::newEntry(QFileInfo(path).fileName(), false);
    imageReader->setFileName(path);
    // Asked of the reader before decoding, so the dimensions can be known even if the decoding
    // fails.
    QSize size = imageReader->size();
    // A quarter turn swaps the sides: at 90 degrees 4000 by 3000 is shown as 3000 by 4000, while
    // at 180 the remainder is 0 and the size stays.
    if (record.rotation % 180 != 0)
        size.transpose();
    QImage picture = decodecheck::read(*imageReader);
    if (!picture.isNull())
        picture = picture.transformed(viewTransform(record), Qt::FastTransformation);
    image[side] = picture;
    // An unknown size is stored as -1 by -1, and the info box prints it that way.
    image_size[side] = size.isValid() ? size : QSize(-1, -1);
}

QGroupBox *OverwriteFileDlg::make_info_box(int side, const QFileInfo &info)
{
    auto *box = new QGroupBox(this);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The file size is divided as a whole number, so 1500 bytes read "1Kb" and anything under 1024
    // reads "0Kb".
    const QStringList lines{(side == 0 ? tr("From") : tr("To")) + QStringLiteral(": ") + info.fileName(),
                            QString::number(image_size[side].width()) + QStringLiteral(" X ") +
                                QString::number(image_size[side].height()),
                            QString::number(info.size() / 1024) + QStringLiteral("Kb"), dateText(info)};
    auto *label = new QLabel(lines.join(QLatin1Char('\n')), box);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return box;
}
