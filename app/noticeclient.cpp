/*
 * Sends notice requests through an object made by the network module's factory, which is resolved
 * on the first request and then reused.
 */
#include "app/noticeclient.h"

#include "platform/logging.h"
#include "prefs/moduleloader.h"

NoticeClient::NoticeClient(QObject *parent) : QObject(parent) {}

NoticeClient::~NoticeClient() = default;

bool NoticeClient::moduleLoaded()
{
    return moduleloader::isLoaded(VEMLARIX_NOTICE_MODULE);
}

NoticeFetch *NoticeClient::get(const QString &url, qint64 cap, NoticeHttp::Done done)
{
    // One attempt only: after a failed load, tried stays set and later calls return null without
    // resolving the module again.
    if (!http && !tried) {
        tried = true;
        QString error;
        const auto create = reinterpret_cast<NoticeHttpFactory>(
            moduleloader::resolve(VEMLARIX_NOTICE_MODULE, VEMLARIX_NOTICE_ENTRY, &error));
        if (create)
            http.reset(create());
        else
            qCDebug(lcApp) << "no network module:" << error;
    }
    if (!http)
        return nullptr;
    qCDebug(lcApp) << "url: " << url;
    return http->get(url, cap, std::move(done));
}
