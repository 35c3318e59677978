/*
 * Forwards the caption operations to the captions namespace, and wraps the platform's trash call
 * with an existence check before it and a log line when it fails.
 */
#include "convert/imagecomposer.h"

#include "platform/logging.h"
#include "platform/trash.h"
#include "widgets/captions.h"

#include <QFileInfo>
#include <QVector>

// The captions are the save options' own code; batch convert and its preview call them by these names.
JpgInfo ImageComposer::transform_tiptions(JpgInfo info, int width, int height, float ratio)
{
    return captions::transform_tiptions(std::move(info), width, height, ratio);
}

QImage ImageComposer::render_textItem(QGraphicsTextItem *item, float factor)
{
    return captions::render_textItem(item, factor);
}

bool ImageComposer::embed_tiptions(QImage *image, const JpgInfo &info, int mode, float ratio)
{
    return captions::embed_tiptions(image, info, mode, ratio);
}

bool ImageComposer::moveToTrash(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone; the isSymLink() test
    // still lets such a link be trashed.
    if (!info.exists() && !info.isSymLink())
        return false;
    QString error;
    if (platform::moveToTrash(info.absoluteFilePath(), &error))
        return true;
    qCDebug(lcConvert) << "ImageComposer::moveToTrash:" << path << error;
    return false;
}
