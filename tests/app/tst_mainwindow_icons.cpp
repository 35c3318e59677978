// The commands of the menus and tool bars show their icons on any desktop: with an icon theme
// that has none of the names the program asks for, each one still has a picture of our own.

#include "windowfixture.h"

#include "app/timerdownbutton.h"
#include "platform/appicons.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>

#include <functional>

using namespace windowfixture;

namespace {

QIcon iconOf(const QAction *a)
{
    return a ? a->icon() : QIcon();
}
QIcon iconOf(const QMenu *m)
{
    return m ? m->icon() : QIcon();
}
QIcon iconOf(const QAbstractButton *b)
{
    return b ? b->icon() : QIcon();
}

using IconGetter = std::function<QIcon(const MainWindow *)>;

#define ENTRY(member)                                                                                        \
    {                                                                                                        \
        QStringLiteral(#member), [](const MainWindow *w) { return iconOf(w->member); }                       \
    }

// Every entry with an icon in the tables of the tool bar, the menus built at set-up, the menus
// of the form, the navigation bar and the language menu.
const QList<QPair<QString, IconGetter>> &entries()
{
    static const QList<QPair<QString, IconGetter>> list{
        // Main tool bar and the form actions it shares icons with.
        {QStringLiteral("tool bar Open"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->toolBar, MainWindow::tr("Open")));
         }},
        ENTRY(actionTool_Save_As),
        ENTRY(actionTool_Print),
        ENTRY(actionOpen),
        ENTRY(actionSave_as),
        ENTRY(actionPrint),
        ENTRY(toolButton_multiView),
        ENTRY(toolButton_viewMode),
        ENTRY(toolButton_sortBy),
        ENTRY(actionThumb_nail),
        ENTRY(actionShow_captions),
        ENTRY(actionShow_rating),
        {QStringLiteral("tool bar Previous"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->toolBar, MainWindow::tr("Previous")));
         }},
        {QStringLiteral("tool bar Next"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->toolBar, MainWindow::tr("Next")));
         }},
        ENTRY(actionTool_Zoom_In),
        ENTRY(actionTool_Zoom_Out),
        ENTRY(actionTool_Default_Zoom),
        ENTRY(actionTool_Fit_to_Window),
        ENTRY(rotateClockwiseButton),
        ENTRY(rotateCounterButton),
        ENTRY(actionFull_Screen),
        ENTRY(actionStart_Slideshow),
        ENTRY(actionEdit_Window),
        ENTRY(actionCrop),
        ENTRY(actionScale_Image),
        ENTRY(actionSearch_Filter),
        ENTRY(actionScreen_Shot),
        ENTRY(actionPreference),
        // Folder and file commands.
        ENTRY(actionPrevious_Folder),
        ENTRY(actionNext_Folder),
        ENTRY(actionUp_Folder),
        ENTRY(actionRefresh),
        ENTRY(actionCreate_New_Folder),
        ENTRY(actionRename),
        ENTRY(actionCopy),
        ENTRY(actionCut),
        ENTRY(actionPaste),
        ENTRY(actionDelete),
        // The Edit menu and its submenus.
        ENTRY(menuColor),
        ENTRY(menuEffects),
        ENTRY(menuEnhance),
        ENTRY(actionDraw),
        ENTRY(actionRGB),
        ENTRY(actionBCG),
        ENTRY(actionHue_Saturation),
        ENTRY(actionSet_Opacity),
        ENTRY(actionBits),
        ENTRY(actionGrayscale_Negative_Sepia),
        ENTRY(actionChange_Color),
        ENTRY(actionColoring_Area),
        ENTRY(actionBlur),
        ENTRY(actionSharpen),
        ENTRY(actionSketch),
        ENTRY(actionOil_Painting),
        ENTRY(actionBumpy),
        ENTRY(actionEmbossing),
        ENTRY(actionMosaic),
        ENTRY(actionImprove_Color),
        ENTRY(actionImprove_Brightness),
        ENTRY(actionRemove_Unwanted_Dot),
        ENTRY(actionFix_Red_Eye),
        ENTRY(actionCrop),
        ENTRY(actionScale_Image),
        ENTRY(actionResize_Canvas),
        ENTRY(actionTilt),
        // The View menu.
        ENTRY(actionZoom_In),
        ENTRY(actionZoom_Out),
        ENTRY(actionDefault_Zoom),
        ENTRY(actionFit_to_Window),
        ENTRY(actionFit_to_Width),
        ENTRY(actionFit_to_Height),
        ENTRY(actionRotate_ClockWise),
        ENTRY(actionRotate_Counter_ClockWise),
        ENTRY(actionFlip_Horizontally),
        ENTRY(actionFlip_Vertically),
        // The context menus.
        ENTRY(copyToMenu),
        ENTRY(moveToMenu),
        ENTRY(switchToMenu),
        ENTRY(actionCreate_Caption),
        ENTRY(ratingMenu),
        ENTRY(magnifierMenu),
        ENTRY(actionOpen_Folder),
        ENTRY(actionDir_Copy),
        ENTRY(actionDir_Cut),
        ENTRY(actionDir_Paste),
        ENTRY(actionDir_Delete),
        ENTRY(actionDir_Create_New_Folder),
        ENTRY(actionDir_Rename),
        ENTRY(actionDir_Refresh),
        ENTRY(filesRatingMenu),
        ENTRY(tagMenu),
        // The form's menus and the navigation bar.
        ENTRY(actionQuit),
        ENTRY(menuView_Mode),
        ENTRY(menuMulti_Views),
        ENTRY(menuSort_by),
        ENTRY(actionDescending),
        ENTRY(menuSelection),
        ENTRY(menuLanguage),
        {QStringLiteral("navigation_copy"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->navigationToolBar, QStringLiteral("Copy")));
         }},
        {QStringLiteral("navigation_cut"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->navigationToolBar, QStringLiteral("Cut")));
         }},
        {QStringLiteral("navigation_paste"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->navigationToolBar, QStringLiteral("Paste")));
         }},
        {QStringLiteral("navigation_delete"),
         [](const MainWindow *w) {
             return iconOf(windowfixture::entry(w->navigationToolBar, QStringLiteral("Delete")));
         }},
        ENTRY(actionUnset_Filter),
        ENTRY(clearHistoryButton)};
    return list;
}

#undef ENTRY

// Opaque pixels of the icon drawn at a menu's and a tool bar's size.
int paintedPixels(const QIcon &icon, int side)
{
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 64;
    return painted;
}

// The icon as a button or menu draws it into a square of `side` points on a screen of `ratio`.
QImage drawn(const QIcon &icon, int side, qreal ratio, QIcon::Mode mode, QIcon::State state)
{
    QImage canvas(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, side, side), Qt::AlignCenter, mode, state);
    painter.end();
    return canvas;
}

} // namespace

class TestMainWindowIcons : public QObject
{
    Q_OBJECT

    QTemporaryDir themes;
    std::unique_ptr<MainWindow> w;

private slots:
    void initTestCase()
    {
        QVERIFY(themes.isValid());
        // A theme that exists and holds nothing, the only one there is: as bare as a desktop gets.
        QVERIFY(QDir().mkpath(themes.filePath(QStringLiteral("empty"))));
        QFile index(themes.filePath(QStringLiteral("empty/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        QVERIFY(index.write("[Icon Theme]\nName=empty\nDirectories=\n") > 0);
        index.close();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("empty"));
        QIcon::setFallbackThemeName(QStringLiteral("empty"));
        QVERIFY(!QIcon::hasThemeIcon(QStringLiteral("edit-copy")));
        QVERIFY(!QIcon::hasThemeIcon(QStringLiteral("transform-crop")));
        w = startWindow();
    }

    void cleanupTestCase() { w.reset(); }

    void everyCommandShowsItsIcon_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < entries().size(); ++i)
            QTest::newRow(qPrintable(entries().at(i).first)) << i;
    }
    void everyCommandShowsItsIcon()
    {
        QFETCH(int, entry);
        const QIcon icon = entries().at(entry).second(w.get());
        QVERIFY(!icon.isNull());
        for (int side : {16, 22, 32})
            QVERIFY2(paintedPixels(icon, side) >= side, qPrintable(QString::number(side)));
    }

    // Each of our icons, made after the window made its own, draws as Qt's icon of its file: at
    // the sizes of menus and tool bars, on a plain and a double-density screen, in every mode and
    // state. A PNG's own picture is the file's pixels.
    void ownIconsDrawAsTheirFiles_data()
    {
        QTest::addColumn<QString>("file");
        QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg"), QStringLiteral("*.png")});
        int rows = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
            ++rows;
        }
        QVERIFY(rows > 100);
    }
    void ownIconsDrawAsTheirFiles()
    {
        QFETCH(QString, file);
        const QFileInfo info(file);
        const bool svg = info.suffix() == QLatin1String("svg");
        const QByteArray name = (svg ? info.completeBaseName() : info.fileName()).toLatin1();
        const QIcon icon = AppIcons::own(name.constData());
        const QIcon qts(file);
        QVERIFY(!icon.isNull());
        for (int side : {16, 22, 24, 32})
            for (qreal ratio : {1.0, 2.0})
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                        const QImage got = drawn(icon, side, ratio, mode, state);
                        QVERIFY2(got == drawn(qts, side, ratio, mode, state),
                                 qPrintable(QStringLiteral("%1 pt at %2x, mode %3, state %4")
                                                .arg(side)
                                                .arg(ratio)
                                                .arg(int(mode))
                                                .arg(int(state))));
                        QImage blank(got.size(), got.format());
                        blank.setDevicePixelRatio(ratio);
                        blank.fill(Qt::transparent);
                        if (mode == QIcon::Normal)
                            QVERIFY(got != blank);
                    }
        if (!svg) {
            const QImage pixels = QImage(file).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(icon.availableSizes(), QList<QSize>{pixels.size()});
            QCOMPARE(icon.pixmap(pixels.size()).toImage().convertToFormat(QImage::Format_ARGB32), pixels);
        }
    }
};

VEMLARIX_TEST_MAIN(TestMainWindowIcons)
#include "tst_mainwindow_icons.moc"
