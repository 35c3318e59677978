// The grid writes every file name legibly: a byte of the name that is not UTF-8 is shown as the
// file manager shows it, escaped ("\xE9"), where a font would draw a box or nothing.

#include "windowfixture.h"

#include "browse/customtypefile.h"
#include "browse/iconview.h"

using namespace windowfixture;

class TestGridNames : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    QString folder;

    // The grid's cell of the name as the user sees it on the screen.
    static QImage cellImage(MainWindow *w, const QString &name)
    {
        const QModelIndex index = windowfixture::tableIndex(w, name);
        if (!index.isValid())
            return QImage();
        w->iconView->scrollTo(index);
        QCoreApplication::processEvents();
        return w->iconView->viewport()->grab(w->iconView->visualRect(index)).toImage();
    }

    static bool hasThumbnail(MainWindow *w, const QString &name)
    {
        return !windowfixture::tableIndex(w, name)
                    .data(Qt::DecorationRole)
                    .value<CustomTypeFile>()
                    .thumb_path.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        folder = tmp.filePath(QStringLiteral("names"));
        QVERIFY(QDir().mkpath(folder));
    }

    void bytesThatAreNotUtf8ShowEscaped_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // the name on the disk
        QTest::addColumn<QString>("shown");    // what the grid reads
        QTest::newRow("one byte") << QByteArray("caf\xe9.png") << QStringLiteral("caf\\xE9.png");
        QTest::newRow("two bytes") << QByteArray("\xfc\xdf.png") << QStringLiteral("\\xFC\\xDF.png");
        QTest::newRow("among UTF-8") << QByteArray("\xc3\xa9t\xe9.png") << QStringLiteral("\u00e9t\\xE9.png");
    }
    void bytesThatAreNotUtf8ShowEscaped()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString dir =
            folder + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()).remove(' ');
        QVERIFY(QDir().mkpath(dir));
        const QString odd = QFile::decodeName(bytes);
        // The same picture under the odd name, under a name spelled as it should show, and under
        // another name; "0.png", first in the order, takes the start selection.
        for (const QString &name : {QStringLiteral("0.png"), odd, shown, QStringLiteral("other.png")})
            QVERIFY2(!testsupport::writePicture(dir, name, QSize(40, 30), "PNG").isEmpty(), qPrintable(name));
        QVERIFY(QFileInfo::exists(QFile::decodeName(QFile::encodeName(dir) + '/' + bytes)));

        auto w = startWindow();
        w->resize(1000, 800);
        windowfixture::openFolder(w, dir);
        QTRY_COMPARE(windowfixture::shownFolder(w), dir);
        QCOMPARE(windowfixture::tableModel(w)->rowCount(), 4);
        for (const QString &name : {odd, shown, QStringLiteral("other.png")})
            QTRY_VERIFY2(hasThumbnail(w.get(), name), qPrintable(name));

        const QImage oddCell = cellImage(w.get(), odd);
        QVERIFY(!oddCell.isNull());
        QCOMPARE(oddCell, cellImage(w.get(), shown));
        // The grab shows the names: another name gives another cell.
        QVERIFY(oddCell != cellImage(w.get(), QStringLiteral("other.png")));

        // Shown in the viewer, the name reads the same in the window's title and over the picture.
        const QModelIndex index = windowfixture::tableIndex(w, odd);
        w->tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        QTRY_COMPARE(windowfixture::shownPicture(w), odd);
        QTRY_VERIFY2(w->windowTitle().startsWith(shown + QLatin1Char(' ')), qPrintable(w->windowTitle()));
        QVERIFY2(w->current_viewer->fileInfo_text.startsWith(shown + QLatin1Char(' ')),
                 qPrintable(w->current_viewer->fileInfo_text));
    }
};

VEMLARIX_TEST_MAIN(TestGridNames)
#include "tst_gridnames.moc"
