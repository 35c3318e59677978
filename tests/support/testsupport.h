#pragma once

#include <QApplication>
#include <QImage>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// The suite runs on busy machines, where five seconds (QtTest's own limit) is not always enough for
// a thread to be scheduled. The waits end as soon as their condition holds, so a passing test takes
// no longer; only a failure is reported later.
constexpr int kTryTimeout = 20000;
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), kTryTimeout)
#define QTRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT((expr), (message), kTryTimeout)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, kTryTimeout)

namespace testsupport {

// Points HOME and the XDG folders at a fresh temporary folder, so that nothing a test does
// reaches the real user's files, settings or trash. Call before the application object exists.
void isolateHome();

// What the program's main() sets up for file names (see platform/filenamecodec.h).
void installProgramCodecs();

// The temporary home made by isolateHome().
QString homePath();

// Writes a picture of the given size and format ("JPG", "PNG", ...) and returns its path, or an
// empty string on failure. The pixels form a gradient so that scaled copies are not uniform.
QString writePicture(const QString &dir, const QString &name, const QSize &size, const char *format = nullptr,
                     int quality = 90);

// The gradient picture that writePicture() saves.
QImage makePicture(const QSize &size);

// Writes the picture as a JPEG whose EXIF block holds only the orientation tag; returns its path,
// or an empty string on failure.
QString writeJpegWithOrientation(const QString &dir, const QString &name, const QImage &image,
                                 int orientation);

// Ends the tests as the program ends: a decode still running on a thread nobody waits for would
// otherwise meet the statics that leaving main() takes down. Returns `code`, or does not return.
int endDetachedWork(int code);

// The environment for running the program itself with `home` as its home and XDG folders,
// headless.
QProcessEnvironment programEnvironment(const QString &home);

// Starts `program` in `env` as the user would, asked to quit once its window is complete
// (VEMLARIX_FIRST_PAINT=quit), and returns what it printed; a start that hangs, crashes or fails
// adds a last line saying so.
QByteArray runUntilWindowComplete(const QString &program, QProcessEnvironment env,
                                  const QStringList &arguments = QStringList());

} // namespace testsupport

// Like QTEST_MAIN, with the home isolated before the application starts.
#define VEMLARIX_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        testsupport::isolateHome();                                                                          \
        QApplication app(argc, argv);                                                                        \
        testsupport::installProgramCodecs();                                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        int code = 0;                                                                                        \
        {                                                                                                    \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            code = QTest::qExec(&tc, argc, argv);                                                            \
        }                                                                                                    \
        return testsupport::endDetachedWork(code);                                                           \
    }
