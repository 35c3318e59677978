#pragma once

#include <QLineEdit>

class QFontMetrics;

// A line edit for a folder's path. A path wider than the box shows its end, where the folder's
// own name is, after "…/" in place of the leading folders; while the user edits it, it shows
// whole and scrolls as any line edit does.
class PathLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit PathLineEdit(QWidget *parent = nullptr);

    // The path as it is drawn: whole, or shortened as above while the box has no focus.
    QString shownText() const;

    // `path` within `width` pixels at `metrics`: whole, or its last folders after "…/"; when even
    // the last name is wider, its end after "…".
    static QString elided(const QFontMetrics &metrics, const QString &path, int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where a line edit draws its line of text.
    QRect lineRect() const;
};
