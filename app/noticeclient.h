#pragma once

#include "app/noticehttp.h"

#include <QObject>

#include <memory>

// The notice panel's way to the web: loads the network module with the first request and lives as
// long as its owner. Without the module every request fails at once.
class NoticeClient : public QObject
{
    Q_OBJECT

public:
    explicit NoticeClient(QObject *parent = nullptr);
    ~NoticeClient() override;

    // Starts a request; null when the module cannot be loaded (`done` is not called then).
    NoticeFetch *get(const QString &url, qint64 cap, NoticeHttp::Done done);

    // Whether the network module has been loaded in this process.
    static bool moduleLoaded();

private:
    std::unique_ptr<NoticeHttp> http;
    bool tried = false;
};
