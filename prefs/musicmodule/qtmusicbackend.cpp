// The music player's sound library, built as a module of its own and loaded on first use.

#include "prefs/musicbackend.h"

#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

namespace {

// Without a sound output GStreamer plays into a silent stand-in sink, reports every file as played
// and leaves only warnings on the terminal; so an output is looked for before anything plays.
bool soundOutputPresent()
{
    // A sink named for the player is taken as given.
    if (qEnvironmentVariableIsSet("QT_GSTREAMER_PLAYBIN_AUDIOSINK") ||
        qEnvironmentVariableIsSet("PULSE_SERVER"))
        return true;
    // A sound server of the session (PulseAudio, or PipeWire with or without its PulseAudio side),
    // or the system-wide one.
    QStringList sockets{QStringLiteral("/run/pulse/native")};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        sockets << runtime + QStringLiteral("/pulse/native") << runtime + QStringLiteral("/pipewire-0");
    for (const QString &socket : qAsConst(sockets))
        if (QFileInfo::exists(socket))
            return true;
    // A sound card's playback device, played on directly.
    return !QDir(QStringLiteral("/dev/snd"))
                .entryList({QStringLiteral("pcmC*D*p")}, QDir::System | QDir::Files)
                .isEmpty();
}

MusicBackend::State stateOf(QMediaPlayer::State s)
{
    switch (s) {
    case QMediaPlayer::PlayingState:
        return MusicBackend::PlayingState;
    case QMediaPlayer::PausedState:
        return MusicBackend::PausedState;
    default:
        return MusicBackend::StoppedState;
    }
}

MusicBackend::Status statusOf(QMediaPlayer::MediaStatus s)
{
    switch (s) {
    case QMediaPlayer::BufferedMedia:
        return MusicBackend::BufferedMedia;
    case QMediaPlayer::EndOfMedia:
        return MusicBackend::EndOfMedia;
    case QMediaPlayer::InvalidMedia:
        return MusicBackend::InvalidMedia;
    default:
        return MusicBackend::OtherStatus;
    }
}

class QtMusicBackend : public MusicBackend
{
public:
    QtMusicBackend() : player(std::make_unique<QMediaPlayer>())
    {
        QObject::connect(player.get(), &QMediaPlayer::stateChanged, player.get(),
                         [this](QMediaPlayer::State s) {
                             if (onStateChanged)
                                 onStateChanged(stateOf(s));
                         });
        QObject::connect(player.get(), QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), player.get(),
                         [this](QMediaPlayer::Error) {
                             if (onError)
                                 onError();
                         });
        QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, player.get(),
                         [this](QMediaPlayer::MediaStatus s) {
                             if (onStatusChanged)
                                 onStatusChanged(statusOf(s));
                         });
    }

    bool serviceInstalled() const override { return player->availability() != QMultimedia::ServiceMissing; }
    bool available() const override
    {
        return player->availability() == QMultimedia::Available && soundOutputPresent();
    }
    void setFile(const QString &path) override { player->setMedia(QUrl::fromLocalFile(path)); }
    QString file() const override { return player->media().request().url().toLocalFile(); }
    void play() override { player->play(); }
    void stop() override { player->stop(); }
    State state() const override { return stateOf(player->state()); }
    int volume() const override { return player->volume(); }
    void setVolume(int volume) override { player->setVolume(volume); }
    QString errorString() const override { return player->errorString(); }

private:
    std::unique_ptr<QMediaPlayer> player;
};

} // namespace

extern "C" Q_DECL_EXPORT MusicBackend *vemlarix_music_create()
{
    return new QtMusicBackend;
}
