#include "convert/convertpool.h"

#include "platform/cores.h"
#include "platform/parallelrunner.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMutexLocker>
#include <QRunnable>
#include <QSpinBox>
#include <QTextEdit>
#include <QThreadPool>

void ControlValues::record(QObject *object)
{
    if (auto *b = qobject_cast<QAbstractButton *>(object))
        values.insert(b, b->isChecked());
    else if (auto *g = qobject_cast<QGroupBox *>(object))
        values.insert(g, g->isChecked());
    else if (auto *s = qobject_cast<QSpinBox *>(object))
        values.insert(s, s->value());
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(object))
        values.insert(d, d->value());
    else if (auto *e = qobject_cast<QLineEdit *>(object))
        values.insert(e, e->text());
    else if (auto *c = qobject_cast<QComboBox *>(object))
        values.insert(c, c->currentIndex());
    else if (auto *bg = qobject_cast<QButtonGroup *>(object))
        values.insert(bg, bg->checkedId());
    else if (auto *t = qobject_cast<QTextEdit *>(object)) {
        values.insert(t, t->toPlainText());
        alignments.insert(t, int(t->alignment()));
    }
}

void ControlValues::freeze(const QList<QObject *> &roots, const QStringList &transforms,
                           const QString &outputType, const QSize &screenSize)
{
    thaw();
    for (QObject *root : roots) {
        if (!root)
            continue;
        record(root);
        for (QObject *child : root->findChildren<QObject *>())
            record(child);
    }
    this->transforms = transforms;
    this->outputType = outputType;
    this->screenSize = screenSize;
    frozen = true;
}

void ControlValues::thaw()
{
    frozen = false;
    values.clear();
    alignments.clear();
    transforms.clear();
    outputType.clear();
    screenSize = QSize();
    watermark = QImage();
}

bool ControlValues::checked(const QAbstractButton *button) const
{
    return frozen ? values.value(button).toBool() : button->isChecked();
}

bool ControlValues::checked(const QGroupBox *box) const
{
    return frozen ? values.value(box).toBool() : box->isChecked();
}

int ControlValues::value(const QSpinBox *box) const
{
    return frozen ? values.value(box).toInt() : box->value();
}

double ControlValues::value(const QDoubleSpinBox *box) const
{
    return frozen ? values.value(box).toDouble() : box->value();
}

QString ControlValues::text(const QLineEdit *edit) const
{
    return frozen ? values.value(edit).toString() : edit->text();
}

int ControlValues::index(const QComboBox *combo) const
{
    return frozen ? values.value(combo, -1).toInt() : combo->currentIndex();
}

int ControlValues::checkedId(const QButtonGroup *group) const
{
    return frozen ? values.value(group, -1).toInt() : group->checkedId();
}

QString ControlValues::plainText(const QTextEdit *edit) const
{
    return frozen ? values.value(edit).toString() : edit->toPlainText();
}

Qt::Alignment ControlValues::alignment(const QTextEdit *edit) const
{
    return frozen ? Qt::Alignment(alignments.value(edit)) : edit->alignment();
}

struct OrderedPool::Slot
{
    convertengine::Rendered result;
    bool done = false;
};

OrderedPool::OrderedPool(int workers, int inFlight, std::function<void()> waitStep)
    : pool(std::make_unique<QThreadPool>()), inFlight(qMax(1, inFlight)), waitStep(std::move(waitStep)),
      mutex(std::make_shared<QMutex>()), ready(std::make_shared<QWaitCondition>())
{
    pool->setMaxThreadCount(qMax(1, workers));
}

OrderedPool::~OrderedPool()
{
    pool->clear();
    pool->waitForDone();
}

void OrderedPool::setItems(const QList<Work> &items)
{
    work = items;
    pending.clear();
    for (int i = 0; i < work.size(); ++i)
        pending.append(std::make_shared<Slot>());
    started = 0;
    taken = 0;
    startMore();
}

void OrderedPool::startMore()
{
    while (started < work.size() && started - taken < inFlight) {
        const std::shared_ptr<Slot> slot = pending.at(started);
        Work item = work.at(started);
        work[started] = Work(); // the closure may hold a lot; it runs once
        const std::shared_ptr<QMutex> m = mutex;
        const std::shared_ptr<QWaitCondition> c = ready;
        // The pictures rendered side by side share the cores: their effects are not split over
        // every core again.
        const int side = qMax(1, qMin(qMin(inFlight, pool->maxThreadCount()), int(work.size())));
        const int share = qMax(1, platform::usableCores() / side);
        pool->start(QRunnable::create([slot, item, m, c, share] {
            const ParallelRunner::ThreadShare shared(share);
            convertengine::Rendered r = item();
            QMutexLocker lock(m.get());
            slot->result = std::move(r);
            slot->done = true;
            c->wakeAll();
        }));
        ++started;
    }
}

convertengine::Rendered OrderedPool::take()
{
    const std::shared_ptr<Slot> slot = pending.at(taken);
    for (;;) {
        {
            QMutexLocker lock(mutex.get());
            if (!slot->done)
                ready->wait(mutex.get(), 20);
            if (slot->done)
                break;
        }
        if (waitStep)
            waitStep();
    }
    convertengine::Rendered r = std::move(slot->result);
    pending[taken].reset();
    ++taken;
    startMore();
    return r;
}
