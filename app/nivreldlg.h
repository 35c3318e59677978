#pragma once

#include <QDialog>

class NivrelButton;

// The small modal dialog the main window pops up with a notice: the notice button above a
// "Close" button. It passes its button's show request on.
class NivrelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit NivrelDlg(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    NivrelButton *notice_button = nullptr;

signals:
    void exec_NivrelDlg_if_exists();
};
