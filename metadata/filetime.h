#pragma once

#include <QString>

class JpegCommentEditor;

// The file's last-modified time in local time as "yyyyMMddhhmm"; empty when the file does not exist.
QString file_lastModified_text(const QString &path);

// Sets the last-modified time from "yyyyMMddhhmm" in local time (seconds 0); the access time stays.
// A text that is not a valid date and time, or a file that cannot be changed, keeps the file's time.
bool set_file_lastModified(const QString &path, const QString &time_text);

// "Delete EXIF Info": removes the Exif segments of a JPEG file and gives it back its modification time
// (to the minute). A file that is not a JPEG file is left untouched and gives false.
bool delete_exif_keep_date(const QString &path);

// Saves a JPEG comment and then gives the file back its modification time (to the minute). The time is
// set only after a successful save; on false, editor.errorString() has the message for the user.
bool save_comment_keep_date(JpegCommentEditor &editor, const QString &path, const QString &text);
