/*
 * Puts stored preferences into the dialog's widgets, gathers them back into one Preferences value,
 * and saves and announces what changed. take_widgets() is the hub: widget signals lead to it, and
 * it rebuilds `applied` through from_widgets(), compares, saves and emits preferencesChanged().
 * Fonts and colours live in members that have no change signal, so the choosers call the hub
 * themselves, while apply() and resetSettings() send look signals for them. The reading_settings
 * flag is raised while the fill functions run, so that half-filled widgets are not saved. The hub
 * has to be connected ahead of the other receivers, since those expect preferences() to hold the
 * new value already.
 */
#include "prefs/preferencedlg.h"

#include "platform/gvar.h"
#include "store/browsingcontext.h"
#include "widgets/fitscreen.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTemporaryFile>

// A context made here gets the dialog as its parent. In the body the parameter names hide the
// members, so `browsing` there may still be null; code added to the body must use this->browsing.
PreferenceDlg::PreferenceDlg(QWidget *parent, const QString &config_dir, BrowsingContext *browsing)
    : QDialog(parent), config_dir(config_dir),
      browsing(browsing ? browsing : new BrowsingContext(this))
{
    setupUi(this);
    resize(620, 430);

    const QStringList names = QColor::colorNames();
    // The stored background colour is an index into this list, so sorting or filtering the names
    // would make saved values point at other colours. The list is filled before the connections
    // are made, because adding the first item already changes the current index.
    for (int i = 0; i < names.size(); ++i) {
        const QColor color(names.at(i));
        bgColorComboBox->addItem(names.at(i), color);
        bgColorComboBox->setItemData(i, color, Qt::BackgroundRole);
    }

    // Hiding the group does not take the caption shadow out of use: its spin boxes are still
    // filled from the store and read back by from_widgets().
    groupBox_caption_shadow->hide();
    setWindowTitle(tr("Preference"));
    // The form's layout holder stays behind empty once its layout moves to the dialog.
    setLayout(mainVerticalLayout);
    verticalLayoutWidget->hide();
    fitscreen::keepOnScreen(this, {pushButton_reset, pushButton_close});

    // First of all connections, so that the values are taken before any signal about them is out.
    const auto spinChanged = qOverload<int>(&QSpinBox::valueChanged);
    const auto comboChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    for (QComboBox *combo : {bgColorComboBox, comboBox_show_fileInfoText})
        connect(combo, comboChanged, this, &PreferenceDlg::take_widgets);
    for (QSpinBox *spin :
         {spinBox__simpleText_offset, spinBox__simpleText_blurRadius, spinBox_star_shadow_offset,
          spinBox_star_shadow_blurRadius, spinBox_caption_shadow_offset, spinBox_caption_shadow_blurRadius,
          spinBox_zoomFactor, spinBox_zoomMax, spinBox_zoomStep, spinBox_folderSize, spinBox_thumb_width,
          spinBox_thumb_height, spinBox_thumb_spacing, spinBox_thumb_text_height})
        connect(spin, spinChanged, this, &PreferenceDlg::take_widgets);
    for (QSlider *slider : {horizontalSlider_star_alpha, hSlider_interval})
        connect(slider, &QSlider::valueChanged, this, &PreferenceDlg::take_widgets);
    // Toggled, not clicked: a value set by the program counts as much as a click.
    for (QAbstractButton *box : std::initializer_list<QAbstractButton *>{
             checkBox_start_with_last, checkBox_antialiasing, checkBox_autoRotate, checkBox_restore_last_seen,
             checkBox_show_gif_animation, checkBox_exitFullScreen_by_ESC, checkBox_moveToTrash,
             checkBox_confirm_delete, checkBox_saveShowInfo, checkBox_save_folder_history,
             checkBox_backupImageInfo, radioButton_forward, radioButton_backward, radioButton_random,
             checkBox_loop, checkBox_transitionEffect, chekBox_smooth_thumbnail})
        connect(box, &QAbstractButton::toggled, this, &PreferenceDlg::take_widgets);
    connect(groupBox_backgroundMusic, &QGroupBox::toggled, this, &PreferenceDlg::take_widgets);
    for (QLineEdit *edit : {lineEdit_startFolder, lineEdit_thumbnail_folder})
        connect(edit, &QLineEdit::textChanged, this, &PreferenceDlg::take_widgets);

    connect(pushButton_close, &QPushButton::clicked, this, &QDialog::close);
    connect(pushButton_reset, &QPushButton::clicked, this, &PreferenceDlg::resetSettings);
    connect(pushButton_restore_lji, &QPushButton::clicked, this, &PreferenceDlg::restore_lji_sig);
    connect(bgColorComboBox, comboChanged, this, &PreferenceDlg::bgColorComboBox_indexChanged);
    connect(pushButton_simpleText_font, &QPushButton::clicked, this,
            &PreferenceDlg::set_for_fileInfo_textItem_font);
    connect(pushButton_simpleText_color, &QPushButton::clicked, this,
            &PreferenceDlg::set_for_fileInfo_textItem_color);
    connect(pushButton_simpleText_dropShadow_color, &QPushButton::clicked, this,
            &PreferenceDlg::set_for_fileInfo_textItem_dropShadow_color);
    connect(pushButton_star_color, &QPushButton::clicked, this, &PreferenceDlg::starColor_buttonClicked);
    connect(horizontalSlider_star_alpha, &QSlider::valueChanged, this,
            &PreferenceDlg::star_alpha_valueChanged);
    connect(pushButton_star_shadow_color, &QPushButton::clicked, this,
            &PreferenceDlg::pushButton_star_shadow_color_clicked);
    connect(pushButton_captionDetail_font, &QPushButton::clicked, this,
            &PreferenceDlg::pushButton_captionDetail_font_clicked);
    connect(pushButton_caption_shadow_color, &QPushButton::clicked, this,
            &PreferenceDlg::pushButton_caption_shadow_color_clicked);
    connect(push_thumb_dir, &QPushButton::clicked, this, &PreferenceDlg::set_thumb_dir);
    // Clicked only reports the user's own clicks; setChecked() does not send it. Code that sets
    // this box has to call update_startFolder_visibility() itself, as the constructor, apply() and
    // resetSettings() do.
    connect(checkBox_start_with_last, &QCheckBox::clicked, this,
            &PreferenceDlg::checkBox_start_with_last_clicked);
    connect(pushButton_startFolder, &QPushButton::clicked, this,
            &PreferenceDlg::pushButton_startFolder_clicked);

    // These join a widget's signal straight to one of the dialog's; the new number is dropped, and
    // receivers read it from preferences(), which take_widgets() has brought up to date by then.
    connect(spinBox__simpleText_offset, spinChanged, this,
            &PreferenceDlg::update_viewers_fileInfo_textItem_look_sig);
    connect(spinBox__simpleText_blurRadius, spinChanged, this,
            &PreferenceDlg::update_viewers_fileInfo_textItem_look_sig);
    connect(spinBox_star_shadow_offset, spinChanged, this, &PreferenceDlg::update_star_shadow_color_sig);
    connect(spinBox_star_shadow_blurRadius, spinChanged, this, &PreferenceDlg::update_star_shadow_color_sig);
    connect(spinBox_caption_shadow_offset, spinChanged, this,
            &PreferenceDlg::update_viewers_tiptionShadow_sig);
    connect(spinBox_caption_shadow_blurRadius, spinChanged, this,
            &PreferenceDlg::update_viewers_tiptionShadow_sig);
    // The grid is laid out again once an edit of its sizes is finished, not at every keystroke.
    for (QSpinBox *spin :
         {spinBox_thumb_width, spinBox_thumb_height, spinBox_thumb_spacing, spinBox_thumb_text_height})
        connect(spin, &QSpinBox::editingFinished, this, &PreferenceDlg::reIconSize_sig);
    connect(chekBox_smooth_thumbnail, &QCheckBox::toggled, this, &PreferenceDlg::reIconSize_sig);

    // Reading the first group already takes the untouched form values of the other three pages
    // into `applied`. Only the raised reading_settings flag keeps those from being saved over
    // stored groups that have not been read yet.
    readSettings_fontColor();
    readSettings_options();
    readSettings_slideShow();
    readSettings_thumbnail();
    update_startFolder_visibility();
}

PreferenceDlg::~PreferenceDlg()
{
    // This has to happen in the destructor's body: the child widgets that from_widgets() reads are
    // still alive here and are deleted later by the base class.
    writeSettings();
    // Hidden while it is taken down, a spin box that loses the focus finishes its edit: the main
    // window, dying with it, must not hear of that.
    blockSignals(true);
}

// Builds the complete set each time, whichever widget changed. A new preference needs a line here,
// one in the matching fill function and its widget in the constructor's connection lists; a field
// left out here keeps the default of a fresh Preferences and would be saved that way.
Preferences PreferenceDlg::from_widgets() const
{
    Preferences p;
    LookPrefs &l = p.look;
    l.bgColorIndex = bgColorComboBox->currentIndex();
    l.showFileInfoText = comboBox_show_fileInfoText->currentIndex();
    l.fileInfo_textItem_font = fileInfo_textItem_font;
    l.fileInfo_textItem_color = fileInfo_textItem_color;
    l.fileInfo_textItem_dropShadow_color = fileInfo_textItem_dropShadow_color;
    l.fileInfo_shadow_offset = spinBox__simpleText_offset->value();
    l.fileInfo_shadow_blurRadius = spinBox__simpleText_blurRadius->value();
    l.star_color = star_color;
    // When the slider moves, take_widgets() runs before star_alpha_valueChanged(), so the members
    // still carry the old alpha. Moving it from 255 to 128 would otherwise take 255 here and miss
    // the change.
    l.star_color.setAlpha(horizontalSlider_star_alpha->value());
    l.star_shadow_color = star_shadow_color;
    l.star_shadow_color.setAlpha(horizontalSlider_star_alpha->value());
    l.star_shadow_offset = spinBox_star_shadow_offset->value();
    l.star_shadow_blurRadius = spinBox_star_shadow_blurRadius->value();
    l.captionDetail_font = captionDetail_font;
    l.caption_shadow_color = caption_shadow_color;
    l.caption_shadow_offset = spinBox_caption_shadow_offset->value();
    l.caption_shadow_blurRadius = spinBox_caption_shadow_blurRadius->value();

    p.start.start_with_last = checkBox_start_with_last->isChecked();
    p.start.startFolder = lineEdit_startFolder->text();
    p.start.restore_last_seen = checkBox_restore_last_seen->isChecked();
    p.start.save_folder_history = checkBox_save_folder_history->isChecked();

    p.viewer.antialiasing = checkBox_antialiasing->isChecked();
    p.viewer.autoRotate = checkBox_autoRotate->isChecked();
    p.viewer.show_gif_animation = checkBox_show_gif_animation->isChecked();
    p.viewer.exitFullScreen_by_ESC = checkBox_exitFullScreen_by_ESC->isChecked();
    p.viewer.zoomFactor = spinBox_zoomFactor->value();
    p.viewer.zoomMax = spinBox_zoomMax->value();
    p.viewer.zoomStep = spinBox_zoomStep->value();

    p.files.moveToTrash = checkBox_moveToTrash->isChecked();
    p.files.confirm_delete = checkBox_confirm_delete->isChecked();
    p.files.saveShowInfo = checkBox_saveShowInfo->isChecked();
    p.files.backupImageInfo = checkBox_backupImageInfo->isChecked();

    p.slideShow.interval = hSlider_interval->value();
    // With neither Random nor Backward checked the order is Forward, so the result is a valid
    // order even when no radio button is checked.
    p.slideShow.order = radioButton_random->isChecked()     ? SlideShowPrefs::Random
                        : radioButton_backward->isChecked() ? SlideShowPrefs::Backward
                                                            : SlideShowPrefs::Forward;
    p.slideShow.loop = checkBox_loop->isChecked();
    p.slideShow.transitionEffect = checkBox_transitionEffect->isChecked();
    p.slideShow.backgroundMusic = groupBox_backgroundMusic->isChecked();

    // The line edit mirrors the main window's text and outlives it when both die at the end.
    p.thumbnail.folder = lineEdit_thumbnail_folder->text();
    p.thumbnail.folderSize = spinBox_folderSize->value();
    p.thumbnail.width = spinBox_thumb_width->value();
    p.thumbnail.height = spinBox_thumb_height->value();
    p.thumbnail.spacing = spinBox_thumb_spacing->value();
    p.thumbnail.text_height = spinBox_thumb_text_height->value();
    p.thumbnail.smooth = chekBox_smooth_thumbnail->isChecked();
    return p;
}

void PreferenceDlg::fill_fontColor(const Preferences &p)
{
    const LookPrefs &l = p.look;
    // Each setter that really changes its widget runs take_widgets() at once, while the lines
    // below are still to come. Listeners of preferencesChanged() can therefore see a mix of old
    // and new values during a fill.
    bgColorComboBox->setCurrentIndex(l.bgColorIndex);
    comboBox_show_fileInfoText->setCurrentIndex(l.showFileInfoText);
    fileInfo_textItem_font = l.fileInfo_textItem_font;
    fileInfo_textItem_color = l.fileInfo_textItem_color;
    fileInfo_textItem_dropShadow_color = l.fileInfo_textItem_dropShadow_color;
    spinBox__simpleText_offset->setValue(l.fileInfo_shadow_offset);
    spinBox__simpleText_blurRadius->setValue(l.fileInfo_shadow_blurRadius);
    // The stored star colour's alpha is the slider's; the slider then spreads it to both colours.
    star_color = l.star_color;
    horizontalSlider_star_alpha->setValue(star_color.alpha());
    // Assigned after the slider has moved, so the slider's slot has set the alpha of the previous
    // shadow colour only. The two calls below bring both colours to the slider's value, also when
    // the slider already stood there and sent no signal. Stored alphas of 200 for the star and 90
    // for its shadow both end as 200.
    star_shadow_color = l.star_shadow_color;
    update_star_color_button();
    update_star_shadow_color_button();
    spinBox_star_shadow_offset->setValue(l.star_shadow_offset);
    spinBox_star_shadow_blurRadius->setValue(l.star_shadow_blurRadius);
    captionDetail_font = l.captionDetail_font;
    caption_shadow_color = l.caption_shadow_color;
    spinBox_caption_shadow_offset->setValue(l.caption_shadow_offset);
    spinBox_caption_shadow_blurRadius->setValue(l.caption_shadow_blurRadius);
    update_fileInfo_textItem_font_label();
    update_fileInfo_textItem_color_button();
    update_fileInfo_textItem_dropShadow_color_button();
    update_captionDetail_font_label();
    update_caption_shadow_color_button();
}

void PreferenceDlg::fill_options(const Preferences &p)
{
    checkBox_start_with_last->setChecked(p.start.start_with_last);
    lineEdit_startFolder->setText(p.start.startFolder);
    checkBox_antialiasing->setChecked(p.viewer.antialiasing);
    checkBox_autoRotate->setChecked(p.viewer.autoRotate);
    checkBox_restore_last_seen->setChecked(p.start.restore_last_seen);
    checkBox_show_gif_animation->setChecked(p.viewer.show_gif_animation);
    checkBox_exitFullScreen_by_ESC->setChecked(p.viewer.exitFullScreen_by_ESC);
    checkBox_moveToTrash->setChecked(p.files.moveToTrash);
    checkBox_confirm_delete->setChecked(p.files.confirm_delete);
    checkBox_saveShowInfo->setChecked(p.files.saveShowInfo);
    checkBox_save_folder_history->setChecked(p.start.save_folder_history);
    checkBox_backupImageInfo->setChecked(p.files.backupImageInfo);
    spinBox_zoomFactor->setValue(p.viewer.zoomFactor);
    spinBox_zoomMax->setValue(p.viewer.zoomMax);
    spinBox_zoomStep->setValue(p.viewer.zoomStep);
}

void PreferenceDlg::fill_slideShow(const Preferences &p)
{
    hSlider_interval->setValue(p.slideShow.interval);
    // Checking one button is enough, as radio buttons of one group clear each other. An order that
    // is neither Random nor Backward falls to Forward, matching from_widgets().
    QRadioButton *order = p.slideShow.order == SlideShowPrefs::Random     ? radioButton_random
                          : p.slideShow.order == SlideShowPrefs::Backward ? radioButton_backward
                                                                          : radioButton_forward;
    order->setChecked(true);
    checkBox_loop->setChecked(p.slideShow.loop);
    checkBox_transitionEffect->setChecked(p.slideShow.transitionEffect);
    groupBox_backgroundMusic->setChecked(p.slideShow.backgroundMusic);
}

void PreferenceDlg::fill_thumbnail(const Preferences &p)
{
    // The context comes first because changing the line edit's text announces the new preferences,
    // and a listener may then ask the context for the folder. The text is read back from the
    // context so that both show the same folder.
    browsing->setThumbFolder(p.thumbnail.folder);
    lineEdit_thumbnail_folder->setText(browsing->thumbFolder());
    spinBox_folderSize->setValue(p.thumbnail.folderSize);
    spinBox_thumb_width->setValue(p.thumbnail.width);
    spinBox_thumb_height->setValue(p.thumbnail.height);
    spinBox_thumb_spacing->setValue(p.thumbnail.spacing);
    spinBox_thumb_text_height->setValue(p.thumbnail.text_height);
    chekBox_smooth_thumbnail->setChecked(p.thumbnail.smooth);
}

void PreferenceDlg::take_widgets()
{
    // Kept as a local copy because `applied` is replaced before the signal goes out: listeners get
    // the old values as the argument and the new ones from preferences(). The reference ends with
    // this call, so a listener that needs the old values later must copy them.
    const Preferences before = applied;
    applied = from_widgets();
    // Several signals can stem from one action, such as the two toggles when one radio button
    // takes over from another; a call that finds nothing new neither saves nor announces.
    if (applied == before)
        return;
    // Putting stored values into the widgets must not write them straight back.
    if (!reading_settings)
        applied.save();
    emit preferencesChanged(before);
}

void PreferenceDlg::apply(const Preferences &p)
{
    // Copied before the fill, since the widgets' signals update `applied` step by step while it
    // runs. Compared with the later value, the differences would already be gone and the look
    // signals below would not be sent.
    const Preferences before = applied;
    {
        // While the flag is up take_widgets() does not save, so one call writes the store at most
        // once, below, instead of once for each widget. The flag returns to its earlier value at
        // the end of this block.
        QScopedValueRollback<bool> guard(reading_settings, true);
        fill_fontColor(p);
        fill_options(p);
        fill_slideShow(p);
        fill_thumbnail(p);
    }
    update_startFolder_visibility();
    // Read back rather than copied from p, because a spin box or slider limits a value to its
    // range; preferences() then agrees with what the dialog shows.
    applied = from_widgets();
    if (applied != before)
        applied.save();
    // The fonts and colours have no widget that would tell of their change, nor has the end of an
    // edit of the grid's sizes.
    const LookPrefs &was = before.look, &now = applied.look;
    // Only the members are compared. The shadow's offset and blur radius are spin boxes wired to
    // this same signal, so a change of those has already been sent during the fill.
    if (was.fileInfo_textItem_font != now.fileInfo_textItem_font ||
        was.fileInfo_textItem_color != now.fileInfo_textItem_color ||
        was.fileInfo_textItem_dropShadow_color != now.fileInfo_textItem_dropShadow_color)
        emit update_viewers_fileInfo_textItem_look_sig();
    if (was.star_color != now.star_color)
        emit update_starColor_look_sig();
    // The comparison includes the alpha, so a moved slider counts as a new shadow colour here,
    // although star_alpha_valueChanged() itself sends only the star colour's signal.
    if (was.star_shadow_color != now.star_shadow_color)
        emit update_star_shadow_color_sig();
    if (was.captionDetail_font != now.captionDetail_font)
        emit update_captionDetail_font_sig();
    if (was.caption_shadow_color != now.caption_shadow_color)
        emit update_viewers_tiptionShadow_sig();
    // The smooth setting is left out on purpose of this test: its check box is connected to
    // reIconSize_sig by toggled, which also fires when the program sets it.
    const ThumbnailPrefs &t0 = before.thumbnail, &t1 = applied.thumbnail;
    if (t0.width != t1.width || t0.height != t1.height || t0.spacing != t1.spacing ||
        t0.text_height != t1.text_height)
        emit reIconSize_sig();
}

// Loads all preferences but fills only its own page, as do the three functions below. The closing
// take_widgets() is what picks up fonts and colours, which no widget signal reports, and it runs
// with the flag still up, so nothing is written.
void PreferenceDlg::readSettings_fontColor()
{
    QScopedValueRollback<bool> guard(reading_settings, true);
    fill_fontColor(Preferences::load(config_dir));
    take_widgets();
}

void PreferenceDlg::readSettings_options()
{
    QScopedValueRollback<bool> guard(reading_settings, true);
    fill_options(Preferences::load(config_dir));
    take_widgets();
}

void PreferenceDlg::readSettings_slideShow()
{
    QScopedValueRollback<bool> guard(reading_settings, true);
    fill_slideShow(Preferences::load(config_dir));
    take_widgets();
}

void PreferenceDlg::readSettings_thumbnail()
{
    QScopedValueRollback<bool> guard(reading_settings, true);
    fill_thumbnail(Preferences::load(config_dir));
    take_widgets();
}

// Takes the widgets and saves even when nothing differs, and sends no preferencesChanged(). That
// suits closing and destruction, where a last write is wanted without waking listeners.
bool PreferenceDlg::writeSettings()
{
    applied = from_widgets();
    return applied.save();
}

void PreferenceDlg::closeEvent(QCloseEvent *event)
{
    writeSettings();
    writeSettings_music();
    event->accept();
}

// Resets only the page in view; on a page other than these four it does nothing. The group is
// removed first, so that the load that follows finds no stored values and returns the defaults.
void PreferenceDlg::resetSettings()
{
    QWidget *page = tabWidget_preference->currentWidget();
    if (page == tab_fontColor) {
        Preferences::removeGroup(Preferences::FontColor);
        readSettings_fontColor();
        // Sent without comparing, because the members for fonts and colours were replaced without
        // any widget signal and the viewers would keep their old look.
        emit update_viewers_fileInfo_textItem_look_sig();
        emit update_starColor_look_sig();
        emit update_star_shadow_color_sig();
        emit update_captionDetail_font_sig();
    } else if (page == tab_options) {
        Preferences::removeGroup(Preferences::Options);
        // Defaults read here are not written back at once, because the reading flag is up. They
        // reach the store with the next save, after a later change or when the dialog closes.
        readSettings_options();
        update_startFolder_visibility();
    } else if (page == tab_slideShow) {
        Preferences::removeGroup(Preferences::SlideShow);
        readSettings_slideShow();
    } else if (page == tab_thumbnail) {
        Preferences::removeGroup(Preferences::Thumbnail);
        readSettings_thumbnail();
        emit reIconSize_sig();
    }
}

// Runs for the user's choice and for a fill alike. take_widgets() is connected to the same signal
// earlier, so a receiver of bgColorComboBox_indexChanged_sig finds the new index in preferences().
void PreferenceDlg::bgColorComboBox_indexChanged()
{
    bgColorComboBox->setStyleSheet(
        QStringLiteral("background-color: %1").arg(bgColorComboBox->currentText()));
    bgColorComboBox->clearFocus();
    emit bgColorComboBox_indexChanged_sig();
}

// `color` refers to one of the dialog's members, and `paint` and `notify` are the functions that
// belong to it. The member must be set first, because both the painting and from_widgets() read it
// there and not from an argument.
void PreferenceDlg::chooseColor(QColor &color, void (PreferenceDlg::*paint)(),
                                void (PreferenceDlg::*notify)())
{
    const QColor chosen = QColorDialog::getColor(color, this, QString(), QColorDialog::ColorDialogOptions());
    // A cancelled dialog returns an invalid colour; the member then keeps its value and no signal
    // is sent.
    if (!chosen.isValid())
        return;
    color = chosen;
    (this->*paint)();
    // Comes after the painting, which for the star colours also puts the slider's alpha back into
    // the chosen colour, and before the look signal, whose receivers read preferences().
    take_widgets();
    emit(this->*notify)();
}

void PreferenceDlg::chooseFont(QFont &font, void (PreferenceDlg::*paint)(), void (PreferenceDlg::*notify)())
{
    // The flag is needed because a cancelled font dialog returns the font it was started with, so
    // the result alone cannot tell a cancel from a choice.
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::FontDialogOptions());
    if (!ok)
        return;
    font = chosen;
    (this->*paint)();
    take_widgets();
    emit(this->*notify)();
}

void PreferenceDlg::set_for_fileInfo_textItem_font()
{
    chooseFont(fileInfo_textItem_font, &PreferenceDlg::update_fileInfo_textItem_font_label,
               &PreferenceDlg::update_viewers_fileInfo_textItem_look_sig);
}

void PreferenceDlg::set_for_fileInfo_textItem_color()
{
    chooseColor(fileInfo_textItem_color, &PreferenceDlg::update_fileInfo_textItem_color_button,
                &PreferenceDlg::update_viewers_fileInfo_textItem_look_sig);
}

void PreferenceDlg::set_for_fileInfo_textItem_dropShadow_color()
{
    chooseColor(fileInfo_textItem_dropShadow_color,
                &PreferenceDlg::update_fileInfo_textItem_dropShadow_color_button,
                &PreferenceDlg::update_viewers_fileInfo_textItem_look_sig);
}

void PreferenceDlg::starColor_buttonClicked()
{
    chooseColor(star_color, &PreferenceDlg::update_star_color_button,
                &PreferenceDlg::update_starColor_look_sig);
}

// The applied values already have the new alpha at this point; this brings the two members and
// their buttons into line with it.
void PreferenceDlg::star_alpha_valueChanged()
{
    update_star_color_button();
    update_star_shadow_color_button();
    emit update_starColor_look_sig();
}

void PreferenceDlg::pushButton_star_shadow_color_clicked()
{
    chooseColor(star_shadow_color, &PreferenceDlg::update_star_shadow_color_button,
                &PreferenceDlg::update_star_shadow_color_sig);
}

void PreferenceDlg::pushButton_captionDetail_font_clicked()
{
    chooseFont(captionDetail_font, &PreferenceDlg::update_captionDetail_font_label,
               &PreferenceDlg::update_captionDetail_font_sig);
}

void PreferenceDlg::pushButton_caption_shadow_color_clicked()
{
    chooseColor(caption_shadow_color, &PreferenceDlg::update_caption_shadow_color_button,
                &PreferenceDlg::update_viewers_tiptionShadow_sig);
}

// The alpha is passed apart from the colour, so that a caller can show a solid button for a colour
// with its own alpha. Red with an alpha of 128 gives "background: rgba(255, 0, 0, 128);".
void PreferenceDlg::paint_color_button(QPushButton *button, const QColor &color, int alpha)
{
    button->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4);")
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue())
                              .arg(alpha));
}

void PreferenceDlg::update_fileInfo_textItem_color_button()
{
    paint_color_button(pushButton_simpleText_color, fileInfo_textItem_color, 255);
}

void PreferenceDlg::update_fileInfo_textItem_dropShadow_color_button()
{
    paint_color_button(pushButton_simpleText_dropShadow_color, fileInfo_textItem_dropShadow_color,
                       fileInfo_textItem_dropShadow_color.alpha());
}

// Does more than paint: it writes the slider's alpha into the member, which is how star_color
// keeps to the slider after a load or a choice. The function for the shadow colour does the same.
void PreferenceDlg::update_star_color_button()
{
    star_color.setAlpha(horizontalSlider_star_alpha->value());
    paint_color_button(pushButton_star_color, star_color, star_color.alpha());
}

void PreferenceDlg::update_star_shadow_color_button()
{
    star_shadow_color.setAlpha(horizontalSlider_star_alpha->value());
    paint_color_button(pushButton_star_shadow_color, star_shadow_color, star_shadow_color.alpha());
}

void PreferenceDlg::update_caption_shadow_color_button()
{
    paint_color_button(pushButton_caption_shadow_color, caption_shadow_color, 255);
}

// A serif font of 11.6 points in bold italic gives "  serif  12  Bold Italic". A font whose size
// was set in pixels has no point size and shows -1.
QString PreferenceDlg::font_label_text(const QFont &font)
{
    QString text = QStringLiteral("  %1  %2 ").arg(font.family()).arg(qRound(font.pointSizeF()));
    if (font.weight() > 57)
        text += QLatin1Char(' ') + tr("Bold");
    // Any slant counts, so an oblique font is labelled Italic too.
    if (font.style() != QFont::StyleNormal)
        text += QLatin1Char(' ') + tr("Italic");
    return text;
}

void PreferenceDlg::update_fileInfo_textItem_font_label()
{
    label_fileInfo_text->setText(font_label_text(fileInfo_textItem_font));
}

void PreferenceDlg::update_captionDetail_font_label()
{
    label_captionDetail_font->setText(font_label_text(captionDetail_font));
}

// Only hides the folder's widgets. The text stays in the line edit and is still taken by
// from_widgets(), so the chosen folder is back when the box is unchecked.
void PreferenceDlg::update_startFolder_visibility()
{
    const bool last = checkBox_start_with_last->isChecked();
    pushButton_startFolder->setVisible(!last);
    lineEdit_startFolder->setVisible(!last);
}

void PreferenceDlg::checkBox_start_with_last_clicked()
{
    update_startFolder_visibility();
}

void PreferenceDlg::pushButton_startFolder_clicked()
{
    const QString pictures = Gvar::PicturesLocation;
    // The chooser starts in the pictures folder, or in the home folder when that one is unset or
    // does not exist as a folder.
    const QString start = !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Select a start folder"), start,
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    // Setting the text is all that is needed to store the folder: textChanged leads to
    // take_widgets(), which saves and announces it.
    lineEdit_startFolder->setText(QFileInfo(dir).absoluteFilePath());
}

void PreferenceDlg::set_thumb_dir()
{
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Choose a thumbnail Folder"), browsing->thumbFolder(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    // The result can be ignored, as accept_thumb_dir() has already told the user about a refusal
    // and left the old folder in use.
    accept_thumb_dir(QFileInfo(dir).absoluteFilePath());
}

// The tests go from cheap to certain, and the first that fails decides the answer. A missing
// folder is created along the way and stays, even when the write test after it fails.
PreferenceDlg::ThumbDirCheck PreferenceDlg::check_thumb_dir(const QString &dir)
{
    if (dir.isEmpty())
        return ThumbDirNotFolder;
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return ThumbDirNotFolder;
    // mkpath() also creates missing parents, so choosing a/b/c works when only a exists.
    if (!info.exists() && !QDir().mkpath(dir))
        return ThumbDirNotCreatable;
    // Permission bits do not tell about read-only mounts or access lists: try it.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".vemlarix-write-check-XXXXXX")));
    // Opening creates a file with a unique name in place of the X letters, so no existing file is
    // touched; it is deleted again when `probe` goes out of scope at the return.
    if (!probe.open())
        return ThumbDirNotWritable;
    return ThumbDirOk;
}

bool PreferenceDlg::accept_thumb_dir(const QString &dir)
{
    // An empty name is passed on as it is, so that check_thumb_dir() recognises it and refuses it.
    // A relative name is made absolute: "thumbs" with /home/u as the working folder becomes
    // /home/u/thumbs, which no longer depends on where the program runs.
    const QString path = dir.isEmpty() ? dir : QFileInfo(dir).absoluteFilePath();
    QString problem;
    switch (check_thumb_dir(path)) {
    case ThumbDirOk:
        break;
    case ThumbDirNotFolder:
        problem = tr("\"%1\" is not a folder.");
        break;
    case ThumbDirNotCreatable:
        problem = tr("The folder \"%1\" cannot be created.");
        break;
    case ThumbDirNotWritable:
        problem = tr("The folder \"%1\" is not writable.");
        break;
    }
    // An empty text stands for success, so a new ThumbDirCheck value needs its own message above
    // or it would pass as accepted.
    if (!problem.isEmpty()) {
        // Each sentence gets its folder name filled in before the two are joined, so a "%1" within
        // the first name is not replaced by the second.
        QMessageBox::warning(
            this, tr("Failed"),
            problem.arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n') +
                tr("The thumbnail folder stays \"%1\".").arg(QDir::toNativeSeparators(browsing->thumbFolder())));
        return false;
    }
    // Same order as in fill_thumbnail(): the context has the new folder before the changed text
    // makes take_widgets() save and announce it.
    browsing->setThumbFolder(path);
    lineEdit_thumbnail_folder->setText(path);
    return true;
}
