/*
 * Plays a list of music files for the preferences dialog and lets the user edit and store that
 * list. initMusicPlayer() builds the page on first use; from then on the list and the table rows
 * must match index for index. A run through the list goes from playAll() to playFromRow() and
 * startRow(); the player's reports come back through updateState(), mediaStatusChanged() and
 * mediaFailed(), which use scheduleStep() to reach the next row. continuous_play tells such a run
 * from a single file, and play_generation numbers the files started.
 */
#include "prefs/preferencedlg.h"

#include "platform/gvar.h"
#include "platform/logging.h"
#include "platform/settingsarray.h"
#include "prefs/volumebutton.h"
#include "widgets/udtablewidget.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {
// QSettings can be neither copied nor moved, so returning one by value relies on C++17's
// guaranteed elision. The two names must stay equal to Organisation and Application in
// preferences.cpp, or the music keys land in a different store.
QSettings musicSettings()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_preferencedlg"));
}

// A QIcon made from a path that does not exist is not reliably null, so the test is whether it
// offers a size.
QIcon iconOr(const QString &path, QStyle::StandardPixmap fallback, const QWidget *w)
{
    QIcon icon(path);
    return icon.availableSizes().isEmpty() ? w->style()->standardIcon(fallback) : icon;
}
} // namespace

void PreferenceDlg::initMusicPlayer()
{
    // setupMusicPlayer() creates table and player together, so this one test keeps both from being
    // built twice. It also keeps readSettings_music(), which appends, from doubling the list.
    if (tableWidget_mp3s)
        return;
    setupMusicPlayer();
    readSettings_music();
    for (const auto &pair : qAsConst(list_dir_fn_pair_mp3))
        tableWidget_mp3s->insert_row(tableWidget_mp3s->rowCount(), {pair.first, pair.second});
    if (tableWidget_mp3s->rowCount() > 0) {
        const int last = tableWidget_mp3s->rowCount() - 1;
        tableWidget_mp3s->selectRow(last);
        tableWidget_mp3s->setCurrentCell(last, 0);
    }
    volumeButton->setVolume(volume_mp3s);
    setButtonsEnableDisable();
}

void PreferenceDlg::setupMusicPlayer()
{
    player = new MusicPlayer(this);
    connect(player, &MusicPlayer::stateChanged, this, &PreferenceDlg::updateState);
    connect(player, &MusicPlayer::error, this, &PreferenceDlg::mediaFailed);
    connect(player, &MusicPlayer::mediaStatusChanged, this, &PreferenceDlg::mediaStatusChanged);

    playButton = new QToolButton(this);
    playButton->setEnabled(false);
    playButton->setIconSize(QSize(32, 32));
    showPlayLook();
    connect(playButton, &QToolButton::clicked, this, &PreferenceDlg::togglePlayback);

    volumeButton = new VolumeButton(this);
    volumeButton->setToolTip(tr("Adjust volume"));
    // Set before volumeChanged is connected, so this start value cannot reach
    // volumeButton_changed() and overwrite volume_mp3s.
    volumeButton->setVolume(player->volume());
    connect(volumeButton, &VolumeButton::volumeChanged, this, &PreferenceDlg::volumeButton_changed);

    tableWidget_mp3s = new UdTableWidget(&list_dir_fn_pair_mp3, {tr("File Name"), tr("Folder")}, 0, this);
    tableWidget_mp3s->setColumnWidth(0, 350);
    tableWidget_mp3s->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableWidget_mp3s->verticalHeader()->hide();
    tableWidget_mp3s->verticalHeader()->setDefaultSectionSize(20);

    insertButton = new QPushButton(tr("&Insert") + QStringLiteral("..."), this);
    removeButton = new QPushButton(tr("&Remove"), this);
    shuffleButton = new QPushButton(tr("&Shuffle"), this);
    upButton = new QPushButton(this);
    upButton->setIcon(QIcon(QStringLiteral(":/icons/triup.png")));
    downButton = new QPushButton(this);
    downButton->setIcon(QIcon(QStringLiteral(":/icons/tridown.png")));

    auto *layout = new QVBoxLayout(groupBox_backgroundMusic);
    layout->addWidget(tableWidget_mp3s);
    auto *row = new QHBoxLayout;
    for (QPushButton *b : {insertButton, removeButton, shuffleButton, upButton, downButton})
        row->addWidget(b);
    row->addSpacing(20);
    row->addWidget(playButton);
    row->addWidget(volumeButton);
    layout->addLayout(row);

    // clicked comes from the user and not from setChecked(), so code that checks the box has to
    // call setButtonsEnableDisable() itself.
    connect(groupBox_backgroundMusic, &QGroupBox::clicked, this, &PreferenceDlg::setButtonsEnableDisable);
    connect(tableWidget_mp3s->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PreferenceDlg::setButtonsEnableDisable);
    connect(tableWidget_mp3s, &UdTableWidget::doubleClicked, this,
            &PreferenceDlg::tableWidget_mp3s_DblClicked);
    connect(insertButton, &QPushButton::clicked, this, &PreferenceDlg::insert);
    connect(removeButton, &QPushButton::clicked, this, &PreferenceDlg::remove);
    connect(shuffleButton, &QPushButton::clicked, this, &PreferenceDlg::shuffle);
    connect(upButton, &QPushButton::clicked, this, &PreferenceDlg::up);
    connect(downButton, &QPushButton::clicked, this, &PreferenceDlg::down);
}

void PreferenceDlg::readSettings_music()
{
    QSettings settings = musicSettings();
    settingsarray::read(
        settings, QStringLiteral("list_dir_fn_pair_mp3_SE"), QStringLiteral("fn_mp3_SE"), 10000, [&] {
            list_dir_fn_pair_mp3.append({settings.value(QStringLiteral("fn_mp3_SE")).toString(),
                                         settings.value(QStringLiteral("dir_mp3_SE")).toString()});
        });
    volume_mp3s = settings.value(QStringLiteral("volume_mp3s_SE"), 50).toInt();
    last_selected_dir_mp3 = settings.value(QStringLiteral("last_selected_dir_mp3_SE")).toString();
}

void PreferenceDlg::writeSettings_music()
{
    // A page never built has read nothing, and must not wipe the stored list.
    if (!tableWidget_mp3s)
        return;
    QSettings settings = musicSettings();
    // Removing the array first keeps a shorter list from leaving old entries behind: with five
    // stored and three now, the last two would otherwise stay.
    settings.remove(QStringLiteral("list_dir_fn_pair_mp3_SE"));
    settings.beginWriteArray(QStringLiteral("list_dir_fn_pair_mp3_SE"));
    for (int i = 0; i < list_dir_fn_pair_mp3.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("fn_mp3_SE"), list_dir_fn_pair_mp3.at(i).first);
        settings.setValue(QStringLiteral("dir_mp3_SE"), list_dir_fn_pair_mp3.at(i).second);
    }
    // Must come before the two values below, or they would be written under the array's prefix,
    // where readSettings_music() does not look for them.
    settings.endArray();
    settings.setValue(QStringLiteral("volume_mp3s_SE"), volume_mp3s);
    settings.setValue(QStringLiteral("last_selected_dir_mp3_SE"), last_selected_dir_mp3);
}

void PreferenceDlg::showPlayLook(const QString &why)
{
    playButton->setToolTip(why.isEmpty() ? tr("Play") : tr("Play") + QLatin1Char('\n') + why);
    playButton->setIcon(iconOr(QStringLiteral(":/icons/media-play-16.png"), QStyle::SP_MediaPlay, this));
}

void PreferenceDlg::showStopLook()
{
    playButton->setToolTip(tr("Stop"));
    playButton->setIcon(iconOr(QStringLiteral(":/icons/media-stop-16.png"), QStyle::SP_MediaStop, this));
}

// False means the row gives no file to play, and playFromRow() tries the next one. True means the
// search is over, which includes the case without sound output, where nothing plays.
bool PreferenceDlg::startRow(int row)
{
    if (row < 0 || row >= tableWidget_mp3s->rowCount())
        return false;
    const QTableWidgetItem *name = tableWidget_mp3s->item(row, 0);
    const QTableWidgetItem *folder = tableWidget_mp3s->item(row, 1);
    if (!name || !folder)
        return false;
    const QString path = folder->text() + QLatin1Char('/') + name->text();
    if (!QFileInfo(path).isFile())
        return false;
    playButton->setEnabled(true);
    if (!player->isAvailable()) {
        // Nothing to play on: no file of the list would sound, so none is tried.
        continuous_play = false;
        // continuous_play is already false when the stop is reported, so no step is scheduled. The
        // reason is shown after stop() because updateState() may set the plain tooltip on the way.
        player->stop();
        showPlayLook(tr("No sound output is available"));
        tellNoSound();
        return true;
    }
    // A new number lets scheduleStep() act once more, and the cleared flag keeps the previous
    // file's success from counting for this one.
    ++play_generation;
    generation_played = false;
    // Leaving the old file is no end of a file.
    switching_media = true;
    player->setFile(path);
    player->play();
    switching_media = false;
    qCDebug(lcPrefs) << "music" << row << path;
    return true;
}

void PreferenceDlg::playFile(int row)
{
    if (!player)
        initMusicPlayer();
    startRow(row);
}

// Plays a file that need not be listed. continuous_play is left as it is, so a run that was on
// resumes after the current row when this file ends.
void PreferenceDlg::playFile(const QString &filePath)
{
    if (!player)
        initMusicPlayer();
    playButton->setEnabled(true);
    ++play_generation;
    generation_played = false;
    switching_media = true;
    player->setFile(filePath);
    player->play();
    switching_media = false;
}

// Starts the first playable row, beginning at the given one and wrapping at the end.
// failed_in_cycle counts vanished files here and rejected ones in continuousStep(), so the limit
// holds across calls. With n = 3 and three files the player rejects, the third failure makes it 3,
// the loop is not entered and the run ends with the message.
void PreferenceDlg::playFromRow(int row)
{
    const int n = tableWidget_mp3s->rowCount();
    while (continuous_play && failed_in_cycle < n) {
        // Brings the row into 0 to n - 1: with n = 3, row 3 gives 0 and row -1 gives (-1 + 3) % 3
        // = 2. Both callers return on an empty table, so n is not 0.
        row = ((row % n) + n) % n;
        tableWidget_mp3s->clearSelection();
        tableWidget_mp3s->setCurrentCell(row, 0);
        tableWidget_mp3s->selectRow(row);
        if (startRow(row))
            return;
        ++failed_in_cycle; // vanished
        ++row;
    }
    if (continuous_play) {
        continuous_play = false;
        player->stop();
        showPlayLook(tr("None of the listed files could be played."));
        tellNoSound();
    }
}

void PreferenceDlg::tellNoSound()
{
    if (sound_missing_told)
        return;
    // Set before the message opens: the box runs its own event loop, in which another failure
    // could arrive and call this again.
    sound_missing_told = true;
    const QString why = player ? player->errorString() : QString();
    QMessageBox::warning(shownWindow(), tr("Failed"),
                         tr("No sound output is available") +
                             (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
}

// Finds a parent for messages, since the dialog may be hidden while its music plays. Null is a
// valid result and gives a message box without a parent.
QWidget *PreferenceDlg::shownWindow()
{
    if (isVisible())
        return this;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    return owner && owner->isVisible() ? owner : nullptr;
}

void PreferenceDlg::playAll()
{
    if (!player)
        initMusicPlayer();
    const int n = tableWidget_mp3s->rowCount();
    if (n == 0)
        return;
    if (!player->serviceInstalled()) {
        showPlayLook(tr("No media backend is installed to play music."));
        return;
    }
    if (tableWidget_mp3s->currentRow() < 0)
        tableWidget_mp3s->setCurrentCell(0, 0);
    continuous_play = true;
    failed_in_cycle = 0;
    playFromRow(tableWidget_mp3s->currentRow());
}

void PreferenceDlg::togglePlayback()
{
    if (!player)
        initMusicPlayer();
    if (player->state() == MusicBackend::PlayingState) {
        // Cleared before stop(): otherwise updateState() would take the stop for the end of a file
        // and schedule the next one. stopPlay() keeps the same order.
        continuous_play = false;
        player->stop();
    } else if (player->state() == MusicBackend::StoppedState) {
        if (!player->serviceInstalled() && !backend_missing_told) {
            backend_missing_told = true;
            QMessageBox::warning(shownWindow(), tr("Failed"), tr("No media backend is installed to play music."));
        }
        playAll();
    }
}

void PreferenceDlg::stopPlay()
{
    if (!player)
        return;
    continuous_play = false;
    player->stop();
    // Between two files the player is stopped already and reports nothing.
    showPlayLook();
}

void PreferenceDlg::playNext()
{
    const int n = tableWidget_mp3s ? tableWidget_mp3s->rowCount() : 0;
    if (n == 0) {
        if (playButton)
            showPlayLook();
        return;
    }
    // The current row is the run's position, as playFromRow() moves it to each file it tries.
    // Selecting another row during playback therefore changes what comes next.
    playFromRow(tableWidget_mp3s->currentRow() + 1);
}

void PreferenceDlg::scheduleStep()
{
    // One step per file, however many of stop, end and error it reports; taken once the player
    // has said all it has to say about it.
    if (stepped_generation == play_generation)
        return;
    // If file 7 reports an error and then a stop, the first call stores 7 and queues a step, and
    // the second finds 7 equal to 7 and returns. startRow() then makes the number 8, which may
    // step again.
    stepped_generation = play_generation;
    QTimer::singleShot(0, this, &PreferenceDlg::continuousStep);
}

void PreferenceDlg::continuousStep()
{
    // The step may be outdated by the time it runs: stopPlay() or a double click may have cleared
    // continuous_play, or playFile() may have started another file.
    if (!continuous_play || player->state() == MusicBackend::PlayingState)
        return;
    if (generation_played)
        failed_in_cycle = 0;
    else
        ++failed_in_cycle;
    playNext();
}

void PreferenceDlg::updateState(MusicBackend::State state)
{
    // The player may say it plays from inside play(), while the old file is still being left.
    if (state == MusicBackend::PlayingState) {
        showStopLook();
        return;
    }
    if (switching_media)
        return;
    if (!continuous_play) {
        showPlayLook();
        return;
    }
    if (state == MusicBackend::StoppedState) {
        if (tableWidget_mp3s->rowCount() == 0)
            showPlayLook();
        else
            scheduleStep();
    }
}

void PreferenceDlg::mediaFailed()
{
    qCDebug(lcPrefs) << "music failed" << player->errorString();
    if (continuous_play) {
        scheduleStep();
    } else {
        showPlayLook(player->errorString());
        tellNoSound();
    }
}

void PreferenceDlg::mediaStatusChanged(MusicBackend::Status status)
{
    if (switching_media)
        return;
    // continuousStep() reads this flag from the event loop, so an end reported just after the stop
    // still counts the file as played.
    if (status == MusicBackend::BufferedMedia || status == MusicBackend::EndOfMedia)
        generation_played = true;
    else if (status == MusicBackend::InvalidMedia)
        mediaFailed();
}

void PreferenceDlg::volumeButton_changed()
{
    volume_mp3s = volumeButton->volume();
    if (player)
        player->setVolume(volume_mp3s);
}

void PreferenceDlg::tableWidget_mp3s_DblClicked(const QModelIndex &index)
{
    continuous_play = false;
    playFile(index.row());
}

void PreferenceDlg::insert()
{
    if (!tableWidget_mp3s)
        initMusicPlayer();
    QString start = last_selected_dir_mp3;
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = QFileInfo::exists(Gvar::MusicLocation) ? Gvar::MusicLocation : QDir::homePath();
    // The types the media library's usual decoders play.
    const QString types =
        QStringLiteral("*.mp3 *.ogg *.oga *.opus *.flac *.wav *.m4a *.aac *.wma *.mka *.aif "
                       "*.aiff *.ape *.wv *.mpc *.spx *.mp2");
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, tr("Select one or more files to add"), start,
                                      tr("Music Files") + QStringLiteral(" (") + types +
                                          QStringLiteral(");;") + tr("All files") + QStringLiteral(" (*.*)"));
    insert_files(paths);
}

void PreferenceDlg::insert_files(const QStringList &paths)
{
    if (!tableWidget_mp3s)
        initMusicPlayer();
    if (paths.isEmpty())
        return;
    last_selected_dir_mp3 = QFileInfo(paths.first()).absolutePath();
    // currentRow() is -1 without a current cell, so the first file then goes to row 0. With
    // current row 2, two new files become rows 3 and 4.
    int pos = tableWidget_mp3s->currentRow();
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        bool listed = false;
        // Compares the name without its folder, against the list as this loop extends it, so a
        // second path with the same name is skipped too.
        for (const auto &pair : qAsConst(list_dir_fn_pair_mp3))
            listed = listed || pair.first == name;
        if (listed)
            continue;
        ++pos;
        tableWidget_mp3s->insert_row(pos, {name, info.absolutePath()});
        list_dir_fn_pair_mp3.insert(pos, {name, info.absolutePath()});
        emit tableWidget_mp3s->tableEdited_sig();
    }
    if (pos >= 0) {
        tableWidget_mp3s->clearSelection();
        tableWidget_mp3s->setCurrentCell(pos, 0);
        tableWidget_mp3s->selectRow(pos);
    }
    setButtonsEnableDisable();
}

void PreferenceDlg::remove()
{
    if (!tableWidget_mp3s)
        return;
    QSet<int> rowSet;
    for (const QModelIndex &index : tableWidget_mp3s->selectionModel()->selectedIndexes())
        rowSet.insert(index.row());
    QList<int> rows = rowSet.values();
    // Highest row first, so that a removal does not shift the rows still to go: for 1 and 3,
    // taking 1 first would turn 3 into 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows)) {
        if (row < list_dir_fn_pair_mp3.size())
            list_dir_fn_pair_mp3.removeAt(row);
        tableWidget_mp3s->removeRow(row);
        emit tableWidget_mp3s->tableEdited_sig();
    }
    setButtonsEnableDisable();
}

void PreferenceDlg::shuffle()
{
    if (!tableWidget_mp3s)
        return;
    // Fisher-Yates shuffle run upwards: item i swaps with a random j from 0 to i, so for i = 2,
    // rand() % 3 picks 0, 1 or 2. The loop reorders just the list; fill_table() has to follow to
    // bring the rows in line.
    for (int i = 1; i < list_dir_fn_pair_mp3.size(); ++i) {
        const int j = std::rand() % (i + 1);
        if (i != j)
            list_dir_fn_pair_mp3.swapItemsAt(i, j);
    }
    tableWidget_mp3s->fill_table();
    setButtonsEnableDisable();
}

void PreferenceDlg::up()
{
    if (tableWidget_mp3s)
        tableWidget_mp3s->up();
}

void PreferenceDlg::down()
{
    if (tableWidget_mp3s)
        tableWidget_mp3s->down();
}

void PreferenceDlg::setButtonsEnableDisable()
{
    if (!tableWidget_mp3s)
        return;
    const bool on = groupBox_backgroundMusic->isChecked();
    const int r = tableWidget_mp3s->currentRow();
    const int n = tableWidget_mp3s->rowCount();
    insertButton->setEnabled(on);
    // Without a current cell r is -1, which turns off every button that needs a row. With n = 3,
    // row 0 can move down but not up and row 2 up but not down; a single row can do neither, as 0
    // equals n - 1.
    upButton->setEnabled(on && r > 0);
    playButton->setEnabled(on && r >= 0);
    removeButton->setEnabled(on && r >= 0);
    downButton->setEnabled(on && r >= 0 && r != n - 1);
    shuffleButton->setEnabled(on && n > 1);
}
