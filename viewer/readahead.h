#pragma once

#include "viewer/viewdecode.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <list>
#include <memory>

// Decodes the pictures the viewers will probably show next, on worker threads, so that paging finds
// them ready without the window waiting. It lives on the owners' (GUI) thread. Each owner (a viewer) has at
// most one request waiting: a new one replaces it, since the user has moved on. Waiting requests are served
// newest first. The result is handed to the owner's thread, where the caller turns it into a pixmap.
// The workers are never waited for: a decode still running when this object goes is told to stop
// and its result dropped.
class ReadAhead : public QObject
{
    Q_OBJECT

public:
    using Decoder = std::function<ViewDecodeResult(const ViewDecodeRequest &)>;
    using Done = std::function<void(const ViewDecodeRequest &, const ViewDecodeResult &)>;

    explicit ReadAhead(int workers = 2, QObject *parent = nullptr);
    ~ReadAhead() override;

    // Replaces the decoder (tests use one they can hold back); the default reads the file.
    void set_decoder(Decoder decoder);

    // Queues a decode for owner; done runs later on owner's thread unless the result was taken or
    // the owner is gone. A request equal to one waiting or running is not queued twice; one that
    // was given up while running is taken back, and read again should its reader have stopped.
    void request(QObject *owner, const ViewDecodeRequest &request, Done done);

    // The same for a loader: the decode is the loader's until it is over, and a read-ahead of the
    // same picture, which is then already on its way, does not take it over.
    void ask(QObject *owner, const ViewDecodeRequest &request, Done done);

    // Queues a decode that nobody has asked for yet (the start picture, while the window is built):
    // its result waits for the first equal request() or take(), and is never handed out unasked.
    void hold(const ViewDecodeRequest &request);
    // Gives up a held decode that nobody asked for (a running one stops); nothing is emitted.
    void unhold(const ViewDecodeRequest &request);

    enum class Taken { No, Yes, Running };
    // What a loader calls before decoding the picture itself: a finished result is handed over
    // (Yes), a waiting one is dropped (No: decode it yourself), a running one is kept for the
    // loader (Running: call again after DecodeEvents::decoded, or release() it). A running one
    // that was given up is taken back as in request().
    Taken take(const ViewDecodeRequest &request, ViewDecodeResult *result);
    // The loader no longer wants what take() kept for it.
    void release(const ViewDecodeRequest &request);

    // Drops the owner's waiting request; running decodes finish unseen.
    void cancel(const QObject *owner);
    // Drops the owner's waiting request and gives up its running ones: our readers stop, and what
    // the others give is dropped. A running one a loader took is the loader's to release.
    void drop(const QObject *owner);

    int waiting() const;
    // Waits until no decode runs or waits (tests and shutdown).
    void wait_idle();

signals:
    // A request left the queue without a loader taking it: its result was handed to the owner
    // (or the owner was gone), or it was dropped while waiting. Emitted on the owners' thread.
    void settled(const QString &path);

private:
    enum class State { Waiting, Running, Finished };
    struct Job
    {
        quint64 id = 0;
        const QObject *key = nullptr; // compared only, never followed
        QPointer<QObject> owner;      // looked at on the owner's thread only
        ViewDecodeRequest request;
        ViewDecodeResult result;
        Done done;
        State state = State::Waiting;
        bool claimed = false; // a loader takes the result
        bool held = false;    // kept for whoever asks first
        bool asked = false;   // a loader's own request
        std::shared_ptr<std::atomic_bool> stop = std::make_shared<std::atomic_bool>(false);
    };
    // What the workers share with this object; they keep it while they run.
    struct Core
    {
        mutable QMutex mutex;
        QWaitCondition changed;
        std::list<Job> jobs; // newest first
        quint64 next_id = 1;
        Decoder decoder;
        int workers = 1;
        int active = 0;
        ReadAhead *front = nullptr; // null once this object is gone
    };

    void queue(QObject *owner, const ViewDecodeRequest &request, Done done, bool held, bool asked);
    static void work(const std::shared_ptr<Core> &core);
    void deliver(quint64 id);
    void emit_dropped(const QStringList &paths);
    // Drops the waiting requests of the owners `which` picks.
    void drop_waiting(const std::function<bool(const QObject *owner)> &which);
    void drop_stale();

    std::shared_ptr<Core> core;
};
