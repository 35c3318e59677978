/*
 * Exercises the background music page of PreferenceDlg: the song table, its buttons, the volume,
 * the stored settings and the player behind them. Most tests get a dialog from makeDialog(), which
 * builds the page and records in `endings` each file played to its end, then drive buttons or
 * slots and compare the table, the stored list and the player state. Playback runs on the real
 * media library or on one of two small backends handed to useBackend(). The helper classes swap
 * process-wide state, such as message handlers and environment variables, and put it back in their
 * destructors.
 */
#include "modalanswers.h"
#include "testsupport.h"

#include "platform/logging.h"
#include "prefs/moduleloader.h"
#include "prefs/musicplayer.h"
#include "prefs/preferencedlg.h"
#include "prefs/volumebutton.h"
#include "widgets/udtablewidget.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QtEndian>

#include <link.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A short silent 16-bit mono WAV file.
QString writeWav(const QString &path, int samples = 800)
{
    // The header takes 44 bytes and each sample 2, all zero at first, so the sound data is silence
    // without being written. With the default 800 samples the file has 1644 bytes and lasts a
    // tenth of a second at 8000 samples per second.
    QByteArray data(44 + samples * 2, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, data.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, data.data() + at); };
    memcpy(data.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 + 1600 = 1636 for a file of 1644
    // bytes.
    put32(4, quint32(36 + samples * 2));
    memcpy(data.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 8000);
    // The byte rate has to agree with the fields around it: 8000 samples per second times 2 bytes
    // for one channel gives 16000.
    put32(28, 16000);
    put16(32, 2);
    put16(34, 16);
    memcpy(data.data() + 36, "data", 4);
    put32(40, quint32(samples * 2));
    QFile f(path);
    // A short write counts as a failure too, and both cases give a null path.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return QString();
    return path;
}

// Writes 1850 bytes of plain text under whatever name is given. With a sound suffix the file
// passes as music by its name, and only an attempt to play it shows otherwise.
QString writeGarbage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QByteArray("this is no sound at all, only words. ").repeated(50));
    return path;
}

// Reads the names the user sees, from column 0. listNames() reads the same names from the dialog's
// own list, and tests compare the two to prove that an edit changed both alike.
QStringList tableNames(const PreferenceDlg &d)
{
    QStringList names;
    for (int r = 0; r < d.tableWidget_mp3s->rowCount(); ++r)
        names << d.tableWidget_mp3s->item(r, 0)->text();
    return names;
}

QStringList listNames(const PreferenceDlg &d)
{
    QStringList names;
    for (const auto &pair : d.list_dir_fn_pair_mp3)
        names << pair.first;
    return names;
}

// Whether a shared library whose file name starts with `prefix` is mapped into this process.
bool libraryMapped(const char *prefix)
{
    // The callback is a C function pointer, so its lambda cannot capture anything. The prefix and
    // the result travel through the void pointer in this struct instead.
    struct Search
    {
        const char *prefix;
        bool found;
    } search{prefix, false};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *s = static_cast<Search *>(data);
            // The loader gives full paths, so only the last part is compared. An entry with an
            // empty path, as the main program has, yields an empty name and does not match the
            // prefixes used here.
            const QString name = QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName();
            if (name.startsWith(QLatin1String(s->prefix)))
                s->found = true;
            // Zero tells dl_iterate_phdr to go on to the next object. The walk therefore runs to
            // its end even after a match, which does no harm because `found` is only ever set to
            // true.
            return 0;
        },
        &search);
    return search.found;
}

// A sound library on a machine without sound output: playing either reports an error or the
// output is not there to play on.
class SoundlessBackend : public MusicBackend
{
public:
    // The flag picks one of two ways to fail. With true, available() says yes and play() calls
    // onError; with false, available() says no and play() does nothing. The state stays stopped in
    // both.
    explicit SoundlessBackend(bool reportsError) : reportsError(reportsError) {}
    bool serviceInstalled() const override { return true; }
    bool available() const override { return reportsError; }
    void setFile(const QString &path) override { current = path; }
    QString file() const override { return current; }
    // The error arrives while play() is still running, so the caller must cope with onError before
    // its own call has returned.
    void play() override
    {
        if (reportsError && onError)
            onError();
    }
    void stop() override {}
    State state() const override { return StoppedState; }
    int volume() const override { return level; }
    void setVolume(int volume) override { level = volume; }
    QString errorString() const override { return reportsError ? QStringLiteral("no audio sink") : QString(); }

private:
    bool reportsError;
    QString current;
    int level = 100;
};

// A sound library that says it plays from inside play(), as GStreamer does, and stops when told.
class PlayingBackend : public MusicBackend
{
public:
    int plays = 0;
    bool serviceInstalled() const override { return true; }
    bool available() const override { return true; }
    // A new file stops the one that is playing, and the listener hears of it. On a backend already
    // stopped, report() sees no change and stays silent.
    void setFile(const QString &path) override
    {
        current = path;
        report(StoppedState);
    }
    QString file() const override { return current; }
    // The count goes up on every call, even when the state is already playing, so a test can tell
    // that no further play was attempted.
    void play() override
    {
        ++plays;
        report(PlayingState);
    }
    void stop() override { report(StoppedState); }
    State state() const override { return now; }
    int volume() const override { return level; }
    void setVolume(int volume) override { level = volume; }
    QString errorString() const override { return QString(); }

private:
    // Repeats of the same state are dropped. The new state is stored before the callback runs, so
    // a listener that asks state() from inside it gets the new value.
    void report(State s)
    {
        if (s == now)
            return;
        now = s;
        if (onStateChanged)
            onStateChanged(s);
    }
    State now = StoppedState;
    QString current;
    int level = 100;
};

// Collects what Qt and its libraries would write on the terminal while it lives.
class TerminalCatcher
{
public:
    // A Qt message handler is a plain function pointer and cannot carry an object, hence the
    // static list. It outlives each catcher and must be emptied here, and two catchers alive at
    // once would share it.
    TerminalCatcher()
    {
        lines().clear();
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                // Debug and info messages are left out; warnings and worse are kept.
                if (type != QtDebugMsg && type != QtInfoMsg)
                    lines() << text;
            });
    }
    // Puts back the handler found at construction, whichever is installed by now. Catchers that
    // overlap must therefore be destroyed in the reverse order of their creation.
    ~TerminalCatcher() { qInstallMessageHandler(previous); }
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous;
};

// What a sound server that crashed leaves: its socket file, with nothing listening behind it.
bool leaveDeadSocket(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // The name must leave room for a closing zero byte, so a name exactly as long as sun_path is
    // refused. The zero itself comes from the empty initialiser of `address`, as memcpy copies the
    // name alone.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // bind() creates the socket file, and closing the descriptor does not remove it. As listen()
    // was not called, a later connect finds the file but is refused.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// Collects every message with its category while it lives, whichever handler passes it on.
class CategoryCatcher
{
public:
    struct Message
    {
        QtMsgType type;
        QString category;
        QString text;
    };
    // The list is static for the same reason as in TerminalCatcher. Here debug and info messages
    // are kept as well, so a test can see at which level and in which category a text arrived.
    CategoryCatcher()
    {
        heard().clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // The context holds bare pointers that need not outlive the call, so the category is
            // copied into a QString. A message without a category is filed under "default".
            heard().append({type, QString::fromLatin1(context.category ? context.category : "default"), text});
        });
    }
    ~CategoryCatcher() { qInstallMessageHandler(previous); }
    static QList<Message> &heard()
    {
        static QList<Message> all;
        return all;
    }

private:
    QtMessageHandler previous;
};

// Sets an environment variable (or removes it, for a null value) and puts it back afterwards.
class EnvironmentChange
{
public:
    // Members are initialised in the order they are declared, so `had` and `old` record the former
    // state before the body changes it. Only a null value removes the variable; an empty value
    // that is not null sets it to nothing. The name is kept as a pointer and must outlive the
    // object, as a string literal does.
    EnvironmentChange(const char *name, const QByteArray &value)
        : name(name), had(qEnvironmentVariableIsSet(name)), old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentChange()
    {
        // `had` tells a variable that was set but empty from one that was not set, which the old
        // value alone does not show clearly.
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char *name;
    bool had;
    QByteArray old;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and the first test depends on
// that. The temporary folder is shared by all tests, so their files carry different names.
class TestMusic : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

    // Names of the files the player played to their end, in order.
    QStringList endings;

    // Gives a dialog with the page built, the music group checked and the buttons brought up to
    // date, but not shown. `endings` belongs to the test object and is emptied for each dialog, so
    // only the newest dialog's plays are meant to be counted.
    std::unique_ptr<PreferenceDlg> makeDialog()
    {
        auto d = std::make_unique<PreferenceDlg>(nullptr, QString(), nullptr);
        d->initMusicPlayer();
        d->groupBox_backgroundMusic->setChecked(true);
        d->setButtonsEnableDisable();
        endings.clear();
        MusicPlayer *player = d->player;
        // The file name is read at the moment the end is reported, so it is right only while the
        // player still holds the file that ended. Other statuses add nothing, which is how a file
        // that fails to play stays out of `endings`.
        connect(player, &MusicPlayer::mediaStatusChanged, this, [this, player](MusicBackend::Status s) {
            if (s == MusicBackend::EndOfMedia)
                endings << QFileInfo(player->file()).fileName();
        });
        return d;
    }

private slots:
    void initTestCase() { QVERIFY(tmp.isValid()); }

    // Runs before every test and every data row. Without it a list or volume stored by one dialog
    // would turn up in the next test's dialog.
    void init() { QSettings("turvanelo", "turva_preferencedlg").clear(); }

    // Runs first: nothing before it has played.
    void soundLibraryLoadsOnFirstPlay()
    {
        // Checks the starting condition: had the library been mapped already, the later checks
        // that it is absent could not mean anything.
        QVERIFY(!libraryMapped("libQt5Multimedia"));
        const QString a = writeWav(tmp.filePath("first.wav"));
        PreferenceDlg d(nullptr, QString(), nullptr);
        // Building the page, listing files and turning the volume load no sound library.
        d.initMusicPlayer();
        d.groupBox_backgroundMusic->setChecked(true);
        d.insert_files({a});
        d.volumeButton->setVolume(40);
        QCOMPARE(d.player->volume(), 40);
        QCOMPARE(d.player->state(), MusicBackend::StoppedState);
        QVERIFY(!d.player->backendLoaded());
        QVERIFY(!moduleloader::isLoaded(VEMLARIX_MUSIC_MODULE));
        QVERIFY(!libraryMapped("libQt5Multimedia"));

        // Inserting leaves the current cell to the dialog, so the row to start from is chosen
        // explicitly.
        d.tableWidget_mp3s->setCurrentCell(0, 0);
        d.playAll();
        QVERIFY(d.player->backendLoaded());
        QVERIFY(moduleloader::isLoaded(VEMLARIX_MUSIC_MODULE));
        QVERIFY(libraryMapped("libQt5Multimedia"));
        // The volume chosen before the library was there reaches it.
        QCOMPARE(d.player->volume(), 40);
        d.stopPlay();
    }

    void moduleFoldersStartWithTheInstalledLayout()
    {
        const QStringList folders = moduleloader::searchFolders();
        QVERIFY(folders.size() >= 2);
        QCOMPARE(folders.first(), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/vemlarix"));
        QString error;
        // A failed lookup must give a null result, fill in the error text and not leave the module
        // marked as loaded.
        QVERIFY(!moduleloader::resolve("vemlarix_no_such_module", "entry", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!moduleloader::isLoaded("vemlarix_no_such_module"));
    }

    void playAdvancesSkipsAndWraps()
    {
        const QString a = writeWav(tmp.filePath("a.wav"));
        const QString bad = writeGarbage(tmp.filePath("bad.mp3"));
        const QString b = writeWav(tmp.filePath("b.wav"));
        const QString gone = writeWav(tmp.filePath("gone.wav"));
        auto d = makeDialog();
        if (!d->player->isAvailable())
            QSKIP("no media backend");
        d->insert_files({a, bad, gone, b});
        // The file is deleted only after it was listed, so the list holds an entry that has
        // nothing behind it.
        QVERIFY(QFile::remove(gone));
        d->tableWidget_mp3s->setCurrentCell(0, 0);
        d->playAll();
        QVERIFY(d->continuous_play);
        // Five endings need two full rounds and the start of a third: a, b, a, b, a, with bad.mp3
        // and gone.wav passed over between a and b each time. This covers going forward, skipping
        // and wrapping at once.
        QVERIFY(QTest::qWaitFor([&] { return endings.size() >= 5; }, 20000));
        d->stopPlay();
        // Only the first five are compared, because one more file may have ended before the stop
        // took effect.
        QCOMPARE(endings.mid(0, 5), (QStringList{"a.wav", "b.wav", "a.wav", "b.wav", "a.wav"}));
        QTRY_COMPARE(d->player->state(), MusicBackend::StoppedState);
        // After an ordinary stop the tooltip is exactly "Play". After a failure it goes on with a
        // second line, which other tests look for as "Play\n".
        QCOMPARE(d->playButton->toolTip(), QStringLiteral("Play"));
    }

    void allBadListStops()
    {
        auto d = makeDialog();
        if (!d->player->isAvailable())
            QSKIP("no media backend");
        const QString gone = writeWav(tmp.filePath("gone2.wav"));
        d->insert_files({writeGarbage(tmp.filePath("bad1.mp3")), gone, writeGarbage(tmp.filePath("bad2.mp3"))});
        QVERIFY(QFile::remove(gone));
        // Starting in the middle means that the walk has to wrap to reach bad1.mp3, so giving up
        // at the end of the table would leave one entry untried.
        d->tableWidget_mp3s->setCurrentCell(1, 0);
        // Holds one answer for one box. That left() falls to 0 shows the box came up and was
        // answered.
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
        d->playAll();
        QVERIFY(QTest::qWaitFor([&] { return !d->continuous_play; }, 20000));
        QVERIFY(endings.isEmpty());
        // The user is told that nothing could be played.
        QTRY_COMPARE(answers.left(), 0);
        QVERIFY(d->playButton->toolTip().startsWith(QStringLiteral("Play\n")));
        // Stays stopped: the step a last report may have scheduled (a zero timer) tries nothing more.
        QCoreApplication::processEvents();
        QCOMPARE(d->player->state(), MusicBackend::StoppedState);
        QVERIFY(!d->continuous_play);
    }

    // Play without a sound output says so, once, instead of doing nothing.
    void playWithoutSoundSaysSo_data()
    {
        QTest::addColumn<bool>("reportsError");
        QTest::newRow("player reports an error") << true;
        QTest::newRow("player cannot play") << false;
    }
    void playWithoutSoundSaysSo()
    {
        QFETCH(bool, reportsError);
        auto d = makeDialog();
        // Replaces the real library before anything is played, so the result does not depend on
        // the sound hardware of the machine. The player takes ownership of the backend.
        d->player->useBackend(std::make_unique<SoundlessBackend>(reportsError));
        d->insert_files({writeWav(tmp.filePath("s1.wav")), writeWav(tmp.filePath("s2.wav"))});
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
        d->playButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(answers.left(), 0, 10000);
        // Comparing the whole list, not just its first entry, also proves that a single box was
        // shown.
        QCOMPARE(answers.titles, QStringList{QStringLiteral("Failed")});
        QVERIFY2(answers.texts.first().startsWith(QStringLiteral("No sound output is available")),
                 qPrintable(answers.texts.first()));
        QTRY_VERIFY_WITH_TIMEOUT(!d->continuous_play, 10000);
        QVERIFY(d->playButton->toolTip().startsWith(QStringLiteral("Play\n")));
        // Pressed again, the button tries again without a second box.
        d->playButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!d->continuous_play, 10000);
        // The only prepared answer is already used, so a second box would be counted here.
        QCOMPARE(answers.unexpected, 0);
    }

    // A file the player cannot play, met on every round of the list: what the media library says
    // about it goes to the music's logging category, not to the terminal.
    void unplayableFileStaysOffTheTerminal()
    {
        // The fake sink swallows the sound, so tune.wav can reach its end on a machine without
        // sound output. It is set before the dialog is made.
        EnvironmentChange sink("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "fakesink");
        auto d = makeDialog();
        if (!d->player->isAvailable())
            QSKIP("no media backend");
        d->insert_files({writeGarbage(tmp.filePath("noise.mp3")), writeWav(tmp.filePath("tune.wav"))});
        d->tableWidget_mp3s->setCurrentCell(0, 0);
        // The catcher goes in before the quiet handler. Made afterwards, it would replace that
        // handler and hear the messages before they were sorted.
        CategoryCatcher heard;
        platform::installQuietMessageHandler();
        // Debug messages of this category must be switched on, or Qt drops them before any handler
        // is called and `categorised` could not become true.
        QLoggingCategory::setFilterRules(QStringLiteral("vemlarix.prefs.debug=true"));
        ModalAnswers answers;
        d->playAll();
        // Two rounds: the file that cannot be played is tried twice.
        QVERIFY(QTest::qWaitFor([&] { return endings.size() >= 2; }, 30000));
        d->stopPlay();
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(answers.unexpected, 0);
        QStringList terminal;
        bool categorised = false;
        for (const auto &m : qAsConst(CategoryCatcher::heard())) {
            if (m.type != QtDebugMsg && m.type != QtInfoMsg)
                terminal << m.text;
            // An empty `terminal` would also result if the library had said nothing. Finding its
            // text under the music's category proves that the message was redirected and not
            // merely absent.
            categorised = categorised || (m.category == QLatin1String("vemlarix.prefs") &&
                                          (m.text.startsWith(QLatin1String("Error:")) ||
                                           m.text.startsWith(QLatin1String("Warning:"))));
        }
        QVERIFY2(terminal.isEmpty(), qPrintable(terminal.join(QLatin1Char('\n'))));
        QVERIFY(categorised);
    }

    // During a slide show the preferences are hidden: the box goes over the window the user sees.
    void noSoundBoxOverTheShownWindow()
    {
        QWidget window;
        window.setGeometry(430, 330, 340, 240);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto d = std::make_unique<PreferenceDlg>(&window, QString(), nullptr);
        d->initMusicPlayer();
        d->groupBox_backgroundMusic->setChecked(true);
        d->player->useBackend(std::make_unique<SoundlessBackend>(false));
        d->insert_files({writeWav(tmp.filePath("c1.wav"))});
        // The dialog must still be hidden here, otherwise the box could rightly belong to it and
        // the test would prove nothing.
        QVERIFY(!d->isVisible());
        QPoint centre;
        QWidget *over = nullptr;
        // Position and parent are noted while the box is open, before the Ok press closes it.
        ModalAnswers answers({[&](QWidget *w) {
            centre = w->frameGeometry().center();
            over = w->parentWidget();
            ModalAnswers::button(QMessageBox::Ok)(w);
        }});
        d->playAll(); // as the slide show starts its music
        QTRY_COMPARE_WITH_TIMEOUT(answers.left(), 0, 10000);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(answers.texts.first().startsWith(QStringLiteral("No sound output is available")));
        QCOMPARE(over, &window);
        const QPoint shown = window.frameGeometry().center();
        // The two distances are added, so 25 pixels across and 15 down just pass. The slack allows
        // for window frames and rounding.
        QVERIFY2((centre - shown).manhattanLength() <= 40,
                 qPrintable(QStringLiteral("box centred at %1,%2, window at %3,%4")
                                .arg(centre.x()).arg(centre.y()).arg(shown.x()).arg(shown.y())));
    }

    // The button follows the player even when the player says it plays before play() returns.
    void playButtonShowsStopWhilePlaying()
    {
        auto d = makeDialog();
        auto backend = std::make_unique<PlayingBackend>();
        // The player owns the backend after the move. This plain pointer is for looking inside and
        // is valid only as long as the player keeps the backend.
        PlayingBackend *sound = backend.get();
        d->player->useBackend(std::move(backend));
        d->insert_files({writeWav(tmp.filePath("p1.wav")), writeWav(tmp.filePath("p2.wav"))});
        d->tableWidget_mp3s->setCurrentCell(0, 0);
        ModalAnswers answers;
        d->playButton->click();
        QCOMPARE(sound->state(), MusicBackend::PlayingState);
        QCOMPARE(QFileInfo(sound->file()).fileName(), QStringLiteral("p1.wav"));
        QCOMPARE(d->playButton->toolTip(), QStringLiteral("Stop"));

        // Stop stops it, and nothing follows.
        d->playButton->click();
        QCOMPARE(sound->state(), MusicBackend::StoppedState);
        QCOMPARE(d->playButton->toolTip(), QStringLiteral("Play"));
        // Lets any step waiting on a zero timer run, so that a wrongly scheduled move to p2.wav
        // would show up in the play count.
        QCoreApplication::processEvents();
        QCOMPARE(sound->plays, 1);
        QCOMPARE(sound->state(), MusicBackend::StoppedState);
        QCOMPARE(answers.unexpected, 0);
    }

    // With no sound card and no sound server the real library is not left to play into nothing:
    // the user is told once, play stops, and the terminal stays quiet. A sound server that has
    // died and left its socket behind is no sound server, wherever the socket is named.
    void noSoundOutputIsToldOnceAndStops_data()
    {
        QTest::addColumn<QString>("deadSocket"); // within the session's runtime folder
        QTest::addColumn<QString>("pulseServer"); // %1 is the runtime folder
        // Each row gives the socket to leave behind and the value for PULSE_SERVER; an empty field
        // means none. With a runtime folder /tmp/x, "unix:%1/elsewhere/native" becomes
        // "unix:/tmp/x/elsewhere/native".
        QTest::newRow("no server at all") << QString() << QString();
        QTest::newRow("dead session server") << "pulse/native" << QString();
        QTest::newRow("dead PipeWire") << "pipewire-0" << QString();
        QTest::newRow("dead server named as unix:") << "elsewhere/native" << "unix:%1/elsewhere/native";
        QTest::newRow("dead server named by its path") << "elsewhere/native" << "%1/elsewhere/native";
        // Two candidates fail in different ways: the named socket does not exist, and the
        // session's own has nobody listening. Falling back from the first to the second must not
        // count as finding a server.
        QTest::newRow("named server missing, session's dead") << "pulse/native" << "unix:%1/none";
    }
    void noSoundOutputIsToldOnceAndStops()
    {
        QFETCH(QString, deadSocket);
        QFETCH(QString, pulseServer);
        // Playback devices of ALSA appear as nodes such as pcmC0D0p. QDir lists device nodes only
        // when the System filter is given.
        if (!QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*D*p")}, QDir::System).isEmpty())
            QSKIP("this machine has a sound card");
        QTemporaryDir runtime;
        if (!deadSocket.isEmpty())
            QVERIFY(leaveDeadSocket(runtime.filePath(deadSocket)));
        // A null value removes the variable, so a sink chosen outside the test cannot hide the
        // lack of real output.
        EnvironmentChange sink("QT_GSTREAMER_PLAYBIN_AUDIOSINK", QByteArray());
        EnvironmentChange server("PULSE_SERVER", pulseServer.isEmpty() ? QByteArray()
                                                                      : QFile::encodeName(pulseServer.arg(runtime.path())));
        // Points the search for session sockets at the empty temporary folder, away from a server
        // the user may be running. The dialog is declared later, so it is destroyed before these
        // variables are put back.
        EnvironmentChange session("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // This path is fixed and does not follow the variables set above, so a server found there
        // can only be avoided by skipping.
        if (QFileInfo::exists(QStringLiteral("/run/pulse/native")))
            QSKIP("this machine runs a system-wide sound server");
        auto d = makeDialog();
        // 16000 samples last two seconds. A file that did start would still be playing when the
        // state is checked, so "stopped" cannot come from a file that was merely short.
        d->insert_files({writeWav(tmp.filePath("q1.wav"), 16000), writeWav(tmp.filePath("q2.wav"), 16000)});
        d->tableWidget_mp3s->setCurrentCell(0, 0);
        TerminalCatcher terminal;
        ModalAnswers answers({ModalAnswers::button(QMessageBox::Ok)});
        d->playButton->click();
        QTRY_COMPARE(answers.left(), 0);
        // Only the first line of the text is fixed; whatever follows the line break may vary.
        QCOMPARE(answers.texts.first().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("No sound output is available"));
        QVERIFY(!d->continuous_play);
        QCOMPARE(d->player->state(), MusicBackend::StoppedState);
        QVERIFY(d->playButton->toolTip().startsWith(QStringLiteral("Play\n")));
        // Pressed again: no second box, still nothing played.
        d->playButton->click();
        QCoreApplication::processEvents();
        QVERIFY(!d->continuous_play);
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(d->player->state(), MusicBackend::StoppedState);
        // Looks for failed connection attempts, whatever their capitals, and ignores other
        // warnings.
        const QStringList lines =
            TerminalCatcher::lines().filter(QStringLiteral("connect"), Qt::CaseInsensitive);
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // "Insert..." offers the sound types the media library plays, not only MP3.
    void insertOffersTheCommonSoundTypes()
    {
        auto d = makeDialog();
        QStringList offered;
        // Must be registered before the click, because the file dialog is handled while click() is
        // still running. Rejecting it is a cancel, which is why the table stays empty at the end.
        modaltest::onNext<QFileDialog>([&offered](QFileDialog *dialog) {
            offered = dialog->nameFilters();
            dialog->reject();
        });
        d->insertButton->click();
        QVERIFY(!offered.isEmpty());
        const QString music = offered.first();
        for (const char *type : {"mp3", "ogg", "oga", "opus", "flac", "wav", "m4a"})
            QVERIFY2(music.contains(QStringLiteral("*.") + QLatin1String(type)), qPrintable(music));
        QCOMPARE(d->tableWidget_mp3s->rowCount(), 0);
    }

    void singleFileEndsWithPlayLook()
    {
        auto d = makeDialog();
        if (!d->player->isAvailable())
            QSKIP("no media backend");
        d->insert_files({writeWav(tmp.filePath("one.wav")), writeWav(tmp.filePath("two.wav"))});
        // A double click plays that one file and not the list. The second file is there so that
        // going on by mistake would have somewhere to go.
        d->tableWidget_mp3s_DblClicked(d->tableWidget_mp3s->model()->index(0, 0));
        QVERIFY(QTest::qWaitFor([&] { return endings.size() == 1; }, 10000));
        QTRY_COMPARE(d->player->state(), MusicBackend::StoppedState);
        // The step its end may have scheduled (a zero timer) goes on to nothing.
        QCoreApplication::processEvents();
        QCOMPARE(d->player->state(), MusicBackend::StoppedState);
        QCOMPARE(QFileInfo(d->player->file()).fileName(), QStringLiteral("one.wav"));
        QCOMPARE(endings, QStringList{"one.wav"});
        QCOMPARE(d->playButton->toolTip(), QStringLiteral("Play"));
    }

    void insertBelowCurrentSkippingListedNames()
    {
        auto d = makeDialog();
        QDir(tmp.path()).mkpath("other");
        QStringList five;
        for (const char *n : {"r0.mp3", "r1.mp3", "r2.mp3", "r3.mp3", "r4.mp3"})
            five << tmp.filePath(n);
        // None of these files exists on disk. Listing works on names alone, and only playing needs
        // the file.
        d->insert_files(five);
        QCOMPARE(tableNames(*d), (QStringList{"r0.mp3", "r1.mp3", "r2.mp3", "r3.mp3", "r4.mp3"}));
        d->tableWidget_mp3s->setCurrentCell(2, 0);
        QSignalSpy edited(d->tableWidget_mp3s, &UdTableWidget::tableEdited_sig);
        // r1.mp3 is skipped although it lies in another folder, since the name alone decides.
        // B.mp3 goes below the current row 2, so it lands in row 3 and pushes r3.mp3 and r4.mp3
        // down.
        d->insert_files({tmp.filePath("other/r1.mp3"), tmp.filePath("other/B.mp3")});
        // One call gives one signal, however many files it was handed.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(tableNames(*d), (QStringList{"r0.mp3", "r1.mp3", "r2.mp3", "B.mp3", "r3.mp3", "r4.mp3"}));
        QCOMPARE(listNames(*d), tableNames(*d));
        QCOMPARE(d->list_dir_fn_pair_mp3.at(3).second, tmp.filePath("other"));
        QCOMPARE(d->tableWidget_mp3s->item(3, 1)->text(), tmp.filePath("other"));
        QCOMPARE(d->tableWidget_mp3s->currentRow(), 3);
        QCOMPARE(d->last_selected_dir_mp3, tmp.filePath("other"));
    }

    void removeSelectedRows()
    {
        auto d = makeDialog();
        QStringList six;
        for (int i = 0; i < 6; ++i)
            six << tmp.filePath(QString("s%1.mp3").arg(i));
        d->insert_files(six);
        d->tableWidget_mp3s->clearSelection();
        auto *sel = d->tableWidget_mp3s->selectionModel();
        // Row 4 is selected before row 1 on purpose, so the removal cannot rely on the order of
        // selection. Taking row 1 out first would move s4.mp3 to row 3, and removing row 4 would
        // then hit s5.mp3.
        sel->select(d->tableWidget_mp3s->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(d->tableWidget_mp3s->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        d->removeButton->click();
        QCOMPARE(tableNames(*d), (QStringList{"s0.mp3", "s2.mp3", "s3.mp3", "s5.mp3"}));
        QCOMPARE(listNames(*d), tableNames(*d));
    }

    void shuffleKeepsEntries()
    {
        auto d = makeDialog();
        QStringList files;
        for (int i = 0; i < 8; ++i)
            files << tmp.filePath(QString("h%1.mp3").arg(i));
        d->insert_files(files);
        const QStringList before = listNames(*d);
        d->shuffleButton->click();
        QStringList after = listNames(*d);
        QCOMPARE(tableNames(*d), after);
        // The names h0 to h7 were inserted in sorted order, so sorting must bring back the former
        // list if nothing was lost or doubled. That the order changed is not checked, as a shuffle
        // may by chance leave it alone.
        after.sort();
        QCOMPARE(after, before);
    }

    void enablingRules_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        // insert, up, play, remove, down, shuffle
        QTest::addColumn<QString>("expected");
        // Each digit stands for one button in the order noted above. "101111" for the first of
        // three rows means that only Up is off, and "101100" for a single row turns off Up, Down
        // and Shuffle.
        QTest::newRow("unchecked") << false << 3 << 1 << "000000";
        QTest::newRow("empty list") << true << 0 << -1 << "100000";
        QTest::newRow("first of three") << true << 3 << 0 << "101111";
        QTest::newRow("middle of three") << true << 3 << 1 << "111111";
        QTest::newRow("last of three") << true << 3 << 2 << "111101";
        QTest::newRow("only row") << true << 1 << 0 << "101100";
    }
    void enablingRules()
    {
        QFETCH(bool, checked);
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(QString, expected);
        auto d = makeDialog();
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << tmp.filePath(QString("e%1.mp3").arg(i));
        d->insert_files(files);
        d->tableWidget_mp3s->setCurrentCell(current, 0);
        // Unchecked only after the rows are in, so that the row "unchecked" shows a filled list
        // with every button off.
        d->groupBox_backgroundMusic->setChecked(checked);
        d->setButtonsEnableDisable();
        QString got;
        // The order of this list must match the digits of the expected string.
        for (QWidget *b : std::initializer_list<QWidget *>{d->insertButton, d->upButton, d->playButton,
                                                            d->removeButton, d->downButton, d->shuffleButton})
            got += b->isEnabled() ? '1' : '0';
        QCOMPARE(got, expected);
    }

    void upAndDown()
    {
        auto d = makeDialog();
        d->insert_files({tmp.filePath("u0.mp3"), tmp.filePath("u1.mp3"), tmp.filePath("u2.mp3")});
        d->tableWidget_mp3s->setCurrentCell(1, 0);
        d->upButton->click();
        QCOMPARE(tableNames(*d), (QStringList{"u1.mp3", "u0.mp3", "u2.mp3"}));
        QCOMPARE(listNames(*d), tableNames(*d));
        // After the move up, row 1 holds u0.mp3. The row is set again so that the next step does
        // not depend on where the first one left the current cell.
        d->tableWidget_mp3s->setCurrentCell(1, 0);
        d->downButton->click();
        QCOMPARE(tableNames(*d), (QStringList{"u1.mp3", "u2.mp3", "u0.mp3"}));
        QCOMPARE(listNames(*d), tableNames(*d));
    }

    void settingsRoundTrip()
    {
        {
            auto d = makeDialog();
            // The settings were cleared before the test, so 50 is the default volume, and the
            // button and the player must agree on it.
            QCOMPARE(d->volumeButton->volume(), 50);
            QCOMPARE(d->player->volume(), 50);
            d->insert_files({tmp.filePath("k0.mp3"), tmp.filePath("k1.mp3"), tmp.filePath("k2.mp3")});
            d->volumeButton->setVolume(30);
            QCOMPARE(d->player->volume(), 30);
            d->show();
            // Closing is what stores the list and the volume; the next dialog reads them back.
            d->pushButton_close->click();
        }
        {
            auto d = makeDialog();
            QCOMPARE(tableNames(*d), (QStringList{"k0.mp3", "k1.mp3", "k2.mp3"}));
            QCOMPARE(d->tableWidget_mp3s->currentRow(), 2);
            QCOMPARE(d->volumeButton->slider->value(), 30);
            QCOMPARE(d->player->volume(), 30);
            QCOMPARE(d->last_selected_dir_mp3, tmp.path());
            // Shorter list replaces the longer one.
            d->tableWidget_mp3s->selectRow(0);
            d->removeButton->click();
            d->close();
        }
        QSettings settings("turvanelo", "turva_preferencedlg");
        QCOMPARE(settings.beginReadArray("list_dir_fn_pair_mp3_SE"), 2);
        // Array indexes start at 0, so this is the second of the two entries left. With k0.mp3
        // removed they are k1.mp3 and k2.mp3.
        settings.setArrayIndex(1);
        QCOMPARE(settings.value("fn_mp3_SE").toString(), QStringLiteral("k2.mp3"));
        QCOMPARE(settings.value("dir_mp3_SE").toString(), tmp.path());
        settings.endArray();

        // A dialog whose page was never built does not wipe the stored list.
        {
            PreferenceDlg d(nullptr, QString(), nullptr);
            d.close();
        }
        // Opens the settings afresh, after the dialog is gone, and still finds two entries.
        QCOMPARE(QSettings("turvanelo", "turva_preferencedlg").beginReadArray("list_dir_fn_pair_mp3_SE"), 2);
    }

    void volumeButtonSteps()
    {
        VolumeButton b;
        QSignalSpy spy(&b, &VolumeButton::volumeChanged);
        b.setVolume(40);
        b.increaseVolume();
        QCOMPARE(b.volume(), 50);
        b.descreaseVolume();
        b.descreaseVolume();
        QCOMPARE(b.volume(), 30);
        b.setVolume(250);
        QCOMPARE(b.volume(), 100);
        // The volume goes 40, 50, 40, 30 and then 250 cut to 100. That makes five changes with one
        // signal each, and the last signal carries the limited value.
        QCOMPARE(spy.count(), 5);
        QCOMPARE(spy.last().at(0).toInt(), 100);
    }

    void slideIntervalNeverZero_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("msec");
        // The slider itself may stand at 0, and it keeps that value. Only the interval worked out
        // from it is raised to 1000 milliseconds, so a slide show timer does not get zero.
        QTest::newRow("0 s") << 0 << 1000;
        QTest::newRow("1 s") << 1 << 1000;
        QTest::newRow("5 s") << 5 << 5000;
        QTest::newRow("300 s") << 300 << 300000;
    }
    void slideIntervalNeverZero()
    {
        QFETCH(int, seconds);
        QFETCH(int, msec);
        PreferenceDlg d(nullptr, QString(), nullptr);
        d.hSlider_interval->setValue(seconds);
        QCOMPARE(d.hSlider_interval->value(), seconds);
        QCOMPARE(d.preferences().slideShow.interval_msec(), msec);
    }

    void pageBuiltOnce()
    {
        PreferenceDlg d(nullptr, QString(), nullptr);
        QVERIFY(!d.tableWidget_mp3s);
        QVERIFY(!d.player);
        // Stopping must be harmless while there is no player yet, and playAll() then has to build
        // the page by itself.
        d.stopPlay();
        d.playAll();
        QVERIFY(d.tableWidget_mp3s);
        UdTableWidget *table = d.tableWidget_mp3s;
        d.initMusicPlayer();
        // The same pointer and a single table in the group box show that a second call builds
        // nothing new.
        QCOMPARE(d.tableWidget_mp3s, table);
        QCOMPARE(d.groupBox_backgroundMusic->findChildren<UdTableWidget *>().size(), 1);
    }
};

// TestMusic uses Q_OBJECT inside a source file and not a header, so the moc output has to be
// included below the class for its slots to be found.
VEMLARIX_TEST_MAIN(TestMusic)
#include "tst_music.moc"
