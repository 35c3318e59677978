#pragma once

#include <QLabel>

class QAbstractItemView;

// A line shown in place of a view's rows, such as why a folder shows nothing. It covers the
// view's viewport and follows its size; an empty text hides it.
class FolderNotice : public QLabel
{
    Q_OBJECT

public:
    // The notice of `view`, made on first use.
    static FolderNotice *of(QAbstractItemView *view);
    static void show_text(QAbstractItemView *view, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FolderNotice(QWidget *viewport);
};
