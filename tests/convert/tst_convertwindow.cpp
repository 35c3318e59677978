#include "mainwindowfixture.h"
#include "testsupport.h"

#include "modalanswers.h"

#include "app/mainwindow.h"
#include "browse/tableview.h"
#include "convert/convertdlg.h"
#include "store/keymap.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QSettings>
#include <QTableView>

#include <memory>

namespace {

std::unique_ptr<MainWindow> startWindow(const QString &folder)
{
    auto w = windowtest::startCleanWindow();
    w->dirSelected(folder);
    QCoreApplication::processEvents();
    return w;
}

void selectRows(MainWindow *w, const QList<int> &rows)
{
    QItemSelectionModel *selection = w->tableView->selectionModel();
    QAbstractItemModel *proxy = w->tableView->model();
    selection->clearSelection();
    for (int row : rows)
        selection->select(QItemSelection(proxy->index(row, 0), proxy->index(row, proxy->columnCount() - 1)),
                          QItemSelectionModel::Select);
    QCoreApplication::processEvents();
}

} // namespace

class TestConvertWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void actionOpensTheDialogWithTheSelection()
    {
        const QString folder = tmp.path() + QStringLiteral("/one");
        QDir().mkpath(folder + QStringLiteral("/sub"));
        for (const char *name : {"a.png", "b.png", "c.png"})
            QVERIFY(!testsupport::writePicture(folder, QLatin1String(name), QSize(8, 6), "PNG").isEmpty());
        testsupport::writePicture(folder + QStringLiteral("/sub"), QStringLiteral("s.png"), QSize(8, 6),
                                  "PNG");
        auto w = startWindow(folder);
        QVERIFY(w->actionConvert->isEnabled());
        QVERIFY(w->batchMenu->actions().contains(w->actionConvert));
        // Rows: sub, a.png, b.png, c.png.
        selectRows(w.get(), {0, 2});
        QStringList listed;
        QString title;
        ModalAnswers modals({[&](QWidget *d) {
            auto *dlg = qobject_cast<ConvertDlg *>(d);
            QVERIFY(dlg);
            title = dlg->windowTitle();
            listed = dlg->fileTreeWidget->get_list_dirfn();
            dlg->reject();
        }});
        w->actionConvert->trigger();
        QCOMPARE(modals.left(), 0);
        QCOMPARE(title, QStringLiteral("Convert Image"));
        QCOMPARE(listed, (QStringList{folder + "/sub/s.png", folder + "/b.png"}));
        QVERIFY(!w->convertDlg);
    }

    // Outputs written into the folder on show reach its rows.
    void runIntoTheCurrentFolderUpdatesTheRows()
    {
        const QString folder = tmp.path() + QStringLiteral("/two");
        QDir().mkpath(folder);
        for (const char *name : {"a.png", "b.png"})
            QVERIFY(!testsupport::writePicture(folder, QLatin1String(name), QSize(8, 6), "PNG").isEmpty());
        auto w = startWindow(folder);
        const int before = w->list_jpginfo->size();
        selectRows(w.get(), {0, 1});
        ModalAnswers modals({[&](QWidget *d) {
            auto *dlg = qobject_cast<ConvertDlg *>(d);
            dlg->fileTypeCombo->setCurrentIndex(
                dlg->fileTypeCombo->findText(QStringLiteral("JPG image (*.jpg)")));
            dlg->convert();
        }});
        w->actionConvert->trigger();
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a.jpg")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/b.jpg")));
        QCOMPARE(w->list_jpginfo->size(), before + 2);
        QCOMPARE(w->tableView->model()->rowCount(), before + 2);
        QCOMPARE(w->lji_manager_ptr->list_jpginfo_ptr, w->list_jpginfo);
    }
};

VEMLARIX_TEST_MAIN(TestConvertWindow)
#include "tst_convertwindow.moc"
