#pragma once

#include <QStringList>
#include <QTableWidget>

class QCheckBox;

// The seven transforms of batch convert as check-box rows; a checked box turns its transform on and
// the rows' order, top to bottom, is the order in which they run. A transform is known everywhere
// by the object name of its box.
class TransformTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit TransformTableWidget(QWidget *parent = nullptr);

    static const QStringList &transformNames();
    // The row label of a transform name; empty for any other name.
    static QString labelOf(const QString &name);

    QCheckBox *checkBoxAt(int row) const;
    // Exchanges the transforms of rows a and b; false (nothing changes) for a row outside the table.
    bool move_row(int a, int b);
    // Names of the checked rows, top to bottom.
    QStringList checkedTransforms() const;

signals:
    void currentIndex_changed();

public slots:
    void changeCurrentIndex();
    void up();
    void down();

private:
    QCheckBox *makeBox(const QString &name, bool checked);
};
