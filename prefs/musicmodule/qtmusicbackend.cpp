// The music player's sound library, built as a module of its own and loaded on first use.

#include "prefs/musicbackend.h"

#include <QMediaPlayer>
#include <QUrl>

#include <memory>

namespace {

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
        QObject::connect(player.get(), &QMediaPlayer::stateChanged, player.get(), [this](QMediaPlayer::State s) {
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
    bool available() const override { return player->availability() == QMultimedia::Available; }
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
