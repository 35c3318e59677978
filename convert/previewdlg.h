/*
 * Builds a dialog that takes up most of a screen and puts two views next to each other, with a
 * centred caption attached to each. The constructor does all the work: it makes the group boxes
 * and labels first, then the views, and hands both to the comparison widget, which alone fills the
 * dialog's layout. The parts are public members, through which the code that opens the dialog can
 * reach them.
 */
#pragma once

#include "widgets/comparetwo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// The window that shows one conversion beside its source: a comparison of two views, each with a
// label under it.
class PreviewDlg : public QDialog
{
public:
    explicit PreviewDlg(QWidget *parent) : QDialog(parent)
    {
        const QScreen *screen =
            parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
        // With no screen at all the minimum size stays unset. Otherwise it is nine tenths each
        // way: a 1920 x 1080 screen gives 1728 x 972.
        if (screen) {
            const QSize s = screen->geometry().size();
            setMinimumSize(int(s.width() * 0.9), int(s.height() * 0.9));
        }
        groupBox_left = new QGroupBox(this);
        groupBox_right = new QGroupBox(this);
        label_source = new QLabel(groupBox_left);
        label_result = new QLabel(groupBox_right);
        // Pairing each box with its label gives both sides the same layout, so the captions stay
        // alike.
        for (auto pair : {qMakePair(groupBox_left, label_source), qMakePair(groupBox_right, label_result)}) {
            auto *box = new QVBoxLayout(pair.first);
            box->setSpacing(0);
            box->setContentsMargins(0, 0, 0, 0);
            pair.second->setAlignment(Qt::AlignCenter);
            box->addWidget(pair.second);
        }
        QGraphicsView *views[2] = {new CompareTwoView(this), new CompareTwoView(this)};
        compareTwo = new CompareTwo(views, 2, this);
        compareTwo->insert_groupBox(1, groupBox_left, 0);
        compareTwo->insert_groupBox(1, groupBox_right, 1);
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(compareTwo);
    }

    QVBoxLayout *layout = nullptr;
    QGroupBox *groupBox_left = nullptr;
    QGroupBox *groupBox_right = nullptr;
    QLabel *label_source = nullptr;
    QLabel *label_result = nullptr;
    CompareTwo *compareTwo = nullptr;

protected:
    // Closing only hides the window and ends its modal run; nothing is kept.
    void closeEvent(QCloseEvent *event) override { event->accept(); }
};
