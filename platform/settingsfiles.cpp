/*
 * Looks through ini-style settings text for values that hold a serialised variant, and drops those
 * whose stream storedstate::isSettingsVariant turns down. withoutDamagedValues splits the text
 * into logical lines and damagedValue unescapes the value behind each key; mend writes the result
 * back to one file, and mendFolder does this for a folder's *.conf files. If a file cannot be
 * rewritten, mendFolder makes cleaned copies in a session folder and points Qt's user settings
 * there. QSettings objects that already exist do not follow that move, so it has to run before
 * they are made.
 */
#include "platform/settingsfiles.h"

#include "platform/leftovers.h"
#include "platform/logging.h"
#include "platform/savefile.h"
#include "platform/storedstatecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace settingsfiles {

namespace {

const QByteArray VariantStart = QByteArrayLiteral("@Variant(");

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The elements of a value as the ini format writes them: quoted or not, separated by commas
// outside quotes, with C-like escapes (\x and octal codes, \n...). Each element's characters are
// kept as Latin-1 bytes, which is how a "@Variant(" value's stream comes back; a code above 255
// becomes '?' as there.
QList<QByteArray> elements(const QByteArray &raw)
{
    static const char simple[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                     {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                     {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    // Starts with one empty element, so last() is valid from the first character on.
    QList<QByteArray> out{QByteArray()};
    bool quoted = false;
    const int n = raw.size();
    for (int i = 0; i < n; ++i) {
        const char c = raw.at(i);
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.append(QByteArray());
        } else if (c == ';' && !quoted) {
            break; // a comment follows
        } else if (c == '\\' && i + 1 < n) {
            const char e = raw.at(++i);
            bool known = false;
            for (const auto &pair : simple) {
                if (pair[0] == e) {
                    out.last().append(pair[1]);
                    known = true;
                    break;
                }
            }
            if (known)
                continue;
            uint code = 0;
            if (e == 'x') {
                // Takes as many digits as follow: \x41 gives 'A', but \x414 is one code above 255
                // and gives '?'. The bound keeps `code` from overflowing, as it can reach 0xfffff
                // at most.
                while (i + 1 < n && hexDigit(raw.at(i + 1)) >= 0 && code <= 0xffff)
                    code = code * 16 + uint(hexDigit(raw.at(++i)));
            } else if (e >= '0' && e <= '7') {
                // Octal: \101 goes 1, 8, 65, which is 'A'.
                code = uint(e - '0');
                while (i + 1 < n && raw.at(i + 1) >= '0' && raw.at(i + 1) <= '7' && code <= 0xffff)
                    code = code * 8 + uint(raw.at(++i) - '0');
            } else if (e == '\n' || e == '\r') {
                continue; // the value goes on on the next line
            } else {
                code = uchar(e);
            }
            out.last().append(code > 0xff ? '?' : char(code));
        } else {
            out.last().append(c);
        }
    }
    for (QByteArray &element : out)
        element = element.trimmed();
    return out;
}

bool damagedValue(const QByteArray &raw)
{
    // Cheap first: most values are plain.
    if (!raw.contains(VariantStart))
        return false;
    for (const QByteArray &element : elements(raw)) {
        if (!element.startsWith(VariantStart) || !element.endsWith(')'))
            continue;
        // What stands between the parentheses: of the 13 bytes "@Variant(abc)", 13 - 9 - 1 = 3 are
        // left.
        const QByteArray stream = element.mid(VariantStart.size(), element.size() - VariantStart.size() - 1);
        // One damaged element condemns the whole value, list or not.
        if (!storedstate::isSettingsVariant(stream))
            return true;
    }
    return false;
}

} // namespace

QByteArray withoutDamagedValues(const QByteArray &file, int *dropped)
{
    QByteArray out;
    int count = 0;
    int at = 0;
    const int n = file.size();
    while (at < n) {
        // One logical line: a line ending in an odd number of backslashes goes on on the next.
        int end = at;
        for (;;) {
            int nl = file.indexOf('\n', end);
            if (nl < 0)
                nl = n;
            int back = nl - 1;
            if (back >= end && file.at(back) == '\r')
                --back;
            // Backslashes pair up from the left, so an even run is all escaped backslashes and the
            // line ends here; an odd one leaves a backslash that escapes the line break. A CR
            // before the newline is stepped over first, so files with CRLF endings are split
            // alike.
            int slashes = 0;
            while (back - slashes >= end && file.at(back - slashes) == '\\')
                ++slashes;
            end = nl;
            if (slashes % 2 == 0 || end >= n)
                break;
            ++end;
        }
        // Takes in the newline, if there is one, so kept lines are copied byte for byte and a
        // dropped value goes with all its continuation lines.
        const int next = end < n ? end + 1 : n;
        const QByteArray line = file.mid(at, end - at);
        const int equals = line.indexOf('=');
        const QByteArray head = line.trimmed();
        const bool keyLine =
            equals > 0 && !head.startsWith('[') && !head.startsWith(';') && !head.startsWith('#');
        if (keyLine && damagedValue(line.mid(equals + 1))) {
            ++count;
            qCDebug(lcPlatform) << "settings: damaged value dropped:" << line.left(equals).trimmed();
        } else {
            out.append(file.constData() + at, next - at);
        }
        at = next;
    }
    if (dropped)
        *dropped = count;
    return out;
}

bool mend(const QString &path)
{
    QFile f(path);
    // False means only that damaged values remain on disk; a file that is missing or cannot be
    // read does not count as stuck.
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = f.readAll();
    f.close();
    int dropped = 0;
    const QByteArray sound = withoutDamagedValues(bytes, &dropped);
    if (dropped == 0)
        return true;
    QString error;
    if (platform::saveFile(path, sound, &error))
        return true;
    qCDebug(lcPlatform) << "settings: cannot rewrite" << path << error;
    return false;
}

QString mendFolder(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.conf")}, QDir::Files | QDir::Hidden);
    bool stuck = false;
    // mend() stands first in the condition so that it still runs for the remaining files once one
    // is stuck.
    for (const QString &name : names)
        stuck = !mend(folder + QLatin1Char('/') + name) || stuck;
    if (!stuck)
        return QString();
    // The damaged values stay on disk, so Qt must never parse those files: it reads cleaned
    // copies for this run instead, and what the run writes goes there too.
    const QString base = leftovers::sessionFolder(QStringLiteral("settings"));
    // Qt looks for user settings in a folder named for the organisation below the base path, so
    // the copies keep the last part of the folder's name. `folder` must come without a trailing
    // slash, which would make fileName() empty.
    const QString copies = base + QLatin1Char('/') + QFileInfo(folder).fileName();
    if (base.isEmpty() || !QDir().mkpath(copies))
        return QString();
    // Files that were sound or already mended are copied too, since the new path replaces the old
    // one for all of them.
    for (const QString &name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        QString error;
        if (f.open(QIODevice::ReadOnly) &&
            !platform::saveFile(copies + QLatin1Char('/') + name, withoutDamagedValues(f.readAll()), &error))
            qCDebug(lcPlatform) << "settings: no cleaned copy of" << name << error;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, base);
    qCDebug(lcPlatform) << "settings: read from cleaned copies in" << base;
    return base;
}

} // namespace settingsfiles
