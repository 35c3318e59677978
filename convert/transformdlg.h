#pragma once

#include <QDialog>

#include "ui_transformdlg.h"

// The window in which batch convert keeps the parameters of its seven transforms: the order table
// at the left (put in by the convert dialog) and one page per transform. The pages only hold
// values; the convert dialog reads them for every picture.
class TransformDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TransformDlg(QWidget *parent = nullptr);

    Ui::TransformDlg ui;
};
