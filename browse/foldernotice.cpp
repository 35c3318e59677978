/*
 * Lays a label over a view's viewport, as a child that is found again by its object name and
 * deleted along with the viewport.
 */
#include "browse/foldernotice.h"

#include <QAbstractItemView>
#include <QEvent>

FolderNotice::FolderNotice(QWidget *viewport) : QLabel(viewport)
{
    // of() searches for this name; without it each call would add another label.
    setObjectName(QStringLiteral("folderNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // Characters such as < in the text are shown as they are, not read as markup.
    setTextFormat(Qt::PlainText);
    setMargin(12);
    // Clicks still reach the view below, which has no rows to take them anyway.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout manages the label, so it follows the viewport by watching its resize events.
    viewport->installEventFilter(this);
    setGeometry(viewport->rect());
    hide();
}

FolderNotice *FolderNotice::of(QAbstractItemView *view)
{
    QWidget *viewport = view->viewport();
    if (auto *notice =
            viewport->findChild<FolderNotice *>(QStringLiteral("folderNotice"), Qt::FindDirectChildrenOnly))
        return notice;
    return new FolderNotice(viewport);
}

void FolderNotice::show_text(QAbstractItemView *view, const QString &text)
{
    FolderNotice *notice = of(view);
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        notice->raise();
}

bool FolderNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QLabel::eventFilter(watched, event);
}
