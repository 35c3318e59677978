/*
 * Starts the program at VEMLARIX_PROGRAM as a child process for each test and checks its exit code
 * and printed text. Every option tried here has to end the program by itself, because run() waits
 * only a limited time for the process.
 */
#include "testsupport.h"

#include <QProcess>

// Runs the built program the way a user would from a terminal.
class TestCommandLine : public QObject
{
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Run run(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VEMLARIX_PROGRAM), args);
        Run r;
        // False after 20 seconds, and also if the process could not be started. Either way the Run
        // goes back with exitCode still -1 and empty texts, so the exit code check of the caller
        // fails.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // exitCode() means something only after a normal exit, so a crash is reported as -2.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

private slots:
    void version()
    {
        const Run r = run({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Vemlarix 1.20"));
    }

    void help()
    {
        const Run r = run({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Image file to display")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("Full Screen Mode")));
        QVERIFY(r.out.contains(QStringLiteral("-f, --fullscreen")));
        QVERIFY(r.out.contains(QStringLiteral("file")));
    }

    void unknownOptionFailsBeforeWindow()
    {
        const Run r = run({QStringLiteral("--no-such-option")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Unknown option 'no-such-option'")), qPrintable(r.err));
    }
};

VEMLARIX_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
