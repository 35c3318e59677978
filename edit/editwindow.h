#pragma once

#include "edit/editwindowsettings.h"
#include "edit/imageeffects.h"
#include "store/jpginfo.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPainterPath>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class BrowsingContext;
class CompareTwo;
class CompareTwoView;
class EditView;
class Lji_manager;
class QAction;
class QActionGroup;
class QButtonGroup;
class AddSpaceWidget;
class Buttons9Widget;
class ColorButtonWidget;
class CropDPIWidget;
class QCheckBox;
class QCloseEvent;
class QGraphicsItem;
class QMouseEvent;
class QComboBox;
class QFontComboBox;
class QGridLayout;
class QShortcut;
class QSlider;
class QSpacerItem;
class QSpinBox;
class QWidgetAction;
class ResizeDPIWidget;
class ResizePixelWidget;
class SliderSpinWidget;
class UdTableDlg;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolBox;
class QToolButton;
class SaveAsDialog;

// The picture editor. The main window makes one for the whole run and opens it on the current
// picture, the clipboard image or a screen shot; each opening calls init() first. The window keeps
// three pictures: the original (for Reload and Restart), the base the next preview starts from
// (and the picture Undo returns to) and the current one, shown on the "After" side and saved.
class EditWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The context gives the picture kinds a picture is pasted from and must outlive the window;
    // the data folder keeps the presets file.
    EditWindow(QList<QPair<QString, QString>> list_rectRatio, const BrowsingContext *browsing,
               Lji_manager *lji_manager, QString data_dir, QWidget *parent = nullptr);
    ~EditWindow() override;

    // Nothing larger than this is made from a size the user or a zoom gives.
    static constexpr qint64 PixelBudget = qint64(256) * 1000 * 1000;

    void init(SaveAsDialog *dialog);
    void setImage(QImage image, JpgInfo record, QString path);
    void restoreTool();
    void pasteAsNewImage(QString path);
    void setScreenShot(QImage image, QString path);
    void setNewImage(QSize size, QColor color);
    void setUndoEnabled(bool enabled);
    bool askToSave();
    void clearImage();

    // Turns the tool box to a page and clicks the tool button with the id, when there is one.
    void showTool(int page, int id);
    // Chooses the tool a picture opens with: its kept values wait for the user and are not run
    // on the picture, which opens untouched.
    void openWithTool(int id);
    // Runs an effect on the current picture through the editing view. When the effect takes the
    // current picture over as its base, the base's record follows.
    bool applyEffect(int type, const ImageEffects::Options &option);
    // The last-adjust-type rule of the effect tools and of the Do button for tools 21 and 22.
    void noteAdjustType(int type);
    // Every place that sets the base picture goes through here, so that Undo's record always
    // belongs to the picture it restores.
    void setBaseImage(const QImage &image, const JpgInfo &record);
    // What the Do button runs for a tool id; the tools register themselves. A handler returns
    // whether it changed the picture.
    using DoHandler = std::function<bool()>;
    void setDoHandler(int tool, DoHandler handler);
    // The Save As entries; off while nothing receives the saved picture.
    void setSaveAsEnabled(bool enabled);
    // Deletes the selection shapes and the tilt frame of the editing surface.
    void removeSelectionItems();

    static JpgInfo defaultRecord(const QString &name);
    // The clipboard's picture in 32-bit ARGB; null when the clipboard holds none or its data does
    // not turn into a picture.
    static QImage clipboardImage();

    QImage original_image;
    QImage base_image;
    QImage current_image;
    int effect_mode = ImageEffects::FullMode;
    ImageEffects *imageEffects = nullptr;
    bool new_edit = true;
    double rect_ratio = -1.0;
    bool modified_flag = false;
    SaveAsDialog *saveAsDialog = nullptr;
    int last_adjust_type = NoTool;
    bool apply_set_flag = true;
    int select_draw_mode = 0;

    // The selection ratios the menu and the Crop panel offer: a copy of the main window's list,
    // given again before each init(), which rebuilds the choices. Only the first texts are shown.
    QList<QPair<QString, QString>> list_rectRatio;
    const BrowsingContext *browsing = nullptr;
    Lji_manager *lji_manager_ptr = nullptr;
    QString data_dir;

    JpgInfo original_record;
    JpgInfo current_record;
    // The record of base_image: Undo puts it back together with the picture.
    JpgInfo saved_record;
    // Taken when Resize Canvas is chosen; that tool rebuilds the current record from it.
    JpgInfo base_record;
    // What the crops since the base picture did to the drawn items, for Undo to take back: how far
    // they moved the items, and the items they took off (out of the scene, owned here, placed on
    // the base picture).
    QPointF crop_undo_shift;
    QList<QGraphicsItem *> crop_undo_dropped;
    // Forgets the above, when the base picture changes or Undo has used it.
    void forgetCropUndo();
    // A screen shot waits for its crop: the Crop tool then opens with the rectangle selection on.
    bool screenshot_crop_pending = false;
    // Turns on the selection mode with that action data (0 none, 1 rectangle, ...).
    void chooseSelectMode(int mode);

    QProgressBar *progressBar = nullptr;
    CompareTwoView *compareTwoView = nullptr;
    EditView *editView = nullptr;
    CompareTwo *compareTwo = nullptr;
    QGroupBox *groupBox_before = nullptr;
    QGroupBox *groupBox_after = nullptr;
    QLabel *label_before = nullptr;
    QLabel *label_after = nullptr;
    QToolBar *toolBar_selectMode = nullptr;
    QActionGroup *actionGroup_selectMode = nullptr;
    QAction *action_invertSelection = nullptr;
    QMenu *menu_file = nullptr;
    QAction *action_new = nullptr;
    QAction *action_undo = nullptr;
    QAction *action_saveAs = nullptr;
    QAction *action_close = nullptr;
    QActionGroup *actionGroup_reset = nullptr;
    QAction *action_reload = nullptr;
    QAction *action_restart = nullptr;
    QPushButton *restart_button = nullptr;
    QPushButton *undo_button = nullptr;
    QPushButton *do_button = nullptr;
    QPushButton *saveAs_button = nullptr;
    QToolBox *toolBox = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QGroupBox *groupBox_options = nullptr;
    QGridLayout *gridLayout_options = nullptr;

    // ---- Tool box, option controls, option panels and effect tools ----
    // Tool ids; each is also the id of its button in buttonGroup. 35 has no button: it names the
    // panel of a selected pasted picture. 7 to 9 have no button either: they are the negative and
    // the two sepia effects of tool 6, kept apart as the last adjustment. 0: no adjustment yet.
    enum AdjustType {
        NoTool = 0,
        RGB = 1,
        BCG = 2,
        HSV = 3,
        Opacity = 4,
        Bit = 5,
        GrayNegativeSepia = 6,
        Negative = 7,
        SepiaMS = 8,
        Sepia = 9,
        ReplaceColor = 10,
        ColorArea = 11,
        Blur = 12,
        Sharpen = 13,
        Sketch = 14,
        OilPainting = 15,
        Bumpy = 16,
        Emboss = 17,
        Mosaic = 18,
        ImproveColor = 19,
        ImproveBrightness = 20,
        RemoveDot = 21,
        RedEye = 22,
        Crop = 23,
        ScaleImage = 24,
        ResizeCanvas = 25,
        Tilt = 26,
        ScrollHand = 27,
        TextDraw = 28,
        LineDraw = 29,
        PathDraw = 30,
        BezierLineDraw = 31,
        BezierCurveDraw = 32,
        RectFillDraw = 33,
        EllipseFillDraw = 34,
        PixmapItem = 35
    };
    // The window's frame on a screen whose full geometry is `screen`.
    static QRect windowGeometryFor(const QRect &screen);
    // Places and shows the option panel of a tool id; other ids change nothing.
    void showOptionPanel(int id);
    // Hides every option control and the four tool bars.
    void hideOptionWidgets();
    // Every option control, in the order they are built.
    QList<QWidget *> optionWidgets() const { return option_widgets; }
    // True while an effect runs. Effects may let events run meanwhile; callers that would change
    // the picture or the tool state then do nothing.
    bool isBusy() const;
    // The colour a colour button keeps in its style sheet; transparent black when it holds none.
    static QColor colorFromStyleSheet(QWidget *button);
    // Hands the drawing controls' values to the editing view.
    void pushDrawDefaults();
    // The option array an effect slot passes, for the tool's current control values.
    ImageEffects::Options effectOptions(int type) const;

    QToolBar *textToolBar = nullptr;
    QFontComboBox *fontCombo = nullptr;
    QComboBox *fontSizeCombo = nullptr;
    QAction *boldAction = nullptr;
    QAction *italicAction = nullptr;
    QAction *underlineAction = nullptr;
    QToolBar *drawToolBar = nullptr;
    QToolBar *drawToolBar_shape = nullptr;
    QPushButton *itemColor_button = nullptr;
    QSlider *alpha_slider = nullptr;
    QPushButton *itemColorBg_button = nullptr;
    QSlider *alphaBg_slider = nullptr;
    QComboBox *thicknessCombo = nullptr;
    QMenu *menu_rectRatio = nullptr;
    QActionGroup *actionGroup_rectRatio = nullptr;
    QMenu *menu_reloadSettings = nullptr;
    QActionGroup *actionGroup_reloadSettings = nullptr;
    UdTableDlg *udTableDlg_reloadSettings = nullptr;
    QShortcut *shortcut_undo = nullptr;
    QShortcut *shortcut_ttt = nullptr;

    QCheckBox *checkBox_with_arrow = nullptr;
    QCheckBox *checkBox_is_closed = nullptr;
    QMenu *menu_restart = nullptr;
    QPushButton *apply_button = nullptr;
    QPushButton *default_button = nullptr;
    QLabel *label_option = nullptr;
    QPushButton *help_button = nullptr;
    SliderSpinWidget *ssw_red = nullptr;
    SliderSpinWidget *ssw_green = nullptr;
    SliderSpinWidget *ssw_blue = nullptr;
    SliderSpinWidget *ssw_alpha = nullptr;
    SliderSpinWidget *ssw_brightness = nullptr;
    SliderSpinWidget *ssw_contrast = nullptr;
    SliderSpinWidget *ssw_gamma = nullptr;
    SliderSpinWidget *ssw_hue = nullptr;
    SliderSpinWidget *ssw_saturation = nullptr;
    SliderSpinWidget *ssw_opacity = nullptr;
    QComboBox *comboBox_bit = nullptr;
    QCheckBox *checkBox_per_channel = nullptr;
    QCheckBox *checkBox_grayscale = nullptr;
    QCheckBox *checkBox_negative = nullptr;
    QCheckBox *checkBox_sepiaMS = nullptr;
    QPushButton *button_sepia = nullptr;
    QPushButton *button_colorArea = nullptr;
    SliderSpinWidget *ssw_colorArea_alpha = nullptr;
    QPushButton *button_replceColor_source = nullptr;
    QPushButton *button_replceColor_target = nullptr;
    QSpinBox *spinBox_replceColor_range = nullptr;
    SliderSpinWidget *ssw_blur = nullptr;
    SliderSpinWidget *ssw_sharpen = nullptr;
    QComboBox *comboBox_sketch_level = nullptr;
    QComboBox *comboBox_oil_radius = nullptr;
    SliderSpinWidget *ssw_oil_intensity = nullptr;
    QComboBox *comboBox_bumpy_radius = nullptr;
    QCheckBox *checkBox_bumpy_negative = nullptr;
    QComboBox *comboBox_emboss_radius = nullptr;
    QCheckBox *checkBox_emboss_negative = nullptr;
    SliderSpinWidget *ssw_mosaic_radius = nullptr;
    QComboBox *comboBox_mosaic_noise = nullptr;
    SliderSpinWidget *ssw_enColor_cutPercent = nullptr;
    SliderSpinWidget *ssw_enBright_cutPercent = nullptr;
    QComboBox *comboBox_noiseLocal_sigma = nullptr;
    SliderSpinWidget *ssw_redeye_level = nullptr;
    QComboBox *comboBox_redeye_blur = nullptr;
    QLabel *label_crop_geometry = nullptr;
    CropDPIWidget *widget_crop_dpi = nullptr;
    QComboBox *comboBox_rectRatio = nullptr;
    QCheckBox *checkBox_scale_preserve = nullptr;
    QCheckBox *checkBox_scale_directly_from_source = nullptr;
    QLabel *label_scale_originalSize = nullptr;
    ResizePixelWidget *widget_scale_pixel = nullptr;
    ResizeDPIWidget *widget_scale_dpi = nullptr;
    QCheckBox *checkBox_resizeCanvas_preserve = nullptr;
    QLabel *label_resizeCanvas_originalSize = nullptr;
    ResizePixelWidget *widget_resizeCanvas_pixel = nullptr;
    ResizeDPIWidget *widget_resizeCanvas_dpi = nullptr;
    ColorButtonWidget *resizeCanvas_bgColor = nullptr;
    Buttons9Widget *widget_resizeCanvas_buttons9 = nullptr;
    AddSpaceWidget *widget_resizeCanvas_addspace = nullptr;
    SliderSpinWidget *ssw_tilt_angle = nullptr;
    SliderSpinWidget *ssw_pixmapItem_alpha = nullptr;

public slots:
    void showHelp();
    void ttt();
    void apply_button_clicked();
    void setRGBA();
    void setBCG();
    void setHSV();
    void setOpacity();
    void setBit();
    void setGrayScale();
    void setNagative();
    void setSepiaMS();
    void setSepia();
    void replaceColorClicked();
    void setColorArea();
    void setBlur();
    void setSharpen();
    void setSketch();
    void setOil();
    void setBumpy();
    void setEmboss();
    void setMosaic();
    void setEnColor();
    void setEnBright();
    void button_replceColor_source_clicked();
    void button_replceColor_target_clicked();
    void buttonColorAreaClicked();
    void colorArea_alpha();

private:
    void setupOptionWidgets();
    // The controls of the option panels, made hidden and kept in option_widgets, panel by panel.
    void keepOption(QWidget *widget);
    SliderSpinWidget *optionSlider(const char *text, int min, int max, int defaultValue, int factor);
    QCheckBox *optionCheck(const QString &text);
    QPushButton *optionButton(const QString &text);
    void setupLineOptions();
    void setupPanelButtons();
    void setupColorOptions();
    void setupEffectsOptions();
    void setupImproveOptions();
    void setupCropOptions();
    void setupScaleOptions();
    void setupResizeCanvasOptions();
    void setupTiltOptions();
    void setupPixmapItemOptions();
    void registerDoTools();
    // Steps shared by every effect slot: the last-adjust-type rule, modified and Undo, the run.
    void runEffectTool(int type, const ImageEffects::Options &option);
    // While an effect runs, a new request is kept (the latest wins) and runs when it ends.
    bool deferWhileBusy(void (EditWindow::*slot)());
    void runPendingEffect();
    void placeOption(QWidget *widget, int row, int column, int rowSpan = 1, int columnSpan = 1,
                     Qt::Alignment alignment = Qt::Alignment());
    void placeSpacer(int size, int row, int column, int rowSpan, int columnSpan);
    void placeButtons(int row, bool withApply, bool withDefault, bool withUndo);
    void putIntoToolBar(QToolBar *bar, const QList<QWidget *> &widgets);
    // The panels of showOptionPanel, one per page of the tool box: each shows a tool's controls
    // and says whether the selection tool bar goes with them (NoPanel: not a tool of that page).
    enum class PanelBar { NoPanel, WithSelection, Alone };
    PanelBar showColorPanel(int id);
    PanelBar showEffectsPanel(int id);
    PanelBar showImprovePanel(int id);
    PanelBar showCanvasPanel(int id);
    PanelBar showDrawPanel(int id);
    void showOptionLabel(const QString &text, int row, int column);
    void placeDoButton(const QString &text, int row, int column);
    void prepareSizeWidgets(QLabel *label, ResizePixelWidget *pixel, ResizeDPIWidget *dpi);
    void showSizeCaptions();
    // Forgets effect runs still waiting for a value change to settle.
    void dropPendingRuns();
    // The crop readout emptied: nothing is selected on the picture now shown.
    void clearCropReadout();
    // Puts a tool's controls back to their defaults without running its effect.
    void putToolDefaults(int tool);
    void paintItemColorButtons(int id);
    QList<QWidget *> option_widgets;
    QHash<QWidget *, QWidgetAction *> toolbar_actions;
    QHash<QString, QSpacerItem *> option_spacers;
    void (EditWindow::*pending_effect)() = nullptr;
    bool effect_running = false;
    int shown_tool = 0;
    // Set while a picture's opening tool is chosen: its kept values are not run on the new picture.
    bool restoring_tool = false;
    // ---- end of tool box block ----

    // ---- New canvas, geometry tools (ratio, crop, tilt, scale, canvas), settings and presets ----
public:
    QAction *action_add_current_settings = nullptr;
    QAction *action_edit_settings = nullptr;
    QList<EditWindowSettings> list_EditWindowSettings;
    QList<QPair<QString, QString>> list_EditWindowSettings_names;
    // The presets file was there but could not be read: it is not overwritten at close.
    bool presets_unreadable = false;
    // Why the last geometry operation changed nothing; the Do button shows it.
    QString geometry_refusal;

    void setupRatioCombo();
    void applyRectRatio();
    // Cuts the current picture to the rectangle and outline; false (nothing changed) when a side
    // would be under one pixel or beyond the budget.
    bool crop(QRectF rect, QPainterPath path);
    void readSettings();
    void writeSettings();
    bool loadPresets();
    bool savePresets();
    void collectPreset(QString name);
    void applyPreset(QString name);
    void edit_settings();
    // The 45 preset values as the settings store keeps them, and back into the controls.
    EditWindowSettings presetFromControls() const;
    void presetToControls(const EditWindowSettings &preset);

public slots:
    void newImage();
    void menu_rectRatio_selected(QAction *action);
    void combo_rectRatio_selected();
    void geometryChanged(QGraphicsItem *item);
    void setTilt();
    bool setCrop();
    bool setScaleImage();
    bool setResizeCanvas();
    void toggle_enDisable_resizeWidgets();
    void checkBox_scale_preserve_toggled(bool checked);
    void checkBox_resizeCanvas_preserve_toggled(bool checked);
    void reload_actionGroup_reloadSettings();
    void menu_reloadSettings_selected(QAction *action);

private:
    void registerGeometryTools();
    // ---- end of the new-canvas, geometry, settings and presets block ----
    // ---- Drawing tools and item properties ----
public:
    // Removes the tilt preview when the tilt tool was the last operation.
    void leaveTilt();
public slots:
    // The tool switch.
    void buttonGroupClicked(int id);
    void set_noSelectionMode();
    void action_invertSelection_triggered();
    void itemInserted(QGraphicsItem *item);
    void itemSelectedChange(QGraphicsItem *item);
    void thicknessChanged(QString thickness);
    void itemColorChanged();
    void itemColorBgChanged();
    void itemAlphaChanged(int alpha_value);
    void itemAlphaBgChanged(int alpha_value);
    void currentFontChanged(QFont font);
    void fontSizeChanged(QString size);
    void handleFontChange();
    void checkBox_with_arrow_clicked();
    void checkBox_is_closed_clicked();
    void setPixmapItemAlpha();
    void default_button_clicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    // ---- end of drawing tools block ----

signals:
    void saveAs_signal(QImage &image_edited, JpgInfo jpginfo_src_tiption_updated);

public slots:
    void undo();
    void trigger_actionGroup_reset(QAction *action);
    void embed_from_clipboard();
    void replace_from_clipboard();
    void saveAs();
    void savedSuccessfully();
    void setDo();
    void updatePercents();
    void set_selectionMode(QAction *action);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void setupViews();
    void setupToolBars();
    void setupMenus();
    void setupToolBox();
    QGroupBox *setupCaptionBox(int side);
    // The loading steps every entry ends in.
    void loadPicture(const QImage &picture, const JpgInfo &record, const QString &path, bool clearSelection);
    void showSide(const QImage &image, int side);

    QHash<int, DoHandler> do_handlers;
};
