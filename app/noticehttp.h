#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One request of the notice panel. Deleting it drops the request; its callback never runs then.
class NoticeFetch
{
public:
    virtual ~NoticeFetch() = default;
};

// The notice panel's web requests. The implementation lives in a module of its own
// (noticemodule/), loaded with the first request, so that the network libraries stay out of the
// program's start; without a configured server they are never loaded.
class NoticeHttp
{
public:
    // Runs once per request, on the GUI thread, unless the request was deleted first. `ok`: no
    // error, a 2xx status and a body within the cap. The request is freed after the callback.
    using Done = std::function<void(NoticeFetch *fetch, bool ok, const QByteArray &body, const QString &error)>;

    virtual ~NoticeHttp() = default;
    // A GET that follows no redirect (a redirect could lead anywhere; the status decides); a reply
    // that announces or delivers more than `cap` bytes is dropped.
    virtual NoticeFetch *get(const QString &url, qint64 cap, Done done) = 0;
};

#define VEMLARIX_NOTICE_MODULE "vemlarix_notice"
#define VEMLARIX_NOTICE_ENTRY "vemlarix_notice_create"
extern "C" {
typedef NoticeHttp *(*NoticeHttpFactory)();
}
