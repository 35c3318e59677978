// Writing contact sheets as pictures or one-page PDFs, and the preview of the first sheet.

#include "print/contactsheetdlg.h"

#include "convert/convertengine.h"
#include "imageformats/decodecheck.h"
#include "platform/failurebox.h"
#include "platform/leftovers.h"
#include "platform/logging.h"
#include "platform/savefile.h"
#include "widgets/comparetwo.h"
#include "widgets/simpleviewdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Takes plain values and touches no widget. The fields not set here, the resolution among them,
// keep the defaults of WriteOptions until a caller fills them.
convertengine::WriteOptions writeOptions(const QString &suffix, int pixelFormat, int quality,
                                         bool progressive, bool optimized, int pngLevel, bool tiffCompression)
{
    convertengine::WriteOptions o;
    o.suffix = suffix;
    o.pixelFormat = pixelFormat;
    o.quality = quality;
    o.progressive = progressive;
    o.optimized = optimized;
    o.pngCompression = pngLevel;
    o.tiffCompression = tiffCompression;
    return o;
}

} // namespace

QString ContactSheetDlg::unique_file_name(const QString &path)
{
    return convertengine::numberedPath(path);
}

convertengine::WriteOptions ContactSheetDlg::writeOptions(const QString &suffix) const
{
    // The list index is one less than the QImage::Format value, as 0 is Format_Invalid: index 3
    // gives 4, Format_RGB32. The leading :: is needed because the member of the same name hides
    // the free function.
    convertengine::WriteOptions o =
        ::writeOptions(suffix, comboBox_imageFormat->currentIndex() + 1, spinBox_quality->value(),
                       checkBox_progressiveScan->isChecked(), checkBox_optimized->isChecked(),
                       comboBox_compression->currentText().toInt(), checkBox_compression->isChecked());
    o.dpi = sheetDpi();
    return o;
}

bool ContactSheetDlg::encodeSheet(const QImage &sheet, const QString &ext, QByteArray *bytes,
                                  QString *error) const
{
    *bytes = convertengine::encodeImage(sheet, {}, writeOptions(ext), error);
    // Empty bytes mean failure; the reason, if there is one, is in error.
    return !bytes->isEmpty();
}

// A failure is added to failed_sheets and not shown here, so a run can go on to its next sheet and
// report_failures can list them together.
void ContactSheetDlg::saveSheet(const QString &name, const QImage &sheet)
{
    const QString ext = currentFormatKey();
    const QString path = unique_file_name(currentFolder() + QLatin1Char('/') + name + QLatin1Char('.') + ext);
    QByteArray bytes;
    QString error;
    // Set before encoding, so it gives the type of the last attempt, also when that one fails.
    last_written_pdf = ext == QLatin1String("pdf");
    if (last_written_pdf) {
        bytes = convertengine::encodePdf(sheet, sheetDpi(), &error);
    } else {
        encodeSheet(sheet, ext, &bytes, &error);
    }
    // Through a temporary file beside it: a failed write leaves no partial sheet.
    const bool written =
        !bytes.isEmpty() &&
        platform::saveRegularFile(
            path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, &error);
    if (!written) {
        qCDebug(lcPrint) << "saveSheet: not written" << path << error;
        failed_sheets.append(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                          error.isEmpty() ? tr("not written") : error));
        return;
    }
    // Keeps the first sheet that was written; later sheets and failed ones leave it as it is.
    if (first_written.isEmpty())
        first_written = path;
}

void ContactSheetDlg::report_failures()
{
    if (failed_sheets.isEmpty())
        return;
    last_message =
        tr("These sheets could not be written:") + QLatin1Char('\n') + failed_sheets.join(QLatin1Char('\n'));
    platform::showFailure(this, tr("Failed"), last_message);
}

// Writes the sheet to a private temporary file with the chosen options and reads it back, so the
// picture returned shows what the encoding did to it. Returns a null image when writing fails. The
// caller must have set an override cursor.
QImage ContactSheetDlg::previewInfo(const QString &name, const QImage &sheet)
{
    const QString ext = currentFormatKey();
    if (!preview_folder)
        preview_folder.reset(new QTemporaryDir(leftovers::privateTemplate()));
    // Each preview replaces the one before.
    if (!preview_file.isEmpty())
        QFile::remove(preview_file);
    preview_file.clear();

    QByteArray bytes;
    QString error;
    // Only its width and height are used, for the label; the encoder gets the sheet itself.
    const QImage converted = sheet.convertToFormat(QImage::Format(comboBox_imageFormat->currentIndex() + 1));
    bool written = false;
    QString path;
    if (!preview_folder->isValid()) {
        error = preview_folder->errorString();
    } else if (encodeSheet(sheet, ext, &bytes, &error)) {
        path = unique_file_name(preview_folder->path() + QLatin1Char('/') + name + QLatin1Char('.') + ext);
        written = platform::saveRegularFile(
            path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); }, &error);
    }
    // Recorded only after a successful write, so the next call has a real file to remove.
    if (written)
        preview_file = path;
    // Whole kilobytes, rounded down: 2047 bytes show as 1, fewer than 1024 as 0.
    const qint64 kb = written ? QFileInfo(path).size() / 1024 : 0;
    if (previewDlg)
        previewDlg->label->setText(
            QStringLiteral("%1 X %2      \t %3 KB").arg(converted.width()).arg(converted.height()).arg(kb));
    if (!written) {
        qCDebug(lcPrint) << "previewInfo: not written" << path << error;
        // Override cursors form a stack: one is taken off while the box is open and put back after
        // it, so the caller's own restore still matches.
        QApplication::restoreOverrideCursor();
        platform::showFailure(this, tr("Failed"), platform::withReason(tr("Could not write image."), error));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return QImage();
    }
    return decodecheck::readFile(path);
}

// Builds and wires the preview window but does not show it; an existing one is kept.
void ContactSheetDlg::showPreview()
{
    if (previewDlg)
        return;
    previewDlg = new SimpleViewDlg(this, {tr("Create"), tr("Close")});
    previewDlg->setWindowTitle(tr("Preview"));
    // Slots run in the order they were connected, so the window closes before the create request
    // is handled.
    connect(previewDlg->buttons.at(0), &QPushButton::clicked, previewDlg, &SimpleViewDlg::closeDlg);
    connect(previewDlg->buttons.at(0), &QPushButton::clicked, this,
            &ContactSheetDlg::button_create_of_preview_clicked);
    connect(previewDlg->buttons.at(1), &QPushButton::clicked, previewDlg, &SimpleViewDlg::closeDlg);
}

void ContactSheetDlg::button_create_of_preview_clicked()
{
    // After the preview has closed and its run returned.
    QTimer::singleShot(10, this, QOverload<>::of(&ContactSheetDlg::button_create_clicked));
}
