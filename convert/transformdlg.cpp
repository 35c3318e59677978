#include "convert/transformdlg.h"

TransformDlg::TransformDlg(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
}
