#pragma once

#include "store/jpginfo.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QMovie>
#include <QSize>
#include <QString>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

// A tool window that plays an animated picture frame by frame.
class MoviePlayer : public QDialog
{
    Q_OBJECT

public:
    explicit MoviePlayer(QWidget *parent = nullptr);
    ~MoviePlayer() override;

    // Frames of all sizes together kept decoded only up to this many bytes; beyond it the movie
    // decodes as it goes and stepping replays from the first frame.
    static constexpr qint64 cacheBudget = qint64(256) * 1024 * 1024;

    void load_movie(const QString &path);
    void start_movie();
    int frameCount() const;
    QString get_dirfn() const { return dirfn; }

    QSize movie_size{-1, -1};
    QString movie_dir;
    QString dirfn;
    QLabel *movieLabel = nullptr;
    QMovie *movie = nullptr;
    QToolButton *openButton = nullptr;
    QToolButton *reloadButton = nullptr;
    QToolButton *saveButton = nullptr;
    QToolButton *playButton = nullptr;
    QToolButton *stopButton = nullptr;
    QCheckBox *fitCheckBox = nullptr;
    class QSlider *frameSlider = nullptr;
    QSpinBox *frameSpinBox = nullptr;
    QSpinBox *speedSpinBox = nullptr;
    QLabel *frameLabel = nullptr;
    QLabel *speedLabel = nullptr;
    QByteArray saved_geometry;

signals:
    void saveAs_signal(QImage &image, JpgInfo info);

public slots:
    void open() override;
    void playButton_clicked();
    void stopButton_clicked();
    void scaleMovie();
    void saveCurrentFrame();
    void reloadMovie();
    void frameSlider_valueChanged(int frame);
    void fitToWindow();
    void updateButtons();
    void updateFrameSlider();
    void show();
    void hide();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool readable = false;
    // Shows frame f even when the frames are not kept: a movie that decodes as it goes can only
    // step forward, so going back replays from frame 0.
    bool goToFrame(int frame);
};
