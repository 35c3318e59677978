#include "testsupport.h"

#include "fileopsfixtures.h"
#include "windowcases.h"

#include "app/mainwindow.h"
#include "browse/treemodel.h"
#include "fileops/overwritedlg.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

using namespace fixtures;

namespace {

QString trashDir()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash");
}

// The button Return clicks in a question, as the dialog shows it.
QAbstractButton *defaultOf(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w))
        return box->defaultButton();
    for (QPushButton *button : w->findChildren<QPushButton *>())
        if (button->isDefault() && button->isVisible())
            return button;
    return nullptr;
}

// The answer that replaces or deletes nothing.
QAbstractButton *keepingOf(QWidget *w)
{
    if (auto *box = qobject_cast<QMessageBox *>(w))
        return box->button(QMessageBox::No);
    if (auto *dialog = qobject_cast<OverwriteDlg *>(w))
        return dialog->buttonBox->button(QDialogButtonBox::No);
    return nullptr;
}

} // namespace

// Every question that could replace or delete a file, held open: its default is the answer that
// keeps, and Return (the user's quick "go on") leaves every byte where it was.
class TestKeepingAnswers : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { w.reset(); }

    void init()
    {
        makeFolder();
        QDir(trashDir()).removeRecursively();
    }

    void cleanup()
    {
        leaveFolder();
        w->copy_cut_src_dirdfn_list.clear();
        QFile::remove(trashDir());
        QDir(trashDir()).removeRecursively();
        temp.reset();
    }

    void returnKeeps_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("kept"); // the file that must stay as it was
        QTest::addColumn<int>("before");   // questions answered Yes before the one held open
        QTest::newRow("paste a picture over one") << "paste file" << "B/x.jpg" << 0;
        QTest::newRow("paste a folder over one") << "paste folder" << "B/album/x.jpg" << 0;
        QTest::newRow("delete a picture for good") << "delete" << "A/x.jpg" << 0;
        QTest::newRow("move a picture to the trash") << "trash" << "A/x.jpg" << 0;
        QTest::newRow("the trash refuses: delete it for good?") << "trash refused" << "A/x.jpg" << 1;
        QTest::newRow("delete a folder from the tree") << "folder" << "A/album/x.jpg" << 0;
    }

    void returnKeeps()
    {
        QFETCH(QString, question);
        QFETCH(QString, kept);
        QFETCH(int, before);
        QVERIFY(writeFile(path("A/x.jpg"), "the new x"));
        QVERIFY(writeFile(path("A/album/x.jpg"), "the new album's x"));
        QVERIFY(writeFile(path("B/x.jpg"), "the old x"));
        QVERIFY(writeFile(path("B/album/x.jpg"), "the old album's x"));
        const QByteArray keptBytes = readFile(path(kept));
        setDeletePreferences(question != "delete" && question != "folder");
        if (question == "trash refused")
            QVERIFY(writeFile(trashDir(), "not a folder"));

        // Any modal window: one that Return opens by mistake is closed and counted.
        DialogAnswerer answerer;
        for (int i = 0; i < before; ++i)
            answerer.add([](QWidget *d) { qobject_cast<QMessageBox *>(d)->button(QMessageBox::Yes)->click(); });
        QAbstractButton *shownDefault = nullptr;
        QAbstractButton *keeping = nullptr;
        answerer.add([&](QWidget *d) {
            shownDefault = defaultOf(d);
            keeping = keepingOf(d);
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : d, Qt::Key_Return);
            // Return that clicks nothing would leave the question open for ever.
            if (d->isVisible())
                static_cast<QDialog *>(d)->reject();
        });

        open("A");
        if (question.startsWith("paste")) {
            WindowFixture::select({question == "paste file" ? "x.jpg" : "album"});
            w->actionCopy->trigger();
            open("B");
            w->actionPaste->trigger();
        } else if (question == "folder") {
            const QModelIndex album = w->treeModel->index(path("A/album"));
            QVERIFY(album.isValid());
            w->treeView->setCurrentIndex(album);
            w->remove_dir();
        } else {
            WindowFixture::select({"x.jpg"});
            w->actionDelete->trigger();
        }
        QCOMPARE(answerer.answered(), before + 1);
        QVERIFY(keeping);
        QCOMPARE(shownDefault, keeping);
        QCOMPARE(readFile(path(kept)), keptBytes);
    }
};

VEMLARIX_TEST_MAIN(TestKeepingAnswers)
#include "tst_keepinganswers.moc"
