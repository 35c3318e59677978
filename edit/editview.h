#pragma once

#include "edit/imageeffects.h"

#include <QColor>
#include <QFont>
#include <QGraphicsView>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QStringList>

class DiagramTextItem;
class RectCropItem;
class QAction;
class QGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QMenu;
class QShortcut;

// The "After" side of the edit window: the view on the scene that shows the picture being edited.
// It makes the selection shapes and drawing items on a press in the current draw mode, zooms with
// the wheel around the cursor, drags the tilt frame along its longer side and offers the surface
// and item menus. The scene, its picture item and every pointed value belong to the edit window
// and the comparison view; the view reads them whenever it needs them.
class EditView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit EditView(QWidget *parent = nullptr);

    void setSharedPointers(QGraphicsScene *scene, QImage *current_image, QGraphicsPixmapItem *pixmap_item,
                           int *what_draw_mode, bool *new_edit, double *rect_ratio, bool *modified_flag,
                           const QStringList *name_filters, ImageEffects *image_effects);
    void setupShortcuts();
    void setupContextMenu();

    // Resizes every frame's handles and every Bézier item's point markers to `zoom`.
    void updateHandles();
    // The outline of a selection shape in scene coordinates; empty for any other item.
    QPainterPath selectionPath(QGraphicsItem *item) const;
    bool hasSelectedItemOfType(int type) const;
    void prepareContextMenu();
    // Runs effect `type` inside the selected selection shapes and shows the result. False when the
    // operation was refused or could not run.
    bool applyEffect(int type, const ImageEffects::Options &option);
    // The current picture with the visible drawn items painted into it (selection shapes and the
    // tilt frame left out).
    QImage renderToImage();
    // The picture "Embed Items" hands over. The edit window takes it by emptying it; the drawn
    // items are deleted only then.
    QImage embedded_image;

    static bool isSelectionShape(const QGraphicsItem *item);
    static bool isFramePart(const QGraphicsItem *item);
    // The tool tip text of a rectangle item or pasted picture; empty for any other item.
    static QString tooltipText(const QGraphicsItem *item);
    QGraphicsPixmapItem *pixmapItem() const { return pixmap_item; }

    QString dirfn;
    QFont myFont;
    int myThickness = 1;
    QColor myItemColor;
    QColor myBgColor;
    bool with_arrow = false;
    bool is_closed = false;
    double zoom = 100.0;
    bool bezier_before_drawing = true;

    QMenu *contextMenu = nullptr;
    QMenu *drawItemMenu = nullptr;
    QMenu *selectItemMenu = nullptr;
    QAction *action_clearItems = nullptr;
    QAction *action_deleteSelectedItems = nullptr;
    QAction *action_embedItems = nullptr;
    QAction *action_copyWhole = nullptr;
    QAction *action_copyThisSizeWhole = nullptr;
    QAction *action_replaceFromClipboard = nullptr;
    QAction *action_pasteFromClipboard = nullptr;
    QAction *action_pasteFromFile = nullptr;
    // The ten item actions shared by the two item menus, in menu order.
    QList<QAction *> item_actions;
    QShortcut *shortcut_hand = nullptr;
    QShortcut *shortcut_delete = nullptr;

    DiagramTextItem *textItem = nullptr;
    bool dragging_rectCropItem = false;
    QPointF dragging_rectCropItem_current_pos;
    int angle_itemRotate = 0;
    QPixmap bgPixmap;
    // When false, a right click on the surface prepares the menu without opening it (tests).
    bool exec_menus = true;

signals:
    void mouseDoubleClickEvent_signal(QMouseEvent *event);
    void itemInserted(QGraphicsItem *item);
    void itemSelectedChange(QGraphicsItem *item);
    void geometryChanged(QGraphicsItem *item);
    void replace_from_clipboard_signal();
    void embed_from_clipboard_signal();
    void wheelEvent_signal(int angleDelta_y);

public slots:
    void setHandDragMode();
    void show_tooltip(QGraphicsItem *item);
    void bezierInserted(QGraphicsItem *item);
    void clearItems();
    void deleteSelectedItems();
    void embedItems();
    void copy_to_clipboard_whole();
    void copy_to_clipboard_this_size_whole();
    void paste_from_clipboard();
    void paste_from_file();
    void textItem_deselected(DiagramTextItem *item);

    // Item operations, selection copies and the tilt frame (editview_items.cpp,
    // editview_clipboard.cpp).
public:
    // The drawing defaults; each also goes to the selected items it applies to.
    void setItemColor(const QColor &color);
    void setItemBgColor(const QColor &color);
    void setItemFont(const QFont &font);
    void setThickness(int thickness);
    void setWithArrow(bool arrow);
    void setIsClosed(bool closed);
    void scaleItem(QGraphicsItem *item, double sx, double sy);
    // The rendered picture inside the first selected cut-out shape, transparent outside its
    // outline; item is that shape, or null (and the pixmap null) when none is selected.
    QPixmap selectionToPixmap(QGraphicsItem *&item);
    // The tilt tool's frame, added to the scene at (0, 0); null without a scene.
    RectCropItem *createTiltFrame(const QRectF &rect);
    // Selection shapes and the tilt frame: outlines rather than drawn content.
    static bool isCutOutShape(const QGraphicsItem *item);
public slots:
    void copy_to_clipboard();
    void copy_to_clipboard_this_size();
    void cut_to_clipboard();
    void rotateSelectedItems();
    void flipSelectedItems();
    void scaleSelectedItems();
    void bringToFront();
    void sendToBack();
    void selectItems();

private:
    // The scene's selected items; none without a scene.
    QList<QGraphicsItem *> selectedSceneItems() const;
    QGraphicsItem *firstSelectedItem() const;
    // False, after saying so, when a copy at the displayed size would exceed the pixel budget.
    bool fitsThisSize(const QSize &size);
    // Puts the selected cut-out shape's pixels on the clipboard, at the displayed size when
    // `thisSize`, and selects the shape again; returns it, or null when none is selected.
    QGraphicsItem *selectionToClipboard(bool thisSize);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void createItemAt(int mode, const QPointF &s);
    void pastePixmapAt(const QPixmap &pixmap, const QPointF &s);
    // Sets m_activePoint of a Bézier item from a scene point; true when a point was hit.
    static bool pickBezierPoint(QGraphicsItem *item, const QPointF &scene_pos);
    QGraphicsItem *lastCropItem() const;

    QGraphicsScene *edit_scene = nullptr;
    QImage *current_image_ptr = nullptr;
    QGraphicsPixmapItem *pixmap_item = nullptr;
    int *what_draw_mode_ptr = nullptr;
    bool *new_edit_ptr = nullptr;
    double *rect_ratio_ptr = nullptr;
    bool *modified_flag_ptr = nullptr;
    const QStringList *nameFilters_ptr = nullptr;
    ImageEffects *imageEffects_ptr = nullptr;
};
