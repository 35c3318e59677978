/*
 * Drives the movie player through its own widgets and its QMovie: loading, fitting, playing,
 * stepping, saving a frame and keeping settings. The GIFs are generated with a known size and
 * number of frames, and a later frame adds a square at a known place, so pixels show which frame
 * is really displayed. Three of them are written once and shared, while the stored settings are
 * cleared before each test. Tests that step through frames pause the movie first, so that its
 * timer cannot move it on between a step and the check.
 */
#include "hostilepictures.h"
#include "testsupport.h"
#include "gifwriter.h"

#include "prefs/movieplayer.h"

#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {
// Gives back the path, or an empty string if the file cannot be opened or not all bytes are taken,
// so a caller can check for failure with isEmpty().
QString writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return QString();
    return path;
}
} // namespace

class TestMoviePlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString gif10, gif1, wide;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        gif10 = writeFile(tmp.filePath("ten.gif"), gifwriter::counting(QSize(40, 30), 10));
        gif1 = writeFile(tmp.filePath("one.gif"), gifwriter::counting(QSize(40, 30), 1));
        wide = writeFile(tmp.filePath("wide.gif"), gifwriter::counting(QSize(200, 100), 3));
        QVERIFY(!gif10.isEmpty() && !gif1.isEmpty() && !wide.isEmpty());
    }

    // Without this, a speed or fit choice stored by one test would reach the next, and
    // settingsSurvive could not expect the defaults of 100 and a ticked box.
    void init() { QSettings("turvanelo", "turva_moviePlayer").clear(); }

    void loadSetsRangeAndSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("play");
        // The suffix shows the number of the last frame, which is the count less one: 10 frames
        // give "/9". A failed load has a count of -1 and so gives "/-2". With a single frame there
        // is nothing to play, so the button stays off.
        QTest::newRow("ten frames") << "ten.gif" << "/9" << 10 << true;
        QTest::newRow("one frame") << "one.gif" << "/0" << 1 << false;
        QTest::newRow("empty path") << "" << "/-2" << -1 << false;
        QTest::newRow("missing file") << "nothere.gif" << "/-2" << -1 << false;
    }
    void loadSetsRangeAndSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(int, count);
        QFETCH(bool, play);
        MoviePlayer p;
        // Joining an empty name to the folder would give the folder's own path, not the empty path
        // this row is about.
        const QString path = name.isEmpty() ? QString() : tmp.filePath(name);
        p.load_movie(path);
        QCOMPARE(p.frameSpinBox->suffix(), suffix);
        QCOMPARE(p.frameCount(), count);
        // The maximum does not follow the suffix below zero: a count of -1 gives 0, not -2.
        QCOMPARE(p.frameSpinBox->maximum(), qMax(0, count - 1));
        QCOMPARE(p.playButton->isEnabled(), play);
        QCOMPARE(p.get_dirfn(), path);
        // Loaded, not started: no current frame yet.
        QVERIFY(!p.frameSlider->isEnabled());
        QVERIFY(!p.stopButton->isEnabled());
        if (name.isEmpty())
            QCOMPARE(p.movie_dir, QStringLiteral("."));
    }

    void unreadableFileShowsReason()
    {
        // The data starts with a GIF signature but has no usable content after it, so the failure
        // lies in reading the picture, not in finding the file.
        const QString bad = writeFile(tmp.filePath("bad.gif"), QByteArray("GIF89a but nothing more"));
        MoviePlayer p;
        p.load_movie(bad);
        QCOMPARE(p.frameCount(), -1);
        QVERIFY(!p.movieLabel->text().isEmpty());
        QVERIFY(p.movieLabel->text() != QStringLiteral("No movie loaded"));
        QCOMPARE(p.movie_size, QSize(-1, -1));
        // No size: nothing to fit, nothing divided by zero.
        p.movie->setScaledSize(QSize(7, 7));
        // The 7 x 7 size set above is a marker: it would be replaced if this call worked out any
        // scale.
        p.fitToWindow();
        QCOMPARE(p.movie->scaledSize(), QSize(7, 7));
        QVERIFY(!p.playButton->isEnabled());
    }

    // The player reads the first frame before anything else: a picture stating 10 GB is refused
    // unread, and the player says why.
    void hugePictureIsRefused()
    {
        const QString path = tmp.filePath("bomb.png");
        QVERIFY(hostile::writePngBomb(path));
        MoviePlayer p;
        p.load_movie(path);
        // At four bytes a pixel, 50000 x 50000 comes to 10,000,000,000 bytes.
        QCOMPARE(p.movieLabel->text(), QStringLiteral("Cannot read this picture: it is too large (50000 x 50000)"));
        QCOMPARE(p.frameCount(), -1);
        QVERIFY(!p.playButton->isEnabled());
    }

    void fitToWindow_data()
    {
        QTest::addColumn<bool>("fit");
        QTest::addColumn<QSize>("label");
        QTest::addColumn<QSize>("expected");
        // The movie is 200 x 100 and the tighter side decides. Here the width allows 500 / 200 =
        // 2.5 and the height 400 / 100 = 4, so 2.5 gives 500 x 250. The next two rows work out to
        // 1.5 and 0.25 in the same way.
        QTest::newRow("fit wide label") << true << QSize(500, 400) << QSize(500, 250);
        QTest::newRow("fit tall label") << true << QSize(300, 400) << QSize(300, 150);
        QTest::newRow("fit shrinks") << true << QSize(50, 400) << QSize(50, 25);
        QTest::newRow("no fit") << false << QSize(500, 400) << QSize(200, 100);
    }
    void fitToWindow()
    {
        QFETCH(bool, fit);
        QFETCH(QSize, label);
        QFETCH(QSize, expected);
        MoviePlayer p;
        p.fitCheckBox->setChecked(fit);
        p.load_movie(wide);
        QCOMPARE(p.movie_size, QSize(200, 100));
        // The label gets its size before the start, because the scale is checked right after it.
        p.movieLabel->resize(label);
        p.start_movie();
        QCOMPARE(p.movie->scaledSize(), expected);
        // The frame itself must have the new size, not just the setting that asks for it.
        QCOMPARE(p.movie->currentImage().size(), expected);
        // Zero-sized label: the old scale stays rather than a 0 x 0 movie.
        p.movieLabel->resize(0, 0);
        p.fitToWindow();
        QCOMPARE(p.movie->scaledSize(), expected);
    }

    void playPauseStop()
    {
        MoviePlayer p;
        p.load_movie(gif10);
        // The same button starts, pauses and resumes, and its tool tip names what the next click
        // will do.
        p.playButton_clicked();
        QCOMPARE(p.movie->state(), QMovie::Running);
        QCOMPARE(p.playButton->toolTip(), QStringLiteral("Pause"));
        QVERIFY(p.stopButton->isEnabled());
        QVERIFY(p.frameSlider->isEnabled());
        p.playButton_clicked();
        QCOMPARE(p.movie->state(), QMovie::Paused);
        QCOMPARE(p.playButton->toolTip(), QStringLiteral("Play"));
        p.playButton_clicked();
        QCOMPARE(p.movie->state(), QMovie::Running);
        // Moves away from the start, so that frame 0 after the stop shows a real return.
        p.frameSlider->setValue(6);
        p.stopButton_clicked();
        QCOMPARE(p.movie->state(), QMovie::NotRunning);
        QCOMPARE(p.movie->currentFrameNumber(), 0);
        QVERIFY(!p.stopButton->isEnabled());
    }

    void sliderAndNumberBoxStep()
    {
        MoviePlayer p;
        // With fitting on, the image could be scaled, and the squares would not lie where
        // countingSquare puts them.
        p.fitCheckBox->setChecked(false);
        p.load_movie(gif10);
        p.start_movie();
        p.movie->setPaused(true);
        p.frameSlider->setValue(7);
        QCOMPARE(p.movie->currentFrameNumber(), 7);
        QCOMPARE(p.frameSpinBox->value(), 7);
        QCOMPARE(p.frameSpinBox->text(), QStringLiteral("7/9"));
        // Frame 7 has painted its square, frame 8's is still to come.
        const QImage image = p.movie->currentImage();
        // Squares stay once they are painted, so a white one for frame 7 and a black place for
        // frame 8 pin the picture to exactly frame 7.
        QCOMPARE(image.pixel(gifwriter::countingSquare(QSize(40, 30), 7)), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(gifwriter::countingSquare(QSize(40, 30), 8)), qRgb(0, 0, 0));
        // Now the other way round: the number box leads and the slider and the movie must follow,
        // this time backwards.
        p.frameSpinBox->setValue(2);
        QCOMPARE(p.frameSlider->value(), 2);
        QCOMPARE(p.movie->currentFrameNumber(), 2);
    }

    void steppingBeyondTheCacheBudget()
    {
        // 70 frames of 1000 x 1000 exceed the budget, so nothing is kept and going back replays.
        const QSize canvas(1000, 1000);
        const QString big = writeFile(tmp.filePath("big.gif"), gifwriter::counting(canvas, 70));
        MoviePlayer p;
        p.fitCheckBox->setChecked(false);
        p.load_movie(big);
        // At four bytes a pixel the 70 frames need 280,000,000 bytes. The ten frames of 40 x 30 at
        // the end need 48,000 and are cached in full.
        QCOMPARE(p.movie->cacheMode(), QMovie::CacheNone);
        p.start_movie();
        p.movie->setPaused(true);
        // The order mixes long jumps forward with steps back. Without a cache, going from 60 to 5
        // means decoding again from the start.
        for (int frame : {60, 5, 69, 0, 33}) {
            p.frameSlider->setValue(frame);
            QCOMPARE(p.movie->currentFrameNumber(), frame);
            const QImage image = p.movie->currentImage();
            if (frame > 0)
                QCOMPARE(image.pixel(gifwriter::countingSquare(canvas, frame)), qRgb(255, 255, 255));
            // Frame 69 is the last one, so there is no next square to look for.
            if (frame < 69)
                QCOMPARE(image.pixel(gifwriter::countingSquare(canvas, frame + 1)), qRgb(0, 0, 0));
        }
        MoviePlayer small;
        small.load_movie(gif10);
        QCOMPARE(small.movie->cacheMode(), QMovie::CacheAll);
    }

    void saveFrameSendsImageAndRecord()
    {
        MoviePlayer p;
        p.load_movie(wide);
        // With this label the window shows the movie at 500 x 250, so a saved image of 200 x 100
        // cannot have come from the scaled view.
        p.movieLabel->resize(500, 400);
        p.start_movie();
        QImage got;
        JpgInfo info;
        // These values are wrong on purpose: if the signal never came, the checks below would find
        // them unchanged and fail.
        info.filename = QStringLiteral("other");
        info.rotation = 90;
        connect(&p, &MoviePlayer::saveAs_signal, this, [&](QImage &image, JpgInfo record) {
            got = image;
            info = record;
        });
        p.movie->setPaused(true);
        p.frameSlider->setValue(1);
        QCOMPARE(p.movie->currentFrameNumber(), 1);
        p.saveButton->click();
        // The frame as the file holds it, not as the window shows it.
        QImageReader reader(wide);
        // The first read returns frame 0 and is thrown away, so the second one returns frame 1,
        // the frame chosen with the slider.
        reader.read();
        const QImage second = reader.read();
        QCOMPARE(got.size(), QSize(200, 100));
        // Images in different formats do not compare equal in Qt, so both are brought to the same
        // one first.
        QCOMPARE(got.convertToFormat(QImage::Format_ARGB32), second.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(info.filename, QStringLiteral("emptyImage.jpg"));
        QCOMPARE(info.rotation, qint16(0));
        QVERIFY(info.hflip && info.vflip);
        QVERIFY(info.list_tiption.isEmpty());
    }

    void settingsSurvive()
    {
        {
            // The inner block destroys this player before the second one is created, so the values
            // can reach the second only through the stored settings.
            MoviePlayer p;
            QVERIFY(p.fitCheckBox->isChecked());
            QCOMPARE(p.speedSpinBox->value(), 100);
            QCOMPARE(p.speedSpinBox->minimum(), 1);
            QCOMPARE(p.speedSpinBox->maximum(), 9999);
            p.load_movie(gif10);
            p.speedSpinBox->setValue(50);
            QCOMPARE(p.movie->speed(), 50);
            p.fitCheckBox->setChecked(false);
            p.close();
            // Closing lets go of the file.
            QVERIFY(p.movie->fileName().isEmpty());
        }
        MoviePlayer again;
        QCOMPARE(again.speedSpinBox->value(), 50);
        // The restored speed must reach the movie as well, not just the number box.
        QCOMPARE(again.movie->speed(), 50);
        QVERIFY(!again.fitCheckBox->isChecked());
    }

    void hideAndShowKeepPlace()
    {
        MoviePlayer p;
        p.show();
        p.setGeometry(120, 140, 420, 380);
        const QRect before = p.geometry();
        p.hide();
        QVERIFY(!p.isVisible());
        // Changes the geometry while the window is hidden, so the last check passes only if
        // showing it brings back the place it had before hiding.
        p.setGeometry(0, 0, 200, 200);
        p.show();
        QCOMPARE(p.geometry(), before);
    }
};

VEMLARIX_TEST_MAIN(TestMoviePlayer)
#include "tst_movieplayer.moc"
