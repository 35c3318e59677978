#pragma once

#include "convert/convertengine.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWaitCondition>

#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QObject;
class QSpinBox;
class QTextEdit;
class QThreadPool;

// The values of a dialog's controls. Live it reads the controls themselves; frozen it answers
// with what they held when freeze() ran, so that threads other than the GUI thread can read the
// options of a run without touching a widget.
class ControlValues
{
public:
    // Records every button, group box, spin box, line edit, combo box, button group and text edit
    // below the roots (the roots included), with the other values a run needs.
    void freeze(const QList<QObject *> &roots, const QStringList &transforms, const QString &outputType,
                const QSize &screenSize);
    void thaw();
    bool isFrozen() const { return frozen; }

    bool checked(const QAbstractButton *button) const;
    bool checked(const QGroupBox *box) const;
    int value(const QSpinBox *box) const;
    double value(const QDoubleSpinBox *box) const;
    QString text(const QLineEdit *edit) const;
    int index(const QComboBox *combo) const;
    int checkedId(const QButtonGroup *group) const;
    QString plainText(const QTextEdit *edit) const;
    Qt::Alignment alignment(const QTextEdit *edit) const;

    // Frozen copies of what the dialog computes live; meaningful only when frozen.
    QStringList transforms;
    QString outputType;
    QSize screenSize;
    QImage watermark;

private:
    void record(QObject *object);

    bool frozen = false;
    QHash<const QObject *, QVariant> values;
    QHash<const QObject *, int> alignments;
};

// Renders the pictures of a run on a fixed number of threads and hands the results back in the
// order the items were given, with at most a bounded number queued or running at once, so that
// memory stays bounded however long the list is.
class OrderedPool
{
public:
    using Work = std::function<convertengine::Rendered()>;

    // waitStep runs on the taking thread while it waits (the GUI thread processes its events).
    OrderedPool(int workers, int inFlight, std::function<void()> waitStep);
    // Waits for the items already started; those not started are dropped.
    ~OrderedPool();
    OrderedPool(const OrderedPool &) = delete;
    OrderedPool &operator=(const OrderedPool &) = delete;

    void setItems(const QList<Work> &items);
    bool hasNext() const { return taken < work.size(); }
    // The next result in item order, waiting for it when needed.
    convertengine::Rendered take();

private:
    struct Slot;
    void startMore();

    std::unique_ptr<QThreadPool> pool;
    int inFlight = 1;
    std::function<void()> waitStep;
    QList<Work> work;
    QList<std::shared_ptr<Slot>> pending;
    int started = 0;
    int taken = 0;
    std::shared_ptr<QMutex> mutex;
    std::shared_ptr<QWaitCondition> ready;
};
