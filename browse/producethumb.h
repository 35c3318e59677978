#pragma once

#include "browse/thumbproducer.h"

// Walks a whole folder list once, in list order, and makes every thumbnail that is missing or
// does not match the box.
class ProduceThumb : public ThumbProducer
{
    Q_OBJECT
public:
    ProduceThumb(const QString &folder, const QString &thumbFolder, const QSize &box,
                 const QList<JpgInfo> &list, bool autoRotate);

signals:
    // The EXIF orientation changed the run's copy of a record; carries the changed copy.
    void update_EXIFrotation_signal(JpgInfo info);

protected:
    void run() override;
};
