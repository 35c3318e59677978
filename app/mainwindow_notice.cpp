// The notice panel as the main window runs it: the start-up request that sets the pop-up
// schedule, the pop-up dialog, and the notice strips it puts into other dialogs.

#include "app/mainwindow.h"

#include "app/nivrelbutton.h"
#include "app/nivreldlg.h"
#include "app/noticeclient.h"
#include "metadata/searchdialog.h"
#include "platform/logging.h"
#include "prefs/preferencedlg.h"
#include "saveas/saveasdialog.h"
#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QTimer>

#include <cstdlib>

int MainWindow::popup_interval_ms(bool failed, const QByteArray &body)
{
    const qint64 error_seconds = 1200;
    qint64 seconds = error_seconds;
    if (!failed) {
        const qint64 n = NivrelButton::split_fields(body).value(0).toInt(nullptr, 10);
        const qint64 divisor = std::llabs(n + 417);
        // A zero divisor has no quotient: the server gets the schedule of an unreachable one.
        seconds = divisor == 0 ? error_seconds : 1000000 / divisor;
    }
    // However often the server asks, no more than one pop-up a minute.
    return int(qMax<qint64>(seconds, 60) * 1000);
}

void MainWindow::create_notice_request()
{
    popupTimer = new QTimer(this);
    popupTimer->setSingleShot(false);
    connect(popupTimer, &QTimer::timeout, this, &MainWindow::popup_func);
    send_startup_notice_request();
}

void MainWindow::send_startup_notice_request()
{
    const NoticeSettings &settings = NoticeSettings::current();
    // Without a configured server nothing is asked and the pop-up timer never starts.
    if (!settings.configured())
        return;
    // Made for the first request: the network stack is slow to start and not needed without one.
    if (!networkManager)
        networkManager = new NoticeClient(this);
    noticeReply = networkManager->get(
        settings.startup_url(), NoticeSettings::max_text_bytes,
        [this](NoticeFetch *fetch, bool ok, const QByteArray &body, const QString &error) {
            replyFinished_popup(fetch, ok, body, error);
        });
    // No network module: the schedule of an unreachable server.
    if (!noticeReply)
        popupTimer->start(popup_interval_ms(true, QByteArray()));
}

void MainWindow::replyFinished_popup(NoticeFetch *reply, bool ok, const QByteArray &body, const QString &error)
{
    qCDebug(lcApp) << "replyFinished_popup()";
    if (!ok)
        qCDebug(lcApp) << error;
    popupTimer->start(popup_interval_ms(!ok, body));
    if (reply == noticeReply)
        noticeReply = nullptr;
}

void MainWindow::popup_func()
{
    if (!noticeDlg) {
        noticeDlg = new NivrelDlg(this);
        connect(noticeDlg, &NivrelDlg::exec_NivrelDlg_if_exists, this, &MainWindow::popup_exec);
    }
    noticeDlg->notice_button->start_notice();
}

bool MainWindow::notice_popup_allowed() const
{
    // A notice never covers a full-screen view or a running slide show.
    if (isFullScreen() || (slideTimer && slideTimer->isActive()))
        return false;
    for (const ImageViewer *viewer : image_viewer)
        if (viewer && viewer->slideShow_mode)
            return false;
    return true;
}

void MainWindow::popup_exec()
{
    if (!noticeDlg || !notice_popup_allowed())
        return;
    const CursorPause pause;
    noticeDlg->exec();
}

NivrelButton *MainWindow::embed_notice(QBoxLayout *layout, int position, QWidget *dialog)
{
    if (!layout)
        return nullptr;
    auto *button = new NivrelButton(1, dialog);
    layout->insertWidget(position, button);
    button->start_notice();
    return button;
}

void MainWindow::embed_preference_notice()
{
    if (preferenceDlg && !preferenceNotice)
        preferenceNotice = embed_notice(preferenceDlg->verticalLayout_ad, -1, preferenceDlg);
}

void MainWindow::start_search_notice()
{
    if (!searchDialog || !searchDialog->barGroupBox)
        return;
    if (!searchNotice) {
        // Between the stretch and the Search button.
        auto *bar = qobject_cast<QBoxLayout *>(searchDialog->barGroupBox->layout());
        if (bar)
            searchNotice = embed_notice(bar, bar->count() - 1, searchDialog);
        return;
    }
    searchNotice->start_notice();
}

void MainWindow::embed_saveAs_notice()
{
    if (!saveAsDialog || saveAsNotice || !saveAsDialog->groupBox_bottom)
        return;
    auto *bottom = qobject_cast<QBoxLayout *>(saveAsDialog->groupBox_bottom->layout());
    if (!bottom)
        return;
    // Alone in the last row of the lower part.
    auto *row = new QHBoxLayout;
    bottom->addLayout(row);
    saveAsNotice = embed_notice(row, 0, saveAsDialog);
}
