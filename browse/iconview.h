#pragma once

#include "store/jpginfo.h"

#include <QList>
#include <QListView>
#include <QSharedPointer>
#include <QString>

#include <functional>

class BrowsingContext;
class ExifInfo;
class ProduceThumb;
class ProduceThumbViewport;
class ThumbClaims;
class ThumbFailures;

// The thumbnail grid: a list view in icon mode over the shared sort proxy. It also runs thumbnail
// making: it starts, stops and deletes the producer threads, turns batches of cells painted
// without a thumbnail into batch threads, repaints cells as their thumbnails arrive, and trims the
// thumbnail folder when it is destroyed at exit.
class IconView : public QListView
{
    Q_OBJECT
public:
    // The context and the reader must outlive the grid: its end trims the context's thumbnail folder.
    IconView(const BrowsingContext *context, std::function<bool()> autoRotate, ExifInfo *exifInfo,
             QWidget *parent = nullptr);
    ~IconView() override;

    // The folder-size preference as stored ("thumbnail/spinBox_folderSize_SE" of the preferences
    // dialog), 16 when unset; the grid starts with it.
    static qint16 storedCapacity();

    qint16 capacity() const { return capacity_mib; }
    // The delegate's pointer target: set to make the next selection command a no-op.
    bool *skipNextSelectionFlag() { return &skip_next_selection; }

    void stop_viewport_threads();
    void start_thumb_thread();
    void refresh_layout();

    // Why the thumbnail of the current folder's picture could not be made; empty when it was not tried
    // or did not fail.
    QString thumbFailure(const QString &fileName) const;

    // For the owner's bookkeeping and tests: producers and batches not yet deleted.
    int producerCount() const { return producers.size(); }
    int batchCount() const { return batches.size(); }

public slots:
    void timer_viewportThumb_timeout_slot(QList<int> rows);
    void after_finished_thumb_thread();
    void after_finished_thumbViewport_thread();
    void update_iconView(int row);
    void update_EXIFrotation(JpgInfo info);
    void set_capacity(QString capacity_tmp);

protected:
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The tool tip of a cell whose thumbnail could not be made starts with the whole reason.
    bool viewportEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    bool autoRotateNow() const;

    QList<ProduceThumb *> producers;
    QList<ProduceThumbViewport *> batches;
    const BrowsingContext *context;
    std::function<bool()> autoRotateOn;
    ExifInfo *exifInfo;
    qint16 capacity_mib;
    // Changed by a const override, hence mutable.
    mutable bool skip_next_selection = false;
    // Pictures of this folder load that could not be made into thumbnails; shared with the threads.
    QSharedPointer<ThumbFailures> failures;
    QSharedPointer<ThumbClaims> claims; // pictures taken by this folder load's runs

};
