#pragma once

#include "edit/imageeffects.h"
#include "store/jpginfo.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class CompareTwo;
class CompareTwoView;
class EditView;
class Lji_manager;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCloseEvent;
class QGridLayout;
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
    EditWindow(QList<QPair<QString, QString>> *list_rectRatio, QStringList *name_filters,
               Lji_manager *lji_manager, QString *data_dir, QWidget *parent = nullptr);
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
    int last_adjust_type = 0;
    bool apply_set_flag = true;
    int select_draw_mode = 0;

    QList<QPair<QString, QString>> *list_rectRatio_ptr = nullptr;
    QStringList *nameFilters_ptr = nullptr;
    Lji_manager *lji_manager_ptr = nullptr;
    QString *data_dir_ptr = nullptr;

    JpgInfo original_record;
    JpgInfo current_record;
    // The record of base_image: Undo puts it back together with the picture.
    JpgInfo saved_record;
    // Taken when Resize Canvas is chosen; that tool rebuilds the current record from it.
    JpgInfo base_record;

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
    QToolButton *restart_button = nullptr;
    QPushButton *undo_button = nullptr;
    QPushButton *do_button = nullptr;
    QPushButton *saveAs_button = nullptr;
    QToolBox *toolBox = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QGroupBox *groupBox_options = nullptr;
    QGridLayout *gridLayout_options = nullptr;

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
