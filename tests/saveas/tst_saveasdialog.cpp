/*
 * Drives the save dialog and its options dialog through their widgets and methods, then checks the
 * fields, the listing, the result code, the settings stores and the real folders underneath. A
 * typical test creates its files, builds a Fixture, sets fromMode and calls prepare(), since the
 * proposal and listing depend on both. Calls that open a modal box block, so a ModalAnswers object
 * with the replies is set up beforehand and its recorded titles are compared afterwards. The two
 * settings stores and one temporary directory are shared by the tests, so init() empties the
 * stores and folder() recreates the subfolder it is asked for.
 */
#include "heldpicture.h"
#include "layoutcheck.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "platform/gvar.h"
#include "saveas/saveasdialog.h"
#include "saveas/saveoptiondlg.h"
#include "saveas/tablemodelsaveas.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// QSettings can be neither copied nor moved, so returning it by value relies on C++17 constructing
// it directly in the caller; a named local returned from here would not compile. Objects opened on
// the same store within one process see each other's changes at once, so a fresh one per call is
// enough.
QSettings dialogStore()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_SaveAsDlg"));
}

// Kept apart from dialogStore() because the options dialog saves under its own application name.
// Tests can therefore check that closing one dialog wrote to both places, or to neither.
QSettings optionStore()
{
    return QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_saveoption"));
}

// The content is plain 'x' bytes whatever the suffix, so such a file can be listed, sorted and
// collided with but not decoded as a picture. An existing file is truncated first, and a failed
// open or short write gives false, which callers check with QVERIFY.
bool touch(const QString &path, int bytes = 10)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(bytes, 'x')) == bytes;
}

// Member order matters. The dialog receives pointers to options, lji and browsing, so it is
// created in the constructor body once those exist, and as the last member it is destroyed before
// them. A new member that the dialog points at belongs above dlg.
struct Fixture
{
    Fixture() { dlg = std::make_unique<SaveAsDialog>(&options, &lji, &browsing); }
    BrowsingContext browsing;
    // A reference to the context's own record list, not a copy: assigning to it, as thumbnail()
    // does, replaces the records that the context hands to the dialog.
    QList<JpgInfo> &list = *browsing.records();
    Lji_manager lji{&browsing};
    SaveOptionDlg options{&lji, nullptr};
    std::unique_ptr<SaveAsDialog> dlg;

    // Looks the type up by the key stored as item data, such as "jpg", not by the visible text
    // "JPG image (*.jpg)". The result is -1 when the list has no such entry, for instance because
    // the writer is missing, and tests use that to skip.
    int typeIndex(const QString &key) const { return dlg->comboBox_type->findData(key); }
    // Top to bottom, so the first text is the folder being shown and its parents follow.
    QStringList comboTexts() const
    {
        QStringList texts;
        for (int i = 0; i < dlg->comboBox_current_dir->count(); ++i)
            texts << dlg->comboBox_current_dir->itemText(i);
        return texts;
    }
    // The names in the table's order.
    QStringList shownNames() const
    {
        QStringList names;
        // Read through the model the view itself uses, so the rows come back as sorted for the
        // user and not in the order the folder was read.
        QAbstractItemModel *m = dlg->tableView->model();
        for (int r = 0; r < m->rowCount(); ++r)
            names << m->index(r, 0).data().toString();
        return names;
    }
};

} // namespace

// QtTest runs the private slots as tests in declaration order, and a slot ending in _data supplies
// the rows for the slot of the same name. A helper placed among the slots would be run as a test,
// which is why folder() sits in the private section above.
class TestSaveAsDialog : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object. Several tests use the same subfolder letter, for example
    // "T", "C" and "H", so none may count on files left by another.
    QTemporaryDir tmp;
    // Empties the subfolder before making it again, so one data row never sees the files of the
    // row before. A nested name such as "P/Q" gets its parents created too, but only the last
    // level is emptied. The returned path has no trailing slash; callers add their own.
    QString folder(const QString &name)
    {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }

private slots:
    // QtTest calls this before each run of a test function, once per data row, so the dialogs
    // start from their defaults. A test that needs a remembered path stores it afterwards, before
    // building its Fixture.
    void init()
    {
        dialogStore().clear();
        optionStore().clear();
    }

    // The listing shows each column's text whole, the file's date and time included.
    void listingCanBeRead()
    {
        const QString d = folder(QStringLiteral("Listing"));
        QVERIFY(touch(d + QStringLiteral("/a_picture_name.jpg"), 3000));
        QVERIFY(QDir(d).mkdir(QStringLiteral("Sub")));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::PastedImage;
        f.dlg->prepare(d + QStringLiteral("/new.jpg"));
        f.dlg->show();
        // Column widths and text elision are settled only when the window is laid out on screen,
        // so measuring the table before it is exposed would judge provisional sizes.
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        QTRY_VERIFY(f.dlg->tableView->model()->rowCount() >= 2);
        const QStringList problems = layoutcheck::textProblems(f.dlg->tableView);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void proposals_data()
    {
        // The number is cast straight to FromMode, so these rows depend on the numeric values of
        // that enum; reordering it would silently run them in other modes.
        QTest::addColumn<uint>("mode");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedFormat");
        // The old number is dropped and counting restarts at 1: b_7 is taken, b_1 is taken, so b_2
        // is proposed and not b_8.
        QTest::newRow("numbered") << 2u << "b_7.jpg" << QStringList{"b_7.jpg", "b_1.jpg"} << "b_2.jpg"
                                  << "jpg";
        // The number goes in before the first dot, while the format still comes from the last
        // suffix.
        QTest::newRow("two dots") << 2u << "pic.old.jpg" << QStringList{"pic.old.jpg"} << "pic_1.old.jpg"
                                  << "jpg";
        QTest::newRow("free name stays") << 3u << "shot_3.png" << QStringList{} << "shot_3.png"
                                         << "png";
        // Counting does not go on from the remembered number: shot_3 is taken, the stem is "shot",
        // and shot_1 is free, so the proposal is lower than the last name used.
        QTest::newRow("screenshot taken") << 3u << "shot_3.png" << QStringList{"shot_3.png"} << "shot_1.png"
                                          << "png";
        // With an empty store there is no name to build on, so the field stays empty and the type
        // falls back to jpg.
        QTest::newRow("nothing remembered") << 2u << "" << QStringList{} << ""
                                            << "jpg";
    }
    void proposals()
    {
        QFETCH(uint, mode);
        QFETCH(QString, last);
        QFETCH(QStringList, existing);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedFormat);
        const QString d = folder(QStringLiteral("D"));
        for (const QString &name : existing)
            QVERIFY(touch(d + QLatin1Char('/') + name));
        // Has to be stored before prepare() runs, because in these modes the proposal is built
        // from this path and not from the argument.
        if (!last.isEmpty())
            dialogStore().setValue("last_saved_dirfn_SE", d + QLatin1Char('/') + last);
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode(mode);
        f.dlg->prepare(QStringLiteral("/ignored/in/these/modes.png"));
        QCOMPARE(f.dlg->lineEdit_fileName->text(), expectedName);
        QCOMPARE(f.dlg->get_format(), expectedFormat);
        if (!last.isEmpty()) {
            QCOMPARE(f.dlg->dirfn_proposed, d + QLatin1Char('/') + expectedName);
            QCOMPARE(f.dlg->current_dn, d);
        }
    }

    void proposalKeptWhenShown()
    {
        // The table must not take the focus and put its first file's name over the proposal.
        const QString d = folder(QStringLiteral("K"));
        QVERIFY(touch(d + QStringLiteral("/aaa.jpg")));
        // The remembered file exists, so the proposal must differ from it: aaa_1.jpg. If the table
        // took over the field it would read aaa.jpg, which makes the two outcomes easy to tell
        // apart.
        dialogStore().setValue("last_saved_dirfn_SE", d + QStringLiteral("/aaa.jpg"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::ScreenShot;
        f.dlg->prepare(QString());
        f.dlg->show();
        f.dlg->activateWindow();
        // Delivers the pending show, activation and focus events; without this the check could
        // pass before the table had any chance to take the focus.
        QCoreApplication::processEvents();
        QCOMPARE(f.dlg->lineEdit_fileName->text(), QStringLiteral("aaa_1.jpg"));
        f.dlg->hide();
    }

    void target_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("suffix replaced") << "holiday.JPG"
                                         << "png"
                                         << "holiday.png";
        // Whatever follows the last dot is replaced, even when it is no picture suffix:
        // "report.final" loses "final" and becomes report.png.
        QTest::newRow("last dot only") << "report.final"
                                       << "png"
                                       << "report.png";
        QTest::newRow("no suffix") << "plain"
                                   << "jpg"
                                   << "plain.jpg";
        // The suffix written is the key of the chosen type, so a typed .tif turns into .tiff when
        // the tiff entry is selected.
        QTest::newRow("tiff key") << "a.tif"
                                  << "tiff"
                                  << "a.tiff";
    }
    void target()
    {
        QFETCH(QString, typed);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        // The set of writers depends on the installed Qt image plugins, so a missing one skips the
        // row and does not fail it.
        if (QImageWriter::supportedImageFormats().indexOf(type.toLatin1()) < 0)
            QSKIP("writer missing on this system");
        const QString d = folder(QStringLiteral("T"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/x.jpg"));
        // The type is chosen before the name is set because changing the type rewrites the suffix
        // in the name field. The other way round, the typed text under test would be altered
        // before it was used.
        f.dlg->comboBox_type->setCurrentIndex(f.typeIndex(type));
        // setText() emits no textEdited signal, unlike key presses. Here the chosen type wins over
        // the suffix in the field; typedSuffixChoosesTheType() covers the opposite case with real
        // keys.
        f.dlg->lineEdit_fileName->setText(typed);
        QCOMPARE(f.dlg->get_dirfn_to_save(), d + QLatin1Char('/') + expected);
        // Given no replies because no box is expected; the empty titles list afterwards shows that
        // saving went through without a question or warning.
        ModalAnswers answers;
        f.dlg->saveClicked();
        QCOMPARE(answers.titles, QStringList());
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("myComputer");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "" << false << "Empty File Name...";
        // Once the suffix is taken off nothing is left, so this counts as an empty name.
        QTest::newRow("suffix only") << ".png" << false << "Empty File Name...";
        // The name itself is fine, but My Computer is not a folder on disk and yields no target
        // path, so the outcome is the same title as for an empty name.
        QTest::newRow("my computer") << "name.png" << true << "Empty File Name...";
        // A slash would lead the save into another folder than the one shown, and "." and ".."
        // name folders, so these get a title of their own.
        QTest::newRow("slash") << "sub/name.png" << false << "Invalid File Name";
        QTest::newRow("dot dot") << ".." << false << "Invalid File Name";
        QTest::newRow("dot") << "." << false << "Invalid File Name";
    }
    void refusedNames()
    {
        QFETCH(QString, typed);
        QFETCH(bool, myComputer);
        QFETCH(QString, title);
        const QString d = folder(QStringLiteral("E"));
        Fixture f;
        QSignalSpy saved(f.dlg.get(), &SaveAsDialog::savedSuccessfully);
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/x.png"));
        if (myComputer)
            f.dlg->open_dir(TableModelSaveAs::myComputer(), false);
        f.dlg->lineEdit_fileName->setText(typed);
        // Fixes a known starting value, so that a result still at Rejected after saveClicked()
        // means the dialog was not accepted.
        f.dlg->setResult(QDialog::Rejected);
        ModalAnswers answers({ModalAnswers::accept()});
        f.dlg->saveClicked();
        QCOMPARE(answers.titles, QStringList{title});
        QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        // A refusal must leave the disk untouched, not just keep the dialog open, so the folder
        // has to be as empty as folder() made it.
        QCOMPARE(QDir(d).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void overwriteQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("yes") << "Yes" << true;
        QTest::newRow("no") << "No" << false;
    }
    void overwriteQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        const QString d = folder(QStringLiteral("O"));
        // A real PNG is needed here, not the filler of touch(), because the question shows the
        // existing picture as its icon.
        const QString path = testsupport::writePicture(d, QStringLiteral("old.png"), QSize(40, 30), "PNG");
        Fixture f;
        QSignalSpy saved(f.dlg.get(), &SaveAsDialog::savedSuccessfully);
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(path);
        f.dlg->setResult(QDialog::Rejected);
        bool hadIcon = false;
        // Runs inside the question's own event loop while saveClicked() is still blocked. The
        // results go to captured locals and are checked after the box has closed, since a failing
        // QCOMPARE in here would only leave the lambda.
        ModalAnswers answers({[&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // The icon is filled in once the picture is read.
            hadIcon = box && QTest::qWaitFor([box] { return !box->iconPixmap().isNull(); }, kTryTimeout);
            // Buttons are matched by their visible text, so the row's answer must be spelled
            // exactly as on the button.
            for (QAbstractButton *b : box->buttons())
                if (b->text() == answer)
                    b->click();
        }});
        f.dlg->saveClicked();
        QCOMPARE(answers.titles, QStringList{"File Exists"});
        QCOMPARE(answers.texts, QStringList{"Do you want to overwrite\n " + path + "?"});
        QVERIFY(hadIcon);
        // Compared as a bool so both rows share one check: Yes must turn the result into Accepted,
        // No must leave the Rejected set above.
        QCOMPARE(f.dlg->result() == QDialog::Accepted, accepted);
        // The signal waits for a checked write; the caller reports it.
        QCOMPARE(saved.count(), 0);
        // Called in both rows, including after No: the method itself emits the signal once,
        // whatever the question's outcome was.
        f.dlg->report_saved();
        QCOMPARE(saved.count(), 1);
    }

    // Saving under an existing picture's name: the question is up while the picture is still
    // being read for its icon, and Return on it answers No.
    void overwriteQuestionComesBeforeTheDecode()
    {
        heldpicture::usePlugin();
        const QString d = folder(QStringLiteral("H"));
        // Ties the picture written below to a hold that keeps its decoding from finishing until
        // release(). The started and ended counts show how far reads have come, which lets the
        // test catch the question while a read is under way.
        heldpicture::Hold hold(QDir(d).filePath(QStringLiteral("hold")));
        const QString path = QDir(d).filePath(QStringLiteral("big.png"));
        QVERIFY(heldpicture::write(path, QSize(6000, 4500), hold));
        Fixture f;
        QSignalSpy saved(f.dlg.get(), &SaveAsDialog::savedSuccessfully);
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(path);
        f.dlg->setResult(QDialog::Rejected);
        // Atomic because the GUI thread sets it while the helper thread polls it.
        std::atomic_bool seen{false};
        // A question that waits for the decode is let through at the test's limit, to fail
        // rather than hang.
        std::thread letGo([&] {
            // Polls in 10 ms steps and gives up after about kTryTimeout milliseconds. Once the box
            // has been seen the loop ends early and the hold is left alone, so the picture stays
            // held until the test releases it itself.
            for (int waited = 0; !seen.load() && waited < kTryTimeout; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!seen.load())
                hold.release();
        });
        // Both start as false so that a box that never appears fails the checks below.
        bool decodeHeld = false;
        bool noIsDefault = false;
        ModalAnswers answers({[&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // The icon's read has begun and is held: the question did not wait for it.
            decodeHeld = QTest::qWaitFor([&] { return hold.started() >= 1; }, kTryTimeout) && hold.held() &&
                         hold.ended() == 0 && w->isVisible();
            noIsDefault = box && box->defaultButton() && box->defaultButton()->text() == QLatin1String("No");
            // Set only after the hold has been examined; setting it earlier would say nothing
            // about the state of the read. From here on the helper thread no longer releases the
            // hold.
            seen.store(true);
            QTest::keyClick(w, Qt::Key_Return);
        }});
        f.dlg->saveClicked();
        // Joined before the first check, because a failing QCOMPARE returns from the function and
        // destroying a thread that is still joinable terminates the whole program.
        letGo.join();
        QCOMPARE(answers.titles, QStringList{"File Exists"});
        QVERIFY(decodeHeld);
        QVERIFY(noIsDefault);
        QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(saved.count(), 0);
        // Let go only after the checks, then waited for: each read that began must also end, so
        // none is still running when the Fixture and the folder's files go away.
        hold.release();
        QTRY_COMPARE(hold.ended(), hold.started());
    }

    // At the dialog's own size every column is in sight, the size column whole, with no sideways
    // scroll bar.
    void columnsFitTheTable()
    {
        const QString d = folder(QStringLiteral("C"));
        // The long name makes the first column want more room than the others can spare, which is
        // the case where the last column could be pushed out of sight.
        testsupport::writePicture(d, QStringLiteral("a rather long picture name for the table.png"),
                                  QSize(900, 700), "PNG");
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/a rather long picture name for the table.png"));
        f.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        QHeaderView *header = f.dlg->tableView->horizontalHeader();
        const int viewport = f.dlg->tableView->viewport()->width();
        QTRY_VERIFY(!f.dlg->tableView->horizontalScrollBar()->isVisible());
        for (int column = 0; column < 4; ++column) {
            // Both edges are tested. With a viewport of 600, a column at 520 that is 80 wide ends
            // at 600 and passes, while one that is 90 wide ends at 610 and fails.
            const int left = header->sectionViewportPosition(column);
            QVERIFY2(left >= 0 && left + header->sectionSize(column) <= viewport,
                     qPrintable(QStringLiteral("column %1 at %2 + %3 in %4")
                                    .arg(column)
                                    .arg(left)
                                    .arg(header->sectionSize(column))
                                    .arg(viewport)));
            const QString title = f.dlg->tableView->model()->headerData(column, Qt::Horizontal).toString();
            // Strictly wider than the title's text, so the header still has some space around it.
            QVERIFY(header->sectionSize(column) > header->fontMetrics().horizontalAdvance(title));
        }
    }

    // The type follows a known suffix the user typed; an unknown one stays part of the name.
    void typedSuffixChoosesTheType_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("png typed, jpg chosen") << "frame1.png"
                                               << "png"
                                               << "frame1.png";
        // A typed suffix is recognised whatever its case, but the file gets the type's own
        // lower-case key.
        QTest::newRow("upper-case suffix") << "frame2.PNG"
                                           << "png"
                                           << "frame2.png";
        QTest::newRow("same type") << "frame3.jpg"
                                   << "jpg"
                                   << "frame3.jpg";
        // An unknown suffix leaves the type at jpg, and the target path then carries .jpg in its
        // place: frame4.xyz gives frame4.jpg.
        QTest::newRow("unknown suffix") << "frame4.xyz"
                                        << "jpg"
                                        << "frame4.jpg";
    }
    void typedSuffixChoosesTheType()
    {
        QFETCH(QString, typed);
        QFETCH(QString, format);
        QFETCH(QString, file);
        const QString d = folder(QStringLiteral("T"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::PastedImage;
        f.dlg->prepare(d + QStringLiteral("/frame.jpg"));
        // A pasted picture's proposal comes from the stored path, and init() has emptied that
        // store, so the folder is opened explicitly before a path below it can be expected.
        f.dlg->open_dir(d, false);
        QCOMPARE(f.dlg->get_format(), QStringLiteral("jpg"));
        f.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        // With the proposal selected, the first key replaces it. Real key presses are used because
        // they count as an edit by the user, which setText() does not.
        f.dlg->lineEdit_fileName->selectAll();
        QTest::keyClicks(f.dlg->lineEdit_fileName, typed);
        ModalAnswers answers;
        f.dlg->pushButton_save->click();
        QCOMPARE(answers.titles, QStringList());
        QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
        QCOMPARE(f.dlg->get_format(), format);
        QCOMPARE(f.dlg->get_dirfn_to_save(), QDir(d).filePath(file));
    }

    void types_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("entry");
        // The suffix of a source file is matched with its case, unlike a typed one, so PHOTO.PNG
        // finds no entry and falls back to jpg.
        QTest::newRow("upper-case suffix") << "PHOTO.PNG"
                                           << "jpg"
                                           << "JPG image (*.jpg)";
        QTest::newRow("png") << "photo.png"
                             << "png"
                             << "PNG image (*.png)";
        // tif and tiff are separate entries; a source takes the one spelled like its own suffix.
        QTest::newRow("tif before tiff") << "scan.tif"
                                         << "tif"
                                         << "TIF image (*.tif)";
        QTest::newRow("jpeg") << "a.jpeg"
                              << "jpeg"
                              << "JPEG image (*.jpeg)";
        // The type list does have a PDF entry, yet a PDF source does not select it: the suffix is
        // no image writer, so the fallback to jpg applies.
        QTest::newRow("pdf is no writer") << "doc.pdf"
                                          << "jpg"
                                          << "JPG image (*.jpg)";
        QTest::newRow("pbm by key") << "bits.pbm"
                                    << "pbm"
                                    << "PBM image (*.pbm)";
    }
    void types()
    {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QFETCH(QString, entry);
        if (QImageWriter::supportedImageFormats().indexOf(format.toLatin1()) < 0)
            QSKIP("writer missing on this system");
        const QString d = folder(QStringLiteral("Y"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QLatin1Char('/') + source);
        QCOMPARE(f.dlg->get_format(), format);
        QCOMPARE(f.dlg->comboBox_type->currentText(), entry);
    }

    void typeList()
    {
        Fixture f;
        QComboBox *types = f.dlg->comboBox_type;
        QCOMPARE(types->itemText(types->count() - 1), QStringLiteral("PDF Portable Document Format (*.pdf)"));
        QCOMPARE(types->findText(QStringLiteral("WBMP image (*.wbmp)")), -1);
        // A writer format removed from the list selects nothing.
        const QString d = folder(QStringLiteral("W"));
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        // Different from an unknown suffix, which falls back to jpg: a format that Qt can write
        // but the list leaves out ends with no selection and an empty format.
        if (QImageWriter::supportedImageFormats().contains("wbmp")) {
            f.dlg->prepare(d + QStringLiteral("/a.wbmp"));
            QCOMPARE(types->currentIndex(), -1);
            QCOMPARE(f.dlg->get_format(), QString());
        }
        if (f.typeIndex(QStringLiteral("tiff")) >= 0) {
            types->setCurrentIndex(f.typeIndex(QStringLiteral("tiff")));
            QCOMPARE(f.dlg->get_format(), QStringLiteral("tiff"));
        }
        types->setCurrentIndex(types->count() - 1);
        QCOMPARE(f.dlg->get_format(), QStringLiteral("pdf"));
        QVERIFY(!f.dlg->pushButton_options->isEnabled());
        // isHidden() and not isVisible(), because the dialog has not been shown here. Children of
        // a hidden window are never visible, while isHidden() reports only whether the widget
        // itself is set to hide.
        QVERIFY(f.options.spinBox_quality->isHidden());
        QVERIFY(f.options.comboBox_compression->isHidden());
        types->setCurrentIndex(f.typeIndex(QStringLiteral("jpg")));
        QVERIFY(f.dlg->pushButton_options->isEnabled());
    }

    void typeChangeRelists()
    {
        const QString d = folder(QStringLiteral("R"));
        // The jpg listing must contain both b.JPG and c.jpg, so the filter ignores case; d.txt
        // matches neither type and must never appear.
        for (const char *name : {"a.png", "b.JPG", "c.jpg", "d.txt"})
            QVERIFY(touch(d + QLatin1Char('/') + QLatin1String(name)));
        // A folder whose name merely contains a picture suffix. Folders are not filtered by type
        // and come ahead of the files, so it leads both listings.
        QDir().mkpath(d + QStringLiteral("/sub.png.d"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/a.png"));
        QCOMPARE(f.shownNames(), (QStringList{"sub.png.d", "a.png"}));
        // One change has two effects to check: the suffix in the name field follows the type, and
        // the folder is listed again under the new filter.
        f.dlg->comboBox_type->setCurrentIndex(f.typeIndex(QStringLiteral("jpg")));
        QCOMPARE(f.dlg->lineEdit_fileName->text(), QStringLiteral("a.jpg"));
        QCOMPARE(f.shownNames(), (QStringList{"sub.png.d", "b.JPG", "c.jpg"}));
    }

    void tableCells()
    {
        const QString d = folder(QStringLiteral("C"));
        QVERIFY(touch(d + QStringLiteral("/small.png"), 1023));
        QVERIFY(touch(d + QStringLiteral("/two.png"), 2048));
        QVERIFY(touch(d + QStringLiteral("/archive.tar.gz"), 5));
        QDir().mkpath(d + QStringLiteral("/Zeta"));
        // The model is given the addresses of these two lists, so they are declared before it and
        // outlive it.
        QString dn = d;
        QStringList names{"small.png", "two.png", "archive.tar.gz", "Zeta"};
        TableModelSaveAs model;
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.data(model.index(0, 0)).isValid());
        model.init_lists(&dn, &names);
        model.reload();
        QCOMPARE(model.rowCount(), 4);
        // Sizes are whole kilobytes rounded down: 1023 bytes give 0 and 2048 give 2. The cell
        // holds a number and not text.
        QCOMPARE(model.data(model.index(0, 3)), QVariant(qint64(0)));
        QCOMPARE(model.data(model.index(1, 3)), QVariant(qint64(2)));
        // The type is everything after the first dot, so archive.tar.gz gives tar.gz and not gz.
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("tar.gz"));
        QCOMPARE(model.data(model.index(3, 2)).toString(), QStringLiteral("Folder"));
        // A folder has no size at all, which is an invalid value and not 0; 0 is what a file below
        // 1024 bytes shows.
        QVERIFY(!model.data(model.index(3, 3)).isValid());
        QCOMPARE(model.data(model.index(3, 0), Qt::UserRole + 1).toBool(), true);
        QCOMPARE(model.data(model.index(3, 1), Qt::ForegroundRole).value<QColor>(), QColor("blue"));
        QVERIFY(!model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
        QCOMPARE(model.data(model.index(1, 1)).toDateTime(), QFileInfo(d + "/two.png").lastModified());
        // Valid rows and columns both run from 0 to 3 here, so index 4 is the first one outside in
        // either direction and must give an empty value.
        QVERIFY(!model.data(model.index(4, 0)).isValid());
        QVERIFY(!model.data(model.index(0, 4)).isValid());
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Size (KB)"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    }

    void tableOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QStringList>("expected");
        // The files are made so that name, size and date each give a different ascending order,
        // which exposes a sort on the wrong column. Zeta comes first in both directions: folders
        // stay on top and only the files are reversed.
        QTest::newRow("name up") << 0 << true << QStringList{"Zeta", "A.png", "alpha.png", "b.png"};
        QTest::newRow("name down") << 0 << false << QStringList{"Zeta", "b.png", "alpha.png", "A.png"};
        // 1000, 3000 and 5000 bytes show as 0, 2 and 4 KB, so the rounded sizes still differ and
        // the order has no ties.
        QTest::newRow("size up") << 3 << true << QStringList{"Zeta", "b.png", "alpha.png", "A.png"};
        QTest::newRow("size down") << 3 << false << QStringList{"Zeta", "A.png", "alpha.png", "b.png"};
        // The times are 0 minutes for A, 10 for b and 20 for alpha, counted from the base time.
        QTest::newRow("date up") << 1 << true << QStringList{"Zeta", "A.png", "b.png", "alpha.png"};
        QTest::newRow("date down") << 1 << false << QStringList{"Zeta", "alpha.png", "b.png", "A.png"};
    }
    void tableOrder()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QStringList, expected);
        const QString d = folder(QStringLiteral("S"));
        QDir().mkpath(d + QStringLiteral("/Zeta"));
        // A day back, so that even the latest file, 20 minutes after the base, is not dated in the
        // future.
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        const struct
        {
            const char *name;
            int bytes;
            int minutes;
        } files[] = {{"A.png", 5000, 0}, {"alpha.png", 3000, 20}, {"b.png", 1000, 10}};
        for (const auto &file : files) {
            const QString path = d + QLatin1Char('/') + QLatin1String(file.name);
            QVERIFY(touch(path, file.bytes));
            // Reopened because setFileTime() needs an open file. The time is set after touch() has
            // written and closed it, as later writing would move the modification time again.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(base.addSecs(60 * file.minutes), QFileDevice::FileModificationTime));
        }
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/A.png"));
        f.dlg->tableView->sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QCOMPARE(f.shownNames(), expected);
        // A new listing keeps the header's order.
        f.dlg->list_dir(d);
        QCOMPARE(f.shownNames(), expected);
    }

    void history()
    {
        const QString root = folder(QStringLiteral("H"));
        QStringList dirs;
        for (const char *name : {"A", "B", "C", "D"}) {
            dirs << root + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(dirs.last());
        }
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        // The folder given to prepare() becomes the first history entry, so there is nothing to go
        // back or forward to yet.
        f.dlg->prepare(dirs[0] + QStringLiteral("/x.jpg"));
        QVERIFY(!f.dlg->pushButton_prev->isEnabled());
        QVERIFY(!f.dlg->pushButton_next->isEnabled());
        f.dlg->open_dir(dirs[1], false);
        // The history is now A, B, C with C current. Two steps back reach A, one forward reaches
        // B, and another back returns to A.
        f.dlg->open_dir(dirs[2], false);
        f.dlg->pushButton_prev->click();
        f.dlg->pushButton_prev->click();
        QCOMPARE(f.dlg->current_dn, dirs[0]);
        QVERIFY(!f.dlg->pushButton_prev->isEnabled());
        QVERIFY(f.dlg->pushButton_next->isEnabled());
        f.dlg->pushButton_next->click();
        QCOMPARE(f.dlg->current_dn, dirs[1]);
        f.dlg->pushButton_prev->click();
        // Opening a folder from the middle of the history drops what lay ahead: B and C go,
        // leaving A, D with D current and nothing to go forward to.
        f.dlg->open_dir(dirs[3], false);
        QCOMPARE(f.dlg->dn_history, (QStringList{dirs[0], dirs[3]}));
        QVERIFY(!f.dlg->pushButton_next->isEnabled());
        QVERIFY(f.dlg->pushButton_prev->isEnabled());
        QCOMPARE(f.comboTexts().first(), dirs[3]);
    }

    void upAndDrives()
    {
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(tmp.path() + QStringLiteral("/x.jpg"));
        f.dlg->open_dir(QStringLiteral("/"), false);
        QCOMPARE(f.comboTexts(), (QStringList{"/", "My Computer"}));
        // Above the root comes the My Computer entry, which lists drives and is no real path. No
        // target can be built there, hence the empty string below, and going up again stays in
        // place.
        f.dlg->pushButton_up->click();
        QCOMPARE(f.dlg->current_dn, TableModelSaveAs::myComputer());
        QCOMPARE(f.comboTexts(), QStringList{"My Computer"});
        QVERIFY(f.dlg->entry_fns.contains(QStringLiteral("/")));
        QCOMPARE(f.dlg->get_dirfn_to_save(), QString());
        f.dlg->pushButton_up->click();
        QCOMPARE(f.dlg->current_dn, TableModelSaveAs::myComputer());
        // The root is a drive row: its icon and type, no size.
        QAbstractItemModel *m = f.dlg->tableView->model();
        int rootRow = -1;
        // Searched by name because the machine may list other drives before or after the root.
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == QLatin1String("/"))
                rootRow = r;
        QVERIFY(rootRow >= 0);
        QCOMPARE(m->index(rootRow, 2).data().toString(), QStringLiteral("Drive"));
        QVERIFY(!m->index(rootRow, 3).data().isValid());
        // QIcon has no equality operator; copies of the same icon share a cache key, so the keys
        // are compared.
        QCOMPARE(m->index(rootRow, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                 f.dlg->driveIcon.cacheKey());
        f.dlg->tableDblClicked(m->index(rootRow, 0));
        QCOMPARE(f.dlg->current_dn, QStringLiteral("/"));
        // A name in the root is joined with one slash.
        f.dlg->lineEdit_fileName->setText(QStringLiteral("n.jpg"));
        // The folder "/" already ends in a slash, so plain joining as for other folders would give
        // "//n.jpg".
        QCOMPARE(f.dlg->get_dirfn_to_save(), QStringLiteral("/n.jpg"));
    }

    void comboPrefixesAndIcons_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("which");
        QTest::newRow("home") << Gvar::HomeLocation << "home";
        QTest::newRow("pictures") << Gvar::PicturesLocation << "gallery";
        QTest::newRow("documents") << Gvar::DocumentsLocation << "documents";
    }
    void comboPrefixesAndIcons()
    {
        QFETCH(QString, place);
        QFETCH(QString, which);
        if (place.isEmpty() || place == QLatin1String("/"))
            QSKIP("no such place here");
        Fixture f;
        const QIcon icon = which == "home"      ? f.dlg->icon_home
                           : which == "gallery" ? f.dlg->icon_gallery
                                                : f.dlg->icon_documents;
        // Only the path text matters: nothing below it is touched.
        f.dlg->current_dn = place + QStringLiteral("/below");
        f.dlg->set_comboBox_current_dir();
        QStringList expected{place + QStringLiteral("/below")};
        // Builds the expected parents from the path alone. For a place of /home/u the list becomes
        // /home/u/below, /home/u, /home, then the root and My Computer. The loop stops at "/", so
        // it needs an absolute path; empty and root places were skipped above.
        for (QString p = place; p != QLatin1String("/"); p = QFileInfo(p).absolutePath())
            expected << p;
        expected << QStringLiteral("/") << QStringLiteral("My Computer");
        QCOMPARE(f.comboTexts(), expected);
        // The special icon belongs to the place itself and to folders below it, so both the first
        // entry and its parent carry it. Entries further up are not compared, since a pictures
        // folder may itself lie inside the home folder.
        QCOMPARE(f.dlg->comboBox_current_dir->itemIcon(0).cacheKey(), icon.cacheKey());
        QCOMPARE(f.dlg->comboBox_current_dir->itemIcon(1).cacheKey(), icon.cacheKey());
        // The root is second to last and My Computer last: with five entries they are at 3 and 4.
        const int root = expected.size() - 2;
        QCOMPARE(f.dlg->comboBox_current_dir->itemIcon(root).cacheKey(), f.dlg->folderIcon.cacheKey());
        QCOMPARE(f.dlg->comboBox_current_dir->itemIcon(root + 1).cacheKey(), f.dlg->driveIcon.cacheKey());
        QCOMPARE(f.dlg->comboBox_current_dir->currentIndex(), 0);
    }

    void comboOpens()
    {
        const QString d = folder(QStringLiteral("P/Q"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/x.jpg"));
        // Entry 0 is the folder being shown, so entry 1 is its parent. Choosing it opens that
        // folder and adds it to the history, which then holds two.
        f.dlg->comboBox_current_dir->setCurrentIndex(1);
        QCOMPARE(f.dlg->current_dn, tmp.path() + QStringLiteral("/P"));
        QCOMPARE(f.dlg->dn_history.size(), 2);
        // The count is read again because the list was rebuilt for the parent folder and is now
        // shorter.
        f.dlg->comboBox_current_dir->setCurrentIndex(f.dlg->comboBox_current_dir->count() - 1);
        QCOMPARE(f.dlg->current_dn, TableModelSaveAs::myComputer());
    }

    void places()
    {
        const QString a = folder(QStringLiteral("PlA"));
        const QString b = folder(QStringLiteral("PlB"));
        Fixture f;
        // Set before prepare(), which fills the list of places. The middle folder does not exist
        // and is left out, so three favorites give two rows and "Second" moves up to row 1.
        f.dlg->favorites = {{a, "First"}, {tmp.path() + "/gone", "Gone"}, {b, "Second"}};
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(a + QStringLiteral("/x.jpg"));
        QCOMPARE(f.dlg->listWidget->count(), 2);
        QCOMPARE(f.dlg->listWidget->item(1)->text(), QStringLiteral("Second"));
        f.dlg->listWidget->setCurrentRow(1);
        QCOMPARE(f.dlg->current_dn, b);
        f.dlg->listWidget->setCurrentRow(0);
        QCOMPARE(f.dlg->current_dn, a);
    }

    void rowPicksName()
    {
        const QString d = folder(QStringLiteral("N"));
        QVERIFY(touch(d + QStringLiteral("/Pic.JPG")));
        QDir().mkpath(d + QStringLiteral("/sub"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/new.jpg"));
        QCOMPARE(f.shownNames(), (QStringList{"sub", "Pic.JPG"}));
        // Row 1 is the file, as folders come first. Its name is taken over as it stands,
        // upper-case suffix included.
        f.dlg->tableView->setCurrentIndex(f.dlg->tableView->model()->index(1, 0));
        QCOMPARE(f.dlg->lineEdit_fileName->text(), QStringLiteral("Pic.JPG"));
        // Making a folder row current must not touch the name; the text of the last file stays.
        // Only the double click below opens the folder.
        f.dlg->tableView->setCurrentIndex(f.dlg->tableView->model()->index(0, 0));
        QCOMPARE(f.dlg->lineEdit_fileName->text(), QStringLiteral("Pic.JPG"));
        f.dlg->tableDblClicked(f.dlg->tableView->model()->index(0, 0));
        QCOMPARE(f.dlg->current_dn, d + QStringLiteral("/sub"));
        // A new listing starts without a current row, and deleteEntry() relies on this so that a
        // delete right after listing removes nothing.
        QVERIFY(!f.dlg->tableView->currentIndex().isValid());
    }

    void newFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("myComputer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("made");
        // An empty title stands for no error box after the prompt.
        QTest::newRow("made") << "Fresh" << false << "" << true;
        // The error box carries the same title as the prompt for a name that is refused, and
        // another one when the creation itself fails.
        QTest::newRow("slash") << "a/b" << false << "Create Folder" << false;
        QTest::newRow("dot dot") << ".." << false << "Create Folder" << false;
        QTest::newRow("exists") << "Old" << false << "Create Folder Failed..." << false;
        QTest::newRow("my computer") << "Fresh" << true << "Create Folder Failed..." << false;
    }
    void newFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, myComputer);
        QFETCH(QString, title);
        QFETCH(bool, made);
        const QString d = folder(QStringLiteral("F"));
        QDir().mkpath(d + QStringLiteral("/Old"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/x.jpg"));
        if (myComputer)
            f.dlg->open_dir(TableModelSaveAs::myComputer(), false);
        const QStringList before = QDir(d).entryList(QDir::AllDirs | QDir::NoDotAndDotDot);
        // The first reply types the name into the prompt and the second closes the error box. The
        // second goes unused when the folder is made.
        ModalAnswers answers({ModalAnswers::text(name), ModalAnswers::accept()});
        f.dlg->pushButton_new->click();
        QCOMPARE(answers.titles.first(), QStringLiteral("Create Folder"));
        // value(1) gives an empty string when no second box came, so a missing error shows up as a
        // failed comparison and not as an index out of range.
        if (!title.isEmpty())
            QCOMPARE(answers.titles.value(1), title);
        const QStringList after = QDir(d).entryList(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name);
        QStringList expected = before;
        if (made)
            expected << name;
        expected.sort();
        QCOMPARE(after, expected);
        if (made)
            QVERIFY(f.shownNames().contains(name));
        // The My Computer marker is no real folder, so creating something there must not end up as
        // a relative path in the working directory.
        QVERIFY(QFileInfo::exists(tmp.path()) && !QFileInfo::exists(QDir::currentPath() + "/mycomputer"));
    }

    void deleteEntry()
    {
        const QString d = folder(QStringLiteral("X"));
        QVERIFY(touch(d + QStringLiteral("/keep.jpg")));
        QDir().mkpath(d + QStringLiteral("/dirgoes/inner"));
        QVERIFY(touch(d + QStringLiteral("/dirgoes/inner/f.jpg")));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/new.jpg"));
        // No current row (just listed): nothing goes.
        QVERIFY(!f.dlg->tableView->currentIndex().isValid());
        // Stays in place for both deletions below, so its empty titles list covers the one with no
        // current row as well as the folder.
        ModalAnswers none;
        f.dlg->deleteAction->trigger();
        QVERIFY(QFileInfo::exists(d + QStringLiteral("/keep.jpg")));
        QVERIFY(QFileInfo::exists(d + QStringLiteral("/dirgoes")));
        // A folder row goes to the trash whole, without a question.
        f.dlg->tableView->setCurrentIndex(f.dlg->tableView->model()->index(0, 0));
        f.dlg->deleteAction->trigger();
        QCOMPARE(none.titles, QStringList());
        QVERIFY(!QFileInfo::exists(d + QStringLiteral("/dirgoes")));
        QCOMPARE(f.shownNames(), QStringList{"keep.jpg"});
        bool inTrash = false;
        // The trash lies somewhere under the test's home, possibly in a hidden directory, so
        // hidden entries are searched too. Freedesktop trash keeps its contents below "files", and
        // finding the innermost file there shows that the whole tree was moved and not erased.
        QDirIterator it(testsupport::homePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (it.next().endsWith(QLatin1String("/files/dirgoes/inner/f.jpg")))
                inTrash = true;
        QVERIFY(inTrash);
    }

    void thumbnail_data()
    {
        QTest::addColumn<qint16>("rotation");
        QTest::addColumn<QSize>("older");
        QTest::addColumn<QSize>("expected");
        // The 400x300 picture turned by 90 degrees is 300x400; scaled to a height of 84 its width
        // is 300 * 84 / 400 = 63.
        QTest::newRow("turned") << qint16(90) << QSize() << QSize(63, 84);
        QTest::newRow("older grid thumbnail replaced") << qint16(90) << QSize(100, 70) << QSize(63, 84);
        // A newly made thumbnail would be 112x84, as in the row below, so a result of 120x50
        // proves that the stored one was used.
        QTest::newRow("fitting one kept") << qint16(0) << QSize(120, 50) << QSize(120, 50);
        // Unturned, 400x300 scaled to a height of 84 gives a width of 400 * 84 / 300 = 112.
        QTest::newRow("plain") << qint16(0) << QSize() << QSize(112, 84);
    }
    void thumbnail()
    {
        QFETCH(qint16, rotation);
        QFETCH(QSize, older);
        QFETCH(QSize, expected);
        const QString d = folder(QStringLiteral("Th"));
        const QString thumbs = folder(QStringLiteral("thumbs"));
        const QString path = testsupport::writePicture(d, QStringLiteral("pic.jpg"), QSize(400, 300), "JPG");
        QVERIFY(!path.isEmpty());
        // Repeats the naming used for stored thumbnails: the MD5 of the full path in UTF-8, as
        // hex, plus .png. The path must be the same string that is later given to prepare(), or
        // the test would place and read a different file.
        const QString thumbPath =
            thumbs + "/" +
            QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex()) +
            ".png";
        if (older.isValid())
            QVERIFY(testsupport::makePicture(older).save(thumbPath, "PNG"));
        Fixture f;
        f.browsing.setThumbFolder(thumbs);
        f.browsing.setFolder(d);
        JpgInfo record = JpgInfo::newEntry(QStringLiteral("pic.jpg"), false);
        record.rotation = rotation;
        // The record carries the rotation and must be in the list before prepare(), which makes
        // the thumbnail.
        f.list = {record};
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(path);
        QCOMPARE(f.dlg->label_thumb->pixmap(Qt::ReturnByValue).size(), expected);
        // The stored file is checked as well as the label, so a replaced thumbnail must also have
        // been written back to disk.
        QCOMPARE(QImage(thumbPath).size(), expected);
        QVERIFY(!f.dlg->label_thumb->toolTip().isEmpty());
    }

    void thumbnailOfUnreadable()
    {
        const QString d = folder(QStringLiteral("Tu"));
        const QString thumbs = folder(QStringLiteral("thumbs2"));
        // The suffix says JPEG but the bytes do not decode. The result must be a null picture, and
        // no thumbnail file may be left behind for it.
        QVERIFY(touch(d + QStringLiteral("/broken.jpg"), 100));
        Fixture f;
        f.browsing.setThumbFolder(thumbs);
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/broken.jpg"));
        QVERIFY(f.dlg->get_current_thumb(d + QStringLiteral("/broken.jpg")).isNull());
        QCOMPARE(QDir(thumbs).entryList(QDir::Files), QStringList());
    }

    void optionsRow_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("jpg") << "jpg" << QStringList{"quality label", "quality"};
        QTest::newRow("png") << "png" << QStringList{"compression label", "compression"};
        QTest::newRow("tif") << "tif" << QStringList{"compress"};
        QTest::newRow("webp") << "webp" << QStringList{"quality label", "quality"};
        QTest::newRow("bmp") << "bmp" << QStringList{};
    }
    void optionsRow()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, shown);
        Fixture f;
        if (f.typeIndex(format) < 0)
            QSKIP("writer missing on this system");
        SaveOptionDlg &o = f.options;
        // The order of this list fixes the order of the names collected below, so the expected
        // lists in the data rows must follow it.
        const QList<QPair<QString, QWidget *>> widgets{
            {"quality label", o.label_quality},          {"quality", o.spinBox_quality},
            {"compression label", o.label_compression},  {"compression", o.comboBox_compression},
            {"compress", o.checkBox_compression},        {"slider", o.slider_quality},
            {"progressive", o.checkBox_progressiveScan}, {"format", o.comboBox_imageFormat}};
        const QString d = folder(QStringLiteral("Op"));
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/pic.") + format);
        QCOMPARE(f.dlg->get_format(), format);
        QStringList seen;
        // A widget counts only if it is both unhidden and placed in the dialog's row, since these
        // widgets belong to the options dialog and can be elsewhere.
        for (const auto &w : widgets)
            if (!w.second->isHidden() && f.dlg->optionsRow->indexOf(w.second) >= 0)
                seen << w.first;
        QCOMPARE(seen, shown);
        QVERIFY(!f.dlg->checkBox_keep_original_date->isHidden());
        QVERIFY(!o.checkBox_embed_tiption->isHidden());
        QCOMPARE(f.dlg->optionsRow->indexOf(o.checkBox_embed_tiption), 2);
        if (format == "png")
            QCOMPARE(o.comboBox_imageFormat->currentText(), QStringLiteral("ARGB32"));
        // No file of its own: both choices stay hidden.
        f.dlg->fromMode = SaveAsDialog::FromMode::PastedImage;
        // Works out the row again for the mode just set, without another prepare(), so the same
        // dialog can be checked both ways.
        f.dlg->show_optionWidgets();
        QVERIFY(f.dlg->checkBox_keep_original_date->isHidden());
        QVERIFY(o.checkBox_embed_tiption->isHidden());
    }

    void optionsLentAndBack()
    {
        const QString d = folder(QStringLiteral("Ln"));
        const QString path = testsupport::writePicture(d, QStringLiteral("pic.jpg"), QSize(64, 48), "JPG");
        Fixture f;
        f.options.set_dirfn(path);
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(path);
        QGroupBox *ownGroup = f.options.groupBox_saveOptions;
        bool lentThere = false;
        bool progressiveShown = false;
        ModalAnswers answers({[&](QWidget *w) {
            // The quality widgets sit in the save dialog's row most of the time. While the options
            // dialog is open they must be back in its own group box, and after it closes the row
            // has to hold them again.
            lentThere = f.options.spinBox_quality->parentWidget() == ownGroup &&
                        f.options.slider_quality->parentWidget() == ownGroup;
            progressiveShown = !f.options.checkBox_progressiveScan->isHidden();
            QTest::keyClick(w, Qt::Key_Escape);
        }});
        f.dlg->openSaveOptionDlg();
        QCOMPARE(answers.titles, QStringList{"Options"});
        QVERIFY(lentThere);
        QVERIFY(progressiveShown);
        QVERIFY(!f.options.is_visible);
        QCOMPARE(f.dlg->optionsRow->indexOf(f.options.spinBox_quality) >= 0, true);
        QVERIFY(f.options.checkBox_progressiveScan->isHidden());
        // The preview made while the options showed is encoded off the GUI thread.
        f.options.finish_preview();
        // The preview must exist once finish_preview() has returned; checking straight after the
        // dialog closed could find it still being encoded.
        QVERIFY(!f.options.image1.isNull());
        // Escape writes nothing.
        QVERIFY(!optionStore().contains("saveOptionDlg/spinBox_quality_SE"));
    }

    void optionDefaults()
    {
        Fixture f;
        SaveOptionDlg &o = f.options;
        // These values hold because init() has emptied the store before the dialogs were built.
        QCOMPARE(o.spinBox_quality->value(), 91);
        QCOMPARE(o.slider_quality->value(), 91);
        QCOMPARE(o.comboBox_compression->currentText(), QStringLiteral("5"));
        QVERIFY(o.checkBox_optimized->isChecked());
        QVERIFY(!o.checkBox_progressiveScan->isChecked());
        QVERIFY(!o.checkBox_compression->isChecked());
        QVERIFY(!o.checkBox_embed_tiption->isChecked());
        QCOMPARE(o.comboBox_imageFormat->currentText(), QStringLiteral("RGB32"));
        QCOMPARE(o.comboBox_imageFormat->count(), 24);
        QCOMPARE(o.comboBox_imageFormat->itemText(23), QStringLiteral("Grayscale8"));
        // The slider and the spin box follow each other, so each direction is tried with its own
        // value: 37 from the slider, then 55 from the spin box.
        o.slider_quality->setValue(37);
        QCOMPARE(o.spinBox_quality->value(), 37);
        o.spinBox_quality->setValue(55);
        QCOMPARE(o.slider_quality->value(), 55);
    }

    void closeWritesStores_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("written");
        // All three ways end as Rejected, so the result code cannot tell them apart; only closing
        // the window saves the settings.
        QTest::newRow("close control") << "close" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
    }
    void closeWritesStores()
    {
        QFETCH(QString, how);
        QFETCH(bool, written);
        const QString d = folder(QStringLiteral("Cl"));
        Fixture f;
        f.dlg->fromMode = SaveAsDialog::FromMode::Viewer;
        f.dlg->prepare(d + QStringLiteral("/shot.jpg"));
        f.dlg->checkBox_keep_original_date->setChecked(false);
        f.options.spinBox_quality->setValue(42);
        // exec() blocks, so the closing action is queued first and runs once the dialog's event
        // loop has started.
        QTimer::singleShot(0, f.dlg.get(), [&] {
            if (how == "close")
                f.dlg->close();
            else if (how == "cancel")
                f.dlg->pushButton_cancel->click();
            else
                QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
        });
        QCOMPARE(f.dlg->exec(), int(QDialog::Rejected));
        QCOMPARE(dialogStore().contains("last_saved_dirfn_SE"), written);
        QCOMPARE(optionStore().contains("saveOptionDlg/spinBox_quality_SE"), written);
        if (written) {
            QCOMPARE(dialogStore().value("last_saved_dirfn_SE").toString(), d + QStringLiteral("/shot.jpg"));
            QCOMPARE(dialogStore().value("checkBox_keep_original_date_SE").toBool(), false);
            QCOMPARE(optionStore().value("saveOptionDlg/spinBox_quality_SE").toInt(), 42);
            // The next pasted picture starts from the stored path.
            QVERIFY(touch(d + QStringLiteral("/shot.jpg")));
            // The stored shot.jpg now exists on disk, so the proposal for the pasted picture moves
            // on to shot_1.jpg.
            f.dlg->fromMode = SaveAsDialog::FromMode::PastedImage;
            f.dlg->prepare(QString());
            QCOMPARE(f.dlg->lineEdit_fileName->text(), QStringLiteral("shot_1.jpg"));
            QVERIFY(!f.dlg->checkBox_keep_original_date->isChecked());
        }
    }

    void resetOptions()
    {
        Fixture f;
        SaveOptionDlg &o = f.options;
        // Each value is moved away from its default before writing, so the checks after
        // resetSettings() cannot pass by chance.
        o.spinBox_quality->setValue(37);
        o.checkBox_progressiveScan->setChecked(true);
        o.comboBox_compression->setCurrentIndex(9);
        o.comboBox_imageFormat->setCurrentIndex(0);
        o.writeSettings();
        QVERIFY(optionStore().contains("saveOptionDlg/spinBox_quality_SE"));
        o.resetSettings();
        QCOMPARE(o.spinBox_quality->value(), 91);
        QVERIFY(!o.checkBox_progressiveScan->isChecked());
        QCOMPARE(o.comboBox_compression->currentIndex(), 5);
        QCOMPARE(o.comboBox_imageFormat->currentIndex(), 3);
        // A reset clears the store as well as the widgets; otherwise the old values would return
        // with the next readSettings().
        QVERIFY(optionStore().childGroups().isEmpty());
        // Values stored before come back at the next read.
        o.spinBox_quality->setValue(64);
        o.writeSettings();
        // Changed in the widget only and not written, so readSettings() must bring back the stored
        // 64 and discard this 12.
        o.spinBox_quality->setValue(12);
        o.readSettings();
        QCOMPARE(o.spinBox_quality->value(), 64);
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header; without it the test's meta-object code would be missing at link time.
VEMLARIX_TEST_MAIN(TestSaveAsDialog)
#include "tst_saveasdialog.moc"
