#pragma once

#include "store/jpginfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>

// Readying a picture for a page or a sheet: read it, turn and mirror it as its record says
// (no EXIF orientation), make it 32-bit ARGB, burn in its captions and correct its gamma.
namespace printpicture {

struct Options
{
    bool embedCaptions = false;
    int gamma = 0; // -100..100, 0 = none
    // The screen the captions are measured against (see captionScale).
    QSize screenSize;
};

// A caption's stored position carried into the frame of the turned and mirrored picture;
// `stored` is the picture's size before the turn.
QPoint carryCaptionPos(const QPoint &pos, const QSize &stored, int rotation, bool hflip, bool vflip);

// max(picture width / screen width, picture height / screen height): a caption then covers
// the share of the picture it covers on that screen with the picture fitted. 1 without a screen.
double captionScale(const QSize &picture, const QSize &screen);

// Draws each caption's text centred on its (already carried) position, at `scale`.
void burnCaptions(QImage &picture, const QList<Tiption> &captions, double scale);

// The prepared picture, or a null image when the path is no regular file, cannot be decoded or
// is beyond the pixel budget. `record` gives turn, mirroring and captions.
QImage prepare(const QString &path, const JpgInfo &record, const Options &options);

// The size prepare() gives, from the file's header alone (the stored size, turned by the record);
// invalid when the header does not tell it.
QSize preparedSize(const QString &path, const JpgInfo &record);

// Whether a picture smaller than prepare()'s may stand in for it scaled down: not when captions
// are burnt in, whose size follows the whole picture.
bool mayReduce(const JpgInfo &record, const Options &options);

// As prepare(), but decoded at a reduced size (JPEG scales while decoding) that still covers
// `cover` in both directions, when mayReduce() allows it and the picture is larger; otherwise
// the whole prepared picture. *fullSize (optional) gets the size prepare() would give.
QImage prepareCovering(const QString &path, const JpgInfo &record, const Options &options, const QSize &cover,
                       QSize *fullSize = nullptr);

// Keeps the last prepared picture, keyed by everything that changes it: the file (path, time,
// size), the record's turn, mirroring and captions, and the options. Also keeps reduced copies
// for previews of that picture.
class Cache
{
public:
    QImage prepared(const QString &path, const JpgInfo &record, const Options &options);
    // A copy of the prepared picture at least as large as `box` (in one direction), reduced by a
    // power of two, so that zoom steps reuse it; the full picture when no halving fits.
    QImage reduced(const QString &path, const JpgInfo &record, const Options &options, const QSize &box);
    // A copy for a preview that covers `box`: decoded reduced (prepareCovering, with room for
    // zooming in) when no whole picture is kept and the options allow it, else from the whole.
    QImage preview(const QString &path, const JpgInfo &record, const Options &options, const QSize &box);
    // The prepared picture's size without decoding when the header tells it.
    QSize preparedSize(const QString &path, const JpgInfo &record, const Options &options);
    void clear();
    // How often a picture had to be prepared afresh; lets a caller see that a repaint reused it.
    int preparations() const { return count; }

private:
    QByteArray keyOf(const QString &path, const JpgInfo &record, const Options &options) const;
    QByteArray key;
    QImage image;
    QMap<int, QImage> levels; // halvings of `image` by their count
    QImage small;             // a reduced decode for previews, under `smallKey`
    QByteArray smallKey;
    QSize smallFull;          // the size the whole prepared picture has
    int count = 0;
};

} // namespace printpicture
