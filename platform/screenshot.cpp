/*
 * Grabs a whole screen through Qt and hands it over as an image. The output is emptied first, so
 * that a failure leaves no older picture in it, while `error` is written only on failure.
 */
#include "platform/screenshot.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>

namespace platform {

bool grabScreen(QScreen *screen, QImage *image, QString *error)
{
    *image = QImage();
    if (!screen) {
        if (error)
            *error = QCoreApplication::translate("platform", "There is no screen to capture.");
        return false;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (!shot.isNull())
        *image = shot.toImage();
    qCDebug(lcPlatform) << "grabScreen" << screen->name() << image->size();
    if (image->isNull()) {
        if (error)
            *error =
                QCoreApplication::translate("platform", "The screen could not be captured on this desktop.");
        return false;
    }
    return true;
}

} // namespace platform
