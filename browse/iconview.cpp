#include "browse/iconview.h"

#include "browse/customtypefile.h"
#include "browse/producethumb.h"
#include "browse/producethumbviewport.h"
#include "browse/thumbclaims.h"
#include "browse/thumbfailures.h"
#include "browse/thumbnailcache.h"
#include "browse/thumbnailwriter.h"
#include "imageformats/decodecheck.h"
#include "platform/detachedthreads.h"
#include "platform/logging.h"
#include "store/browsingcontext.h"

#include <QDeadlineTimer>
#include <QDropEvent>
#include <QHelpEvent>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QToolTip>

#include <algorithm>
#include <utility>

IconView::IconView(const BrowsingContext *context, std::function<bool()> autoRotate, ExifInfo *exifInfo,
                   QWidget *parent)
    : QListView(parent), context(context), autoRotateOn(std::move(autoRotate)), exifInfo(exifInfo),
      capacity_mib(storedCapacity()), failures(QSharedPointer<ThumbFailures>::create()),
      claims(QSharedPointer<ThumbClaims>::create())
{
    qRegisterMetaType<JpgInfo>("JpgInfo");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    // Movement before the view mode, so that icon mode keeps Snap.
    setMovement(QListView::Snap);
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

namespace {
// How long the end of the program gives a stopped run to finish the picture in hand.
constexpr int kQuitWaitMs = 300;

template <typename Thread> void stopWaitDelete(QList<Thread *> &threads)
{
    for (Thread *t : qAsConst(threads))
        t->stop();
    const QDeadlineTimer quitDeadline(kQuitWaitMs);
    for (Thread *t : qAsConst(threads)) {
        // When the program ends, a run still inside a long decode is left to it: the thread
        // holds its own copies, and the program ends without waiting for it.
        if (decodecheck::stoppingAll() && !t->wait(quitDeadline)) {
            t->disconnect();
            detachedthreads::leaveRunning();
            continue;
        }
        t->wait();
        delete t;
    }
    threads.clear();
}
} // namespace

IconView::~IconView()
{
    qCDebug(lcBrowse) << "~IconView()";
    stopWaitDelete(producers);
    stopWaitDelete(batches);
    thumbnailcache::trim(context->thumbFolder(), capacity_mib);
}

qint16 IconView::storedCapacity()
{
    const QSettings settings(QStringLiteral("turvanelo"), QStringLiteral("turva_preferencedlg"));
    bool ok = false;
    const qint16 value =
        settings.value(QStringLiteral("thumbnail/spinBox_folderSize_SE"), 16).toString().toShort(&ok);
    return ok ? value : 16;
}

QString IconView::thumbFailure(const QString &fileName) const
{
    return failures->reason(ThumbnailWriter::picturePath(context->folder(), fileName));
}

bool IconView::autoRotateNow() const
{
    return autoRotateOn && autoRotateOn();
}

void IconView::stop_viewport_threads()
{
    for (ProduceThumbViewport *p : qAsConst(batches))
        p->stop();
    // A new folder load: pictures that failed in the last one may be tried again. Running threads
    // keep the old record.
    failures = QSharedPointer<ThumbFailures>::create();
    claims = QSharedPointer<ThumbClaims>::create();
}

void IconView::start_thumb_thread()
{
    for (ProduceThumb *p : qAsConst(producers))
        p->stop();
    auto *producer = new ProduceThumb(context->folder(), context->thumbFolder(), context->thumbBox(),
                                      context->list(), autoRotateNow());
    producer->setFailures(failures);
    // A new walk (new folder or box): what earlier runs took is to be made again.
    claims = QSharedPointer<ThumbClaims>::create();
    producer->setClaims(claims);
    producers.append(producer);
    connect(producer, &QThread::finished, this, &IconView::after_finished_thumb_thread);
    connect(producer, &ProduceThumb::update_EXIFrotation_signal, this, &IconView::update_EXIFrotation);
    // Each thumbnail shows as soon as it is made, not when a painted cell asks for it.
    connect(producer, &ProduceThumb::thumb_produced, this, &IconView::update_iconView, Qt::QueuedConnection);
    producer->start(QThread::InheritPriority);
}

void IconView::timer_viewportThumb_timeout_slot(QList<int> rows)
{
    for (int row : qAsConst(rows))
        qCDebug(lcBrowse) << "timer_viewportThumb_timeout_slot i: " << row;
    const QList<JpgInfo> list = context->list();
    QList<int> todo = failures->filterRows(rows, list, context->folder());
    // A picture another run has taken is still being made there, and that run's result repaints
    // its cell.
    todo.erase(std::remove_if(todo.begin(), todo.end(),
                              [&](int row) {
                                  return row >= 0 && row < list.size() && !list.at(row).isFolder() &&
                                         claims->claimed(list.at(row).filename);
                              }),
               todo.end());
    // Cells of pictures known to fail, or being made by another run, are painted empty again
    // after every batch; a batch for them alone would repaint them and so start the next one,
    // forever.
    if (todo.isEmpty() && !rows.isEmpty())
        return;
    for (ProduceThumbViewport *p : qAsConst(batches))
        p->stop();
    auto *batch = new ProduceThumbViewport(todo, context->folder(), context->thumbFolder(), context->thumbBox(),
                                           list, autoRotateNow());
    batch->setFailures(failures);
    batch->setClaims(claims);
    batches.append(batch);
    connect(batch, &QThread::finished, this, &IconView::after_finished_thumbViewport_thread);
    connect(batch, &ProduceThumbViewport::thumb_produced, this, &IconView::update_iconView,
            Qt::QueuedConnection);
    batch->start(QThread::InheritPriority);
}

namespace {
// Runs on a finished() that may arrive while the thread still runs its last lines: wait() lets
// it end before it is deleted.
template <typename Thread> void deleteFinished(QList<Thread *> &threads)
{
    const QList<Thread *> copy = threads;
    for (Thread *t : copy) {
        if (t->isFinished()) {
            threads.removeOne(t);
            t->wait();
            delete t;
        }
    }
}
} // namespace

void IconView::after_finished_thumb_thread()
{
    deleteFinished(producers);
    refresh_layout();
}

void IconView::after_finished_thumbViewport_thread()
{
    deleteFinished(batches);
    refresh_layout();
}

void IconView::update_iconView(int row)
{
    QAbstractItemModel *m = model();
    if (!m)
        return;
    QModelIndex index;
    if (auto *proxy = qobject_cast<QSortFilterProxyModel *>(m)) {
        if (!proxy->sourceModel())
            return;
        index = proxy->mapFromSource(proxy->sourceModel()->index(row, 0));
    } else {
        index = m->index(row, 0);
    }
    if (index.isValid())
        update(index);
}

void IconView::update_EXIFrotation(JpgInfo info)
{
    qCDebug(lcBrowse) << "update_EXIFrotation: " << info.filename;
}

void IconView::set_capacity(QString capacity_tmp)
{
    const QString suffix = QStringLiteral("  MB");
    if (capacity_tmp.endsWith(suffix))
        capacity_tmp.chop(suffix.size());
    bool ok = false;
    const qint16 value = capacity_tmp.toShort(&ok, 10);
    capacity_mib = ok ? value : 0;
}

void IconView::refresh_layout()
{
    // A resize makes the view lay its items out again and repaint every visible cell, so cells
    // whose thumbnails appeared meanwhile show them.
    const QSize now = size();
    resize(now.width() + 1, now.height());
    resize(now);
    viewport()->update();
}

void IconView::dropEvent(QDropEvent *event)
{
    if (!indexAt(event->posF().toPoint()).isValid()) {
        event->ignore();
        return;
    }
    QListView::dropEvent(event);
}

// The delegate sets the skip flag during a press on a check mark, after the view has asked for that
// press's selection command; the flag serves the rest of that one click (a release on a selected
// cell would otherwise select it alone) and must not swallow the user's next click.
bool IconView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QVariant cell = index.data(Qt::DecorationRole);
        if (cell.userType() == qMetaTypeId<CustomTypeFile>()) {
            const CustomTypeFile file = cell.value<CustomTypeFile>();
            if (file.isBroken()) {
                const QString text = QStringLiteral("<p>%1</p>").arg(file.broken_reason.toHtmlEscaped()) +
                                     index.data(Qt::ToolTipRole).toString();
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                return true;
            }
        }
    }
    return QListView::viewportEvent(event);
}

void IconView::mousePressEvent(QMouseEvent *event)
{
    skip_next_selection = false;
    QListView::mousePressEvent(event);
}

void IconView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    skip_next_selection = false;
}

QItemSelectionModel::SelectionFlags IconView::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const
{
    if (skip_next_selection) {
        skip_next_selection = false;
        return QItemSelectionModel::NoUpdate;
    }
    return QListView::selectionCommand(index, event);
}
