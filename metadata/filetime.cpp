/*
 * Reads and sets a file's modification time as twelve-digit text, and wraps two JPEG edits so that
 * the file keeps that time. Both wrappers read the time before the edit, because rewriting the
 * file changes it, and set it again afterwards.
 */
#include "metadata/filetime.h"

#include "metadata/exifsegment.h"
#include "metadata/jpegcommenteditor.h"
#include "platform/files.h"
#include "platform/logging.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtDebug>

namespace {
// set_file_lastModified() cuts its fields at fixed positions that match this layout, so the two
// must change together.
const QString kTimeFormat = QStringLiteral("yyyyMMddhhmm");
} // namespace

QString file_lastModified_text(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    return info.lastModified().toLocalTime().toString(kTimeFormat);
}

bool set_file_lastModified(const QString &path, const QString &time_text)
{
    if (time_text.size() != 12) {
        qCDebug(lcMetadata) << "set_file_lastModified: bad time" << time_text;
        return false;
    }
    // toInt() would also accept signs and spaces, as in "+5", so each character must be a digit.
    for (const QChar c : time_text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            qCDebug(lcMetadata) << "set_file_lastModified: bad time" << time_text;
            return false;
        }
    }
    const QDate date(time_text.midRef(0, 4).toInt(), time_text.midRef(4, 2).toInt(),
                     time_text.midRef(6, 2).toInt());
    const QTime time(time_text.midRef(8, 2).toInt(), time_text.midRef(10, 2).toInt(), 0, 0);
    const QDateTime when(date, time, Qt::LocalTime);
    // Twelve digits can still name no real time, such as day 30 of month 02 or hour 25.
    if (!date.isValid() || !time.isValid() || !when.isValid()) {
        qCDebug(lcMetadata) << "set_file_lastModified: bad time" << time_text;
        return false;
    }
    QString error;
    if (!platform::setFileTimes(path, when, QDateTime(), &error)) {
        qCDebug(lcMetadata) << "set_file_lastModified:" << path << error;
        return false;
    }
    return true;
}

bool delete_exif_keep_date(const QString &path)
{
    const QString time = file_lastModified_text(path);
    bool changed = false;
    if (time.isEmpty() || !delete_exif_app1(path, &changed))
        return false;
    // An unchanged file is not touched, as setting the time would cut its seconds. A failure here
    // is only logged; the Exif data is gone and the result stays true.
    if (changed)
        set_file_lastModified(path, time);
    return true;
}

bool save_comment_keep_date(JpegCommentEditor &editor, const QString &path, const QString &text)
{
    const QString time = file_lastModified_text(path);
    editor.set_file(path);
    if (!editor.save_comment(text))
        return false;
    // For a file that did not exist before, `time` is empty and is refused by the length check.
    set_file_lastModified(path, time);
    return true;
}
