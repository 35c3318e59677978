// A picture reader for tests: it reads files named *.dds that start with "VMXHELD" and holds
// every read until the test removes the hold file the picture names. Each read adds a line to
// "<hold>.started" when it begins and to "<hold>.ended" when it ends. With "quit-at N" the
// program's Quit command is triggered when the Nth read begins, as if the user chose it. With
// "hold-size" a question for the size alone is held (and noted) the same way.
//
// File layout, one item a line: VMXHELD, "<width> <height>", the hold file's path, then optionally
// "quit-at <N>", "hold-size" and "quarters" (four colours, red, green / blue, yellow, instead of
// one, so that a turn or a mirror shows).

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QMetaObject>
#include <QPainter>
#include <QSize>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <atomic>

namespace {

std::atomic_int readsStarted{0};

struct Header
{
    QSize size;
    QString hold;
    int quitAt = 0;
    bool holdSize = false;
    bool quarters = false;
};

bool parse(QIODevice *device, Header *h)
{
    const QList<QByteArray> lines = device->peek(4096).split('\n');
    if (lines.size() < 3 || lines.at(0) != "VMXHELD")
        return false;
    const QList<QByteArray> wh = lines.at(1).split(' ');
    if (wh.size() != 2)
        return false;
    h->size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    h->hold = QString::fromUtf8(lines.at(2));
    for (int i = 3; i < lines.size(); ++i) {
        if (lines.at(i).startsWith("quit-at "))
            h->quitAt = lines.at(i).mid(8).toInt();
        else if (lines.at(i) == "hold-size")
            h->holdSize = true;
        else if (lines.at(i) == "quarters")
            h->quarters = true;
    }
    return h->size.isValid() && !h->hold.isEmpty();
}

void note(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write("read\n");
}

void holdWhileHeld(const Header &h)
{
    while (QFile::exists(h.hold))
        QThread::msleep(5);
}

void triggerQuit()
{
    QMetaObject::invokeMethod(
        qApp,
        [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *quit = w->findChild<QAction *>(QStringLiteral("actionQuit"))) {
                    quit->trigger();
                    return;
                }
        },
        Qt::QueuedConnection);
}

class HeldHandler : public QImageIOHandler
{
public:
    bool canRead() const override
    {
        Header h;
        return device() && parse(device(), &h);
    }

    bool read(QImage *image) override
    {
        Header h;
        if (!device() || !parse(device(), &h))
            return false;
        note(h.hold + QStringLiteral(".started"));
        if (h.quitAt > 0 && ++readsStarted == h.quitAt)
            triggerQuit();
        holdWhileHeld(h);
        const QSize size = scaled.isValid() ? scaled : h.size;
        *image = QImage(size, QImage::Format_RGB32);
        image->fill(Qt::darkCyan);
        if (h.quarters) {
            // Red, green above blue, yellow; the left and top halves take the odd middle pixel.
            const int w = size.width(), hh = size.height();
            const int left = (w + 1) / 2, top = (hh + 1) / 2;
            QPainter p(image);
            p.fillRect(0, 0, left, top, Qt::red);
            p.fillRect(left, 0, w - left, top, Qt::green);
            p.fillRect(0, top, left, hh - top, Qt::blue);
            p.fillRect(left, top, w - left, hh - top, Qt::yellow);
        }
        device()->readAll();
        note(h.hold + QStringLiteral(".ended"));
        return true;
    }

    bool supportsOption(ImageOption option) const override { return option == Size || option == ScaledSize; }

    QVariant option(ImageOption option) const override
    {
        Header h;
        if (option == Size && device() && parse(device(), &h)) {
            if (h.holdSize) {
                note(h.hold + QStringLiteral(".started"));
                holdWhileHeld(h);
                note(h.hold + QStringLiteral(".ended"));
            }
            return h.size;
        }
        return QVariant();
    }

    void setOption(ImageOption option, const QVariant &value) override
    {
        if (option == ScaledSize)
            scaled = value.toSize();
    }

private:
    QSize scaled;
};

} // namespace

class HeldPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "held.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override
    {
        if (format == "dds")
            return CanRead;
        Header h;
        return device && format.isEmpty() && parse(device, &h) ? CanRead : Capabilities();
    }

    QImageIOHandler *create(QIODevice *device, const QByteArray &format) const override
    {
        auto *handler = new HeldHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("dds") : format);
        return handler;
    }
};

#include "heldplugin.moc"
