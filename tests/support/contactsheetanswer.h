#pragma once

#include "print/contactsheetdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QtTest>

// Answers the contact sheet dialog as a user making a small PNG sheet: a 300 x 200 canvas, then
// Create.
inline void createSmallPngSheet(QWidget *widget)
{
    auto *dialog = qobject_cast<ContactSheetDlg *>(widget);
    QVERIFY(dialog);
    dialog->checkBox_canvas_w->setChecked(true);
    dialog->checkBox_canvas_h->setChecked(true);
    dialog->setEnableDisableWidgets();
    dialog->spinBox_canvas_w->setValue(300);
    dialog->spinBox_canvas_h->setValue(200);
    dialog->fileTypeCombo->setCurrentIndex(
        dialog->fileTypeCombo->findText(QStringLiteral("PNG image (*.png)")));
    dialog->button_create_clicked();
}
