/*
 * Checks that icons backed by PNG files draw correctly, and that the program's usual icons and
 * group box frames draw without mapping a Qt image-format plugin. The plugin test makes icons from
 * the application style, the resources and the file icon provider, paints them onto clear
 * canvases, and looks through the loaded libraries between stages. The other tests write pictures
 * into a shared temporary folder and compare what the icons return with Qt's own decoding. A
 * mapped plugin would spoil the plugin test, so it has to come before the tests that read and
 * write pictures.
 */
#include "testsupport.h"

#include "app/pngiconengine.h"
#include "app/programstyle.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <link.h>
#include <memory>

namespace {

// Whether any image-format plugin of Qt's plugin folders is mapped into this process.
bool imagePluginMapped()
{
    bool found = false;
    // Walks the shared objects loaded in this process. A match is recorded through the data
    // pointer, which is the address of found, because a lambda passed as a C callback cannot
    // capture.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (QString::fromLocal8Bit(info->dlpi_name).contains(QLatin1String("/imageformats/")))
                *static_cast<bool *>(data) = true;
            // Zero tells dl_iterate_phdr to go on to the next object; any other value would end
            // the walk.
            return 0;
        },
        &found);
    return found;
}

// Goes through QIcon::paint rather than pixmap(), so the icon's painting path is what gets tested.
QImage drawn(const QIcon &icon, const QSize &size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill, hasPaint could take leftovers for
    // drawing and two drawings could not be compared.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    icon.paint(&p, canvas.rect());
    return canvas;
}

bool hasPaint(const QImage &image)
{
    // Stops at the first pixel that is not fully transparent, whatever its colour. A null image
    // has no rows and so counts as unpainted.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class TestPngIcon : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    // Runs first, before anything else of this process has read or written a picture.
    void iconsDrawWithoutLoadingImagePlugins()
    {
        // If a plugin were mapped already, the later checks could not tell whether the icons had
        // caused it.
        QVERIFY(!imagePluginMapped());
        const QStyle::StandardPixmap kinds[] = {QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                                QStyle::SP_ToolBarVerticalExtensionButton,
                                                QStyle::SP_ToolBarHorizontalExtensionButton};
        QList<QIcon> icons;
        for (QStyle::StandardPixmap kind : kinds)
            icons << qApp->style()->standardIcon(kind);
        icons << QIcon(QStringLiteral(":/icons/triup.png"));
        // The folder tree's root and folder rows.
        icons << PngFileIconProvider::instance()->icon(QFileInfo(QStringLiteral("/")));
        icons << PngFileIconProvider::instance()->icon(QFileIconProvider::Drive);
        icons << PngFileIconProvider::instance()->icon(QFileInfo(QDir::tempPath()));
        // Made, not yet read.
        QVERIFY(!imagePluginMapped());
        // Painting forces the picture data to be read, so the check after this loop covers
        // reading, while the one before it covers only construction.
        for (const QIcon &icon : icons) {
            QVERIFY(!icon.isNull());
            QVERIFY(!icon.availableSizes().isEmpty());
            QVERIFY(hasPaint(drawn(icon, QSize(16, 16))));
        }
        QVERIFY(!imagePluginMapped());

        // A group box's frame, as the program's style paints it, with and without a title.
        std::unique_ptr<ProgramStyle> style(ProgramStyle::create(QStringLiteral("Fusion")));
        QVERIFY(style);
        // The null string gives a box without a title, where anything painted must come from the
        // frame.
        for (const QString &title : {QString(), QStringLiteral("frame")}) {
            QGroupBox box(title);
            // setStyle does not take ownership, so the style is declared outside the loop and
            // outlives each box.
            box.setStyle(style.get());
            // The box is never shown or laid out, so it needs an explicit size for the canvas and
            // the frame.
            box.resize(120, 80);
            QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            box.render(&canvas);
            QVERIFY(hasPaint(canvas));
        }
        QVERIFY(!imagePluginMapped());

        // Linked folders and files in the folder tree (/bin, /lib... are links on many systems).
        QTemporaryDir links;
        QVERIFY(QDir().mkpath(links.filePath("folder")));
        // The temporary QFile closes at the end of the statement, leaving an empty file for the
        // link to point to.
        QVERIFY(QFile(links.filePath("file")).open(QIODevice::WriteOnly));
        // The existing target comes first and the new link's name second.
        QVERIFY(QFile::link(links.filePath("folder"), links.filePath("folder-link")));
        QVERIFY(QFile::link(links.filePath("file"), links.filePath("file-link")));
        for (const char *name : {"folder", "file"}) {
            const QString link = QString::fromLatin1(name) + QStringLiteral("-link");
            const QIcon icon = PngFileIconProvider::instance()->icon(QFileInfo(links.filePath(link)));
            QVERIFY(!icon.isNull());
            QVERIFY(hasPaint(drawn(icon, QSize(16, 16))));
            // A link's row is told apart from its target's.
            const QIcon plain = PngFileIconProvider::instance()->icon(QFileInfo(links.filePath(name)));
            // Both are drawn at 16 by 16 on clear canvases, so a difference comes from the icons
            // themselves.
            QVERIFY(drawn(icon, QSize(16, 16)) != drawn(plain, QSize(16, 16)));
        }
        QVERIFY(!imagePluginMapped());
    }

    // Qt Test calls this before the other slots, wherever it is declared; a failure here skips
    // them all.
    void initTestCase() { QVERIFY(tmp.isValid()); }

    void pixelsAndSizesOfTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("png") << "a.png" << QByteArray("PNG") << QSize(24, 20);
        QTest::newRow("upper-case suffix") << "B.PNG" << QByteArray("PNG") << QSize(16, 16);
        // A JPEG under a .png name is still shown, by its content.
        QTest::newRow("jpeg named png") << "c.png" << QByteArray("JPG") << QSize(32, 12);
    }
    void pixelsAndSizesOfTheFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        const QString path = testsupport::writePicture(tmp.path(), name, size, format.constData());
        QVERIFY(!path.isEmpty());
        // QImage's own decoding is the reference. Both sides are converted to ARGB32 so that
        // differing storage formats do not decide the comparison.
        const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());

        const QIcon icon(path);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{size});
        // An icon is not scaled up: asked for 96 by 80, the 24 by 20 picture still answers 24 by
        // 20.
        QCOMPARE(icon.actualSize(size * 4), size);
        const QImage got = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(got.size(), size);
        QCOMPARE(got, expected);
        QCOMPARE(PngIconEngine::readPng(path).convertToFormat(QImage::Format_ARGB32), expected);
    }

    void missingOrBrokenFileMakesANullIcon()
    {
        QVERIFY(QIcon(tmp.filePath("missing.png")).isNull());
        QFile broken(tmp.filePath("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture at all");
        // Closing flushes the buffered bytes, so the icon reads the full text from disk.
        broken.close();
        const QIcon icon(broken.fileName());
        QVERIFY(icon.availableSizes().isEmpty());
        QVERIFY(icon.pixmap(16, 16).isNull());
        QVERIFY(PngIconEngine::readPng(broken.fileName()).isNull());
    }

    void modesAndCopiesKeepTheirFiles()
    {
        const QString normal = testsupport::writePicture(tmp.path(), "n.png", QSize(8, 8), "PNG");
        const QString on = tmp.filePath("on.png");
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(on, "PNG"));
        QIcon icon(normal);
        // The constructor filed n.png under Normal and Off, so the red picture under On gives each
        // state its own file.
        icon.addFile(on, QSize(8, 8), QIcon::Normal, QIcon::On);
        const QIcon copy = icon;
        QIcon detached = icon;
        // QIcon copies share their data until one is changed. Adding a file here separates this
        // icon from the other two, and the loop below checks that all three still hold both
        // earlier files.
        detached.addFile(on, QSize(8, 8), QIcon::Disabled, QIcon::Off);
        for (const QIcon &i : {icon, copy, detached}) {
            QCOMPARE(i.pixmap(QSize(8, 8), QIcon::Normal, QIcon::On).toImage().pixel(3, 3), qRgb(255, 0, 0));
            QCOMPARE(i.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32),
                     QImage(normal).convertToFormat(QImage::Format_ARGB32));
        }
        // Red here, rather than a picture made from n.png, shows that the file added for the
        // disabled mode is the one used.
        QCOMPARE(detached.pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off).toImage().pixel(3, 3),
                 qRgb(255, 0, 0));
    }
};

VEMLARIX_TEST_MAIN(TestPngIcon)
#include "tst_pngicon.moc"
