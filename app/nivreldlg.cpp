/*
 * Builds a small dialog with the notice button above a right-aligned Close button, and re-emits
 * the button's show request as the dialog's own signal.
 */
#include "app/nivreldlg.h"

#include "app/nivrelbutton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

NivrelDlg::NivrelDlg(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // Made without a parent: the layout gives it the dialog.
    notice_button = new NivrelButton(0, nullptr);
    connect(notice_button, &NivrelButton::exec_NivrelDlg_if_exists, this,
            &NivrelDlg::exec_NivrelDlg_if_exists);
    auto *closeButton = new QPushButton(tr("Close"));
    auto *layout = new QVBoxLayout;
    layout->addWidget(notice_button);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(closeButton);
    layout->addLayout(row);
    // Installing the layout reparents the widgets of the nested row too, so the dialog owns and
    // deletes both buttons.
    setLayout(layout);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    setWindowTitle(tr("Advertising"));
    setGeometry(600, 100, 100, 100);
}
