/*
 * Checks that the main window's contact sheet entry follows the selection, opens its dialog
 * modally and hands a finished sheet to the viewer. The cases share one temporary folder, filled
 * before the first of them, while the dialog's stored settings are cleared before each. A case
 * starts its own window, opens the folder, lets pending events run and then selects rows by
 * number, so those numbers rest on the order of the listing. Callbacks that answer a modal dialog
 * must be set up before the call that opens it.
 */
#include "contactsheetanswer.h"
#include "windowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"

#include "app/mainwindow.h"
#include "print/contactsheetdlg.h"
#include "viewer/imageviewer.h"
#include "widgets/filetreewidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>

namespace {

using windowtest::selectRows;

} // namespace

class TestContactSheetWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(windowtest::preparePictureFolder(tmp, {"a.png", "b.png", "c.png", "Sub/d.png"}));
    }

    void init() { QSettings(QStringLiteral("turvanelo"), ContactSheetDlg::settingsApplication()).clear(); }

    void entryFollowsTheSelection()
    {
        auto w = windowtest::startCleanWindow();
        QVERIFY(w->menuTools->actions().contains(w->actionContact_Sheet));
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        // The menu state is recomputed by hand after each change of selection, so the check does
        // not depend on when the window would do so itself.
        selectRows(w.get(), {});
        w->enDisable_menuActions(0);
        QVERIFY(!w->actionContact_Sheet->isEnabled());
        selectRows(w.get(), {1});
        w->enDisable_menuActions(0);
        QVERIFY(w->actionContact_Sheet->isEnabled());
    }

    // The menu entry opens the dialog modally with the selected names, folders first.
    void actionOpensTheDialogForTheSelection()
    {
        auto w = windowtest::startCleanWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        // With folders first the rows are Sub, a.png, b.png, c.png, so 0 and 2 pick Sub and b.png.
        selectRows(w.get(), {0, 2});
        QStringList names;
        bool modal = false;
        // Runs inside the dialog's own event loop, so it just records; the comparisons follow once
        // reject() has let trigger() return.
        ModalAnswers answers({[&](QWidget *widget) {
            auto *dialog = qobject_cast<ContactSheetDlg *>(widget);
            modal = dialog && dialog->isModal() &&
                    dialog->windowTitle() == QStringLiteral("Create Contact Sheet");
            if (dialog)
                for (int i = 0; i < dialog->fileTreeWidget->topLevelItemCount(); ++i)
                    names << dialog->fileTreeWidget->topLevelItem(i)->text(0);
            static_cast<QDialog *>(widget)->reject();
        }});
        w->enDisable_menuActions(0);
        w->actionContact_Sheet->trigger();
        QVERIFY(modal);
        QCOMPARE(names, (QStringList{QStringLiteral("Sub"), QStringLiteral("b.png")}));
        QCOMPARE(answers.unexpected, 0);
        // Nothing is kept open.
        QVERIFY(w->findChildren<ContactSheetDlg *>().isEmpty());
    }

    // A created sheet is written into the current folder and handed to the window to open.
    void createdSheetOpens()
    {
        // Stays the last case: its sheet remains in the shared folder, where one more picture
        // could shift the row numbers used above.
        auto w = windowtest::startCleanWindow();
        windowfixture::openFolder(w, tmp.path());
        QCoreApplication::processEvents();
        selectRows(w.get(), {1, 2});
        ModalAnswers answers({createSmallPngSheet});
        w->contactSheet();
        const QString sheet = QDir(tmp.path()).dirName() + QStringLiteral(".png");
        const QString sheetPath = tmp.path() + QLatin1Char('/') + sheet;
        QVERIFY(QFileInfo(sheetPath).isFile());
        QCOMPARE(answers.unexpected, 0);
        // The window opens the new sheet in the viewer once the dialog has closed.
        QTRY_VERIFY_WITH_TIMEOUT(w->current_viewer, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(windowfixture::shownPath(w), sheetPath, 20000);
    }
};

VEMLARIX_TEST_MAIN(TestContactSheetWindow)
#include "tst_contactsheetwindow.moc"
