#pragma once

#include <QGraphicsView>
#include <QGroupBox>
#include <QPixmap>

class QAction;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QLabel;
class QMouseEvent;
class QPushButton;
class QTimer;
class QToolBar;

// A graphics view over a fixed checkerboard, so that transparent pixels and the space around a
// picture show as such while the picture scrolls.
class CompareTwoView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CompareTwoView(QWidget *parent = nullptr);

    QPixmap background;

signals:
    void mouseDoubleClickEvent_signal(QMouseEvent *event);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// Two pictures side by side in two views that share one zoom and one scroll position, with the
// zoom tools under them. Owners give the two views, put pictures on the sides and may add their
// own widgets; the widget never reads files.
class CompareTwo : public QGroupBox
{
    Q_OBJECT

public:
    // mode: 0 one picture (the left side hidden), 1 editing, 2 options preview, 3 overwrite
    // comparison (with an arrow between the sides).
    CompareTwo(QGraphicsView *const views[2], int mode, QWidget *parent = nullptr);
    ~CompareTwo() override;

    static constexpr int StepCount = 31;
    static const int ZoomSteps[StepCount];

    void setImage(const QImage &image, int side);
    void setImages(const QImage &left, const QImage &right);
    // position 0 puts the widget above the side's view, 1 below it.
    void insert_groupBox(int position, QWidget *widget, int side);
    void set_view_toolTip(const QString &text, int side);
    void copy_scrollBar_values();
    void zoomTo(float percent);

    bool isFullScreenMode() const { return isFullScreen(); }
    QGraphicsScene *rightScene() const { return scenes[1]; }
    QGraphicsPixmapItem *rightPixmapItem() const { return pixmapItems[1]; }

    int mode = 0;
    int zoom_steps[StepCount];
    double percent = 100;
    bool fit_mode = false;
    QGraphicsView *views[2] = {nullptr, nullptr};
    QGraphicsScene *scenes[2] = {nullptr, nullptr};
    QGraphicsPixmapItem *pixmapItems[2] = {nullptr, nullptr};
    QGroupBox *sides[2] = {nullptr, nullptr};
    QGroupBox *insertedBoxes[2] = {nullptr, nullptr};
    QPixmap savedPixmap;
    Qt::WindowFlags savedWindowFlags;
    QTimer *fitTimer = nullptr;
    QLabel *percentLabel = nullptr;
    QLabel *arrowLabel = nullptr;
    QToolBar *toolBar = nullptr;
    QGroupBox *toolRow = nullptr;

    QAction *hideRightAction = nullptr;
    QAction *hideLeftAction = nullptr;
    QAction *zoom100Action = nullptr;
    QAction *fitAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QPushButton *overlapButton = nullptr;
    QAction *fullScreenAction = nullptr;
    QAction *zoomInEqualAction = nullptr;

    // The step zoomIn and zoomOut go to from a percent.
    static float stepAbove(double percent);
    static float stepBelow(double percent);

public slots:
    void toggleShowRight();
    void toggleShowLeft();
    void hideLeft();
    void zoom100();
    void zoomFit();
    void zoomByWheel(int delta);
    void zoomIn();
    void zoomOut();
    void overlayPressed();
    void overlayReleased();
    void fullScreen();

signals:
    void updatingPercent_signal();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update_percent();
    void update_scrollBar_policy();
    void toggleSide(int side);
    void refitLater(int msec);
    void set_shortcuts();
};
