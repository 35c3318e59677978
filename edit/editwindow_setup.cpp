// The edit window's one-time construction: engine, views, tool bars, menus and layout.
#include "edit/editview.h"
#include "edit/editwindow.h"
#include "platform/appicons.h"
#include "platform/logging.h"
#include "saveas/saveasdialog.h"
#include "widgets/addspacewidget.h"
#include "widgets/buttons9widget.h"
#include "widgets/comparetwo.h"
#include "widgets/fitscreen.h"
#include "widgets/udtabledlg.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QToolBar>
#include <QToolBox>

#include <algorithm>

// Places the window at 30, 30 with 95 % of the screen's width and 90 % of its height; int() drops
// the fraction. A screen of 1366 x 768 gives a window of 1297 x 691.
QRect EditWindow::windowGeometryFor(const QRect &screen)
{
    return QRect(30, 30, int(0.95 * screen.width()), int(0.9 * screen.height()));
}

// Runs the setup steps in the order of their dependencies. setupToolBars() creates bars and
// controls that the measuring and layout below use, setupMenus() reads actionGroup_reset, which
// has to exist by then, and the panels can be measured only once the tool buttons and option
// controls are there.
void EditWindow::setupUi()
{
    // Made without a parent. The show callback asks for the parent on each call, so the bar fits
    // itself to whichever view it has been placed in by then.
    progressBar = new QProgressBar;
    progressBar->setRange(0, 100);
    progressBar->hide();
    EffectProgress progress;
    // The callbacks capture the bar rather than the window, so they are usable only as long as the
    // bar exists.
    QProgressBar *bar = progressBar;
    progress.show = [bar] {
        // Leaves 8 pixels on either side, within a width of 60 to 300: a view 1000 wide gives 300,
        // one of 200 gives 184, and one of 50 gives 60. Without a parent the geometry stays as it
        // was.
        if (QWidget *view = bar->parentWidget())
            bar->setGeometry(8, 8, std::max(60, std::min(300, view->width() - 16)), bar->sizeHint().height());
        // Reset before showing, so that the last run's value does not appear first; raise() then
        // puts the bar above its siblings in the view.
        bar->setValue(0);
        bar->show();
        bar->raise();
    };
    // A value below the current one is let through, so a pass that starts again at 0 takes the bar
    // back. 100 is still shown, 101 is ignored.
    progress.setValue = [bar](int percent) {
        // Passes of multi-pass effects count on past 100; the bar keeps its last value in range.
        if (percent > 100 || percent == bar->value())
            return;
        bar->setValue(percent);
        // Most effects let no events run meanwhile; paint every fifth step now.
        if (percent % 5 == 0)
            bar->repaint();
    };
    progress.hide = [bar] { bar->hide(); };
    // The effects get the addresses of the window's members, not their values, so they see the
    // images and flags as they are at the time of use. The members must therefore outlive every
    // use of imageEffects.
    imageEffects = new ImageEffects(&base_image, &current_image, &effect_mode, &new_edit, progress);

    setupViews();
    setupToolBars();
    setupOptionWidgets();
    setupMenus();

    if (auto *row =
            qobject_cast<QBoxLayout *>(compareTwo->toolRow ? compareTwo->toolRow->layout() : nullptr)) {
        // The spacing becomes item 3 of the row, which makes 4 the place right behind it.
        // Inserting the tool bar here takes it out of the window's own tool bar area; without a
        // tool row, or with a layout that is not a box layout, it stays there.
        row->insertSpacing(3, 30);
        row->insertWidget(4, toolBar_selectMode, 0);
    }

    setupToolBox();

    groupBox_options = new QGroupBox(QString());
    gridLayout_options = new QGridLayout(groupBox_options);
    gridLayout_options->setContentsMargins(2, 2, 2, 2);
    // One height for every panel, so that the views above keep their place when the tool
    // changes: three rows of the tallest control, or the canvas boxes that span them.
    {
        // These two are left out of the row height because they stand beside several rows;
        // counting them would make each of the three rows as tall as a whole box.
        const QWidget *spanning[] = {widget_resizeCanvas_addspace, widget_resizeCanvas_buttons9};
        int row = 0;
        for (QWidget *w : qAsConst(option_widgets))
            if (w != spanning[0] && w != spanning[1])
                row = qMax(row, w->sizeHint().height());
        for (QToolBar *bar : {textToolBar, drawToolBar, drawToolBar_shape})
            row = qMax(row, bar->sizeHint().height());
        // A negative spacing, Qt's way of saying that none is set, counts as 0.
        const int spacing = qMax(0, gridLayout_options->verticalSpacing());
        // The grid is still empty, so the group box's size hint covers only its frame and margins,
        // and the content is added to that. With rows of 28 and a spacing of 6, three rows take 3
        // * 28 + 2 * 6 = 96; if a spanning box needs 110, then 110 is used.
        groupBox_options->setFixedHeight(groupBox_options->sizeHint().height() +
                                         std::max({3 * row + 2 * spacing, spanning[0]->sizeHint().height(),
                                                   spanning[1]->sizeHint().height()}));
        // Likewise one width: the widest panel's, so that no tool widens the views' column.
        int width = 0;
        // Both texts are kept because showing the panels one after another may change them; they
        // are put back after the measuring.
        const QString doText = do_button->text();
        const QString optionText = label_option->text();
        // Placing a control in the grid makes the group box its parent, so the parent each one has
        // now, possibly null, is noted first.
        QHash<QWidget *, QWidget *> owners;
        for (QWidget *w : qAsConst(option_widgets))
            owners.insert(w, w->parentWidget());
        const QList<QAbstractButton *> tools = buttonGroup->buttons();
        // Builds each tool's panel in turn, just to measure it. activate() makes the grid work out
        // its sizes at once instead of when events are next handled. hideOptionWidgets() has to
        // follow each measurement, so that one panel's controls do not add to the next one's
        // width.
        for (QAbstractButton *tool : tools) {
            showOptionPanel(buttonGroup->id(tool));
            gridLayout_options->activate();
            width = qMax(width, groupBox_options->minimumSizeHint().width());
            hideOptionWidgets();
        }
        groupBox_options->setMinimumWidth(width);
        // The controls go back where they were until their panel is first shown.
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            if (it.key()->parentWidget() == groupBox_options && it.value() != groupBox_options) {
                // removeWidget() takes the control out of the grid but leaves its parent alone, so
                // the parent is set back separately; setParent() also hides the control. The
                // condition skips controls that were in the group box from the start.
                gridLayout_options->removeWidget(it.key());
                it.key()->setParent(it.value());
            }
        do_button->setText(doText);
        label_option->setText(optionText);
    }

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(0);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(compareTwo, 0);
    columnLayout->addWidget(groupBox_options, 0);

    // Neither central nor column needs an explicit parent: the layout gives column to central, and
    // setCentralWidget() gives central to the window, which then owns the whole tree.
    auto *central = new QWidget;
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(toolBox, 0);
    centralLayout->addWidget(column, 0);
    setCentralWidget(central);

    // screen() can return null; the window then keeps the geometry it has.
    if (QScreen *s = screen())
        setGeometry(windowGeometryFor(s->geometry()));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Edit Window"));
    fitscreen::keepOnScreen(this);
    // The dialog is optional. Qt::UniqueConnection refuses a second identical connection, which
    // would make savedSuccessfully() run twice for one save; it works for member functions but not
    // for lambdas.
    if (saveAsDialog)
        connect(saveAsDialog, &SaveAsDialog::savedSuccessfully, this, &EditWindow::savedSuccessfully,
                Qt::UniqueConnection);

    shortcut_ttt = new QShortcut(QKeySequence(Qt::Key_T), this);
    connect(shortcut_ttt, &QShortcut::activated, this, &EditWindow::ttt);
}

// Creates the tool bars hidden, along with the font, colour and thickness controls. Initial values
// are set before the matching signal is connected, so that no change handler runs while the window
// is still being built.
void EditWindow::setupToolBars()
{
    actionGroup_selectMode = new QActionGroup(this);
    const struct
    {
        QString text;
        const char *svg;
    } modes[] = {
        {tr("No Selection"), "select_none"},      {tr("Rectangular"), "select_rect"},
        {tr("Ellipse"), "select_ellipse"},        {tr("Free Shape"), "select_freepath"},
        {tr("Bezier Line"), "select_bezierLine"}, {tr("Bezier Curve"), "select_bezierCurve"},
    };
    // Numbers the modes from 0 for No Selection to 5 for Bezier Curve, in the order of the table.
    // The number travels with the action that set_selectionMode() receives, so reordering the
    // table changes what each mode reports.
    int data = 0;
    for (const auto &mode : modes) {
        // Giving the group as parent also adds the action to it, and the group, being exclusive by
        // default, keeps one mode checked at a time.
        auto *action = new QAction(AppIcons::own(mode.svg), mode.text, actionGroup_selectMode);
        action->setCheckable(true);
        action->setData(data);
        action->setChecked(data == 0);
        ++data;
    }
    connect(actionGroup_selectMode, &QActionGroup::triggered, this, &EditWindow::set_selectionMode);
    toolBar_selectMode = addToolBar(QStringLiteral("Toolbar Selection Mode"));
    // saveState() and restoreState() identify a tool bar by this name; with another name, a stored
    // state no longer finds it. The same holds for the other bars below.
    toolBar_selectMode->setObjectName(QStringLiteral("toolBar_selectMode"));
    toolBar_selectMode->hide();
    toolBar_selectMode->addActions(actionGroup_selectMode->actions());
    // Added to the bar but not to the mode group, so it switches on and off independently of the
    // chosen mode.
    action_invertSelection =
        toolBar_selectMode->addAction(AppIcons::own("select_invert"), tr("Invert Selection"));
    action_invertSelection->setCheckable(true);
    action_invertSelection->setChecked(false);
    connect(action_invertSelection, &QAction::triggered, this, &EditWindow::action_invertSelection_triggered);

    fontCombo = new QFontComboBox;
    connect(fontCombo, &QFontComboBox::currentFontChanged, this, &EditWindow::currentFontChanged);
    fontSizeCombo = new QComboBox;
    fontSizeCombo->setEditable(true);
    for (int size : {8,  9,  10, 11, 12,  14,  16,  18,  20,  22,  24,  26,  28,  30,  32,  36,  48,
                     64, 72, 80, 90, 100, 120, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000})
        fontSizeCombo->addItem(QString::number(size));
    fontSizeCombo->setCurrentIndex(0);
    // Allows more than the list offers: 13 can be typed although there is no such entry, while 1
    // and 5001 are refused. The combo owns the validator.
    fontSizeCombo->setValidator(new QIntValidator(2, 5000, fontSizeCombo));
    // The handler takes the size as text, so the index is translated first: index 0 gives "8". For
    // -1, when nothing is selected, itemText() returns an empty string.
    connect(fontSizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { fontSizeChanged(fontSizeCombo->itemText(index)); });

    boldAction = new QAction(tr("Bold"), this);
    boldAction->setCheckable(true);
    boldAction->setIcon(AppIcons::toolBarThemed("format-text-bold", "textbold"));
    boldAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    italicAction =
        new QAction(AppIcons::toolBarThemed("format-text-italic", "textitalic"), tr("Italic"), this);
    italicAction->setCheckable(true);
    italicAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    underlineAction =
        new QAction(AppIcons::toolBarThemed("format-text-underline", "textunder"), tr("Underline"), this);
    underlineAction->setCheckable(true);
    underlineAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    // triggered() comes from the user's click or shortcut, not from setChecked(). Restoring a
    // preset therefore does not call handleFontChange() once per action.
    for (QAction *action : {boldAction, italicAction, underlineAction})
        connect(action, &QAction::triggered, this, &EditWindow::handleFontChange);

    textToolBar = addToolBar(tr("Font"));
    textToolBar->setObjectName(QStringLiteral("textToolBar"));
    textToolBar->hide();
    textToolBar->addWidget(fontCombo);
    textToolBar->addWidget(fontSizeCombo);
    textToolBar->addAction(boldAction);
    textToolBar->addAction(italicAction);
    textToolBar->addAction(underlineAction);

    itemColor_button = new QPushButton;
    itemColor_button->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // The panels show these without a label: the tips say what each one sets.
    itemColor_button->setToolTip(tr("Color"));
    connect(itemColor_button, &QPushButton::clicked, this, &EditWindow::itemColorChanged);
    alpha_slider = new QSlider(Qt::Horizontal);
    // The same range as the alpha part of a QColor, so values need no scaling between the two.
    alpha_slider->setRange(0, 255);
    alpha_slider->setValue(255);
    alpha_slider->setToolTip(tr("Opacity"));
    connect(alpha_slider, &QSlider::valueChanged, this, &EditWindow::itemAlphaChanged);
    itemColorBg_button = new QPushButton;
    itemColorBg_button->setToolTip(tr("Background Color"));
    connect(itemColorBg_button, &QPushButton::clicked, this, &EditWindow::itemColorBgChanged);
    alphaBg_slider = new QSlider(Qt::Horizontal);
    alphaBg_slider->setRange(0, 255);
    alphaBg_slider->setValue(0);
    alphaBg_slider->setToolTip(tr("Background Opacity"));
    connect(alphaBg_slider, &QSlider::valueChanged, this, &EditWindow::itemAlphaBgChanged);
    thicknessCombo = new QComboBox;
    thicknessCombo->setEditable(true);
    for (int t = 1; t <= 10; ++t)
        thicknessCombo->addItem(QString::number(t));
    for (int t : {12, 14,  16,  18,  20,  24,  28,  32,  36,  40,   50,   60,
                  80, 100, 120, 150, 200, 300, 400, 500, 700, 1000, 1500, 2000})
        thicknessCombo->addItem(QString::number(t));
    thicknessCombo->setValidator(new QIntValidator(1, 9999, thicknessCombo));
    // Index 4 is the entry 5, as the list begins with 1. This holds until readSettings() selects
    // the stored entry or its own default.
    thicknessCombo->setCurrentIndex(4);
    connect(thicknessCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { thicknessChanged(thicknessCombo->itemText(index)); });

    drawToolBar = addToolBar(QStringLiteral("FFF"));
    drawToolBar->setObjectName(QStringLiteral("drawToolBar"));
    drawToolBar->hide();
    // Only the label goes in here. A widget has one parent at a time, so the single thicknessCombo
    // could not sit in both drawing bars at once.
    drawToolBar->addWidget(new QLabel(tr("Thickness") + QStringLiteral(": ")));
    drawToolBar_shape = addToolBar(QStringLiteral("SSS"));
    drawToolBar_shape->setObjectName(QStringLiteral("drawToolBar_shape"));
    drawToolBar_shape->hide();
    drawToolBar_shape->addWidget(new QLabel(tr("Thickness") + QStringLiteral(": ")));
}

// Fills the File menu and prepares the two menus whose entries are handled through an action
// group. For those, one connection to the group serves all entries, including ones added later.
void EditWindow::setupMenus()
{
    // Appended outside tr(), so the translated texts must come without the dots.
    const QString dots = QStringLiteral("...");
    menu_file = menuBar()->addMenu(tr("&File"));
    action_new = menu_file->addAction(AppIcons::themed("document-new", "new"), tr("&New") + dots);
    connect(action_new, &QAction::triggered, this, &EditWindow::newImage);
    action_undo = menu_file->addAction(AppIcons::themed("edit-undo", "unset"), tr("&Undo"));
    connect(action_undo, &QAction::triggered, this, &EditWindow::undo);
    // There is nothing to undo in a new window, so the entry starts out disabled.
    action_undo->setEnabled(false);
    menu_file->addSeparator();
    menu_file->addActions(actionGroup_reset->actions());
    menu_file->addSeparator();
    action_saveAs = menu_file->addAction(AppIcons::themed("document-save-as", "save"), tr("&Save As") + dots);
    connect(action_saveAs, &QAction::triggered, this, &EditWindow::saveAs);
    action_close = menu_file->addAction(AppIcons::themed("application-exit", "quit"), tr("&Close"));
    connect(action_close, &QAction::triggered, this, &EditWindow::close);

    menu_rectRatio = menuBar()->addMenu(tr("Selection &Rectangle"));
    actionGroup_rectRatio = new QActionGroup(this);
    connect(actionGroup_rectRatio, &QActionGroup::triggered, this, &EditWindow::menu_rectRatio_selected);

    menu_reloadSettings = menuBar()->addMenu(tr("Reload Settings"));
    actionGroup_reloadSettings = new QActionGroup(this);
    connect(actionGroup_reloadSettings, &QActionGroup::triggered, this,
            &EditWindow::menu_reloadSettings_selected);

    udTableDlg_reloadSettings = new UdTableDlg(this, Qt::WindowFlags());
    udTableDlg_reloadSettings->table_type = UdTableDlg::SavedSettings;
    udTableDlg_reloadSettings->setWindowTitle(tr("Edit"));
    // When the table is edited in the dialog, the menu entries are rebuilt from this signal; the
    // direct call below does it for the first time.
    connect(udTableDlg_reloadSettings, &UdTableDlg::tableEdited_sig, this,
            &EditWindow::reload_actionGroup_reloadSettings);
    // Must come before the rebuild, so that the first set of menu entries already reflects the
    // loaded presets.
    loadPresets();
    reload_actionGroup_reloadSettings();
}

// Picks the text by the checked tool: one for red eye, one for opacity, and the plain word for the
// rest.
void EditWindow::showHelp()
{
    QString text = tr("Help");
    // button() returns null when the group has no button with that id, hence the check before
    // isChecked().
    if (QAbstractButton *redEye = buttonGroup->button(RedEye); redEye && redEye->isChecked())
        text = tr(
            "For the best result, set blur level to 0 and fix red eyes.\n Then blur it manually around the "
            "border.");
    else if (QAbstractButton *opacity = buttonGroup->button(Opacity); opacity && opacity->isChecked())
        text = tr("Use png format to save changes of opacity");
    // The box has no parent, so it is made modal for the whole application, which blocks this
    // window too. exec() returns only once the box is closed, which is why it can live on the
    // stack.
    QMessageBox box(QMessageBox::NoIcon, tr("Help"), text, QMessageBox::Ok, nullptr);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// Called by the T shortcut from setupUi(); it writes a log line and changes nothing in the window.
void EditWindow::ttt()
{
    qCDebug(lcEdit) << "ttt()";
}
