#include "convert/transformdlg.h"

#include <QLineEdit>
#include <QRadioButton>

TransformDlg::TransformDlg(QWidget *parent) : QDialog(parent)
{
    ui.setupUi(this);
    // The translations know this text with a leading blank; the user reads it without.
    ui.radioButton_rotate_180->setText(ui.radioButton_rotate_180->text().trimmed());
    // Wide enough for a file name with some of its folder; the whole path is in the tool tip, and
    // the end of the path (the file's name) stays in sight.
    QLineEdit *file = ui.lineEdit_watermark_dirfn;
    file->setMinimumWidth(file->fontMetrics().averageCharWidth() * 30);
    connect(file, &QLineEdit::textChanged, file, [file](const QString &path) {
        file->setToolTip(path);
        file->setCursorPosition(path.size());
    });
}
