/*
 * Inspects a live widget tree and reports each layout fault as a line of text, so an empty list
 * means that nothing was found. problems() settles the layout and then joins the overlap, title
 * and text passes for the pages now in front, while problemsOnEveryPage() repeats that for each
 * page combination forEveryPage() brings up. positions() and moved() work apart from these, one
 * taking a snapshot of the geometry and the other comparing two. The single passes read geometry
 * as it stands and skip hidden widgets, so the window must be shown and settled before they are
 * called directly.
 */
#pragma once

// Checks of a shown window's layout as the user sees it at the default font: no two visible
// sibling widgets overlap, and no label, button, check box, tab, tool-box title or header section
// has less room than its text needs.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBox>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace layoutcheck {

// Names a widget for the messages by class, object name and at most 40 characters of its text,
// such as QLabel sizeLabel "Width". Parts that are empty are left out.
inline QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *box = qobject_cast<const QGroupBox *>(w))
        text = box->title();
    else if (auto *combo = qobject_cast<const QComboBox *>(w))
        text = combo->currentText();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        d += QLatin1Char(' ') + w->objectName();
    if (!text.isEmpty())
        d += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    return d;
}

// Lets a settling layout finish before the geometry is read.
inline void settle(QWidget *root)
{
    // One round is not enough, because handling a layout request can resize children that then
    // post requests of their own.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Applies a root layout that is still marked as out of date; the last processEvents() then
    // delivers the events this causes.
    if (root->layout())
        root->layout()->activate();
    QApplication::processEvents();
}

inline int textWidth(const QWidget *w, const QString &text)
{
    // With TextShowMnemonic the ampersand of a shortcut takes no width, so "&Open" measures as
    // "Open". Line breaks are honoured, which makes this the width of the longest line.
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// How much wider than its room the text of `w` is; 0 when it fits or `w` shows no single-line text.
inline int shortfall(QWidget *w)
{
    QStyle *style = w->style();
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // A wrapping label moves its text to further lines, so its width alone does not show
        // whether text is lost.
        if (label->text().isEmpty() || label->wordWrap())
            return 0;
        // Measuring rich text as plain would count the tags as letters, so the size hint is used
        // for it instead. AutoText labels are tested with the same Qt function that guesses the
        // format from the text.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich)
            return qMax(0, label->sizeHint().width() - label->width());
        // The margin lies on both sides but the indent on one, and a negative indent counts as 0.
        // With a contents width of 100, margin 2 and indent -1 the room is 96, so a text of 110
        // falls short by 14.
        const int room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
        return qMax(0, textWidth(label, label->text()) - room);
    }
    // The button subclasses must be tried before the general QAbstractButton branch further down,
    // which returns 0 for a button that does not sit directly in a tool box.
    if (auto *box = qobject_cast<QCheckBox *>(w)) {
        if (box->text().isEmpty())
            return 0;
        QStyleOptionButton opt;
        opt.initFrom(box);
        opt.text = box->text();
        opt.iconSize = box->iconSize();
        // The style decides how much the indicator and its spacing take, so the room left for the
        // text is asked from it.
        const QRect room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, box);
        return qMax(0, textWidth(box, box->text()) - room.width());
    }
    if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        if (radio->text().isEmpty())
            return 0;
        QStyleOptionButton opt;
        opt.initFrom(radio);
        opt.text = radio->text();
        const QRect room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
        return qMax(0, textWidth(radio, radio->text()) - room.width());
    }
    if (auto *push = qobject_cast<QPushButton *>(w)) {
        if (push->text().isEmpty())
            return 0;
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = push->text();
        opt.icon = push->icon();
        opt.iconSize = push->iconSize();
        const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, push);
        // The icon shares the contents rectangle with the text, with 4 px allowed as the gap. A
        // text of 60 with a 16 px icon needs 80, so a room of 70 is short by 10.
        const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
        return qMax(0, textWidth(push, push->text()) + icon - room.width());
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // A list the user picks from has the room its longest entry asks for; typed entries may
        // scroll.
        if (combo->isEditable() || combo->count() == 0)
            return 0;
        return qMax(0, combo->sizeHint().width() - combo->width());
    }
    if (auto *tool = qobject_cast<QToolButton *>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return 0;
        // The size hint already covers the text together with an icon shown beside it, so no parts
        // are added up here.
        return qMax(0, tool->sizeHint().width() - tool->width());
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        // The page titles of a tool box.
        if (button->text().isEmpty() || !qobject_cast<QToolBox *>(button->parentWidget()))
            return 0;
        QStyleOption opt;
        opt.initFrom(button);
        QRect room = style->subElementRect(QStyle::SE_ToolBoxTabContents, &opt, button);
        // setLeft() keeps the right edge in place, so the room shrinks by the icon and 8 px of
        // spacing: a 16 px icon takes 24 px off the width.
        if (!button->icon().isNull())
            room.setLeft(room.left() + style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, button) + 8);
        return qMax(0, textWidth(button, button->text()) - room.width());
    }
    return 0;
}

inline QStringList textProblems(QWidget *root)
{
    QStringList out;
    // findChildren() searches the whole tree below root but leaves out root itself, hence the
    // prepend.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (const int miss = shortfall(w))
            out << QStringLiteral("cut by %1 px: %2").arg(miss).arg(describe(w));
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            const int space = w->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                // A tab needs its text, the style's horizontal padding and, with an icon, the icon
                // width plus 4 px. Text of 50 and padding of 24 need 74 without an icon.
                const int need = textWidth(bar, bar->tabText(i)) + space +
                                 (bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width() + 4);
                const QRect tab = bar->tabRect(i);
                // A tab that is wide enough still counts as cut when part of it lies outside the
                // bar.
                if (tab.width() < need || !bar->rect().contains(tab))
                    out << QStringLiteral("tab cut: \"%1\"").arg(bar->tabText(i));
            }
        }
        if (auto *table = qobject_cast<QTableView *>(w)) {
            // The cells in sight show their text whole.
            QAbstractItemModel *model = table->model();
            // Room the style keeps on each side of a cell's text, and of its icon, so it is
            // counted twice for either.
            const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
            const int iconWidth = table->iconSize().isValid()
                                      ? table->iconSize().width()
                                      : table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table);
            for (int c = 0; model && c < model->columnCount(); ++c) {
                // itemDelegateForColumn() gives null for a column without a delegate of its own,
                // so only columns with their own styled delegate are checked.
                auto *delegate = qobject_cast<QStyledItemDelegate *>(table->itemDelegateForColumn(c));
                if (table->isColumnHidden(c) || !delegate)
                    continue;
                // Looks at the first 30 rows at most, which bounds the work on a long table.
                for (int r = 0; r < model->rowCount() && r < 30; ++r) {
                    const QModelIndex index = model->index(r, c);
                    const QVariant value = index.data(Qt::DisplayRole);
                    if (!value.isValid())
                        continue;
                    // The delegate may format the value, so its display text is measured and not
                    // the raw data.
                    const QString text = delegate->displayText(value, table->locale());
                    const bool icon = !index.data(Qt::DecorationRole).isNull();
                    // For example, text of 40 with margin 3 needs 46, and a 16 px icon with its
                    // own margins raises that to 68.
                    const int need = table->fontMetrics().horizontalAdvance(text) + 2 * margin +
                                     (icon ? iconWidth + 2 * margin : 0);
                    if (table->columnWidth(c) < need) {
                        out << QStringLiteral("cell cut: \"%1\" in column %2").arg(text).arg(c);
                        // One message is enough for a column, so its other rows are skipped.
                        break;
                    }
                }
            }
        }
        if (auto *header = qobject_cast<QHeaderView *>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            const int margin = w->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                // Counts the text and both margins alone, without room for a sort arrow.
                const int need = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
                if (header->sectionSize(i) < need)
                    out << QStringLiteral("header cut: \"%1\" has %2 of %3 px")
                               .arg(text)
                               .arg(header->sectionSize(i))
                               .arg(need);
            }
        }
    }
    return out;
}

// Widgets whose children are laid out by the toolkit over each other on purpose.
inline bool childrenMayOverlap(const QWidget *parent)
{
    // inherits() accepts subclasses too, so a table view counts as a scroll area. Only direct
    // children are exempt: the widgets inside a viewport are still compared, with the viewport as
    // their parent.
    return qobject_cast<const QStackedWidget *>(parent) || parent->inherits("QAbstractScrollArea") ||
           parent->inherits("QTabBar") || parent->inherits("QMainWindow") || parent->inherits("QMenuBar") ||
           parent->inherits("QToolBar") || parent->inherits("QStatusBar");
}

// Compares siblings only, since their geometries share the parent's coordinates and can be
// intersected without mapping.
inline QStringList overlapProblems(QWidget *root)
{
    QStringList out;
    QList<QWidget *> parents = root->findChildren<QWidget *>();
    parents.prepend(root);
    for (QWidget *parent : qAsConst(parents)) {
        if (!parent->isVisible() || childrenMayOverlap(parent))
            continue;
        QList<QWidget *> kids;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            // Child dialogs and other windows have a place of their own on the screen, and an
            // empty rectangle covers nothing.
            if (w && !w->isWindow() && w->isVisible() && !w->geometry().isEmpty())
                kids << w;
        }
        // Starting j after i takes each pair once and never a widget with itself. Rectangles that
        // merely touch do not intersect, so widgets laid edge to edge pass.
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j)
                if (kids[i]->geometry().intersects(kids[j]->geometry()))
                    out << QStringLiteral("overlap: %1 and %2").arg(describe(kids[i]), describe(kids[j]));
    }
    return out;
}

// A group box title (and its check box) that a control of the box covers.
inline QStringList titleProblems(QWidget *root)
{
    QStringList out;
    for (QGroupBox *box : root->findChildren<QGroupBox *>()) {
        // A box with neither title nor check box has nothing that could be covered.
        if (!box->isVisible() || (box->title().isEmpty() && !box->isCheckable()))
            continue;
        // The style places the title from this option, so text, alignment, flatness and the parts
        // present have to match the box, or the rectangle would not be where the title is drawn.
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = Qt::Alignment(box->alignment());
        opt.subControls = QStyle::SC_GroupBoxFrame;
        if (box->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (!box->title().isEmpty())
            opt.subControls |= QStyle::SC_GroupBoxLabel;
        if (box->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        // The union is the bounding rectangle of both parts, so a control lying in the gap between
        // check box and title is reported too.
        if (box->isCheckable())
            title |= box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, box);
        for (QObject *o : box->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (w && !w->isWindow() && w->isVisible() && w->geometry().intersects(title))
                out << QStringLiteral("title covered: %1 at (%3, %4, %5 x %6) by %2 at (%7, %8)")
                           .arg(describe(box), describe(w))
                           .arg(title.x())
                           .arg(title.y())
                           .arg(title.width())
                           .arg(title.height())
                           .arg(w->x())
                           .arg(w->y());
        }
    }
    return out;
}

// Settles once for all three passes, which only read geometry. Pages that are not in front are
// hidden and therefore not covered.
inline QStringList problems(QWidget *root)
{
    settle(root);
    return overlapProblems(root) + titleProblems(root) + textProblems(root);
}

// Every combination of the current pages of the tab widgets, tool boxes and stacked widgets that
// are shown, `visit` called once for each; the pages are turned back afterwards.
inline void forEveryPage(QWidget *root, const std::function<void()> &visit, QSet<QWidget *> fixed = {})
{
    // Works by recursion: the first shown container not in `fixed` is turned through its pages,
    // and for each page the search restarts from root with that container fixed. This also finds
    // containers that only the new page shows. Two tab widgets side by side with 2 and 3 pages
    // give 6 visits; a 3-page one inside the first page of a 2-page one gives 3 + 1 = 4.
    settle(root);
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (fixed.contains(w) || !w->isVisible())
            continue;
        auto *tabs = qobject_cast<QTabWidget *>(w);
        auto *box = qobject_cast<QToolBox *>(w);
        auto *stack = qobject_cast<QStackedWidget *>(w);
        if (!tabs && !box && !stack)
            continue;
        QSet<QWidget *> more = fixed;
        more.insert(w);
        // A tab widget keeps its pages in a stacked widget of its own. Turning that one as well
        // would repeat the pages and leave the tab bar out of step with them.
        if (tabs)
            for (QStackedWidget *inner : tabs->findChildren<QStackedWidget *>(QString(), Qt::FindDirectChildrenOnly))
                more.insert(inner);
        const int count = tabs ? tabs->count() : box ? box->count() : stack->count();
        const int was = tabs ? tabs->currentIndex() : box ? box->currentIndex() : stack->currentIndex();
        for (int i = 0; i < count; ++i) {
            if (tabs)
                tabs->setCurrentIndex(i);
            else if (box)
                box->setCurrentIndex(i);
            else
                stack->setCurrentIndex(i);
            forEveryPage(root, visit, more);
        }
        if (tabs)
            tabs->setCurrentIndex(was);
        else if (box)
            box->setCurrentIndex(was);
        else
            stack->setCurrentIndex(was);
        // The recursion has already covered the remaining containers for each page of this one, so
        // the loop must end here or combinations would be visited again.
        settle(root);
        return;
    }
    // Reached when no shown container is left to turn, so a window without any is visited once.
    visit();
}

// The problems of every page, each named once.
inline QStringList problemsOnEveryPage(QWidget *root)
{
    QStringList all;
    // A fault outside the turned pages comes up again at each visit, so equal messages are
    // dropped. The text alone decides: the same label cut by 3 px on one page and 5 px on another
    // is listed twice.
    forEveryPage(root, [&] {
        for (const QString &p : problems(root))
            if (!all.contains(p))
                all << p;
    });
    return all;
}

// Where each visible widget under `root` is, in root's coordinates.
inline QHash<QWidget *, QRect> positions(QWidget *root)
{
    // Call this before and after a change and give both results to moved(). The keys are plain
    // pointers, so the widgets must still exist when moved() describes them.
    settle(root);
    QHash<QWidget *, QRect> out;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible() && !w->isWindow())
            out.insert(w, QRect(w->mapTo(root, QPoint(0, 0)), w->size()));
    return out;
}

// The widgets visible in both that moved between `before` and `after`.
inline QStringList moved(const QHash<QWidget *, QRect> &before, const QHash<QWidget *, QRect> &after)
{
    QStringList out;
    // Compares only the top left corner, so a widget that grew or shrank in place is not listed.
    // The order of the messages follows the hash and is not fixed.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.contains(it.key()) && after.value(it.key()).topLeft() != it.value().topLeft())
            out << QStringLiteral("%1 moved from (%2, %3) to (%4, %5)")
                       .arg(describe(it.key()))
                       .arg(it.value().x())
                       .arg(it.value().y())
                       .arg(after.value(it.key()).x())
                       .arg(after.value(it.key()).y());
    return out;
}

} // namespace layoutcheck
