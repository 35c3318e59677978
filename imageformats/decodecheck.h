#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <atomic>

class QImageReader;

// The check every picture decode passes before it allocates: a size stated in a file never makes
// the program build a picture larger than it can hold. Qt's image readers take the stated size
// at face value, and several (PNG among them) claim to scale while decoding yet build the whole
// picture first, so reduced-size decoding is trusted only from readers known to scale as they go.
namespace decodecheck {

// Largest picture any path decodes, resamples or shows (1 GiB at 32 bpp).
constexpr qint64 kPixelBudget = 256LL * 1024 * 1024;

// True when the reader's format really decodes at a smaller size instead of scaling afterwards.
bool scalesWhileDecoding(QImageReader &reader);

// The size the reader states before reading, a side stated negative (a top-down BMP) taken as its
// length; invalid when the reader tells none, and then the picture is read whole and measured.
QSize statedSize(QImageReader &reader);

// Pixels a read of `stored` at `target` (invalid: the whole picture) builds at its largest.
qint64 decodedPixels(QImageReader &reader, const QSize &stored, const QSize &target);

// Whether a read at `target` (invalid: the whole picture) stays within the budget. A size the
// reader cannot tell is let through: the read itself then fails or gives what the file holds.
// On refusal the reason is left in readfailure for this thread.
bool admit(QImageReader &reader, const QSize &target = QSize());

// An icon file (ICO, CUR, ICNS) holds the same picture at several sizes, the first often the
// smallest: makes the reader read its largest.
void chooseLargestImage(QImageReader &reader);

// Reads at `target` (invalid: the whole picture) without any check: a reader that scales while
// decoding is given it as its scaled size; any other reads whole and the picture is reduced here
// cheaply (imagescale::reduced), instead of the toolkit smooth-scaling the whole picture.
bool readAt(QImageReader &reader, QImage *image, const QSize &target);

// Clears this thread's reason, checks, and reads at `target` (readAt).
// A failed read gives a null image and leaves a reason: the reader's own, or the generic one.
bool read(QImageReader &reader, QImage *image, const QSize &target = QSize());
QImage read(QImageReader &reader, const QSize &target = QSize());
// The same for a file by name, as QImage(path) would read it.
QImage readFile(const QString &path, const QSize &target = QSize());

// After a failed read: when no reader left a reason and the file's first bytes name a kind of
// picture that no installed reader handles (a DDS without a DDS reader, a TGA with a palette, a
// float TIFF, a 16-bit cursor...), leaves "not supported" as the reason instead of the generic "damaged".
void explainFailure(QImageReader &reader);
// The name of that kind for a file's first and last bytes, its suffix (lower case) and its length;
// empty when the bytes name none, or one the installed readers handle.
QString unsupportedKind(const QByteArray &head, const QByteArray &tail, const QString &suffix, qint64 size);

// The sentences the user reads.
QString tooLargeText(const QSize &size);
QString damagedText();
QString notSupportedText(const QString &kind);
QString decoderFailedText();
QString decoderTooSlowText();
// The few words a grid cell has room for, for one of the sentences above.
QString shortText(const QString &reason);
// The reason left for this thread by the last failed read, or the generic one when none was left.
QString takeReason();

// Stopping a decode no one wants any more. Our own readers check stopRequested() as they go and
// give up (the raw reader kills its helper); Qt's readers cannot be stopped, so their workers are
// left to finish unseen.
// While a scope lives, decodes on this thread stop once *flag equals stopValue.
class StopScope
{
public:
    explicit StopScope(const std::atomic_bool *flag, bool stopValue = true);
    ~StopScope();
    StopScope(const StopScope &) = delete;
    StopScope &operator=(const StopScope &) = delete;

    // A decode under this scope was told to stop and may have given up part way: what it gave
    // is not the picture, even should the stop be taken back afterwards.
    bool seen() const;

private:
    const std::atomic_bool *previous;
    bool previousValue;
    bool previousSeen;
};
// While a scope lives, a decode on this thread that can be timed (the camera-raw helper) gives up
// after `ms` milliseconds: a thumbnail is not worth the wait a viewer accepts.
class TimeLimitScope
{
public:
    explicit TimeLimitScope(int ms);
    ~TimeLimitScope();
    TimeLimitScope(const TimeLimitScope &) = delete;
    TimeLimitScope &operator=(const TimeLimitScope &) = delete;

private:
    int previous;
};
// The time a decode on this thread may take: the scope's limit when one lives and is shorter.
int timeLimit(int longest);

// This thread's decode was asked to stop, or the program is ending.
bool stopRequested();
// The program is ending: every decode stops where it can, and nobody waits for the rest.
void stopAll();
bool stoppingAll();

} // namespace decodecheck
