// bench_startup's peer: the smallest Qt widget program that opens a window, linked with QtWidgets
// alone. It opens as large as the program's first-run window (85 % of the screen), reports its
// first painted frame the way the program does under VEMLARIX_FIRST_PAINT=quit (a line
// "first paint" on standard output, after the expose that paints it) and ends.

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Hello"));
    }
};

class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(QWindow *window) : QObject(window), window(window)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Expose && window->isExposed()) {
            window->removeEventFilter(this);
            QTimer::singleShot(0, window, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QWindow *window;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window w;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        w.setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, available.size() * 0.85, available));
    }
    w.show();
    new FirstPaintWatch(w.windowHandle());
    return app.exec();
}
