/*
 * Turns a picture file into the image a page or preview draws, and caches the outcome. openable()
 * checks the file and reads its header size, then prepareRead() decodes, turns, converts, burns in
 * captions and corrects gamma, in that order. prepare() takes this path at full size,
 * prepareCovering() at a smaller size when the captions allow it. Cache sits on top with two
 * independent slots, one for a whole picture with its halved copies and one for a reduced decode,
 * each matched by a key built from the file, the record and the options.
 */
#include "print/printpicture.h"

#include "convert/imagecomposer.h"
#include "imageformats/decodecheck.h"
#include "imageformats/readfailure.h"
#include "widgets/captions.h"

#include <QDataStream>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace printpicture {

QPoint carryCaptionPos(const QPoint &pos, const QSize &stored, int rotation, bool hflip, bool vflip)
{
    // The record's flags say "not mirrored" when set.
    return captions::turnedPoint(QPointF(pos), stored, rotation, !hflip, !vflip).toPoint();
}

double captionScale(const QSize &picture, const QSize &screen)
{
    if (screen.width() <= 0 || screen.height() <= 0 || picture.isEmpty())
        return 1.0;
    // A 4000x3000 picture on a 1920x1080 screen gives max(2.08, 2.78) = 2.78, so a text 100 pixels
    // wide there becomes about 278 pixels wide in the picture.
    return qMax(double(picture.width()) / screen.width(), double(picture.height()) / screen.height());
}

void burnCaptions(QImage &picture, const QList<Tiption> &captions, double scale)
{
    // Written as !(scale > 0) so that a NaN is turned away along with zero and negative scales.
    if (picture.isNull() || captions.isEmpty() || !(scale > 0))
        return;
    QGraphicsTextItem item;
    QPainter onPicture(&picture);
    for (const Tiption &t : captions) {
        item.setPlainText(t.caption);
        QColor color = t.color;
        color.setAlpha(t.alpha);
        item.setDefaultTextColor(color);
        item.setFont(t.font);
        const QRectF bounds = item.boundingRect();
        const int tw = int(std::lround(bounds.width() * scale));
        const int th = int(std::lround(bounds.height() * scale));
        // The product is taken in 64 bits, since two large ints could overflow before the
        // comparison. A caption that rounds to nothing or passes the budget is left out, and the
        // others are still drawn.
        if (tw <= 0 || th <= 0 || qint64(tw) * th > decodecheck::kPixelBudget)
            continue;
        QImage text(tw, th, QImage::Format_ARGB32);
        text.fill(Qt::transparent);
        {
            QPainter painter(&text);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            // The text is laid out at screen size and scaled by the painter, so its glyphs are
            // drawn at the final resolution rather than enlarged as pixels.
            painter.scale(scale, scale);
            QStyleOptionGraphicsItem option;
            option.exposedRect = bounds;
            item.paint(&painter, &option, nullptr);
        }
        onPicture.drawImage(captions::corner_inside(picture.size(), bounds.size() * scale, QPointF(t.pos)),
                            text);
    }
}

namespace {

int turnOf(const JpgInfo &record)
{
    // Only quarter turns count: 45 or -90 is taken as no turn. Pixels, captions and sizes all go
    // by this value.
    return record.rotation == 90 || record.rotation == 180 || record.rotation == 270 ? record.rotation : 0;
}

// Reads the picture of `path`, at `decodeSize` when that is valid, and turns, mirrors, converts
// and finishes it. `stored` is the size in the file (invalid when the header does not say).
QImage prepareRead(QImageReader &reader, QSize stored, const QSize &decodeSize, const JpgInfo &record,
                   const Options &options)
{
    QImage picture;
    if (!decodecheck::read(reader, &picture, decodeSize))
        return QImage();
    const QSize unturned = stored.isValid() ? stored : picture.size();

    const int rotation = turnOf(record);
    // Skipped when nothing is turned and both flags say "not mirrored". The transform is built
    // from a copy holding the checked rotation, so that pixels and caption positions turn by the
    // same angle.
    if (rotation != 0 || !record.hflip || !record.vflip) {
        JpgInfo turn = record;
        turn.rotation = qint16(rotation);
        picture = picture.transformed(viewTransform(turn), Qt::FastTransformation);
    }
    // RGB32 pixels already carry an opaque alpha: the same bytes are ARGB32, no copy needed.
    if (picture.format() == QImage::Format_RGB32)
        picture.reinterpretAsFormat(QImage::Format_ARGB32);
    else if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);

    if (options.embedCaptions && !record.list_tiption.isEmpty()) {
        QList<Tiption> carried = record.list_tiption;
        for (Tiption &t : carried)
            t.pos = carryCaptionPos(t.pos, unturned, rotation, record.hflip, record.vflip);
        burnCaptions(picture, carried, captionScale(picture.size(), options.screenSize));
    }
    if (options.gamma != 0) {
        // Gamma comes last, so burnt-in captions change with the picture. The value is held to the
        // range, 250 becoming 100.
        const int params[3] = {0, 0, qBound(-100, options.gamma, 100)};
        ImageComposer::setBCG(&picture, params);
    }
    return picture;
}

bool openable(const QString &path, QImageReader &reader, QSize *stored)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    reader.setFileName(path);
    // Keeps the pixels and the header size in the same stored frame; the turn comes from the
    // record alone.
    reader.setAutoTransform(false);
    *stored = reader.size();
    // The whole picture is what a page holds; a smaller decode is only a preview's.
    readfailure::clear();
    return decodecheck::admit(reader);
}

QSize turned(const QSize &stored, const JpgInfo &record)
{
    const int rotation = turnOf(record);
    return rotation == 90 || rotation == 270 ? stored.transposed() : stored;
}

} // namespace

QImage prepare(const QString &path, const JpgInfo &record, const Options &options)
{
    QImageReader reader;
    QSize stored;
    if (!openable(path, reader, &stored))
        return QImage();
    return prepareRead(reader, stored, QSize(), record, options);
}

QSize preparedSize(const QString &path, const JpgInfo &record)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QSize();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize stored = reader.size();
    return stored.isValid() ? turned(stored, record) : QSize();
}

bool mayReduce(const JpgInfo &record, const Options &options)
{
    return !options.embedCaptions || record.list_tiption.isEmpty();
}

QImage prepareCovering(const QString &path, const JpgInfo &record, const Options &options, const QSize &cover,
                       QSize *fullSize)
{
    if (fullSize)
        *fullSize = QSize();
    QImageReader reader;
    QSize stored;
    if (!openable(path, reader, &stored))
        return QImage();
    QSize decode;
    if (stored.isValid() && mayReduce(record, options) && cover.width() > 0 && cover.height() > 0) {
        const QSize want = turned(cover, record); // back into the stored frame
        // With a 4000x3000 file turned by 90 and a cover of 600x900, the wanted size is 900x600
        // and the decode 900x675, which turns into 675x900 and covers both sides.
        const QSize scaled = stored.scaled(want, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < stored.width() && scaled.height() < stored.height())
            decode = scaled;
    }
    const QImage picture = prepareRead(reader, stored, decode, record, options);
    if (fullSize && !picture.isNull())
        *fullSize = stored.isValid() ? turned(stored, record) : picture.size();
    return picture;
}

QByteArray Cache::keyOf(const QString &path, const JpgInfo &record, const Options &options) const
{
    const QFileInfo info(path);
    QByteArray k;
    QDataStream out(&k, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    // File time and size are in the key, so a picture overwritten under the same path is read
    // again.
    out << path << info.isFile() << info.size() << info.lastModified().toMSecsSinceEpoch() << record.rotation
        << record.hflip << record.vflip << options.embedCaptions << options.gamma;
    // Captions and the screen only matter when they are burnt in.
    if (options.embedCaptions)
        out << record.list_tiption << options.screenSize;
    return k;
}

QImage Cache::prepared(const QString &path, const JpgInfo &record, const Options &options)
{
    const QByteArray k = keyOf(path, record, options);
    if (k != key) {
        // Drop the old picture first: two large ones need not live at once.
        clear();
        // A null result is kept under its key too, so an unreadable file is not tried again at
        // each call until something in the key changes.
        image = prepare(path, record, options);
        key = k;
        ++count;
    }
    return image;
}

QImage Cache::reduced(const QString &path, const JpgInfo &record, const Options &options, const QSize &box)
{
    const QImage full = prepared(path, record, options);
    if (full.isNull() || box.width() <= 0 || box.height() <= 0)
        return full;
    // The most halvings that still leave the copy covering the box.
    int halvings = 0;
    // 4000x3000 for a box of 900x700 halves to 2000x1500 and 1000x750 but not to 500x375, so two
    // halvings are taken.
    while ((full.width() >> (halvings + 1)) >= box.width() &&
           (full.height() >> (halvings + 1)) >= box.height() && (full.width() >> (halvings + 1)) > 0 &&
           (full.height() >> (halvings + 1)) > 0)
        ++halvings;
    if (halvings == 0)
        return full;
    auto found = levels.constFind(halvings);
    if (found != levels.constEnd())
        return found.value();
    // Start from the smallest copy that is still larger.
    QImage from = full;
    // The map runs in ascending order, so the last match is the smallest usable source. The copies
    // belong to the current `image`, because clear() empties the map before another one is set.
    for (auto it = levels.constBegin(); it != levels.constEnd(); ++it)
        if (it.key() < halvings)
            from = it.value();
    const QImage copy = from.scaled(QSize(full.width() >> halvings, full.height() >> halvings),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    levels.insert(halvings, copy);
    return copy;
}

QSize Cache::preparedSize(const QString &path, const JpgInfo &record, const Options &options)
{
    const QByteArray k = keyOf(path, record, options);
    if (k == key)
        return image.size();
    if (k == smallKey)
        return small.isNull() ? QSize() : smallFull;
    const QSize size = printpicture::preparedSize(path, record);
    // A header that tells nothing: the whole picture has to say it.
    return size.isValid() ? size : prepared(path, record, options).size();
}

QImage Cache::preview(const QString &path, const JpgInfo &record, const Options &options, const QSize &box)
{
    const QByteArray k = keyOf(path, record, options);
    if (k == key || !mayReduce(record, options) || box.width() <= 0 || box.height() <= 0)
        return reduced(path, record, options, box);
    // A box of 300x200 leads to a decode covering 900x600, and later boxes up to the copy's size
    // are served from it. A null copy records a failed read and is returned without another try.
    if (k == smallKey && (small.isNull() || (small.width() >= box.width() && small.height() >= box.height())))
        return small;
    // Three times the box leaves room for zooming in before the file is read again.
    QSize full;
    QImage copy = prepareCovering(path, record, options, box * 3, &full);
    ++count;
    if (!copy.isNull() && copy.size() == full) {
        // Nothing was saved by reducing: this is the whole prepared picture.
        clear();
        key = k;
        image = copy;
        return reduced(path, record, options, box);
    }
    smallKey = k;
    small = copy;
    smallFull = full;
    return small;
}

// `count` is left as it is, so a caller comparing preparations() before and after is not misled by
// a clear.
void Cache::clear()
{
    key.clear();
    image = QImage();
    levels.clear();
    smallKey.clear();
    small = QImage();
    smallFull = QSize();
}

} // namespace printpicture
