/*
 * Runs the real main window and follows a print request from its entries in the menu, the tool bar
 * and the keyboard to the dialog that opens. Each test starts a window of its own, opens a
 * temporary folder and sets the selection. It then installs a ModalAnswers object before it
 * triggers printing, since the dialog is answered while the trigger is still running. The handler
 * reads the dialog's list into the test's variables and cancels, and the test compares them
 * afterwards.
 */
#include "windowfixture.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "modalanswers.h"
#include "print/printdialog.h"
#include "store/keymap.h"
#include "viewer/imageviewer.h"
#include "widgets/filetreewidget.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <memory>

namespace {

std::unique_ptr<MainWindow> startWindow()
{
    return windowtest::startCleanWindow();
}

using windowtest::selectRows;

// Answers the print dialog by noting the names it lists and cancelling it.
ModalAnswers::Handler seePrintDialog(QStringList *names, bool *seen)
{
    // The pointers are captured as they are, so the names and the flag have to outlive the
    // ModalAnswers object that holds this handler; the tests declare them before it.
    return [names, seen](QWidget *w) {
        auto *dialog = qobject_cast<PrintDialog *>(w);
        *seen = dialog && dialog->isModal();
        if (dialog)
            for (int i = 0; i < dialog->fileTreeWidget->topLevelItemCount(); ++i)
                names->append(dialog->fileTreeWidget->topLevelItem(i)->text(0));
        // Rejected even if it is no PrintDialog, so that an unexpected dialog ends in a failed
        // check of seen and not in a test that waits. The widget has to be a QDialog, as this cast
        // does not check.
        static_cast<QDialog *>(w)->reject();
    };
}

} // namespace

class TestPrintWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private slots:
    void initTestCase() { QVERIFY(windowtest::preparePictureFolder(tmp, {"a.png", "b.png", "c.png"})); }

    void entriesAreThereAndEnabled()
    {
        auto w = startWindow();
        QVERIFY(w->menuFile->actions().contains(w->actionPrint));
        QVERIFY(w->viewerContextMenu->actions().contains(w->actionPrint));
        QVERIFY(w->toolBar->actions().contains(w->actionTool_Print));
        QVERIFY(w->actionPrint->isEnabled());
        QVERIFY(w->actionTool_Print->isEnabled());
        QCOMPARE(w->actionTool_Print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    }

    void actionsOpenTheDialogForTheSelection_data()
    {
        QTest::addColumn<int>("entry"); // 0 File menu, 1 tool bar and Ctrl+P, 2 the key itself
        QTest::newRow("File menu") << 0;
        QTest::newRow("tool bar") << 1;
        QTest::newRow("Ctrl+P") << 2;
    }
    void actionsOpenTheDialogForTheSelection()
    {
        QFETCH(int, entry);
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        // Rows count from 0, so these are b.png and c.png. Leaving out a.png shows that the dialog
        // lists the selection and not the whole folder, and the viewer takes the first selected
        // picture.
        selectRows(w.get(), {1, 2});
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));
        QStringList names;
        bool seen = false;
        ModalAnswers answers({seePrintDialog(&names, &seen)});
        if (entry == 0)
            w->actionPrint->trigger();
        else if (entry == 1)
            w->actionTool_Print->trigger();
        else
            QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(names, (QStringList{QStringLiteral("b.png"), QStringLiteral("c.png")}));
        QCOMPARE(answers.unexpected, 0);
        // The viewer shows its picture again.
        QCoreApplication::processEvents();
        QCOMPARE(windowfixture::shownPicture(w), QStringLiteral("b.png"));
    }

    // With nothing in the viewers the dialog opens empty and nothing gets selected afterwards.
    void emptyViewersStayEmpty()
    {
        auto w = startWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        selectRows(w.get(), {});
        // Clearing the selection is not relied on to empty the viewers; each one is unloaded, and
        // the check below makes sure of it before printing starts.
        for (int i = 0; i < w->num_viewers; ++i)
            w->image_viewer[i]->unload();
        QVERIFY(windowfixture::shownPicture(w).isEmpty());
        QStringList names;
        bool seen = false;
        ModalAnswers answers({seePrintDialog(&names, &seen)});
        w->print();
        QVERIFY(seen);
        QVERIFY(names.isEmpty());
        // Work queued while the dialog closed has to run first, or a selection restored late would
        // go unnoticed.
        QCoreApplication::processEvents();
        QVERIFY(w->tableView->selectionModel()->selectedRows().isEmpty());
        QVERIFY(windowfixture::shownPicture(w).isEmpty());
    }

    // A folder in the selection comes with the pictures in it, and only with those: the kinds are
    // the window's.
    void aSelectedFolderBringsItsPictures()
    {
        const QString top = tmp.filePath(QStringLiteral("with-folder"));
        QVERIFY(QDir().mkpath(top + QStringLiteral("/sub")));
        QVERIFY(!testsupport::writePicture(top + QStringLiteral("/sub"), QStringLiteral("x.png"),
                                           QSize(40, 30), "PNG")
                     .isEmpty());
        // The text file lies beside the picture so that a dialog listing whatever the folder holds
        // would fail the comparison.
        QFile notes(top + QStringLiteral("/sub/notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a picture") > 0);
        notes.close();
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, top));
        QCoreApplication::processEvents();
        windowfixture::selectNames(w, {QStringLiteral("sub")});
        QStringList listed;
        ModalAnswers answers({[&listed](QWidget *m) {
            if (auto *dialog = qobject_cast<PrintDialog *>(m))
                for (int i = 0; i < dialog->fileTreeWidget->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem *item = dialog->fileTreeWidget->topLevelItem(i);
                    // The tree is flattened in order, the folder's row first and then its children
                    // with the folder's name in front, so one list checks both nesting and order.
                    listed << item->text(0);
                    for (int c = 0; c < item->childCount(); ++c)
                        listed << item->text(0) + QLatin1Char('/') + item->child(c)->text(0);
                }
            static_cast<QDialog *>(m)->reject();
        }});
        w->actionPrint->trigger();
        // Exactly one dialog may have come up; a second, such as a message about the text file,
        // would raise the count.
        QCOMPARE(answers.titles.size(), 1);
        QCOMPARE(listed, (QStringList{QStringLiteral("sub"), QStringLiteral("sub/x.png")}));
    }
};

VEMLARIX_TEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
