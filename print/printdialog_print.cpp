// Printing: a page painted on a printer or the preview, the current or every picture printed,
// printing to PDF files and the failures reported.

#include "print/printdialog.h"

#include "platform/failurebox.h"
#include "platform/fileparts.h"
#include "platform/logging.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"
#include "widgets/filetreewidgetitem.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The printer keeps the reason of a failed PDF to itself: ask the system the same question it
// was asked, without creating anything.
QString pdfWriteReason(const QString &target)
{
    // The system calls take the name as bytes in the file system's own encoding, hence encodeName.
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const bool exists = ::access(path.constData(), F_OK) == 0;
    // An existing file must itself be writable. For a new one the folder is asked instead, and
    // needs both write and search permission to take an entry. errno is read at once, before
    // another call can overwrite it.
    if (::access(exists ? path.constData() : folder.constData(), exists ? W_OK : W_OK | X_OK) != 0)
        return platform::systemReason(errno);
    struct statvfs fs;
    // Permissions were fine, so the file system itself is asked: mounted read-only, or no blocks
    // left for ordinary users. If statvfs fails, this step is skipped and the reason stays empty.
    if (::statvfs(folder.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return platform::systemReason(EROFS);
        if (fs.f_bavail == 0)
            return platform::systemReason(ENOSPC);
    }
    return QString();
}

// What the print queue shows for a job: its first picture's name.
QString jobName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A path that is empty or ends in a slash has no file name; the job then gets this fixed one.
    return name.isEmpty() ? QStringLiteral("Vemlarix") : name;
}

} // namespace

// Paints one page as a job of its own and returns true only once it was composed. A picture that
// fails goes into failed_files and a printer that fails into output_error; nothing is shown here,
// as printRows reports both after its last row.
bool PrintDialog::paintPage(const QString &path, QPrinter *device, bool preview)
{
    if (!device)
        return false;
    // The preview skips this test, so it still paints its page without a printable picture and
    // records no failed file.
    if (!preview && !printable(path)) {
        // No empty page for a picture that is not there.
        failed_files.append(path.isEmpty() ? tr("(no picture chosen)") : path);
        return false;
    }
    // The name has to be set before the painter begins, since beginning starts the job.
    if (!preview)
        device->setDocName(jobName(path));
    QPainter painter;
    if (!painter.begin(device)) {
        qCDebug(lcPrint) << "paintPage: the painter did not begin" << device->outputFileName();
        output_error = tr("Could not print on %1.").arg(comboBox_printer->currentText());
        return false;
    }
    composePage(painter, path, printpage::geometryOf(device), preview);
    painter.end();
    return true;
}

// Answers the preview widget's paintRequested signal, which recreate_preview connects anew for
// each widget.
void PrintDialog::previewCurrent(QPrinter *previewPrinter)
{
    paintPage(currentPath(), previewPrinter, true);
}

void PrintDialog::printCurrent()
{
    // With no current row the list holds one null pointer, not nothing; it ends up in the report
    // as "(no picture chosen)".
    printRows({fileTreeWidget->currentItem()});
}

// Collects the rows by walking the tree with goto_next_file, which moves the current row. The walk
// starts from the first top-level row, whatever was selected before, and the selection is not put
// back afterwards.
void PrintDialog::printAll()
{
    if (fileTreeWidget->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *first = fileTreeWidget->topLevelItem(0);
    fileTreeWidget->setCurrentItem(first);
    // A folder row is no picture: the walk moves on to the first file and gives up when there is
    // none.
    if (first->text(FileTreeWidget::TypeColumn) == FileTreeWidgetItem::FolderType &&
        !fileTreeWidget->goto_next_file())
        return;
    QList<QTreeWidgetItem *> rows;
    // The current row is already a file here, so it is taken before the first step; a plain while
    // loop would leave it out.
    do {
        rows.append(fileTreeWidget->currentItem());
    } while (fileTreeWidget->goto_next_file());
    printRows(rows);
}

// A picture counts as printable when its path names an existing file and the cache can prepare it
// with the current options. Existence alone is not enough: a file that yields a null picture is
// refused as well.
bool PrintDialog::printable(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    // Without a manager there is no stored record to look up, so a new entry stands in for it.
    const JpgInfo record = lji_manager ? lji_manager->get_jpginfo(info.absolutePath(), info.fileName())
                                       : JpgInfo::newEntry(info.fileName(), false);
    return !pictureCache.prepared(path, record, pictureOptions()).isNull();
}

// The common path of printCurrent and printAll: clears the last run's results, prints through
// paintPage or printToPdf, then reports all failures together. The results are cleared before the
// early return, so a run with nothing to do leaves no old message behind.
void PrintDialog::printRows(const QList<QTreeWidgetItem *> &rows)
{
    failed_files.clear();
    output_error.clear();
    last_failure_message.clear();
    if (!printer || rows.isEmpty())
        return;
    // The rows become current one by one for their placeholders; the preview waits till the end.
    const bool wasBuilding = building;
    building = true;
    // Has a side effect: the row is made current first, and only then is currentPath read. A null
    // row gives an empty path and leaves the current row alone.
    auto pathOf = [this](QTreeWidgetItem *row) {
        if (row)
            fileTreeWidget->setCurrentItem(row);
        return row ? currentPath() : QString();
    };

    if (!printsToPdf()) {
        // One job a page, each with the copy count set on the printer.
        for (QTreeWidgetItem *row : rows)
            paintPage(pathOf(row), printer, false);
    } else {
        printToPdf(rows, pathOf);
    }
    building = wasBuilding;
    report_failures();
}

// Works in two passes: the rows are sorted into good and failed first, then the good ones are
// painted. No file name is asked for and no file opened until at least one page is known to be
// printable.
void PrintDialog::printToPdf(const QList<QTreeWidgetItem *> &rows,
                             const std::function<QString(QTreeWidgetItem *)> &pathOf)
{
    // The pages that can be printed go into one PDF file, one page a picture.
    QList<QTreeWidgetItem *> good;
    for (QTreeWidgetItem *row : rows) {
        // Read from the row's columns and not through pathOf, which would move the current row
        // during this first pass.
        const QString path = row ? row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') +
                                       row->text(FileTreeWidget::NameColumn)
                                 : QString();
        if (printable(path))
            good.append(row);
        else
            failed_files.append(path.isEmpty() ? tr("(no picture chosen)") : path);
    }
    if (good.isEmpty())
        return;
    QString target;
    // When this function is set, it supplies the name in place of the file dialog.
    if (ask_pdf_file_name) {
        target = ask_pdf_file_name();
    } else {
        const QString folder = lji_manager ? lji_manager->shown_folder() : QString();
        // Named after the first picture, in the browsed folder.
        const QString name =
            fileparts::beforeLastDot(QFileInfo(good.first()->text(FileTreeWidget::NameColumn)).fileName()) +
            QStringLiteral(".pdf");
        target = QFileDialog::getSaveFileName(isVisible() ? this : parentWidget(), tr("Print to PDF File"),
                                              folder.isEmpty() ? name : folder + QLatin1Char('/') + name,
                                              tr("PDF Files") + QStringLiteral(" (*.pdf)"));
    }
    // An empty name means the choice was cancelled. That is no output error, but pictures already
    // found unprintable are still reported by printRows.
    if (target.isEmpty())
        return;
    if (fileparts::afterLastDot(QFileInfo(target).fileName()).isEmpty())
        target += QStringLiteral(".pdf");
    // The printer is the dialog's shared one, so the name is taken off again on both ways out
    // below; otherwise it would outlive this job.
    printer->setOutputFileName(target);
    printer->setDocName(jobName(good.first()->text(FileTreeWidget::NameColumn)));
    QPainter painter;
    if (!painter.begin(printer)) {
        printer->setOutputFileName(QString());
        output_error =
            platform::withReason(tr("Could not write the PDF file %1.").arg(target), pdfWriteReason(target));
        return;
    }
    // Read once, as paper, margins and orientation stay the same for all pages of the file.
    const printpage::Geometry page = printpage::geometryOf(printer);
    for (int i = 0; i < good.size(); ++i) {
        // Beginning the painter has already opened the first page. Three pictures therefore need
        // two calls, and no empty page follows the last.
        if (i > 0)
            printer->newPage();
        // Here pathOf does move the current row, and it does so before composePage runs.
        composePage(painter, pathOf(good.at(i)), page, false);
    }
    // The file is finished only when the painter ends, so success is judged afterwards, by the
    // result of end and by the file being there.
    const bool ended = painter.end();
    printer->setOutputFileName(QString());
    if (!ended || !QFileInfo(target).isFile())
        output_error =
            platform::withReason(tr("Could not write the PDF file %1.").arg(target), pdfWriteReason(target));
}

// Builds one message from both kinds of failure, the output error first. Two failed pictures and
// no output error give three lines: the heading and two paths. With no failure no box is shown and
// last_failure_message stays empty, as printRows left it.
void PrintDialog::report_failures()
{
    QStringList lines;
    if (!output_error.isEmpty())
        lines << output_error;
    if (!failed_files.isEmpty())
        lines << tr("These pictures could not be printed:") << failed_files;
    if (lines.isEmpty())
        return;
    last_failure_message = lines.join(QLatin1Char('\n'));
    platform::showFailure(isVisible() ? this : parentWidget(), tr("Failed"), last_failure_message);
}
