#pragma once

// Helpers for driving modal dialogs and links from a test.

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace testmodal {

// Answers the modal windows that open next, one handler per window in order, as soon as the
// event loop of each runs.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(QList<std::function<void(QWidget *)>> answers) : m_answers(std::move(answers))
    {
        QTimer::singleShot(0, this, &ModalAnswer::poll);
    }
    explicit ModalAnswer(std::function<void(QWidget *)> answer)
        : ModalAnswer(QList<std::function<void(QWidget *)>>{std::move(answer)})
    {
    }
    int answered = 0;

private:
    void poll()
    {
        // Only dialogs: a modal main window (the edit window) is the test's subject, not an answer.
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != m_last && w->isVisible() && qobject_cast<QDialog *>(w)) {
            m_last = w;
            m_answers.at(answered++)(w);
        }
        if (answered < m_answers.size())
            QTimer::singleShot(0, this, &ModalAnswer::poll);
    }
    QList<std::function<void(QWidget *)>> m_answers;
    QPointer<QWidget> m_last;
};

// Closes a message box, keeping its text and title.
inline std::function<void(QWidget *)> pressOk(QString *text, QString *title = nullptr)
{
    return [text, title](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            *text = box->text();
            if (title)
                *title = box->windowTitle();
        }
        w->close();
    };
}

// Takes the links the program hands to the desktop instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "catchUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "catchUrl");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> urls;
public slots:
    void catchUrl(const QUrl &url) { urls << url; }
};

} // namespace testmodal
