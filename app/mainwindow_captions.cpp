// The main window's side of caption editing: the shared caption dialog with its font, colour and
// opacity controls, the copied caption, and the viewer menu's create and paste commands.

#include "app/mainwindow.h"

#include "viewer/cursorpause.h"
#include "viewer/imageviewer.h"
#include "viewer/tiptiondlg.h"
#include "viewer/tiptionitem.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

// Must run after image_viewer is filled: the loop below gives every viewer the same dialog and the
// same copied caption.
void MainWindow::create_tiption_dlg()
{
    tiptionDlg = new TiptionDlg(this);
    // Never in a scene: only its caption record is used.
    copied_tiptionItem = new TiptionItem(Tiption());
    // No scene will own the item, so the window does and deletes it with itself.
    copied_tiptionItem->setParent(this);
    connect(tiptionDlg->pushButton_font, &QPushButton::clicked, this,
            &MainWindow::tiption_dlg_pushButton_font_clicked);
    connect(tiptionDlg->pushButton_color, &QPushButton::clicked, this,
            &MainWindow::tiption_dlg_pushButton_color_clicked);
    connect(tiptionDlg->alpha_slider, &QSlider::valueChanged, this,
            &MainWindow::tiption_dlg_alpha_slider_valueChanged);
    for (ImageViewer *v : image_viewer)
        v->set_tiptionDlg_ptr(tiptionDlg, copied_tiptionItem);
}

void MainWindow::createTiptionClicked()
{
    const CursorPause pause;
    current_viewer->edit_tiption_at(viewer_menu_pos);
}

void MainWindow::pasteTiptionClicked()
{
    current_viewer->pasteTiption(viewer_menu_pos);
}

void MainWindow::tiption_dlg_pushButton_font_clicked()
{
    bool ok = false;
    const CursorPause pause;
    const QFont font = QFontDialog::getFont(&ok, tiptionDlg->caption_font, this, QString());
    // After Cancel the returned font is ignored, so caption_font and its label stay in step.
    if (!ok)
        return;
    // preview_tiption_look takes no arguments, so the dialog's field is set before it runs.
    tiptionDlg->caption_font = font;
    tiptionDlg->update_font_label();
    current_viewer->preview_tiption_look();
}

void MainWindow::tiption_dlg_pushButton_color_clicked()
{
    const CursorPause pause;
    const QColor color = QColorDialog::getColor(tiptionDlg->current_color, this, QString());
    // Cancel gives an invalid colour, which must not replace current_color.
    if (!color.isValid())
        return;
    tiptionDlg->current_color = color;
    // Opacity is kept apart from the colour, so a new colour leaves current_alpha in force.
    tiptionDlg->update_color_button(tiptionDlg->current_alpha);
    current_viewer->preview_tiption_look();
}

void MainWindow::tiption_dlg_alpha_slider_valueChanged(int value)
{
    tiptionDlg->current_alpha = value;
    if (tiptionDlg->label_alpha)
        tiptionDlg->label_alpha->setText(QString::number(value));
    // Does nothing when the slider itself sent the value. Called directly with 40 while the slider
    // stands at 90, it emits valueChanged, and the nested run's setValue(40) changes nothing,
    // which ends the recursion.
    tiptionDlg->alpha_slider->setValue(value);
    tiptionDlg->update_color_button(value);
    current_viewer->preview_tiption_look();
}
