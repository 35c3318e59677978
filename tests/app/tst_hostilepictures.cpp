#include "hostilepictures.h"
#include "windowfixture.h"
#include "modalanswers.h"
#include "testsupport.h"
#include "wildpictures.h"

#include "app/mainwindow.h"
#include "browse/customtypefile.h"
#include "browse/iconview.h"
#include "browse/starsortfilterproxymodel.h"
#include "browse/thumbnailwriter.h"
#include "edit/editwindow.h"
#include "store/list_jpginfo_model.h"
#include "viewer/imageviewer.h"

#include <QHelpEvent>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QToolTip>

#include <fcntl.h>
#include <unistd.h>

// Pictures from the wild, through the window as a user meets them: opened from the command line,
// seen in the grid, taken into the edit window. None may take the memory a stated size asks for.
class TestHostilePictures : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;
    std::unique_ptr<MainWindow> w;
    QString damaged = "Cannot read this picture: the file is damaged or not a picture";
    QString tooLarge = "Cannot read this picture: it is too large (50000 x 50000)";
    QString rawFailed = "Cannot read this picture: the camera-raw decoder failed";
    QString notSupported = "Cannot read this picture: this kind of picture is not supported here (%1)";

    QModelIndex proxyIndexOf(const QString &name) const
    {
        for (int row = 0; row < windowfixture::records(w).size(); ++row)
            if (windowfixture::records(w).at(row).filename == name)
                return windowfixture::tableModel(w)->mapFromSource(windowfixture::listModel(w)->index(row, 0));
        return QModelIndex();
    }

    QByteArray rawName() const { return QFile::encodeName(tmp.path()) + "/caf\xe9.jpg"; }

    CustomTypeFile cellOf(const QString &name) const
    {
        return proxyIndexOf(name).data(Qt::DecorationRole).value<CustomTypeFile>();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(windowtest::preparePictureFolder(tmp, {"good.png"}));
        QVERIFY(hostile::writePngBomb(tmp.filePath("bomb.png")));
        QVERIFY(hostile::writeBytes(tmp.filePath("cut.jpg"), hostile::truncatedJpeg()));
        QVERIFY(hostile::writeBytes(tmp.filePath("notes.jpg"), "a shopping list, not a picture\n"));
        QVERIFY(hostile::writeBytes(tmp.filePath("crash.dng"), hostile::crashingRaw()));
        QVERIFY(hostile::writeBytes(tmp.filePath("grey.tga"), wild::tgaFile(3, 8)));
        QVERIFY(hostile::writeBytes(tmp.filePath("float.tif"), wild::tiffFile(32, 3)));
        QVERIFY(hostile::writeBytes(tmp.filePath("texture.dds"), wild::ddsFile()));
        // A name that is not valid UTF-8: the program cannot even spell it back to the file system.
        const QByteArray raw = rawName();
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray cut = hostile::truncatedJpeg();
        QCOMPARE(::write(fd, cut.constData(), size_t(cut.size())), ssize_t(cut.size()));
        ::close(fd);
        // On a busy machine the decoder's crash may take longer than the few seconds a thumbnail
        // read is given, which tst_rawhelper checks; here the crash itself is to be told.
        ThumbnailWriter::setReadTimeLimit(0);
        w = windowtest::startWindow();
    }

    void cleanupTestCase()
    {
        w.reset();
        ::unlink(rawName().constData()); // a name the temporary folder cannot remove by itself
    }

    // Opened from the command line, the bomb is refused at once and the window says why.
    void commandLineOpenSaysTooLarge()
    {
        w->dirSelected_first_time(tmp.filePath("bomb.png"), false);
        QTRY_COMPARE(windowfixture::shownPicture(w), QString("bomb.png"));
        QTRY_VERIFY(!w->current_viewer->is_loading());
        QCOMPARE(w->current_viewer->get_unreadable_text(), tooLarge);
        QTRY_VERIFY2(w->windowTitle().startsWith("bomb.png  too large"), qPrintable(w->windowTitle()));
        QVERIFY(!w->windowTitle().contains("0 x 0"));
        QVERIFY(!w->windowTitle().contains("KB"));
    }

    // Every picture the grid cannot picture is a framed, named cell with the broken mark and the
    // reason, and a click selects it.
    void gridCellsOfUnreadablePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("cell"); // the words the mark has room for
        QTest::newRow("PNG bomb") << "bomb.png" << tooLarge << "Too large";
        QTest::newRow("truncated JPEG") << "cut.jpg" << damaged << "Damaged";
        QTest::newRow("not a picture") << "notes.jpg" << damaged << "Damaged";
        QTest::newRow("raw that kills the decoder") << "crash.dng" << rawFailed << "Raw decoder failed";
        QTest::newRow("name not valid UTF-8") << QString::fromLocal8Bit("caf\xe9.jpg") << damaged << "Damaged";
        QTest::newRow("grey TGA") << "grey.tga" << notSupported.arg("TGA") << "Not supported";
        QTest::newRow("float TIFF") << "float.tif" << notSupported.arg("TIFF") << "Not supported";
    }
    void gridCellsOfUnreadablePictures()
    {
        QFETCH(QString, name);
        QTRY_COMPARE(windowfixture::shownFolder(w), tmp.path());
        w->iconView->resize(900, 700);
        QVERIFY2(proxyIndexOf(name).isValid(), qPrintable(name));
        w->iconView->scrollTo(proxyIndexOf(name));
        // Each cell waits for the reads queued before it, a crashing helper's among them.
        QTRY_VERIFY_WITH_TIMEOUT(cellOf(name).isBroken(), 60000);
        QTEST(cellOf(name).broken_reason, "reason");
        QTEST(cellOf(name).shownReason(), "cell");
        QCOMPARE(cellOf(name).file_name, name);
        // The whole sentence is in the cell's tool tip.
        {
            const QRect cell = w->iconView->visualRect(proxyIndexOf(name));
            QHelpEvent help(QEvent::ToolTip, cell.center(), w->iconView->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(w->iconView->viewport(), &help);
            QFETCH(QString, reason);
            QTRY_VERIFY2(QToolTip::text().contains(reason.toHtmlEscaped()), qPrintable(QToolTip::text()));
            QToolTip::hideText();
        }
        // Looked up again: the grid's rows may have been made anew while the cells came in.
        const QModelIndex index = proxyIndexOf(name);
        w->iconView->scrollTo(index);
        const QRect rect = w->iconView->visualRect(index);
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(w->iconView->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY(w->iconView->selectionModel()->isSelected(proxyIndexOf(name)));
        QCOMPARE(w->iconView->currentIndex().row(), proxyIndexOf(name).row());
    }

    // A file no installed reader opens is not listed: no DDS file while no DDS reader is there,
    // and every camera-raw kind the decoder reads is.
    void onlyWhatCanBeReadIsListed()
    {
        QTRY_COMPARE(windowfixture::shownFolder(w), tmp.path());
        const bool ddsReader = QImageReader::supportedImageFormats().contains("dds");
        QCOMPARE(proxyIndexOf("texture.dds").isValid(), ddsReader);
        QCOMPARE(windowfixture::nameFilters(w).contains("*.dds"), ddsReader);
        for (const char *suffix : {"*.cr3", "*.nrw", "*.dng", "*.pnm", "*.psd", "*.jpg"})
            QVERIFY2(windowfixture::nameFilters(w).contains(suffix), suffix);
    }

    // The edit window is not opened on a picture that was refused: a message says why.
    void editWindowOnTheBombSaysWhy()
    {
        w->open_dirfn(tmp.filePath("bomb.png"));
        QTRY_COMPARE(windowfixture::shownPicture(w), QString("bomb.png"));
        QTRY_VERIFY(!w->current_viewer->is_loading());
        ModalAnswers answers({ModalAnswers::accept()});
        w->actionEdit_Window->trigger();
        QTRY_COMPARE(answers.texts, QStringList{tooLarge});
        QVERIFY(!w->edit_window || !w->edit_window->isVisible());
    }

    // All of the above with a picture that states 10 GB at 32 bits: the process stayed far below it.
    void peakMemoryStaysLow()
    {
        const qint64 peak = hostile::peakResidentKb();
        QVERIFY(peak > 0);
        QVERIFY2(peak < 1024 * 1024, qPrintable(QString("peak %1 KB").arg(peak)));
    }
};

VEMLARIX_TEST_MAIN(TestHostilePictures)
#include "tst_hostilepictures.moc"
