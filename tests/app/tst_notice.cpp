// The notice panel against a small HTTP server on 127.0.0.1: the pop-up schedule, the notice
// button's replies, size caps, links, the pop-up dialog and the strips in other dialogs.

#include "../metadata/modalhelpers.h"
#include "noticeserver.h"
#include "testsupport.h"
#include "windowfixture.h"

#include "app/mainwindow.h"
#include "app/nivrelbutton.h"
#include "app/nivreldlg.h"
#include "app/noticeclient.h"
#include "metadata/searchdialog.h"
#include "prefs/preferencedlg.h"
#include "saveas/saveasdialog.h"
#include "viewer/imageviewer.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

// Lets an Answer be a column of a data table and come back through QFETCH. The macro has to stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(NoticeServer::Answer)

namespace {
// Encodes a generated picture in memory, so a test can serve a real PNG of a chosen size without a
// file. The buffer writes into bytes, which therefore has to outlive it.
QByteArray png(const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    testsupport::makePicture(size).save(&buffer, "PNG");
    return bytes;
}

// An address where nothing listens.
QString closed_address()
{
    // Port 0 lets the system pick a free port. Once the listener is closed the number is still a
    // valid address, but a connection to it finds no one.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Gives the lines a button shows when it falls back to its own notice: advertiser and slogan in
// mode 0, the pop-up, and the advertiser alone in mode 1, the strip.
QStringList builtin_lines(int mode)
{
    QStringList lines{NivrelButton::builtin_advertiser_line()};
    if (mode == 0)
        lines << NivrelButton::builtin_slogan_line();
    return lines;
}

// Stands in for the desktop while it lives: links opened through QDesktopServices with one of the
// listed schemes land in urls instead of starting a browser or mail program.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    LinkCatcher()
    {
        // file and javascript are caught as well, so that a link which should have been held back
        // shows up in the list instead of passing unnoticed.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "catchUrl");
    }
    ~LinkCatcher() override
    {
        // The handlers are global and refer to this object, so they have to go with it; the list
        // must match the one in the constructor.
        for (const char *scheme : {"http", "https", "mailto", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> urls;
public slots:
    // Found by its name, the string given to setUrlHandler, so renaming it here alone breaks the
    // catching without a compile error.
    void catchUrl(const QUrl &url) { urls << url; }
};
} // namespace

// Each test, and each row of a data table, gets a new server and fresh settings from init(). The
// tests first put answers on the server, then start a window or a single button, and finally
// compare what is shown with the list of requests the server saw.
class TestNotice : public QObject
{
    Q_OBJECT

    NoticeServer *server = nullptr;

    void configure(const QString &address)
    {
        // Starts from default settings, so that nothing but the address differs from them. It has
        // to run before the window or button under test starts, since that is when requests go
        // out.
        NoticeSettings::current() = NoticeSettings();
        NoticeSettings::current().notice_server = address;
    }

private slots:
    void init()
    {
        // The server comes first because its address is known only once it exists.
        server = new NoticeServer;
        configure(server->address());
    }
    void cleanup()
    {
        delete server;
        server = nullptr;
        // The settings are shared by the whole process; without this reset a builtin_link or a
        // dead address would reach the next test.
        NoticeSettings::current() = NoticeSettings();
        windowfixture::forgetSettings();
    }

    void configured_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("configured");
        // An address counts as configured only with the scheme http or https and a host; a port is
        // allowed. The last row has the right scheme but no host and is refused.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("http") << "http://notices.example.org" << true;
        QTest::newRow("https with port") << "https://notices.example.org:8443" << true;
        QTest::newRow("ftp") << "ftp://notices.example.org" << false;
        QTest::newRow("file") << "file:///tmp" << false;
        QTest::newRow("no scheme") << "notices.example.org" << false;
        QTest::newRow("no host") << "http://" << false;
    }
    void configured()
    {
        // The fetched string hides the member of the same name inside this test, so configure()
        // gets the address from the row and not the running server's.
        QFETCH(QString, server);
        QFETCH(bool, configured);
        configure(server);
        QCOMPARE(NoticeSettings::current().configured(), configured);
    }

    void addresses()
    {
        const NoticeSettings &s = NoticeSettings::current();
        const QString base = server->address() + QStringLiteral("/notices/");
        QCOMPARE(s.startup_url(), base + QStringLiteral("startup.html"));
        QCOMPARE(s.text_url(QStringLiteral("7")), base + QStringLiteral("notice7.html"));
        // The mode chooses the file name, popup for 0 and strip for 1, while text pages share one
        // name for both modes.
        QCOMPARE(s.picture_url(0, QStringLiteral("3")), base + QStringLiteral("popup3.png"));
        QCOMPARE(s.picture_url(1, QStringLiteral("3")), base + QStringLiteral("strip3.png"));
    }

    // The start-up page sets the pop-up interval: trunc(1 000 000 / |n + 417|) s, at least 60 s.
    void schedule_data()
    {
        QTest::addColumn<NoticeServer::Answer>("answer");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("interval");
        // The fields of an Answer are the HTTP status, the body, whether the length is announced,
        // and whether the server stays silent. This is the ordinary reply: status 200, with a
        // length, answered.
        auto ok = [](const QByteArray &body) { return NoticeServer::Answer{200, body, true, false}; };
        // Without a number n is 0: 1 000 000 / 417 = 2398.08, cut to 2398 s, which is 2 398 000
        // ms. An empty page is thus a valid reply and does not lead to the 1200 s used after a
        // failure.
        QTest::newRow("empty body") << ok("") << true << 2398000;
        QTest::newRow("not a number") << ok("soon;5") << true << 2398000;
        // 416 + 417 = 833 and 1 000 000 / 833 = 1200.48, cut to 1200 s. This happens to equal the
        // interval after a failure, so the row alone cannot tell the two apart.
        QTest::newRow("416") << ok("416") << true << 1200000;
        // 583 + 417 = 1000 gives 1000 s. Only the field before the first semicolon counts.
        QTest::newRow("583, rest ignored") << ok("583;whatever;1") << true << 1000000;
        // |-416 + 417| = 1 gives the longest interval, 1 000 000 s. In milliseconds that is 1 000
        // 000 000, still below the int limit of 2 147 483 647.
        QTest::newRow("-416") << ok("-416") << true << 1000000000;
        // The divisor would be 0, so the interval used after a failure, 1200 s, is expected
        // instead.
        QTest::newRow("-417 has no quotient") << ok("-417") << true << 1200000;
        // The quotient is 1 000 000 / 1 000 000 = 1 s, which the lower limit lifts to 60 s.
        QTest::newRow("server asks for seconds") << ok("999583") << true << 60000;
        // 16250 + 417 = 16667 gives 59.99, cut to 59 s and lifted to 60 s: the limit applies after
        // the cut.
        QTest::newRow("just under a minute") << ok("16250") << true << 60000;
        // The body would give 1000 s; expecting 1200 s proves that the body of a failed reply is
        // not read.
        QTest::newRow("http error") << NoticeServer::Answer{500, "583", true, false} << true << 1200000;
        QTest::newRow("too long") << ok("583;" + QByteArray(70000, 'x')) << true << 1200000;
        // With no length announced, the excess shows only while the data comes in, so this row
        // needs the cap to work on the bytes received and not just on the header.
        QTest::newRow("too long, no length")
            << NoticeServer::Answer{200, "583;" + QByteArray(70000, 'x'), false, false} << true << 1200000;
        QTest::newRow("unreachable") << ok("583") << false << 1200000;
    }
    void schedule()
    {
        QFETCH(NoticeServer::Answer, answer);
        QFETCH(bool, reachable);
        QFETCH(int, interval);
        server->set(QStringLiteral("/notices/startup.html"), answer);
        // Has to happen before the window starts, because the window asks for the start-up page by
        // itself.
        if (!reachable)
            configure(closed_address());
        auto w = windowfixture::startWindow();
        // The reply may already have come in while the window was starting, so either state is
        // right: still asking, or the timer running.
        QVERIFY(w->noticeReply || w->popupTimer->isActive());
        QTRY_VERIFY(w->popupTimer->isActive());
        QCOMPARE(w->popupTimer->interval(), interval);
        QVERIFY(!w->popupTimer->isSingleShot());
        QVERIFY(!w->noticeReply);
        // Filtered, because the strip in the preferences dialog sends a request of its own to the
        // same server. An unreachable row talks to another address, so this server's list says
        // nothing about it.
        if (reachable)
            QCOMPARE(server->requests.filter(QStringLiteral("startup")),
                     QStringList{"/notices/startup.html"});
    }

    // Nothing configured: no request from the window or any notice strip, and no pop-up.
    void silentWithoutServer()
    {
        configure(QString());
        server->set(QStringLiteral("/notices/startup.html"), QByteArray("583"));
        auto w = windowfixture::startWindow();
        QVERIFY(!w->noticeReply);
        QVERIFY(!w->popupTimer->isActive());
        // Has to exist before search(), which does not return until its dialog is closed.
        testmodal::ModalAnswer answer([](QWidget *dialog) { dialog->close(); });
        w->search();
        QCOMPARE(answer.answered, 1);
        w->get_saveAsDialog();
        for (NivrelButton *b : {w->preferenceNotice, w->searchNotice, w->saveAsNotice}) {
            QVERIFY(b);
            QVERIFY(b->isHidden());
            QVERIFY(!b->reply_text);
        }
        NivrelButton alone(0, nullptr);
        QSignalSpy shown(&alone, &NivrelButton::exec_NivrelDlg_if_exists);
        // With no server configured the button does not even report its built-in notice. That
        // differs from a configured server that cannot be reached, where the built-in notice is
        // shown.
        alone.start_notice();
        QVERIFY(!alone.reply_text);
        QCOMPARE(shown.count(), 0);
        // Gives anything queued by the calls above the chance to run, so that a late request would
        // still be in the list compared next.
        QCoreApplication::processEvents();
        QCOMPARE(server->requests, QStringList());
    }

    void textReplies_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<NoticeServer::Answer>("answer");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("shown");
        auto ok = [](const QByteArray &body) { return NoticeServer::Answer{200, body, true, false}; };
        // The fields are keyword, link, second part of the first line, first part of it, and
        // second line. World;Hello therefore reads "Hello World", and only mode 0 shows the last
        // field.
        const QByteArray text = "TEXT;http://example.org/n;World;Hello;Second line";
        QTest::newRow("text, pop-up") << 0 << ok(text) << QStringList{"Hello World", "Second line"} << true;
        QTest::newRow("text, strip") << 1 << ok(text) << QStringList{"Hello World"} << true;
        // NONE is an accepted reply, not a failure: no lines, no signal and no built-in notice.
        QTest::newRow("nothing to show") << 1 << ok("NONE;x") << QStringList() << false;
        QTest::newRow("keyword letter case") << 0 << ok("text;l;b;a;c") << builtin_lines(0) << true;
        // The keyword has to match exactly; a newline after it makes it unknown, and the built-in
        // notice is shown.
        QTest::newRow("keyword with newline") << 1 << ok("TEXT\n;l;b;a") << builtin_lines(1) << true;
        QTest::newRow("unknown keyword") << 0 << ok("NEWS;l;b;a;c") << builtin_lines(0) << true;
        QTest::newRow("empty body") << 1 << ok("") << builtin_lines(1) << true;
        // Missing fields count as empty: the first line is then just the space between its two
        // empty parts, and the second line is empty.
        QTest::newRow("too few fields") << 0 << ok("TEXT") << QStringList{" ", ""} << true;
        // The length has to be given, since the constructor would otherwise stop at the zero byte
        // itself. The 18 bytes are 12 up to c, the zero, 4 for the rest and the literal's own
        // closing zero. Only the first 12 may count, so the last line is "c".
        QTest::newRow("zero byte ends it")
            << 0 << ok(QByteArray("TEXT;l;b;a;c\0;d;e", 18)) << QStringList{"a b", "c"} << true;
        QTest::newRow("utf-8") << 1 << ok("TEXT;l;Welt;Grüße") << QStringList{"Grüße Welt"} << true;
        // The body is a well-formed notice, so only the status can lead to the built-in lines.
        QTest::newRow("http error") << 0 << NoticeServer::Answer{404, text, true, false} << builtin_lines(0)
                                    << true;
        QTest::newRow("too long") << 1 << ok(text + QByteArray(70000, 'x')) << builtin_lines(1) << true;
        QTest::newRow("too long, no length")
            << 1 << NoticeServer::Answer{200, text + QByteArray(70000, 'x'), false, false} << builtin_lines(1)
            << true;
    }
    void textReplies()
    {
        QFETCH(int, mode);
        QFETCH(NoticeServer::Answer, answer);
        QFETCH(QStringList, lines);
        QFETCH(bool, shown);
        // The button picks the page number itself, so the answer is set for the pages by prefix
        // and suffix, and the path expected below is built from button.page_no.
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"), answer);
        NivrelButton button(mode, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        QVERIFY(button.reply_text);
        // The request went through the network module, loaded for it.
        QCOMPARE(button.findChildren<NoticeClient *>().size(), 1);
        QVERIFY(NoticeClient::moduleLoaded());
        // start_notice() only sends the request; the signal comes later, from the event loop. The
        // check would fail if the button reported before it had an answer.
        QCOMPARE(spy.count(), 0);
        QTRY_VERIFY(!button.reply_text);
        QCOMPARE(button.display_lines, lines);
        QCOMPARE(spy.count(), shown ? 1 : 0);
        QCOMPARE(server->requests, QStringList{"/notices/notice" + button.page_no + ".html"});
        if (!shown) {
            // Too small to see in the dialog that holds it.
            QCOMPARE(button.maximumHeight(), 1);
        } else {
            // Each line takes 60 pixels, so the two-line pop-up is at least 120 high and the
            // one-line strip 60.
            QCOMPARE(button.minimumHeight(), lines.size() * 60);
            QCOMPARE(button.font().pointSize(), 30);
        }
    }

    // A text notice received once is shown again at every later start, without traffic.
    void heldTextShownAgain()
    {
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"),
                         QByteArray("TEXT;https://example.org/;B;A;C"));
        NivrelButton button(0, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        QTRY_COMPARE(spy.count(), 1);
        // Emptied so that the later comparison proves that a held notice fills the lines again and
        // does not just leave them standing.
        button.display_lines.clear();
        button.start_notice();
        button.start_notice();
        // Compared without waiting: a held notice is reported from within start_notice(), one
        // signal for each call on top of the first.
        QCOMPARE(spy.count(), 3);
        QCOMPARE(button.display_lines, (QStringList{"A B", "C"}));
        QVERIFY(!button.reply_text);
        QCOMPARE(server->requests.size(), 1);
    }

    // Without a held notice every start asks again.
    void builtinNoticeAsksAgain()
    {
        // OTHER is not a known keyword, so the button shows its built-in notice. That one is not
        // held, which is why the second start has to wait for a reply again.
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"), QByteArray("OTHER"));
        NivrelButton button(1, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        QTRY_COMPARE(spy.count(), 1);
        button.start_notice();
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(server->requests.size(), 2);
        QCOMPARE(button.display_lines, builtin_lines(1));
    }

    void pictureReplies_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<NoticeServer::Answer>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("lines");
        auto ok = [](const QByteArray &body) { return NoticeServer::Answer{200, body, true, false}; };
        QTest::newRow("pop-up picture") << 0 << ok(png(QSize(30, 20))) << QSize(30, 20) << QStringList();
        QTest::newRow("strip picture") << 1 << ok(png(QSize(40, 10))) << QSize(40, 10) << QStringList();
        // A picture that cannot be fetched brings back the built-in lines, while one that arrives
        // but cannot be used, as in the next row, leaves the button with neither lines nor
        // picture.
        QTest::newRow("picture missing")
            << 0 << NoticeServer::Answer{404, "", true, false} << QSize() << builtin_lines(0);
        QTest::newRow("not a picture") << 1 << ok("garbage") << QSize() << QStringList();
        // The bytes begin with a proper 8 by 8 PNG, followed by 4 MiB of zeros, so the length is
        // the only ground for refusing it. It is treated like a failed fetch, with the built-in
        // lines.
        QByteArray big = png(QSize(8, 8));
        big.append(QByteArray(4 * 1024 * 1024, '\0'));
        QTest::newRow("too large") << 1 << ok(big) << QSize() << builtin_lines(1);
        // The file is small and a proper PNG, but 5000 pixels wide. It is expected to end like the
        // garbage row: no picture and no lines.
        QTest::newRow("too many pixels") << 1 << ok(png(QSize(5000, 2))) << QSize() << QStringList();
    }
    void pictureReplies()
    {
        QFETCH(int, mode);
        QFETCH(NoticeServer::Answer, picture);
        QFETCH(QSize, size);
        QFETCH(QStringList, lines);
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"),
                         QByteArray("PICTURE;https://example.org/p"));
        server->setPages(mode == 0 ? QStringLiteral("/notices/popup") : QStringLiteral("/notices/strip"),
                         QStringLiteral(".png"), picture);
        NivrelButton button(mode, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        // The dialog opens with the text reply, and again when the picture is in.
        QTRY_VERIFY(spy.count() >= 1);
        QTRY_COMPARE(spy.count(), 2);
        QVERIFY(!button.reply_fig);
        QCOMPARE(button.notice_link, QStringLiteral("https://example.org/p"));
        QCOMPARE(server->requests.size(), 2);
        // The picture is asked for under the same number as the text page that announced it, so
        // the two requests of a notice belong together.
        QCOMPARE(server->requests.at(1),
                 QStringLiteral("/notices/%1%2.png").arg(mode == 0 ? "popup" : "strip", button.page_no));
        QCOMPARE(button.display_lines, lines);
        if (size.isValid()) {
            QCOMPARE(button.notice_pixmap.size(), size);
            // Minimum and maximum are both set to the picture's size, so a layout can neither
            // stretch nor squeeze the button.
            QCOMPARE(button.minimumSize(), size);
            QCOMPARE(button.maximumSize(), size);
            // Held: shown again without a request.
            button.start_notice();
            QCOMPARE(spy.count(), 3);
            QCOMPARE(server->requests.size(), 2);
        } else {
            QVERIFY(button.notice_pixmap.isNull());
        }
    }

    void unreachable()
    {
        configure(closed_address());
        NivrelButton button(0, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        QTRY_COMPARE(spy.count(), 1);
        // A refused connection ends like an HTTP error: the built-in notice is shown and no reply
        // stays pending.
        QCOMPARE(button.display_lines, builtin_lines(0));
        QVERIFY(!button.reply_text);
    }

    // A server that never answers: the time-out drops the request and shows the built-in notice.
    void timeout_data()
    {
        QTest::addColumn<bool>("textPending");
        QTest::newRow("text") << true;
        QTest::newRow("picture") << false;
    }
    void timeout()
    {
        QFETCH(bool, textPending);
        // The last field keeps the server silent: it takes the request and never replies, so the
        // request stays pending until the button drops it.
        const NoticeServer::Answer silent{200, "", true, true};
        if (textPending) {
            server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"), silent);
        } else {
            server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"),
                             QByteArray("PICTURE;l"));
            server->setPages(QStringLiteral("/notices/strip"), QStringLiteral(".png"), silent);
        }
        NivrelButton button(1, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        // Waits until the request meant to hang has reached the server. In the picture case that
        // is the second one, after the text reply has already been reported once.
        QTRY_COMPARE(server->requests.size(), textPending ? 1 : 2);
        QCOMPARE(spy.count(), textPending ? 0 : 1);
        // Called directly, so the test need not sit through the real waiting time. It adds exactly
        // one signal: 0 to 1 for the text, 1 to 2 for the picture.
        button.timeoutslot();
        QCOMPARE(spy.count(), textPending ? 1 : 2);
        QVERIFY(!button.reply_text);
        QVERIFY(!button.reply_fig);
        QCOMPARE(button.display_lines, builtin_lines(1));
        // A second time-out finds nothing pending.
        button.timeoutslot();
        QCOMPARE(spy.count(), textPending ? 1 : 2);
    }

    // A strip that goes while its request is still unanswered drops the request with it.
    void pendingRequestGoesWithTheStrip()
    {
        const NoticeServer::Answer silent{200, "", true, true};
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"), silent);
        // Declared outside the inner block because the lambda writes to it and the button is
        // destroyed at the end of that block.
        bool reported = false;
        {
            NivrelButton button(1, nullptr);
            connect(&button, &NivrelButton::exec_NivrelDlg_if_exists, this, [&reported] { reported = true; });
            button.start_notice();
            QVERIFY(button.reply_text);
            // The button may go only after the server has the request; before that there might be
            // no socket whose closing could be watched below.
            QTRY_COMPARE(server->requests.size(), 1);
        }
        // Events of the dropped request find nothing to report to, up to the server seeing it
        // closed.
        QTRY_VERIFY_WITH_TIMEOUT(!server->open_sockets.isEmpty() &&
                                     std::all_of(server->open_sockets.cbegin(), server->open_sockets.cend(),
                                                 [](const QPointer<QTcpSocket> &s) { return s.isNull(); }),
                                 10000);
        // Checked only after the sockets are gone, when a late reply or error of the dropped
        // request would already have been delivered.
        QVERIFY(!reported);
    }

    // Only http, https and mailto links reach the desktop.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("http") << "http://example.org/a"
                              << "http://example.org/a";
        QTest::newRow("https") << "https://example.org/b"
                               << "https://example.org/b";
        QTest::newRow("mailto") << "mailto:someone@example.org"
                                << "mailto:someone@example.org";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("no scheme") << "example.org"
                                   << "";
        // The data function runs before init(), so no server exists yet and its port is unknown.
        // The word SERVER is a marker which the test replaces with the real address.
        QTest::newRow("no link: the server's address") << ""
                                                       << "SERVER";
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"),
                         QStringLiteral("TEXT;%1;b;a").arg(link).toUtf8());
        NivrelButton button(1, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        QTRY_COMPARE(spy.count(), 1);
        // Created before the click, so that no link of this test can reach the real desktop.
        LinkCatcher catcher;
        button.click();
        if (opened == QLatin1String("SERVER"))
            opened = server->address();
        // A refused link must leave the list empty, an allowed one adds a single entry. The
        // comparison follows the click directly, so the link has to be opened within the click
        // itself.
        QCOMPARE(catcher.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.urls.first(), QUrl(opened));
    }

    void builtinNoticeLink()
    {
        // Set after init() has reset the settings and before the notice starts; cleanup() removes
        // it again.
        NoticeSettings::current().builtin_link = QStringLiteral("https://example.org/contact");
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"), QByteArray("OTHER"));
        NivrelButton button(0, nullptr);
        QSignalSpy spy(&button, &NivrelButton::exec_NivrelDlg_if_exists);
        button.start_notice();
        QTRY_COMPARE(spy.count(), 1);
        LinkCatcher catcher;
        button.click();
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://example.org/contact")});
    }

    // Each tick of the pop-up timer shows the notice dialog, except over full screen or a slide show.
    void popup()
    {
        server->set(QStringLiteral("/notices/startup.html"), QByteArray("583"));
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"),
                         QByteArray("TEXT;l;b;a;c"));
        auto w = windowfixture::startWindow();
        QTRY_VERIFY(w->popupTimer->isActive());
        QVERIFY(!w->noticeDlg);

        QString title;
        QStringList lines;
        QStringList buttons;
        testmodal::ModalAnswer answer([&](QWidget *dialog) {
            title = dialog->windowTitle();
            // The cast is unchecked and holds only because the notice dialog is the one modal
            // dialog that opens in this test.
            auto *notice = static_cast<NivrelDlg *>(dialog)->notice_button;
            lines = notice->display_lines;
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b != notice)
                    buttons << b->text();
            dialog->close();
        });
        // Fires the tick by hand, as the reply 583 sets an interval of 1000 s. The first tick also
        // creates the dialog, which did not exist before.
        QMetaObject::invokeMethod(w->popupTimer, "timeout", Qt::DirectConnection);
        QVERIFY(w->noticeDlg);
        // The dialog opens only when the notice text has come in, hence the wait. The second tick
        // below has a held notice, so there the dialog has opened and closed by the time
        // popup_func() returns.
        QTRY_COMPARE(answer.answered, 1);
        QCOMPARE(title, QStringLiteral("Advertising"));
        QCOMPARE(lines, (QStringList{"a b", "c"}));
        QCOMPARE(buttons, QStringList{"Close"});
        QCOMPARE(w->noticeDlg->notice_button->parentWidget(), w->noticeDlg);
        QCOMPARE(w->noticeDlg->notice_button->notice_mode, 0);

        // The held notice is shown again at the next tick, without a request.
        const int requests = server->requests.size();
        testmodal::ModalAnswer again([](QWidget *dialog) { dialog->close(); });
        w->popup_func();
        QCOMPARE(again.answered, 1);
        QCOMPARE(server->requests.size(), requests);

        // Set directly, without running a slide show. It has to be cleared again below, or the
        // last check that pop-ups are allowed would fail.
        w->image_viewer[0]->slideShow_mode = true;
        QVERIFY(!w->notice_popup_allowed());
        w->popup_func();
        QVERIFY(!w->noticeDlg->isVisible());
        w->image_viewer[0]->slideShow_mode = false;

        w->showFullScreen();
        QVERIFY(!w->notice_popup_allowed());
        w->popup_func();
        QVERIFY(!w->noticeDlg->isVisible());
        // Looks beyond the notice dialog: no other modal window may have opened over full screen
        // either.
        QVERIFY(!QApplication::activeModalWidget());
        w->showNormal();
        QVERIFY(w->notice_popup_allowed());
    }

    // The search, save-as and preferences dialogs each hold a strip that fetches its own notice.
    void stripsInDialogs()
    {
        server->setPages(QStringLiteral("/notices/notice"), QStringLiteral(".html"),
                         QByteArray("TEXT;l;b;a;c"));
        auto w = windowfixture::startWindow();
        QVERIFY(w->preferenceNotice);
        QCOMPARE(w->preferenceNotice->parentWidget(), w->preferenceDlg->verticalLayout_ad->parentWidget());
        QVERIFY(w->preferenceDlg->isAncestorOf(w->preferenceNotice));
        QVERIFY(w->preferenceDlg->verticalLayout_ad->indexOf(w->preferenceNotice) >= 0);

        testmodal::ModalAnswer answer([](QWidget *dialog) { dialog->close(); });
        w->search();
        QCOMPARE(answer.answered, 1);
        QVERIFY(w->searchNotice);
        QVERIFY(w->searchDialog->isAncestorOf(w->searchNotice));
        auto *bar = qobject_cast<QBoxLayout *>(w->searchDialog->barGroupBox->layout());
        // The strip sits directly before the search button. The positions are absolute, so another
        // widget put into the bar ahead of them shifts both numbers.
        QCOMPARE(bar->indexOf(w->searchNotice), 10);
        QCOMPARE(bar->indexOf(w->searchDialog->search_pushButton), 11);

        SaveAsDialog *saveAs = w->get_saveAsDialog();
        QVERIFY(w->saveAsNotice);
        QVERIFY(saveAs->isAncestorOf(w->saveAsNotice));
        // A second call has to return the same dialog; a new one would bring another strip and
        // another request.
        QCOMPARE(w->get_saveAsDialog(), saveAs);

        for (NivrelButton *b : {w->preferenceNotice, w->searchNotice, w->saveAsNotice}) {
            QCOMPARE(b->notice_mode, 1);
            QTRY_VERIFY(!b->reply_text);
            // All three are in mode 1, so of the fields b;a;c only "a b" is shown and c is
            // dropped.
            QCOMPARE(b->display_lines, QStringList{"a b"});
        }
        // One request for each strip: none of them uses a notice that another has already
        // received.
        QCOMPARE(server->requests.filter(QStringLiteral("/notices/notice")).size(), 3);
    }
};

VEMLARIX_TEST_MAIN(TestNotice)
#include "tst_notice.moc"
