// The folder box above the grid names the folder the grid shows in the room it has, at any scale
// of the screen: its whole path, or the path's end, with the folder's own name, after "…/".

#include "windowfixture.h"

#include "../support/layoutcheck.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// What a line edit of the box's size, font and colours shows for `text`, scrolled to its start.
QImage lineEditShowing(const QLineEdit *like, const QString &text)
{
    QLineEdit edit;
    edit.setFrame(like->hasFrame());
    edit.setFont(like->font());
    edit.setPalette(like->palette());
    edit.setTextMargins(like->textMargins());
    edit.setAlignment(like->alignment());
    edit.resize(like->size());
    edit.setText(text);
    edit.setCursorPosition(0);
    return edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestFolderBox : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void init() { windowfixture::forgetSettings(); }

    void showsTheFoldersName()
    {
        const QString dir = QDir::toNativeSeparators(tmp.filePath(QStringLiteral("window/fx/pics")));
        QVERIFY(QDir().mkpath(dir));
        testsupport::writePicture(dir, QStringLiteral("a.png"), QSize(8, 6), "PNG");
        auto w = windowfixture::startAsTheProgram(dir + QStringLiteral("/a.png"));
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTRY_VERIFY(!w->in_setup && !windowfixture::shownFolder(w).isEmpty());
        layoutcheck::settle(w.get());
        QLineEdit *edit = w->visitedComboBox->lineEdit();
        QVERIFY(edit);
        QCOMPARE(w->visitedComboBox->currentText(), dir);
        QVERIFY(!edit->hasFocus());

        // The box shows the whole path or its last folders, and what it shows fits its room.
        const QImage seen = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QStringList candidates{dir};
        const QStringList parts = dir.split(QDir::separator());
        for (int k = parts.size() - 2; k >= 1; --k)
            candidates << QStringLiteral("\u2026") + QDir::separator() +
                              parts.mid(parts.size() - k).join(QDir::separator());
        QString shown;
        for (const QString &candidate : qAsConst(candidates)) {
            if (lineEditShowing(edit, candidate) == seen) {
                shown = candidate;
                break;
            }
        }
        QVERIFY2(!shown.isEmpty(), qPrintable(QStringLiteral("the %1 px box shows none of: %2")
                                                  .arg(edit->width())
                                                  .arg(candidates.join(QStringLiteral(", ")))));
        QVERIFY2(shown.endsWith(QDir::separator() + QStringLiteral("pics")), qPrintable(shown));
        QVERIFY2(edit->fontMetrics().horizontalAdvance(shown) < edit->width(),
                 qPrintable(QStringLiteral("\"%1\" in %2 px").arg(shown).arg(edit->width())));

        // To edit, the box holds the whole path.
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), dir);
    }
};

VEMLARIX_TEST_MAIN(TestFolderBox)
#include "tst_folderbox.moc"
