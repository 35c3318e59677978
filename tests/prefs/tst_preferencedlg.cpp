/*
 * Tests the preferences dialog end to end against a real settings store: default values, storing
 * and reading back, writes made at once, reset, look signals, the colour and font choosers,
 * thumbnail folder checks and widget ranges. A table of keys and a few helpers turn a holder name
 * into a dialog member, a widget or a field of the applied Preferences, so data-driven tests can
 * set and read any preference through one string. The store is emptied before each test row, and
 * make() builds a dialog on the shared browsing context and config folder. Many tests let the
 * dialog go out of scope on purpose, because its end writes the store, and then look at the store
 * or build a second dialog.
 */
#include "testsupport.h"

#include "prefs/preferencedlg.h"
#include "store/browsingcontext.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <unistd.h>

// Lets the enum travel through QVariant, which QFETCH and the data columns of thumbDirCheck()
// need. It has to stand at global scope, ahead of the first use of the type in a column.
Q_DECLARE_METATYPE(PreferenceDlg::ThumbDirCheck)

namespace {

// QSettings cannot be copied, so this relies on the returned temporary being built directly in the
// caller. Each call gives a new object on the same file; in an expression such as
// store().setValue(...) the temporary dies at the end of the statement and its destructor flushes
// the change.
QSettings store()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_preferencedlg"));
}

struct KeyRow
{
    const char *key;
    const char *holder; // widget object name, or the name of a font or colour member
    // The type of this value selects how sameValue() compares, so an int default has to be written
    // as an int and a flag as a bool. An invalid value marks the thumbnail folder row, which
    // defaults_data() fills in.
    QVariant def;
};

// Every stored key, what holds it in the dialog and its value with an empty store. The thumbnail
// folder's default depends on the data folder and is checked on its own.
QVector<KeyRow> keyTable()
{
    // Arguments are family, point size, weight and italic, the same four attributes that
    // sameValue() compares.
    const QFont fileInfoFont(QStringLiteral("Arial"), 8, QFont::Normal, false);
    const QFont detailFont(QStringLiteral("Arial"), 12, QFont::Normal, false);
    return {
        {"fontColor/bgColorComboBox_SE", "bgColorComboBox", 78},
        {"fontColor/comboBox_show_fileInfoText_SE", "comboBox_show_fileInfoText", 1},
        {"fontColor/fileInfo_textItem_font_SE", "fileInfo_textItem_font", fileInfoFont},
        {"fontColor/fileInfo_textItem_color_SE", "fileInfo_textItem_color", QColor(Qt::white)},
        {"fontColor/fileInfo_textItem_dropShadow_color_SE", "fileInfo_textItem_dropShadow_color",
         QColor(Qt::black)},
        {"fontColor/fileInfo_simpleText_offset_SE", "spinBox__simpleText_offset", 1},
        {"fontColor/fileInfo_simpleText_blurRadius_SE", "spinBox__simpleText_blurRadius", 5},
        {"fontColor/star_color_SE", "star_color", QColor(0xff, 0xd7, 0x00)},
        {"fontColor/star_shadow_color_SE", "star_shadow_color", QColor(Qt::black)},
        {"fontColor/spinBox_star_shadow_offset_SE", "spinBox_star_shadow_offset", 1},
        {"fontColor/spinBox_star_shadow_blurRadius_SE", "spinBox_star_shadow_blurRadius", 5},
        {"fontColor/captionDetail_font_SE", "captionDetail_font", detailFont},
        {"fontColor/caption_shadow_color_SE", "caption_shadow_color", QColor(Qt::black)},
        {"fontColor/spinBox_caption_shadow_offset_SE", "spinBox_caption_shadow_offset", 1},
        {"fontColor/spinBox_caption_shadow_blurRadius_SE", "spinBox_caption_shadow_blurRadius", 5},
        {"options/checkBox_start_with_last_SE", "checkBox_start_with_last", true},
        {"options/lineEdit_startFolder_SE", "lineEdit_startFolder", QString()},
        {"options/checkBox_antialiasing_SE", "checkBox_antialiasing", true},
        {"options/checkBox_autoRotate_SE", "checkBox_autoRotate", false},
        {"options/checkBox_restore_last_seen_SE", "checkBox_restore_last_seen", true},
        {"options/checkBox_show_gif_animation_SE", "checkBox_show_gif_animation", false},
        {"options/checkBox_exitFullScreen_by_ESC_SE", "checkBox_exitFullScreen_by_ESC", true},
        {"options/checkBox_moveToTrash_SE", "checkBox_moveToTrash", true},
        {"options/checkBox_confirm_delete_SE", "checkBox_confirm_delete", true},
        {"options/checkBox_saveShowInfo_SE", "checkBox_saveShowInfo", true},
        {"options/checkBox_save_folder_history_SE", "checkBox_save_folder_history", true},
        {"options/checkBox_backupImageInfo_SE", "checkBox_backupImageInfo", true},
        {"options/spinBox_zoomFactor_SE", "spinBox_zoomFactor", 100},
        {"options/spinBox_zoomMax_SE", "spinBox_zoomMax", 5000},
        {"options/spinBox_zoomStep_SE", "spinBox_zoomStep", 10},
        {"slideShow/hSlider_interval_SE", "hSlider_interval", 5},
        {"slideShow/radioButton_forward_SE", "radioButton_forward", true},
        {"slideShow/radioButton_backward_SE", "radioButton_backward", false},
        {"slideShow/radioButton_random_SE", "radioButton_random", false},
        {"slideShow/checkBox_loop_SE", "checkBox_loop", true},
        {"slideShow/checkBox_transitionEffect_SE", "checkBox_transitionEffect", true},
        {"slideShow/groupBox_backgroundMusic_SE", "groupBox_backgroundMusic", false},
        {"thumbnail/lineEdit_thumbnail_folder_SE", "lineEdit_thumbnail_folder", QVariant()},
        {"thumbnail/spinBox_folderSize_SE", "spinBox_folderSize", 16},
        {"thumbnail/spinBox_thumb_width_SE", "spinBox_thumb_width", 100},
        {"thumbnail/spinBox_thumb_height_SE", "spinBox_thumb_height", 70},
        {"thumbnail/spinBox_thumb_spacing_SE", "spinBox_thumb_spacing", 20},
        {"thumbnail/spinBox_thumb_text_height_SE", "spinBox_thumb_text_height", 20},
        {"thumbnail/chekBox_smooth_thumbnail_SE", "chekBox_smooth_thumbnail", false},
    };
}

// Returns a pointer into the dialog, valid while the dialog lives, or null when the name is not a
// font member. Callers use null to fall through to colours and widgets; fontChoice() dereferences
// without a check, so its rows must name members listed here.
QFont *fontMember(PreferenceDlg &d, const QString &name)
{
    if (name == QLatin1String("fileInfo_textItem_font"))
        return &d.fileInfo_textItem_font;
    if (name == QLatin1String("captionDetail_font"))
        return &d.captionDetail_font;
    return nullptr;
}

// Works like fontMember() for colours. colourChoice() dereferences the result directly, so a new
// row there needs its member added here first.
QColor *colorMember(PreferenceDlg &d, const QString &name)
{
    if (name == QLatin1String("fileInfo_textItem_color"))
        return &d.fileInfo_textItem_color;
    if (name == QLatin1String("fileInfo_textItem_dropShadow_color"))
        return &d.fileInfo_textItem_dropShadow_color;
    if (name == QLatin1String("star_color"))
        return &d.star_color;
    if (name == QLatin1String("star_shadow_color"))
        return &d.star_shadow_color;
    if (name == QLatin1String("caption_shadow_color"))
        return &d.caption_shadow_color;
    return nullptr;
}

// The value the dialog holds for a key, read the way the rest of the program reads it.
QVariant holderValue(PreferenceDlg &d, const QString &holder)
{
    // Fonts and colours are plain members, not child widgets, so findChild() could not find them
    // and they are tried first.
    if (QFont *f = fontMember(d, holder))
        return *f;
    if (QColor *c = colorMember(d, holder))
        return *c;
    // Searches the whole widget tree by object name. An unknown name gives null, every cast below
    // then fails too, and the invalid QVariant at the end tells the caller that the name was
    // wrong.
    QWidget *w = d.findChild<QWidget *>(holder);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentIndex();
    // A checkable group box is not a QAbstractButton, so it needs its own branch; the next one
    // covers check boxes and radio buttons alike.
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->isChecked();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->isChecked();
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        return spin->value();
    if (auto *slider = qobject_cast<QAbstractSlider *>(w))
        return slider->value();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    return QVariant();
}

// The value the rest of the program reads for a holder: a field of the applied preferences.
QVariant fieldValue(const Preferences &p, const QString &holder)
{
    // The three radio buttons map onto a single order field, so each of their rows is a
    // comparison: with order Random they read false, false and true. Every holder used as
    // checkHolder in roundTrip_data() needs a row here.
    const QHash<QString, QVariant> fields = {
        {"bgColorComboBox", p.look.bgColorIndex},
        {"comboBox_show_fileInfoText", p.look.showFileInfoText},
        {"fileInfo_textItem_font", p.look.fileInfo_textItem_font},
        {"fileInfo_textItem_color", p.look.fileInfo_textItem_color},
        {"fileInfo_textItem_dropShadow_color", p.look.fileInfo_textItem_dropShadow_color},
        {"spinBox__simpleText_offset", p.look.fileInfo_shadow_offset},
        {"spinBox__simpleText_blurRadius", p.look.fileInfo_shadow_blurRadius},
        {"star_color", p.look.star_color},
        {"star_shadow_color", p.look.star_shadow_color},
        {"spinBox_star_shadow_offset", p.look.star_shadow_offset},
        {"spinBox_star_shadow_blurRadius", p.look.star_shadow_blurRadius},
        {"captionDetail_font", p.look.captionDetail_font},
        {"caption_shadow_color", p.look.caption_shadow_color},
        {"spinBox_caption_shadow_offset", p.look.caption_shadow_offset},
        {"spinBox_caption_shadow_blurRadius", p.look.caption_shadow_blurRadius},
        {"checkBox_start_with_last", p.start.start_with_last},
        {"lineEdit_startFolder", p.start.startFolder},
        {"checkBox_antialiasing", p.viewer.antialiasing},
        {"checkBox_autoRotate", p.viewer.autoRotate},
        {"checkBox_restore_last_seen", p.start.restore_last_seen},
        {"checkBox_show_gif_animation", p.viewer.show_gif_animation},
        {"checkBox_exitFullScreen_by_ESC", p.viewer.exitFullScreen_by_ESC},
        {"checkBox_moveToTrash", p.files.moveToTrash},
        {"checkBox_confirm_delete", p.files.confirm_delete},
        {"checkBox_saveShowInfo", p.files.saveShowInfo},
        {"checkBox_save_folder_history", p.start.save_folder_history},
        {"checkBox_backupImageInfo", p.files.backupImageInfo},
        {"spinBox_zoomFactor", p.viewer.zoomFactor},
        {"spinBox_zoomMax", p.viewer.zoomMax},
        {"spinBox_zoomStep", p.viewer.zoomStep},
        {"hSlider_interval", p.slideShow.interval},
        {"radioButton_forward", p.slideShow.order == SlideShowPrefs::Forward},
        {"radioButton_backward", p.slideShow.order == SlideShowPrefs::Backward},
        {"radioButton_random", p.slideShow.order == SlideShowPrefs::Random},
        {"checkBox_loop", p.slideShow.loop},
        {"checkBox_transitionEffect", p.slideShow.transitionEffect},
        {"groupBox_backgroundMusic", p.slideShow.backgroundMusic},
        {"lineEdit_thumbnail_folder", p.thumbnail.folder},
        {"spinBox_folderSize", p.thumbnail.folderSize},
        {"spinBox_thumb_width", p.thumbnail.width},
        {"spinBox_thumb_height", p.thumbnail.height},
        {"spinBox_thumb_spacing", p.thumbnail.spacing},
        {"spinBox_thumb_text_height", p.thumbnail.text_height},
        {"chekBox_smooth_thumbnail", p.thumbnail.smooth},
    };
    // An unknown holder yields an invalid QVariant, which preferencesFollowTheWidgets() tests for
    // before it compares.
    return fields.value(holder);
}

// Changes a value the way a user or the main window would.
void setHolder(PreferenceDlg &d, const QString &holder, const QVariant &value)
{
    // A direct assignment emits no signal, so neither the buttons nor the applied preferences
    // follow until the dialog writes its settings.
    if (QFont *f = fontMember(d, holder)) {
        *f = value.value<QFont>();
        return;
    }
    if (QColor *c = colorMember(d, holder)) {
        *c = value.value<QColor>();
        // The two star colours take their alpha from one slider. Setting star_color to (200, 100,
        // 50, 90) therefore also moves the slider to 90, which carries the other star colour
        // along; without this the slider would still stand at the old alpha.
        if (c == &d.star_color || c == &d.star_shadow_color)
            d.horizontalSlider_star_alpha->setValue(c->alpha());
        return;
    }
    // The folder goes through the dialog's own check instead of setText(), so the browsing context
    // and the store follow as they do for a user's choice.
    if (holder == QLatin1String("lineEdit_thumbnail_folder")) {
        // A failing QVERIFY here records the failure but returns from this helper alone; the
        // calling test runs on.
        QVERIFY(d.accept_thumb_dir(value.toString()));
        return;
    }
    QWidget *w = d.findChild<QWidget *>(holder);
    QVERIFY2(w, qPrintable(holder));
    // The casts are the same as in holderValue(), so a value is written and read back through the
    // same property. Names outside the key table work as well, such as horizontalSlider_star_alpha
    // in widgetSignals_data().
    if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setCurrentIndex(value.toInt());
    else if (auto *box = qobject_cast<QGroupBox *>(w))
        box->setChecked(value.toBool());
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setChecked(value.toBool());
    else if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->setValue(value.toInt());
    else if (auto *slider = qobject_cast<QAbstractSlider *>(w))
        slider->setValue(value.toInt());
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value.toString());
    else
        QFAIL(qPrintable(QStringLiteral("no setter for ") + holder));
}

// Compares by the type of the expected value and converts the actual one to it, because a value
// read from the settings file can come back as text, such as "true" for a flag. An invalid actual
// value converts to false, 0 or an empty string and could pass as equal, which is why some callers
// test isValid() first.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    if (expected.userType() == QMetaType::QFont) {
        // Family, point size, weight and italic decide; other attributes of a QFont, such as
        // underline, do not count.
        const QFont a = actual.value<QFont>(), e = expected.value<QFont>();
        return a.family() == e.family() && a.pointSize() == e.pointSize() && a.weight() == e.weight() &&
               a.italic() == e.italic();
    }
    // Compares red, green, blue and alpha at 8 bits each, whatever colour model the QColor uses.
    // An invalid QColor counts as equal to opaque black here, so validity has to be tested apart,
    // as unreadableColourPaintsOpaqueBlack() does.
    if (expected.userType() == QMetaType::QColor)
        return actual.value<QColor>().rgba() == expected.value<QColor>().rgba();
    if (expected.userType() == QMetaType::Bool)
        return actual.toBool() == expected.toBool();
    if (expected.userType() == QMetaType::Int)
        return actual.toInt() == expected.toInt();
    // Strings and anything else compare as text, so a null and an empty string are equal.
    return actual.toString() == expected.toString();
}

// Text for failure messages. Colours are printed with their alpha, so that two that differ in
// alpha alone can be told apart: QColor(1, 2, 3, 40) shows as #28010203.
QString show(const QVariant &v)
{
    if (v.userType() == QMetaType::QColor)
        return v.value<QColor>().name(QColor::HexArgb);
    if (v.userType() == QMetaType::QFont)
        return v.value<QFont>().toString();
    return v.toString();
}

// Runs answer on the next modal dialog as soon as it is up (from within its own event loop).
void answerModal(std::function<void(QWidget *)> answer, int triesLeft = 10000)
{
    // The code that opens a modal dialog blocks until it closes, so the answer has to be queued
    // beforehand and is run by the dialog's own event loop. If no modal widget is up yet the
    // function queues itself again, counting down from 10000 tries and then giving up silently;
    // callers notice through a flag or title that stayed unset. Whatever answer captures by
    // reference must live until it has run.
    QTimer::singleShot(0, [answer, triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal)
            answer(modal);
        else if (triesLeft > 0)
            answerModal(answer, triesLeft - 1);
    });
}

// Names without parentheses, as attach() adds them. preferencesChanged is not in the list, so a
// log can stay empty although a preference did change.
const char *const LookSignals[] = {
    "bgColorComboBox_indexChanged_sig",
    "update_viewers_fileInfo_textItem_look_sig",
    "update_starColor_look_sig",
    "update_star_shadow_color_sig",
    "update_captionDetail_font_sig",
    "update_viewers_tiptionShadow_sig",
    "reIconSize_sig",
};

} // namespace

// Records the dialog's own signals by name, in emission order.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Compare the whole list to check order and to rule out extra signals; use count() when other
    // signals may be mixed in.
    QStringList names;

    // Attach after the dialog is built, and after any preparing changes, so that the log holds
    // just the signals of the step under test.
    void attach(PreferenceDlg &d)
    {
        for (const char *name : LookSignals) {
            // The leading "2" is the code the SIGNAL() macro puts before a signature, giving for
            // example "2reIconSize_sig()". The empty parentheses mean that signals listed in
            // LookSignals must be connectable without arguments.
            const QByteArray signature = QByteArray("2") + name + "()";
            // A string-based connect is resolved at run time, so a renamed signal would go
            // unnoticed by the compiler. The returned connection tests false in that case, and the
            // message names the signal.
            QVERIFY2(connect(&d, signature.constData(), this, SLOT(record())), name);
        }
    }
    int count(const QString &n) const { return names.count(n); }

private slots:
    // One slot serves every connected signal and finds the name from the sender's meta object.
    // sender() and senderSignalIndex() hold a result just while a slot runs because of a signal,
    // so calling this directly would dereference null.
    void record()
    {
        names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
    }
};

class TestPreferenceDlg : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    // Lies below the temporary folder and is handed to each dialog and to Preferences::load(). The
    // default thumbnail folder is expected at "/thumbnails" below it.
    QString configDir;
    // Dialogs get a pointer to this object, so it has to outlive them. It also carries the
    // thumbnail folder in use from one dialog to the next unless a test clears it.
    BrowsingContext browsing;

    // The dialog has no parent, so the returned pointer is its sole owner and the end of its scope
    // is the dialog's end. Tests use that to choose the moment at which the final write happens.
    std::unique_ptr<PreferenceDlg> make()
    {
        return std::make_unique<PreferenceDlg>(nullptr, configDir, &browsing);
    }

    // Reads the raw bytes, because QSettings objects on the same file share values in memory and
    // would show a change before it reached the disk. A file that cannot be opened gives an empty
    // array, so a contains() check on it fails.
    static QByteArray storeFileOnDisk()
    {
        QFile f(store().fileName());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // This just forms the path; the folder itself is not created here.
        configDir = tmp.path() + QStringLiteral("/Vemlarix");
    }

    // Qt Test runs this before each test function and again before each data row.
    // savedValuesAreTheDialogs() also calls it directly to empty the store halfway.
    void init()
    {
        QSettings s = store();
        s.clear();
        // The cleared state is written out before the file is removed. In the other order this
        // sync, or the destructor of s, would bring the file back and readingWritesNothing() would
        // find it.
        s.sync();
        QFile::remove(s.fileName());
        // Drops the folder that the previous dialog left in the shared context, so that the next
        // one has to take it from the store or from the default.
        browsing.setThumbFolder(QString());
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QVariant>("expected");
        for (const KeyRow &r : keyTable()) {
            QVariant def = r.def;
            // keyTable() is a free function and cannot see configDir, so the folder's default is
            // put in here. The path is already known, since initTestCase() runs before any data
            // function.
            if (QLatin1String(r.holder) == QLatin1String("lineEdit_thumbnail_folder"))
                def = configDir + QStringLiteral("/thumbnails");
            QTest::newRow(r.key) << QString::fromLatin1(r.key) << QString::fromLatin1(r.holder) << def;
        }
    }

    // With an empty store every value takes its default, and a normal end stores it.
    void defaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, holder);
        QFETCH(QVariant, expected);
        {
            // The inner block ends the dialog's life before the store is looked at; the keys are
            // expected there because of that end, not because of the building.
            auto d = make();
            const QVariant actual = holderValue(*d, holder);
            // Tells a misspelt holder name from a real value; an invalid QVariant would otherwise
            // compare equal to false, 0 or an empty text.
            QVERIFY2(actual.isValid(), qPrintable(holder));
            QVERIFY2(sameValue(actual, expected), qPrintable(show(actual) + " != " + show(expected)));
        }
        QSettings s = store();
        QVERIFY(s.contains(key));
        QVERIFY2(sameValue(s.value(key), expected), qPrintable(show(s.value(key))));
    }

    void storedKeysAreExactlyTheTable()
    {
        // Builds a dialog and destroys it at once, which stores a complete set of keys.
        make().reset();
        QStringList expected;
        for (const KeyRow &r : keyTable())
            expected << QString::fromLatin1(r.key);
        // Both lists are sorted because QSettings does not keep the order of the table. A key that
        // is added, dropped or renamed in the dialog but not in keyTable() shows up as a
        // difference.
        QStringList stored = store().allKeys();
        expected.sort();
        stored.sort();
        QCOMPARE(stored, expected);
    }

    void defaultLooks()
    {
        auto d = make();
        QCOMPARE(browsing.thumbFolder(), configDir + QStringLiteral("/thumbnails"));
        QCOMPARE(d->lineEdit_thumbnail_folder->text(), browsing.thumbFolder());
        // The label has two spaces before the family, two before the size and one after it; bold
        // and italic would follow that, as fontLabel_data() shows.
        QCOMPARE(d->label_fileInfo_text->text(), QStringLiteral("  Arial  8 "));
        QCOMPARE(d->label_captionDetail_font->text(), QStringLiteral("  Arial  12 "));
        // This is the entry at index 78, the default that keyTable() gives for the combo box.
        QCOMPARE(d->bgColorComboBox->currentText(), QStringLiteral("lightslategray"));
        QCOMPARE(d->bgColorComboBox->styleSheet(), QStringLiteral("background-color: lightslategray"));
        // The default star colour ff d7 00 written in decimal, with the slider's alpha of 255.
        QCOMPARE(d->pushButton_star_color->styleSheet(),
                 QStringLiteral("background: rgba(255, 215, 0, 255);"));
        QCOMPARE(d->pushButton_simpleText_color->styleSheet(),
                 QStringLiteral("background: rgba(255, 255, 255, 255);"));
        QCOMPARE(d->horizontalSlider_star_alpha->value(), 255);
        // isHidden() reports an explicit hide. isVisible() would be no use here, as the dialog is
        // not shown and every child would count as not visible.
        QVERIFY(d->pushButton_startFolder->isHidden());
        QVERIFY(d->lineEdit_startFolder->isHidden());
    }

    // Building the dialog only reads the store.
    void readingWritesNothing()
    {
        auto d = make();
        // The dialog has to be alive at this point, since its end would write the file.
        QVERIFY(!QFile::exists(store().fileName()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("checkHolder");
        QTest::addColumn<QVariant>("expected");
        // Most rows expect back the value they set, under the same holder. The values differ from
        // the defaults in keyTable(), so one that is lost on the way shows up as the default.
        auto row = [](const char *holder, const QVariant &v) {
            QTest::newRow(holder) << QString::fromLatin1(holder) << v << QString::fromLatin1(holder) << v;
        };
        row("bgColorComboBox", 140);
        row("comboBox_show_fileInfoText", 2);
        row("fileInfo_textItem_font", QFont(QStringLiteral("Courier"), 14, QFont::Bold, true));
        row("fileInfo_textItem_color", QColor(10, 20, 30));
        // The alpha of 128 checks that a colour is stored with its alpha and not just as red,
        // green and blue.
        row("fileInfo_textItem_dropShadow_color", QColor(1, 2, 3, 128));
        row("spinBox__simpleText_offset", 7);
        row("spinBox__simpleText_blurRadius", 11);
        row("star_color", QColor(200, 100, 50, 90));
        row("star_shadow_color", QColor(40, 50, 60, 33));
        row("spinBox_star_shadow_offset", 4);
        row("spinBox_star_shadow_blurRadius", 13);
        row("captionDetail_font", QFont(QStringLiteral("Courier"), 20, QFont::Normal, true));
        row("caption_shadow_color", QColor(70, 80, 90));
        row("spinBox_caption_shadow_offset", 6);
        row("spinBox_caption_shadow_blurRadius", 15);
        row("checkBox_start_with_last", false);
        row("lineEdit_startFolder", QStringLiteral("/some/where"));
        row("checkBox_antialiasing", false);
        row("checkBox_autoRotate", true);
        row("checkBox_restore_last_seen", false);
        row("checkBox_show_gif_animation", true);
        row("checkBox_exitFullScreen_by_ESC", false);
        row("checkBox_moveToTrash", false);
        row("checkBox_confirm_delete", false);
        row("checkBox_saveShowInfo", false);
        row("checkBox_save_folder_history", false);
        row("checkBox_backupImageInfo", false);
        row("spinBox_zoomFactor", 250);
        row("spinBox_zoomMax", 9000);
        row("spinBox_zoomStep", 35);
        row("hSlider_interval", 42);
        row("radioButton_backward", true);
        row("radioButton_random", true);
        // An exclusive radio button that is checked cannot be unchecked by itself. The row
        // therefore checks "random" and expects "forward" to have gone off.
        QTest::newRow("radioButton_forward")
            << "radioButton_random" << QVariant(true) << "radioButton_forward" << QVariant(false);
        row("checkBox_loop", false);
        row("checkBox_transitionEffect", false);
        row("groupBox_backgroundMusic", true);
        // This folder does not exist yet, so the row also covers a path that has to be created
        // when it is accepted.
        row("lineEdit_thumbnail_folder", tmp.path() + QStringLiteral("/elsewhere/thumbs"));
        row("spinBox_folderSize", 64);
        row("spinBox_thumb_width", 150);
        row("spinBox_thumb_height", 120);
        row("spinBox_thumb_spacing", 3);
        row("spinBox_thumb_text_height", 30);
        row("chekBox_smooth_thumbnail", true);
    }

    void roundTrip()
    {
        QFETCH(QString, holder);
        QFETCH(QVariant, value);
        QFETCH(QString, checkHolder);
        QFETCH(QVariant, expected);
        {
            auto d = make();
            setHolder(*d, holder, value);
            // A widget clamps a value outside its range, so a row has to stay within the limits in
            // ranges_data(): 9000 for the zoom maximum is below 20000, and 35 for the zoom step is
            // below 40.
            QVERIFY2(sameValue(holderValue(*d, checkHolder), expected), "value not taken");
        }
        // Without this the second dialog could find the folder in the shared context and the test
        // would not prove that it came from the store.
        browsing.setThumbFolder(QString());
        auto d = make();
        const QVariant back = holderValue(*d, checkHolder);
        QVERIFY2(sameValue(back, expected), qPrintable(show(back) + " != " + show(expected)));
        if (holder == QLatin1String("lineEdit_thumbnail_folder"))
            QCOMPARE(browsing.thumbFolder(), value.toString());
        // Both star colours keep sharing the slider's alpha after a read.
        QCOMPARE(d->star_color.alpha(), d->horizontalSlider_star_alpha->value());
        // This runs for every row, so it also shows that changing an unrelated value leaves the
        // slider and the star colours in step.
        QCOMPARE(d->star_shadow_color.alpha(), d->horizontalSlider_star_alpha->value());
    }

    // What is set in the dialog is what the program reads, at once, and a new dialog reads the
    // same from the store.
    void preferencesFollowTheWidgets_data() { roundTrip_data(); }

    void preferencesFollowTheWidgets()
    {
        QFETCH(QString, holder);
        QFETCH(QVariant, value);
        QFETCH(QString, checkHolder);
        QFETCH(QVariant, expected);
        // Kept outside the block so that it can still be compared when the first dialog is gone.
        Preferences set;
        {
            auto d = make();
            // The spy starts after the dialog is built, so it does not see announcements made
            // while building.
            QSignalSpy changed(d.get(), &PreferenceDlg::preferencesChanged);
            setHolder(*d, holder, value);
            // A font or colour member set straight, not through its chooser (see colourChoice and
            // fontChoice), is taken when the dialog writes.
            const bool member = fontMember(*d, holder) || colorMember(*d, holder);
            // Writing is also what brings directly set members into preferences(), so it has to
            // come before the field is read below.
            if (member)
                QVERIFY(d->writeSettings());
            const QVariant field = fieldValue(d->preferences(), checkHolder);
            QVERIFY2(field.isValid(), qPrintable(checkHolder));
            QVERIFY2(sameValue(field, expected), qPrintable(show(field) + " != " + show(expected)));
            if (!member) {
                QVERIFY(!changed.isEmpty());
                // The signal carries the preferences as they were before the change, hence the
                // first argument of the first emission must differ from the present state.
                // changeIsAnnouncedOnce() shows it with numbers.
                const Preferences before = changed.first().first().value<Preferences>();
                QVERIFY(before != d->preferences());
            }
            set = d->preferences();
        }
        browsing.setThumbFolder(QString());
        // Loading without a dialog comes first, as it sees the store exactly as the first dialog
        // left it. The temporary dialog on the next line writes again when it ends.
        QVERIFY(Preferences::load(configDir) == set);
        QVERIFY(make()->preferences() == set);
    }

    // The values alone write the keys and values the dialog writes.
    void savedValuesAreTheDialogs()
    {
        QHash<QString, QVariant> written;
        Preferences p;
        {
            auto d = make();
            // One plain number, one choice out of three radio buttons and one slider that feeds
            // two colours: the cases where a field and its keys do not simply match one to one.
            d->spinBox_zoomMax->setValue(6000);
            d->radioButton_backward->setChecked(true);
            d->horizontalSlider_star_alpha->setValue(77);
            QVERIFY(d->writeSettings());
            p = d->preferences();
            QSettings s = store();
            for (const QString &key : s.allKeys())
                written.insert(key, s.value(key));
        }
        // Emptying has to wait until the block above has ended, because the dialog writes once
        // more when it goes and would fill the store again.
        init();
        QVERIFY(p.save());
        QSettings s = store();
        QStringList keys = s.allKeys(), expected = written.keys();
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        for (const QString &key : keys)
            QVERIFY2(sameValue(s.value(key), written.value(key)), qPrintable(key));
        // Checks two values directly as well, since the comparison above would also pass if both
        // ways of writing made the same mistake. The alpha of 77 was set on the slider and must
        // have reached the shadow colour.
        QCOMPARE(s.value(QStringLiteral("slideShow/radioButton_backward_SE")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("fontColor/star_shadow_color_SE")).value<QColor>().alpha(), 77);
    }

    void changeIsAnnouncedOnce()
    {
        auto d = make();
        QSignalSpy changed(d.get(), &PreferenceDlg::preferencesChanged);
        // Setting the value a spin box already has does not emit valueChanged, so nothing may be
        // announced.
        d->spinBox_zoomMax->setValue(d->spinBox_zoomMax->value());
        QCOMPARE(changed.count(), 0);
        d->spinBox_zoomMax->setValue(1234);
        QCOMPARE(changed.count(), 1);
        // The argument is the old state with the default 5000, while the dialog itself already
        // returns the new 1234.
        QCOMPARE(changed.first().first().value<Preferences>().viewer.zoomMax, 5000);
        QCOMPARE(d->preferences().viewer.zoomMax, 1234);
    }

    // The program sets values through the dialog: the widgets show them and the store keeps them.
    void applyShowsAndStores()
    {
        auto d = make();
        // Starts from a copy of the current values, so that the four fields below are the only
        // differences and the comparison after apply() covers all the others as unchanged.
        Preferences p = d->preferences();
        p.look.showFileInfoText = 2;
        p.look.bgColorIndex = 140;
        p.slideShow.order = SlideShowPrefs::Random;
        p.thumbnail.width = 222;
        SignalLog log;
        log.attach(*d);
        d->apply(p);
        QVERIFY(d->preferences() == p);
        QCOMPARE(d->comboBox_show_fileInfoText->currentIndex(), 2);
        QCOMPARE(d->bgColorComboBox->currentText(), QStringLiteral("transparent"));
        QVERIFY(d->radioButton_random->isChecked());
        QCOMPARE(d->spinBox_thumb_width->value(), 222);
        // Each of the two signals has to come exactly once, though other look signals may be in
        // the log too.
        QCOMPARE(log.count(QStringLiteral("bgColorComboBox_indexChanged_sig")), 1);
        QCOMPARE(log.count(QStringLiteral("reIconSize_sig")), 1);
        // Loaded while the dialog is still alive, so it was apply() that stored the values and not
        // the dialog's end.
        QVERIFY(Preferences::load(configDir) == p);
    }

    // A change reaches the file at once, so that a crash before the normal end loses nothing.
    void changesAreWrittenAtOnce()
    {
        auto d = make();
        d->spinBox_zoomMax->setValue(777);
        // In the file the group is a section header, so the line holds the key without its
        // "options/" prefix.
        QVERIFY(storeFileOnDisk().contains("spinBox_zoomMax_SE=777"));
        // The default is off, so a single click turns it on.
        d->checkBox_autoRotate->click();
        QVERIFY(storeFileOnDisk().contains("checkBox_autoRotate_SE=true"));
        d->horizontalSlider_star_alpha->setValue(99);
        // A colour is not written as readable text in the file, so it is read back through
        // QSettings and not searched for in the bytes.
        QCOMPARE(store().value(QStringLiteral("fontColor/star_color_SE")).value<QColor>().alpha(), 99);
        const QString folder = tmp.path() + QStringLiteral("/atonce");
        QVERIFY(d->accept_thumb_dir(folder));
        QVERIFY(storeFileOnDisk().contains(folder.toUtf8()));
    }

    void closingWrites()
    {
        auto d = make();
        d->show();
        // The window has to be on screen first, otherwise the isVisible() check after the click
        // would prove nothing.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Set without a signal, so closing is what brings this value to the store. The check below
        // runs before the dialog is destroyed and so tells the two apart.
        d->fileInfo_textItem_color = QColor(12, 34, 56);
        d->pushButton_close->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(store().value(QStringLiteral("fontColor/fileInfo_textItem_color_SE")).value<QColor>(),
                 QColor(12, 34, 56));
    }

    void storedValuesOutOfShape_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QVariant>("expected");
        // Text that is no number converts to 0, which the spin box raises to its minimum of 20.
        // The result is thus 20 and not the default of 100.
        QTest::newRow("not a number, raised to minimum")
            << "thumbnail/spinBox_thumb_width_SE" << QVariant(QStringLiteral("abc")) << "spinBox_thumb_width"
            << QVariant(20);
        QTest::newRow("above range") << "options/spinBox_zoomMax_SE" << QVariant(99999) << "spinBox_zoomMax"
                                     << QVariant(20000);
        // An index beyond the list leaves the combo box without a selection, which Qt reports as
        // -1.
        QTest::newRow("index outside list")
            << "fontColor/bgColorComboBox_SE" << QVariant(999) << "bgColorComboBox" << QVariant(-1);
        QTest::newRow("colour from its name")
            << "fontColor/caption_shadow_color_SE" << QVariant(QStringLiteral("#ff0000"))
            << "caption_shadow_color" << QVariant(QColor(Qt::red));
        // The slider starts at 1, so a stored alpha of 0 comes back as 1 because the star colours
        // take their alpha from the slider.
        QTest::newRow("star alpha below slider range")
            << "fontColor/star_color_SE" << QVariant(QColor(1, 2, 3, 0)) << "star_color"
            << QVariant(QColor(1, 2, 3, 1));
    }

    void storedValuesOutOfShape()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, holder);
        QFETCH(QVariant, expected);
        // The value has to be in the store before the dialog is built, as that is when it is read.
        store().setValue(key, stored);
        auto d = make();
        const QVariant actual = holderValue(*d, holder);
        QVERIFY2(sameValue(actual, expected), qPrintable(show(actual)));
    }

    void unreadableColourPaintsOpaqueBlack()
    {
        store().setValue(QStringLiteral("fontColor/fileInfo_textItem_dropShadow_color_SE"),
                         QStringLiteral("no colour"));
        auto d = make();
        // Text that names no colour gives an invalid QColor, not the default. Its components are
        // 0, 0, 0 with alpha 255, which is the style expected below.
        QVERIFY(!d->fileInfo_textItem_dropShadow_color.isValid());
        QCOMPARE(d->pushButton_simpleText_dropShadow_color->styleSheet(),
                 QStringLiteral("background: rgba(0, 0, 0, 255);"));
    }

    // Each row pairs the object name of a page with the store group that holds the page's keys.
    void reset_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("group");
        QTest::newRow("Font/Color") << "tab_fontColor"
                                    << "fontColor";
        QTest::newRow("Options") << "tab_options"
                                 << "options";
        QTest::newRow("Slide Show") << "tab_slideShow"
                                    << "slideShow";
        QTest::newRow("Thumbnail") << "tab_thumbnail"
                                   << "thumbnail";
    }

    // Reset brings back the defaults of the page shown only; the other pages and the music keys stay.
    void reset()
    {
        QFETCH(QString, page);
        QFETCH(QString, group);
        // One changed setting: the store group it belongs to, the value given before the reset and
        // the default expected when its own page is reset.
        struct Change
        {
            const char *group;
            const char *holder;
            QVariant value;
            QVariant def;
        };
        // Every page has at least two changes, so that each run checks values that must go back
        // and values that must stay.
        const QVector<Change> changes = {
            {"fontColor", "spinBox_star_shadow_offset", 7, 1},
            {"fontColor", "star_color", QColor(1, 2, 3, 40), QColor(0xff, 0xd7, 0x00)},
            {"options", "checkBox_autoRotate", true, false},
            {"options", "spinBox_zoomStep", 33, 10},
            {"slideShow", "hSlider_interval", 42, 5},
            {"slideShow", "radioButton_random", true, false},
            {"thumbnail", "spinBox_thumb_width", 150, 100},
            {"thumbnail", "lineEdit_thumbnail_folder", tmp.path() + QStringLiteral("/resetme"),
             configDir + QStringLiteral("/thumbnails")},
        };
        // This key lies outside the four groups and stands for settings that no page reset may
        // remove.
        store().setValue(QStringLiteral("volume_mp3s_SE"), 30);
        auto d = make();
        for (const Change &c : changes)
            setHolder(*d, QString::fromLatin1(c.holder), c.value);

        // The page in front decides what the button resets, so it has to be chosen before the
        // click.
        d->tabWidget_preference->setCurrentWidget(d->findChild<QWidget *>(page));
        // Attached after the changes above, which emit signals of their own, so that the log holds
        // just what the reset causes.
        SignalLog log;
        log.attach(*d);
        d->pushButton_reset->click();

        for (const Change &c : changes) {
            const bool resetHere = group == QLatin1String(c.group);
            const QVariant actual = holderValue(*d, QString::fromLatin1(c.holder));
            QVERIFY2(sameValue(actual, resetHere ? c.def : c.value), c.holder);
        }
        QSettings s = store();
        for (const QString &g : {QStringLiteral("fontColor"), QStringLiteral("options"),
                                 QStringLiteral("slideShow"), QStringLiteral("thumbnail")}) {
            s.beginGroup(g);
            // The group that was reset must have no keys left, which shows that reset removes them
            // instead of writing defaults. The other three must still have the keys written by the
            // changes above.
            QCOMPARE(s.childKeys().isEmpty(), g == group);
            // Without this the next beginGroup() would nest and look under "fontColor/options".
            s.endGroup();
        }
        QCOMPARE(s.value(QStringLiteral("volume_mp3s_SE")).toInt(), 30);

        // Restoring the widgets can emit signals of its own beforehand, so just the last four
        // names and their order are compared.
        if (group == QLatin1String("fontColor")) {
            const QStringList tail = {QStringLiteral("update_viewers_fileInfo_textItem_look_sig"),
                                      QStringLiteral("update_starColor_look_sig"),
                                      QStringLiteral("update_star_shadow_color_sig"),
                                      QStringLiteral("update_captionDetail_font_sig")};
            // Guards the subtraction below against a negative start when the log is too short.
            QVERIFY(log.names.size() >= tail.size());
            QCOMPARE(log.names.mid(log.names.size() - tail.size()), tail);
        }
        if (group == QLatin1String("thumbnail")) {
            QCOMPARE(browsing.thumbFolder(), configDir + QStringLiteral("/thumbnails"));
            // Resetting this page must cause this one look signal and no other.
            QCOMPARE(log.names, QStringList{QStringLiteral("reIconSize_sig")});
        } else {
            QCOMPARE(log.count(QStringLiteral("reIconSize_sig")), 0);
        }
    }

    void resetOptionsHidesStartFolder()
    {
        // With this option off the dialog opens with the start folder controls shown, so the test
        // has something to hide again.
        store().setValue(QStringLiteral("options/checkBox_start_with_last_SE"), false);
        auto d = make();
        QVERIFY(!d->pushButton_startFolder->isHidden());
        d->tabWidget_preference->setCurrentWidget(d->tab_options);
        // Called directly and not through the button; it still works on the page that is in front.
        d->resetSettings();
        QVERIFY(d->checkBox_start_with_last->isChecked());
        QVERIFY(d->pushButton_startFolder->isHidden());
        QVERIFY(d->lineEdit_startFolder->isHidden());
    }

    void startWithLastTogglesStartFolder()
    {
        auto d = make();
        d->checkBox_start_with_last->click();
        QVERIFY(!d->pushButton_startFolder->isHidden());
        QVERIFY(!d->lineEdit_startFolder->isHidden());
        d->checkBox_start_with_last->click();
        QVERIFY(d->pushButton_startFolder->isHidden());
        QVERIFY(d->lineEdit_startFolder->isHidden());
    }

    void widgetSignals_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("signal");
        QTest::newRow("text offset") << "spinBox__simpleText_offset" << QVariant(3)
                                     << "update_viewers_fileInfo_textItem_look_sig";
        QTest::newRow("text blur") << "spinBox__simpleText_blurRadius" << QVariant(9)
                                   << "update_viewers_fileInfo_textItem_look_sig";
        // The slider changes both star colours, yet a single signal is expected, the one for the
        // star colour.
        QTest::newRow("star alpha") << "horizontalSlider_star_alpha" << QVariant(100)
                                    << "update_starColor_look_sig";
        QTest::newRow("star shadow offset")
            << "spinBox_star_shadow_offset" << QVariant(3) << "update_star_shadow_color_sig";
        QTest::newRow("star shadow blur")
            << "spinBox_star_shadow_blurRadius" << QVariant(9) << "update_star_shadow_color_sig";
        QTest::newRow("caption shadow offset")
            << "spinBox_caption_shadow_offset" << QVariant(3) << "update_viewers_tiptionShadow_sig";
        QTest::newRow("caption shadow blur")
            << "spinBox_caption_shadow_blurRadius" << QVariant(9) << "update_viewers_tiptionShadow_sig";
        QTest::newRow("background") << "bgColorComboBox" << QVariant(3) << "bgColorComboBox_indexChanged_sig";
        QTest::newRow("background transparent")
            << "bgColorComboBox" << QVariant(140) << "bgColorComboBox_indexChanged_sig";
        // An empty signal name stands for "none of the look signals".
        QTest::newRow("thumbnail width, wired by the main window")
            << "spinBox_thumb_width" << QVariant(150) << QString();
        QTest::newRow("plain option") << "checkBox_autoRotate" << QVariant(true) << QString();
    }

    void widgetSignals()
    {
        QFETCH(QString, holder);
        QFETCH(QVariant, value);
        QFETCH(QString, signal);
        auto d = make();
        SignalLog log;
        log.attach(*d);
        setHolder(*d, holder, value);
        // The whole log is compared, so a second emission or an extra signal fails as well.
        const QStringList expected = signal.isEmpty() ? QStringList() : QStringList{signal};
        QCOMPARE(log.names, expected);
    }

    void starAlphaReachesBothColours()
    {
        auto d = make();
        d->horizontalSlider_star_alpha->setValue(100);
        QCOMPARE(d->star_color.alpha(), 100);
        QCOMPARE(d->star_shadow_color.alpha(), 100);
        QCOMPARE(d->pushButton_star_color->styleSheet(),
                 QStringLiteral("background: rgba(255, 215, 0, 100);"));
        QCOMPARE(d->pushButton_star_shadow_color->styleSheet(),
                 QStringLiteral("background: rgba(0, 0, 0, 100);"));
    }

    void backgroundEntries()
    {
        auto d = make();
        QCOMPARE(d->bgColorComboBox->count(), QColor::colorNames().size());
        QCOMPARE(d->bgColorComboBox->itemText(140), QStringLiteral("transparent"));
        // Each entry is painted in the colour it names; entry 10 is taken as a sample.
        QCOMPARE(d->bgColorComboBox->itemData(10, Qt::BackgroundRole).value<QColor>(),
                 QColor(d->bgColorComboBox->itemText(10)));
        d->bgColorComboBox->setCurrentIndex(140);
        QCOMPARE(d->bgColorComboBox->styleSheet(), QStringLiteral("background-color: transparent"));
    }

    // The slots are called by name, so a renamed slot fails at run time in invokeMethod(). The
    // alpha column is what the colour should have afterwards.
    void colourChoice_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("alpha");
        QTest::newRow("text") << "set_for_fileInfo_textItem_color"
                              << "fileInfo_textItem_color"
                              << "pushButton_simpleText_color"
                              << "update_viewers_fileInfo_textItem_look_sig" << 255;
        QTest::newRow("text shadow") << "set_for_fileInfo_textItem_dropShadow_color"
                                     << "fileInfo_textItem_dropShadow_color"
                                     << "pushButton_simpleText_dropShadow_color"
                                     << "update_viewers_fileInfo_textItem_look_sig" << 255;
        // A new star colour takes the slider's alpha (set to 77 below), not the chooser's 255.
        QTest::newRow("star") << "starColor_buttonClicked"
                              << "star_color"
                              << "pushButton_star_color"
                              << "update_starColor_look_sig" << 77;
        QTest::newRow("star shadow") << "pushButton_star_shadow_color_clicked"
                                     << "star_shadow_color"
                                     << "pushButton_star_shadow_color"
                                     << "update_star_shadow_color_sig" << 77;
        QTest::newRow("caption shadow") << "pushButton_caption_shadow_color_clicked"
                                        << "caption_shadow_color"
                                        << "pushButton_caption_shadow_color"
                                        << "update_viewers_tiptionShadow_sig" << 255;
    }

    void colourChoice()
    {
        QFETCH(QString, slot);
        QFETCH(QString, member);
        QFETCH(QString, button);
        QFETCH(QString, signal);
        QFETCH(int, alpha);
        auto d = make();
        // Moved before the log is attached, because the slider itself emits
        // update_starColor_look_sig.
        d->horizontalSlider_star_alpha->setValue(77);
        SignalLog log;
        log.attach(*d);
        const QColor before = *colorMember(*d, member);

        // First round: cancelling the chooser must leave the colour alone and emit nothing. The
        // answer is queued before the slot is invoked, since the slot does not return until the
        // chooser is closed.
        answerModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
        QVERIFY(QMetaObject::invokeMethod(d.get(), qPrintable(slot)));
        QCOMPARE(*colorMember(*d, member), before);
        QVERIFY(log.names.isEmpty());

        bool answered = false;
        answerModal([&answered](QWidget *w) {
            auto *chooser = qobject_cast<QColorDialog *>(w);
            // Set from within the answer, so it stays false when no modal dialog came up or it was
            // not a colour chooser.
            answered = chooser;
            if (chooser) {
                chooser->setCurrentColor(QColor(10, 20, 30));
                chooser->accept();
            }
        });
        QVERIFY(QMetaObject::invokeMethod(d.get(), qPrintable(slot)));
        QVERIFY(answered);
        QCOMPARE(*colorMember(*d, member), QColor(10, 20, 30, alpha));
        QCOMPARE(log.names, QStringList{signal});
        QCOMPARE(d->findChild<QPushButton *>(button)->styleSheet(),
                 QStringLiteral("background: rgba(10, 20, 30, %1);").arg(alpha));
        // Written at once, without waiting for the dialog to close.
        const QString key = QStringLiteral("fontColor/") + member + QStringLiteral("_SE");
        QCOMPARE(store().value(key).value<QColor>(), QColor(10, 20, 30, alpha));
        // And read by the program at once.
        QCOMPARE(fieldValue(d->preferences(), member).value<QColor>(), QColor(10, 20, 30, alpha));
    }

    void fontChoice_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("signal");
        QTest::newRow("file info") << "set_for_fileInfo_textItem_font"
                                   << "fileInfo_textItem_font"
                                   << "label_fileInfo_text"
                                   << "update_viewers_fileInfo_textItem_look_sig";
        QTest::newRow("caption detail") << "pushButton_captionDetail_font_clicked"
                                        << "captionDetail_font"
                                        << "label_captionDetail_font"
                                        << "update_captionDetail_font_sig";
    }

    void fontChoice()
    {
        QFETCH(QString, slot);
        QFETCH(QString, member);
        QFETCH(QString, label);
        QFETCH(QString, signal);
        auto d = make();
        SignalLog log;
        log.attach(*d);
        QLabel *labelWidget = d->findChild<QLabel *>(label);
        const QString labelBefore = labelWidget->text();

        answerModal([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
        QVERIFY(QMetaObject::invokeMethod(d.get(), qPrintable(slot)));
        QCOMPARE(labelWidget->text(), labelBefore);
        QVERIFY(log.names.isEmpty());

        // Holds the font the chooser really settled on after setCurrentFont(), which may differ
        // from the one asked for. Comparing with this keeps the test independent of the fonts
        // installed.
        QFont picked;
        answerModal([&picked](QWidget *w) {
            if (auto *chooser = qobject_cast<QFontDialog *>(w)) {
                QFont f = chooser->currentFont();
                f.setPointSize(31);
                f.setWeight(QFont::Bold);
                chooser->setCurrentFont(f);
                picked = chooser->currentFont();
                chooser->accept();
            }
        });
        QVERIFY(QMetaObject::invokeMethod(d.get(), qPrintable(slot)));
        QCOMPARE(log.names, QStringList{signal});
        QCOMPARE(*fontMember(*d, member), picked);
        QCOMPARE(fieldValue(d->preferences(), member).value<QFont>(), picked);
        QCOMPARE(labelWidget->text(), PreferenceDlg::font_label_text(picked));
        // The size must appear between the spaces that font_label_text() puts around it.
        QVERIFY(labelWidget->text().contains(QStringLiteral("  31 ")));
        const QString key = QStringLiteral("fontColor/") + member + QStringLiteral("_SE");
        QCOMPARE(store().value(key).value<QFont>().pointSize(), picked.pointSize());
    }

    void fontLabel_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("expected");
        QFont boldItalic(QStringLiteral("Arial"), 12, QFont::Bold, true);
        // A plain font ends in a single space after the size; the styled ones get two spaces and
        // then the words.
        QTest::newRow("plain") << QFont(QStringLiteral("Arial"), 8) << "  Arial  8 ";
        QTest::newRow("bold italic") << boldItalic << "  Arial  12  Bold Italic";
        // This row and the next fix where bold begins: Medium does not count, DemiBold does.
        QTest::newRow("medium is not bold")
            << QFont(QStringLiteral("Arial"), 9, QFont::Medium) << "  Arial  9 ";
        QTest::newRow("demi-bold is bold")
            << QFont(QStringLiteral("Arial"), 9, QFont::DemiBold) << "  Arial  9  Bold";
        QFont oblique(QStringLiteral("Arial"));
        // A size of 10.6 is shown rounded to 11, and an oblique style is shown as Italic.
        oblique.setPointSizeF(10.6);
        oblique.setStyle(QFont::StyleOblique);
        QTest::newRow("oblique, rounded size") << oblique << "  Arial  11  Italic";
    }

    void fontLabel()
    {
        QFETCH(QFont, font);
        QFETCH(QString, expected);
        QCOMPARE(PreferenceDlg::font_label_text(font), expected);
    }

    void colourButtons()
    {
        auto d = make();
        // All three get alpha 100, but the expected styles differ: the text colour and the caption
        // shadow are painted with 255, and the drop shadow alone shows its 100.
        d->fileInfo_textItem_color = QColor(1, 2, 3, 100);
        d->fileInfo_textItem_dropShadow_color = QColor(4, 5, 6, 100);
        d->caption_shadow_color = QColor(7, 8, 9, 100);
        // Assigning a member does not repaint its button, so the update methods have to be called.
        d->update_fileInfo_textItem_color_button();
        d->update_fileInfo_textItem_dropShadow_color_button();
        d->update_caption_shadow_color_button();
        QCOMPARE(d->pushButton_simpleText_color->styleSheet(),
                 QStringLiteral("background: rgba(1, 2, 3, 255);"));
        QCOMPARE(d->pushButton_simpleText_dropShadow_color->styleSheet(),
                 QStringLiteral("background: rgba(4, 5, 6, 100);"));
        QCOMPARE(d->pushButton_caption_shadow_color->styleSheet(),
                 QStringLiteral("background: rgba(7, 8, 9, 255);"));
    }

    void thumbDirCheck_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<PreferenceDlg::ThumbDirCheck>("expected");
        const QString base = tmp.path() + QStringLiteral("/check");
        QDir().mkpath(base + QStringLiteral("/existing"));
        QDir().mkpath(base + QStringLiteral("/readonly"));
        // Owner may read and enter the folder but not write to it.
        QFile::setPermissions(base + QStringLiteral("/readonly"), QFile::ReadOwner | QFile::ExeOwner);
        QFile file(base + QStringLiteral("/file"));
        // An open failure leaves this data function early, before any row has been added.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::newRow("existing folder") << base + "/existing" << PreferenceDlg::ThumbDirOk;
        QTest::newRow("missing folder is made") << base + "/new/deeper" << PreferenceDlg::ThumbDirOk;
        QTest::newRow("a file") << base + "/file" << PreferenceDlg::ThumbDirNotFolder;
        // The parent is a plain file, so no folder can be made below it.
        QTest::newRow("below a file") << base + "/file/sub" << PreferenceDlg::ThumbDirNotCreatable;
        QTest::newRow("no write access") << base + "/readonly" << PreferenceDlg::ThumbDirNotWritable;
        // This folder refuses new files even to root, so unlike the row above it needs no skip.
        QTest::newRow("system folder") << "/proc" << PreferenceDlg::ThumbDirNotWritable;
        QTest::newRow("empty") << QString() << PreferenceDlg::ThumbDirNotFolder;
    }

    void thumbDirCheck()
    {
        QFETCH(QString, path);
        QFETCH(PreferenceDlg::ThumbDirCheck, expected);
        // Root may write whatever the permission bits say, so that row would wrongly count as
        // writable.
        if (path.endsWith(QLatin1String("/readonly")) && geteuid() == 0)
            QSKIP("permission bits do not bind root");
        QCOMPARE(PreferenceDlg::check_thumb_dir(path), expected);
        if (expected == PreferenceDlg::ThumbDirOk) {
            // For a missing path the check has to have created the folder, not just judged that it
            // could.
            QVERIFY(QFileInfo(path).isDir());
            // The folder must also be empty, hidden entries included, so a trial file made during
            // the check may not be left behind.
            QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }

    // A folder that cannot hold thumbnails is refused with a message; the folder in use stays.
    void refusedThumbDirKeepsFolder()
    {
        auto d = make();
        const QString before = browsing.thumbFolder();
        // A path below a plain file cannot be created, which is a refusal that does not depend on
        // user rights.
        QFile file(tmp.path() + QStringLiteral("/plainfile"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QString title;
        answerModal([&title](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                title = box->windowTitle();
                // The call below blocks until the message box is closed, so it has to be accepted
                // here. If no box appears the title stays empty and the comparison fails.
                box->accept();
            }
        });
        QVERIFY(!d->accept_thumb_dir(file.fileName() + QStringLiteral("/thumbs")));
        QCOMPARE(title, QStringLiteral("Failed"));
        QCOMPARE(browsing.thumbFolder(), before);
        QCOMPARE(d->lineEdit_thumbnail_folder->text(), before);
        // Checked while the dialog lives; its end would store the folder key as usual.
        QVERIFY(!store().contains(QStringLiteral("thumbnail/lineEdit_thumbnail_folder_SE")));
    }

    void formShape()
    {
        auto d = make();
        QCOMPARE(d->windowTitle(), QStringLiteral("Preference"));
        // The dialog opens on the options page, which is the second tab and not the first.
        QCOMPARE(d->tabWidget_preference->currentWidget(), d->tab_options);
        const QStringList pages = {QStringLiteral("Font/Color"), QStringLiteral("Options"),
                                   QStringLiteral("Slide Show"), QStringLiteral("Thumbnail")};
        for (int i = 0; i < pages.size(); ++i)
            QCOMPARE(d->tabWidget_preference->tabText(i), pages.at(i));
        QCOMPARE(d->comboBox_show_fileInfoText->itemText(0), QStringLiteral("Always"));
        QCOMPARE(d->comboBox_show_fileInfoText->itemText(2), QStringLiteral("Never"));
        QVERIFY(d->groupBox_caption_shadow->isHidden());
        QVERIFY(d->groupBox_backgroundMusic->isCheckable());
        // These children are looked up by object name, so renaming one in the form fails here and
        // not at compile time.
        QVERIFY(d->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_ad")));
        QVERIFY(d->findChild<QPushButton *>(QStringLiteral("pushButton_restore_lji")));
        QVERIFY(d->findChild<QPushButton *>(QStringLiteral("push_thumb_dir")));
        QCOMPARE(d->spinBox_folderSize->suffix(), QStringLiteral("  MB"));
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("zoom factor") << "spinBox_zoomFactor" << 20 << 900;
        QTest::newRow("zoom max") << "spinBox_zoomMax" << 100 << 20000;
        QTest::newRow("zoom step") << "spinBox_zoomStep" << 1 << 40;
        // The lower limit of 1 is what turns a stored alpha of 0 into 1 in
        // storedValuesOutOfShape_data().
        QTest::newRow("star alpha") << "horizontalSlider_star_alpha" << 1 << 255;
        QTest::newRow("interval slider") << "hSlider_interval" << 0 << 300;
        QTest::newRow("interval box") << "spinBox_interval" << 0 << 300;
        QTest::newRow("thumb width") << "spinBox_thumb_width" << 20 << 999;
        QTest::newRow("thumb height") << "spinBox_thumb_height" << 20 << 999;
        QTest::newRow("thumb text height") << "spinBox_thumb_text_height" << 10 << 99;
        QTest::newRow("folder size") << "spinBox_folderSize" << 0 << 99;
    }

    void ranges()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        auto d = make();
        QWidget *w = d->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // Spin boxes and sliders both have properties of this name, so reading them this way needs
        // no cast to either type.
        QCOMPARE(w->property("minimum").toInt(), minimum);
        QCOMPARE(w->property("maximum").toInt(), maximum);
    }

    void intervalMirror_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("box moves slider") << "spinBox_interval" << 60 << 60;
        QTest::newRow("slider moves box") << "hSlider_interval" << 60 << 60;
        // A value of 400 is cut to the upper limit of 300 in the changed widget, and the other has
        // to show the same 300.
        QTest::newRow("box clamps") << "spinBox_interval" << 400 << 300;
        QTest::newRow("slider clamps") << "hSlider_interval" << 400 << 300;
    }

    void intervalMirror()
    {
        QFETCH(QString, changed);
        QFETCH(int, value);
        QFETCH(int, expected);
        auto d = make();
        // Setting the property runs the widget's own setter, with its clamping and change signal,
        // for the box and the slider alike.
        d->findChild<QWidget *>(changed)->setProperty("value", value);
        QCOMPARE(d->hSlider_interval->value(), expected);
        QCOMPARE(d->spinBox_interval->value(), expected);
    }
};

// The generated meta-object code is included after this line because SignalLog and
// TestPreferenceDlg declare Q_OBJECT in a source file and not in a header; it needs their full
// definitions above it.
VEMLARIX_TEST_MAIN(TestPreferenceDlg)
#include "tst_preferencedlg.moc"
