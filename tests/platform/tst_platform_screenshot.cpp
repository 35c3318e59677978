/*
 * Holds grabScreen() to one contract, with and without a screen: its return value, the image and
 * the error text must agree.
 */
#include "testsupport.h"

#include "platform/screenshot.h"

#include <QGuiApplication>
#include <QScreen>

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void noScreenIsAFailure()
    {
        // Starts out as a real picture, so isNull() below proves that a failed grab clears what
        // the caller passed in.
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
};

VEMLARIX_TEST_MAIN(TestScreenshot)
#include "tst_platform_screenshot.moc"
