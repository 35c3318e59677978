// Building contact sheets and strips: the groups, the pages of framed cells with their header
// and footer, the strips, and the cell pictures.

#include "print/contactsheetdlg.h"

#include "platform/folderwatcher.h"
#include "print/printpicture.h"
#include "store/lji_manager.h"
#include "widgets/comparetwo.h"
#include "widgets/filetreewidget.h"
#include "widgets/simpleviewdlg.h"
#include "widgets/tblrwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

namespace {

// Index 1 and anything outside the list, such as -1 for no selection, are centred.
Qt::Alignment alignmentOf(int index)
{
    switch (index) {
    case 0:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignCenter;
    }
}

void drawText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
              const QColor &color, Qt::Alignment alignment)
{
    // A margin of 0 leaves the header or footer a rectangle without height, so its text is left
    // out.
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(QPen(color, 1));
    // Measured at the sheet's resolution, at which the font is drawn.
    const QString elided = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment), elided);
}

} // namespace

void ContactSheetDlg::button_create_clicked()
{
    // Create and Preview share one routine: true works through all the groups and saves the
    // sheets, false shows the first sheet and ends.
    button_create_clicked(true);
}

void ContactSheetDlg::button_preview_clicked()
{
    button_create_clicked(false);
}

void ContactSheetDlg::button_create_clicked(bool create)
{
    // The build loops call processEvents, so another click can arrive in the middle of a run; it
    // is ignored here.
    if (running)
        return;
    set_running(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    preview_shown = false;
    // Makes recordOf fetch afresh for the first picture of this run, as the entry kept from the
    // last one may be out of date.
    record_path.clear();
    failed_sheets.clear();
    last_message.clear();

    const QList<QStringList> groupsByFolder = fileTreeWidget->get_list_dir_fns();
    QStringList all;
    for (const QStringList &g : groupsByFolder)
        all += g;
    progressBar->setRange(0, all.size());
    progressBar->show();
    // Counts pictures over all groups and is not reset between them, to match the range set above.
    progress_count = 0;

    // Without the separate option all pictures form a single group, even when there are none. So n
    // can only be 0 when groups follow the folders and there is no folder.
    const QList<QStringList> groups =
        checkBox_separate->isChecked() ? groupsByFolder : QList<QStringList>{all};
    const int n = create ? groups.size() : qMin(1, groups.size());
    if (n == 0) {
        // This early exit has to undo what was set up above: the progress bar, the cursor and the
        // running state.
        progressBar->hide();
        QApplication::restoreOverrideCursor();
        set_running(false);
        return;
    }

    // Both sides fixed give pages with a grid, a fixed width alone a vertical strip, and a fixed
    // height alone a horizontal one. With neither, nothing is built.
    const bool w = checkBox_canvas_w->isChecked();
    const bool h = checkBox_canvas_h->isChecked();
    stop_run = false;
    // The sheets written are ours; a preview writes none and is looked at for as long as one likes.
    std::optional<FolderWatcher::Suspension> quiet;
    // An optional, so that the suspension exists only when sheets are written and can be ended by
    // reset() before the dialog closes.
    if (create)
        quiet.emplace(folderWatcher);
    for (int i = 0; i < n && !stop_run; ++i) {
        const int mode = create ? 1 : 0;
        if (w && h)
            create_contactSheet(groups.at(i), mode);
        else if (w)
            create_vstrip(groups.at(i), mode);
        else if (h)
            create_hstrip(groups.at(i), mode);
        if (!create)
            break;
    }

    quiet.reset();
    progressBar->hide();
    // sheetFinished has already given the cursor back before it opened the preview. A second
    // restore would take away an override cursor that someone else had set.
    if (!preview_shown)
        QApplication::restoreOverrideCursor();
    preview_shown = false;
    set_running(false);
    if (!create)
        return;
    report_failures();
    // Only a sheet that was made is opened; a PDF is not.
    if (!last_written_pdf && !first_written.isEmpty())
        emit creation_finished(first_written);
    close();
}

bool ContactSheetDlg::checkHoldable(const QSize &size)
{
    if (contactsheet::holdable(size))
        return true;
    last_message = tr("A sheet of %1 x %2 pixels cannot be made.").arg(size.width()).arg(size.height());
    // The wait cursor is lifted for the message and then set again, because button_create_clicked
    // restores it once at the end. stop_run also ends the groups that would follow.
    QApplication::restoreOverrideCursor();
    QMessageBox::warning(this, tr("Failed"), last_message);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    stop_run = true;
    return false;
}

// Hands a finished sheet on and tells the caller whether to build the next one. A preview answers
// false in each case, so it ends with its first sheet; a saved sheet answers true.
bool ContactSheetDlg::sheetFinished(const QString &name, const QImage &sheet, int mode)
{
    if (mode == 0) {
        if (!previewDlg)
            showPreview();
        const QImage picture = previewInfo(name, sheet);
        // Set before the null check, so that the run also ends when there is no picture to show.
        stop_run = true;
        if (picture.isNull())
            return false; // already told
        previewDlg->compareTwo->setImage(picture, 1);
        // exec() blocks until the preview is closed, so the cursor goes back first, and
        // preview_shown keeps button_create_clicked from restoring it again.
        QApplication::restoreOverrideCursor();
        preview_shown = true;
        previewDlg->buttons.at(0)->setEnabled(true);
        previewDlg->exec();
        return false;
    }
    saveSheet(name, sheet);
    return true;
}

void ContactSheetDlg::create_contactSheet(const QStringList &group, int mode)
{
    if (group.isEmpty())
        return;
    const QSize pageSize(spinBox_canvas_w->value(), spinBox_canvas_h->value());
    if (!checkHoldable(pageSize))
        return;
    const int R = spinBox_canvas_w_nrows->value();
    const int C = spinBox_canvas_h_ncolumns->value();
    const int sp = spinBox_spacing->value();
    const QString header = lineEdit_header->text();
    const QString footer = lineEdit_footer->text();
    const QString fileTextPattern = lineEdit_fileText->text();

    // Room for the texts: two point sizes at the sheet's resolution, held by the boxes' range.
    const int dpi = sheetDpi();
    QSpinBox *topBox = tblrWidget_margins->spinBox[TblrWidget::Top];
    QSpinBox *bottomBox = tblrWidget_margins->spinBox[TblrWidget::Bottom];
    const int headerRoom = contactsheet::textBand(header, font_header, dpi);
    const int footerRoom = contactsheet::textBand(footer, font_footer, dpi);
    // The margins are raised in the boxes themselves, before margins() is passed to pageGeometry
    // below. A 12 point header at 300 dpi needs 24 points, or 100 pixels, so a top margin of 60
    // becomes 100 and stays so in the dialog.
    if (topBox->value() < headerRoom)
        topBox->setValue(headerRoom);
    if (bottomBox->value() < footerRoom)
        bottomBox->setValue(footerRoom);

    const contactsheet::PageGeometry g = contactsheet::pageGeometry(
        pageSize, R, C, sp, margins(), contactsheet::textBand(fileTextPattern, font_fileText, dpi));
    const int count = group.size();
    // Rounded up: 25 pictures at 12 per page give (25 + 11) / 12 = 3 pages.
    const int pages = (count + g.perPage - 1) / g.perPage;
    const QString name = contactsheet::sheetName(group, checkBox_separate->isChecked(), currentFolder());
    const QString groupFolder = QFileInfo(group.first()).absolutePath();
    page_number = 1;

    // One page is carried through the loop: made at its first slot, filled picture by picture and
    // handed on at its last. If the run is stopped in between, the half-filled page is dropped.
    QImage page;
    for (int i = 0; i < count && !stop_run; ++i) {
        progressBar->setValue(progress_count);
        ++progress_count;
        const int slot = i % g.perPage;
        if (slot == 0) {
            page = contactsheet::newSheet(pageSize, dpi);
            page.fill(bgColor);
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            const contactsheet::Margins m = g.margins;
            // The header is drawn inside the top margin and the footer inside the bottom one, so
            // neither reaches into the cells.
            drawText(painter, QRect(m.left, 0, g.contentW, m.top),
                     contactsheet::pageText(header, name, groupFolder, page_number, pages), font_header,
                     color_header, alignmentOf(comboBox_alignment_header->currentIndex()));
            drawText(painter, QRect(m.left, pageSize.height() - m.bottom, g.contentW, m.bottom),
                     contactsheet::pageText(footer, name, groupFolder, page_number, pages), font_footer,
                     color_footer, alignmentOf(comboBox_alignment_footer->currentIndex()));
        }
        const QString &path = group.at(i);
        const QSize box = g.pictureBox();
        QSize full;
        QImage pic;
        if (!box.isEmpty()) {
            // The size is computed twice: first from the size known before decoding, so that
            // cellImage may decode a reduced picture, then from the full size it reports. The
            // second decides what is drawn.
            const QSize target = contactsheet::fitted(cellImageSize(path), box);
            pic = cellImage(path, target.isEmpty() ? QSize() : target, &full);
            if (!pic.isNull()) {
                // From the whole picture's size: a reduced decode may round differently.
                const QSize size = contactsheet::fitted(full.isValid() ? full : pic.size(), box);
                pic = size.isEmpty() ? QImage()
                                     : pic.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
        } else {
            // A cell without room for a picture still needs the size for the $X placeholder, so
            // only that is fetched.
            full = cellImageSize(path);
        }
        {
            // The block ends this painter before the page is handed to sheetFinished or replaced;
            // an image must not be swapped under an active painter.
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            drawText(painter, g.textRect(slot), contactsheet::fileText(fileTextPattern, path, full, false),
                     font_fileText, color_fileText, Qt::AlignCenter);
            if (!pic.isNull())
                painter.drawImage(g.picturePos(slot, pic.size()), pic);
            // The frame is drawn after the picture and also when there is none, so an unreadable
            // file leaves a framed cell with its text.
            painter.setPen(QPen(color_fileText, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(g.frame(slot), g.rx, g.ry, Qt::AbsoluteSize);
        }
        // True when the page is full or the pictures run out: with 25 pictures and 12 per page
        // that is at i = 11, 23 and 24.
        if (i + 1 == count || (i + 1) % g.perPage == 0) {
            if (!sheetFinished(name, page, mode))
                return;
            // Frees the finished page before the next one is allocated, so that two large sheets
            // are not held at once.
            page = QImage();
            ++page_number;
        }
        // Keeps the window responsive, so stop_run can be set from outside this loop; the loop
        // condition looks at it before each picture.
        QCoreApplication::processEvents();
    }
}

// Lays up to N pictures side by side per strip, all at the same height, and starts a new sheet for
// the next N. One pass plans the widths and a second one draws, so both have to follow the same
// rules for gaps and widths.
void ContactSheetDlg::create_hstrip(const QStringList &group, int mode)
{
    const int H = spinBox_canvas_h->value();
    const int N = spinBox_canvas_h_ncolumns->value();
    const int sp = spinBox_spacing->value();
    const QString pattern = lineEdit_fileText->text();
    const int dpi = sheetDpi();
    const int textH = contactsheet::textBand(pattern, font_fileText, dpi);
    // What is left of the fixed height above the text band: 600 with a band of 83 leaves 517. It
    // can be 0 or less, and then no picture is decoded.
    const int th = H - textH;
    const QString name = contactsheet::sheetName(group, checkBox_separate->isChecked(), currentFolder());

    for (int start = 0; start < group.size() && !stop_run; start += N) {
        const int end = qMin(group.size(), start + N);
        // The strip is sized once from the pictures' headers, so that nothing is copied as it grows.
        QVector<QSize> fulls;
        QVector<int> widths;
        qint64 total = 0;
        for (int i = start; i < end; ++i) {
            const QSize full = cellImageSize(group.at(i));
            int w = th > 0 ? contactsheet::widthAtHeight(full, th) : 0;
            // An empty first picture keeps a square's room, so that the strip has a width at all.
            if (w == 0 && i == start)
                w = qMax(1, th);
            fulls.append(full);
            widths.append(w);
            // The spacing counts before each picture but the first: widths of 300, 200 and 100
            // with a spacing of 10 make 300 + 210 + 110 = 620. A picture of width 0 still takes
            // its gap.
            total += w + (i > start ? sp : 0);
        }
        // The sum is kept in 64 bits and bounded before the cast, as many wide pictures can exceed
        // an int.
        const QSize stripSize(int(qMin<qint64>(total, INT_MAX)), H);
        if (total > INT_MAX || !checkHoldable(stripSize))
            return;
        QImage strip = contactsheet::newSheet(stripSize, dpi);
        strip.fill(bgColor);
        int x = 0;
        for (int i = start; i < end && !stop_run; ++i) {
            progressBar->setValue(progress_count);
            ++progress_count;
            const int w = widths.at(i - start);
            if (i > start)
                x += sp;
            const QString &path = group.at(i);
            QSize full = fulls.at(i - start);
            QImage pic;
            if (th > 0 && !full.isEmpty()) {
                // The target is worked out from full before the call, which then overwrites full
                // with the size found while decoding. That one goes into the file text.
                pic = cellImage(path, QSize(contactsheet::widthAtHeight(full, th), th), &full);
                // Forced to the planned width and not to the decoded picture's own ratio, as the
                // room in the strip is already fixed.
                if (!pic.isNull())
                    pic = pic.scaled(QSize(w, th), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            QPainter painter(&strip);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            drawText(painter, QRect(x, H - textH, w, textH),
                     contactsheet::fileText(pattern, path, full, true), font_fileText, color_fileText,
                     Qt::AlignCenter);
            if (!pic.isNull())
                painter.drawImage(x, 0, pic);
            painter.end();
            x += w;
            QCoreApplication::processEvents();
        }
        // A strip that was stopped halfway is not handed on.
        if (stop_run || !sheetFinished(name, strip, mode))
            return;
    }
}

// The counterpart of create_hstrip with the width fixed. Here each picture brings its own text
// band, so the text adds to the strip's height instead of taking room from the picture.
void ContactSheetDlg::create_vstrip(const QStringList &group, int mode)
{
    const int W = spinBox_canvas_w->value();
    const int N = spinBox_canvas_w_nrows->value();
    const int sp = spinBox_spacing->value();
    const QString pattern = lineEdit_fileText->text();
    const int dpi = sheetDpi();
    const int textH = contactsheet::textBand(pattern, font_fileText, dpi);
    const QString name = contactsheet::sheetName(group, checkBox_separate->isChecked(), currentFolder());

    for (int start = 0; start < group.size() && !stop_run; start += N) {
        const int end = qMin(group.size(), start + N);
        QVector<QSize> fulls;
        QVector<int> heights;
        qint64 total = 0;
        for (int i = start; i < end; ++i) {
            const QSize full = cellImageSize(group.at(i));
            int h = contactsheet::heightAtWidth(full, W);
            // Only needed without a text band; with one, even an empty first picture gives the
            // strip some height.
            if (h == 0 && textH == 0 && i == start)
                h = qMax(1, W);
            fulls.append(full);
            heights.append(h);
            // At a width of 800, a 400 x 300 picture is 600 high. With a text band of 83 and a
            // spacing of 10, two of them make 683 + 693 = 1376.
            total += h + textH + (i > start ? sp : 0);
        }
        const QSize stripSize(W, int(qMin<qint64>(total, INT_MAX)));
        if (total > INT_MAX || !checkHoldable(stripSize))
            return;
        QImage strip = contactsheet::newSheet(stripSize, dpi);
        strip.fill(bgColor);
        int y = 0;
        for (int i = start; i < end && !stop_run; ++i) {
            progressBar->setValue(progress_count);
            ++progress_count;
            const int h = heights.at(i - start);
            if (i > start)
                y += sp;
            const QString &path = group.at(i);
            QSize full = fulls.at(i - start);
            QImage pic;
            if (W > 0 && !full.isEmpty()) {
                pic = cellImage(path, QSize(W, contactsheet::heightAtWidth(full, W)), &full);
                if (!pic.isNull())
                    pic = pic.scaled(QSize(W, h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            QPainter painter(&strip);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // The band starts right below the picture, and y then moves past both, as in the sum
            // above.
            drawText(painter, QRect(0, y + h, W, textH), contactsheet::fileText(pattern, path, full, false),
                     font_fileText, color_fileText, Qt::AlignCenter);
            if (!pic.isNull())
                painter.drawImage(0, y, pic);
            painter.end();
            y += h + textH;
            QCoreApplication::processEvents();
        }
        if (stop_run || !sheetFinished(name, strip, mode))
            return;
    }
}

// Keeps the record of the last picture asked for, but only during a run. Outside a run it is
// fetched on each call, so that later changes are seen.
JpgInfo ContactSheetDlg::recordOf(const QString &path)
{
    // Sizing and drawing ask for the same picture one after the other within a run.
    if (!running || path != record_path) {
        const QFileInfo info(path);
        // Without a manager the picture gets a new entry made from its file name alone.
        record = lji_manager_ptr ? lji_manager_ptr->get_jpginfo(info.absolutePath(), info.fileName())
                                 : JpgInfo::newEntry(info.fileName(), false);
        record_path = path;
    }
    return record;
}

// Gives the size a picture has once prepared for a cell, or an invalid size for a path that is
// empty or no file. The layout code treats such a picture as one without width or height.
QSize ContactSheetDlg::cellImageSize(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QSize();
    const QSize size = printpicture::preparedSize(path, recordOf(path));
    if (size.isValid())
        return size;
    // A header that does not tell the size: the picture itself has to.
    QSize full;
    // An empty target sets no reduced size to decode for, so this is the costly way and is taken
    // only when preparedSize gives nothing valid.
    cellImage(path, QSize(), &full);
    return full;
}

QImage ContactSheetDlg::cellImage(const QString &path, const QSize &target, QSize *fullSize)
{
    // Cleared first, so that the early return below does not leave the caller with an old size.
    if (fullSize)
        *fullSize = QSize();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QImage();
    const JpgInfo record = recordOf(path);
    printpicture::Options options;
    options.embedCaptions = checkBox_embed_caption->isChecked();
    options.screenSize = screenSizeForCaptions();
    // Twice the size it is shown at keeps the smooth reduction as fine as from the whole picture.
    const QSize cover = target.isValid() && !target.isEmpty() ? target * 2 : QSize();
    // A target of 200 x 150 asks for a cover of 400 x 300. The result need not have the target's
    // size, which is why the callers scale it themselves.
    return printpicture::prepareCovering(path, record, options, cover, fullSize);
}
