/*
 * Checks that bytes saved by Qt for main windows, splitters and widget geometry are accepted when
 * whole and refused when damaged. Helpers build real widgets and save their state, which the tests
 * then use as it is, cut, altered or overwritten field by field. The refusal tests call the checks
 * alone, while the others also pass the bytes through the restoring functions into live widgets. A
 * state fits another window because the same helper builds both with the same object names.
 */
#include "platform/storedstate.h"
#include "platform/storedstatecheck.h"
#include "testsupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QtEndian>

#include <memory>

namespace {

// A window with what ours has: tabbed docks, a hidden one, a floating one and a tool bar.
std::unique_ptr<QMainWindow> window()
{
    auto w = std::make_unique<QMainWindow>();
    w->setCentralWidget(new QLabel(QStringLiteral("centre")));
    QDockWidget *docks[5];
    for (int i = 0; i < 5; ++i) {
        docks[i] = new QDockWidget(QStringLiteral("Dock %1").arg(i), w.get());
        // Qt matches docks and tool bars by object name when it restores a state, so these names
        // must be the same in the saving and the restoring window.
        docks[i]->setObjectName(QStringLiteral("dock%1").arg(i));
        docks[i]->setWidget(new QLabel(QStringLiteral("content %1").arg(i)));
        w->addDockWidget(i < 3 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, docks[i]);
    }
    // Docks 0, 1 and 2 end up in one tab group on the left; 3 and 4 stay on the right, where
    // savedWindowState floats one and hides the other.
    w->tabifyDockWidget(docks[0], docks[1]);
    w->tabifyDockWidget(docks[1], docks[2]);
    QToolBar *bar = w->addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("tools"));
    bar->addAction(QStringLiteral("Act"));
    w->resize(800, 600);
    return w;
}

// Returns an empty array if the window is never exposed, which savedStatesAreTaken tests for
// first. Docks are floated and hidden only after the window is shown, and pending events are run
// so that the layout has settled before it is saved.
QByteArray savedWindowState(int version)
{
    auto w = window();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return {};
    w->findChild<QDockWidget *>(QStringLiteral("dock3"))->setFloating(true);
    w->findChild<QDockWidget *>(QStringLiteral("dock4"))->hide();
    QApplication::processEvents();
    return w->saveState(version);
}

QByteArray savedSplitterState()
{
    QSplitter s;
    for (int i = 0; i < 3; ++i)
        s.addWidget(new QLabel(QStringLiteral("pane %1").arg(i)));
    s.resize(600, 200);
    s.setSizes({100, 200, 300});
    return s.saveState();
}

QByteArray savedGeometry()
{
    QWidget w;
    w.resize(321, 234);
    return w.saveGeometry();
}

// N counts the literal's closing zero, so N - 1 is the data length: "\0\0\0\xff" has N = 5 and
// gives 4 bytes. Passing the length keeps the embedded zeros, at which a plain C string would end.
template <int N> QByteArray bytes(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

// Every 32-bit field set to a count or position no real state holds, one at a time.
QList<QByteArray> withHugeFields(const QByteArray &state)
{
    QList<QByteArray> out;
    // Steps by single bytes, not by four, because one-byte markers between the fields leave later
    // fields unaligned. The bound keeps the four-byte write inside: 10 bytes give 7 positions and
    // 28 damaged copies, and fewer than 4 bytes give none.
    for (int at = 0; at + 4 <= state.size(); ++at) {
        for (quint32 value : {0x7fffffffu, 0xffffffffu, 0x80000000u, 0x00010000u}) {
            QByteArray damaged = state;
            // data() detaches the copy, so the original state stays whole. Big-endian is the order
            // QDataStream writes by default.
            qToBigEndian(value, damaged.data() + at);
            out << damaged;
        }
    }
    return out;
}

} // namespace

class TestStoredState : public QObject
{
    Q_OBJECT

private slots:
    // What the toolkit itself wrote is taken and restores.
    void savedStatesAreTaken()
    {
        const QByteArray state = savedWindowState(0);
        QVERIFY(!state.isEmpty());
        QVERIFY(storedstate::isMainWindowState(state, 0));
        // The version is part of the state: the same bytes saved as 0 must be refused when 1 is
        // asked for.
        QVERIFY(!storedstate::isMainWindowState(state, 1));
        auto w = window();
        QVERIFY(storedstate::restoreMainWindow(w.get(), state, 0));
        // A new window has dock3 docked, so finding it floating proves that the state was applied
        // and not just accepted.
        QVERIFY(w->findChild<QDockWidget *>(QStringLiteral("dock3"))->isFloating());

        const QByteArray splitter = savedSplitterState();
        QVERIFY(storedstate::isSplitterState(splitter));
        QSplitter s;
        for (int i = 0; i < 3; ++i)
            s.addWidget(new QLabel);
        QVERIFY(storedstate::restoreSplitter(&s, splitter));

        const QByteArray geometry = savedGeometry();
        QVERIFY(storedstate::isGeometry(geometry));
        QWidget g;
        QVERIFY(storedstate::restoreGeometry(&g, geometry));
        QCOMPARE(g.size(), QSize(321, 234));
    }

    void damagedStatesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("state");
        // The last four bytes read 2147483647, and nothing follows them to back such a number.
        QTest::newRow("splitter sizes in billions")
            << "splitter" << bytes("\0\0\0\xff\0\0\0\x1\x7f\xff\xff\xff");
        // Index 3 is the low byte of the leading 32-bit value, which turns 0x000000ff into
        // 0x000000fe and leaves the rest as saved.
        QTest::newRow("splitter, other magic") << "splitter" << savedSplitterState().replace(3, 1, "\xfe");
        QTest::newRow("splitter, cut short") << "splitter" << savedSplitterState().chopped(1);
        QTest::newRow("splitter, bytes after") << "splitter" << savedSplitterState() + "x";
        QTest::newRow("splitter, empty") << "splitter" << QByteArray();
        QTest::newRow("window, tool-bar lines in billions")
            << "window" << bytes("\0\0\0\xff\0\0\0\0\xfc\x7f\xff\xff\xff");
        QTest::newRow("window, dock area beyond four")
            << "window"
            << bytes("\0\0\0\xff\0\0\0\0\xfd\0\0\0\x1\x7f\0\0\0\0\0\0\x64\0\0\0\x64\xfc\x1\0\0\0\0"
                     "\0\0\0\x64\0\0\0\x64\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0");
        QTest::newRow("window, dock items in billions")
            << "window"
            << bytes("\0\0\0\xff\0\0\0\0\xfd\0\0\0\x1\0\0\0\x1\0\0\0\x64\0\0\0\x64\xfc\x1\x7f\xff\xff\xff");
        // The ninth byte is 0x01 here, where the rows above have 0xfc or 0xfd.
        QTest::newRow("window, unknown section") << "window" << bytes("\0\0\0\xff\0\0\0\0\x01");
        QTest::newRow("window, cut short") << "window" << savedWindowState(0).chopped(3);
        QTest::newRow("window, empty") << "window" << QByteArray();
        QTest::newRow("geometry, cut short") << "geometry" << savedGeometry().left(20);
        QTest::newRow("geometry, other magic")
            << "geometry" << QByteArray(savedGeometry()).replace(0, 1, "\x2");
    }

    void damagedStatesAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, state);
        // Only the checks run here, so Qt's restore never gets these bytes. Version 0 is the one
        // the saved window states carry, so they are not refused for their version.
        if (kind == "splitter")
            QVERIFY(!storedstate::isSplitterState(state));
        else if (kind == "window")
            QVERIFY(!storedstate::isMainWindowState(state, 0));
        else
            QVERIFY(!storedstate::isGeometry(state));
    }

    // A state the check lets through comes back from the toolkit's restore, whatever one of its
    // fields holds.
    void whatIsTakenRestoresSafely_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("window") << "window";
        QTest::newRow("splitter") << "splitter";
    }

    void whatIsTakenRestoresSafely()
    {
        QFETCH(QString, kind);
        const bool isWindow = kind == "window";
        const QByteArray state = isWindow ? savedWindowState(0) : savedSplitterState();
        int taken = 0, refused = 0;
        auto w = window();
        QSplitter s;
        for (int i = 0; i < 3; ++i)
            s.addWidget(new QLabel);
        // One window and one splitter take all the damaged states in turn, so whatever an accepted
        // one leaves behind must be survived by the next.
        for (const QByteArray &damaged : withHugeFields(state)) {
            const bool ok = isWindow ? storedstate::restoreMainWindow(w.get(), damaged, 0)
                                     : storedstate::restoreSplitter(&s, damaged);
            if (ok)
                ++taken;
            else
                ++refused;
        }
        // Both counts must be above zero: with nothing refused the damage went unnoticed, and with
        // nothing taken no restore was put to the test.
        QVERIFY(refused > 0);
        QVERIFY(taken > 0);
        // The widget still takes its real state afterwards.
        QVERIFY(isWindow ? storedstate::restoreMainWindow(w.get(), state, 0)
                         : storedstate::restoreSplitter(&s, state));
    }
};

VEMLARIX_TEST_MAIN(TestStoredState)
#include "tst_platform_storedstate.moc"
