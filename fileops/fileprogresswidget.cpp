#include "fileops/fileprogresswidget.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Work expected to end sooner shows no window; longer work shows it.
constexpr qint64 kShowAfterMs = 500;
// A first look at the pace before guessing how long the whole run takes.
constexpr qint64 kEstimateAfterMs = 100;

} // namespace

FileProgressWidget::FileProgressWidget(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    label = new QLabel(tr("Do Not Interrupt The Process."), this);
    progressBar = new QProgressBar(this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->hide();
    layout->addWidget(label);
    layout->addWidget(progressBar);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        cancel_requested = true;
        cancelButton->setEnabled(false);
    });
    setModal(true);
    resize(200, 100);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
}

void FileProgressWidget::start_bytes(qint64 total, bool shown)
{
    bytes_total = total;
    bytes_done = 0;
    by_bytes = total > 0;
    cancel_requested = false;
    cancelButton->setEnabled(true);
    cancelButton->show();
    if (by_bytes)
        progressBar->setRange(0, 100);
    run_timer.start();
    last_events_ms = 0;
    if (shown)
        show();
}

bool FileProgressWidget::add_bytes(qint64 bytes)
{
    if (!run_timer.isValid()) {
        QCoreApplication::processEvents();
        return true;
    }
    bytes_done += bytes;
    const qint64 elapsed = run_timer.elapsed();
    if (elapsed - last_events_ms < events_every_ms)
        return !cancel_requested;
    if (by_bytes)
        progressBar->setValue(int(100 * qMin(bytes_done, bytes_total) / bytes_total));
    if (!isVisible() && elapsed >= kEstimateAfterMs && bytes_done < bytes_total &&
        (bytes_done <= 0 || elapsed * bytes_total / bytes_done > kShowAfterMs))
        show();
    process_events();
    return !cancel_requested;
}

void FileProgressWidget::process_events()
{
    // Hidden, the window does not keep the user out of the main window: only paint and timers then.
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    last_events_ms = run_timer.isValid() ? run_timer.elapsed() : 0;
}

void FileProgressWidget::update_progressed_steps()
{
    ++count;
    if (!by_bytes)
        progressBar->setValue(count);
    // During a run the bytes' reports handle events; a tick adds no pass of its own.
    if (!run_timer.isValid())
        QCoreApplication::processEvents();
}

void FileProgressWidget::reset()
{
    progressBar->setValue(0);
    count = 0;
    bytes_total = bytes_done = 0;
    by_bytes = false;
    cancel_requested = false;
    run_timer.invalidate();
    cancelButton->hide();
    hide();
}
