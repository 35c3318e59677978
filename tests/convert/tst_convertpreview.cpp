/*
 * Drives the preview half of the conversion dialog and checks what the user would see. A test
 * builds its own Fixture, writes small pictures into f.pics, then either calls convert_for_preview
 * directly or loads rows with setItems and works the buttons. The direct calls are judged by the
 * returned image, by the file left in previewFolder() and by the title and labels of previewDlg.
 * The row tests are judged by the tree's current row, because preview and stepping move that row
 * along with the shown picture. A test that opens the dialog modally has to queue a ModalAnswers
 * handler before the click.
 */
#include "transformfixture.h"

#include "modalanswers.h"

#include "convert/previewdlg.h"
#include "widgets/filetreewidget.h"
#include "widgets/sliderspinwidget.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

using namespace transformtest;

namespace {

// Joins the path and name columns into one comparable path. A null row gives an empty string, so a
// lost current row shows up as a failed comparison and not as a null dereference.
QString rowPath(const QTreeWidgetItem *row)
{
    return row ? row->text(FileTreeWidget::PathColumn) + QLatin1Char('/') +
                     row->text(FileTreeWidget::NameColumn)
               : QString();
}

} // namespace

class TestConvertPreview : public QObject
{
    Q_OBJECT

private slots:
    // The preview file takes the source name up to its first dot plus the new suffix, so a.b.jpg
    // becomes a.tiff and not a.b.tiff.
    void typeAndName()
    {
        Fixture f;
        const QString src =
            testsupport::writePicture(f.pics, QStringLiteral("a.b.jpg"), QSize(40, 30), "JPG");
        f.setType("TIFF image (*.tiff)");
        const QImage result = f.dlg->convert_for_preview(src);
        QCOMPARE(result.size(), QSize(40, 30));
        QCOMPARE(f.dlg->previewDlg->windowTitle(), QStringLiteral("a.tiff"));
        const QString written = ConvertDlg::previewFolder() + QStringLiteral("/a.tiff");
        QVERIFY(QFileInfo::exists(written));
        // A private folder of this process, not the shared temporary folder itself.
        QVERIFY(ConvertDlg::previewFolder() != QDir::tempPath());
        // Masking with the two "other" bits and comparing with an empty flag set means that
        // neither reading nor writing may be open to other users; the remaining bits are left
        // free.
        QCOMPARE(QFileInfo(ConvertDlg::previewFolder()).permissions() &
                     (QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        // The labels are compared at their ends because the file size in between depends on the
        // encoder.
        QVERIFY(f.dlg->previewDlg->label_source->text().startsWith(
            QStringLiteral("Source Image: a.b.jpg       File Size: ")));
        QVERIFY(f.dlg->previewDlg->label_source->text().endsWith(QStringLiteral("40 x 30     ")));
        QVERIFY(f.dlg->previewDlg->label_result->text().startsWith(
            QStringLiteral("Image to save: a.tiff      File Size: ")));
    }

    // Both rows fit 95 minus ten times the compression: 95 - 30 = 65 and 95 - 90 = 5. A higher
    // compression therefore means a lower writer quality.
    void pngQualityFollowsCompression_data()
    {
        QTest::addColumn<QString>("compression");
        QTest::addColumn<int>("quality");
        QTest::newRow("3 writes 65") << "3" << 65;
        QTest::newRow("9 writes 5") << "9" << 5;
    }
    void pngQualityFollowsCompression()
    {
        QFETCH(QString, compression);
        QFETCH(int, quality);
        Fixture f;
        const QString src = testsupport::writePicture(f.pics, QStringLiteral("p.png"), QSize(64, 48), "PNG");
        f.setType("PNG image (*.png)");
        f.dlg->comboBox_compression->setCurrentText(compression);
        f.dlg->convert_for_preview(src);
        // The expected file is encoded in memory with the same Qt writer and compared byte for
        // byte, so a wrong quality shows even though PNG pixels would be identical either way.
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(quality);
        // The pixel format must match the one the dialog encodes for PNG, since it affects the
        // bytes written and not just the colours.
        QVERIFY(writer.write(QImage(src).convertToFormat(QImage::Format_ARGB32)));
        QFile written(ConvertDlg::previewFolder() + QStringLiteral("/p.png"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected);
    }

    // Half of 80 x 60 is 40 x 30; the result line has to close with that size and not with the
    // size of the source.
    void resultLineEndsWithTheLastSize()
    {
        Fixture f;
        const QString src = testsupport::writePicture(f.pics, QStringLiteral("s.png"), QSize(80, 60), "PNG");
        f.setType("PNG image (*.png)");
        f.check(QStringLiteral("checkBox_scale"));
        f.ui().radioButton_scale_percent->setChecked(true);
        f.ui().spinBox_scale_w->setValue(50);
        f.ui().spinBox_scale_h->setValue(50);
        const QImage result = f.dlg->convert_for_preview(src);
        QCOMPARE(result.size(), QSize(40, 30));
        QVERIFY(f.dlg->previewDlg->label_result->text().endsWith(QStringLiteral("KB     40 x 30     ")));
    }

    // The first conversion leaves a good x.jpg behind. When the second one fails, that file must
    // be gone as well, or the old picture could pass for the new result.
    void staleFileIsNotShown()
    {
        Fixture f;
        const QString src = testsupport::writePicture(f.pics, QStringLiteral("x.png"), QSize(20, 10), "PNG");
        f.setType("JPG image (*.jpg)");
        QVERIFY(!f.dlg->convert_for_preview(src).isNull());
        // Opening with WriteOnly truncates the file, so nothing of the picture survives under the
        // unchanged name.
        QFile bad(src);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        // Closing flushes the text to disk before the dialog reads the file again.
        bad.close();
        QVERIFY(f.dlg->convert_for_preview(src).isNull());
        QVERIFY(!QFileInfo::exists(ConvertDlg::previewFolder() + QStringLiteral("/x.jpg")));
    }

    // With a folder row current, preview steps down to the first file inside it and makes that row
    // current, so later stepping starts from the file shown.
    void folderRowPreviewsTheFirstFile()
    {
        Fixture f;
        QDir().mkpath(f.pics + QStringLiteral("/sub"));
        testsupport::writePicture(f.pics + QStringLiteral("/sub"), QStringLiteral("s.png"), QSize(20, 10),
                                  "PNG");
        testsupport::writePicture(f.pics, QStringLiteral("b.png"), QSize(20, 10), "PNG");
        f.dlg->setItems({QStringLiteral("sub"), QStringLiteral("b.png")});
        FileTreeWidget *tree = f.dlg->fileTreeWidget;
        tree->setCurrentItem(tree->topLevelItem(0));
        QString title;
        bool shown = false;
        // The handler must be in place before the click, which does not return until the modal
        // dialog is closed. The title is read inside the handler, while the dialog is still open.
        ModalAnswers modals({[&](QWidget *w) {
            shown = w == f.dlg->previewDlg;
            title = w->windowTitle();
            w->close();
        }});
        f.dlg->pushButton_preview->click();
        // Zero answers left proves that a dialog really opened and used up the handler.
        QCOMPARE(modals.left(), 0);
        QVERIFY(shown);
        QCOMPARE(rowPath(tree->currentItem()), f.pics + QStringLiteral("/sub/s.png"));
        QCOMPARE(title, QStringLiteral("s.jpg"));
        QVERIFY(!f.dlg->previewDlg->compareTwo->pixmapItems[0]->pixmap().isNull());
        QVERIFY(!f.dlg->previewDlg->compareTwo->pixmapItems[1]->pixmap().isNull());
    }

    void stepping()
    {
        Fixture f;
        for (const char *name : {"a.png", "b.png"})
            testsupport::writePicture(f.pics, QLatin1String(name), QSize(20, 10), "PNG");
        f.dlg->setItems({QStringLiteral("a.png"), QStringLiteral("b.png")});
        FileTreeWidget *tree = f.dlg->fileTreeWidget;
        tree->setCurrentItem(tree->topLevelItem(0));
        f.dlg->next();
        QCOMPARE(rowPath(tree->currentItem()), f.pics + QStringLiteral("/b.png"));
        QCOMPARE(f.dlg->previewDlg->windowTitle(), QStringLiteral("b.jpg"));
        // A marker title: a redone preview would overwrite it, so finding it again shows that
        // nothing was rebuilt.
        f.dlg->previewDlg->setWindowTitle(QStringLiteral("unchanged"));
        f.dlg->pushButton_nextFile->click(); // the last row: nothing happens
        QCOMPARE(rowPath(tree->currentItem()), f.pics + QStringLiteral("/b.png"));
        QCOMPARE(f.dlg->previewDlg->windowTitle(), QStringLiteral("unchanged"));
        f.dlg->pushButton_prevFile->click();
        QCOMPARE(rowPath(tree->currentItem()), f.pics + QStringLiteral("/a.png"));
        QCOMPARE(f.dlg->previewDlg->windowTitle(), QStringLiteral("a.jpg"));
        // A source gone since it was listed leaves the shown pictures alone.
        QFile::remove(f.pics + QStringLiteral("/b.png"));
        f.dlg->previewDlg->setWindowTitle(QStringLiteral("unchanged"));
        f.dlg->next();
        QCOMPARE(f.dlg->previewDlg->windowTitle(), QStringLiteral("unchanged"));
        // The early way out for a missing source must also restore any busy cursor.
        QVERIFY(!QApplication::overrideCursor());
        // No answers are queued, and the empty title list shows that preview_convert opened no
        // modal window here.
        ModalAnswers none;
        f.dlg->preview_convert();
        QCOMPARE(none.titles, QStringList());
    }

    // The button has to come back as well as go: PDF turns it off and a return to a picture type
    // turns it on.
    void previewButtonFollowsTheType()
    {
        Fixture f;
        QVERIFY(f.dlg->pushButton_preview->isEnabled());
        f.setType("PDF Portable Document Format (*.pdf)");
        QVERIFY(!f.dlg->pushButton_preview->isEnabled());
        f.setType("PNG image (*.png)");
        QVERIFY(f.dlg->pushButton_preview->isEnabled());
    }

    // Making a row current is enough to fill the thumbnail's tip and enable removal; no preview is
    // run.
    void thumbnailAndTip()
    {
        Fixture f;
        testsupport::writePicture(f.pics, QStringLiteral("a.png"), QSize(20, 10), "PNG");
        f.dlg->setItems({QStringLiteral("a.png")});
        f.dlg->fileTreeWidget->setCurrentItem(f.dlg->fileTreeWidget->topLevelItem(0));
        QVERIFY(f.dlg->label_thumb->toolTip().contains(QStringLiteral("a.png")));
        QVERIFY(f.dlg->pushButton_remove->isEnabled());
    }
};

VEMLARIX_TEST_MAIN(TestConvertPreview)
#include "tst_convertpreview.moc"
