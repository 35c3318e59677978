// The music player's sound library, built as a module of its own and loaded on first use.

#include "prefs/musicbackend.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>
#include <utility>

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Whether something listens at a local socket: the socket file a crashed sound server leaves
// behind refuses the connection.
bool localSocketAnswers(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // A server too busy to take us at once is there all the same.
    const bool answers = result == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answers;
}

// Whether a server answers at host and port within a short while.
bool networkServerAnswers(const QByteArray &host, const QByteArray &port, int family)
{
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0)
        return false;
    bool answers = false;
    for (addrinfo *a = found; a && !answers; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answers = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            answers = ::poll(&p, 1, 1000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                      error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answers;
}

// One entry of PULSE_SERVER: "unix:PATH" or a path, else "[tcp:|tcp4:|tcp6:]HOST[:PORT]", any
// of them after a "{machine}" of its own.
bool pulseServerAnswers(QString entry)
{
    if (entry.startsWith(QLatin1Char('{'))) {
        const int end = entry.indexOf(QLatin1Char('}'));
        entry = end < 0 ? QString() : entry.mid(end + 1);
    }
    if (entry.startsWith(QLatin1String("unix:")))
        return localSocketAnswers(entry.mid(5));
    if (entry.startsWith(QLatin1Char('/')))
        return localSocketAnswers(entry);
    int family = AF_UNSPEC;
    for (const auto &prefix : {std::make_pair("tcp4:", AF_INET), std::make_pair("tcp6:", AF_INET6),
                               std::make_pair("tcp:", AF_UNSPEC)}) {
        if (entry.startsWith(QLatin1String(prefix.first))) {
            entry = entry.mid(int(qstrlen(prefix.first)));
            family = prefix.second;
            break;
        }
    }
    QString host = entry;
    QString port = QStringLiteral("4713");
    if (entry.startsWith(QLatin1Char('['))) {
        const int end = entry.indexOf(QLatin1Char(']'));
        if (end < 0)
            return false;
        host = entry.mid(1, end - 1);
        if (entry.mid(end + 1).startsWith(QLatin1Char(':')))
            port = entry.mid(end + 2);
    } else if (entry.count(QLatin1Char(':')) == 1) {
        host = entry.section(QLatin1Char(':'), 0, 0);
        port = entry.section(QLatin1Char(':'), 1);
    }
    return !host.isEmpty() && networkServerAnswers(host.toUtf8(), port.toUtf8(), family);
}

// Without a sound output GStreamer plays into a silent stand-in sink, reports every file as played
// and leaves only warnings on the terminal; so an output is looked for before anything plays: a
// sound server that answers, or a sound card.
bool soundOutputPresent()
{
    // A sink named for the player is taken as given.
    if (qEnvironmentVariableIsSet("QT_GSTREAMER_PLAYBIN_AUDIOSINK"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The servers the sound library would talk to: those PULSE_SERVER names, else the session's
    // (PulseAudio, or PipeWire's PulseAudio side) and the system-wide one.
    const QString named = qEnvironmentVariable("PULSE_SERVER").trimmed();
    if (!named.isEmpty()) {
        for (const QString &entry : named.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (pulseServerAnswers(entry))
                return true;
    } else {
        QStringList sockets;
        if (!runtime.isEmpty())
            sockets << runtime + QStringLiteral("/pulse/native");
        sockets << QStringLiteral("/run/pulse/native");
        for (const QString &socket : qAsConst(sockets))
            if (localSocketAnswers(socket))
                return true;
    }
    // PipeWire played on directly.
    if (!runtime.isEmpty() && localSocketAnswers(runtime + QStringLiteral("/pipewire-0")))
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
