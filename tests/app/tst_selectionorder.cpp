// The dialogs fed with the selected files list them in the order the views show them, however
// the selection was made: a shift-click range or Ctrl clicks, in the grid or in the table.

#include "modalanswers.h"
#include "windowfixture.h"

#include "browse/iconview.h"
#include "convert/convertdlg.h"
#include "fileops/renamedlg.h"
#include "print/contactsheetdlg.h"
#include "print/printdialog.h"
#include "widgets/filetreewidget.h"

#include <QAction>
#include <QScrollBar>

using namespace windowfixture;

namespace {

// Notes the names a dialog with a file list shows, then closes it.
template <typename Dialog> ModalAnswers::Handler listedNames(QStringList *names)
{
    return [names](QWidget *w) {
        if (auto *dialog = qobject_cast<Dialog *>(w))
            for (int i = 0; i < dialog->fileTreeWidget->topLevelItemCount(); ++i)
                names->append(dialog->fileTreeWidget->topLevelItem(i)->text(0));
        static_cast<QDialog *>(w)->reject();
    };
}

} // namespace

class TestSelectionOrder : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString folder;
    QStringList pictures;

    // A click as the user makes it, on the middle of the row's cell.
    static void clickRow(QAbstractItemView *view, int row, Qt::KeyboardModifiers modifiers)
    {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QVERIFY2(cell.isValid() && view->viewport()->rect().contains(cell.center()),
                 qPrintable(QString::number(row)));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        for (int i = 1; i <= 12; ++i)
            pictures << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        folder = makeFolder(tmp, files(pictures));
    }

    void dialogsListTheViewsOrder_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("descending");
        // Clicks as (row, modifier) pairs: the first without a modifier.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QList<int>>("expected"); // view rows, top to bottom
        QTest::addColumn<int>("dialog");          // 0 print, 1 contact sheet, 2 convert, 3 rename

        const QList<int> whole{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        for (int dialog = 0; dialog < 4; ++dialog) {
            const QByteArray d = QByteArray::number(dialog);
            QTest::newRow(("grid range " + d).constData())
                << true << false << QList<int>{0, 11} << QList<int>{0, shift} << whole << dialog;
            QTest::newRow(("table range " + d).constData())
                << false << false << QList<int>{0, 11} << QList<int>{0, shift} << whole << dialog;
        }
        QTest::newRow("grid range backwards") << true << false << QList<int>{10, 1} << QList<int>{0, shift}
                                              << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 0;
        QTest::newRow("grid ctrl") << true << false << QList<int>{9, 2, 6, 0}
                                   << QList<int>{0, ctrl, ctrl, ctrl} << QList<int>{0, 2, 6, 9} << 0;
        QTest::newRow("table ctrl") << false << false << QList<int>{9, 2, 6, 0}
                                    << QList<int>{0, ctrl, ctrl, ctrl} << QList<int>{0, 2, 6, 9} << 1;
        QTest::newRow("grid range then ctrl")
            << true << false << QList<int>{7, 2, 11} << QList<int>{0, shift, ctrl}
            << QList<int>{2, 3, 4, 5, 6, 7, 11} << 2;
        QTest::newRow("grid range descending")
            << true << true << QList<int>{0, 11} << QList<int>{0, shift} << whole << 0;
        QTest::newRow("table ctrl descending")
            << false << true << QList<int>{9, 2, 6, 0} << QList<int>{0, ctrl, ctrl, ctrl}
            << QList<int>{0, 2, 6, 9} << 3;
    }
    void dialogsListTheViewsOrder()
    {
        QFETCH(bool, grid);
        QFETCH(bool, descending);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, modifiers);
        QFETCH(QList<int>, expected);
        QFETCH(int, dialog);

        auto w = startWindow();
        // Wide enough for several cells in a grid row, so that a range spans rows of the grid.
        w->resize(1200, 900);
        windowfixture::openFolder(w, folder);
        QCoreApplication::processEvents();
        if (descending) {
            w->actionDescending->trigger();
            QCoreApplication::processEvents();
        }
        QAbstractItemView *view = grid ? static_cast<QAbstractItemView *>(w->iconView)
                                       : static_cast<QAbstractItemView *>(w->tableView);
        QTRY_VERIFY(view->isVisible() && view->visualRect(view->model()->index(11, 0)).isValid());
        if (grid) {
            // Four cells to a grid row, as in a narrow window: a range over twelve cells then has a
            // first row, whole rows in the middle and a last row.
            w->iconView->setFixedWidth(4 * w->iconView->gridSize().width() +
                                       w->iconView->verticalScrollBar()->sizeHint().width() + 8);
            QCoreApplication::processEvents();
            QTRY_VERIFY(view->visualRect(view->model()->index(8, 0)).top() >
                        view->visualRect(view->model()->index(4, 0)).top());
            QVERIFY(view->visualRect(view->model()->index(4, 0)).top() >
                    view->visualRect(view->model()->index(0, 0)).top());
        }
        for (int i = 0; i < rows.size(); ++i) {
            view->scrollTo(view->model()->index(rows.at(i), 0));
            clickRow(view, rows.at(i), Qt::KeyboardModifiers(modifiers.at(i)));
        }

        const QStringList shown = shownNames(w.get());
        QStringList want;
        for (int row : expected)
            want << shown.at(row);

        QStringList names;
        ModalAnswers answers({dialog == 0   ? listedNames<PrintDialog>(&names)
                              : dialog == 1 ? listedNames<ContactSheetDlg>(&names)
                              : dialog == 2 ? listedNames<ConvertDlg>(&names)
                                            : listedNames<RenameDlg>(&names)});
        if (dialog == 0) {
            QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
        } else if (dialog == 1) {
            w->actionContact_Sheet->trigger();
        } else {
            // The Batch menu's "Convert..." and "Rename...".
            windowfixture::entry(w->batchMenu,
                                 dialog == 2 ? QStringLiteral("Convert...") : QStringLiteral("Rename..."))
                ->trigger();
        }
        QCOMPARE(answers.left(), 0);
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(names, want);
    }
};

VEMLARIX_TEST_MAIN(TestSelectionOrder)
#include "tst_selectionorder.moc"
