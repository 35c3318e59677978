#pragma once

#include "browse/thumbproducer.h"

// Makes the thumbnails of a short batch of list rows that the grid needs now, in the order the
// rows came, and reports each one it made so that the grid repaints that cell at once.
class ProduceThumbViewport : public ThumbProducer
{
    Q_OBJECT
public:
    ProduceThumbViewport(const QList<int> &rows, const QString &folder, const QString &thumbFolder,
                         const QSize &box, const QList<JpgInfo> &list, bool autoRotate);

signals:
    // A thumbnail of list row `row` was made (saved or not); in the order of the rows.
    void thumb_produced(int row);

protected:
    void run() override;

private:
    QList<int> rows; // still to do
};
