#pragma once

#include <QByteArray>
#include <QString>

// The program's settings files before Qt's settings parser reads them. A "@Variant(...)" value
// whose stored counts its bytes cannot hold (see storedstate::isSettingsVariant) would stop the
// program at the first read of any key of its section; each such line is dropped, so that its key
// takes its default, and every other byte of the file stays as it was.
namespace settingsfiles {

// The file's bytes without the lines of damaged values; `dropped` counts them.
QByteArray withoutDamagedValues(const QByteArray &file, int *dropped = nullptr);

// Rewrites the file atomically when it holds damaged values. False when it does and cannot be
// rewritten.
bool mend(const QString &path);

// mend() for every settings file (".conf") of the folder. When one cannot be rewritten (a
// read-only folder, a full disk), the settings of this run are read from cleaned copies of them
// all in a private folder, which QSettings' user path then names; returns that folder, empty
// when the files themselves are read.
QString mendFolder(const QString &folder);

} // namespace settingsfiles
