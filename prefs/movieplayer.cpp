/*
 * Plays an animated picture through QMovie and lets the user step, scale, speed up and save its
 * frames. load_movie() first test-decodes the file with an image reader, then picks a cache mode
 * and hands the path to the movie. The movie's frameChanged and stateChanged signals refresh the
 * slider, spin box and buttons, while user input on the slider and spin box runs the other way
 * into goToFrame(). Signal blockers keep these two directions from chasing each other. Window
 * settings are read in the constructor and written in closeEvent().
 */
#include "prefs/movieplayer.h"

#include "imageformats/decodecheck.h"
#include "platform/logging.h"
#include "platform/storedstate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
QIcon iconOr(const QString &path, QStyle::StandardPixmap fallback, const QWidget *w)
{
    // An icon made from a missing file need not be null, so the sizes it can offer decide whether
    // the style's icon is used.
    QIcon icon(path);
    return icon.availableSizes().isEmpty() ? w->style()->standardIcon(fallback) : icon;
}

QSettings playerSettings()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_moviePlayer"));
}
} // namespace

MoviePlayer::MoviePlayer(QWidget *parent) : QDialog(parent)
{
    movie = new QMovie(this);
    movie->setCacheMode(QMovie::CacheAll);

    movieLabel = new QLabel(tr("No movie loaded"));
    movieLabel->setAlignment(Qt::AlignCenter);
    // With its size hint ignored, a frame scaled up to the label cannot stop the window from being
    // made smaller again.
    movieLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    movieLabel->setBackgroundRole(QPalette::Dark);
    movieLabel->setAutoFillBackground(true);

    movie_dir = QStringLiteral("movies");

    frameLabel = new QLabel(tr("Current frame") + QLatin1Char(':'));
    frameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frameSlider = new QSlider(Qt::Horizontal);
    frameSlider->setTickPosition(QSlider::TicksBelow);
    frameSlider->setTickInterval(10);
    frameSpinBox = new QSpinBox;
    connect(frameSlider, &QSlider::valueChanged, this, &MoviePlayer::frameSlider_valueChanged);
    // The spin box does not touch the movie itself: it moves the slider, whose handler then jumps
    // to the frame.
    connect(frameSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), frameSlider, &QSlider::setValue);
    auto *frameRow = new QHBoxLayout;
    frameRow->addWidget(frameLabel);
    frameRow->addWidget(frameSlider);
    frameRow->addWidget(frameSpinBox);

    auto makeButton = [this](QToolButton *&button, const char *icon, QStyle::StandardPixmap fallback,
                             const QString &tip, void (MoviePlayer::*slot)()) {
        button = new QToolButton;
        button->setIcon(iconOr(QString::fromLatin1(icon), fallback, this));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(tip);
        connect(button, &QToolButton::clicked, this, slot);
    };
    makeButton(openButton, ":/icons/fileopen.png", QStyle::SP_DialogOpenButton, tr("Open File"),
               &MoviePlayer::open);
    makeButton(reloadButton, ":/icons/refresh.png", QStyle::SP_BrowserReload, tr("Reload"),
               &MoviePlayer::reloadMovie);
    makeButton(saveButton, ":/icons/save.png", QStyle::SP_DialogSaveButton, tr("Save Current Frame"),
               &MoviePlayer::saveCurrentFrame);
    makeButton(playButton, ":/icons/media-play-16.png", QStyle::SP_MediaPlay, tr("Play"),
               &MoviePlayer::playButton_clicked);
    makeButton(stopButton, ":/icons/media-stop-16.png", QStyle::SP_MediaStop, tr("Stop"),
               &MoviePlayer::stopButton_clicked);
    auto *buttons = new QHBoxLayout;
    for (QToolButton *b : {openButton, reloadButton, saveButton, playButton, stopButton})
        buttons->addWidget(b);

    fitCheckBox = new QCheckBox(tr("Fit to Window"));
    connect(fitCheckBox, &QCheckBox::clicked, this, &MoviePlayer::fitToWindow);
    speedLabel = new QLabel(tr("Speed") + QLatin1Char(':'));
    speedSpinBox = new QSpinBox;
    speedSpinBox->setRange(1, 9999);
    speedSpinBox->setSuffix(QStringLiteral(" %"));
    // Connected before the stored speed is put into the box further down, so that a change made
    // there reaches the movie too.
    connect(speedSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), movie, &QMovie::setSpeed);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addLayout(buttons);
    buttonRow->addStretch();
    buttonRow->addWidget(fitCheckBox);
    buttonRow->addSpacing(5);
    buttonRow->addWidget(speedLabel);
    buttonRow->addWidget(speedSpinBox);

    connect(movie, &QMovie::frameChanged, this, &MoviePlayer::updateFrameSlider);
    connect(movie, &QMovie::stateChanged, this, &MoviePlayer::updateButtons);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addWidget(movieLabel);
    mainLayout->addLayout(frameRow);
    mainLayout->addLayout(buttonRow);

    // No frame exists yet, so these two calls start the window with the slider and the play and
    // stop buttons disabled.
    updateFrameSlider();
    updateButtons();
    setWindowTitle(tr("GIF Animation"));
    resize(400, 400);

    QSettings settings = playerSettings();
    // setChecked() does not emit clicked, so restoring the box does not run fitToWindow().
    fitCheckBox->setChecked(settings.value(QStringLiteral("fitCheckBox_SE"), true).toBool());
    speedSpinBox->setValue(settings.value(QStringLiteral("speedSpinBox_SE"), 100).toInt());
    storedstate::restoreGeometry(this, settings.value(QStringLiteral("saved_geometry_SE")).toByteArray());
}

MoviePlayer::~MoviePlayer()
{
    // The object is still a MoviePlayer here, so close() reaches closeEvent() below and the
    // settings are stored even if the window is destroyed without being closed.
    close();
}

void MoviePlayer::load_movie(const QString &path)
{
    QImageReader reader;
    if (!path.isEmpty())
        reader.setFileName(path);
    movie_size = path.isEmpty() ? QSize() : reader.size();
    const int count = path.isEmpty() ? -1 : reader.imageCount();
    // A header alone is no movie: the first frame must decode, within the budget; the player
    // decodes no frame of a movie refused here.
    readable = !path.isEmpty() && !decodecheck::read(reader).isNull();
    // Refused and unmeasurable files share the size -1 x -1, which makes fitToWindow() return
    // early.
    if (!readable || !movie_size.isValid())
        movie_size = QSize(-1, -1);
    movie_dir = path.isEmpty() ? QStringLiteral(".") : QFileInfo(path).path();

    movie->stop();
    // Keeping every frame of a long, large animation would take gigabytes.
    const qint64 frameBytes = movie_size.isValid() ? qint64(movie_size.width()) * movie_size.height() * 4 : 0;
    // The budget is 268435456 bytes. At 1000 x 800 a frame takes 3200000 bytes, so 83 frames
    // (265600000) are cached and 84 (268800000) are not. A count of zero or less means unknown and
    // is cached. The cast to qint64 comes before the multiplication so that large frames do not
    // overflow an int.
    const bool cacheAll = count <= 0 || frameBytes * count <= cacheBudget;
    movie->setCacheMode(cacheAll ? QMovie::CacheAll : QMovie::CacheNone);
    // setText() below detaches the movie from the label, so it has to be attached again on each
    // load.
    movieLabel->setMovie(movie);
    movie->setFileName(path);
    dirfn = path;
    if (path.isEmpty())
        movieLabel->setText(tr("No movie loaded"));
    else if (!readable)
        movieLabel->setText(decodecheck::takeReason());
    qCDebug(lcPrefs) << "load_movie" << path << movie_size << count << (cacheAll ? "cache all" : "no cache");

    // Frames are numbered from 0: a movie of 12 frames gets the range 0 to 11 and the suffix
    // "/11".
    const int n = frameCount() - 1;
    frameSpinBox->setRange(0, n);
    frameSpinBox->setSuffix(QStringLiteral("/%1").arg(n));
    updateFrameSlider();
    updateButtons();
}

void MoviePlayer::start_movie()
{
    // Starting comes first because it brings up a frame, which fitToWindow() then shows again at
    // the right size.
    movie->start();
    fitToWindow();
}

int MoviePlayer::frameCount() const
{
    // -1 stands for no usable movie, while QMovie itself answers 0 when the format cannot tell its
    // frame count.
    if (movie->fileName().isEmpty() || !readable)
        return -1;
    return movie->isValid() ? movie->frameCount() : -1;
}

void MoviePlayer::fitToWindow()
{
    // A movie of unknown or empty size has nothing to scale.
    if (movie_size.width() <= 0 || movie_size.height() <= 0)
        return;
    if (fitCheckBox->isChecked()) {
        const QSize label = movieLabel->size();
        // The smaller ratio keeps the whole picture visible and its proportions intact. A 300 x
        // 200 movie in a 400 x 330 label has ratios 1.33 and 1.65, so it becomes 400 x 267 after
        // rounding.
        const double s =
            qMin(double(label.width()) / movie_size.width(), double(label.height()) / movie_size.height());
        const QSize scaled(int(std::floor(movie_size.width() * s + 0.5)),
                           int(std::floor(movie_size.height() * s + 0.5)));
        // Very flat pictures can round to nothing: 1000 x 1 in a label 400 wide gives a height of
        // 0, and the old scale is kept.
        if (scaled.width() <= 0 || scaled.height() <= 0)
            return;
        movie->setScaledSize(scaled);
    } else {
        movie->setScaledSize(movie_size);
    }
    // QMovie does nothing when told to jump to the frame it is on, so the new size is shown by
    // stepping to a neighbour and back: 5 goes to 4 and returns, 0 goes to 1 and returns. With no
    // frame yet (-1) the first call brings up frame 0 and the second is refused.
    const int k = movie->currentFrameNumber();
    goToFrame(k <= 0 ? k + 1 : k - 1);
    goToFrame(k);
}

bool MoviePlayer::goToFrame(int frame)
{
    if (frame < 0)
        return false;
    if (movie->jumpToFrame(frame))
        return true;
    // With all frames cached there is no other way to reach the frame, so the failed jump is
    // final.
    if (movie->cacheMode() != QMovie::CacheNone)
        return false;
    // Going from frame 7 to 3 rewinds to 0 and then takes three steps; going from 7 to 9 just
    // takes two. A step that fails, as past the last frame, ends the attempt.
    if (frame < movie->currentFrameNumber() || movie->currentFrameNumber() < 0) {
        if (!movie->jumpToFrame(0))
            return false;
    }
    while (movie->currentFrameNumber() < frame) {
        if (!movie->jumpToNextFrame())
            return false;
    }
    return movie->currentFrameNumber() == frame;
}

void MoviePlayer::resizeEvent(QResizeEvent *event)
{
    fitToWindow();
    QDialog::resizeEvent(event);
}

void MoviePlayer::updateFrameSlider()
{
    const int k = movie->currentFrameNumber();
    // Without the blocker, showing the movie's position would count as the user moving the slider
    // and jump the movie again.
    const QSignalBlocker blocker(frameSlider);
    if (k < 0) {
        frameSlider->setMaximum(0);
    } else {
        const int count = movie->frameCount();
        // When the count is unknown the slider's range only grows, as far as the highest frame
        // reached. The maximum is set before the value because the slider clamps its value to the
        // range.
        if (count <= 0) {
            if (frameSlider->maximum() < k)
                frameSlider->setMaximum(k);
        } else {
            frameSlider->setMaximum(count - 1);
        }
        frameSlider->setValue(k);
        const QSignalBlocker spinBlocker(frameSpinBox);
        frameSpinBox->setValue(k);
    }
    frameLabel->setEnabled(k >= 0);
    frameSlider->setEnabled(k >= 0);
}

void MoviePlayer::updateButtons()
{
    // A single picture has nothing to play; a count of 0 means unknown, so the button stays
    // usable.
    playButton->setEnabled(readable && movie->isValid() && movie->frameCount() != 1);
    if (movie->state() == QMovie::Running) {
        playButton->setIcon(
            iconOr(QStringLiteral(":/icons/media-pause-16.png"), QStyle::SP_MediaPause, this));
        playButton->setToolTip(tr("Pause"));
    } else {
        playButton->setIcon(iconOr(QStringLiteral(":/icons/media-play-16.png"), QStyle::SP_MediaPlay, this));
        playButton->setToolTip(tr("Play"));
    }
    stopButton->setEnabled(movie->state() != QMovie::NotRunning);
}

void MoviePlayer::playButton_clicked()
{
    if (movie->state() == QMovie::Running)
        movie->setPaused(true);
    else if (movie->state() == QMovie::Paused)
        movie->setPaused(false);
    else
        movie->start();
    updateButtons();
}

void MoviePlayer::stopButton_clicked()
{
    movie->stop();
    // stop() leaves the current frame on screen, hence the explicit return to the first one.
    goToFrame(0);
}

void MoviePlayer::frameSlider_valueChanged(int frame)
{
    goToFrame(frame);
    // The spin box follows the slider even when the jump failed; blocked, it does not send the
    // value back to the slider.
    const QSignalBlocker blocker(frameSpinBox);
    frameSpinBox->setValue(frame);
}

void MoviePlayer::open()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Movie"), movie_dir);
    // Cancelling the dialog gives an empty path: the movie already loaded is kept and started.
    if (!path.isEmpty())
        load_movie(path);
    movie->start();
    fitToWindow();
}

void MoviePlayer::reloadMovie()
{
    // dirfn goes in by reference and load_movie() assigns it to itself, so dirfn must not be
    // cleared there before path was last used.
    load_movie(dirfn);
    movie->start();
}

void MoviePlayer::scaleMovie()
{
    const QRect rect = movie->frameRect();
    // A frame of 100 x 50 gives 300 x 150. Unlike fitToWindow(), this does not redraw the frame on
    // screen.
    movie->setScaledSize(QSize(qRound(rect.width() * 3.0), qRound(rect.height() * 3.0)));
}

void MoviePlayer::saveCurrentFrame()
{
    // The frame's own pixels, not the copy scaled to the window: read the file up to it.
    QImage image;
    const int frame = qMax(0, movie->currentFrameNumber());
    QImageReader reader(dirfn);
    // Frame 4 takes five reads, as numbering starts at 0. If a read fails, the last good image is
    // kept; if none succeeded, the movie's current, possibly scaled, image is used.
    for (int i = 0; i <= frame; ++i) {
        const QImage next = reader.read();
        if (next.isNull())
            break;
        image = next;
    }
    if (image.isNull())
        image = movie->currentImage();
    JpgInfo info;
    info.filename = QStringLiteral("emptyImage.jpg");
    // The signal carries a reference to a local image, so receivers must use or copy it before
    // they return.
    emit saveAs_signal(image, info);
}

void MoviePlayer::show()
{
    QDialog::show();
    // QWidget::show() is not virtual, so a call through a base class pointer skips this step; the
    // same holds for hide() below.
    if (!saved_geometry.isEmpty())
        restoreGeometry(saved_geometry);
}

void MoviePlayer::hide()
{
    QDialog::hide();
    saved_geometry = saveGeometry();
}

void MoviePlayer::closeEvent(QCloseEvent *event)
{
    QSettings settings = playerSettings();
    settings.setValue(QStringLiteral("fitCheckBox_SE"), fitCheckBox->isChecked());
    settings.setValue(QStringLiteral("speedSpinBox_SE"), speedSpinBox->value());
    settings.setValue(QStringLiteral("saved_geometry_SE"), saveGeometry());
    // Clearing the name makes the movie let go of the file, while dirfn keeps the path for
    // reloadMovie().
    movie->setFileName(QString());
    event->accept();
}
