/*
 * Checks the label and value rows that describe a file or folder, and the dialog that shows them.
 * The tests make their entries in one temporary folder, ask for the rows and look them up by
 * label. Rows that must be absent are tested as well as those that must be there. The dialog test
 * then finds the window among the application's top-level widgets and follows it until it is
 * deleted.
 */
#include "testsupport.h"

#include "platform/fileproperties.h"
#include "platform/files.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>

#include <pwd.h>
#include <unistd.h>

namespace {

// Makes the rows searchable by label. Their order is lost, and of two rows with the same label the
// later one stays.
QMap<QString, QString> asMap(const platform::PropertyRows &rows)
{
    QMap<QString, QString> map;
    for (const auto &row : rows)
        map.insert(row.first, row.second);
    return map;
}

// Name of the user running the test, who owns the files it makes; empty when the system has no
// entry for the user id.
QString userName()
{
    const passwd *pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

} // namespace

// The folder is shared by all tests and is not emptied between them, so each test uses names of
// its own.
class TestPlatformFileProperties : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    const QDateTime modified{QDate(2020, 5, 6), QTime(7, 8, 9)};

private slots:
    // Fixes the default locale, so that texts formatted with it don't depend on the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void picture()
    {
        const QString path =
            testsupport::writePicture(dir.path(), QStringLiteral("pic.png"), QSize(40, 30), "PNG");
        QVERIFY(!path.isEmpty());
        // Owner read and write plus group read is mode 0640, expected below as "rw-r-----".
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // Comes after the picture is written, since writing would set the modification time again.
        QVERIFY(platform::setFileTimes(path, modified));
        const QMap<QString, QString> rows = asMap(platform::filePropertyRows(path));
        QCOMPARE(rows.value("Name"), QStringLiteral("pic.png"));
        QCOMPARE(rows.value("Folder"), dir.path());
        // Only the exact byte count at the end is compared; the text before it is left open.
        QVERIFY2(rows.value("Size").endsWith("(" + QString::number(QFileInfo(path).size()) + " bytes)"),
                 qPrintable(rows.value("Size")));
        QVERIFY2(rows.value("Type").contains("image/png"), qPrintable(rows.value("Type")));
        QCOMPARE(rows.value("Modified"), QStringLiteral("2020-05-06 07:08:09"));
        QVERIFY(rows.contains("Created"));
        QVERIFY(rows.contains("Accessed"));
        QVERIFY(rows.value("Owner").startsWith(userName() + ':'));
        QCOMPARE(rows.value("Permissions"), QStringLiteral("rw-r-----"));
        QCOMPARE(rows.value("Picture size"), QStringLiteral("40 × 30 pixels"));
        QVERIFY(!rows.contains("Contains"));
    }

    void notAPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << "notes.txt";
        // Plain text behind a picture's suffix: the missing "Picture size" row shows that the
        // suffix alone doesn't make a picture.
        QTest::newRow("text named as picture") << "fake.jpg";
    }

    void notAPicture()
    {
        QFETCH(QString, name);
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some words\n");
        f.close();
        const QMap<QString, QString> rows = asMap(platform::filePropertyRows(path));
        QCOMPARE(rows.value("Name"), name);
        QVERIFY(!rows.contains("Picture size"));
        // "just some words" has 15 characters and the line break makes 16.
        QVERIFY(rows.value("Size").endsWith("(16 bytes)"));
        QCOMPARE(QFileInfo(path).size(), qint64(16)); // reading wrote nothing
    }

    void folder()
    {
        const QString path = dir.filePath(QStringLiteral("Trip"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/day 1")));
        QVERIFY(!testsupport::writePicture(path, QStringLiteral("a.jpg"), QSize(4, 4), "JPG").isEmpty());
        QVERIFY(
            !testsupport::writePicture(path, QStringLiteral(".hidden.png"), QSize(4, 4), "PNG").isEmpty());
        const QMap<QString, QString> rows = asMap(platform::filePropertyRows(path));
        QCOMPARE(rows.value("Name"), QStringLiteral("Trip"));
        // The count takes in the hidden picture: a.jpg and .hidden.png are the 2 files, "day 1" is
        // the folder. The plural stays even for one.
        QCOMPARE(rows.value("Contains"), QStringLiteral("2 files, 1 folders"));
        QVERIFY2(rows.value("Type").contains("inode/directory"), qPrintable(rows.value("Type")));
        QVERIFY(!rows.contains("Size"));
        QVERIFY(!rows.contains("Picture size"));
    }

    void missing()
    {
        // A path that is gone gives no rows at all, and for it, as for an empty path, the dialog
        // call returns false.
        QVERIFY(platform::filePropertyRows(dir.filePath(QStringLiteral("gone.jpg"))).isEmpty());
        QVERIFY(!platform::showFileProperties(dir.filePath(QStringLiteral("gone.jpg"))));
        QVERIFY(!platform::showFileProperties(QString()));
    }

    void dialog()
    {
        // The name holds a tag on purpose: a label that guessed the text format could read it as
        // markup and lose the "<b>" on screen.
        const QString path =
            testsupport::writePicture(dir.path(), QStringLiteral("<b>shown.png"), QSize(12, 10), "PNG");
        QVERIFY(platform::showFileProperties(path));
        // QPointer turns null when the dialog is destroyed, which the last check relies on.
        QPointer<QDialog> shown;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("FilePropertiesDialog") && w->isVisible())
                shown = qobject_cast<QDialog *>(w);
        }
        QVERIFY(shown);
        // The dialog must not block the rest of the program, nor this test, which goes on while it
        // is open.
        QVERIFY(!shown->isModal());
        QCOMPARE(shown->windowTitle(), QStringLiteral("<b>shown.png Properties"));
        QStringList texts;
        for (const QLabel *label : shown->findChildren<QLabel *>()) {
            texts << label->text();
            if (label->text() == QLatin1String("<b>shown.png"))
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QVERIFY(texts.contains("<b>shown.png"));
        QVERIFY(texts.contains("12 × 10 pixels"));
        QVERIFY(texts.contains("Picture size:"));
        shown->close();
        // A deferred delete waits for an event loop, and none runs inside the test function, so it
        // is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown);
    }
};

VEMLARIX_TEST_MAIN(TestPlatformFileProperties)
#include "tst_platform_fileproperties.moc"
