// Where the keyboard goes after a folder load: a load the user makes in the folder tree leaves
// the keys in the tree, so that Down walks on through the folders and Delete means the folder;
// a load from anywhere else hands them to the viewer.

#include "modalanswers.h"
#include "windowfixture.h"

#include "browse/treemodel.h"

#include <QTreeView>

using namespace windowfixture;

class TestTreeFocus : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString top;

    QString sub(const QString &name) const { return top + QLatin1Char('/') + name; }

    // The window active with the keys in the tree, its current folder `folder`, as after a click
    // on the folder's row.
    static void clickFolder(MainWindow *w, const QString &folder)
    {
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QModelIndex index = w->treeModel->index(folder);
        QVERIFY(index.isValid());
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            w->treeView->expand(up);
        w->treeView->scrollTo(index);
        const QRect row = w->treeView->visualRect(index);
        QVERIFY(row.isValid());
        QTest::mouseClick(w->treeView->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE(windowfixture::shownFolder(w), folder);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        top = tmp.filePath(QStringLiteral("top"));
        for (const char *name : {"a", "b", "c", "d"}) {
            QVERIFY(QDir().mkpath(sub(name)));
            QVERIFY(
                !testsupport::writePicture(sub(name), QStringLiteral("x.png"), QSize(8, 6), "PNG").isEmpty());
        }
    }

    void downWalksThroughTheFolders_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("reached");
        QTest::newRow("click only") << "a" << 0 << "a";
        QTest::newRow("one Down") << "a" << 1 << "b";
        QTest::newRow("three Downs") << "a" << 3 << "d";
        QTest::newRow("Up from the last") << "d" << -2 << "b";
    }
    void downWalksThroughTheFolders()
    {
        QFETCH(QString, clicked);
        QFETCH(int, presses);
        QFETCH(QString, reached);
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, sub(clicked == "a" ? "b" : "a")));
        clickFolder(w.get(), sub(clicked));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->treeView));
        for (int i = 0; i < qAbs(presses); ++i) {
            QTest::keyClick(QApplication::focusWidget(), presses > 0 ? Qt::Key_Down : Qt::Key_Up);
            QCoreApplication::processEvents();
        }
        QCOMPARE(windowfixture::shownFolder(w), sub(reached));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->treeView));
        // The folder's picture is shown all the same.
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("x.png"));
    }

    // Delete after a click in the tree asks about the folder, not about the picture shown.
    void deleteAfterAClickMeansTheFolder()
    {
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, sub("a")));
        clickFolder(w.get(), sub("b"));
        QTRY_COMPARE(windowfixture::shownPicture(w), QStringLiteral("x.png"));
        ModalAnswers answers({ModalAnswers::button(QMessageBox::No)});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTRY_COMPARE(answers.left(), 0);
        QCOMPARE(answers.unexpected, 0);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().startsWith(sub("b") + QStringLiteral(" is not empty.")),
                 qPrintable(answers.texts.first()));
        QVERIFY(QFileInfo::exists(sub("b/x.png")));
    }

    // Loads asked for elsewhere (the Up command, the folder history) give the keys to the viewer.
    void otherLoadsFocusTheViewer_data()
    {
        QTest::addColumn<int>("how"); // 0 Up command, 1 history back
        QTest::newRow("Up") << 0;
        QTest::newRow("history") << 1;
    }
    void otherLoadsFocusTheViewer()
    {
        QFETCH(int, how);
        auto w = startWindow();
        QVERIFY(windowfixture::openFolder(w, sub("a")));
        clickFolder(w.get(), sub("c"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->treeView));
        if (how == 0)
            w->actionUp_Folder->trigger();
        else
            w->actionPrevious_Folder->trigger();
        QCOMPARE(windowfixture::shownFolder(w), how == 0 ? top : sub("a"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->current_viewer));
    }
};

VEMLARIX_TEST_MAIN(TestTreeFocus)
#include "tst_treefocus.moc"
