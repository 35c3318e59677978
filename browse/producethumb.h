#pragma once

#include "browse/thumbproducer.h"

// Walks a whole folder list once, in list order, and makes every thumbnail that is missing or
// does not match the box, reporting each one made so that its cell shows it at once.
class ProduceThumb : public ThumbProducer
{
    Q_OBJECT
public:
    ProduceThumb(const QString &folder, const QString &thumbFolder, const QSize &box,
                 const QList<JpgInfo> &list, bool autoRotate);

signals:
    // The EXIF orientation changed the run's copy of a record; carries the changed copy.
    void update_EXIFrotation_signal(JpgInfo info);
    // A thumbnail of the list's row was made (or tried and failed).
    void thumb_produced(int row);

protected:
    void run() override;
};
