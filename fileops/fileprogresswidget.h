#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The modal progress window of pastes and deletions: a status line over a bar, a title bar
// without a close button, so that a running file operation is not interrupted from here. A paste
// that copies bytes moves the bar by bytes and offers Cancel, which stops it between two chunks.
class FileProgressWidget : public QDialog
{
    Q_OBJECT

public:
    explicit FileProgressWidget(QWidget *parent = nullptr);

    QLabel *label = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *cancelButton = nullptr;
    int count = 0;
    // How often a run hands the window its events: often enough to paint smoothly, rarely enough
    // to cost nothing beside the copying.
    qint64 events_every_ms = 30;

    // Starts a run of `total` bytes; the window shows at once when `shown`, else only once the
    // run looks like taking longer than about half a second.
    void start_bytes(qint64 total, bool shown);
    // The engine's report after each chunk and each file: keeps the window painting and tells
    // whether to go on. Outside a run it handles the pending events once.
    bool add_bytes(qint64 bytes);
    bool cancelled() const { return cancel_requested; }

public slots:
    void update_progressed_steps();
    void reset();

private:
    void process_events();

    qint64 bytes_total = 0;
    qint64 bytes_done = 0;
    bool by_bytes = false;
    bool cancel_requested = false;
    QElapsedTimer run_timer;
    qint64 last_events_ms = 0;
};
