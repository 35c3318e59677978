#pragma once

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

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
