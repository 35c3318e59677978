#include "platform/failurebox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace platform {

QString elideLongWords(const QString &text, const QFontMetrics &metrics, int width)
{
    QString out;
    out.reserve(text.size());
    int start = 0;
    while (start < text.size()) {
        int end = start;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        QString word = text.mid(start, end - start);
        // elidedText measures with its own rounding and can come out a pixel or two wider than
        // asked; narrow the room until the word really fits.
        for (int room = width; metrics.horizontalAdvance(word) > width && room > 0; room -= 4)
            word = metrics.elidedText(text.mid(start, end - start), Qt::ElideMiddle, room);
        out += word;
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        start = end;
    }
    return out;
}

int messageLineWidth(const QWidget *parent)
{
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 800;
    // Three quarters of the screen leave room for the box's icon and margins.
    return qBound(240, available * 3 / 4, 1000);
}

void fitToScreen(QMessageBox *box)
{
    const QString full = box->text();
    const QString shown =
        elideLongWords(full, QFontMetrics(box->font()), messageLineWidth(box->parentWidget()));
    if (shown == full)
        return;
    box->setText(shown);
    const QString details = box->detailedText();
    box->setDetailedText(details.isEmpty() ? full : details + QStringLiteral("\n\n") + full);
}

void showFailure(QWidget *parent, const QString &title, const QString &text, const QString &details)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setDetailedText(details);
    fitToScreen(&box);
    box.exec();
}

} // namespace platform
