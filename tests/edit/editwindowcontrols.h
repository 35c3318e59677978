/*
 * Builds a lookup table from the names of an edit window's controls to the controls themselves, so
 * a test row can carry a plain string and find the widget at run time. The table is filled afresh
 * on each call from the pointers the window holds at that moment, and the window keeps ownership
 * of the widgets. A caller should therefore look up and use the pointers while the window lives,
 * rather than store them across tests.
 */
#pragma once

#include "edit/cropdpiwidget.h"
#include "edit/editwindow.h"
#include "edit/resizedpiwidget.h"
#include "edit/resizepixelwidget.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/colorbuttonwidget.h"
#include "widgets/sliderspinwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

#include <QMap>
#include <QString>
#include <QWidget>

// The option controls of an edit window by their member names, so that tables of cases can
// name them.
inline QMap<QString, QWidget *> optionControls(EditWindow *w)
{
    // Looking up a name that was not inserted with value() gives a null pointer, because QMap
    // returns a default-constructed value. A caller that dereferences the result at once must
    // spell the key exactly as the member is spelled.
    QMap<QString, QWidget *> m;
// The # operator turns the argument into the key, so the key and the member cannot drift apart:
// ssw_red gives the key "ssw_red" and the pointer w->ssw_red. The cast to QWidget needs the full
// class of every control, which is why the widget headers are included above. The macro relies on
// the local names m and w, so it is undefined again after the list.
#define VEMLARIX_CONTROL(name) m.insert(QStringLiteral(#name), static_cast<QWidget *>(w->name))
    VEMLARIX_CONTROL(checkBox_with_arrow);
    VEMLARIX_CONTROL(checkBox_is_closed);
    VEMLARIX_CONTROL(restart_button);
    VEMLARIX_CONTROL(apply_button);
    VEMLARIX_CONTROL(default_button);
    VEMLARIX_CONTROL(undo_button);
    VEMLARIX_CONTROL(saveAs_button);
    VEMLARIX_CONTROL(label_option);
    VEMLARIX_CONTROL(help_button);
    VEMLARIX_CONTROL(do_button);
    VEMLARIX_CONTROL(ssw_red);
    VEMLARIX_CONTROL(ssw_green);
    VEMLARIX_CONTROL(ssw_blue);
    VEMLARIX_CONTROL(ssw_alpha);
    VEMLARIX_CONTROL(ssw_brightness);
    VEMLARIX_CONTROL(ssw_contrast);
    VEMLARIX_CONTROL(ssw_gamma);
    VEMLARIX_CONTROL(ssw_hue);
    VEMLARIX_CONTROL(ssw_saturation);
    VEMLARIX_CONTROL(ssw_opacity);
    VEMLARIX_CONTROL(comboBox_bit);
    VEMLARIX_CONTROL(checkBox_per_channel);
    VEMLARIX_CONTROL(checkBox_grayscale);
    VEMLARIX_CONTROL(checkBox_negative);
    VEMLARIX_CONTROL(checkBox_sepiaMS);
    VEMLARIX_CONTROL(button_sepia);
    VEMLARIX_CONTROL(button_colorArea);
    VEMLARIX_CONTROL(ssw_colorArea_alpha);
    VEMLARIX_CONTROL(button_replceColor_source);
    VEMLARIX_CONTROL(button_replceColor_target);
    VEMLARIX_CONTROL(spinBox_replceColor_range);
    VEMLARIX_CONTROL(ssw_blur);
    VEMLARIX_CONTROL(ssw_sharpen);
    VEMLARIX_CONTROL(comboBox_sketch_level);
    VEMLARIX_CONTROL(comboBox_oil_radius);
    VEMLARIX_CONTROL(ssw_oil_intensity);
    VEMLARIX_CONTROL(comboBox_bumpy_radius);
    VEMLARIX_CONTROL(checkBox_bumpy_negative);
    VEMLARIX_CONTROL(comboBox_emboss_radius);
    VEMLARIX_CONTROL(checkBox_emboss_negative);
    VEMLARIX_CONTROL(ssw_mosaic_radius);
    VEMLARIX_CONTROL(comboBox_mosaic_noise);
    VEMLARIX_CONTROL(ssw_enColor_cutPercent);
    VEMLARIX_CONTROL(ssw_enBright_cutPercent);
    VEMLARIX_CONTROL(comboBox_noiseLocal_sigma);
    VEMLARIX_CONTROL(ssw_redeye_level);
    VEMLARIX_CONTROL(comboBox_redeye_blur);
    VEMLARIX_CONTROL(label_crop_geometry);
    VEMLARIX_CONTROL(widget_crop_dpi);
    VEMLARIX_CONTROL(comboBox_rectRatio);
    VEMLARIX_CONTROL(checkBox_scale_preserve);
    VEMLARIX_CONTROL(checkBox_scale_directly_from_source);
    VEMLARIX_CONTROL(label_scale_originalSize);
    VEMLARIX_CONTROL(widget_scale_pixel);
    VEMLARIX_CONTROL(widget_scale_dpi);
    VEMLARIX_CONTROL(checkBox_resizeCanvas_preserve);
    VEMLARIX_CONTROL(label_resizeCanvas_originalSize);
    VEMLARIX_CONTROL(widget_resizeCanvas_pixel);
    VEMLARIX_CONTROL(widget_resizeCanvas_dpi);
    VEMLARIX_CONTROL(resizeCanvas_bgColor);
    VEMLARIX_CONTROL(widget_resizeCanvas_buttons9);
    VEMLARIX_CONTROL(widget_resizeCanvas_addspace);
    VEMLARIX_CONTROL(ssw_tilt_angle);
    VEMLARIX_CONTROL(ssw_pixmapItem_alpha);
    // The tool bars the panels place into the grid.
    VEMLARIX_CONTROL(textToolBar);
    VEMLARIX_CONTROL(drawToolBar);
    VEMLARIX_CONTROL(drawToolBar_shape);
#undef VEMLARIX_CONTROL
    return m;
}
