/*
 * Drives the new-canvas dialog inside a real edit window and checks what the window holds
 * afterwards. Most cases go through runNew(), which queues answers, triggers the menu action and
 * returns once the modal dialogs are closed, so results are carried out of the answer in captured
 * locals. The dialog's last accepted values live in QSettings, which links one opening to the
 * next. That store is therefore cleared before every test, and the window starts with a 20 x 10
 * picture whose size shows whether a canvas has replaced it.
 */
#include "testsupport.h"

#include "../metadata/modalhelpers.h"
#include "editwindowfixture.h"

#include "edit/inputnewdlg.h"

#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>

using testmodal::ModalAnswer;

namespace {

// Null, with a warning naming the widget, when some other modal window came up; the caller must
// check before using the result.
InputNewDlg *asDialog(QWidget *w)
{
    auto *dialog = qobject_cast<InputNewDlg *>(w);
    if (!dialog)
        qWarning() << "expected the new-canvas dialog, got" << w;
    return dialog;
}

// QAbstractButton::click() does nothing on a disabled button, so this accepts only input for which
// the dialog has enabled Ok.
void pressOk(InputNewDlg *dialog)
{
    dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
}

// Copy of what the dialog displayed, taken while it is open so that it can be compared after it
// has gone. A slider still at -1 means that the answer never ran.
struct Shown
{
    QString width, height, label, style;
    int slider = -1;
    QColor color;
};

Shown shownBy(InputNewDlg *d)
{
    // Aggregate initialisation: the order here must follow the order of the fields in Shown.
    return {d->lineEdit_width->text(),         d->lineEdit_height->text(), d->label_alpha->text(),
            d->pushButton_color->styleSheet(), d->alpha_slider->value(),   d->current_color};
}

} // namespace

class TestInputNewDlg : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditWindowFixture> f;
    // Valid only between init() and cleanup(), while the fixture exists.
    EditWindow *w() const { return f->window.get(); }

    // Opens the dialog through the File menu entry, lets `answer` handle it.
    void runNew(const std::function<void(InputNewDlg *)> &answer,
                QList<std::function<void(QWidget *)>> more = {})
    {
        // The first answer is for the dialog itself, the ones in `more` for the message boxes that
        // follow it.
        QList<std::function<void(QWidget *)>> answers{[answer](QWidget *widget) {
            // An unexpected widget is closed, since its modal loop would otherwise keep trigger()
            // from returning.
            if (InputNewDlg *d = asDialog(widget))
                answer(d);
            else
                widget->close();
        }};
        answers += more;
        ModalAnswer answerer(answers);
        QVERIFY(w()->action_new->isEnabled());
        w()->action_new->trigger();
        // Counts the windows that really appeared: with one entry in `more`, 2 is needed, so a
        // message box that never came fails here. A failed check leaves runNew() only, and the
        // calling test goes on.
        QCOMPARE(answerer.answered, answers.size());
    }

private slots:
    void init()
    {
        // Values accepted in one test would otherwise be offered as defaults in the next.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputNewDlg")).clear();
        f = std::make_unique<EditWindowFixture>();
        w()->setImage(EditWindowFixture::picture(QSize(20, 10), Qt::green),
                      EditWindow::defaultRecord(QStringLiteral("g.png")), QStringLiteral("/pics/g.png"));
    }
    void cleanup() { f.reset(); }

    void firstUseDefaults()
    {
        // Filled inside the answer and compared outside it, because the dialog is closed by the
        // time runNew() returns.
        Shown shown;
        runNew([&](InputNewDlg *d) {
            shown = shownBy(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Create New Canvas"));
            d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(shown.width, QStringLiteral("400"));
        QCOMPARE(shown.height, QStringLiteral("300"));
        QCOMPARE(shown.slider, 255);
        QCOMPARE(shown.label, QStringLiteral("255"));
        QCOMPARE(shown.color, QColor(255, 255, 255, 255));
        QCOMPARE(shown.style,
                 QStringLiteral("QPushButton {background-color: rgba(255, 255, 255, 255); color: gray;}"));
        // Cancel made nothing.
        QCOMPARE(w()->current_image.size(), QSize(20, 10));
    }

    void okMakesCanvasAndIsOfferedNextTime()
    {
        runNew([](InputNewDlg *d) {
            d->lineEdit_width->setText(QStringLiteral("64"));
            d->lineEdit_height->setText(QStringLiteral("48"));
            // Alpha is set before the colour is picked. The picker hands back an opaque red, so
            // the 128 found in the canvas below shows that picking a colour keeps the slider's
            // alpha.
            d->alpha_slider->setValue(128);
            // Has to exist before the click, which opens the colour picker modally and comes back
            // only when that is closed.
            ModalAnswer colour([](QWidget *widget) {
                auto *picker = qobject_cast<QColorDialog *>(widget);
                QVERIFY(picker);
                picker->setCurrentColor(Qt::red);
                picker->accept();
            });
            d->pushButton_color->click();
            QCOMPARE(colour.answered, 1);
            pressOk(d);
        });
        QCOMPARE(w()->current_image.size(), QSize(64, 48));
        QCOMPARE(w()->current_image.format(), QImage::Format_ARGB32);
        QCOMPARE(w()->current_image.pixel(10, 10), qRgba(255, 0, 0, 128));
        QCOMPARE(w()->original_record.filename, QStringLiteral("newImage.jpg"));
        QCOMPARE(w()->label_after->text(), QStringLiteral("After 64 x 48"));

        // A second opening must start from the accepted values: 64, 48, alpha 128 and red.
        Shown next;
        runNew([&](InputNewDlg *d) {
            next = shownBy(d);
            d->reject();
        });
        QCOMPARE(next.width, QStringLiteral("64"));
        QCOMPARE(next.height, QStringLiteral("48"));
        QCOMPARE(next.slider, 128);
        QCOMPARE(next.color, QColor(255, 0, 0, 128));
        QCOMPARE(next.style,
                 QStringLiteral("QPushButton {background-color: rgba(255, 0, 0, 128); color: gray;}"));
    }

    // Accepts a width of 50 with the default height of 300, then cancels with 77 and alpha 3. The
    // third opening must offer 50 and 255, so only an accepted dialog may store its fields.
    void cancelKeepsEarlierValues()
    {
        runNew([](InputNewDlg *d) {
            d->lineEdit_width->setText(QStringLiteral("50"));
            pressOk(d);
        });
        QCOMPARE(w()->current_image.size(), QSize(50, 300));
        runNew([](InputNewDlg *d) {
            d->lineEdit_width->setText(QStringLiteral("77"));
            d->alpha_slider->setValue(3);
            d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(w()->current_image.size(), QSize(50, 300));
        Shown next;
        runNew([&](InputNewDlg *d) {
            next = shownBy(d);
            d->reject();
        });
        QCOMPARE(next.width, QStringLiteral("50"));
        QCOMPARE(next.slider, 255);
    }

    void badSidesRefused_data()
    {
        // Each row spoils one side and leaves the other at its valid default, so the refusal can
        // only come from the spoilt one.
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::newRow("0") << "0"
                           << "300";
        QTest::newRow("-1") << "400"
                            << "-1";
        QTest::newRow("40000") << "40000"
                               << "300";
        QTest::newRow("empty") << ""
                               << "300";
        QTest::newRow("text") << "abc"
                              << "300";
    }
    void badSidesRefused()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        // Both start at the failing value, so the test cannot pass if the answer never runs.
        bool stayed = false, okEnabled = true;
        runNew([&](InputNewDlg *d) {
            d->lineEdit_width->setText(width);
            d->lineEdit_height->setText(height);
            okEnabled = d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
            // Calls accept() directly, past the disabled Ok button, to check that the dialog
            // refuses bad sides by itself as well.
            d->accept();
            stayed = d->isVisible() && d->result() != QDialog::Accepted;
            // The refused dialog is still open; without this its modal loop would not end.
            d->reject();
        });
        QVERIFY(!okEnabled);
        QVERIFY(stayed);
        QCOMPARE(w()->current_image.size(), QSize(20, 10));
        // What was refused is not offered next time.
        QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputNewDlg"));
        // init() emptied the store, so the key could only be there if the refused accept() had
        // written it.
        QVERIFY(!settings.contains(QStringLiteral("lineEdit_width_SE")));
    }

    void beyondBudgetRefusedWithMessage()
    {
        QString text, title;
        runNew(
            [](InputNewDlg *d) {
                // Each side alone is allowed, as Ok can be pressed, but 32767 x 32767 at 4 bytes a
                // pixel comes to about 4 GiB. The refusal arrives as a message box, and the old
                // picture must survive it.
                d->lineEdit_width->setText(QStringLiteral("32767"));
                d->lineEdit_height->setText(QStringLiteral("32767"));
                pressOk(d);
            },
            {testmodal::pressOk(&text, &title)});
        QCOMPARE(title, QStringLiteral("Failed"));
        QVERIFY(text.contains(QStringLiteral("32767 x 32767")));
        QCOMPARE(w()->current_image.size(), QSize(20, 10));
        QVERIFY(!w()->current_image.isNull());
    }

    void modifiedPictureAsksFirst_data()
    {
        // The button travels as an int and is cast back to StandardButton where it is pressed.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QSize>("after");
        QTest::newRow("cancel keeps") << int(QMessageBox::Cancel) << QSize(20, 10);
        QTest::newRow("save keeps") << int(QMessageBox::Save) << QSize(20, 10);
        QTest::newRow("discard replaces") << int(QMessageBox::Discard) << QSize(400, 300);
    }
    void modifiedPictureAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(QSize, after);
        QObject receiver;
        // Tied to a local receiver, so the connection ends with the test.
        connect(w(), &EditWindow::saveAs_signal, &receiver, [] {});
        w()->modified_flag = true;
        QString question;
        // The question is the second window: it appears once the dialog has been accepted, before
        // the picture is replaced.
        runNew([](InputNewDlg *d) { pressOk(d); }, {[&](QWidget *box) {
                   auto *message = qobject_cast<QMessageBox *>(box);
                   QVERIFY(message);
                   question = message->windowTitle();
                   message->button(QMessageBox::StandardButton(answer))->click();
               }});
        QCOMPARE(question, QStringLiteral("Save Changes"));
        QCOMPARE(w()->current_image.size(), after);
    }

    // With a single answer queued, the new canvas must appear straight after Ok; it is opaque
    // white at the default 400 x 300.
    void unmodifiedPictureAsksNothing()
    {
        QVERIFY(!w()->modified_flag);
        runNew([](InputNewDlg *d) { pressOk(d); });
        QCOMPARE(w()->current_image.size(), QSize(400, 300));
        QCOMPARE(w()->current_image.pixel(0, 0), qRgba(255, 255, 255, 255));
    }

    void storedAlphaZeroStillShown()
    {
        // Must be written before the dialog is constructed, as the checks follow directly on
        // construction. A stored 0 is a real value and must not be taken for a missing one, which
        // would show 255.
        QSettings(QStringLiteral("turvanelo"), QStringLiteral("turva_inputNewDlg"))
            .setValue(QStringLiteral("current_alpha_SE"), 0);
        InputNewDlg d;
        QCOMPARE(d.alpha_slider->value(), 0);
        QCOMPARE(d.label_alpha->text(), QStringLiteral("0"));
        QCOMPARE(d.current_color.alpha(), 0);
    }
};

VEMLARIX_TEST_MAIN(TestInputNewDlg)
#include "tst_inputnewdlg.moc"
