#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QList>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace testkeys {

// Presses Tab until the focus has passed every one of `fields` and then left the last one, as a
// user tabbing on through a form does. False when the focus never reached them all.
inline bool tabThrough(const QList<QWidget *> &fields, int limit = 200)
{
    QList<QWidget *> left = fields;
    for (int i = 0; i < limit && !left.isEmpty(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return false;
        QTest::keyClick(focus, Qt::Key_Tab);
        left.removeAll(QApplication::focusWidget());
    }
    if (!left.isEmpty() || !QApplication::focusWidget())
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return true;
}

// Presses Return in each text field of `window` (line edits, spin boxes and editable combo boxes
// that can take the focus; a field on another page of a tab widget has its page brought forward
// first), as a user confirming a typed value does. After each press `problem` says what went wrong, if anything
// (empty when all is well); the fields with a problem are returned with it.
inline QStringList returnInEachField(QWidget *window, const std::function<QString()> &problem)
{
    QStringList found;
    QList<QWidget *> fields;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool spin = qobject_cast<QAbstractSpinBox *>(w) != nullptr;
        const bool edit = qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
                          !qobject_cast<QComboBox *>(w->parentWidget());
        auto *combo = qobject_cast<QComboBox *>(w);
        const bool typed = combo && combo->isEditable(); // its line edit hands the focus to the box
        if ((spin || edit || typed) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
            fields.append(w);
    }
    for (int i = 0; i < fields.size(); ++i) {
        QWidget *field = fields.at(i);
        for (QWidget *p = field->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget()))
                if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                    tabs->setCurrentWidget(p);
        if (!field->isVisible() || !window->isVisible())
            continue;
        const QString name = QStringLiteral("%1 #%2 \"%3\"")
                                 .arg(QString::fromLatin1(field->metaObject()->className()))
                                 .arg(i)
                                 .arg(field->objectName());
        field->setFocus();
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() && (QApplication::focusWidget() == field ||
                                                                          field->isAncestorOf(QApplication::focusWidget())); },
                             5000)) {
            found << name + QStringLiteral(": takes no focus");
            continue;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        const QString wrong = problem();
        if (!wrong.isEmpty())
            found << name + QStringLiteral(": ") + wrong;
    }
    return found;
}

} // namespace testkeys
