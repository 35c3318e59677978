#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The modal progress window of pastes and deletions: a status line over a bar, a title bar
// without a close button, so that a running file operation is not interrupted from here.
class FileProgressWidget : public QDialog
{
    Q_OBJECT

public:
    explicit FileProgressWidget(QWidget *parent = nullptr);

    QLabel *label = nullptr;
    QProgressBar *progressBar = nullptr;
    int count = 0;

public slots:
    void update_progressed_steps();
    void reset();
};
