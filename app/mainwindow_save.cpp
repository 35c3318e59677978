// Save as: the viewer's picture or an edited one, written in the chosen format with its options,
// captions, Exif segment and date. A save never costs the file the user had: the new file is encoded
// in memory and replaces the old one only when it is complete.

#include "app/mainwindow.h"

#include "browse/thumbnailwriter.h"
#include "browse/treemodel.h"
#include "metadata/exifsegment.h"
#include "metadata/filetime.h"
#include "platform/failurebox.h"
#include "platform/folderwatcher.h"
#include "platform/leftovers.h"
#include "platform/logging.h"
#include "platform/savefile.h"
#include "saveas/saveasdialog.h"
#include "saveas/saveoptiondlg.h"
#include "store/folderlist.h"
#include "store/list_jpginfo_model.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/paging.h"
#include "viewer/viewermanager.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>

#include <optional>

namespace {

// One page of the picture's size at 72/96 points per pixel, the picture fitted into it.
bool pdfBytes(const QImage &image, QByteArray *bytes, QString *error)
{
    QTemporaryDir dir(leftovers::privateTemplate());
    if (!dir.isValid()) {
        *error = dir.errorString();
        return false;
    }
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QSizeF(image.width() * 72.0 / 96.0, image.height() * 72.0 / 96.0),
                                      QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter;
        if (!painter.begin(&printer)) {
            *error = QObject::tr("The PDF could not be started.");
            return false;
        }
        const QRect viewport = painter.viewport();
        QSize size = image.size();
        size.scale(viewport.size(), Qt::KeepAspectRatio);
        painter.setViewport(viewport.x(), viewport.y(), size.width(), size.height());
        painter.setWindow(image.rect());
        painter.drawImage(0, 0, image);
        if (!painter.end()) {
            *error = QObject::tr("The PDF could not be completed.");
            return false;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    return !bytes->isEmpty();
}

// What a save takes from the source file before anything is written: its stored size and the
// text fields a JPEG written from it keeps.
struct SourceFacts
{
    QSize size;
    QList<QPair<QString, QString>> texts;
};

SourceFacts readSourceFacts(const QString &dirfn_src)
{
    SourceFacts facts;
    QImageReader reader(dirfn_src);
    facts.size = reader.size();
    for (const QString &key : reader.textKeys())
        facts.texts.append({key, reader.text(key)});
    reader.setFileName(QString());
    return facts;
}

// A JPEG written from the viewer or the editor carries the source's Exif segment, fitted to the
// pixels written: turned by the record, or edited.
void prepareExifCarry(SaveOptionDlg *options, SaveAsDialog::FromMode mode, const QString &dirfn_src,
                      const JpgInfo &src_record)
{
    options->exif_source = saveorigin::fromAFile(mode) ? dirfn_src : QString();
    options->exif_turned = !src_record.isUntouched();
    options->exif_changed = mode == SaveAsDialog::FromMode::EditWindow || options->exif_turned;
}

// The encoded file and the size of the picture in it.
struct Encoded
{
    QByteArray bytes;
    QSize written;
};

// The preview already holds the picture encoded with the chosen options and captions.
bool previewBytes(const QString &preview, const SaveOptionDlg *options, Encoded *encoded, QString *reason)
{
    QFile file(preview);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return false;
    }
    encoded->bytes = file.readAll();
    encoded->written = options->image1.size();
    return true;
}

// The picture prepared with the options and the record's captions, encoded as `format` (a JPEG
// with the given text fields).
bool encodePicture(QImage picture, SaveOptionDlg *options, JpgInfo &out, float ratio, const QString &format,
                   const QList<QPair<QString, QString>> &texts, Encoded *encoded, QString *reason)
{
    if (picture.isNull()) {
        *reason = MainWindow::tr("The picture could not be read.");
        return false;
    }
    picture = options->prepare_image(picture, out, ratio);
    encoded->written = picture.size();
    if (format.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return pdfBytes(picture, &encoded->bytes, reason);
    QBuffer buffer(&encoded->bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLatin1());
    options->apply_writer_options(writer, format);
    for (const auto &text : texts)
        picture.setText(text.first, text.second);
    if (!writer.write(picture)) {
        *reason = writer.errorString();
        return false;
    }
    return true;
}

// Taken before anything is written, since the source may be the target.
void carryExif(SaveOptionDlg *options, Encoded *encoded, const QString &dirfn_dst)
{
    QByteArray exif;
    char exif_length[2] = {0, 0};
    if (!options->carried_exif(encoded->written, &exif, exif_length))
        return;
    QByteArray with_exif;
    if (exifsegment::replace(encoded->bytes, exif, exif_length, &with_exif))
        encoded->bytes = with_exif;
    else
        qCDebug(lcApp) << "Exif segment not carried into" << dirfn_dst;
}

// Written whole or not at all, then read back.
bool writeChecked(const QString &dirfn_dst, const QByteArray &bytes, const QString &format, bool isPdf,
                  QString *reason)
{
    if (!platform::saveFile(dirfn_dst, bytes, reason))
        return false;
    const bool verified = QFileInfo(dirfn_dst).size() == bytes.size() &&
                          (isPdf || QImageReader(dirfn_dst, format.toLatin1()).canRead());
    if (!verified)
        *reason = MainWindow::tr("The written file could not be read back.");
    return verified;
}

} // namespace

SaveAsDialog *MainWindow::get_saveAsDialog()
{
    if (!saveOptionDlg)
        saveOptionDlg = new SaveOptionDlg(lji_manager_ptr, current_viewer, this);
    if (!saveAsDialog) {
        saveAsDialog = new SaveAsDialog(saveOptionDlg, lji_manager_ptr, browsing, this);
        saveAsDialog->folderWatcher = folderWatcher;
        connect(saveAsDialog, &SaveAsDialog::entries_changed, this, &MainWindow::saveAs_entries_changed);
    }
    embed_saveAs_notice();
    return saveAsDialog;
}

void MainWindow::saveAs()
{
    if (!current_viewer || current_viewer->isEmpty())
        return;
    SaveAsDialog *dialog = get_saveAsDialog();
    saveOptionDlg->set_dirfn(current_viewer->get_current_dirfn());
    dialog->fromMode = SaveAsDialog::FromMode::Viewer;
    FromEditorMode(JpgInfo(), current_viewer->get_current_dirfn());
}

void MainWindow::saveAs(QImage &image_edited, JpgInfo jpginfo_edited)
{
    save_edited(image_edited, jpginfo_edited,
                current_viewer ? current_viewer->get_current_dirfn() : QString());
}

void MainWindow::save_edited(QImage &image_edited, const JpgInfo &jpginfo_edited, const QString &dirfn_src)
{
    SaveAsDialog *dialog = get_saveAsDialog();
    const bool viewerEmpty = !current_viewer || current_viewer->isEmpty();
    if (dialog->fromMode == SaveAsDialog::FromMode::Viewer && viewerEmpty)
        return;
    saveOptionDlg->set_image(dirfn_src, image_edited);
    FromEditorMode(jpginfo_edited, dirfn_src);
}

void MainWindow::put_saved_record(const JpgInfo &record, bool *added, int *row)
{
    QList<JpgInfo> &list = *list_jpginfo();
    const int split = folderlist::folderBlockEnd(list);
    int insertAt = 0;
    const int found = record.isFolder()
                          ? folderlist::search(list, record.filename, 0, split - 1, &insertAt)
                          : folderlist::search(list, record.filename, split, list.size() - 1, &insertAt);
    *added = found < 0;
    if (found >= 0) {
        list[found] = record;
        *row = found;
        emit listModel->dataChanged(listModel->index(found, 0),
                                    listModel->index(found, listModel->columnCount() - 1));
        return;
    }
    list.insert(insertAt, record);
    *row = insertAt;
    // The new row is announced where it lies in the list, so the views stay in step with it.
    listModel->insertRows(insertAt, 1);
}

void MainWindow::saveAs_entries_changed(const QString &dir)
{
    // What the watcher would have reloaded, brought in step without a reload: the selection stays.
    if (!folderWatcher->folders().contains(dir))
        return;
    treeModel->refresh(treeModel->index(dir));
    if (dir != current_dir())
        return;
    // Only the names are taken from the disk: the records in memory may hold changes that could
    // not be saved yet, and a reread of the information file would lose them.
    QStringList dirs, files;
    if (!lji_manager_ptr->list_folder(current_dir(), &dirs, &files))
        return;
    const QSet<QString> dirSet(dirs.begin(), dirs.end());
    const QSet<QString> fileSet(files.begin(), files.end());
    QSet<QString> listedDirs, listedFiles;
    QList<int> gone;
    for (int row = 0; row < list_jpginfo()->size(); ++row) {
        const JpgInfo &record = list_jpginfo()->at(row);
        const bool folder = record.isFolder();
        if (!(folder ? dirSet : fileSet).contains(record.filename))
            gone.append(row);
        (folder ? listedDirs : listedFiles).insert(record.filename);
    }
    if (!gone.isEmpty())
        remove_source_rows(gone);
    bool added = false;
    int row = -1;
    for (const QString &name : qAsConst(dirs))
        if (!listedDirs.contains(name))
            put_saved_record(JpgInfo::newEntry(name, true), &added, &row);
    for (const QString &name : qAsConst(files))
        if (!listedFiles.contains(name))
            put_saved_record(JpgInfo::newEntry(name, false), &added, &row);
    refind_viewer_rows();
}

void MainWindow::FromEditorMode(JpgInfo jpginfo, const QString &dirfn_src)
{
    SaveAsDialog *dialog = get_saveAsDialog();
    SaveOptionDlg *options = saveOptionDlg;
    const SaveAsDialog::FromMode mode = dialog->fromMode;
    const bool fromAFile = saveorigin::fromAFile(mode);
    const QString last_modified_src = file_lastModified_text(dirfn_src);
    const SourceFacts src = readSourceFacts(dirfn_src);
    const JpgInfo src_record =
        lji_manager_ptr && !dirfn_src.isEmpty() ? lji_manager_ptr->get_jpginfo_by_path(dirfn_src) : JpgInfo();
    JpgInfo out;
    if (mode == SaveAsDialog::FromMode::Viewer) {
        out = SaveOptionDlg::transform_tiptions(src_record, src.size.width(), src.size.height(), 1.0f);
    } else {
        out = jpginfo;
        options->jpginfo = jpginfo;
    }
    options->imageViewer_ptr = current_viewer;
    prepareExifCarry(options, mode, dirfn_src, src_record);

    dialog->favorites = list_favorites;
    dialog->prepare(dirfn_src);
    if (!fromAFile)
        dialog->show_checkBox_keep_last_embed_tiption(false);
    int result = QDialog::Rejected;
    {
        const CursorPause pause;
        result = dialog->exec();
    }
    if (result != QDialog::Accepted) {
        options->clear_images();
        return;
    }
    // Taken after the dialog: its own folder commands may have moved the rows. The viewers come
    // back by name, as the saved file may take a row before theirs.
    const int min_row = get_min_row_of_viewers();
    const QString first_shown = viewerManager->name_of_row(min_row);

    const QString format = dialog->get_format();
    const QString dirfn_dst = dialog->get_dirfn_to_save();
    const QFileInfo dst_info(dirfn_dst);
    out.filename = dst_info.fileName();
    const bool isJpeg = format == QLatin1String("jpg") || format == QLatin1String("jpeg");
    const bool isPdf = format.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;

    Encoded encoded;
    QString reason;
    const QString preview = isPdf ? QString() : options->preview_file_for(format);
    bool ok = false;
    if (!preview.isEmpty()) {
        ok = previewBytes(preview, options, &encoded, &reason);
    } else {
        const QImage picture =
            mode == SaveAsDialog::FromMode::Viewer ? get_transformed_image(dirfn_src) : options->image0;
        const float ratio = current_viewer ? current_viewer->get_ratio_to_original() : 1.0f;
        const bool keepTexts = isJpeg && fromAFile;
        ok = encodePicture(picture, options, out, ratio, format,
                           keepTexts ? src.texts : QList<QPair<QString, QString>>(), &encoded, &reason);
    }
    if (ok && isJpeg)
        carryExif(options, &encoded, dirfn_dst);
    // Held to the end: the saved file's record, thumbnail and date follow the write.
    std::optional<FolderWatcher::Suspension> quiet;
    if (ok) {
        quiet.emplace(folderWatcher);
        ok = writeChecked(dirfn_dst, encoded.bytes, format, isPdf, &reason);
    }
    if (!ok) {
        quiet.reset();
        platform::showFailure(this, tr("Failed"),
                              tr("%1 could not be saved to %2").arg(dirfn_src, dirfn_dst) +
                                  QStringLiteral(" \n ") + reason);
        return;
    }
    dialog->report_saved();
    options->clear_images();

    const bool here = QDir::cleanPath(dst_info.absolutePath()) == QDir::cleanPath(current_dir());
    if (!isPdf) {
        if (here) {
            bool added = false;
            int row = -1;
            put_saved_record(out, &added, &row);
            if (thumbnailWriter && row >= 0)
                thumbnailWriter->writeThumbnail(row);
        } else if (lji_manager_ptr) {
            lji_manager_ptr->put_jpginfo(dst_info.absolutePath(), out);
            QFile::remove(thumbnailFilePath(thumb_folder(), dst_info.absolutePath(), dst_info.fileName()));
        }
    }
    for (int v = 0; v < num_viewers; ++v)
        image_viewer[v]->clear_pixmapQueue();
    viewerManager->unload_viewers();
    const int shown_row = first_shown.isEmpty() ? -1 : proxy_row_of_fn(first_shown);
    if (shown_row >= 0)
        show_rows_from(shown_row);
    else if (min_row >= 0 && min_row < paging::NoneShown)
        show_rows_from(min_row);

    // The file is complete and closed: its date can be set at once.
    if (fromAFile && dialog->checkBox_keep_original_date->isChecked() && !last_modified_src.isEmpty())
        set_file_lastModified(dirfn_dst, last_modified_src);
}
