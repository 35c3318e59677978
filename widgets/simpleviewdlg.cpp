/*
 * Builds a dialog around a CompareTwo, adding a caption box to it and a row of buttons to its tool
 * row. The constructor does all the building; the buttons get no action here. closeDlg is the way
 * out that also handles full screen, and it ends in closeEvent through close().
 */
#include "widgets/simpleviewdlg.h"

#include "widgets/comparetwo.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

SimpleViewDlg::SimpleViewDlg(QWidget *parent, const QStringList &texts) : QDialog(parent), buttonTexts(texts)
{
    // The parent's screen is preferred so that the nine-tenths size suits the monitor in use; with
    // no screen at all the default size stays.
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect geometry = screen->geometry();
        resize(geometry.width() * 9 / 10, geometry.height() * 9 / 10);
    }

    captionBox = new QGroupBox(QString());
    auto *captionLayout = new QVBoxLayout(captionBox);
    captionLayout->setSpacing(0);
    captionLayout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel;
    captionLayout->addWidget(label, 0, Qt::AlignCenter);

    QGraphicsView *views[2] = {new QGraphicsView(this), new CompareTwoView(this)};
    compareTwo = new CompareTwo(views, 0, this);
    compareTwo->setStyleSheet(QStringLiteral("QGraphicsView { border-style: none; }"));
    compareTwo->insert_groupBox(1, captionBox, 1);

    auto *buttonBox = new QGroupBox(QString());
    buttonBox->setStyleSheet(QStringLiteral("QGroupBox{border:0px;}"));
    auto *buttonLayout = new QHBoxLayout(buttonBox);
    buttonLayout->addStretch(1);
    // Appended in the order of the texts, so buttons[i] carries buttonTexts[i].
    for (const QString &text : buttonTexts) {
        auto *button = new QPushButton(text);
        buttonLayout->addWidget(button);
        buttons.append(button);
    }
    // The cast is unchecked: toolRow must have a QHBoxLayout.
    auto *rowLayout = static_cast<QHBoxLayout *>(compareTwo->toolRow->layout());
    // The gap takes position 3, which puts the button box right after it at 4.
    rowLayout->insertSpacing(3, 50);
    rowLayout->insertWidget(4, buttonBox);

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(compareTwo);
}

void SimpleViewDlg::closeDlg()
{
    // Back into the dialog first, so that it does not stay on screen as a window of its own.
    if (compareTwo->isFullScreen())
        compareTwo->fullScreen();
    close();
}

void SimpleViewDlg::closeEvent(QCloseEvent *event)
{
    event->accept();
}
