// The notice panel's web requests, built as a module of its own and loaded on first use.

#include "app/noticehttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <set>

namespace {

class QtNoticeHttp;

class QtFetch : public NoticeFetch
{
public:
    QtFetch(std::set<QtFetch *> *live, QNetworkReply *reply) : live(live), reply(reply) { live->insert(this); }
    ~QtFetch() override
    {
        live->erase(this);
        // abort() emits finished() at once, so the connections have to go first; otherwise the
        // handler would run from inside this destructor and delete the object a second time. After
        // an answered request reply is null and this block is skipped.
        if (reply) {
            // Dropped unanswered: nothing is reported.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }

    std::set<QtFetch *> *live;
    QPointer<QNetworkReply> reply;
};

void capReply(QNetworkReply *reply, qint64 cap)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap] {
        bool ok = false;
        // A reply without a length header leaves ok false and passes here; the count of received
        // bytes below then enforces the cap.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > cap)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap](qint64 received, qint64) {
        if (received > cap)
            reply->abort();
    });
}

bool readReply(QNetworkReply *reply, qint64 cap, QByteArray *body)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without a status gives 0 and fails, and so does an unfollowed redirect such as 302.
    if (status < 200 || status > 299)
        return false;
    *body = reply->read(cap + 1);
    // One byte beyond the cap is asked for so that excess shows: with a cap of 65536, a body of
    // 65536 bytes passes and a read of 65537 fails.
    return body->size() <= cap;
}

class QtNoticeHttp : public NoticeHttp
{
public:
    ~QtNoticeHttp() override
    {
        // Each deleted fetch erases itself from the set, which moves begin() on and ends the loop.
        // It runs in the destructor's body, while manager and live still exist.
        while (!live.empty())
            delete *live.begin();
    }

    NoticeFetch *get(const QString &url, qint64 cap, Done done) override
    {
        QNetworkRequest request{QUrl(url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = manager.get(request);
        auto *fetch = new QtFetch(&live, reply);
        // The raw fetch pointer stays valid here because deleting the fetch early disconnects this
        // handler.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, fetch, cap, done] {
            QByteArray body;
            const bool ok = readReply(reply, cap, &body);
            const QString error = reply->errorString();
            // Cleared so that the fetch's destructor, run below, does not abort a reply that has
            // already finished.
            fetch->reply = nullptr;
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->deleteLater();
            done(fetch, ok, body, error);
            delete fetch;
        });
        capReply(reply, cap);
        return fetch;
    }

private:
    QNetworkAccessManager manager;
    std::set<QtFetch *> live;
};

} // namespace

extern "C" Q_DECL_EXPORT NoticeHttp *vemlarix_notice_create()
{
    return new QtNoticeHttp;
}
