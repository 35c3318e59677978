/*
 * Drives Save As from the main window, the animation player and the edit window, then checks the
 * files, records, thumbnails and messages that result. A test writes pictures into a fresh folder,
 * shows one with showPicture() and starts the save while a ModalAnswers object is alive, because
 * the dialogs block the call that opens them. Its handlers answer the dialogs in turn, and its
 * titles tell afterwards which ones came. fillAndSave() fills in the save dialog and presses Save;
 * clickText() answers the questions that follow. The Exif helpers write and read an Orientation
 * tag in a JPEG.
 */
#include "../metadata/exiffixtures.h"
#include "filemodes.h"
#include "gifwriter.h"
#include "windowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "edit/editwindow.h"
#include "metadata/exifinfo.h"
#include "metadata/exifsegment.h"
#include "prefs/movieplayer.h"
#include "saveas/saveasdialog.h"
#include "saveas/saveoptiondlg.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "store/thumbnailname.h"
#include "viewer/imageviewer.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<MainWindow> startWindow()
{
    auto w =
        windowtest::startCleanWindow({QStringLiteral("turva_SaveAsDlg"), QStringLiteral("turva_saveoption")});
    w->dock_tableView->hide();
    QCoreApplication::processEvents();
    return w;
}

using windowtest::selectRows;

// Exif data as the segment functions hand it: two NULs, a little-endian TIFF header and an IFD0
// with Orientation and one more tag.
QByteArray exifData(quint16 orientation)
{
    // The length is given because the literal holds NULs and would otherwise end at the first. The
    // TIFF header's offset 8 counts from "II", which puts the IFD0 at byte 10 of this array, right
    // where put16() goes on.
    QByteArray d("\0\0II\x2a\0\x08\0\0\0", 10);
    auto put16 = [&](quint16 v) { d.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)), put16(quint16(v >> 16)); };
    put16(2);
    put16(0x010f), put16(2), put32(4), d.append("Cam", 4);
    put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
    put32(0);
    return d;
}

bool addExif(const QString &path, quint16 orientation)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = exifData(orientation);
    // A JPEG segment's length counts its own two bytes and the four letters "Exif", neither of
    // which is in data. Here 40 bytes of data give 46, stored high byte first as 0x00 0x2e.
    const int stored = data.size() + 6;
    const char length[2] = {char(stored >> 8), char(stored & 0xff)};
    QByteArray out;
    if (!exifsegment::replace(f.readAll(), data, length, &out))
        return false;
    // An open QFile can't be opened again, so it is closed before the file is truncated and
    // rewritten.
    f.close();
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size();
}

// Gives -1 when the file can't be read or has no Exif block, 0 when the block has no such tag, and
// otherwise the tag's value.
int orientationOf(const QString &path)
{
    QFile f(path);
    QByteArray data;
    char length[2];
    if (!f.open(QIODevice::ReadOnly) || !exifsegment::find(f.readAll(), data, length))
        return -1;
    // Looks for tag 0x0112, type 3 and count 1 as little-endian bytes, so a big-endian block gives
    // 0. The value follows these eight bytes, low byte first: 06 00 reads as 6.
    const int at = data.indexOf(QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8));
    return at < 0 ? 0 : uchar(data.at(at + 8)) | (uchar(data.at(at + 9)) << 8);
}

// What the user does in the save-as dialog: type, name, maybe another folder, then Save.
ModalAnswers::Handler fillAndSave(const QString &type, const QString &name, const QString &folder = QString(),
                                  std::function<void(SaveAsDialog *)> more = nullptr)
{
    // Copies its arguments, since the handler runs after fillAndSave() has returned. An empty
    // type, name or folder leaves what the dialog proposes, so fillAndSave(QString(), QString())
    // saves over the shown file. The callback comes last, when the fields are filled: it can read
    // them or change them again before Save is clicked.
    return [=](QWidget *w) {
        auto *dlg = qobject_cast<SaveAsDialog *>(w);
        if (!dlg) {
            static_cast<QDialog *>(w)->reject();
            return;
        }
        if (!folder.isEmpty())
            dlg->open_dir(folder, false);
        if (!type.isEmpty())
            dlg->comboBox_type->setCurrentIndex(dlg->comboBox_type->findData(type));
        if (!name.isEmpty())
            dlg->lineEdit_fileName->setText(name);
        if (more)
            more(dlg);
        // Clicked from the event loop: the questions Save asks are answered by the same poller.
        QTimer::singleShot(0, dlg->pushButton_save, &QPushButton::click);
    };
}

// Clicks the first button whose text matches exactly, an ampersand for a shortcut included.
// Without such a button the dialog is rejected, so a changed wording shows up as a failed check
// rather than a dialog that stays open.
ModalAnswers::Handler clickText(const QString &text)
{
    return [text](QWidget *w) {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            if (b->text() == text) {
                b->click();
                return;
            }
        static_cast<QDialog *>(w)->reject();
    };
}

} // namespace

class TestMainWindowSave : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<MainWindow> w;
    QString dir;

    // Opens the folder afresh, so files written before the call are in the list, and gives back
    // what the viewer really shows. A name missing from the table gives an empty string, so one
    // comparison with the expected name checks both.
    QString showPicture(const QString &name)
    {
        windowfixture::openFolder(w, dir);
        QCoreApplication::processEvents();
        const int row = windowfixture::tableRow(w, name);
        if (row < 0)
            return QString();
        selectRows(w.get(), {row});
        return windowfixture::shownPicture(w);
    }

private slots:
    void init()
    {
        // The window goes before its folder is removed, and a new one starts once the folder is
        // empty, so no test meets the pictures of the one before. tmp itself lasts for the whole
        // run: what a test puts beside D stays unless that test removes it.
        w.reset();
        dir = tmp.path() + QStringLiteral("/D");
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        w = startWindow();
    }
    void cleanup() { w.reset(); }

    void actionOpensDialog()
    {
        const QString path = testsupport::writePicture(dir, QStringLiteral("a.png"), QSize(40, 30), "PNG");
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QCOMPARE(showPicture(QStringLiteral("a.png")), QStringLiteral("a.png"));
        QVERIFY(w->actionSave_as->isEnabled());
        QVERIFY(w->viewerContextMenu->actions().contains(w->actionSave_as));
        QString shownName;
        {
            ModalAnswers answers({[&](QWidget *m) {
                if (auto *dlg = qobject_cast<SaveAsDialog *>(m))
                    shownName = dlg->lineEdit_fileName->text();
                static_cast<QDialog *>(m)->reject();
            }});
            w->actionSave_as->trigger();
            QCOMPARE(answers.titles, QStringList{"Save As"});
        }
        QCOMPARE(shownName, QStringLiteral("a.png"));
        QVERIFY(w->saveAsDialog);
        QCOMPARE(w->saveAsDialog->fromMode, SaveAsDialog::FromMode::Viewer);
        // Cancel changes nothing.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"a.png"});
        // The tool bar's entry runs the same command.
        ModalAnswers again({ModalAnswers::reject()});
        w->actionTool_Save_As->trigger();
        QCOMPARE(again.titles, QStringList{"Save As"});
    }

    void overItselfTurned()
    {
        const QString path = testsupport::writePicture(dir, QStringLiteral("pic.jpg"), QSize(64, 48), "JPG");
        QVERIFY(addExif(path, 6));
        QCOMPARE(orientationOf(path), 6);
        QCOMPARE(showPicture(QStringLiteral("pic.jpg")), QStringLiteral("pic.jpg"));
        // The record is addressed by its row in the list, not by the table's row that
        // showPicture() selects. The turn by 90 makes the 64x48 picture come out as 48x64; hflip
        // is set to false, so that the save has that to put back too.
        const int row = windowfixture::listRow(w, QStringLiteral("pic.jpg"));
        (*w->list_jpginfo())[row].rotation = 90;
        (*w->list_jpginfo())[row].hflip = false;
        SaveAsDialog *dlg = w->get_saveAsDialog();
        QSignalSpy saved(dlg, &SaveAsDialog::savedSuccessfully);
        ModalAnswers answers({fillAndSave(QString(), QString()), clickText(QStringLiteral("Yes"))});
        w->saveAs();
        QCOMPARE(answers.titles, (QStringList{"Save As", "File Exists"}));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(QImageReader(path).size(), QSize(48, 64));
        // The pixels are now turned themselves, so a tag left at 6 would make a viewer turn them a
        // second time.
        QCOMPARE(orientationOf(path), 1);
        QVERIFY(QFile(path).open(QIODevice::ReadOnly));
        const JpgInfo &record = windowfixture::records(w).at(windowfixture::listRow(w, QStringLiteral("pic.jpg")));
        // Rotation 0 with both flags true is the untouched state, the same that
        // exifKeptWhenUntouched() sets by hand. The old turn left in the record would be applied
        // again to the turned file.
        QCOMPARE(record.rotation, qint16(0));
        QVERIFY(record.hflip && record.vflip);
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("pic.jpg"));
        const QString thumb = thumbnailFilePath(windowfixture::thumbnailFolder(w), dir, QStringLiteral("pic.jpg"));
        QVERIFY(QFileInfo::exists(thumb));
        const QSize t = QImage(thumb).size();
        QVERIFY2(t.height() > t.width(), qPrintable(QStringLiteral("%1x%2").arg(t.width()).arg(t.height())));
        // Nothing left beside the file.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"pic.jpg"});
    }

    // A frame of the animation player is saved as itself, even after the viewer's Save As set the
    // dialog to re-read the viewer's file.
    void animationFrameAfterViewerSave()
    {
        testsupport::writePicture(dir, QStringLiteral("cam.jpg"), QSize(32, 24), "JPG");
        QCOMPARE(showPicture(QStringLiteral("cam.jpg")), QStringLiteral("cam.jpg"));
        {
            ModalAnswers cancel({ModalAnswers::reject()});
            w->saveAs();
        }
        QCOMPARE(w->saveAsDialog->fromMode, SaveAsDialog::FromMode::Viewer);
        // At 20x10 it differs from the 32x24 of cam.jpg, so a save that re-read the viewer's file
        // would show. PNG is lossless, which lets the red be compared exactly.
        QImage frame(20, 10, QImage::Format_RGB32);
        frame.fill(Qt::red);
        JpgInfo info;
        info.filename = QStringLiteral("emptyImage.jpg");
        ModalAnswers answers({fillAndSave(QStringLiteral("png"), QStringLiteral("frame.png"), dir)});
        emit w->get_moviePlayer()->saveAs_signal(frame, info);
        QCOMPARE(answers.titles, QStringList{"Save As"});
        QCOMPARE(w->saveAsDialog->fromMode, SaveAsDialog::FromMode::AnimationFrame);
        const QImage saved(dir + QStringLiteral("/frame.png"));
        QCOMPARE(saved.size(), QSize(20, 10));
        QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::red));
    }

    // Save Current Frame of the animation player opens beside the animation with its name.
    void animationFrameProposedBesideTheAnimation()
    {
        QVERIFY(
            fixtures::writeFile(dir + QStringLiteral("/anim.gif"), gifwriter::counting(QSize(40, 30), 4)));
        QCOMPARE(showPicture(QStringLiteral("anim.gif")), QStringLiteral("anim.gif"));
        MoviePlayer *player = w->get_moviePlayer();
        player->load_movie(dir + QStringLiteral("/anim.gif"));
        QString folder, name;
        ModalAnswers answers({[&](QWidget *d) {
            auto *dlg = qobject_cast<SaveAsDialog *>(d);
            if (dlg) {
                folder = dlg->current_dn;
                name = dlg->lineEdit_fileName->text();
            }
            static_cast<QDialog *>(d)->reject();
        }});
        player->saveButton->click();
        QCOMPARE(answers.titles, QStringList{"Save As"});
        // Compared in canonical form, since the temporary folder may be reached through a symbolic
        // link and then has two spellings.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(dir).canonicalPath());
        QCOMPARE(name, QStringLiteral("anim.png"));
    }

    void exifKeptWhenUntouched()
    {
        const QString path = testsupport::writePicture(dir, QStringLiteral("cam.jpg"), QSize(32, 24), "JPG");
        QVERIFY(addExif(path, 6));
        QCOMPARE(showPicture(QStringLiteral("cam.jpg")), QStringLiteral("cam.jpg"));
        // This makes the record that of an untouched picture, although its tag says 6. The copy
        // then has to carry the block over as it is, Orientation 6 included, where
        // overItselfTurned() expects the tag set to 1.
        const int row = windowfixture::listRow(w, QStringLiteral("cam.jpg"));
        (*w->list_jpginfo())[row].rotation = 0;
        (*w->list_jpginfo())[row].hflip = true;
        (*w->list_jpginfo())[row].vflip = true;
        ModalAnswers answers({fillAndSave(QStringLiteral("jpg"), QStringLiteral("copy.jpg"))});
        w->saveAs();
        QCOMPARE(answers.titles, QStringList{"Save As"});
        QFile src(path), dst(dir + "/copy.jpg");
        QVERIFY(src.open(QIODevice::ReadOnly) && dst.open(QIODevice::ReadOnly));
        QByteArray a, b;
        char la[2], lb[2];
        QVERIFY(exifsegment::find(src.readAll(), a, la));
        QVERIFY(exifsegment::find(dst.readAll(), b, lb));
        QCOMPARE(b, a);
        // A new file is announced at its sorted row.
        const int newRow = windowfixture::listRow(w, QStringLiteral("copy.jpg"));
        QCOMPARE(newRow, windowfixture::listRow(w, QStringLiteral("cam.jpg")) + 1);
        QCOMPARE(w->tableView->model()->rowCount(), windowfixture::records(w).size());
        QCOMPARE(
            w->tableView->model()->index(windowfixture::tableRow(w, QStringLiteral("copy.jpg")), 0).data().toString(),
            QStringLiteral("copy.jpg"));
    }

    void pdfPage()
    {
        testsupport::writePicture(dir, QStringLiteral("wide.png"), QSize(960, 720), "PNG");
        QCOMPARE(showPicture(QStringLiteral("wide.png")), QStringLiteral("wide.png"));
        // The name has no suffix; the file is looked for as page.pdf, so Save has to add it.
        ModalAnswers answers({fillAndSave(QStringLiteral("pdf"), QStringLiteral("page"))});
        w->saveAs();
        QCOMPARE(answers.titles, QStringList{"Save As"});
        QFile pdf(dir + QStringLiteral("/page.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // Binary streams hold NULs: look at the page objects only.
        const int page = bytes.indexOf("/Type /Page\n");
        // The newline in the pattern keeps it from matching the /Pages tree node, and the second
        // search shows that there is exactly one page.
        QVERIFY(page > 0);
        QCOMPARE(bytes.indexOf("/Type /Page\n", page + 1), -1);
        const int at = bytes.indexOf("/MediaBox [", page);
        const QByteArray mediaBox = bytes.mid(at, bytes.indexOf(']', at) - at + 1);
        const auto m = QRegularExpression(QStringLiteral("^/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]$"))
                           .match(QString::fromLatin1(mediaBox));
        QVERIFY2(m.hasMatch(), mediaBox.constData());
        // The page is as large as the picture at 96 pixels to the inch, in points of 1/72 inch:
        // 960 * 72 / 96 = 720 and 720 * 72 / 96 = 540. Rounding takes up decimals in the box.
        QCOMPARE(qRound(m.captured(1).toDouble()), 720);
        QCOMPARE(qRound(m.captured(2).toDouble()), 540);
    }

    void anotherFolderAndDate()
    {
        const QString path = testsupport::writePicture(dir, QStringLiteral("src.jpg"), QSize(40, 30), "JPG");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2017, 3, 4), QTime(14, 25, 59)),
                                  QFileDevice::FileModificationTime));
        }
        const QString other = tmp.path() + QStringLiteral("/Other");
        QDir(other).removeRecursively();
        QDir().mkpath(other);
        // A thumbnail under the new file's name is planted first, as if another out.png had been
        // there. The save has to remove it, or the folder could show the wrong picture for the new
        // file.
        const QString stale = thumbnailFilePath(windowfixture::thumbnailFolder(w), other, QStringLiteral("out.png"));
        QDir().mkpath(windowfixture::thumbnailFolder(w));
        QVERIFY(testsupport::makePicture(QSize(10, 10)).save(stale, "PNG"));
        QCOMPARE(showPicture(QStringLiteral("src.jpg")), QStringLiteral("src.jpg"));
        ModalAnswers answers(
            {fillAndSave(QStringLiteral("png"), QStringLiteral("out.png"), other,
                         [](SaveAsDialog *d) { d->checkBox_keep_original_date->setChecked(true); })});
        w->saveAs();
        QCOMPARE(answers.titles, QStringList{"Save As"});
        QVERIFY(QFileInfo(other + "/out.png").isFile());
        QVERIFY(!QFileInfo::exists(stale));
        // The window was opened on D, so the new record is looked for in the list the manager
        // loads for the other folder.
        bool listed = false;
        for (const JpgInfo &r : w->lji_manager_ptr->load_list_jpginfo(other))
            listed = listed || r.filename == QLatin1String("out.png");
        QVERIFY(listed);
        // The kept date is good to the minute: 14:25:59 on the source becomes 14:25:00 on the
        // copy.
        QCOMPARE(QFileInfo(other + "/out.png").lastModified(),
                 QDateTime(QDate(2017, 3, 4), QTime(14, 25, 0)));
    }

    void failedWrite_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("target is a folder") << false;
        QTest::newRow("read-only folder") << true;
    }
    void failedWrite()
    {
        QFETCH(bool, readOnlyFolder);
        const QString path = testsupport::writePicture(dir, QStringLiteral("keep.png"), QSize(30, 20), "PNG");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2017, 3, 4), QTime(14, 25, 59)),
                                  QFileDevice::FileModificationTime));
        }
        // Both targets exist, so the overwrite question comes first in either case. The folder
        // blocked.png holds another folder, so it can be neither opened as a file nor removed with
        // a plain rmdir; in the other case keep.png is saved over itself in a folder that takes no
        // new or renamed entries.
        const QString target = readOnlyFolder ? path : dir + QStringLiteral("/blocked.png");
        if (!readOnlyFolder)
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        QCOMPARE(showPicture(QStringLiteral("keep.png")), QStringLiteral("keep.png"));
        QFile::Permissions perms = QFile::permissions(dir);
        // Root too: the modes bind it while this lives.
        testsupport::FileModesApply modes;
        if (readOnlyFolder) {
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
            // Without the modes in force the write could succeed and the checks below would not
            // fit, so the case is skipped. The folder's own modes are put back first, because
            // QSKIP leaves the function.
            if (!modes.active()) {
                QFile::setPermissions(dir, perms);
                QSKIP("running as root, and the system keeps root's override of file modes on");
            }
        }
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        SaveAsDialog *dlg = w->get_saveAsDialog();
        QSignalSpy saved(dlg, &SaveAsDialog::savedSuccessfully);
        ModalAnswers answers(
            {fillAndSave(QStringLiteral("png"), QFileInfo(target).fileName(), QString(),
                         [](SaveAsDialog *d) { d->checkBox_keep_original_date->setChecked(true); }),
             clickText(QStringLiteral("Yes")), ModalAnswers::accept()});
        w->saveAs();
        // Put back before the checks of the result, since a failed check returns at once and a
        // read-only folder couldn't be emptied by the next init().
        QFile::setPermissions(dir, perms);
        QCOMPARE(answers.titles, (QStringList{"Save As", "File Exists", "Failed"}));
        QVERIFY2(answers.texts.last().startsWith(path + QStringLiteral(" could not be saved to ") + target),
                 qPrintable(answers.texts.join("|")));
        if (readOnlyFolder)
            QVERIFY2(answers.texts.last().contains(QStringLiteral("Permission denied")),
                     qPrintable(answers.texts.last()));
        QCOMPARE(saved.count(), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The seconds matter: a kept date written by the save would read 14:25:00.
        QCOMPARE(QFileInfo(path).lastModified(), QDateTime(QDate(2017, 3, 4), QTime(14, 25, 59)));
        if (!readOnlyFolder)
            QVERIFY(QFileInfo(target + QStringLiteral("/inside")).isDir());
        // The folder blocked.png has its own row in the list and must not lose it through the
        // failed save; the read-only case has no such name, so no row may appear.
        QCOMPARE(windowfixture::listRow(w, QStringLiteral("blocked.png")) >= 0, !readOnlyFolder);
    }

    void previewFileIsSaved()
    {
        testsupport::writePicture(dir, QStringLiteral("pv.png"), QSize(50, 40), "PNG");
        QCOMPARE(showPicture(QStringLiteral("pv.png")), QStringLiteral("pv.png"));
        QByteArray previewBytes;
        // Options.. makes a preview in the chosen format; the save writes exactly those bytes.
        ModalAnswers answers(
            {fillAndSave(QStringLiteral("png"), QStringLiteral("pv2.png"), QString(), [&](SaveAsDialog *d) {
                // The options dialog is opened from within the outer answerer's handler and blocks
                // it, so it needs an answerer of its own, made before it opens. Rejecting it
                // closes the dialog but leaves the preview, which finish_preview() completes
                // before the file is read.
                ModalAnswers inner({[&](QWidget *o) { static_cast<QDialog *>(o)->reject(); }});
                d->openSaveOptionDlg();
                d->saveOptionDlg_ptr->finish_preview();
                QFile p(d->saveOptionDlg_ptr->dirfn_image1);
                if (p.open(QIODevice::ReadOnly))
                    previewBytes = p.readAll();
            })});
        w->saveAs();
        QVERIFY(!previewBytes.isEmpty());
        QFile out(dir + QStringLiteral("/pv2.png"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), previewBytes);
    }

    // A JPEG saved with its camera's Exif block and thumbnail, the options open: the preview's
    // bytes, and so the size they show, are the file's. A turned picture's copy drops the old
    // thumbnail and tells its own size; an untouched one keeps both.
    void previewCarriesTheExifBlock_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("untouched") << 0;
        QTest::newRow("turned") << 90;
    }
    void previewCarriesTheExifBlock()
    {
        QFETCH(int, rotation);
        const QByteArray thumbnail = fixtures::encodedJpeg(testsupport::makePicture(QSize(400, 300)), 100);
        // The size text counts whole kilobytes, so the thumbnail must be large: with more than 8
        // KB in it, a size counted without the thumbnail reads at least 8 too low.
        QVERIFY(thumbnail.size() > 8 * 1024);
        const QByteArray withExif = fixtures::cameraJpeg(testsupport::makePicture(QSize(64, 48)), thumbnail);
        QVERIFY(fixtures::writeFile(dir + QStringLiteral("/cam.jpg"), withExif));
        QCOMPARE(showPicture(QStringLiteral("cam.jpg")), QStringLiteral("cam.jpg"));
        windowfixture::changeRecord(w, QStringLiteral("cam.jpg")).rotation = qint16(rotation);
        QByteArray previewBytes;
        QString sizeText;
        ModalAnswers answers(
            {fillAndSave(QStringLiteral("jpg"), QStringLiteral("copy.jpg"), QString(), [&](SaveAsDialog *d) {
                SaveOptionDlg *o = d->saveOptionDlg_ptr;
                {
                    ModalAnswers inner({ModalAnswers::reject()});
                    d->openSaveOptionDlg();
                }
                o->finish_preview();
                previewBytes = fixtures::readFile(o->dirfn_image1);
                sizeText = o->label_right->text();
            })});
        w->saveAs();
        QCOMPARE(answers.titles, QStringList{"Save As"});
        const QByteArray out = fixtures::readFile(dir + QStringLiteral("/copy.jpg"));
        QVERIFY(!out.isEmpty());
        QCOMPARE(previewBytes, out);
        QVERIFY2(sizeText.contains(QStringLiteral("File Size: %1 KB").arg(out.size() / 1024)),
                 qPrintable(sizeText));
        ExifInfo info;
        QVERIFY(info.parse_file(dir + QStringLiteral("/copy.jpg")));
        QCOMPARE(info.make, QStringLiteral("Turvacam"));
        const QSize shown = QImageReader(dir + QStringLiteral("/copy.jpg")).size();
        QCOMPARE(QSize(int(info.image_width), int(info.image_height)), shown);
        // The thumbnail's bytes are looked for as they are, so an untouched copy has to carry it
        // without encoding it again; a turned copy that kept it would show the picture as it was
        // before the turn.
        QCOMPARE(out.contains(thumbnail), rotation == 0);
    }

    // A change made just before Save is in the written file, whether its encode still waits for
    // the timer or is running.
    void saveRightAfterChange_data()
    {
        QTest::addColumn<bool>("throughTimer");
        QTest::newRow("quality typed") << true;
        QTest::newRow("progressive clicked") << false;
    }
    void saveRightAfterChange()
    {
        QFETCH(bool, throughTimer);
        const QString path = testsupport::writePicture(dir, QStringLiteral("rc.png"), QSize(80, 60), "PNG");
        QCOMPARE(showPicture(QStringLiteral("rc.png")), QStringLiteral("rc.png"));
        QByteArray previewBytes;
        ModalAnswers answers(
            {fillAndSave(QStringLiteral("jpg"), QStringLiteral("rc.jpg"), QString(), [&](SaveAsDialog *d) {
                SaveOptionDlg *o = d->saveOptionDlg_ptr;
                {
                    ModalAnswers inner({ModalAnswers::reject()});
                    d->openSaveOptionDlg();
                }
                o->finish_preview();
                QFile p(o->dirfn_image1);
                if (p.open(QIODevice::ReadOnly))
                    previewBytes = p.readAll();
                // finish_preview() isn't called again after the change, and Save is clicked from
                // the event loop once this handler is done. The save itself has to notice that the
                // finished preview is out of date.
                if (throughTimer)
                    o->spinBox_quality->setValue(20);
                else
                    o->checkBox_progressiveScan->click();
            })});
        w->saveAs();
        QCOMPARE(answers.titles, QStringList{"Save As"});
        SaveOptionDlg *o = w->saveAsDialog->saveOptionDlg_ptr;
        QByteArray expected;
        {
            QBuffer buffer(&expected);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpg");
            o->apply_writer_options(writer, QStringLiteral("jpg"));
            // Converted to a format without alpha, as the pixels have to match those the save
            // encodes for the bytes to be equal.
            QVERIFY(writer.write(QImage(path).convertToFormat(QImage::Format_RGB32)));
        }
        QVERIFY(!previewBytes.isEmpty());
        // Guards the last comparison: if the change didn't alter the bytes, an outdated preview
        // would pass it.
        QVERIFY(expected != previewBytes);
        QFile out(dir + QStringLiteral("/rc.jpg"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), expected);
    }

    // The edit window keeps its own picture whatever the viewers do: a copy whose name sorts
    // before it leaves the viewer on the edited file, the next Save As proposes that file again,
    // and saving over it touches nothing else, neither with the Exif nor with the date of the
    // picture beside it.
    void editWindowSavesStayOnItsPicture()
    {
        // Both dates have zero seconds, as a kept date is written to the minute; other seconds
        // could not compare equal after the save.
        const QDateTime turnedDate(QDate(2017, 3, 4), QTime(14, 25, 0));
        const QDateTime ownDate(QDate(2019, 8, 9), QTime(10, 11, 0));
        // By name the pictures are alpha, b6, c, eff, so c.jpg is at 2 counted from zero. When
        // a0.png comes in front it moves to 3, and a row number kept from before points at b6.jpg,
        // which is why that one carries its own Orientation and date. All four differ in size, so
        // the size of a0.png tells which picture it was made from.
        testsupport::writePicture(dir, QStringLiteral("alpha.png"), QSize(40, 30), "PNG");
        const QString turned = testsupport::writePicture(dir, QStringLiteral("b6.jpg"), QSize(48, 36), "JPG");
        QVERIFY(addExif(turned, 6));
        const QString edited = testsupport::writePicture(dir, QStringLiteral("c.jpg"), QSize(64, 48), "JPG");
        testsupport::writePicture(dir, QStringLiteral("eff.png"), QSize(30, 20), "PNG");
        for (const auto &dated : {qMakePair(turned, turnedDate), qMakePair(edited, ownDate)}) {
            QFile f(dated.first);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(dated.second, QFileDevice::FileModificationTime));
        }
        QCOMPARE(showPicture(QStringLiteral("c.jpg")), QStringLiteral("c.jpg"));
        w->actionEdit_Window->trigger();
        QVERIFY(w->edit_window->isVisible());

        {
            ModalAnswers first({fillAndSave(QStringLiteral("png"), QStringLiteral("a0.png"))});
            w->edit_window->action_saveAs->trigger();
            QCOMPARE(first.titles, QStringList{"Save As"});
        }
        QCOMPARE(QImageReader(dir + QStringLiteral("/a0.png")).size(), QSize(64, 48));
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("c.jpg"));

        QHash<QString, QByteArray> before;
        for (const QString &name : QDir(dir).entryList(QDir::Files))
            if (name != QLatin1String("c.jpg"))
                before.insert(name, fixtures::readFile(dir + QLatin1Char('/') + name));
        QString proposed;
        ModalAnswers second({fillAndSave(QString(), QString(), QString(),
                                         [&](SaveAsDialog *d) { proposed = d->lineEdit_fileName->text(); }),
                             clickText(QStringLiteral("Yes"))});
        w->edit_window->action_saveAs->trigger();
        QCOMPARE(second.titles, (QStringList{"Save As", "File Exists"}));
        QCOMPARE(proposed, QStringLiteral("c.jpg"));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(fixtures::readFile(dir + QLatin1Char('/') + it.key()) == it.value(),
                     qPrintable(it.key()));
        QCOMPARE(QImageReader(edited).size(), QSize(64, 48));
        // c.jpg was never given a tag, so a 6 here would be taken from b6.jpg. No Exif block (-1)
        // and no tag (0) pass as well.
        QVERIFY(orientationOf(edited) != 6);
        QCOMPARE(QFileInfo(edited).lastModified(), ownDate);
        QCOMPARE(QFileInfo(turned).lastModified(), turnedDate);
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("c.jpg"));
        w->edit_window->modified_flag = false;
        w->edit_window->close();
    }

    void formatChangedAfterPreview()
    {
        testsupport::writePicture(dir, QStringLiteral("fc.png"), QSize(50, 40), "PNG");
        QCOMPARE(showPicture(QStringLiteral("fc.png")), QStringLiteral("fc.png"));
        // The preview is started as a PNG before the type changes to jpg, and the test doesn't
        // wait for it. Writing its bytes under the new name would give a PNG called fc.jpg, which
        // the reader would report as png.
        ModalAnswers answers({fillAndSave(QStringLiteral("png"), QString(), QString(), [&](SaveAsDialog *d) {
            ModalAnswers inner({ModalAnswers::reject()});
            d->openSaveOptionDlg();
            d->comboBox_type->setCurrentIndex(d->comboBox_type->findData(QStringLiteral("jpg")));
            d->lineEdit_fileName->setText(QStringLiteral("fc.jpg"));
        })});
        w->saveAs();
        QCOMPARE(QImageReader(dir + QStringLiteral("/fc.jpg")).format(), QByteArray("jpeg"));
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowSave)
#include "tst_mainwindow_save.moc"
