/*
 * Runs the convert dialog from start to finish on small pictures in a temporary folder and checks
 * what ends up on disk. A test usually writes JPEGs, sets the output folder, type and overwrite
 * mode, queues answers for the windows it expects, and calls run(), which lists the names and
 * converts them. It then compares file bytes, Exif data, stored records, thumbnails and window
 * titles. The answers must be queued before the run, because the dialog opens its questions from
 * inside convert().
 */
#include "testsupport.h"

#include "convertfixtures.h"
#include "hostilepictures.h"
#include "keyboard.h"
#include "layoutcheck.h"
#include "modalanswers.h"

#include "convert/convertdlg.h"
#include "convert/transformdlg.h"
#include "convert/transformtablewidget.h"
#include "metadata/exifsegment.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/ljifile.h"
#include "store/thumbnailname.h"
#include "widgets/buttons9widget.h"
#include "widgets/filetreewidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace convertfixtures;

namespace {

// A current folder "pics", an output folder "out" and a thumbnail folder in a private temporary
// folder, with the store a main window hands to the dialog.
struct Fixture
{
    QTemporaryDir tmp;
    // The paths depend on tmp, and the records and the manager on browsing, so the order of these
    // declarations matters.
    QString root = tmp.path();
    QString pics = root + QStringLiteral("/pics");
    QString out = root + QStringLiteral("/out");
    QString thumbs = root + QStringLiteral("/thumbs");
    QStringList filters{QStringLiteral("*.jpg"), QStringLiteral("*.JPG"), QStringLiteral("*.png")};
    QSize thumbSize{100, 70};
    BrowsingContext browsing;
    QList<JpgInfo> &list = *browsing.records();
    Lji_manager lji{&browsing};
    // Last member, hence the first to be destroyed: the dialog holds pointers to the manager and
    // the context above.
    std::unique_ptr<ConvertDlg> dlg;

    Fixture()
    {
        // A run closes the dialog, which stores its options: every test starts from the defaults.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_convert")).clear();
        QDir().mkpath(pics);
        QDir().mkpath(out);
        QDir().mkpath(thumbs);
        browsing.setFolder(pics);
        browsing.setThumbFolder(thumbs);
        browsing.setThumbBox(thumbSize);
        browsing.setNameFilters(filters);
        dlg = std::make_unique<ConvertDlg>(&lji, nullptr, &browsing);
    }

    QString path(const QString &relative) const { return pics + QLatin1Char('/') + relative; }

    // Writes a test picture below pics, making parent folders as needed, so "a/b/x.jpg" works.
    // With orientation 0 the file gets no Exif segment at all, which differs from orientation 1.
    // The result is the full path, or a null string when writing failed.
    QString jpeg(const QString &relative, const QSize &size = QSize(40, 30), int orientation = 0)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        const QByteArray data = orientation ? exifData(orientation) : QByteArray();
        return writeBytes(p, jpegWithExif(testsupport::makePicture(size), data)) ? p : QString();
    }

    void setOutput(const QString &folder)
    {
        // The box and set_out_dir() come first because they decide whether the field can be used
        // and may fill it with the current folder. The wanted text goes in last, so that it is
        // what the run reads.
        dlg->checkBox_outDir->setChecked(true);
        dlg->set_out_dir();
        dlg->lineEdit_outDir->setText(folder);
    }

    void setType(const QString &text)
    {
        const int i = dlg->fileTypeCombo->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        dlg->fileTypeCombo->setCurrentIndex(i);
    }

    // Lists the names (relative to pics) and runs the conversion.
    void run(const QStringList &names)
    {
        dlg->setItems(names);
        dlg->convert();
    }

    QString thumbOf(const QString &p) const
    {
        // The name of a thumbnail depends on the picture's folder as well as its file name, so
        // both are passed on.
        return thumbnailFilePath(thumbs, QFileInfo(p).absolutePath(), QFileInfo(p).fileName());
    }

    QStringList storedNames(const QString &folder) const
    {
        // Reads the record file that a conversion leaves in an output folder and returns its names
        // in stored order, so tests can check order as well as content.
        QList<JpgInfo> stored;
        ljifile::readFile(folder + QStringLiteral("/.showInfo.lji"), &stored, nullptr);
        QStringList names;
        for (const JpgInfo &e : stored)
            names << e.filename;
        return names;
    }
};

QDateTime localTime(int h, int m, int s)
{
    return QDateTime(QDate(2018, 5, 25), QTime(h, m, s), Qt::LocalTime);
}

void setTime(const QString &path, const QDateTime &when)
{
    QFile f(path);
    // Opened for writing because setFileTime() needs an open file; ReadWrite does not truncate, so
    // the picture stays as it is.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Clicks the button with this text in the overwrite question.
ModalAnswers::Handler answer(const QString &text)
{
    return [text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A window that is not a message box gives an empty list here, and so falls through to
        // reject().
        for (QAbstractButton *b : box ? box->buttons() : QList<QAbstractButton *>())
            if (b->text() == text) {
                b->click();
                return;
            }
        // Reached when no button has this text. The window is dismissed all the same, so that a
        // modal loop cannot hang the test.
        static_cast<QDialog *>(w)->reject();
    };
}

// Makes a folder refuse new files while it lives: permission bits, or for root a read-only
// tmpfs mounted over it.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const QString &folder, const QString &fileName, const QByteArray &bytes) : folder(folder)
    {
        // Root may write regardless of permission bits, so chmod would prove nothing there and a
        // mount is used.
        if (::geteuid() == 0) {
            if (QProcess::execute(QStringLiteral("mount"),
                                  {"-t", "tmpfs", "-o", "size=4m", "tmpfs", folder}) != 0)
                return;
            // Set before the remaining steps, so that the destructor unmounts even if the remount
            // fails and ok stays false.
            mounted = true;
            // Has to come after the mount, which hides whatever the folder held, and before the
            // remount, after which no file can be written.
            writeBytes(folder + QLatin1Char('/') + fileName, bytes);
            ok = QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", folder}) == 0;
        } else {
            writeBytes(folder + QLatin1Char('/') + fileName, bytes);
            // Mode 0555 still lets the folder be listed and its files be read, but no file can be
            // created, renamed or removed in it.
            ok = ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {"-l", folder});
        else
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    // False when the folder could not be locked; the test has to look at it and skip.
    bool ok = false;

private:
    QString folder;
    bool mounted = false;
};

} // namespace

// Tests build their own Fixture, so folders, settings and dialog start fresh. Where a ModalAnswers
// is given handlers, they are used in the order in which windows come up, and its titles tell
// which windows those were.
class TestConvertDlg : public QObject
{
    Q_OBJECT

private slots:
    // The dialog can be read with every output type's options: nothing cut, nothing covered.
    void everyOutputTypeCanBeRead()
    {
        Fixture f;
        f.dlg->show();
        // Geometry is settled only once the window is shown, so the layout check has to wait for
        // this.
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        QStringList problems;
        for (int i = 0; i < f.dlg->fileTypeCombo->count(); ++i) {
            f.dlg->fileTypeCombo->setCurrentIndex(i);
            problems << layoutcheck::problemsOnEveryPage(f.dlg.get());
        }
        // A problem in a part that all types share would otherwise be listed again for each type.
        problems.removeDuplicates();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void opensOnJpg()
    {
        Fixture f;
        QCOMPARE(f.dlg->windowTitle(), QStringLiteral("Convert Image"));
        QCOMPARE(f.dlg->fileTypeCombo->currentText(), QStringLiteral("JPG image (*.jpg)"));
        QCOMPARE(f.dlg->outputType(), QStringLiteral("jpg"));
        QCOMPARE(f.dlg->comboBox_imageFormat->currentText(), QStringLiteral("RGB32"));
        QVERIFY(!f.dlg->groupBox_jpegOptions->isHidden());
        QVERIFY(f.dlg->groupBox_pngOptions->isHidden());
        // The PDF entry is expected at the very end of the list, after the image types.
        QCOMPARE(f.dlg->fileTypeCombo->itemText(f.dlg->fileTypeCombo->count() - 1),
                 QStringLiteral("PDF Portable Document Format (*.pdf)"));
        // findText() gives -1 for a missing entry, so this says that WBMP is not offered.
        QCOMPARE(f.dlg->fileTypeCombo->findText(QStringLiteral("WBMP image (*.wbmp)")), -1);
        QVERIFY(f.dlg->progressBar_convert->isHidden());
        QCOMPARE(f.dlg->comboBox_overwrite->currentText(), QStringLiteral("Ask before Overwrite"));
        QVERIFY(f.dlg->checkBox_optimized->isChecked());
        QVERIFY(f.dlg->pushButton_transforms->isEnabled());
        QCOMPARE(f.dlg->transformDialog->windowTitle(), QStringLiteral("Select Transforms to Perform"));
    }

    void typeShowsItsOptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<QString>("box");
        // The last column names the one options box that should be visible; an empty text means
        // that none of the JPEG, PNG and TIFF boxes is.
        QTest::newRow("pdf") << "PDF Portable Document Format (*.pdf)"
                             << "RGB32"
                             << "";
        QTest::newRow("png") << "PNG image (*.png)"
                             << "ARGB32"
                             << "png";
        QTest::newRow("bmp") << "BMP image (*.bmp)"
                             << "RGB32"
                             << "";
        QTest::newRow("tiff") << "TIFF image (*.tiff)"
                              << "RGB32"
                              << "tiff";
        QTest::newRow("jpeg") << "JPEG image (*.jpeg)"
                              << "RGB32"
                              << "jpeg";
    }
    void typeShowsItsOptions()
    {
        QFETCH(QString, text);
        QFETCH(QString, pixelFormat);
        QFETCH(QString, box);
        Fixture f;
        // The list of types depends on the image plugins installed, so a missing format skips the
        // row and does not fail it.
        if (f.dlg->fileTypeCombo->findText(text) < 0)
            QSKIP("the image writer here lacks this format");
        // Going through PNG first makes the other rows a real change of type. It also shows that
        // the PNG box and ARGB32 are taken back when the type moves on.
        f.setType(QStringLiteral("PNG image (*.png)"));
        f.setType(text);
        QCOMPARE(f.dlg->comboBox_imageFormat->currentText(), pixelFormat);
        QCOMPARE(!f.dlg->groupBox_jpegOptions->isHidden(), box == QLatin1String("jpeg"));
        QCOMPARE(!f.dlg->groupBox_pngOptions->isHidden(), box == QLatin1String("png"));
        QCOMPARE(!f.dlg->groupBox_tiffOptions->isHidden(), box == QLatin1String("tiff"));
        QVERIFY(f.dlg->groupBox_webpOptions->isHidden());
    }

    void returnInAFieldConvertsNothing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("written");
        QTest::newRow("jpg") << "jpg"
                             << "a.jpg";
        QTest::newRow("png") << "png"
                             << "a.png";
        QTest::newRow("webp") << "webp"
                              << "a.webp";
    }

    // Return confirms what was typed in a field; only the Conversion button converts.
    void returnInAFieldConvertsNothing()
    {
        QFETCH(QString, type);
        QFETCH(QString, written);
        Fixture f;
        // Looked up by the item's data, which is the bare suffix, not by the text the user sees.
        const int entry = f.dlg->fileTypeCombo->findData(type);
        if (entry < 0)
            QSKIP("the image writer here lacks this format");
        f.jpeg(QStringLiteral("a.jpg"));
        f.dlg->fileTypeCombo->setCurrentIndex(entry);
        f.dlg->setItems({QStringLiteral("a.jpg")});
        // Hidden files are listed too, so a record file written by an unwanted run would be
        // noticed.
        const QStringList sources = QDir(f.pics).entryList(QDir::Files | QDir::Hidden);
        ModalAnswers modals;
        f.dlg->show();
        // Key presses and focus need an active window; the test waits for that before it types.
        QApplication::setActiveWindow(f.dlg.get());
        QVERIFY(QTest::qWaitForWindowActive(f.dlg.get()));
        // A real click, where setOutput() sets the box and calls set_out_dir() itself. This way
        // the connection from the box to the field is tested too.
        QTest::mouseClick(f.dlg->checkBox_outDir, Qt::LeftButton);
        QVERIFY(f.dlg->lineEdit_outDir->isEnabled());
        f.dlg->lineEdit_outDir->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f.dlg->lineEdit_outDir);
        f.dlg->lineEdit_outDir->selectAll();
        QTest::keyClicks(f.dlg->lineEdit_outDir, f.out);
        // Returns an empty text as long as nothing has happened. It is handed to
        // returnInEachField() as the check, and looks for four signs of a conversion: a closed
        // dialog, a running state, new files and a window.
        auto problem = [&] {
            QStringList wrong;
            if (!f.dlg->isVisible())
                wrong << QStringLiteral("the dialog closed");
            if (f.dlg->isRunning())
                wrong << QStringLiteral("a run started");
            if (!QDir(f.out).entryList(QDir::Files | QDir::Hidden).isEmpty() ||
                QDir(f.pics).entryList(QDir::Files | QDir::Hidden) != sources)
                wrong << QStringLiteral("files were written");
            if (!modals.titles.isEmpty())
                wrong << QStringLiteral("a window came up: ") + modals.titles.join(QStringLiteral(", "));
            return wrong.join(QStringLiteral(", "));
        };
        const QStringList problems = testkeys::returnInEachField(f.dlg.get(), problem);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        QTest::mouseClick(f.dlg->pushButton_conversion, Qt::LeftButton);
        // The button does convert, and the dialog closes at the end of the run. Without this part
        // the test would also pass if nothing could start a conversion.
        QTRY_VERIFY(!f.dlg->isVisible());
        // Hidden files are left out here, so the record file in the output folder does not count.
        QCOMPARE(QDir(f.out).entryList(QDir::Files), QStringList{written});
    }

    void outputFolderFollowsItsBox()
    {
        Fixture f;
        QCOMPARE(f.dlg->lineEdit_outDir->text(), f.pics);
        QVERIFY(!f.dlg->lineEdit_outDir->isEnabled());
        QVERIFY(!f.dlg->pushButton_outDir->isEnabled());
        f.dlg->checkBox_outDir->setChecked(true);
        f.dlg->set_out_dir();
        QVERIFY(f.dlg->lineEdit_outDir->isEnabled());
        QVERIFY(f.dlg->pushButton_outDir->isEnabled());
        // Ticking the box unlocks the field but keeps the current folder in it as a starting
        // point.
        QCOMPARE(f.dlg->lineEdit_outDir->text(), f.pics);
        f.dlg->lineEdit_outDir->setText(f.out);
        f.dlg->checkBox_outDir->setChecked(false);
        f.dlg->set_out_dir();
        // Unticking drops the folder that was typed and shows the current one again.
        QCOMPARE(f.dlg->lineEdit_outDir->text(), f.pics);
    }

    void removeNeedsASelection()
    {
        Fixture f;
        f.jpeg(QStringLiteral("a.jpg"));
        f.jpeg(QStringLiteral("b.jpg"));
        f.dlg->setItems({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        f.dlg->fileTreeWidget->clearSelection();
        QVERIFY(!f.dlg->pushButton_remove->isEnabled());
        f.dlg->fileTreeWidget->topLevelItem(0)->setSelected(true);
        QVERIFY(f.dlg->pushButton_remove->isEnabled());
        f.dlg->remove();
        // The tree gives back full paths although the items were set relative to the current
        // folder.
        QCOMPARE(f.dlg->fileTreeWidget->get_list_dirfn(), QStringList{f.path(QStringLiteral("b.jpg"))});
        QVERIFY(!f.dlg->pushButton_remove->isEnabled());
    }

    void qualityIsShared()
    {
        Fixture f;
        // Two sliders and a spin box show one quality. A change is made from the WebP slider and
        // then from the spin box, and the others have to follow both times.
        f.dlg->slider_webpQuality->setValue(42);
        QCOMPARE(f.dlg->spinBox_quality->value(), 42);
        QCOMPARE(f.dlg->slider_quality->value(), 42);
        f.dlg->spinBox_quality->setValue(88);
        QCOMPARE(f.dlg->slider_webpQuality->value(), 88);
        QCOMPARE(f.dlg->writeOptions().quality, 88);
    }

    void outputNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("inOutput");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("written");
        // The base name ends at the first dot, so "holiday.2018.jpg" becomes "holiday.png" and the
        // middle part is dropped.
        QTest::newRow("two dots") << "holiday.2018.jpg"
                                  << "PNG image (*.png)" << QStringList{} << 0 << "holiday.png";
        // A number already at the end is replaced, not extended: with "img_12.png" taken, the next
        // try is "img_1.png" and not "img_12_1.png".
        QTest::newRow("number replaced")
            << "img_12.jpg"
            << "PNG image (*.png)" << QStringList{"img_12.png"} << 0 << "img_1.png";
        QTest::newRow("photo_3") << "photo_3.jpg"
                                 << "JPG image (*.jpg)" << QStringList{"photo_3.jpg"} << 0 << "photo_1.jpg";
        // Mode 1 is "Overwrite All", yet a file of that name in another folder is kept and the
        // output becomes "a_1.jpg".
        QTest::newRow("overwrite all elsewhere")
            << "a.jpg"
            << "JPG image (*.jpg)" << QStringList{"a.jpg"} << 1 << "a_1.jpg";
        // Numbers count up until a name is free: "b.jpg" and "b_1.jpg" are taken, so "b_2.jpg" is
        // used.
        QTest::newRow("rename all") << "b.jpg"
                                    << "JPG image (*.jpg)" << QStringList{"b.jpg", "b_1.jpg"} << 2
                                    << "b_2.jpg";
    }
    void outputNames()
    {
        QFETCH(QString, source);
        QFETCH(QString, type);
        QFETCH(QStringList, inOutput);
        QFETCH(int, mode);
        QFETCH(QString, written);
        Fixture f;
        f.jpeg(source);
        QMap<QString, QByteArray> before;
        for (const QString &name : inOutput) {
            // The files in the way hold plain text, so any replacement by a picture shows as a
            // change of bytes.
            writeBytes(f.out + QLatin1Char('/') + name, "old " + name.toUtf8());
            before.insert(name, "old " + name.toUtf8());
        }
        f.setOutput(f.out);
        f.setType(type);
        f.dlg->comboBox_overwrite->setCurrentIndex(mode);
        ModalAnswers modals({ModalAnswers::accept()});
        f.run({source});
        // A numbered name is told in the run's summary; a plain one needs no word.
        const bool numbered = !inOutput.isEmpty();
        QCOMPARE(modals.titles, numbered ? QStringList{QStringLiteral("Conversion")} : QStringList());
        // canRead() looks at the content, so it tells a real picture from a file that merely has
        // the right name.
        QVERIFY(QImageReader(f.out + QLatin1Char('/') + written).canRead());
        // Whatever the mode, the files that were there first must be byte for byte the same.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(readBytes(f.out + QLatin1Char('/') + it.key()), it.value());
        QVERIFY(f.storedNames(f.out).contains(written));
        QVERIFY(QFileInfo::exists(f.path(source)));
    }

    // "Overwrite All" into a folder holding an earlier run's outputs: nothing there is replaced,
    // and the summary says how many went under a new name and why.
    void overwriteAllTellsTheNewNames()
    {
        Fixture f;
        f.jpeg(QStringLiteral("b01.jpg"));
        f.jpeg(QStringLiteral("b02.jpg"));
        for (const char *name : {"b01.jpg", "b02.jpg"})
            QVERIFY(writeBytes(f.out + QLatin1Char('/') + QLatin1String(name), QByteArray("earlier ") + name));
        f.setOutput(f.out);
        f.dlg->comboBox_overwrite->setCurrentIndex(1);
        QString detail;
        // The detailed text has to be copied before accept(), since the box may be gone once the
        // run returns.
        ModalAnswers modals({[&detail](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                detail = box->detailedText();
            static_cast<QDialog *>(w)->accept();
        }});
        f.run({QStringLiteral("b01.jpg"), QStringLiteral("b02.jpg")});
        QCOMPARE(readBytes(f.out + QStringLiteral("/b01.jpg")), QByteArray("earlier b01.jpg"));
        QCOMPARE(readBytes(f.out + QStringLiteral("/b02.jpg")), QByteArray("earlier b02.jpg"));
        QVERIFY(QImageReader(f.out + QStringLiteral("/b01_1.jpg")).canRead());
        QVERIFY(QImageReader(f.out + QStringLiteral("/b02_1.jpg")).canRead());
        QCOMPARE(modals.titles, QStringList{QStringLiteral("Conversion")});
        QCOMPARE(modals.texts.value(0),
                 QStringLiteral("2 written under a new name, because a file of the output's name was already "
                                "there. Only a picture converted in its own folder to its own type replaces "
                                "its file."));
        QVERIFY2(detail.contains(QStringLiteral("Written under a new name:")), qPrintable(detail));
        QVERIFY2(detail.contains(f.out + QStringLiteral("/b01_1.jpg")), qPrintable(detail));
        QVERIFY2(detail.contains(f.out + QStringLiteral("/b02_1.jpg")), qPrintable(detail));
    }

    // Not the same file, only an equal name text on a case-sensitive system: never overwritten.
    void otherCaseInPlaceGetsANumber()
    {
        Fixture f;
        f.jpeg(QStringLiteral("a.JPG"));
        // A different size from a.JPG, so the two pictures cannot have equal bytes by chance.
        const QString other = f.jpeg(QStringLiteral("a.jpg"), QSize(10, 10));
        const QByteArray otherBytes = readBytes(other);
        // The hardest mode for this case: even with "Overwrite All" in the current folder, a.JPG
        // must not land on a.jpg.
        f.dlg->comboBox_overwrite->setCurrentIndex(1);
        // Yes answers the question that this mode asks at the start in the current folder; the
        // second handler closes the summary.
        ModalAnswers modals({ModalAnswers::button(QMessageBox::Yes), ModalAnswers::accept()});
        f.run({QStringLiteral("a.JPG")});
        // The run's summary tells the new name.
        QCOMPARE(modals.titles.size(), 2);
        QCOMPARE(modals.titles.last(), QStringLiteral("Conversion"));
        QCOMPARE(readBytes(other), otherBytes);
        QVERIFY(QImageReader(f.path(QStringLiteral("a_1.jpg"))).canRead());
    }

    void inPlaceYesOverwritesAndKeepsExif()
    {
        Fixture f;
        const QString src = f.jpeg(QStringLiteral("a.jpg"), QSize(40, 30), 3);
        QByteArray exifBefore;
        char lengthBefore[2];
        QVERIFY(find_exif_app1(src, exifBefore, lengthBefore));
        // Stands in for a cached thumbnail of the old picture, which must be gone after the
        // overwrite.
        writeBytes(f.thumbOf(src), "thumb");
        const QByteArray before = readBytes(src);
        // A low quality makes the new file differ from the old one, so the comparison of bytes can
        // show that it was rewritten.
        f.dlg->spinBox_quality->setValue(30);
        ModalAnswers modals({answer(QStringLiteral("Yes"))});
        f.run({QStringLiteral("a.jpg")});
        QCOMPARE(modals.titles, QStringList{QStringLiteral("File Exists")});
        QCOMPARE(modals.texts.first(), QStringLiteral("Do you want to overwrite\n %1?").arg(src));
        const QByteArray after = readBytes(src);
        QVERIFY(after != before);
        QVERIFY(QImageReader(src).canRead());
        QByteArray exifAfter;
        char lengthAfter[2];
        QVERIFY(find_exif_app1(src, exifAfter, lengthAfter));
        // The file's turn (Orientation 3) is in the pixels now: the segment says upright, the
        // rest of it is as it was.
        QByteArray upright = exifBefore;
        // The expected segment is made from the old one by changing just the orientation.
        // Comparing the whole of it shows that the description text came through as well.
        QVERIFY(exifsegment::setOrientationNormal(upright));
        QCOMPARE(exifsegment::orientation(exifAfter), 1);
        QCOMPARE(exifAfter, upright);
        QVERIFY(!QFileInfo::exists(f.thumbOf(src)));
        QVERIFY(f.dlg->failed_files.isEmpty());
        // No temporary copy beside it.
        QCOMPARE(QDir(f.pics).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
    }

    // The question that can replace a picture keeps it unless the user says otherwise: "No" is its
    // default, and Return leaves the picture as it was.
    void overwriteQuestionKeepsByDefault()
    {
        Fixture f;
        const QString src = f.jpeg(QStringLiteral("a.jpg"));
        const QByteArray before = readBytes(src);
        // If the picture were rewritten after all, this quality would change its bytes and the
        // last check would catch it.
        f.dlg->spinBox_quality->setValue(20);
        QString defaultText;
        ModalAnswers modals({[&](QWidget *w) {
                                 auto *box = qobject_cast<QMessageBox *>(w);
                                 if (box && box->defaultButton())
                                     defaultText = box->defaultButton()->text();
                                 // Return goes to the box itself, which makes the default button
                                 // act as it would for a user.
                                 QTest::keyClick(w, Qt::Key_Return);
                             },
                             ModalAnswers::accept()});
        f.run({QStringLiteral("a.jpg")});
        QCOMPARE(modals.titles.value(0), QStringLiteral("File Exists"));
        QCOMPARE(defaultText, QStringLiteral("No"));
        QCOMPARE(readBytes(src), before);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("changed"); // of the three pictures
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("extra"); // new files
        // One question settles all three pictures. Closing the question, by contrast, answers for
        // one picture only, so the last row expects three questions.
        QTest::newRow("No to All") << "No to All" << 0 << 1 << QStringList{};
        QTest::newRow("Yes to All") << "Yes to All" << 3 << 1 << QStringList{};
        QTest::newRow("Rename All") << "Rename All" << 0 << 1
                                    << QStringList{"p1_1.jpg", "p2_1.jpg", "p3_1.jpg"};
        QTest::newRow("closed without an answer") << "" << 0 << 3 << QStringList{};
    }
    void answers()
    {
        QFETCH(QString, first);
        QFETCH(int, changed);
        QFETCH(int, questions);
        QFETCH(QStringList, extra);
        Fixture f;
        QStringList names;
        QMap<QString, QByteArray> before;
        for (const QString &n :
             {QStringLiteral("p1.jpg"), QStringLiteral("p2.jpg"), QStringLiteral("p3.jpg")}) {
            before.insert(n, readBytes(f.jpeg(n)));
            names << n;
        }
        // Makes a rewritten picture differ from its source, which is how changed files are counted
        // below.
        f.dlg->spinBox_quality->setValue(20);
        QList<ModalAnswers::Handler> handlers;
        for (int i = 0; i < questions; ++i)
            handlers << (first.isEmpty() ? ModalAnswers::reject() : answer(first));
        // Pictures neither changed nor renamed were skipped. For "No to All" that is 3 - 0 - 0 =
        // 3, for "Rename All" 3 - 0 - 3 = 0.
        const int skipped = 3 - changed - extra.size();
        QStringList titles;
        for (int i = 0; i < questions; ++i)
            titles << QStringLiteral("File Exists");
        // Skipped and renamed pictures are listed at the end.
        if (skipped > 0 || !extra.isEmpty()) {
            handlers << ModalAnswers::accept();
            titles << QStringLiteral("Conversion");
        }
        ModalAnswers modals(handlers);
        f.run(names);
        // "Yes to All" expects one title, as nothing was skipped or renamed; "closed without an
        // answer" expects three questions and the summary.
        QCOMPARE(modals.titles, titles);
        QCOMPARE(modals.unexpected, 0);
        int n = 0;
        // Adds 1 for a picture whose bytes are no longer those read before the run.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            n += readBytes(f.path(it.key())) != it.value();
        QCOMPARE(n, changed);
        QStringList expected = names + extra;
        expected.sort();
        QCOMPARE(QDir(f.pics).entryList(QDir::Files), expected);
        QCOMPARE(f.dlg->skipped_files.size(), skipped);
    }

    void noToAllLastsOneRun()
    {
        Fixture f;
        f.jpeg(QStringLiteral("a.jpg"));
        {
            // Lives in its own block so that this set of answers is gone before the next one
            // starts.
            ModalAnswers modals({answer(QStringLiteral("No to All"))});
            f.run({QStringLiteral("a.jpg")});
        }
        // The mode is still SkipRest after the run, so the next convert() has to reset it or no
        // question would appear.
        QCOMPARE(f.dlg->overwrite_mode, ConvertDlg::SkipRest);
        ModalAnswers again({answer(QStringLiteral("No"))});
        // Runs again with the list the dialog already holds.
        f.dlg->convert();
        QCOMPARE(again.titles.value(0), QStringLiteral("File Exists"));
    }

    void failedWriteKeepsTheSource()
    {
        Fixture f;
        const QString folder = f.pics + QStringLiteral("/locked");
        QDir().mkpath(folder);
        const QByteArray bytes = jpegWithExif(testsupport::makePicture(QSize(30, 20)), exifData(1));
        // Writes the picture itself, because the folder may be covered by a mount. Declared after
        // f, it is destroyed first and unlocks the folder before the temporary tree is removed.
        ReadOnlyFolder lock(folder, QStringLiteral("a.jpg"), bytes);
        if (!lock.ok)
            QSKIP("cannot make a read-only folder here");
        const QString src = folder + QStringLiteral("/a.jpg");
        // Overwriting in place and deleting the original both put the source at risk. As the new
        // file cannot be written, neither may happen.
        f.dlg->comboBox_overwrite->setCurrentIndex(1);
        f.dlg->checkBox_delete_original->setChecked(true);
        ModalAnswers modals({ModalAnswers::button(QMessageBox::Yes), ModalAnswers::accept()});
        f.run({QStringLiteral("locked/a.jpg")});
        QCOMPARE(readBytes(src), bytes);
        QCOMPARE(f.dlg->failed_files, QStringList{src});
        QVERIFY(modals.titles.contains(QStringLiteral("Conversion")));
    }

    void unreadableSourceIsReported()
    {
        Fixture f;
        // Begins with the two bytes of a JPEG start marker, so the file looks like a JPEG at first
        // but cannot be decoded.
        writeBytes(f.path(QStringLiteral("bad.jpg")), "\xff\xd8 broken");
        f.jpeg(QStringLiteral("good.jpg"));
        f.setOutput(f.out);
        f.dlg->checkBox_keep_original_date->setChecked(true);
        ModalAnswers modals({ModalAnswers::accept()});
        f.run({QStringLiteral("bad.jpg"), QStringLiteral("good.jpg")});
        QCOMPARE(f.dlg->failed_files, QStringList{f.path(QStringLiteral("bad.jpg"))});
        QCOMPARE(modals.titles, QStringList{QStringLiteral("Conversion")});
        QCOMPARE(f.storedNames(f.out), QStringList{QStringLiteral("good.jpg")});
        // One entry for two sources: a picture that could not be read leaves no kept date behind.
        QCOMPARE(f.dlg->list_lastModified.size(), 1);
        QCOMPARE(QDir(f.out).entryList(QDir::Files), QStringList{QStringLiteral("good.jpg")});
    }

    // The run's summary gives each unreadable source its reason; the bomb is refused unread.
    void unreadableSourceTellsWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the 50000 x 50000 PNG
        QTest::addColumn<QString>("reason");
        QTest::newRow("PNG bomb") << "bomb.png" << QByteArray()
                                  << "Cannot read this picture: it is too large (50000 x 50000)";
        QTest::newRow("truncated JPEG") << "cut.jpg" << hostile::truncatedJpeg()
                                        << "Cannot read this picture: the file is damaged or not a picture";
    }
    void unreadableSourceTellsWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        Fixture f;
        const QString src = f.path(name);
        // An empty byte column selects the PNG that claims 50000 x 50000 pixels; otherwise the
        // row's own bytes are written.
        QVERIFY(bytes.isEmpty() ? hostile::writePngBomb(src) : writeBytes(src, bytes));
        f.setOutput(f.out);
        ModalAnswers modals({ModalAnswers::accept()});
        f.run({name});
        QCOMPARE(f.dlg->failed_files, QStringList{src});
        // QTEST compares with the column named "reason" of the current row, so it needs no QFETCH.
        QTEST(f.dlg->failure_reasons.value(src), "reason");
        QCOMPARE(modals.titles, QStringList{QStringLiteral("Conversion")});
        // A source that cannot be read must not leave an empty or partial output.
        QVERIFY(QDir(f.out).entryList(QDir::Files).isEmpty());
    }

    void outputFolders()
    {
        Fixture f;
        f.jpeg(QStringLiteral("a/b/x.jpg"));
        f.jpeg(QStringLiteral("top.jpg"));
        const QString outside = f.root + QStringLiteral("/pics2");
        QDir().mkpath(outside);
        writeBytes(outside + QStringLiteral("/far.jpg"),
                   jpegWithExif(testsupport::makePicture(QSize(8, 8)), {}));
        // This folder does not exist yet; the run has to create it along with the subfolders.
        f.setOutput(f.out + QStringLiteral("/new"));
        // One item is a folder and one a file. The folder is searched to its depth, and the path
        // below pics is repeated below the output folder: "a/b/x.jpg" becomes "new/a/b/x.jpg".
        f.dlg->fileTreeWidget->setItems({QStringLiteral("a"), QStringLiteral("top.jpg")});
        f.dlg->convert();
        QVERIFY(QFileInfo::exists(f.out + QStringLiteral("/new/a/b/x.jpg")));
        QVERIFY(QFileInfo::exists(f.out + QStringLiteral("/new/top.jpg")));
        // A folder beside the current one whose name starts alike counts as elsewhere.
        JpgInfo out;
        // Calls the single-file overload directly. "pics2" begins with the text "pics", so a plain
        // comparison of path beginnings would take it for a subfolder; the file has to come out as
        // "far.jpg".
        QVERIFY(f.dlg->convert(outside + QStringLiteral("/far.jpg"), QStringLiteral("%1/new").arg(f.out),
                               JpgInfo::newEntry("far.jpg", false), out));
        QCOMPARE(out.filename, QStringLiteral("far.jpg"));
    }

    void folderGroupsInListOrder()
    {
        Fixture f;
        f.jpeg(QStringLiteral("A/1.jpg"));
        f.jpeg(QStringLiteral("B/1.jpg"));
        f.jpeg(QStringLiteral("A/2.jpg"));
        f.setOutput(f.out);
        f.run({QStringLiteral("A/1.jpg"), QStringLiteral("B/1.jpg"), QStringLiteral("A/2.jpg")});
        // Neighbours in the list form a group, so folder A appears twice: A, B, A gives three
        // groups and not two.
        QCOMPARE(f.dlg->fileTreeWidget->get_list_dir_fns().size(), 3);
        // The second group of A must add to the records that the first one stored. If it started
        // anew, "1.jpg" would be missing.
        QCOMPARE(f.storedNames(f.out + QStringLiteral("/A")), (QStringList{"1.jpg", "2.jpg"}));
        QCOMPARE(f.storedNames(f.out + QStringLiteral("/B")), QStringList{"1.jpg"});
        QCOMPARE(f.dlg->progress, 3);
    }

    void recordTurnIsBurntIn()
    {
        Fixture f;
        // The file says Orientation 6, itself a quarter turn. The record's rotation of 90 is used
        // in its place, not on top: two quarter turns would give 40 x 20 and fail the size check
        // below.
        const QString src = f.jpeg(QStringLiteral("t.jpg"), QSize(40, 20), 6);
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("t.jpg"), false);
        record.rotation = 90;
        // False means mirrored here. The stored record ends with hflip and vflip both true, which
        // is the state without mirroring.
        record.hflip = false;
        record.rating = 3;
        f.list.append(record);
        f.setOutput(f.out);
        f.setType(QStringLiteral("PNG image (*.png)"));
        f.run({QStringLiteral("t.jpg")});
        const QImage png(f.out + QStringLiteral("/t.png"));
        QCOMPARE(png.size(), QSize(20, 40));
        // Expected: the source turned clockwise, then mirrored left to right, which is a transpose.
        const QImage source = QImage(src).convertToFormat(QImage::Format_RGB32);
        for (const QPoint &p : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19), QPoint(20, 10)})
            QVERIFY(qAbs(qGray(png.pixel(p.y(), p.x())) - qGray(source.pixel(p))) < 12);
        QList<JpgInfo> stored;
        QVERIFY(ljifile::readFile(f.out + QStringLiteral("/.showInfo.lji"), &stored, nullptr));
        QCOMPARE(stored.size(), 1);
        // The turn is in the pixels now, so the stored record must be neutral or the picture would
        // be turned twice when shown. The rating is carried over.
        QCOMPARE(int(stored.first().rotation), 0);
        QVERIFY(stored.first().hflip && stored.first().vflip);
        QCOMPARE(int(stored.first().rating), 3);
    }

    void exifCarriedOver_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("stored"); // the file's orientation
        QTest::addColumn<int>("orientation");
        // In all three rows the output must say 1: either the file was upright, or its turn has
        // gone into the pixels.
        QTest::newRow("untouched record of an upright file") << 0 << 1 << 1;
        QTest::newRow("untouched record of a turned file") << 0 << 6 << 1;
        QTest::newRow("turned record") << 90 << 6 << 1;
    }
    void exifCarriedOver()
    {
        QFETCH(int, rotation);
        QFETCH(int, stored);
        QFETCH(int, orientation);
        Fixture f;
        const QString src = f.jpeg(QStringLiteral("e.jpg"), QSize(30, 20), stored);
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("e.jpg"), false);
        record.rotation = qint16(rotation);
        f.list.append(record);
        f.setOutput(f.out);
        f.run({QStringLiteral("e.jpg")});
        QByteArray in, copied;
        char l1[2], l2[2];
        QVERIFY(find_exif_app1(src, in, l1));
        QVERIFY(find_exif_app1(f.out + QStringLiteral("/e.jpg"), copied, l2));
        // The two length bytes of the segment are equal, so changing the orientation did not add
        // or remove data.
        QCOMPARE(QByteArray(l2, 2), QByteArray(l1, 2));
        QCOMPARE(exifsegment::orientation(copied), orientation);
        // Nothing turned, nothing changed: the segment goes over as it was.
        if (rotation == 0 && stored == 1)
            QCOMPARE(copied, in);
    }

    // A camera's portrait: stored 400 x 300 with Orientation 6 and a record nobody turned. The
    // output is turned as the file says before it is scaled and marked, and says it is upright.
    void portraitStaysAPortrait()
    {
        Fixture f;
        const QString src = f.path(QStringLiteral("phone.jpg"));
        QImage grey(400, 300, QImage::Format_RGB32);
        // Even grey, so that the red mark is the one thing the colour checks can find.
        grey.fill(qRgb(128, 128, 128));
        QVERIFY(writeBytes(src, jpegWithExif(grey, exifData(6))));
        const QString logo = f.root + QStringLiteral("/logo.png");
        QImage red(40, 40, QImage::Format_ARGB32);
        red.fill(qRgba(255, 0, 0, 255));
        QVERIFY(red.save(logo));

        f.setOutput(f.out);
        Ui::TransformDlg &t = f.dlg->transformDialog->ui;
        TransformTableWidget *table = f.dlg->transformTableWidget;
        // Sets every box and not just two, so that no transform ticked by default can take part.
        for (int row = 0; row < table->rowCount(); ++row) {
            QCheckBox *box = table->checkBoxAt(row);
            box->setChecked(box->objectName() == QLatin1String("checkBox_scale") ||
                            box->objectName() == QLatin1String("checkBox_watermark"));
        }
        // The pages of checked transforms take input.
        t.groupBox_scale_main->setEnabled(true);
        t.radioButton_scale_wh->setChecked(true);
        t.checkBox_scale_keepAspectRatio->setChecked(true);
        // With this off, the two fields are limits for width and height and the aspect ratio
        // decides which one counts.
        t.checkBox_scale_match_long_side->setChecked(false);
        t.checkBox_scale_directly_from_source->setChecked(false);
        t.lineEdit_scale_pixel_w->clear();
        // Typed and not set by code, so that it goes through the field as a user's input does.
        QTest::keyClicks(t.lineEdit_scale_pixel_w, QStringLiteral("354"));
        t.lineEdit_scale_pixel_h->clear();
        QTest::keyClicks(t.lineEdit_scale_pixel_h, QStringLiteral("354"));
        t.groupBox_watermark_main->setEnabled(true);
        {
            ModalAnswers modals({[logo](QWidget *w) {
                if (auto *dialog = qobject_cast<QFileDialog *>(w))
                    modaltest::chooseFile(dialog, logo);
                else
                    static_cast<QDialog *>(w)->reject();
            }});
            t.pushButton_watermark_browse->click();
            // No answer left over means that the file dialog did come up and took the logo.
            QCOMPARE(modals.left(), 0);
        }
        // Places the mark in the bottom right corner, as the colour checks below show.
        f.dlg->widget_watermark_buttons9->buttonGroup->button(8)->click();
        ModalAnswers none;
        f.run({QStringLiteral("phone.jpg")});
        QCOMPARE(none.titles, QStringList());
        QCOMPARE(f.dlg->failed_files, QStringList());

        const QString out = f.out + QStringLiteral("/phone.jpg");
        QImageReader reader(out);
        // Shows the pixels as they are stored, whatever the Exif data says.
        reader.setAutoTransform(false);
        const QImage stored = reader.read().convertToFormat(QImage::Format_RGB32);
        // The stored 400 x 300 is 300 x 400 once turned. Fitted into 354 x 354 the height decides:
        // 300 * 354 / 400 = 265.5, rounded to 266.
        QCOMPARE(stored.size(), QSize(266, 354));
        QByteArray exif;
        char length[2];
        QVERIFY(find_exif_app1(out, exif, length));
        QCOMPARE(exifsegment::orientation(exif), 1);
        const auto isRed = [&stored](int x, int y) {
            const QRgb p = stored.pixel(x, y);
            return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        };
        const int w = stored.width(), h = stored.height();
        // The logo is 40 pixels wide and must keep that size, so it was placed after scaling.
        // Points 5 and 35 pixels from the corner lie inside it, points 45 pixels away are outside,
        // and the two neighbouring corners stay grey.
        QVERIFY(isRed(w - 5, h - 5));
        QVERIFY(isRed(w - 35, h - 35));
        QVERIFY(!isRed(w - 45, h - 5));
        QVERIFY(!isRed(w - 5, h - 45));
        QVERIFY(!isRed(5, h - 5));
        QVERIFY(!isRed(w - 5, 5));
    }

    // The file gets the source's own time, seconds included; the kept text stays to the minute.
    void keptDateToTheSecond()
    {
        Fixture f;
        const QString src = f.jpeg(QStringLiteral("d.jpg"));
        // 42 seconds, so that a time cut to the minute would be noticed in the file.
        setTime(src, localTime(13, 7, 42));
        f.setOutput(f.out);
        f.dlg->checkBox_keep_original_date->setChecked(true);
        f.run({QStringLiteral("d.jpg")});
        QCOMPARE(QFileInfo(f.out + QStringLiteral("/d.jpg")).lastModified().toLocalTime(),
                 localTime(13, 7, 42));
        QCOMPARE(f.dlg->list_lastModified.size(), 1);
        QCOMPARE(f.dlg->list_lastModified.first().second, QStringLiteral("201805251307"));
    }

    void deleteOriginal_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("new name elsewhere") << "new" << true;
        QTest::newRow("numbered name") << "numbered" << true;
        // Source and output are the same file here, so deleting the original would delete the
        // result.
        QTest::newRow("overwritten in place") << "overwrite" << false;
        QTest::newRow("other type in place") << "png" << true;
        // Nothing was written for this source, so it is the only copy and has to stay.
        QTest::newRow("unreadable") << "broken" << false;
    }
    void deleteOriginal()
    {
        QFETCH(QString, case_);
        QFETCH(bool, deleted);
        Fixture f;
        QString src = f.jpeg(QStringLiteral("k.jpg"));
        if (case_ == QLatin1String("broken"))
            writeBytes(src, "\xff\xd8 no picture");
        // Read after the broken case has replaced the content, so it matches what the run finds.
        const QByteArray bytes = readBytes(src);
        if (case_ == QLatin1String("new") || case_ == QLatin1String("numbered") ||
            case_ == QLatin1String("broken"))
            f.setOutput(f.out);
        if (case_ == QLatin1String("numbered"))
            writeBytes(f.out + QStringLiteral("/k.jpg"), "taken");
        if (case_ == QLatin1String("overwrite"))
            f.dlg->comboBox_overwrite->setCurrentIndex(1);
        if (case_ == QLatin1String("png"))
            f.setType(QStringLiteral("PNG image (*.png)"));
        writeBytes(f.thumbOf(src), "thumb");
        f.dlg->checkBox_delete_original->setChecked(true);
        // The same two answers serve all the cases; the test does not check how many of them are
        // used.
        ModalAnswers modals({ModalAnswers::button(QMessageBox::Yes), ModalAnswers::accept()});
        f.run({QStringLiteral("k.jpg")});
        QCOMPARE(!QFileInfo::exists(src), deleted);
        if (deleted) {
            // The trash has it: nothing was deleted for good.
            const QString trashed = testsupport::homePath() + QStringLiteral("/.local/share/Trash/files");
            bool found = false;
            // Compared by content and not by name, because the trash may rename a file when the
            // name is taken.
            for (const QString &name : QDir(trashed).entryList(QDir::Files))
                found = found || readBytes(trashed + QLatin1Char('/') + name) == bytes;
            QVERIFY(found);
            QVERIFY(!QFileInfo::exists(f.thumbOf(src)));
        } else if (case_ == QLatin1String("broken")) {
            QCOMPARE(readBytes(src), bytes);
        }
    }

    void startQuestionForTheCurrentFolder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("other");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("converted");
        // The question depends on the mode and the folder, not on a file in the way: s.png does
        // not exist yet, and the user is still asked.
        QTest::newRow("overwrite all, No") << 1 << false << "No" << false;
        QTest::newRow("overwrite all, Yes") << 1 << false << "Yes" << true;
        QTest::newRow("ask: no start question") << 0 << false << "" << true;
        QTest::newRow("other folder: no start question") << 1 << true << "" << true;
    }
    void startQuestionForTheCurrentFolder()
    {
        QFETCH(int, mode);
        QFETCH(bool, other);
        QFETCH(QString, reply);
        QFETCH(bool, converted);
        Fixture f;
        f.jpeg(QStringLiteral("s.jpg"));
        f.dlg->comboBox_overwrite->setCurrentIndex(mode);
        f.setType(QStringLiteral("PNG image (*.png)"));
        if (other)
            f.setOutput(f.out);
        f.dlg->show();
        QList<ModalAnswers::Handler> handlers;
        if (reply == QLatin1String("Yes"))
            handlers << ModalAnswers::button(QMessageBox::Yes);
        else if (reply == QLatin1String("No"))
            handlers << ModalAnswers::button(QMessageBox::No);
        ModalAnswers modals(handlers);
        f.run({QStringLiteral("s.jpg")});
        // As many windows as answers: with an empty reply the list is empty, so a window coming up
        // would fail the test.
        QCOMPARE(modals.titles.size(), handlers.size());
        QCOMPARE(modals.unexpected, 0);
        const QString written = (other ? f.out : f.pics) + QStringLiteral("/s.png");
        QCOMPARE(QFileInfo::exists(written), converted);
        // Answering No leaves the dialog open for another try; a finished run closes it.
        QCOMPARE(f.dlg->isVisible(), !converted);
    }

    void outputFolderMustBeAbsolute_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "out";
    }
    void outputFolderMustBeAbsolute()
    {
        QFETCH(QString, folder);
        Fixture f;
        f.jpeg(QStringLiteral("r.jpg"));
        f.setOutput(folder);
        ModalAnswers modals({ModalAnswers::accept()});
        f.run({QStringLiteral("r.jpg")});
        QCOMPARE(modals.titles, QStringList{QStringLiteral("Failed")});
        QCOMPARE(QDir(f.pics).entryList(QDir::Files), QStringList{QStringLiteral("r.jpg")});
        // A relative folder would be resolved against the working directory of the process, so
        // that place is checked as well.
        QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/out/r.jpg")));
    }

    void runLocksTheDialog()
    {
        Fixture f;
        f.jpeg(QStringLiteral("l.jpg"));
        f.dlg->show();
        bool running = false, buttonsOff = false, stillShown = false;
        // The overwrite question is the moment to look at the dialog in the middle of a run, since
        // convert() is waiting inside it.
        ModalAnswers modals({[&](QWidget *w) {
            running = f.dlg->isRunning();
            buttonsOff = !f.dlg->pushButton_conversion->isEnabled() && !f.dlg->fileTypeCombo->isEnabled() &&
                         !f.dlg->groupBox_files->isEnabled();
            // Three ways to close the dialog, none of which may work while a run is going on.
            f.dlg->reject();
            f.dlg->close();
            QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
            stillShown = f.dlg->isVisible();
            // Comes last, because it closes the question and lets the run continue.
            answer(QStringLiteral("No"))(w);
        }});
        f.run({QStringLiteral("l.jpg")});
        QVERIFY(running);
        QVERIFY(buttonsOff);
        QVERIFY(stillShown);
        QVERIFY(!f.dlg->isRunning());
        QVERIFY(f.dlg->pushButton_conversion->isEnabled());
    }

    void emptyListClosesTheDialog()
    {
        Fixture f;
        f.dlg->show();
        // With nothing to convert, the run ends at once and closes the dialog as a finished one
        // does.
        f.run({});
        QVERIFY(!f.dlg->isVisible());
        QVERIFY(f.dlg->list_lastModified.isEmpty());
        QVERIFY(f.dlg->progressBar_convert->isHidden());
    }

    void pdfPage()
    {
        Fixture f;
        f.jpeg(QStringLiteral("page.jpg"), QSize(960, 720));
        f.setOutput(f.out);
        f.setType(QStringLiteral("PDF Portable Document Format (*.pdf)"));
        f.run({QStringLiteral("page.jpg")});
        const QByteArray pdf = readBytes(f.out + QStringLiteral("/page.pdf"));
        QVERIFY(pdf.startsWith("%PDF"));
        // Pixels are taken at 96 to the inch and PDF units are 72 to the inch: 960 * 72 / 96 = 720
        // and 720 * 72 / 96 = 540.
        QCOMPARE(mediaBox(pdf), QSizeF(720, 540));
        QCOMPARE(QDir(f.out).entryList(QDir::Files), QStringList{QStringLiteral("page.pdf")});
    }

    void recordReplacedNotDoubled()
    {
        Fixture f;
        f.jpeg(QStringLiteral("same.jpg"));
        f.setOutput(f.out);
        f.dlg->comboBox_overwrite->setCurrentIndex(0);
        QList<JpgInfo> outList{JpgInfo::newEntry(QStringLiteral("sub"), true),
                               JpgInfo::newEntry(QStringLiteral("a.jpg"), false),
                               JpgInfo::newEntry(QStringLiteral("z.jpg"), false)};
        // The capital S tests the order: compared by character code, "Same.jpg" would come before
        // "a.jpg", but it has to go between "a.jpg" and "z.jpg".
        JpgInfo rec = JpgInfo::newEntry(QStringLiteral("Same.jpg"), false);
        ConvertDlg::put_record(outList, rec);
        rec.filename = QStringLiteral("m.jpg");
        rec.rating = 1;
        ConvertDlg::put_record(outList, rec);
        rec.rating = 5;
        // The same name a second time, with a new rating. It must replace the entry at index 2, so
        // the list stays at five and the rating reads 5.
        ConvertDlg::put_record(outList, rec);
        QStringList names;
        for (const JpgInfo &e : outList)
            names << e.filename;
        // The entry "sub", made with true, stays in front although its name would sort after
        // "a.jpg".
        QCOMPARE(names, (QStringList{"sub", "a.jpg", "m.jpg", "Same.jpg", "z.jpg"}));
        QCOMPARE(int(outList.at(2).rating), 5);
    }
};

VEMLARIX_TEST_MAIN(TestConvertDlg)
#include "tst_convertdlg.moc"
