/*
 * Runs commands and dialogs of a real main window in a small folder and checks that the folder
 * watcher does not answer them later with a reload of the list. Each data row gives an operation,
 * the names to select and the names expected afterwards; the test function builds a new folder for
 * the row, selects, calls perform() and compares. It then writes one file beside the folder and
 * one into it, to tell a quiet watcher from a dead one. One window serves every row, so only the
 * folder is new for a row.
 */
#include "testsupport.h"

#include "../metadata/exiffixtures.h"
#include "contactsheetanswer.h"
#include "windowfixture.h"
#include "modalanswers.h"

#include "app/lastmodifieddialog.h"
#include "app/mainwindow.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/tableview.h"
#include "browse/treemodel.h"
#include "convert/convertdlg.h"
#include "fileops/renamedlg.h"
#include "metadata/exifgroupbox.h"
#include "platform/folderwatch.h"
#include "platform/folderwatcher.h"
#include "print/contactsheetdlg.h"
#include "saveas/saveasdialog.h"
#include "saveas/tablemodelsaveas.h"
#include "store/list_jpginfo_model.h"
#include "viewer/imageviewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>

#include <memory>

using namespace fixtures;

namespace {

// Each value picks a branch of perform(); the three save-as values share one branch and part ways
// only inside the dialog.
enum class Operation {
    BatchRename,
    BatchConvert,
    SaveAs,
    SaveAsNewFolder,
    SaveAsTrash,
    ContactSheet,
    Comment,
    DeleteExif,
    NewFolder,
    SetTimestamp,
};

// Keeps the table's row order, so a comparison with this list checks the sorting as well as the
// names.
QStringList shownNames(const MainWindow *w)
{
    QStringList names;
    for (int row = 0; row < windowfixture::tableModel(w)->rowCount(); ++row)
        names << windowfixture::tableModel(w)->index(row, 0).data().toString();
    return names;
}

// Picks the entry of that name in the save-as dialog's table, as a click on it does.
bool pickInSaveAs(SaveAsDialog *dlg, const QString &name)
{
    // Goes through the view's own model, because setCurrentIndex() takes only an index of that
    // model.
    QAbstractItemModel *model = dlg->tableView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == name) {
            dlg->tableView->setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

} // namespace

// Needed before Operation can be a test data column. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

// What the window changes in the folder it shows, through its commands and dialogs, is never
// taken for another program's change: afterwards a file that comes beside the folder leaves the
// list and its selection alone, and a file that comes into the folder still shows up.
class TestOwnChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<MainWindow> w;
    QString parent, shown;
    // Counted up before each row's folder is named, so rows get case1, case2 and so on and never
    // meet each other's files.
    int cases = 0;

    // A failed check here returns from this helper only; the test goes on into perform() and stops
    // at the currentTestFailed() check after it.
    void selectNames(const QStringList &names)
    {
        QList<int> rows;
        for (const QString &name : names) {
            const QModelIndex index = windowfixture::tableIndex(w, name);
            QVERIFY2(index.isValid(), qPrintable(name));
            rows << index.row();
        }
        windowtest::selectRows(w.get(), rows);
    }

    // In the dialog branches the answers are set up before the command is triggered, since a modal
    // dialog keeps the trigger from returning until it closes. The check that no answer is left
    // then proves that the dialog really opened.
    void perform(Operation operation)
    {
        switch (operation) {
        case Operation::BatchRename: {
            ModalAnswers answers({[](QWidget *d) {
                auto *dlg = qobject_cast<RenameDlg *>(d);
                QVERIFY(dlg);
                // The number sign becomes a counter: with b.png alone selected the result is
                // renamed1.png, the name its data row expects.
                dlg->comboBox_template->setCurrentText(QStringLiteral("renamed#"));
                dlg->rename();
            }});
            windowfixture::entry(w->batchMenu, QStringLiteral("Rename..."))->trigger();
            QCOMPARE(answers.left(), 0);
            break;
        }
        case Operation::BatchConvert: {
            ModalAnswers answers({[](QWidget *d) {
                auto *dlg = qobject_cast<ConvertDlg *>(d);
                QVERIFY(dlg);
                dlg->fileTypeCombo->setCurrentIndex(
                    dlg->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
                dlg->convert();
            }});
            windowfixture::entry(w->batchMenu, QStringLiteral("Convert..."))->trigger();
            QCOMPARE(answers.left(), 0);
            break;
        }
        case Operation::SaveAs:
        case Operation::SaveAsNewFolder:
        case Operation::SaveAsTrash: {
            const QString folder = shown;
            ModalAnswers answers({[operation, folder](QWidget *d) {
                auto *dlg = qobject_cast<SaveAsDialog *>(d);
                QVERIFY(dlg);
                dlg->comboBox_type->setCurrentIndex(dlg->comboBox_type->findData(QStringLiteral("png")));
                dlg->open_dir(folder, false);
                if (operation == Operation::SaveAs) {
                    dlg->lineEdit_fileName->setText(QStringLiteral("copy.png"));
                    // The zero timer puts the click off until the event loop runs again, after
                    // this answer has returned. The return also keeps the reject() below from
                    // closing the dialog before it has saved.
                    QTimer::singleShot(0, dlg->pushButton_save, &QPushButton::click);
                    return;
                }
                if (operation == Operation::SaveAsNewFolder) {
                    // A second set of answers for the name prompt, which opens on top of the
                    // save-as dialog while the outer answer is still running.
                    ModalAnswers name({ModalAnswers::text(QStringLiteral("made"))});
                    dlg->pushButton_new->click();
                    QCOMPARE(name.left(), 0);
                } else {
                    // Picks c.png while the window has b.png selected, so the deletion does not
                    // take the window's own selected picture away.
                    QVERIFY(pickInSaveAs(dlg, QStringLiteral("c.png")));
                    dlg->delete_selected();
                }
                dlg->reject();
            }});
            w->saveAs();
            QCOMPARE(answers.left(), 0);
            break;
        }
        case Operation::ContactSheet: {
            ModalAnswers answers({createSmallPngSheet});
            w->actionContact_Sheet->trigger();
            QCOMPARE(answers.left(), 0);
            // The window opens the sheet once the dialog has closed.
            const QString sheet = shown + QStringLiteral("/shown.png");
            QTRY_COMPARE_WITH_TIMEOUT(windowfixture::shownPath(w), sheet, 20000);
            break;
        }
        case Operation::Comment: {
            w->dock_exif->raise();
            QTRY_VERIFY(w->exifGroupBox->textEdit->isEnabled());
            // Typed keys are added to the text already in the box, so it must be empty for the
            // final comparison to hold.
            w->exifGroupBox->textEdit->clear();
            QTest::keyClicks(w->exifGroupBox->textEdit, QStringLiteral("Beach at dawn"));
            QTest::mouseClick(w->exifGroupBox->pushButton_save, Qt::LeftButton);
            QCOMPARE(w->current_viewer->get_current_text(), QStringLiteral("Beach at dawn"));
            break;
        }
        case Operation::DeleteExif:
            // The length of 6 is given because the two zero bytes would otherwise end the string
            // after "Exif". Finding the marker first keeps the check after the command from
            // passing on a file that never had it.
            QVERIFY(readFile(shown + QStringLiteral("/a.jpg")).contains(QByteArray("Exif\0\0", 6)));
            w->actionDelete_EXIF_Info->trigger();
            QVERIFY(!readFile(shown + QStringLiteral("/a.jpg")).contains(QByteArray("Exif\0\0", 6)));
            break;
        case Operation::NewFolder: {
            // The data row expects "made" inside the shown folder, so the tree must stand on that
            // folder before the command runs.
            QCOMPARE(w->treeModel->filePath(w->treeView->currentIndex()), shown);
            ModalAnswers answers({ModalAnswers::text(QStringLiteral("made"))});
            w->actionCreate_New_Folder->trigger();
            QCOMPARE(answers.left(), 0);
            break;
        }
        case Operation::SetTimestamp: {
            ModalAnswers answers({[](QWidget *d) {
                auto *dlg = qobject_cast<lastModifiedDialog *>(d);
                QVERIFY(dlg);
                // Year, month, day, hour and minute in one run of digits: 202103040506 is 4 March
                // 2021, 05:06, with the seconds at zero as compared below.
                QVERIFY(dlg->set_time_text(QStringLiteral("202103040506")));
                dlg->accept();
            }});
            w->actionSet_Timestamp->trigger();
            QCOMPARE(answers.left(), 0);
            QCOMPARE(QFileInfo(shown + QStringLiteral("/b.png")).lastModified(),
                     QDateTime(QDate(2021, 3, 4), QTime(5, 6)));
            break;
        }
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(windowtest::preparePictureFolder(tmp));
        w = windowtest::startCleanWindow({ContactSheetDlg::settingsApplication()});
    }

    void cleanupTestCase() { w.reset(); }

    void ownChangeIsNotAnOutsideChange_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("after");
        // For operations that rewrite files but add, remove and rename none.
        const QStringList all{"a.jpg", "b.png", "c.png"};
        QTest::newRow("batch rename") << Operation::BatchRename << QStringList{"b.png"}
                                      << QStringList{"a.jpg", "c.png", "renamed1.png"};
        QTest::newRow("batch convert") << Operation::BatchConvert << QStringList{"b.png"}
                                       << QStringList{"a.jpg", "b.jpg", "b.png", "c.png"};
        QTest::newRow("save as") << Operation::SaveAs << QStringList{"b.png"}
                                 << QStringList{"a.jpg", "b.png", "c.png", "copy.png"};
        // A folder sorts above the pictures, so "made" comes first although it follows c.png by
        // name.
        QTest::newRow("save-as dialog's new folder") << Operation::SaveAsNewFolder << QStringList{"b.png"}
                                                     << QStringList{"made", "a.jpg", "b.png", "c.png"};
        QTest::newRow("save-as dialog's delete")
            << Operation::SaveAsTrash << QStringList{"b.png"} << QStringList{"a.jpg", "b.png"};
        QTest::newRow("contact sheet") << Operation::ContactSheet << QStringList{"b.png", "c.png"}
                                       << QStringList{"a.jpg", "b.png", "c.png", "shown.png"};
        QTest::newRow("saved comment") << Operation::Comment << QStringList{"a.jpg"} << all;
        QTest::newRow("deleted Exif") << Operation::DeleteExif << QStringList{"a.jpg"} << all;
        QTest::newRow("new folder") << Operation::NewFolder << QStringList{"b.png"}
                                    << QStringList{"made", "a.jpg", "b.png", "c.png"};
        QTest::newRow("set timestamp") << Operation::SetTimestamp << QStringList{"b.png", "c.png"} << all;
    }

    void ownChangeIsNotAnOutsideChange()
    {
        QFETCH(Operation, operation);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, after);
        parent = tmp.filePath(QStringLiteral("case%1").arg(++cases));
        shown = parent + QStringLiteral("/shown");
        QVERIFY(QDir().mkpath(shown));
        const QImage picture = testsupport::makePicture(QSize(40, 30));
        // Gives a.jpg the Exif block that the deleted Exif row looks for, with an 8 x 6 thumbnail
        // in the picture's own 4:3 shape.
        QVERIFY(writeFile(shown + QStringLiteral("/a.jpg"),
                          cameraJpeg(picture, encodedJpeg(picture.scaled(8, 6)))));
        for (const char *name : {"b.png", "c.png"})
            QVERIFY(!testsupport::writePicture(shown, QLatin1String(name), QSize(40, 30), "PNG").isEmpty());
        // The folder is read only once its making is past, as a folder the user comes to is.
        platform::waitForTheFileClock();
        QVERIFY(windowfixture::openFolder(w, shown));
        QCOMPARE(shownNames(w.get()), (QStringList{"a.jpg", "b.png", "c.png"}));
        selectNames(selected);

        perform(operation);
        // A failed check inside perform() leaves only perform(), so the test has to ask for itself
        // whether to go on.
        if (QTest::currentTestFailed())
            return;
        QCoreApplication::processEvents();
        windowtest::waitForViewerPictures(w.get());
        QCOMPARE(shownNames(w.get()), after);
        // Taken after the operation, not from the data row, because an operation may change the
        // selection itself; only what beside.png does to it matters from here on.
        const QStringList selectedAfter = w->get_selected_fn_list(false);

        // Set up only now, so that reloads belonging to the operation itself are not counted.
        QSignalSpy resets(windowfixture::listModel(w), &QAbstractItemModel::modelAboutToBeReset);
        // A timeout of the watcher's timer shows that it noticed the new file and had its chance
        // to reload. Without waiting for it, a count of zero resets would prove nothing.
        QSignalSpy settled(windowfixture::folderWatcher(w)->timer(), &QTimer::timeout);
        QVERIFY(writeFile(parent + QStringLiteral("/beside.png"), pngBytes()));
        QTRY_VERIFY_WITH_TIMEOUT(settled.count() >= 1, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(shownNames(w.get()), after);
        QCOMPARE(w->get_selected_fn_list(false), selectedAfter);

        // Watched again: another program's picture arrives in the list.
        QVERIFY(writeFile(shown + QStringLiteral("/zz.png"), pngBytes()));
        QTRY_VERIFY_WITH_TIMEOUT(shownNames(w.get()).contains(QStringLiteral("zz.png")), 10000);
    }
};

VEMLARIX_TEST_MAIN(TestOwnChanges)
#include "tst_ownchanges.moc"
