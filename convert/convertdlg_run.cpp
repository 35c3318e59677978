// The conversion run: every listed picture, folder by folder, into the output folder.

#include "convert/convertdlg.h"

#include "convert/convertpool.h"

#include "convert/imagecomposer.h"
#include "convert/transformdlg.h"
#include "imageformats/decodecheck.h"
#include "metadata/exifsegment.h"
#include "metadata/filetime.h"
#include "platform/cores.h"
#include "platform/failurebox.h"
#include "platform/fileparts.h"
#include "platform/files.h"
#include "platform/folderwatcher.h"
#include "platform/logging.h"
#include "platform/savefile.h"
#include "store/deleteoptions.h"
#include "store/folderlist.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "widgets/filetreewidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <memory>

namespace {

// The match is exact and case-sensitive: "jpg" and "jpeg" pass, "JPG" does not.
bool isJpegType(const QString &suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// QFileInfo::exists() follows a link and says false when its target is gone. The second test makes
// a dangling link count as a name already taken, so commit() does not write to that path as if it
// were free.
bool existsAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

// Copies the widgets' state into a plain value. convert_dir() calls this once per folder before
// the pool starts, so the renders on pool threads work from the copy and never read these widgets.
convertengine::WriteOptions ConvertDlg::writeOptions() const
{
    convertengine::WriteOptions o;
    o.suffix = outputType();
    // render() casts this number to QImage::Format, where 0 is the invalid format. Hence the shift
    // by one: the first entry, index 0, becomes format 1. The entries' order in the combo box must
    // follow that enum.
    o.pixelFormat = comboBox_imageFormat->currentIndex() + 1;
    o.quality = spinBox_quality->value();
    o.progressive = checkBox_progressiveScan->isChecked();
    o.optimized = checkBox_optimized->isChecked();
    // Text that is not a number gives 0 here.
    o.pngCompression = comboBox_compression->currentText().toInt();
    o.tiffCompression = checkBox_compression->isChecked();
    return o;
}

// True means that no thumbnail is left, also when there was none or no thumbnail folder is set;
// false means the removal failed. Only the path's text is needed to find the thumbnail, so
// commit() can call this after the picture itself has gone.
bool ConvertDlg::remove_thumbnail(const QString &path)
{
    if (!thumbFolder || thumbFolder->isEmpty())
        return true;
    const QFileInfo info(path);
    const QString thumb = thumbnailFilePath(*thumbFolder, info.absolutePath(), info.fileName());
    if (!QFileInfo::exists(thumb))
        return true;
    return QFile::remove(thumb);
}

// Without a preference dialog the answer is the trash, the choice that can be undone.
bool ConvertDlg::trashPreferred() const
{
    return !preferenceDlg || preferenceDlg->trashPreferred();
}

// Shows the question with a small preview and turns the clicked button's position into an Answer.
// The order of the texts must therefore match the order of the Answer enum.
ConvertDlg::Answer ConvertDlg::askOverwrite(const QString &dst)
{
    QMessageBox box;
    box.setWindowTitle(tr("File Exists"));
    QImageReader reader(dst);
    QSize size = reader.size();
    // Fits the preview into 120 x 80: a 4000 x 3000 picture becomes 106 x 80. A 10000 x 10 strip
    // would round to 120 x 0, so expandedTo() lifts it to 120 x 1.
    if (size.isValid())
        size = size.scaled(QSize(120, 80), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage icon = decodecheck::read(reader, size);
    if (!icon.isNull())
        box.setIconPixmap(QPixmap::fromImage(icon));
    box.setText(tr("Do you want to overwrite\n %1?").arg(dst));
    const QStringList texts{tr("Yes"),        tr("No"),        tr("Rename"),
                            tr("Yes to All"), tr("No to All"), tr("Rename All")};
    QList<QAbstractButton *> buttons;
    for (const QString &text : texts)
        buttons.append(box.addButton(text, QMessageBox::YesRole));
    // Return keeps the picture that is there.
    box.setDefaultButton(static_cast<QPushButton *>(buttons.at(No)));
    // During a run the wait cursor is set; it is lifted while the user has to answer. It is put
    // back only if there was one, since an extra override cursor would have no matching restore.
    const bool cursor = QApplication::overrideCursor() != nullptr;
    if (cursor)
        QApplication::restoreOverrideCursor();
    box.exec();
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const int i = buttons.indexOf(box.clickedButton());
    // Closed without an answer: nothing is overwritten.
    return i < 0 ? No : Answer(i);
}

// A positive convert_workers wins; zero or less means one thread per usable core.
int ConvertDlg::workerCount() const
{
    return convert_workers > 0 ? convert_workers : platform::usableCores();
}

// The old snapshot goes before the new one is read, so that a helper answering from runOptions, as
// screenSize() does during a run, cannot carry old values into the new one.
void ConvertDlg::takeRunOptions()
{
    runOptions.reset();
    runOptions = readOptions();
}

// During a run several threads render at once, so each gets its own error text; outside a run the
// member is used. The text outlives a picture, which is why render() clears it before the first
// transform.
QString &ConvertDlg::transformError()
{
    thread_local QString perThread;
    return inRun() ? perThread : transform_error;
}

// One record per thread, set by render() to the picture it is working on. It stays until that
// thread's next render, and a reference to it must not be handed to another thread.
JpgInfo &ConvertDlg::renderSource()
{
    thread_local JpgInfo record;
    return record;
}

// During a run the size comes from the snapshot, because pool threads must not ask the widget or
// QScreen. With no screen at all the result is an invalid size, -1 x -1.
QSize ConvertDlg::screenSize() const
{
    if (inRun())
        return runOptions->screenSize;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize();
}

// Turns one source file into encoded bytes, or into a page for PDF, without writing a file or
// touching the run's result lists. That lets pool threads call it side by side; commit() does the
// rest in order. On failure ok is not set, and reason may be empty.
convertengine::Rendered ConvertDlg::render(const QString &dirfn_src, const JpgInfo &jpginfo_src,
                                           const convertengine::WriteOptions &options)
{
    convertengine::Rendered r;
    const QString &suffix = options.suffix;
    if (suffix.isEmpty())
        return r;
    // Read before anything is written: in place, the source is the destination.
    QByteArray exifData;
    char exifLength[2] = {0, 0};
    // For a type other than JPEG the search is not even started, and the EXIF step at the end is
    // skipped.
    const bool hasExif = isJpegType(suffix) && find_exif_app1(dirfn_src, exifData, exifLength);

    QSize stored;
    QMap<QString, QString> texts;
    QString error;
    // A camera's turn stored in the file counts as the record's own: the picture is turned by it
    // and the output then says it is upright.
    const JpgInfo source = convertengine::shownRecord(dirfn_src, jpginfo_src);
    renderSource() = source;
    transformError().clear();
    const convertoptions::Options o = ConvertDlg::options();
    const QList<Transform> &transforms = o.transforms;
    QImage image;
    // Index of the first transform still to apply. 0 means no picture is loaded yet, 1 that the
    // leading scale is done, and transforms.size() that it failed with an error, which skips both
    // the decoding and the loop. For Scale, Rotate with a scale from the file, next is 1 and the
    // loop runs Rotate alone. A scale that fails without an error leaves 0, so the whole picture
    // is decoded and the loop scales it.
    int next = 0;
    // A scale straight from the file reads the picture again at its new size: when it comes
    // first, the whole picture need not be decoded before it.
    if (!transforms.isEmpty() && transforms.first() == Transform::Scale && o.scale.fromSource &&
        convertengine::readHeader(dirfn_src, &stored, &texts)) {
        r.record = ImageComposer::transform_tiptions(source, stored.width(), stored.height(), 1.0f);
        if (setScaleImage(image, r.record, dirfn_src))
            next = 1;
        else if (!transformError().isEmpty())
            next = transforms.size();
    }
    if (next == 0) {
        // A pool thread decodes every picture into the same buffer: the page faults of a fresh
        // 48 MB picture cost about as much as decoding it. The threads end with the run.
        thread_local QImage buffer;
        // The GUI thread gets no buffer: it lives on after the run, and a thread_local picture
        // there would keep its memory.
        const bool reuse = QThread::currentThread() != qApp->thread();
        image = convertengine::loadPicture(dirfn_src, source, &stored, &texts, &error,
                                           reuse ? &buffer : nullptr);
        if (image.isNull()) {
            qCDebug(lcConvert) << "ConvertDlg::render: cannot read" << dirfn_src << error;
            r.reason = error;
            return r;
        }
        r.record = ImageComposer::transform_tiptions(source, stored.width(), stored.height(), 1.0f);
    }
    // The first transform that reports an error ends the loop; the later ones never see the
    // half-finished picture.
    for (int i = next; i < transforms.size() && transformError().isEmpty(); ++i)
        applyTransform(transforms.at(i), image, r.record, dirfn_src);
    if (!transformError().isEmpty()) {
        r.reason = transformError();
        return r;
    }
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        r.reason = tr("The transforms left an empty picture.");
        return r;
    }

    embed_for_output(image, r.record);

    // A PDF leaves here as pixels, not bytes: commit() encodes the page. A conversion that yields
    // a null picture leaves ok false.
    if (suffix == QLatin1String("pdf")) {
        r.page = image.convertToFormat(QImage::Format(options.pixelFormat));
        r.ok = !r.page.isNull();
        return r;
    }
    r.bytes = convertengine::encodeImage(image, texts, options, &error);
    if (r.bytes.isEmpty()) {
        qCDebug(lcConvert) << "ConvertDlg::render: cannot encode" << dirfn_src << error;
        return r;
    }
    if (hasExif) {
        // Two separate facts go to addExif(): whether the picture was turned, and whether its
        // pixels changed at all. With only a Scale the first is false and the second true; with a
        // Rotate both are true.
        const bool turned =
            !source.isUntouched() || transforms.contains(Transform::Rotate);
        // Any transform gives pixels that the source's thumbnail and pixel size no longer describe.
        convertengine::addExif(r.bytes, exifData, exifLength, turned, turned || !transforms.isEmpty(),
                               image.size());
    }
    r.ok = true;
    return r;
}

// The one-picture path: renders and commits on the calling thread, without the pool. In SkipRest
// mode rendering is left out, since commit() returns before it looks at the result.
bool ConvertDlg::convert(const QString &dirfn_src, const QString &dir_dst, const JpgInfo &jpginfo_src,
                         JpgInfo &out)
{
    const convertengine::WriteOptions options = writeOptions();
    convertengine::Rendered rendered;
    if (overwrite_mode != SkipRest)
        rendered = render(dirfn_src, jpginfo_src, options);
    return commit(dirfn_src, dir_dst, std::move(rendered), options, out);
}

// Decides the output name, writes the file and files the source under the run's result lists. It
// may ask the user and change overwrite_mode, so it belongs on the GUI thread, one picture at a
// time. Returns true only when the output was written; use out only then, because it can already
// be filled when encoding or writing fails.
bool ConvertDlg::commit(const QString &dirfn_src, const QString &dir_dst, convertengine::Rendered rendered,
                        const convertengine::WriteOptions &options, JpgInfo &out)
{
    const QString suffix = options.suffix;
    if (suffix.isEmpty()) {
        failed_files.append(dirfn_src);
        return false;
    }
    // Sources that differ only in type aim at one name: a.png and a.bmp both want a.jpg. The
    // second finds the first one's output there and gets a numbered name.
    QString name = fileparts::beforeFirstDot(QFileInfo(dirfn_src).fileName()) + QLatin1Char('.') + suffix;
    QString dst = dir_dst + QLatin1Char('/') + name;
    // Both times are read before the write: converting in place gives the source a new
    // modification time, and a deleted original has none to ask for.
    const QString time = file_lastModified_text(dirfn_src);
    const QDateTime sourceTime = QFileInfo(dirfn_src).lastModified();

    // This must come before the check of rendered.ok. Pictures passed over after "No to All"
    // arrive with an empty Rendered and would otherwise be listed as failed.
    if (overwrite_mode == SkipRest) {
        skipped_files.append(dirfn_src);
        return false;
    }
    // NewName holds when nothing is at dst. If a.png goes to a folder that already has a.jpg, the
    // result is Numbered in every remaining mode. If a.jpg is converted to jpg in its own folder,
    // the mode decides, or the user is asked.
    Outcome outcome = NewName;
    if (existsAt(dst)) {
        // Only the source itself may be replaced; any other file keeps its name.
        if (!platform::sameFile(dirfn_src, dst)) {
            outcome = Numbered;
        } else if (overwrite_mode == OverwriteAll) {
            outcome = Overwrite;
        } else if (overwrite_mode == RenameEvery) {
            outcome = Numbered;
        } else {
            switch (askOverwrite(dst)) {
            case Yes:
                outcome = Overwrite;
                break;
            case YesToAll:
                outcome = Overwrite;
                // The "to all" answers change the member, not a local, so they also hold for the
                // folders still to come. convert() sets it anew from the combo box at the next
                // run.
                overwrite_mode = OverwriteAll;
                break;
            case Rename:
                outcome = Numbered;
                break;
            case RenameAll:
                outcome = Numbered;
                overwrite_mode = RenameEvery;
                break;
            case NoToAll:
                overwrite_mode = SkipRest;
                outcome = Skip;
                break;
            case No:
                outcome = Skip;
                break;
            }
        }
    }
    if (outcome == Skip) {
        skipped_files.append(dirfn_src);
        return false;
    }
    if (outcome == Numbered) {
        dst = convertengine::numberedPath(dst);
        // The record's filename must be that of the file really written, so the name is taken
        // again from the numbered path.
        name = QFileInfo(dst).fileName();
    }
    // Nothing has been written up to here, so a failed render leaves an in-place original as it
    // was.
    if (!rendered.ok) {
        failed_files.append(dirfn_src);
        if (!rendered.reason.isEmpty())
            failure_reasons.insert(dirfn_src, rendered.reason);
        return false;
    }
    out = rendered.record;
    out.filename = name;

    QString error;
    QByteArray bytes = rendered.bytes;
    if (suffix == QLatin1String("pdf"))
        bytes = convertengine::encodePdf(rendered.page, 96, &error); // a picture's pixels at screen size
    // In practice this catches a failed PDF: for the other types render() sets ok only with bytes
    // that are not empty.
    if (bytes.isEmpty()) {
        qCDebug(lcConvert) << "ConvertDlg::commit: cannot encode" << dirfn_src << error;
        failed_files.append(dirfn_src);
        if (!error.isEmpty())
            failure_reasons.insert(dirfn_src, error);
        return false;
    }
    if (!platform::saveFile(dst, bytes, &error)) {
        qCDebug(lcConvert) << "ConvertDlg::commit: cannot write" << dst << error;
        failed_files.append(dirfn_src);
        failure_reasons.insert(dirfn_src,
                               tr("cannot write %1: %2").arg(QDir::toNativeSeparators(dst), error));
        return false;
    }
    // Compares the size on disk with the number of bytes meant to be written. A mismatch does not
    // fail the conversion, but it keeps the original from being deleted.
    const bool verified = QFileInfo(dst).size() == bytes.size();
    if (outcome == Numbered)
        renamed_files.append(dst);

    // The date is only noted here and set at the end of the run by set_lastModified_WIN32(). A
    // source whose time text is empty is left out.
    if (checkBox_keep_original_date->isChecked() && !time.isEmpty()) {
        list_lastModified.append(qMakePair(dst, time));
        kept_times.insert(dst, sourceTime);
    }

    // The original goes only when its picture is safe in another file.
    if (checkBox_delete_original->isChecked()) {
        // After Overwrite the source is the output, so there is no original to delete and nothing
        // to report. In the other cases an original that stays, for whatever reason, is listed as
        // undeleted. A failed move to the trash does not fall back to deleting for good.
        if (outcome != Overwrite && verified && !platform::sameFile(dirfn_src, dst)) {
            bool gone = false;
            if (trashPreferred())
                gone = ImageComposer::moveToTrash(dirfn_src);
            else
                gone = QFile::remove(dirfn_src);
            if (gone) {
                remove_thumbnail(dirfn_src);
                deleted_sources.append(dirfn_src);
            } else {
                undeleted_files.append(dirfn_src);
            }
        } else if (outcome != Overwrite) {
            undeleted_files.append(dirfn_src);
        }
    }
    // The path is the same but the pixels are new, so the old thumbnail no longer fits.
    if (outcome == Overwrite)
        remove_thumbnail(dirfn_src);
    return true;
}

// Draws the record's captions into the picture when that option is on. Without captions or without
// a usable screen size the picture stays as it is; the size check also keeps the division below
// from dividing by zero.
void ConvertDlg::embed_for_output(QImage &image, const JpgInfo &info)
{
    const convertoptions::Options o = options();
    if (!o.embedCaptions || info.list_tiption.isEmpty())
        return;
    const QSize screenSize = o.screenSize;
    if (screenSize.width() <= 0 || screenSize.height() <= 0)
        return;
    // The larger ratio is the factor by which the picture would shrink to fit the screen. For 4000
    // x 3000 on 1920 x 1080 the ratios are 2.08 and 2.78, so captions are drawn with 2.78.
    const double r =
        qMax(double(image.width()) / screenSize.width(), double(image.height()) / screenSize.height());
    // Captions go in on the 32-bit picture, before the pixel format changes.
    ImageComposer::embed_tiptions(&image, JpgInfo(info), -2, float(r));
}

// Replaces the entry of the same filename, or inserts a new one where the search says it belongs,
// so converting again adds no duplicate. Only the part after the folder block is searched, which
// keeps folders in front of the files.
void ConvertDlg::put_record(QList<JpgInfo> &list, const JpgInfo &record)
{
    const int split = folderlist::folderBlockEnd(list);
    int insertAt = split;
    const int i = folderlist::search(list, record.filename, split, list.size() - 1, &insertAt);
    if (i >= 0)
        list[i] = record;
    else
        list.insert(insertAt, record);
}

// Converts the pictures of one folder. All paths must lie in the same folder, as src is taken from
// the first one alone. Rendering runs on the pool, while commits and the folder list stay on this
// thread; the list is changed in memory and written once at the end.
void ConvertDlg::convert_dir(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QString src = QFileInfo(paths.first()).absolutePath();
    const QString dst = convertengine::outputFolder(src, currentDir(), lineEdit_outDir->text());
    if (!QFileInfo(dst).isDir() && !QDir().mkpath(dst)) {
        // errno is saved at once, because the calls that follow may change it before the reason is
        // looked up.
        const int err = errno;
        uncreated_dirs.append(dst);
        platform::showFailure(
            this, tr("Failed"),
            platform::withReason(tr("Could not create %1.").arg(dst), platform::systemReason(err)));
        return;
    }
    const QList<JpgInfo> srcList = lji_manager->load_list_jpginfo(src);
    QList<JpgInfo> dstList = lji_manager->load_list_jpginfo(dst);

    // convert() takes one snapshot for all folders. Called outside a run, this method takes its
    // own and drops it again below, so that inRun() is not left true.
    const bool ownOptions = !inRun();
    if (ownOptions)
        takeRunOptions();
    const convertengine::WriteOptions options = writeOptions();
    // Set once "No to All" skips the rest, so that pictures not yet rendered are not.
    const auto skipRest = std::make_shared<std::atomic<bool>>(overwrite_mode == SkipRest);
    QList<OrderedPool::Work> work;
    for (const QString &path : paths) {
        const QString name = QFileInfo(path).fileName();
        const int at = folderlist::findFileThenFolder(srcList, name);
        // A picture missing from the folder's list still gets converted, with a fresh record.
        const JpgInfo record = at >= 0 ? srcList.at(at) : JpgInfo::newEntry(name, QFileInfo(path).isDir());
        // Path, record and options are captured by value, so a pool thread does not reach into
        // srcList or the widgets.
        work.append([this, path, record, options, skipRest] {
            return skipRest->load() ? convertengine::Rendered() : render(path, record, options);
        });
    }
    {
        // The pool goes out of scope before runOptions is dropped below, since renders may read
        // that snapshot.
        const int workers = workerCount();
        // Two pictures per thread keep every thread busy while the GUI thread writes.
        OrderedPool pool(workers, 2 * workers, [] { QCoreApplication::processEvents(); });
        pool.setItems(work);
        work.clear();
        for (const QString &path : paths) {
            label_status->setText(QFileInfo(path).fileName());
            JpgInfo out;
            // One result is taken for each path, also for skipped pictures; leaving one out would
            // pair every later result with the wrong source.
            if (commit(path, dst, pool.take(), options, out))
                put_record(dstList, out);
            if (overwrite_mode == SkipRest)
                skipRest->store(true);
            // Lets the window repaint between pictures. It can also deliver user input in the
            // middle of the run, which is what the running flag in convert() guards against.
            QCoreApplication::processEvents();
            progressBar_convert->setValue(++progress);
        }
    }
    if (ownOptions)
        runOptions.reset();
    // The originals that went leave their folder's list, which is the output's when both are one.
    const QSet<QString> deleted(deleted_sources.cbegin(), deleted_sources.cend());
    QStringList gone;
    for (const QString &path : paths)
        if (deleted.contains(path))
            gone.append(QFileInfo(path).fileName());
    // Equal strings are not enough: one folder can be reached by two paths. In that case both
    // changes go into dstList and are written together, since saving a second list would overwrite
    // the new records.
    const bool oneFolder = src == dst || platform::sameFile(src, dst);
    if (oneFolder)
        for (const QString &name : qAsConst(gone))
            Lji_manager::remove_list_jpginfo_fn(dstList, name);
    write_list(dst, dstList);
    if (!oneFolder && !gone.isEmpty()) {
        // Loaded again instead of taking srcList, which dates from before the conversion and could
        // undo changes saved since.
        QList<JpgInfo> left = lji_manager->load_list_jpginfo(src);
        for (const QString &name : qAsConst(gone))
            Lji_manager::remove_list_jpginfo_fn(left, name);
        write_list(src, left);
    }
}

// A save_list function, if one is set, takes over the saving; otherwise the manager writes the
// list directly.
void ConvertDlg::write_list(const QString &dir, QList<JpgInfo> &list)
{
    if (save_list)
        save_list(dir, list);
    else
        lji_manager->save_list_jpginfo(dir, list, false, Lji_manager::KeepNameMarker);
}

// An empty string means there is no problem. Trimming serves only to recognise a blank field; the
// path itself is tested as typed.
QString ConvertDlg::output_dir_error() const
{
    const QString out = lineEdit_outDir->text();
    if (out.trimmed().isEmpty())
        return tr("Choose an output folder.");
    if (QDir::isRelativePath(out))
        return tr("The output folder %1 is not a full path.").arg(out);
    return QString();
}

// Runs the whole conversion: checks first, then snapshot, cleared lists, folders, dates and
// summary. Every early return comes before running is set and the inputs are locked, so those
// paths have nothing to undo.
void ConvertDlg::convert()
{
    if (running)
        return;
    if (watermark_missing()) {
        QMessageBox::warning(this, tr("Failed"),
                             tr("Choose a watermark picture first, or uncheck Watermark."), QMessageBox::Ok);
        return;
    }
    overwrite_mode = OverwriteMode(comboBox_overwrite->currentIndex());
    const QString cur = currentDir();
    const QString out = lineEdit_outDir->text();
    const QString problem = output_dir_error();
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, tr("Failed"), problem, QMessageBox::Ok);
        return;
    }
    // Asked only for "Overwrite All" into the current folder, the case where originals are
    // replaced without a question for each. The default button is No.
    if (overwrite_mode == OverwriteAll && (out == cur || platform::sameFile(out, cur))) {
        QMessageBox box;
        box.setText(
            tr("You set the current folder as output folder. The file with same format will be "
               "overwritten. If you want to avoid overwriting, set another folder as the output folder "
               "or set other overwrite mode."));
        box.setInformativeText(tr("Do you want to continue converting files?"));
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }

    // Set before the first events are processed, so a second start during the run returns at the
    // top.
    running = true;
    setInputsEnabled(false);
    takeRunOptions();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_lastModified.clear();
    kept_times.clear();
    failed_files.clear();
    failure_reasons.clear();
    skipped_files.clear();
    undeleted_files.clear();
    renamed_files.clear();
    uncreated_dirs.clear();
    deleted_sources.clear();

    const QList<QStringList> groups = fileTreeWidget->get_list_dir_fns();
    int total = 0;
    for (const QStringList &group : groups)
        total += group.size();
    progressBar_convert->setRange(0, total);
    progressBar_convert->setValue(0);
    progressBar_convert->show();
    progress = 0;
    {
        // The watcher stays quiet until the end of this block, which includes setting the dates,
        // as that touches the output files too.
        const FolderWatcher::Suspension quiet(folderWatcher);
        for (const QStringList &group : groups)
            convert_dir(group);
        progressBar_convert->hide();
        runOptions.reset();
        if (checkBox_keep_original_date->isChecked())
            set_lastModified_WIN32();
    }
    QApplication::restoreOverrideCursor();
    running = false;
    setInputsEnabled(true);
    show_run_summary();
    close();
}

// Runs after all folders are written, because a later write would change the date again. A failure
// is only logged: the converted picture stays and the summary does not mention it.
void ConvertDlg::set_lastModified_WIN32()
{
    // The text keeps only the minute: the file gets the source's own time, seconds included.
    for (const auto &pair : qAsConst(list_lastModified)) {
        QString error;
        if (!platform::setFileTimes(pair.first, kept_times.value(pair.first), QDateTime(), &error))
            qCDebug(lcConvert) << "ConvertDlg: cannot keep the date of" << pair.first << error;
    }
}

// Stays silent when the four lists are empty. Otherwise the box shows the counts, and its detailed
// text names each file, with the reason where one was recorded.
void ConvertDlg::show_run_summary()
{
    if (failed_files.isEmpty() && skipped_files.isEmpty() && undeleted_files.isEmpty() && renamed_files.isEmpty())
        return;
    QStringList lines;
    const auto section = [&lines, this](const QString &title, const QStringList &paths) {
        if (paths.isEmpty())
            return;
        lines << title;
        for (const QString &path : paths) {
            const QString reason = failure_reasons.value(path);
            lines << QStringLiteral("  ") + QDir::toNativeSeparators(path) +
                         (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
        }
    };
    section(tr("Not converted (unreadable or not written):"), failed_files);
    section(tr("Skipped:"), skipped_files);
    section(tr("Converted, original not deleted:"), undeleted_files);
    section(tr("Written under a new name:"), renamed_files);
    QStringList text;
    if (!failed_files.isEmpty() || !skipped_files.isEmpty() || !undeleted_files.isEmpty())
        text << tr("%1 not converted, %2 skipped, %3 originals not deleted.")
                    .arg(failed_files.size())
                    .arg(skipped_files.size())
                    .arg(undeleted_files.size());
    // Numbered names keep every file already there, also under "Overwrite All": say so.
    if (!renamed_files.isEmpty())
        text << tr("%1 written under a new name, because a file of the output's name was already there. "
                   "Only a picture converted in its own folder to its own type replaces its file.")
                    .arg(renamed_files.size());
    // Only renamed files give one line and a non-empty list, so the box merely informs. Failed,
    // skipped or undeleted files make it a warning, either as the only line or as the first of
    // two.
    const bool trouble = text.size() > 1 || renamed_files.isEmpty();
    QMessageBox box(trouble ? QMessageBox::Warning : QMessageBox::Information, tr("Conversion"),
                    text.join(QLatin1Char('\n')), QMessageBox::Ok, this);
    box.setDetailedText(lines.join(QLatin1Char('\n')));
    platform::fitToScreen(&box);
    box.exec();
}
