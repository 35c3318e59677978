/*
 * Forwards playback calls to a sound backend that is created only when one is needed. The calls
 * that need sound go through ensureBackend(), which resolves the module's factory and passes the
 * new object to useBackend(); the const getters, stop() and setVolume() make do without one. The
 * backend's callbacks are turned into this object's signals.
 */
#include "prefs/musicplayer.h"

#include "platform/logging.h"
#include "prefs/moduleloader.h"

MusicPlayer::MusicPlayer(QObject *parent) : QObject(parent) {}

MusicPlayer::~MusicPlayer()
{
    if (backend) {
        // No callbacks into a half-destroyed player while the library winds down.
        backend->onStateChanged = nullptr;
        backend->onError = nullptr;
        backend->onStatusChanged = nullptr;
    }
}

bool MusicPlayer::ensureBackend()
{
    if (backend)
        return true;
    if (tried)
        return false;
    // Set before the attempt, so a failed load is not repeated on each call; loadError keeps the
    // reason for errorString().
    tried = true;
    const auto create = reinterpret_cast<MusicBackendFactory>(
        moduleloader::resolve(VEMLARIX_MUSIC_MODULE, VEMLARIX_MUSIC_ENTRY, &loadError));
    if (!create) {
        qCDebug(lcPrefs) << "no music module:" << loadError;
        return false;
    }
    useBackend(std::unique_ptr<MusicBackend>(create()));
    return backend != nullptr;
}

void MusicPlayer::useBackend(std::unique_ptr<MusicBackend> other)
{
    // Marks the attempt as made, so a null backend passed in also keeps the module from being
    // loaded later.
    tried = true;
    backend = std::move(other);
    if (!backend)
        return;
    // Applied before the callbacks are set, so a volume chosen earlier takes effect ahead of
    // playback.
    backend->setVolume(pendingVolume);
    backend->onStateChanged = [this](State s) { emit stateChanged(s); };
    backend->onError = [this] { emit error(); };
    backend->onStatusChanged = [this](Status s) { emit mediaStatusChanged(s); };
}

bool MusicPlayer::serviceInstalled()
{
    return ensureBackend() && backend->serviceInstalled();
}

bool MusicPlayer::isAvailable()
{
    return ensureBackend() && backend->available();
}

void MusicPlayer::setFile(const QString &path)
{
    // Without a backend, error() is the caller's only notice, as nothing is returned.
    if (ensureBackend())
        backend->setFile(path);
    else
        emit error();
}

QString MusicPlayer::file() const
{
    return backend ? backend->file() : QString();
}

void MusicPlayer::play()
{
    if (ensureBackend())
        backend->play();
}

void MusicPlayer::stop()
{
    if (backend)
        backend->stop();
}

MusicPlayer::State MusicPlayer::state() const
{
    return backend ? backend->state() : MusicBackend::StoppedState;
}

int MusicPlayer::volume() const
{
    return backend ? backend->volume() : pendingVolume;
}

void MusicPlayer::setVolume(int volume)
{
    pendingVolume = volume;
    if (backend)
        backend->setVolume(volume);
}

QString MusicPlayer::errorString() const
{
    if (backend)
        return backend->errorString();
    return loadError.isEmpty() ? QString() : tr("The music module could not be loaded: %1").arg(loadError);
}
