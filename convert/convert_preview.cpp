// The conversion preview: one listed picture converted as a run would, into a private temporary
// file, read back and shown beside its source.

#include "convert/convertdlg.h"
#include "imageformats/decodecheck.h"
#include "platform/fileparts.h"
#include "platform/leftovers.h"

#include "convert/convertengine.h"
#include "convert/imagecomposer.h"
#include "convert/previewdlg.h"
#include "platform/logging.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"
#include "widgets/filetreewidgetitem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

QString ConvertDlg::previewFolder()
{
    return leftovers::sessionFolder(QStringLiteral("convert-preview"));
}

// Joins the path and name columns of the current row. The result is empty when there is no current
// row, and callers test for that.
QString ConvertDlg::currentRowPath() const
{
    const QTreeWidgetItem *row = fileTreeWidget->currentItem();
    if (!row)
        return QString();
    return row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') + row->text(FileTreeWidget::NameColumn);
}

void ConvertDlg::treeSelectionChanged()
{
    qCDebug(lcConvert) << "treeSelectionChanged()";
    if (label_thumb) {
        label_thumb->setPixmap(
            fileTreeWidget->get_currentItem_thumb(thumbSize ? *thumbSize : QSize(100, 100)));
        const QString path = currentRowPath();
        const QFileInfo info(path);
        label_thumb->setToolTip(path.isEmpty() || !lji_manager
                                    ? QString()
                                    : lji_manager->make_tooltip_html(info.absolutePath(), info.fileName()));
    }
    // Stays disabled during a run even with rows selected, so the list cannot be shortened from
    // this button meanwhile.
    pushButton_remove->setEnabled(!running && !fileTreeWidget->selectedItems().isEmpty());
}

void ConvertDlg::preview_convert()
{
    qCDebug(lcConvert) << "preview_convert()";
    if (watermark_missing()) {
        QMessageBox::warning(this, tr("Failed"),
                             tr("Choose a watermark picture first, or uncheck Watermark."), QMessageBox::Ok);
        return;
    }
    // itemBelow() and itemAbove() step over visible rows only, so a collapsed folder would hide
    // its pictures from the search here and from next() and previous().
    fileTreeWidget->expandAll();
    QTreeWidgetItem *current = fileTreeWidget->currentItem();
    // With a folder current, the search starts at the top of the tree, not at that folder, and
    // stops at the first row that is not a folder.
    if (current && current->text(FileTreeWidget::TypeColumn) == FileTreeWidgetItem::FolderType) {
        QTreeWidgetItem *row = fileTreeWidget->topLevelItem(0);
        while (row) {
            fileTreeWidget->setCurrentItem(row);
            if (row->text(FileTreeWidget::TypeColumn) != FileTreeWidgetItem::FolderType)
                break;
            row = fileTreeWidget->itemBelow(row);
        }
    }
    // The row may name a file that has been deleted since it was listed.
    const QString path = currentRowPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    show_preview(path);
    // Fitted after both images are set, and before exec(), which blocks until the dialog closes.
    previewDlg->compareTwo->zoomFit();
    previewDlg->exec();
}

// Moves the tree's current row down to the next picture and shows it. With the rows a.jpg, folder
// B, b.jpg, a call on a.jpg passes over B and shows b.jpg.
void ConvertDlg::next()
{
    for (;;) {
        QTreeWidgetItem *current = fileTreeWidget->currentItem();
        QTreeWidgetItem *below = current ? fileTreeWidget->itemBelow(current) : nullptr;
        // At the end of the list the pair on display stays as it is.
        if (!below)
            return;
        fileTreeWidget->setCurrentItem(below);
        if (below->text(FileTreeWidget::TypeColumn) != FileTreeWidgetItem::FolderType)
            break;
    }
    const QString path = currentRowPath();
    qCDebug(lcConvert) << "next(): " << path;
    show_preview(path);
    previewDlg->compareTwo->zoomFit();
}

// Mirrors next() upwards, passing over folder rows; above the first picture the display does not
// change.
void ConvertDlg::previous()
{
    for (;;) {
        QTreeWidgetItem *current = fileTreeWidget->currentItem();
        QTreeWidgetItem *above = current ? fileTreeWidget->itemAbove(current) : nullptr;
        if (!above)
            return;
        fileTreeWidget->setCurrentItem(above);
        if (above->text(FileTreeWidget::TypeColumn) != FileTreeWidgetItem::FolderType)
            break;
    }
    const QString path = currentRowPath();
    qCDebug(lcConvert) << "previous(): " << path;
    show_preview(path);
    previewDlg->compareTwo->zoomFit();
}

// Side 0 gets the source and side 1 the converted result. The conversion loads the source again
// for itself, so its transforms do not touch the left image.
void ConvertDlg::show_preview(const QString &dirfn_src)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QFileInfo info(dirfn_src);
    // exists() follows links and is false for one whose target is gone; such a link is still let
    // through to the loader.
    if (!info.exists() && !info.isSymLink()) {
        // Override cursors stack, so each way out must restore the one set above.
        QApplication::restoreOverrideCursor();
        return;
    }
    const JpgInfo record = storedRecordOf(dirfn_src);
    QSize stored;
    QString error;
    const QImage left = convertengine::loadPicture(dirfn_src, record, &stored, nullptr, &error);
    const QImage right = convert_for_preview(dirfn_src);
    previewDlg->compareTwo->setImage(left, 0);
    previewDlg->compareTwo->setImage(right, 1);
    QApplication::restoreOverrideCursor();
}

// Applies the transforms, encodes the result, writes it to the session folder and decodes that
// file again. The picture shown therefore includes the losses of the chosen format, and the size
// shown is that of a real file. A null image is returned when there is no suffix, no folder, or
// PDF is the output.
QImage ConvertDlg::convert_for_preview(const QString &dirfn_src)
{
    const convertengine::WriteOptions options = writeOptions();
    const QString folder = previewFolder();
    const QFileInfo info(dirfn_src);
    if (options.suffix.isEmpty() || options.suffix == QLatin1String("pdf") || folder.isEmpty())
        return QImage();
    const QString tmpPath = folder + QLatin1Char('/') + fileparts::beforeFirstDot(info.fileName()) +
                            QLatin1Char('.') + options.suffix;
    // Nothing stale is shown when this write fails.
    QFile::remove(tmpPath);

    const JpgInfo record = storedRecordOf(dirfn_src);
    QSize stored;
    QString error;
    QImage image = convertengine::loadPicture(dirfn_src, record, &stored, nullptr, &error);
    // Needs the size that loadPicture() has just filled in, so it must follow the load. The record
    // then goes through the transforms together with the image.
    JpgInfo out = ImageComposer::transform_tiptions(record, stored.width(), stored.height(), 1.0f);

    previewDlg->label_source->setText(tr("Source Image") +
                                      QStringLiteral(": %1       ").arg(info.fileName()) + tr("File Size") +
                                      QStringLiteral(": %1 KB     ").arg(info.size() / 1024) +
                                      QStringLiteral("%1 x %2     ").arg(image.width()).arg(image.height()));
    // Cleared so that whatever is found in the label after the transforms was put there during
    // this conversion.
    previewDlg->label_result->clear();

    // A message left from an earlier conversion would end the loop after its first transform and
    // suppress the output.
    transform_error.clear();
    for (const Transform transform : checkedTransforms()) {
        applyTransform(transform, image, out, dirfn_src);
        if (!transform_error.isEmpty())
            break;
    }
    // Stays empty after a failed transform or with a null image, and then no file is written.
    QByteArray bytes;
    if (transform_error.isEmpty() && !image.isNull()) {
        embed_for_output(image, out);
        bytes = convertengine::encodeImage(image, {}, options, &error);
    }
    if (!bytes.isEmpty()) {
        QFile file(tmpPath);
        // A short write counts as a failure too, and the partial file is removed so that it is not
        // decoded below. It is closed first because Windows does not delete an open file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            file.close();
            QFile::remove(tmpPath);
        }
    }
    const QString left = previewDlg->label_result->text();
    const QString name = QFileInfo(tmpPath).fileName();
    const QString why = transform_error.isEmpty() ? QString() : transform_error + QStringLiteral("     ");
    // A missing file has size 0 and shows as 0 KB. The division drops the remainder, so 2047 bytes
    // show as 1 KB.
    previewDlg->label_result->setText(
        tr("Image to save") + QStringLiteral(": %1      ").arg(name) + tr("File Size") +
        QStringLiteral(": %1 KB     ").arg(QFileInfo(tmpPath).size() / 1024) + why + left);
    previewDlg->setWindowTitle(name);
    QImageReader reader(tmpPath);
    return decodecheck::read(reader);
}
