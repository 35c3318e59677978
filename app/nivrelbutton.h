#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>

class NoticeClient;
class NoticeFetch;

// Where notices come from and the words of their format. The server is empty unless the build
// names one (VEMLARIX_NOTICE_SERVER): then nothing is ever requested and no pop-up appears.
struct NoticeSettings
{
    QString notice_server;
    QString notice_folder = QStringLiteral("notices");
    QString startup_page = QStringLiteral("startup");
    QString text_page_stem = QStringLiteral("notice");
    QString picture_stem_popup = QStringLiteral("popup");
    QString picture_stem_dialog = QStringLiteral("strip");
    QString keyword_none = QStringLiteral("NONE");
    QString keyword_text = QStringLiteral("TEXT");
    QString keyword_picture = QStringLiteral("PICTURE");
    // Empty: the server's own address.
    QString builtin_link;

    // Replies beyond these sizes are dropped unread.
    static constexpr qint64 max_text_bytes = 64 * 1024;
    static constexpr qint64 max_picture_bytes = 4 * 1024 * 1024;
    // A notice picture larger than this is not decoded.
    static constexpr int max_picture_side = 4096;

    // True for an http or https address with a host.
    bool configured() const;
    QString page_url(const QString &page) const;
    QString startup_url() const;
    QString text_url(const QString &page_no) const;
    QString picture_url(int mode, const QString &page_no) const;
    QString link_when_none() const;

    // The settings every notice uses; the program's come from the build.
    static NoticeSettings &current();
};

// A flat button that fetches one notice (text or picture) from the notice server and shows it,
// text as waving colour-cycling letters. Mode 0 is the main window's pop-up, mode 1 a strip inside
// another dialog. Nothing downloaded is saved or run; a click opens only http, https or mailto links.
class NivrelButton : public QPushButton
{
    Q_OBJECT

public:
    NivrelButton(int mode, QWidget *parent);
    ~NivrelButton() override;

    // The body of a notice reply: UTF-8 up to the first zero byte, split at every ";".
    static QStringList split_fields(const QByteArray &body);
    static QString builtin_advertiser_line();
    static QString builtin_slogan_line();

    int notice_mode;
    QBasicTimer wiggle_timer;
    QString page_no;
    QStringList notice_fields;
    QStringList display_lines;
    QString notice_link;
    int wiggle_step = 0;
    QPixmap notice_pixmap;
    // Made with the first request.
    NoticeClient *notice_client = nullptr;
    NoticeFetch *reply_text = nullptr;
    NoticeFetch *reply_fig = nullptr;

public slots:
    void start_notice();
    void start_wiggle();
    void replyFinished_text(NoticeFetch *reply, bool ok, const QByteArray &body, const QString &error);
    void replyFinished_fig(NoticeFetch *reply, bool ok, const QByteArray &body, const QString &error);
    void timeoutslot();
    void wigglyWidget_clicked();

signals:
    void exec_NivrelDlg_if_exists();

protected:
    void timerEvent(QTimerEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void set_builtin_lines();
    // A request whose answer goes to `finished`; null when the network module is missing.
    NoticeFetch *get(const QString &url, qint64 cap,
                     void (NivrelButton::*finished)(NoticeFetch *, bool, const QByteArray &, const QString &));
};
