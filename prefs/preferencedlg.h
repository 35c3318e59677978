#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include "prefs/musicplayer.h"
#include "prefs/preferences.h"
#include "store/deleteoptions.h"
#include "ui_preferencedlg.h"

class BrowsingContext;
class QCloseEvent;
class QModelIndex;
class QPushButton;
class QToolButton;
class UdTableWidget;
class VolumeButton;

// The preferences dialog, built once by the main window. Its widgets (and the font and colour
// members below) are the values being edited; every change is taken at once into the applied
// Preferences, stored, and announced with preferencesChanged(), so the rest of the program reads
// the values as plain fields and never a widget:
//     preferenceDlg->preferences().viewer.autoRotate
//     connect(preferenceDlg, &PreferenceDlg::preferencesChanged, ...)
// The look signals below stay for the receivers that redraw one look.
//
// The stored keys and their defaults are Preferences::load() and save(). They are read when the
// dialog is built and written whenever a value changes, when the dialog is closed and when it is
// destroyed, so that a crash loses nothing the user set.
class PreferenceDlg : public QDialog, public Ui::preferenceBox, public DeleteOptions
{
    Q_OBJECT

public:
    // config_dir: the program's data folder, fixed for the run; the default thumbnail folder is in
    // it. The thumbnail folder is set in the browsing context when the settings are read and when
    // the user picks a folder.
    PreferenceDlg(QWidget *parent, const QString &config_dir, BrowsingContext *browsing);
    ~PreferenceDlg() override;

    // Outcome of checking a folder before it becomes the thumbnail folder.
    enum ThumbDirCheck { ThumbDirOk, ThumbDirNotFolder, ThumbDirNotCreatable, ThumbDirNotWritable };

    // Creates the folder when it is missing and proves that a file can be written in it.
    static ThumbDirCheck check_thumb_dir(const QString &dir);
    // Makes dir the thumbnail folder when check_thumb_dir() accepts it; otherwise tells the user and
    // keeps the folder in use. Returns whether the folder was taken.
    bool accept_thumb_dir(const QString &dir);

    // The values in use, as taken from the widgets (held to the widgets' ranges).
    const Preferences &preferences() const { return applied; }
    // Shows the values in the widgets and takes them, as if the user had set them.
    void apply(const Preferences &p);

    void readSettings_fontColor();
    void readSettings_options();
    void readSettings_slideShow();
    void readSettings_thumbnail();
    // Writes all four groups; false when the store could not be written.
    bool writeSettings();

    void update_fileInfo_textItem_color_button();
    void update_fileInfo_textItem_dropShadow_color_button();
    void update_star_color_button();
    void update_star_shadow_color_button();
    void update_caption_shadow_color_button();
    void update_fileInfo_textItem_font_label();
    void update_captionDetail_font_label();

    bool trashPreferred() const override { return applied.files.moveToTrash; }

    // "  family  size " with " Bold" and " Italic" appended as they apply.
    static QString font_label_text(const QFont &font);

    const QString config_dir;
    // Where the thumbnail folder is set; a dialog of its own when none is given.
    BrowsingContext *browsing;

    QFont fileInfo_textItem_font;
    QColor fileInfo_textItem_color;
    QColor fileInfo_textItem_dropShadow_color;
    // Both star colours always carry the alpha of horizontalSlider_star_alpha.
    QColor star_color;
    QColor star_shadow_color;
    QFont captionDetail_font;
    QColor caption_shadow_color;

signals:
    void bgColorComboBox_indexChanged_sig();
    void update_viewers_fileInfo_textItem_look_sig();
    void update_starColor_look_sig();
    void update_star_shadow_color_sig();
    void update_captionDetail_font_sig();
    void update_viewers_tiptionShadow_sig();
    void reIconSize_sig();
    // Any value changed; preferences() holds the new values.
    void preferencesChanged(const Preferences &before);
    // "Restore ShowInfo" was clicked.
    void restore_lji_sig();

public slots:
    void resetSettings();
    void bgColorComboBox_indexChanged();
    void set_for_fileInfo_textItem_font();
    void set_for_fileInfo_textItem_color();
    void set_for_fileInfo_textItem_dropShadow_color();
    void starColor_buttonClicked();
    void star_alpha_valueChanged();
    void pushButton_star_shadow_color_clicked();
    void pushButton_captionDetail_font_clicked();
    void pushButton_caption_shadow_color_clicked();
    void set_thumb_dir();
    void checkBox_start_with_last_clicked();
    void pushButton_startFolder_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

    // ---- Slide-show music page, built on first use (prefs/preferencedlg_music.cpp) ----
public:
    void initMusicPlayer();
    void setupMusicPlayer();
    void readSettings_music();
    void writeSettings_music();
    // Adds the files below the current row, skipping names already listed; what insert() does
    // with the files chosen in its dialog.
    void insert_files(const QStringList &paths);

    QList<QPair<QString, QString>> list_dir_fn_pair_mp3;
    int volume_mp3s = 50;
    QString last_selected_dir_mp3;
    UdTableWidget *tableWidget_mp3s = nullptr;
    MusicPlayer *player = nullptr;
    QToolButton *playButton = nullptr;
    VolumeButton *volumeButton = nullptr;
    QPushButton *insertButton = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *shuffleButton = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    bool continuous_play = false;

public slots:
    void playFile(int row);
    void playFile(const QString &filePath);
    void playAll();
    void togglePlayback();
    void stopPlay();
    void playNext();
    void tableWidget_mp3s_DblClicked(const QModelIndex &index);
    void insert();
    void remove();
    void shuffle();
    void up();
    void down();
    void setButtonsEnableDisable();

private slots:
    void updateState(MusicBackend::State state);
    void volumeButton_changed();
    void mediaFailed();
    void mediaStatusChanged(MusicBackend::Status status);
    void continuousStep();

private:
    void showPlayLook(const QString &why = QString());
    void showStopLook();
    // Starts the row's file; false when it is not there.
    bool startRow(int row);
    // Plays the first playable row from `row` on, wrapping; stops after a whole cycle of failures.
    void playFromRow(int row);
    void scheduleStep();

    int play_generation = 0;
    int stepped_generation = 0;
    bool generation_played = false;
    bool switching_media = false;
    int failed_in_cycle = 0;
    bool backend_missing_told = false;
    // Whether the user has been told that nothing could be played; once per dialog.
    bool sound_missing_told = false;
    // Tells the user, once, that Play gave no sound.
    void tellNoSound();
    // The window music's messages go over: this one when shown, else the one the user sees (the
    // music plays on in a slide show with this dialog hidden).
    QWidget *shownWindow();
    // ---- end of slide-show music page ----

private:
    Preferences from_widgets() const;
    void fill_fontColor(const Preferences &p);
    void fill_options(const Preferences &p);
    void fill_slideShow(const Preferences &p);
    void fill_thumbnail(const Preferences &p);
    // Takes the widgets into the applied values, stores them unless the store is being read, and
    // tells of a change.
    void take_widgets();
    void update_startFolder_visibility();
    // Standard chooser; on a valid answer: take it, repaint, store, tell the viewers.
    void chooseColor(QColor &color, void (PreferenceDlg::*paint)(), void (PreferenceDlg::*notify)());
    void chooseFont(QFont &font, void (PreferenceDlg::*paint)(), void (PreferenceDlg::*notify)());
    static void paint_color_button(QPushButton *button, const QColor &color, int alpha);

    Preferences applied;
    bool reading_settings = false;
};
