// The watermark picture of batch convert: chosen once, prepared whenever its settings change, and
// painted unchanged onto every converted picture.

#include "convert/convertdlg.h"

#include "convert/convertengine.h"
#include "convert/transformdlg.h"
#include "imageformats/decodecheck.h"
#include "platform/logging.h"
#include "store/lji_manager.h"
#include "widgets/buttons9widget.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

// Scales the opacity of the whole image in place. With alpha 128 an opaque pixel gets 128 * 255 /
// 255 = 128, and one with alpha 100 gets 128 * 100 / 255 = 50. The conversion to ARGB32 lets a
// scan line be read as QRgb with colours not premultiplied, so only the alpha has to change; the
// result stays in that format.
void set_image_alpha(QImage &image, int alpha)
{
    if (image.isNull())
        return;
    alpha = qBound(0, alpha, 255);
    // Multiplied rather than replaced, so that the transparent parts of a logo stay transparent.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), alpha * qAlpha(p) / 255);
        }
    }
    image = out;
}

// Where a w x h box goes on a W x H picture: by anchor id or at a top-left percent, then held
// at least the offsets away from every edge (a box too big starts at the left or top margin).
QPointF ConvertDlg::place_box(const QSizeF &picture, const QSizeF &box, const convertoptions::Placement &place)
{
    const double W = picture.width(), H = picture.height(), w = box.width(), h = box.height();
    const int anchor = place.anchor, ox = place.offsetX, oy = place.offsetY;
    double x = 0, y = 0;
    // The percentage places the box's top-left corner, not its centre: 50 on a picture 800 wide
    // gives x = 400.
    if (place.topLeft) {
        x = place.percentX * W / 100;
        y = place.percentY * H / 100;
    } else if (anchor >= 0 && anchor < 9) {
        // Anchors count row by row from the top left. Anchor 5 is column 2, row 1: with W = 800, w
        // = 100 and ox = 10 the box starts at x = 690, halfway down.
        const int column = anchor % 3;
        const int row = anchor / 3;
        x = column == 0 ? ox : column == 1 ? (W - w) / 2 : W - w - ox;
        y = row == 0 ? oy : row == 1 ? (H - h) / 2 : H - h - oy;
    }
    // The lower bound is applied last so that it wins when the box does not fit: W = 100, w = 150
    // and ox = 10 give an upper bound of -60, and x becomes 10. With neither a percentage nor an
    // anchor, x and y start at 0 and are limited in the same way.
    x = std::max(double(ox), std::min(x, W - w - ox));
    y = std::max(double(oy), std::min(y, H - h - oy));
    return QPointF(x, y);
}

// The old source is dropped first, so an empty path or a failed read leaves no watermark and
// returns false. The prepared image and the thumbnail are rebuilt in either case.
bool ConvertDlg::load_watermark(const QString &path)
{
    image_watermark_src = QImage();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        const QImage read = decodecheck::read(reader);
        if (!read.isNull())
            image_watermark_src = convertengine::to32bit(read);
    }
    image_watermark = image_watermark_src;
    refresh_watermark();
    return !image_watermark_src.isNull();
}

void ConvertDlg::pushButton_watermark_browse_clicked()
{
    const QString filter =
        tr("Image Files") +
        QStringLiteral(" (%1)").arg(nameFilters ? nameFilters->join(QLatin1Char(' ')) : QString());
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Choose the image for watermark"), currentDir(), filter);
    transformDialog->ui.lineEdit_watermark_dirfn->setText(path);
    if (!path.isEmpty())
        load_watermark(path);
}

// The order matters. Resizing starts again from the source, so the alpha is multiplied in just
// once, and the thumbnail then shows the finished image. Applying alpha 128 twice without a resize
// between would leave an opaque pixel at 64.
void ConvertDlg::refresh_watermark()
{
    resize_image_watermark();
    change_watermark_alpha();
    set_watermark_thumb();
}

// Scales from image_watermark_src and not from the last result, so repeated changes of size do not
// add up their losses.
void ConvertDlg::resize_image_watermark()
{
    qCDebug(lcConvert) << "resize_image_watermark()";
    const Ui::TransformDlg &t = transformDialog->ui;
    if (t.groupBox_watermark_resize->isChecked()) {
        const int w = t.lineEdit_watermark_pixel_w->text().toInt();
        const int h = t.lineEdit_watermark_pixel_h->text().toInt();
        const Qt::AspectRatioMode mode =
            t.checkBox_watermark_keep_aspect->isChecked() ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
        // The final size is worked out before any scaling so that the pixel budget can be checked
        // first, in 64 bits to keep the product from overflowing. With the aspect kept, a 400 x
        // 200 source in a 100 x 100 box gives 100 x 50. Text that is no number reads as 0 and
        // gives a null image, shown as "0 X 0".
        const QSize size = image_watermark_src.size().scaled(QSize(w, h), mode);
        if (w <= 0 || h <= 0 || image_watermark_src.isNull() || size.isEmpty() ||
            qint64(size.width()) * size.height() > decodecheck::kPixelBudget)
            image_watermark = QImage();
        else
            image_watermark =
                image_watermark_src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        image_watermark = image_watermark_src;
    }
    t.label_watermark_size->setText(
        QStringLiteral("%1 X %2").arg(image_watermark.width()).arg(image_watermark.height()));
}

void ConvertDlg::change_watermark_alpha()
{
    qCDebug(lcConvert) << "change_watermark_alpha()";
    set_image_alpha(image_watermark, transformDialog->ui.spinBox_watermark_alpha->value());
}

// Only the label's copy is fitted to the label; image_watermark keeps the size that is painted on
// pictures.
void ConvertDlg::set_watermark_thumb()
{
    qCDebug(lcConvert) << "set_watermark_thumb()";
    QLabel *label = transformDialog->ui.label_watermark_thumb;
    if (image_watermark.isNull() || label->width() <= 0 || label->height() <= 0) {
        label->setPixmap(QPixmap());
        return;
    }
    label->setPixmap(QPixmap::fromImage(
        image_watermark.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The result tells whether the transform is switched on, not whether anything was painted: a null
// picture or mark also returns true.
bool ConvertDlg::watermark(QImage &image)
{
    const convertoptions::Options o = options();
    if (!o.has(Transform::Watermark))
        return false;
    qCDebug(lcConvert) << "watermark()";
    // During a run the copy taken at its start, which the GUI thread does not change.
    const QImage &mark = o.watermark.image;
    if (image.isNull() || mark.isNull())
        return true;
    const QPointF at = place_box(image.size(), mark.size(), o.watermark.place);
    // QPainter cannot paint on every image format, indexed ones for example, so other formats are
    // converted to 32 bits first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = convertengine::to32bit(image);
    QPainter painter(&image);
    painter.drawImage(at, mark);
    return true;
}

// Tests the loaded source, not the resized copy.
bool ConvertDlg::watermark_missing()
{
    return checkedTransforms().contains(Transform::Watermark) && image_watermark_src.isNull();
}
