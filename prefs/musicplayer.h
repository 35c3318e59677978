#pragma once

#include "prefs/musicbackend.h"

#include <QObject>
#include <QString>

#include <memory>

// The slide show's music player. Its sound library is loaded the first time something is played
// or asked of the player's state; until then (and for good when the module is missing) it stands
// still and reports no media service.
class MusicPlayer : public QObject
{
    Q_OBJECT

public:
    using State = MusicBackend::State;
    using Status = MusicBackend::Status;

    explicit MusicPlayer(QObject *parent = nullptr);
    ~MusicPlayer() override;

    // False when neither the module nor a media service under it is there.
    bool serviceInstalled();
    bool isAvailable();
    void setFile(const QString &path);
    QString file() const;
    void play();
    void stop();
    State state() const;
    int volume() const;
    void setVolume(int volume);
    QString errorString() const;

    // Whether the sound library has been loaded by this player.
    bool backendLoaded() const { return backend != nullptr; }
    // Plays through this backend instead of the module's (a test's stand-in for a sound library).
    void useBackend(std::unique_ptr<MusicBackend> other);

signals:
    void stateChanged(MusicBackend::State state);
    void error();
    void mediaStatusChanged(MusicBackend::Status status);

private:
    // Loads the module on first use; false when it cannot.
    bool ensureBackend();

    std::unique_ptr<MusicBackend> backend;
    bool tried = false;
    QString loadError;
    // Held until the backend exists.
    int pendingVolume = 100;
};
