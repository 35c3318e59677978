#include "widgets/fitscreen.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace fitscreen {

namespace {

QRect freeArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame's extra size around the window's own area; nothing before the window is mapped.
QSize frameExtra(const QWidget *window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

// Moves the frame of `window`, of the size it has now, to `topLeft` or as near as lies inside `area`.
void moveInside(QWidget *window, QPoint topLeft, const QRect &area)
{
    const QSize frame = window->size() + frameExtra(window);
    topLeft.setX(qMax(area.left(), qMin(topLeft.x(), area.x() + area.width() - frame.width())));
    topLeft.setY(qMax(area.top(), qMin(topLeft.y(), area.y() + area.height() - frame.height())));
    window->move(topLeft);
}

class ScreenKeeper : public QObject
{
public:
    ScreenKeeper(QWidget *window, const QList<QWidget *> &inSight) : QObject(window), window(window)
    {
        for (QWidget *w : inSight)
            kept.append(w);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    void fit()
    {
        const QRect area = freeArea(window);
        if (area.isEmpty())
            return;
        const QSize room = area.size() - frameExtra(window);
        if (!wrapped && window->layout()) {
            const QSize need = window->layout()->totalMinimumSize();
            if (need.width() > room.width() || need.height() > room.height()) {
                wrap();
                // The old layout's minimum size goes with it.
                window->layout()->activate();
            }
        }
        const QSize size = window->size().boundedTo(room);
        if (size != window->size())
            window->resize(size);
        moveInside(window, window->frameGeometry().topLeft(), area);
    }

    // The widget below the contents' top that holds `w`.
    static QWidget *rowOf(QWidget *w, const QWidget *content)
    {
        while (w && w->parentWidget() != content)
            w = w->parentWidget();
        return w;
    }

    void wrap()
    {
        wrapped = true;
        // A main window's layout holds its bars and docks: its central widget scrolls instead.
        if (auto *main = qobject_cast<QMainWindow *>(window)) {
            QWidget *central = main->takeCentralWidget();
            if (!central)
                return;
            auto *scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setWidget(central);
            main->setCentralWidget(scroll);
            if (main->isVisible())
                scroll->show();
            return;
        }
        QLayout *layout = window->layout();
        const QMargins margins = layout->contentsMargins();
        auto *content = new QWidget;
        // The layout moves over with the widgets it manages.
        content->setLayout(layout);

        QList<QWidget *> inSight;
        for (const QPointer<QWidget> &w : qAsConst(kept))
            if (w)
                inSight.append(w);
        if (inSight.isEmpty()) {
            for (QDialogButtonBox *box : content->findChildren<QDialogButtonBox *>()) {
                QWidget *row = rowOf(box, content);
                // A row that is everything there is: the box alone then.
                const bool alone =
                    content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size() == 1;
                if (row && !inSight.contains(alone ? box : row))
                    inSight.append(alone ? box : row);
            }
        }

        auto *scroll = new QScrollArea(window);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        auto *outer = new QVBoxLayout(window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(scroll, 1);
        // The window is already visible here; a layout would show the new child only from the
        // event loop, so the first frame and whoever looks right after show() would miss it.
        if (window->isVisible())
            scroll->show();
        if (inSight.isEmpty())
            return;
        auto *row = new QHBoxLayout;
        row->setContentsMargins(margins.left(), margins.bottom() / 2, margins.right(), margins.bottom());
        row->addStretch(0);
        for (QWidget *w : qAsConst(inSight)) {
            const bool hidden = w->isHidden();
            // Leaving its parent takes it out of the layout that held it.
            w->setParent(window);
            if (auto *box = qobject_cast<QDialogButtonBox *>(w))
                box->setOrientation(Qt::Horizontal);
            row->addWidget(w, qobject_cast<QDialogButtonBox *>(w) ? 0 : 1);
            w->setVisible(!hidden);
        }
        outer->addLayout(row);
    }

    QWidget *window;
    QList<QPointer<QWidget>> kept;
    bool wrapped = false;
};

} // namespace

void keepOnScreen(QWidget *window, const QList<QWidget *> &inSight)
{
    if (window)
        new ScreenKeeper(window, inSight);
}

void centreOn(QWidget *window, const QWidget *over)
{
    if (!window || !over)
        return;
    const QRect area = freeArea(over);
    const QSize frame = window->size() + frameExtra(window);
    const QPoint topLeft = over->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (area.isEmpty())
        window->move(topLeft);
    else
        moveInside(window, topLeft, area);
}

} // namespace fitscreen
