#pragma once

#include <QMainWindow>

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // True from construction until the end of init().
    bool in_setup = true;

public slots:
    // Second-stage set-up, run once by main() right after show().
    void init();
    // Opens the command-line picture or folder, else the start folder.
    void dirSelected_first_time(QString dirfn_tmp, bool fullscreen_tmp);
};
