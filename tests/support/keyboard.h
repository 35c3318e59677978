#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>
#include <QtTest>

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

} // namespace testkeys
