/*
 * Fetches a short notice from a configured web server and shows it on a flat button, as waving
 * coloured text or as a picture. start_notice() asks for a numbered text page; its first field
 * decides in replyFinished_text() whether there is nothing to show, a text, or a picture that
 * replyFinished_fig() then loads. Failures and the time-out fall back on built-in lines. Fields
 * and picture are kept, so a later start_notice() shows them without a new request.
 * exec_NivrelDlg_if_exists() reports that content is ready, and a click opens the notice's link.
 */
#include "app/nivrelbutton.h"

#include "app/noticeclient.h"

#include "platform/links.h"
#include "platform/logging.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include <cstdlib>

#ifndef VEMLARIX_NOTICE_SERVER
// Must be a string literal, because current() wraps it in QStringLiteral.
#define VEMLARIX_NOTICE_SERVER ""
#endif

// True just for a strictly valid http or https address with a host; an ftp one fails.
// start_notice() makes no request without it.
bool NoticeSettings::configured() const
{
    const QUrl url(notice_server, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Puts the slashes between the parts itself and escapes nothing, so server and folder are expected
// without a slash at the end.
QString NoticeSettings::page_url(const QString &page) const
{
    return notice_server + QLatin1Char('/') + notice_folder + QLatin1Char('/') + page;
}

QString NoticeSettings::startup_url() const
{
    return page_url(startup_page + QStringLiteral(".html"));
}

QString NoticeSettings::text_url(const QString &page_no) const
{
    return page_url(text_page_stem + page_no + QStringLiteral(".html"));
}

// Mode 0 takes the popup picture, any other mode the dialog one. The page number is that of the
// text page that announced the picture.
QString NoticeSettings::picture_url(int mode, const QString &page_no) const
{
    return page_url((mode == 0 ? picture_stem_popup : picture_stem_dialog) + page_no +
                    QStringLiteral(".png"));
}

QString NoticeSettings::link_when_none() const
{
    return builtin_link.isEmpty() ? notice_server : builtin_link;
}

// One object for the whole program, made at the first call. It is handed out by non-const
// reference, so a change made through it is seen by all later callers.
NoticeSettings &NoticeSettings::current()
{
    static NoticeSettings settings = [] {
        NoticeSettings s;
        s.notice_server = QStringLiteral(VEMLARIX_NOTICE_SERVER);
        return s;
    }();
    return settings;
}

namespace {
// Sine in hundredths over one turn of 16 steps.
const int wiggle_sine[16] = {0, 38, 71, 92, 100, 92, 71, 38, 0, -38, -71, -92, -100, -92, -71, -38};
} // namespace

NivrelButton::NivrelButton(int mode, QWidget *parent) : QPushButton(parent), notice_mode(mode)
{
    setFlat(true);
    // The network managers come with the first request: without a server there is none, and
    // making one starts the network stack, which slows the program's start.
    connect(this, &QPushButton::clicked, this, &NivrelButton::wigglyWidget_clicked);
}

NivrelButton::~NivrelButton()
{
    if (wiggle_timer.isActive())
        wiggle_timer.stop();
    // Dropped unanswered, before the client goes.
    delete reply_text;
    delete reply_fig;
}

// Cuts the body at its first zero byte, then splits it at semicolons: "a;b", a zero byte and "c"
// give the two fields a and b. Callers read fields with value(), which yields an empty string for
// a missing one.
QStringList NivrelButton::split_fields(const QByteArray &body)
{
    const int zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero)).split(QLatin1Char(';'));
}

QString NivrelButton::builtin_advertiser_line()
{
    return QCoreApplication::translate("NivrelButton", "Vemlarix");
}

QString NivrelButton::builtin_slogan_line()
{
    return QCoreApplication::translate("NivrelButton", "No notices at the moment.");
}

// Makes the client at first use and passes the answer on to the given member function. A null
// result means that no request was started, and the callers deal with it at once.
NoticeFetch *NivrelButton::get(const QString &url, qint64 cap,
                               void (NivrelButton::*finished)(NoticeFetch *, bool, const QByteArray &, const QString &))
{
    if (!notice_client)
        notice_client = new NoticeClient(this);
    return notice_client->get(url, cap, [this, finished](NoticeFetch *f, bool ok, const QByteArray &body,
                                                         const QString &error) {
        (this->*finished)(f, ok, body, error);
    });
}

// Mode 0 has two lines, other modes the first alone. The lines are appended, so callers clear
// display_lines beforehand.
void NivrelButton::set_builtin_lines()
{
    display_lines.append(builtin_advertiser_line());
    if (notice_mode == 0)
        display_lines.append(builtin_slogan_line());
}

// Shows what is already there, text before picture, and asks the server only when there is
// neither. It can be called repeatedly: a request under way is left alone.
void NivrelButton::start_notice()
{
    const NoticeSettings &settings = NoticeSettings::current();
    if (!settings.configured()) {
        // No server, no notice: the strip takes no room.
        hide();
        return;
    }
    if (!notice_fields.isEmpty()) {
        display_lines.clear();
        display_lines.append(notice_fields.value(3) + QLatin1Char(' ') + notice_fields.value(2));
        if (notice_mode == 0)
            display_lines.append(notice_fields.value(4));
        start_wiggle();
        emit exec_NivrelDlg_if_exists();
        return;
    }
    if (!notice_pixmap.isNull()) {
        update();
        emit exec_NivrelDlg_if_exists();
        return;
    }
    if (reply_text || reply_fig)
        return; // one request at a time; its answer or its time-out follows
    // A page from 0 to 9, kept in a member because the picture request needs the same number
    // later.
    page_no = QString::number(std::rand() % 10);
    reply_text = get(settings.text_url(page_no), NoticeSettings::max_text_bytes, &NivrelButton::replyFinished_text);
    if (!reply_text) {
        // No network module: as a server that does not answer.
        replyFinished_text(nullptr, false, QByteArray(), tr("The network module could not be loaded."));
        return;
    }
    // The 30 seconds run from the text request and cover the picture request that may follow it.
    QTimer::singleShot(30000, this, &NivrelButton::timeoutslot);
}

// Sizes the button to its lines and starts the animation. With a picture it only repaints, leaving
// the size to replyFinished_fig().
void NivrelButton::start_wiggle()
{
    if (!notice_pixmap.isNull()) {
        update();
        return;
    }
    QFont f = font();
    f.setPointSize(30);
    // paintEvent() measures with font(), so the size computed here fits just as long as both use
    // this font.
    setFont(f);
    const QFontMetrics metrics(f);
    int widest = 0;
    for (const QString &line : display_lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    setMinimumHeight(display_lines.size() * 60);
    // Ten pixels on either side of the widest line; paintEvent() starts its text at x = 10.
    setFixedWidth(widest + 20);
    wiggle_step = 0;
    // A step each 60 ms makes a full wave of 16 steps last 960 ms.
    wiggle_timer.start(60, this);
}

void NivrelButton::replyFinished_text(NoticeFetch *reply, bool ok, const QByteArray &body, const QString &error)
{
    qCDebug(lcApp) << "replyFinished()";
    display_lines.clear();
    bool show = true;
    const NoticeSettings &settings = NoticeSettings::current();
    if (!ok) {
        set_builtin_lines();
        qCDebug(lcApp) << error;
    } else {
        const QStringList fields = split_fields(body);
        const QString keyword = fields.value(0);
        if (keyword == settings.keyword_none) {
            setFixedSize(1, 1);
            show = false;
        } else if (keyword == settings.keyword_text) {
            notice_link = fields.value(1);
            notice_fields = fields;
            display_lines.append(fields.value(3) + QLatin1Char(' ') + fields.value(2));
            if (notice_mode == 0)
                display_lines.append(fields.value(4));
        } else if (keyword == settings.keyword_picture) {
            notice_link = fields.value(1);
            // Null means the request could not start, so the built-in lines stand in for the
            // picture.
            reply_fig = get(settings.picture_url(notice_mode, page_no), NoticeSettings::max_picture_bytes,
                            &NivrelButton::replyFinished_fig);
            if (!reply_fig)
                set_builtin_lines();
        } else {
            set_builtin_lines();
        }
    }
    start_wiggle();
    // Without a network module start_notice() passes null while reply_text is null too, so the two
    // match and the signal is still sent.
    if (reply == reply_text) {
        reply_text = nullptr;
        if (show)
            emit exec_NivrelDlg_if_exists();
    }
}

void NivrelButton::replyFinished_fig(NoticeFetch *reply, bool ok, const QByteArray &body, const QString &error)
{
    if (!ok) {
        set_builtin_lines();
        qCDebug(lcApp) << error;
    } else {
        qCDebug(lcApp) << "replyFinished_fig()" << body.size() << "bytes";
        QByteArray data = body;
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        // The size is asked for before any decoding, so a picture with an oversized side, or one
        // whose size cannot be told, is never decoded and the pixmap stays null.
        const QSize size = reader.size();
        QPixmap pixmap;
        if (size.isValid() && size.width() <= NoticeSettings::max_picture_side &&
            size.height() <= NoticeSettings::max_picture_side)
            pixmap = QPixmap::fromImageReader(&reader);
        notice_pixmap = pixmap;
        setFixedSize(notice_pixmap.size());
    }
    start_wiggle();
    if (reply == reply_fig) {
        reply_fig = nullptr;
        emit exec_NivrelDlg_if_exists();
    }
}

// Gives up whichever request is still open, text or picture, and shows the built-in lines. If both
// have been answered, the late timer does nothing.
void NivrelButton::timeoutslot()
{
    qCDebug(lcApp) << "timeoutslot()";
    NoticeFetch **pending = reply_text ? &reply_text : reply_fig ? &reply_fig : nullptr;
    if (!pending)
        return;
    NoticeFetch *late = *pending;
    *pending = nullptr;
    // Deleting a running request aborts it; nothing of it is reported.
    delete late;
    display_lines.clear();
    set_builtin_lines();
    start_wiggle();
    emit exec_NivrelDlg_if_exists();
}

// Opens the notice's link, or the settings' substitute when the notice brought none.
// links::openable() decides whether it goes to the desktop; a refused link is just logged.
void NivrelButton::wigglyWidget_clicked()
{
    qCDebug(lcApp) << "wigglyWidget_clicked()";
    const QString text = notice_link.isEmpty() ? NoticeSettings::current().link_when_none() : notice_link;
    const QUrl url(text, QUrl::StrictMode);
    if (links::openable(url))
        QDesktopServices::openUrl(url);
    else
        qCDebug(lcApp) << "notice link refused:" << text;
}

// Handles the wave's own timer and passes others on, since the base class has timers of its own.
void NivrelButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == wiggle_timer.timerId()) {
        wiggle_step = (wiggle_step + 1) % 16;
        update();
    } else {
        QPushButton::timerEvent(event);
    }
}

void NivrelButton::enterEvent(QEvent *event)
{
    qCDebug(lcApp) << "enterEvent()";
    setCursor(Qt::PointingHandCursor);
    QPushButton::enterEvent(event);
}

void NivrelButton::leaveEvent(QEvent *event)
{
    qCDebug(lcApp) << "leaveEvent()";
    QPushButton::leaveEvent(event);
}

// A picture wins over text, and with neither the plain button is drawn. Text is drawn letter by
// letter, each with its own height and colour.
void NivrelButton::paintEvent(QPaintEvent *event)
{
    if (!notice_pixmap.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, notice_pixmap);
        return;
    }
    if (display_lines.isEmpty()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int h = height();
    for (int i = 0; i < display_lines.size(); ++i) {
        // The baselines lie 0.275 of the height apart. At height 120 and ascent 40 the first is at
        // (40 + 90) / 2 = 65, the second at (40 + 156) / 2 = 98.
        const int y = int((metrics.ascent() + h * (0.55 * i + 0.75)) * 0.5);
        int x = 10;
        const QString &line = display_lines.at(i);
        for (int j = 0; j < line.size(); ++j) {
            // The place in the wave depends on letter and step together, so neighbouring letters
            // are one step apart and the wave travels along the line.
            const int p = (j + wiggle_step) % 16;
            // The hue runs from 240 at p = 0 down to 0 at p = 15, inside the range Qt accepts.
            painter.setPen(QColor::fromHsv((15 - p) * 16, 255, 191, 255));
            const QString ch = line.mid(j, 1);
            // The table is in hundredths, so dividing by 400 limits the swing to a quarter of the
            // font height: with 48, a sine of 100 lifts the letter by 12 pixels.
            painter.drawText(x, y - (wiggle_sine[p] * metrics.height()) / 400, ch);
            x += metrics.horizontalAdvance(ch);
        }
    }
}
