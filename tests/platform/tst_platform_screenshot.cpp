#include "testsupport.h"

#include "platform/screenshot.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void noScreenIsAFailure()
    {
        QImage image(2, 2, QImage::Format_RGB32);
        QString error;
        QVERIFY(!platform::grabScreen(nullptr, &image, &error));
        QVERIFY(image.isNull());
        QVERIFY(!error.isEmpty());
    }

    void resultAndPictureAgree()
    {
        // Whatever the platform gives, success means a picture and failure none, with a reason.
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QImage image;
        QString error;
        const bool ok = platform::grabScreen(screen, &image, &error);
        QCOMPARE(ok, !image.isNull());
        QCOMPARE(ok, error.isEmpty());
    }

    void coveredScreenGivesItsPicture()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        QWidget cover;
        cover.setStyleSheet(QStringLiteral("background: rgb(0, 128, 255);"));
        cover.setGeometry(screen->geometry());
        cover.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        QImage image;
        QString error;
        QVERIFY2(platform::grabScreen(screen, &image, &error), qPrintable(error));
        QCOMPARE(image.size(), screen->geometry().size() * screen->devicePixelRatio());
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        QCOMPARE(centre.rgb(), qRgb(0, 128, 255));
    }
};

VEMLARIX_TEST_MAIN(TestScreenshot)
#include "tst_platform_screenshot.moc"
