// A page composed: the layout, picture and caption options read from the form, and the
// picture, header and footer painted on a page.

#include "print/printdialog.h"

#include "store/lji_manager.h"
#include "widgets/buttons9widget.h"
#include "widgets/filetreewidget.h"
#include "widgets/filetreewidgetitem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include <cmath>

QString PrintDialog::currentPath() const
{
    const QTreeWidgetItem *row = fileTreeWidget->currentItem();
    if (!row)
        return QString();
    return row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') + row->text(FileTreeWidget::NameColumn);
}

printpage::Layout PrintDialog::layoutOptions(int dpi) const
{
    printpage::Layout layout;
    layout.mode = radio_originalSize->isChecked() ? printpage::OriginalSize
                  : radio_customSize->isChecked() ? printpage::CustomSize
                                                  : printpage::FitPage;
    layout.customBox = QSize(printpage::lengthToPixels(lineEdit_custom_w->text(), unit_per_mm, dpi),
                             printpage::lengthToPixels(lineEdit_custom_h->text(), unit_per_mm, dpi));
    layout.rotateFit = checkBox_rotate_fit->isChecked();
    layout.keepAspect = checkBox_keep_aspect->isChecked();
    layout.anchor = buttons9_pos->buttonGroup->checkedId();
    return layout;
}

QSize PrintDialog::screenSizeForCaptions() const
{
    if (caption_screen_size.isValid())
        return caption_screen_size;
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->geometry().size() : QSize();
}

printpicture::Options PrintDialog::pictureOptions() const
{
    printpicture::Options options;
    options.embedCaptions = checkBox_embed_tiption->isChecked();
    options.gamma = spinBox_gamma->value();
    options.screenSize = screenSizeForCaptions();
    return options;
}

printpage::Text PrintDialog::headerFooter(int i, const QString &path, const QSize &dsize) const
{
    int index = 0;
    int count = -1;
    if (const auto *row = static_cast<const FileTreeWidgetItem *>(fileTreeWidget->currentItem())) {
        index = fileTreeWidget->currentFileIndex() + 1;
        const QTreeWidgetItem *parent = row->parent();
        const int rows = parent ? parent->childCount() : fileTreeWidget->topLevelItemCount();
        count = 0;
        for (int r = 0; r < rows; ++r) {
            const QTreeWidgetItem *sibling = parent ? parent->child(r) : fileTreeWidget->topLevelItem(r);
            if (sibling->text(FileTreeWidget::TypeColumn) != FileTreeWidgetItem::FolderType)
                ++count;
        }
    }
    printpage::Text t;
    t.text = printpage::replacePlaceholders(lineEdit_hf[i]->text(), path, index, count, dsize,
                                            QDateTime::currentDateTime());
    t.font = current_font_hf[i];
    t.color = current_color_hf[i];
    t.align = comboBox_hf[i]->currentIndex();
    return t;
}

void PrintDialog::composePage(QPainter &painter, const QString &path, const printpage::Geometry &page,
                              bool preview)
{
    const QFileInfo info(path);
    const bool file = !path.isEmpty() && info.isFile();
    const JpgInfo record =
        file && lji_manager ? lji_manager->get_jpginfo(info.absolutePath(), info.fileName()) : JpgInfo();
    const printpicture::Options options = pictureOptions();
    if (!use_picture_cache)
        pictureCache.clear();
    const printpage::Layout layout = layoutOptions(page.dpi);
    const bool reducedPreview = preview && printPreviewWidget && page.dpi > 0;
    // The bands depend on the fonts and on which texts are there, not on the picture's size.
    const printpage::Bands bands = printpage::bandsOf(headerFooter(Header, path, QSize()),
                                                      headerFooter(Footer, path, QSize()), painter.device());

    QImage drawn;
    QSize prepared;
    printpage::Placement placement;
    if (!reducedPreview) {
        drawn = file ? pictureCache.prepared(path, record, options) : QImage();
        prepared = drawn.size();
        placement = printpage::place(prepared, page, layout, bands);
    } else if (file) {
        // The preview shows a device pixel at zoom × screen DPI ÷ printer DPI: a copy reduced to
        // that is drawn there, decoded small where it may be; the printer always gets the whole
        // picture. The placement follows from the whole picture's size all the same.
        prepared = pictureCache.preparedSize(path, record, options);
        placement = printpage::place(prepared, page, layout, bands);
        const double zoom = qMax(0.01, printPreviewWidget->zoomFactor());
        const double scale =
            zoom * printPreviewWidget->logicalDpiX() * printPreviewWidget->devicePixelRatioF() / page.dpi;
        QSize box = placement.turn ? placement.placed.transposed() : placement.placed;
        box = QSize(int(std::ceil(box.width() * scale)), int(std::ceil(box.height() * scale)));
        drawn = prepared.isValid() ? pictureCache.preview(path, record, options, box) : QImage();
        // Averaged down to the size it is seen at: sampled while drawn, thin lines would break.
        if (!drawn.isNull() && !box.isEmpty() && drawn.width() > box.width() && drawn.height() > box.height())
            drawn = drawn.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (drawn.isNull() && prepared.isValid()) {
        // Told by the header, but not decodable: no picture.
        prepared = QSize(0, 0);
        placement = printpage::place(prepared, page, layout, bands);
    }
    const QSize dsize = drawn.isNull() ? QSize(0, 0) : placement.dsize;
    printpage::paint(painter, page, layout, drawn, drawn.isNull() ? QSize() : prepared,
                     headerFooter(Header, path, dsize), headerFooter(Footer, path, dsize), preview);
}
