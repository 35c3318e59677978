#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace modaltest {

// Picks `path` in a file dialog and closes it as accepted. The path is made absolute and also
// written into the name field, which selectFile() leaves alone while it has the focus. done()
// rather than accept(): accept() checks the name against the folder listing, which may still be
// loading, and then opens a "not found" box of its own that nothing answers.
inline void chooseFile(QFileDialog *dialog, const QString &path)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    dialog->setDirectory(info.absolutePath());
    dialog->selectFile(absolute);
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(absolute);
    static_cast<QDialog *>(dialog)->done(QDialog::Accepted); // QFileDialog's own is protected
}

// A modal window the test did not expect: fails the running test with its title (and a message
// box's text) and closes it, so that the code under test goes on instead of waiting for ever.
inline void failStray(QWidget *w)
{
    QString what = QStringLiteral("unexpected modal window \"%1\"").arg(w->windowTitle());
    if (auto *box = qobject_cast<QMessageBox *>(w))
        what += QStringLiteral(": ") + box->text();
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

// Runs `act` on the next modal dialog of type T once it is visible. A message box that comes up
// instead, or while `act` runs, fails the test and is closed; so is T itself when `act` leaves
// it open. Either way the code under test gets its dialog back and the test cannot hang.
template <typename T> void onNext(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        auto *dialog = qobject_cast<T *>(w);
        if (!dialog) {
            if (qobject_cast<QMessageBox *>(w))
                failStray(w);
            return;
        }
        timer->stop();
        timer->deleteLater();
        // A timer does not fire again while its own slot runs: another one watches `act`.
        QPointer<T> answered(dialog);
        QTimer guard;
        guard.setInterval(10);
        QObject::connect(&guard, &QTimer::timeout, [&answered] {
            QWidget *m = QApplication::activeModalWidget();
            if (m && m != answered.data() && m->isVisible() && qobject_cast<QDialog *>(m))
                failStray(m);
        });
        guard.start();
        act(dialog);
        guard.stop();
        if (answered && answered->isVisible())
            failStray(answered.data());
    });
    timer->start();
}

} // namespace modaltest

// Answers the modal dialogs the code under test runs, one handler per dialog in the order they
// appear. Each dialog's title (and a message box's text) is recorded, so a test can check which
// ones came up. Dialogs beyond the handlers are rejected and counted as unexpected.
class ModalAnswers
{
public:
    using Handler = std::function<void(QWidget *)>;

    explicit ModalAnswers(QList<Handler> handlers = {}) : pending(std::move(handlers))
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    QStringList titles;
    QStringList texts;
    int unexpected = 0;
    int left() const { return pending.size(); }

    static Handler accept()
    {
        return [](QWidget *w) { static_cast<QDialog *>(w)->accept(); };
    }
    static Handler reject()
    {
        return [](QWidget *w) { static_cast<QDialog *>(w)->reject(); };
    }
    static Handler button(QMessageBox::StandardButton which)
    {
        return [which](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->button(which))
                box->button(which)->click();
            else
                static_cast<QDialog *>(w)->reject();
        };
    }
    // Types a text into an input dialog and confirms it; `seen` receives the proposed text.
    static Handler text(const QString &value, QString *seen = nullptr)
    {
        return [value, seen](QWidget *w) {
            auto *input = qobject_cast<QInputDialog *>(w);
            if (!input) {
                static_cast<QDialog *>(w)->reject();
                return;
            }
            if (seen)
                *seen = input->textValue();
            input->setTextValue(value);
            input->accept();
        };
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || !qobject_cast<QDialog *>(w))
            return;
        titles << w->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(w))
            texts << box->text();
        if (pending.isEmpty()) {
            ++unexpected;
            static_cast<QDialog *>(w)->reject();
            return;
        }
        pending.takeFirst()(w);
    }

    QList<Handler> pending;
    QTimer timer;
};
