#pragma once

// Helpers for driving modal dialogs and links from a test.

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>

namespace testmodal {

// Answers the modal windows that open next, one handler per window in order, as soon as the
// event loop of each runs. A message box that comes up once every handler has run fails the test
// and is closed, so that the code under test goes on instead of waiting for an answer for ever.
class ModalAnswer : public QObject
{
public:
    explicit ModalAnswer(QList<std::function<void(QWidget *)>> answers) : m_answers(std::move(answers))
    {
        live().append(this);
        m_strays.setInterval(10);
        QObject::connect(&m_strays, &QTimer::timeout, this, &ModalAnswer::closeStray);
        QTimer::singleShot(0, this, &ModalAnswer::poll);
    }
    explicit ModalAnswer(std::function<void(QWidget *)> answer)
        : ModalAnswer(QList<std::function<void(QWidget *)>>{std::move(answer)})
    {
    }
    ~ModalAnswer() override { live().removeOne(this); }
    int answered = 0;

private:
    // Only dialogs: a modal main window (the edit window) is the test's subject, not an answer.
    QWidget *nextDialog() const
    {
        QWidget *w = QApplication::activeModalWidget();
        return w && w != m_last && w->isVisible() && qobject_cast<QDialog *>(w) ? w : nullptr;
    }
    void poll()
    {
        if (QWidget *w = nextDialog()) {
            m_last = w;
            m_answers.at(answered++)(w);
        }
        if (answered < m_answers.size())
            QTimer::singleShot(0, this, &ModalAnswer::poll);
        else
            m_strays.start();
    }
    void closeStray()
    {
        // A later answerer of the same test takes the dialogs from here on.
        if (live().isEmpty() || live().last() != this)
            return;
        auto *box = qobject_cast<QMessageBox *>(nextDialog());
        if (!box)
            return;
        m_last = box;
        const QString what = QStringLiteral("unexpected message box \"%1\": %2").arg(box->windowTitle(), box->text());
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        box->reject();
    }
    static QList<ModalAnswer *> &live()
    {
        static QList<ModalAnswer *> answerers;
        return answerers;
    }
    QList<std::function<void(QWidget *)>> m_answers;
    QPointer<QWidget> m_last;
    QTimer m_strays;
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
    explicit UrlCatcher(const QStringList &schemes = {QStringLiteral("http"), QStringLiteral("https")})
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "catchUrl");
    }
    ~UrlCatcher() override
    {
        for (const QString &scheme : qAsConst(m_schemes))
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> urls;
public slots:
    void catchUrl(const QUrl &url) { urls << url; }

private:
    const QStringList m_schemes;
};

} // namespace testmodal
