#pragma once

#include "platform/viewerdecodes.h"
#include "viewer/viewdecode.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class BackgroundDecode;
class QTimer;
class ReadAhead;

// A viewer's load state and the one picture on its way to it. The request is decoded on the
// read-ahead worker (this object is its owner there, apart from the viewer's own read-ahead) or,
// without a worker, on a thread of its own; nothing here waits. The state changes in one place,
// with one signal per change.
class ViewerLoad : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Empty,     // nothing shown, nothing asked for
        Requested, // a picture asked for has not arrived; the one shown before may still be seen
        Reading,   // the same, long enough that the viewer says "Reading…"
        Shown,     // the picture is on screen
        Failed     // the picture could not be read: the viewer says why
    };
    Q_ENUM(State)

    // What came with a decode that arrived for the request: the request is over by then.
    struct Arrival
    {
        QString name;
        bool reread = false;
        bool record_zoom = false;
        QList<std::function<void()>> after;
    };
    using Arrived = std::function<void(const ViewDecodeRequest &, ViewDecodeResult, Arrival)>;

    // The viewer shows what arrives through `arrived`, then says what it shows with settle().
    ViewerLoad(QObject *parent, Arrived arrived);
    ~ViewerLoad() override;

    State state() const { return current; }
    static bool isPending(State s) { return s == State::Requested || s == State::Reading; }

    // A request is waiting for its decode.
    bool waiting() const { return bool(request_); }
    // Of the waiting request.
    const QString &name() const;
    const ViewDecodeRequest &request() const;
    bool reread() const;
    void set_record_zoom(bool on);
    void add_after(std::function<void()> step);
    // The steps waiting for `path` when it is the request's: a new request for it carries them.
    QList<std::function<void()>> steps_for(const QString &path) const;

    void set_read_ahead(ReadAhead *worker);

    // Asks for `request`, in place of any request waiting. `reading_at_once` says "Reading…" at
    // once, as when paging on from a picture that was still being read.
    void start(QString name, ViewDecodeRequest request, bool reread,
               QList<std::function<void()>> after, bool reading_at_once);
    // Asks once more for the picture on its way (for a new size, or a file that changed).
    void restart(ViewDecodeRequest request);
    // Gives up the request; the state goes back to what the viewer shows.
    void cancel();
    // What the viewer shows now that no request waits: Empty, Shown or Failed.
    void settle(State shown);

signals:
    void state_changed(ViewerLoad::State state);

private:
    struct Waiting
    {
        bool claimed = false; // taken over from the read-ahead while it ran
        Arrival arrival;
        ViewDecodeRequest request;
        std::shared_ptr<BackgroundDecode> job;
    };
    void set_state(State s);
    // Gives up the request, the state as it is.
    void drop();
    void decode();
    void poll();
    void hand_over(const ViewDecodeRequest &request, ViewDecodeResult result);

    static constexpr int ReadingNoticeDelayMs = 500;
    Arrived arrived;
    QPointer<ReadAhead> readAhead;
    std::unique_ptr<Waiting> request_;
    State current = State::Empty;
    State shown = State::Empty; // what the viewer shows under a request
    QTimer *reading_timer = nullptr;
    bool watching = false;
    // Thumbnail workers make way while the picture is on its way.
    viewerdecodes::Asked asked;
};
