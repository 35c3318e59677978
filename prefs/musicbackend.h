#pragma once

#include <QString>

#include <functional>

// What the music player needs of a sound library. The implementation lives in a module of its
// own (musicmodule/), loaded when music first plays, so that the sound libraries stay out of the
// program's start. The module fills this interface and reports through the callbacks, which run
// on the GUI thread, synchronously with the call that caused them where the library does so.
class MusicBackend
{
public:
    enum State { StoppedState, PlayingState, PausedState };
    enum Status { OtherStatus, BufferedMedia, EndOfMedia, InvalidMedia };

    virtual ~MusicBackend() = default;

    // False when no media service is installed to play anything.
    virtual bool serviceInstalled() const = 0;
    // True when a file can be played now.
    virtual bool available() const = 0;
    virtual void setFile(const QString &path) = 0;
    virtual QString file() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;
    virtual QString errorString() const = 0;

    std::function<void(State)> onStateChanged;
    std::function<void()> onError;
    std::function<void(Status)> onStatusChanged;
};

// The module's one entry point: a new backend the caller owns.
#define VEMLARIX_MUSIC_MODULE "vemlarix_music"
#define VEMLARIX_MUSIC_ENTRY "vemlarix_music_create"
extern "C" {
typedef MusicBackend *(*MusicBackendFactory)();
}
