#include "prefs/preferencedlg.h"

#include "platform/gvar.h"
#include "platform/logging.h"
#include "widgets/fitscreen.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTemporaryFile>

#include <functional>

namespace {

const QString Organisation = QStringLiteral("turvanelo");
const QString Application = QStringLiteral("turva_preferencedlg");
const QString GroupFontColor = QStringLiteral("fontColor");
const QString GroupOptions = QStringLiteral("options");
const QString GroupSlideShow = QStringLiteral("slideShow");
const QString GroupThumbnail = QStringLiteral("thumbnail");

QString keyOf(const QString &name)
{
    return name + QStringLiteral("_SE");
}

} // namespace

// One stored value: its key name (without group and suffix), its default, how to take it from the
// dialog and how to put it back, and the widget whose change means it must be written again.
struct PreferenceDlg::SettingEntry
{
    QString name;
    QVariant def;
    // For a default that must be computed when it is read rather than when it is written.
    std::function<QVariant()> lazyDef;
    std::function<QVariant()> get;
    std::function<void(const QVariant &)> set;
    QWidget *widget = nullptr;
};

namespace {

template <typename Entry> Entry widgetEntry(QWidget *w, const QVariant &def, const QString &name = QString())
{
    Entry e;
    e.name = name.isEmpty() ? w->objectName() : name;
    e.def = def;
    e.widget = w;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        e.get = [combo] { return QVariant(combo->currentIndex()); };
        e.set = [combo](const QVariant &v) { combo->setCurrentIndex(v.toInt()); };
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        e.get = [group] { return QVariant(group->isChecked()); };
        e.set = [group](const QVariant &v) { group->setChecked(v.toBool()); };
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        e.get = [button] { return QVariant(button->isChecked()); };
        e.set = [button](const QVariant &v) { button->setChecked(v.toBool()); };
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        e.get = [spin] { return QVariant(spin->value()); };
        e.set = [spin](const QVariant &v) { spin->setValue(v.toInt()); };
    } else if (auto *slider = qobject_cast<QAbstractSlider *>(w)) {
        e.get = [slider] { return QVariant(slider->value()); };
        e.set = [slider](const QVariant &v) { slider->setValue(v.toInt()); };
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        e.get = [edit] { return QVariant(edit->text()); };
        e.set = [edit](const QVariant &v) { edit->setText(v.toString()); };
    } else {
        qCDebug(lcPrefs) << "PreferenceDlg: no setting conversion for" << w;
    }
    return e;
}

template <typename Entry, typename T>
Entry memberEntry(const QString &name, const QVariant &def, T &member, QWidget *widget = nullptr)
{
    Entry e;
    e.name = name;
    e.def = def;
    e.widget = widget;
    e.get = [&member] { return QVariant::fromValue(member); };
    e.set = [&member](const QVariant &v) { member = v.value<T>(); };
    return e;
}

} // namespace

PreferenceDlg::PreferenceDlg(QWidget *parent, const QString *config_dir, QString *thumb_dir)
    : QDialog(parent), config_dir_ptr(config_dir ? config_dir : &own_config_dir),
      thumb_dir_ptr(thumb_dir ? thumb_dir : &own_thumb_dir)
{
    setupUi(this);
    resize(620, 430);

    const QStringList names = QColor::colorNames();
    for (int i = 0; i < names.size(); ++i) {
        const QColor color(names.at(i));
        bgColorComboBox->addItem(names.at(i), color);
        bgColorComboBox->setItemData(i, color, Qt::BackgroundRole);
    }

    groupBox_caption_shadow->hide();
    setWindowTitle(tr("Preference"));
    // The form's layout holder stays behind empty once its layout moves to the dialog.
    setLayout(mainVerticalLayout);
    verticalLayoutWidget->hide();
    fitscreen::keepOnScreen(this, {pushButton_reset, pushButton_close});

    connect(pushButton_close, &QPushButton::clicked, this, &QDialog::close);
    connect(pushButton_reset, &QPushButton::clicked, this, &PreferenceDlg::resetSettings);
    connect(bgColorComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PreferenceDlg::bgColorComboBox_indexChanged);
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
    connect(checkBox_start_with_last, &QCheckBox::clicked, this,
            &PreferenceDlg::checkBox_start_with_last_clicked);
    connect(pushButton_startFolder, &QPushButton::clicked, this,
            &PreferenceDlg::pushButton_startFolder_clicked);

    const auto spinChanged = qOverload<int>(&QSpinBox::valueChanged);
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

    // Every widget that holds a stored value writes the store again when it changes.
    for (const QString &group : {GroupFontColor, GroupOptions, GroupSlideShow, GroupThumbnail}) {
        for (const SettingEntry &e : settingEntries(group)) {
            QWidget *w = e.widget;
            if (auto *combo = qobject_cast<QComboBox *>(w))
                connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                        &PreferenceDlg::settingChanged);
            else if (auto *box = qobject_cast<QGroupBox *>(w))
                connect(box, &QGroupBox::toggled, this, &PreferenceDlg::settingChanged);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                connect(button, &QAbstractButton::toggled, this, &PreferenceDlg::settingChanged);
            else if (auto *spin = qobject_cast<QSpinBox *>(w))
                connect(spin, spinChanged, this, &PreferenceDlg::settingChanged);
            else if (auto *slider = qobject_cast<QAbstractSlider *>(w))
                connect(slider, &QAbstractSlider::valueChanged, this, &PreferenceDlg::settingChanged);
            else if (auto *edit = qobject_cast<QLineEdit *>(w))
                connect(edit, &QLineEdit::textChanged, this, &PreferenceDlg::settingChanged);
        }
    }

    readSettings_fontColor();
    readSettings_options();
    readSettings_slideShow();
    readSettings_thumbnail();
    update_startFolder_visibility();
}

PreferenceDlg::~PreferenceDlg()
{
    writeSettings();
}

QVector<PreferenceDlg::SettingEntry> PreferenceDlg::settingEntries(const QString &group)
{
    using E = SettingEntry;
    QVector<E> list;
    if (group == GroupFontColor) {
        list << widgetEntry<E>(bgColorComboBox, 78) << widgetEntry<E>(comboBox_show_fileInfoText, 1)
             << memberEntry<E>(QStringLiteral("fileInfo_textItem_font"),
                               QFont(QStringLiteral("Arial"), 8, 50, false), fileInfo_textItem_font)
             << memberEntry<E>(QStringLiteral("fileInfo_textItem_color"), QColor(Qt::white),
                               fileInfo_textItem_color)
             << memberEntry<E>(QStringLiteral("fileInfo_textItem_dropShadow_color"), QColor(Qt::black),
                               fileInfo_textItem_dropShadow_color)
             << widgetEntry<E>(spinBox__simpleText_offset, 1, QStringLiteral("fileInfo_simpleText_offset"))
             << widgetEntry<E>(spinBox__simpleText_blurRadius, 5,
                               QStringLiteral("fileInfo_simpleText_blurRadius"));

        // The stored star colour's alpha is the slider's; the slider then spreads it to both colours.
        E star = memberEntry<E>(QStringLiteral("star_color"), QColor(QStringLiteral("#ffd700")), star_color,
                                horizontalSlider_star_alpha);
        star.set = [this](const QVariant &v) {
            star_color = v.value<QColor>();
            horizontalSlider_star_alpha->setValue(star_color.alpha());
        };
        E starShadow =
            memberEntry<E>(QStringLiteral("star_shadow_color"), QColor(Qt::black), star_shadow_color);
        starShadow.set = [this](const QVariant &v) {
            star_shadow_color = v.value<QColor>();
            update_star_color_button();
            update_star_shadow_color_button();
        };
        list << star << starShadow << widgetEntry<E>(spinBox_star_shadow_offset, 1)
             << widgetEntry<E>(spinBox_star_shadow_blurRadius, 5)
             << memberEntry<E>(QStringLiteral("captionDetail_font"),
                               QFont(QStringLiteral("Arial"), 12, 50, false), captionDetail_font)
             << memberEntry<E>(QStringLiteral("caption_shadow_color"), QColor(Qt::black),
                               caption_shadow_color)
             << widgetEntry<E>(spinBox_caption_shadow_offset, 1)
             << widgetEntry<E>(spinBox_caption_shadow_blurRadius, 5);
    } else if (group == GroupOptions) {
        list << widgetEntry<E>(checkBox_start_with_last, true)
             << widgetEntry<E>(lineEdit_startFolder, QString()) << widgetEntry<E>(checkBox_antialiasing, true)
             << widgetEntry<E>(checkBox_autoRotate, false) << widgetEntry<E>(checkBox_restore_last_seen, true)
             << widgetEntry<E>(checkBox_show_gif_animation, false)
             << widgetEntry<E>(checkBox_exitFullScreen_by_ESC, true)
             << widgetEntry<E>(checkBox_moveToTrash, true) << widgetEntry<E>(checkBox_confirm_delete, true)
             << widgetEntry<E>(checkBox_saveShowInfo, true)
             << widgetEntry<E>(checkBox_save_folder_history, true)
             << widgetEntry<E>(checkBox_backupImageInfo, true) << widgetEntry<E>(spinBox_zoomFactor, 100)
             << widgetEntry<E>(spinBox_zoomMax, 5000) << widgetEntry<E>(spinBox_zoomStep, 10);
    } else if (group == GroupSlideShow) {
        list << widgetEntry<E>(hSlider_interval, 5) << widgetEntry<E>(radioButton_forward, true)
             << widgetEntry<E>(radioButton_backward, false) << widgetEntry<E>(radioButton_random, false)
             << widgetEntry<E>(checkBox_loop, true) << widgetEntry<E>(checkBox_transitionEffect, true)
             << widgetEntry<E>(groupBox_backgroundMusic, false);
    } else if (group == GroupThumbnail) {
        // Only reading touches the main window's texts; writing takes the line edit, which mirrors
        // them, because the dialog may be destroyed after them when it dies with the main window.
        E folder = widgetEntry<E>(lineEdit_thumbnail_folder, QVariant());
        folder.lazyDef = [this] { return QVariant(*config_dir_ptr + QStringLiteral("/thumbnails")); };
        folder.set = [this](const QVariant &v) {
            *thumb_dir_ptr = v.toString();
            lineEdit_thumbnail_folder->setText(*thumb_dir_ptr);
        };
        list << folder << widgetEntry<E>(spinBox_folderSize, 16) << widgetEntry<E>(spinBox_thumb_width, 100)
             << widgetEntry<E>(spinBox_thumb_height, 70) << widgetEntry<E>(spinBox_thumb_spacing, 20)
             << widgetEntry<E>(spinBox_thumb_text_height, 20)
             << widgetEntry<E>(chekBox_smooth_thumbnail, false);
    }
    return list;
}

void PreferenceDlg::readGroup(const QString &group)
{
    // Putting stored values into the widgets must not write them straight back.
    QScopedValueRollback<bool> guard(reading_settings, true);
    QSettings settings(Organisation, Application);
    settings.beginGroup(group);
    for (const SettingEntry &e : settingEntries(group))
        e.set(settings.value(keyOf(e.name), e.lazyDef ? e.lazyDef() : e.def));
}

void PreferenceDlg::removeGroup(const QString &group)
{
    QSettings settings(Organisation, Application);
    settings.remove(group);
}

void PreferenceDlg::readSettings_fontColor()
{
    readGroup(GroupFontColor);
    update_fileInfo_textItem_font_label();
    update_fileInfo_textItem_color_button();
    update_fileInfo_textItem_dropShadow_color_button();
    update_captionDetail_font_label();
    update_caption_shadow_color_button();
}

void PreferenceDlg::readSettings_options()
{
    readGroup(GroupOptions);
}

void PreferenceDlg::readSettings_slideShow()
{
    readGroup(GroupSlideShow);
}

void PreferenceDlg::readSettings_thumbnail()
{
    readGroup(GroupThumbnail);
}

bool PreferenceDlg::writeSettings()
{
    QSettings settings(Organisation, Application);
    for (const QString &group : {GroupFontColor, GroupOptions, GroupSlideShow, GroupThumbnail}) {
        settings.beginGroup(group);
        for (const SettingEntry &e : settingEntries(group))
            settings.setValue(keyOf(e.name), e.get());
        settings.endGroup();
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCDebug(lcPrefs) << "PreferenceDlg::writeSettings failed:" << settings.fileName()
                         << settings.status();
        return false;
    }
    return true;
}

void PreferenceDlg::settingChanged()
{
    if (!reading_settings)
        writeSettings();
}

void PreferenceDlg::closeEvent(QCloseEvent *event)
{
    writeSettings();
    writeSettings_music();
    event->accept();
}

void PreferenceDlg::resetSettings()
{
    QWidget *page = tabWidget_preference->currentWidget();
    if (page == tab_fontColor) {
        removeGroup(GroupFontColor);
        readSettings_fontColor();
        emit update_viewers_fileInfo_textItem_look_sig();
        emit update_starColor_look_sig();
        emit update_star_shadow_color_sig();
        emit update_captionDetail_font_sig();
    } else if (page == tab_options) {
        removeGroup(GroupOptions);
        readSettings_options();
        update_startFolder_visibility();
    } else if (page == tab_slideShow) {
        removeGroup(GroupSlideShow);
        readSettings_slideShow();
    } else if (page == tab_thumbnail) {
        removeGroup(GroupThumbnail);
        readSettings_thumbnail();
        emit reIconSize_sig();
    }
}

void PreferenceDlg::bgColorComboBox_indexChanged()
{
    bgColorComboBox->setStyleSheet(
        QStringLiteral("background-color: %1").arg(bgColorComboBox->currentText()));
    bgColorComboBox->clearFocus();
    emit bgColorComboBox_indexChanged_sig();
}

void PreferenceDlg::chooseColor(QColor &color, void (PreferenceDlg::*paint)(),
                                void (PreferenceDlg::*notify)())
{
    const QColor chosen = QColorDialog::getColor(color, this, QString(), QColorDialog::ColorDialogOptions());
    if (!chosen.isValid())
        return;
    color = chosen;
    (this->*paint)();
    writeSettings();
    emit(this->*notify)();
}

void PreferenceDlg::chooseFont(QFont &font, void (PreferenceDlg::*paint)(), void (PreferenceDlg::*notify)())
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::FontDialogOptions());
    if (!ok)
        return;
    font = chosen;
    (this->*paint)();
    writeSettings();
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

QString PreferenceDlg::font_label_text(const QFont &font)
{
    QString text = QStringLiteral("  %1  %2 ").arg(font.family()).arg(qRound(font.pointSizeF()));
    if (font.weight() > 57)
        text += QLatin1Char(' ') + tr("Bold");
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
    const QString start = !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Select a start folder"), start,
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    lineEdit_startFolder->setText(QFileInfo(dir).absoluteFilePath());
}

void PreferenceDlg::set_thumb_dir()
{
    const QString dir =
        QFileDialog::getExistingDirectory(this, tr("Choose a thumbnail Folder"), *thumb_dir_ptr,
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (dir.isEmpty())
        return;
    accept_thumb_dir(QFileInfo(dir).absoluteFilePath());
}

PreferenceDlg::ThumbDirCheck PreferenceDlg::check_thumb_dir(const QString &dir)
{
    if (dir.isEmpty())
        return ThumbDirNotFolder;
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return ThumbDirNotFolder;
    if (!info.exists() && !QDir().mkpath(dir))
        return ThumbDirNotCreatable;
    // Permission bits do not tell about read-only mounts or access lists: try it.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".vemlarix-write-check-XXXXXX")));
    if (!probe.open())
        return ThumbDirNotWritable;
    return ThumbDirOk;
}

bool PreferenceDlg::accept_thumb_dir(const QString &dir)
{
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
    if (!problem.isEmpty()) {
        QMessageBox::warning(
            this, tr("Failed"),
            problem.arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n') +
                tr("The thumbnail folder stays \"%1\".").arg(QDir::toNativeSeparators(*thumb_dir_ptr)));
        return false;
    }
    *thumb_dir_ptr = path;
    lineEdit_thumbnail_folder->setText(path);
    return true;
}
