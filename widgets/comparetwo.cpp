/*
 * Shows two pictures in two graphics views that zoom and scroll as one. The scroll bars are linked
 * both ways, and zooming scales both views but takes the centre from the left view and the fit
 * from the right picture. zoomTo, zoom100 and zoomFit set percent and fit_mode; while fit_mode is
 * on, resizes lead back to zoomFit, at once through the event filter or after a short timer.
 * Setting a picture changes neither zoom nor mode, so a caller that wants a fit asks for it
 * afterwards. The view class paints a checkerboard behind its scene.
 */
#include "widgets/comparetwo.h"

#include "platform/appicons.h"
#include "store/keymap.h"
#include "widgets/handleitem.h"

#include <QAction>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// CompareTwoView

CompareTwoView::CompareTwoView(QWidget *parent) : QGraphicsView(parent), background(128, 128)
{
    background.fill(Qt::white);
    {
        QPainter p(&background);
        const QColor grey(230, 230, 230);
        // Two grey squares on the diagonal of a 128-pixel tile repeat without a seam as a
        // checkerboard of 64-pixel squares.
        p.fillRect(0, 0, 64, 64, grey);
        p.fillRect(64, 64, 64, 64, grey);
    }
    // The checkerboard is fixed to the window, so every scroll repaints the whole viewport.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
}

void CompareTwoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class is not called, so items in the scene get no double click from this view.
    if (event->button() == Qt::LeftButton)
        emit mouseDoubleClickEvent_signal(event);
}

void CompareTwoView::paintEvent(QPaintEvent *event)
{
    {
        // This painter must be gone before the base class opens its own on the same viewport,
        // hence the inner block. The base class then draws the scene on top; an opaque background
        // brush on the view or scene would cover the squares.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.drawTiledPixmap(QRect(0, 0, width(), height()), background, QPoint(0, 0));
    }
    QGraphicsView::paintEvent(event);
}

// CompareTwo

const int CompareTwo::ZoomSteps[CompareTwo::StepCount] = {
    1,   2,   5,   10,  20,   25,   30,   40,   50,   75,   100,  110,  125,  150,  175,  200,
    300, 400, 500, 750, 1000, 1100, 1250, 1500, 1750, 2000, 3000, 4000, 5000, 7500, 10000};

CompareTwo::CompareTwo(QGraphicsView *const views_[2], int mode_, QWidget *parent) : QGroupBox(parent)
{
    views[0] = views_[0];
    views[1] = views_[1];
    for (QGraphicsView *v : views)
        v->setDragMode(QGraphicsView::ScrollHandDrag);

    mode = mode_;
    std::copy(ZoomSteps, ZoomSteps + StepCount, zoom_steps);
    percent = 100;
    fit_mode = false;

    // Starting a running timer again resets its wait, so a burst of resizes ends in a single fit.
    fitTimer = new QTimer(this);
    fitTimer->setSingleShot(true);
    connect(fitTimer, &QTimer::timeout, this, &CompareTwo::zoomFit);

    auto *middle = new QGroupBox(QString());
    middle->setStyleSheet(QStringLiteral("QGroupBox { border-style: none; }"));
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setSpacing(0);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    for (int side = 0; side < 2; ++side) {
        sides[side] = new QGroupBox(QString());
        auto *column = new QVBoxLayout(sides[side]);
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        // The scene is a child of the view and goes with it; the pixmap items put into it further
        // down belong to this widget.
        scenes[side] = new QGraphicsScene(views[side]);
        views[side]->setScene(scenes[side]);
        if (auto *v = qobject_cast<CompareTwoView *>(views[side]))
            connect(v, &CompareTwoView::mouseDoubleClickEvent_signal, this, &CompareTwo::fullScreen);
        column->addWidget(views[side]);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Equal stretch shares the width evenly between the two sides, while the arrow between
        // them gets no stretch.
        policy.setHorizontalStretch(1);
        sides[side]->setSizePolicy(policy);
    }
    arrowLabel = new QLabel;
    arrowLabel->setPixmap(QPixmap(QStringLiteral(":/icons/arrow_fromto.svg"))
                              .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    middleLayout->addWidget(sides[0]);
    if (mode == 3)
        middleLayout->addWidget(arrowLabel);
    else
        arrowLabel->hide();
    middleLayout->addWidget(sides[1]);
    // A side shown or hidden, or a window laid out after its picture came, resizes the views and
    // not this widget: the fit follows the view's own size.
    views[1]->viewport()->installEventFilter(this);

    // Setting an equal value emits nothing, so the two pairs do not loop.
    for (int side = 0; side < 2; ++side) {
        QGraphicsView *from = views[side], *to = views[1 - side];
        connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, to->horizontalScrollBar(),
                &QScrollBar::setValue);
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
    }

    hideRightAction = new QAction(AppIcons::own("hideright"), tr("Toggle Hide-Right"), this);
    connect(hideRightAction, &QAction::triggered, this, &CompareTwo::toggleShowRight);
    hideLeftAction = new QAction(AppIcons::own("hideleft"), tr("Toggle Hide-Left"), this);
    connect(hideLeftAction, &QAction::triggered, this, &CompareTwo::toggleShowLeft);
    zoom100Action =
        new QAction(AppIcons::toolBarThemed("zoom-original", "zoomdefault"), QStringLiteral("100%"), this);
    connect(zoom100Action, &QAction::triggered, this, &CompareTwo::zoom100);
    fitAction = new QAction(AppIcons::toolBarThemed("zoom-fit-best", "fitboth"), tr("Fit"), this);
    connect(fitAction, &QAction::triggered, this, &CompareTwo::zoomFit);
    zoomInAction = new QAction(AppIcons::toolBarThemed("zoom-in", "zoomin.png"), tr("Zoom In"), this);
    connect(zoomInAction, &QAction::triggered, this, &CompareTwo::zoomIn);
    zoomOutAction = new QAction(AppIcons::toolBarThemed("zoom-out", "zoomout"), tr("Zoom Out"), this);
    connect(zoomOutAction, &QAction::triggered, this, &CompareTwo::zoomOut);
    overlapButton = new QPushButton;
    overlapButton->setIcon(AppIcons::own("overlap"));
    overlapButton->setToolTip(tr("Overlap"));
    overlapButton->setIconSize(QSize(22, 22));
    overlapButton->setFlat(true);
    connect(overlapButton, &QPushButton::pressed, this, &CompareTwo::overlayPressed);
    connect(overlapButton, &QPushButton::released, this, &CompareTwo::overlayReleased);
    fullScreenAction =
        new QAction(AppIcons::toolBarThemed("view-fullscreen", "fullscreen"), tr("Toggle FullScreen"), this);
    connect(fullScreenAction, &QAction::triggered, this, &CompareTwo::fullScreen);

    toolBar = new QToolBar;
    toolBar->addAction(fitAction);
    toolBar->addAction(zoom100Action);
    toolBar->addAction(zoomInAction);
    toolBar->addAction(zoomOutAction);
    toolBar->addAction(fullScreenAction);
    if (mode != 0) {
        toolBar->addWidget(overlapButton);
        toolBar->addSeparator();
        toolBar->addAction(hideLeftAction);
        toolBar->addAction(hideRightAction);
    } else {
        overlapButton->hide();
    }

    toolRow = new QGroupBox(QString());
    toolRow->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *rowLayout = new QHBoxLayout(toolRow);
    rowLayout->setSpacing(0);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    percentLabel = new QLabel;
    rowLayout->addWidget(percentLabel);
    rowLayout->addSpacing(10);
    rowLayout->addWidget(toolBar);

    // Needs the actions made above, as it gives them their keys.
    set_shortcuts();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(middle);
    layout->addWidget(toolRow, 0, Qt::AlignHCenter);

    for (int side = 0; side < 2; ++side) {
        pixmapItems[side] = new QGraphicsPixmapItem;
        pixmapItems[side]->setTransformationMode(Qt::SmoothTransformation);
        scenes[side]->addItem(pixmapItems[side]);
    }
    // Below everything an editing surface draws into the same scene.
    pixmapItems[1]->setZValue(-9999);

    // The left view still exists while hidden, and the zoom methods still take their centre from
    // it.
    if (mode == 0)
        sides[0]->hide();
}

CompareTwo::~CompareTwo()
{
    // The items are the widget's; the scenes may outlive it with their views.
    for (int side = 0; side < 2; ++side) {
        // A scene deletes the items still in it. They are taken out and deleted here, before the
        // base class destructor destroys the child views and with them the scenes.
        if (scenes[side] && pixmapItems[side] && pixmapItems[side]->scene() == scenes[side])
            scenes[side]->removeItem(pixmapItems[side]);
        delete pixmapItems[side];
    }
}

void CompareTwo::set_shortcuts()
{
    // The user's key map over the defaults; a damaged file leaves the defaults.
    KeyMap keys;
    keys.read(KeyMap::filePath());
    keys.set_defaults();
    const struct
    {
        KeyMap::Binding id;
        QAction *action;
    } bindings[] = {{KeyMap::ZoomIn, zoomInAction},
                    {KeyMap::ZoomOut, zoomOutAction},
                    {KeyMap::DefaultZoom, zoom100Action},
                    {KeyMap::FitToWindow, fitAction},
                    {KeyMap::FullScreen, fullScreenAction}};
    for (const auto &b : bindings) {
        // A key code of 0 means no key, and the empty sequence clears the shortcut.
        b.action->setShortcut(keys.code(b.id) ? QKeySequence(keys.code(b.id)) : QKeySequence());
        b.action->setShortcutContext(Qt::WindowShortcut);
        // Actions on a tool bar that is hidden or not yet shown would not see their keys.
        addAction(b.action);
    }
    // The equals key zooms in as well, whatever the key map holds.
    zoomInEqualAction = new QAction(this);
    zoomInEqualAction->setShortcut(QKeySequence(Qt::Key_Equal));
    zoomInEqualAction->setShortcutContext(Qt::WindowShortcut);
    connect(zoomInEqualAction, &QAction::triggered, this, &CompareTwo::zoomIn);
    addAction(zoomInEqualAction);
}

void CompareTwo::setImage(const QImage &image, int side)
{
    if (side < 0 || side > 1)
        return;
    pixmapItems[side]->setPixmap(QPixmap::fromImage(image));
    // A fixed scene rect ties the scroll range to the picture; otherwise items reaching past its
    // edge would enlarge it. A null image gives an empty rect and an empty pixmap, which zoomFit
    // skips on the right side.
    scenes[side]->setSceneRect(0, 0, image.width(), image.height());
}

void CompareTwo::setImages(const QImage &left, const QImage &right)
{
    setImage(left, 0);
    setImage(right, 1);
}

void CompareTwo::insert_groupBox(int position, QWidget *widget, int side)
{
    if (side < 0 || side > 1 || !widget)
        return;
    // The cast holds because the constructor gives both sides a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(sides[side]->layout());
    column->insertWidget(position, widget);
    // Remembered so that fullScreen can hide it. There is one slot per side: a later insert
    // replaces the box, and a widget that is not a group box sets the slot to null, so it stays
    // visible in full screen.
    insertedBoxes[side] = qobject_cast<QGroupBox *>(widget);
}

void CompareTwo::set_view_toolTip(const QString &text, int side)
{
    if (side >= 0 && side < 2)
        views[side]->setToolTip(text);
}

void CompareTwo::copy_scrollBar_values()
{
    // Goes one way, left to right; a value outside the right bar's range is clamped to it.
    views[1]->horizontalScrollBar()->setValue(views[0]->horizontalScrollBar()->value());
    views[1]->verticalScrollBar()->setValue(views[0]->verticalScrollBar()->value());
}

void CompareTwo::update_percent()
{
    // The caller must have set percent already, since the label is made from it and receivers of
    // the signal may read it. Six significant digits: 37.5 shows as 37.5%, a third as 33.3333%.
    emit updatingPercent_signal();
    percentLabel->setText(QStringLiteral("%1%").arg(percent, 0, 'g', 6));
}

void CompareTwo::update_scrollBar_policy()
{
    const Qt::ScrollBarPolicy policy =
        fit_mode || isFullScreen() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    for (QGraphicsView *v : views) {
        v->setHorizontalScrollBarPolicy(policy);
        v->setVerticalScrollBarPolicy(policy);
    }
}

void CompareTwo::zoomTo(float p)
{
    // Leaving the fit first lets the scroll bars return before the viewport is measured.
    if (fit_mode) {
        fit_mode = false;
        update_scrollBar_policy();
    }
    const QRect geometry = views[0]->viewport()->geometry();
    // The scene point in the middle of the left view, taken before the scale changes so that it
    // can be put back there.
    const QPointF centre = views[0]->mapToScene(QPoint(geometry.width() / 2, geometry.height() / 2));
    for (QGraphicsView *v : views)
        v->setTransform(QTransform::fromScale(p / 100.0, p / 100.0));
    // Both views have the new scale by now, so the right bars have their new ranges when the left
    // ones pass on their values.
    views[0]->centerOn(centre);
    percent = p;
    update_percent();
}

float CompareTwo::stepAbove(double p)
{
    // Strictly above, so 100 gives 110 and a fitted 60 gives 75; 10000 has no step above it and
    // stays.
    for (int step : ZoomSteps)
        if (step > p)
            return step;
    return ZoomSteps[StepCount - 1];
}

float CompareTwo::stepBelow(double p)
{
    // When p is itself a step, the step below it lies two places before the first one above it:
    // for 100 that is 110 at index 11, and index 9 holds 75. At 1 the index would be -1 and is
    // held at 0; at 10000 the loop finds nothing and 7500 is returned.
    for (int i = 0; i < StepCount; ++i)
        if (ZoomSteps[i] > p)
            return ZoomSteps[qMax(0, i - 2)];
    return ZoomSteps[StepCount - 2];
}

void CompareTwo::zoomIn()
{
    zoomTo(stepAbove(percent));
}

void CompareTwo::zoomOut()
{
    zoomTo(stepBelow(percent));
}

void CompareTwo::zoomByWheel(int delta)
{
    if (delta > 0)
        zoomIn();
    else if (delta < 0)
        zoomOut();
}

void CompareTwo::zoom100()
{
    // Cleared before update_scrollBar_policy, which reads it.
    fit_mode = false;
    for (QGraphicsView *v : views)
        v->setTransform(QTransform());
    percent = 100;
    update_scrollBar_policy();
    update_percent();
}

void CompareTwo::zoomFit()
{
    // Set before the check for a picture, so that a resize after a picture has arrived still fits
    // it.
    fit_mode = true;
    for (QGraphicsView *v : views) {
        // The bars go first, so that the viewport is measured at its full size.
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    const QSize viewport = views[1]->viewport()->size();
    const QPixmap picture = pixmapItems[1]->pixmap();
    // Without a picture on the right there is nothing to fit: the zoom stays.
    if (picture.width() <= 0 || picture.height() <= 0)
        return;
    // The smaller ratio lets the whole picture show: 800 x 400 in a 400 x 300 viewport gives 0.5
    // and 0.75, so 50 percent.
    const float rw = float(viewport.width()) / float(picture.width());
    const float rh = float(viewport.height()) / float(picture.height());
    percent = double(std::min(rw, rh) * 100.0f);
    const QRect geometry = views[0]->viewport()->geometry();
    const QPointF centre = views[0]->mapToScene(QPoint(geometry.width() / 2, geometry.height() / 2));
    for (QGraphicsView *v : views) {
        v->setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
        v->centerOn(centre);
    }
    update_percent();
}

void CompareTwo::refitLater(int msec)
{
    // Outside fit mode a change of size leaves the zoom alone.
    if (fit_mode)
        fitTimer->start(msec);
}

void CompareTwo::toggleSide(int side)
{
    // isHidden tells an explicit hide, so the toggle also works while the window itself is not
    // shown and isVisible would be false for both sides.
    sides[side]->setVisible(sides[side]->isHidden());
    // The views get their new size when the layout next runs, so the fit waits a moment.
    refitLater(50);
}

void CompareTwo::toggleShowRight()
{
    toggleSide(1);
}

void CompareTwo::toggleShowLeft()
{
    toggleSide(0);
}

void CompareTwo::hideLeft()
{
    sides[0]->hide();
    refitLater(50);
}

void CompareTwo::resizeEvent(QResizeEvent *)
{
    refitLater(30);
}

bool CompareTwo::eventFilter(QObject *watched, QEvent *event)
{
    // At once, so that no picture is ever shown at the fit of the views' former size.
    if (fit_mode && event->type() == QEvent::Resize && watched == views[1]->viewport())
        zoomFit();
    return QGroupBox::eventFilter(watched, event);
}

void CompareTwo::overlayPressed()
{
    const QList<QGraphicsItem *> items = scenes[1]->items();
    // With the other items hidden, the right view shows just the left picture while the button is
    // held, and the two can be compared in the same spot.
    for (QGraphicsItem *item : items)
        if (item != pixmapItems[1])
            item->hide();
    savedPixmap = pixmapItems[1]->pixmap();
    pixmapItems[1]->setPixmap(
        QPixmap::fromImage(pixmapItems[0]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32)));
}

void CompareTwo::overlayReleased()
{
    // Counts on overlayPressed having run: before that savedPixmap is empty, and the right side
    // would lose its picture.
    pixmapItems[1]->setPixmap(savedPixmap);
    const QList<QGraphicsItem *> items = scenes[1]->items();
    // The resize handles of the editing surface stay hidden.
    for (QGraphicsItem *item : items)
        if (item->type() != HandleItem::Type)
            item->show();
}

void CompareTwo::fullScreen()
{
    const QCursor cursor = this->cursor();
    if (isFullScreen()) {
        // Changing the window flags hides the widget, so a show call has to follow. The flags
        // saved on the way in put it back into its parent.
        setWindowFlags(savedWindowFlags);
        showNormal();
        for (QGroupBox *box : insertedBoxes)
            if (box)
                box->show();
        toolBar->setFocus(Qt::OtherFocusReason);
    } else {
        savedWindowFlags = windowFlags();
        // Only a window can fill the screen, so the widget becomes one until the next call.
        setWindowFlags(Qt::Window);
        showFullScreen();
        for (QGroupBox *box : insertedBoxes)
            if (box)
                box->hide();
    }
    // Comes after the show calls, because the policy depends on isFullScreen.
    update_scrollBar_policy();
    unsetCursor();
    setCursor(cursor);
}
