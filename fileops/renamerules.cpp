/*
 * Turns old paths into (old path, new name) pairs and renames nothing itself. The template way
 * runs expandTemplate and then numberNames, findReplace does its work in one pass, and toFullPaths
 * turns either result into full paths. Both ways draw names from a FreeNames object, which
 * remembers what it gave out and also asks the exists callback. It is emptied when the folder
 * changes from one file to the next, so the files of one folder must stand together in the list.
 */
#include "fileops/renamerules.h"

#include "platform/fileparts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegExp>
#include <QRegularExpression>

#include <sys/stat.h>

namespace renamerules {

namespace {

const QRegularExpression &forbidden()
{
    static const QRegularExpression re(QStringLiteral("[/:*?\"<>|]"));
    return re;
}

const QRegularExpression &trailingNumber()
{
    // Only the last number goes: "a_1_2" becomes "a_1".
    static const QRegularExpression re(QStringLiteral("_\\d+$"));
    return re;
}

QString changeCase(const QString &text, int mode)
{
    if (mode == 1)
        return text.toUpper();
    if (mode == 2)
        return text.toLower();
    return text;
}

bool sameGroup(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool existsOnDisk(const QString &path)
{
    // lstat looks at a link itself; stat would follow it and report a dangling link's name as
    // free.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString cleanName(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1Char('_'));
    out.replace(forbidden(), QStringLiteral("_"));
    return out;
}

QString joinName(const QString &base, const QString &suffix)
{
    return suffix.isEmpty() ? base : base + QLatin1Char('.') + suffix;
}

bool isAcceptableName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

void FreeNames::reset()
{
    given.clear();
    nextNumber.clear();
}

bool FreeNames::taken(const QString &path) const
{
    // Given names are compared without case, so once "A.jpg" was given, "a.jpg" counts as taken
    // even where the disk tells them apart.
    return given.contains(path.toCaseFolded()) || exists(path);
}

void FreeNames::keep(const QString &folder, const QString &name)
{
    given.insert((folder + QLatin1Char('/') + name).toCaseFolded());
}

QString FreeNames::take(const QString &folder, const QString &name)
{
    const QString prefix = folder + QLatin1Char('/');
    if (!taken(prefix + name)) {
        keep(folder, name);
        return name;
    }
    // Stripping "_digits" from a numbered form gives the same stem again, so one stem serves
    // the whole search.
    QString stem = fileparts::beforeFirstDot(name);
    stem.remove(trailingNumber());
    const QString suffix = fileparts::afterFirstDot(name);
    // The NUL keeps stem and suffix apart in the key, so "ab" with "c" and "a" with "bc" get
    // counters of their own.
    const QString key = prefix + stem + QChar(0) + suffix;
    // With "a.jpg" and "a_1.jpg" taken, k = 2 gives "a_2.jpg" and 3 is stored, so the next clash
    // on this stem starts there.
    for (int k = nextNumber.value(key, 1);; ++k) {
        const QString candidate = joinName(stem + QLatin1Char('_') + QString::number(k), suffix);
        if (!taken(prefix + candidate)) {
            nextNumber.insert(key, k + 1);
            keep(folder, candidate);
            return candidate;
        }
    }
}

NamePairs expandTemplate(const QStringList &paths, const TemplateOptions &options)
{
    NamePairs out;
    out.reserve(paths.size());
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        const QDateTime time = info.lastModified();
        QString name = options.text;
        const std::pair<const char *, QString> placeholders[] = {
            {"$P", QFileInfo(info.absolutePath()).fileName()}, {"$B", fileparts::beforeFirstDot(fileName)},
            {"$S", QString::number(info.size() / 1024)},       {"$Y", time.toString(QStringLiteral("yyyy"))},
            {"$M", time.toString(QStringLiteral("MM"))},       {"$D", time.toString(QStringLiteral("dd"))},
            {"$h", time.toString(QStringLiteral("hh"))},       {"$m", time.toString(QStringLiteral("mm"))},
            {"$s", time.toString(QStringLiteral("ss"))},
        };
        // Case must count, since "$M" is the month but "$m" the minute, and "$S" the size in whole
        // KiB (2500 bytes give 2) but "$s" the second.
        for (const auto &p : placeholders)
            name.replace(QLatin1String(p.first), p.second, Qt::CaseSensitive);
        // Cleaning comes after expansion so that characters from folder and file names are covered
        // too; "#" passes through for numberNames.
        name = changeCase(cleanName(name), options.caseName);
        const QString ext = changeCase(fileparts::afterFirstDot(fileName), options.caseExt);
        out.append({path, joinName(name, ext)});
    }
    return out;
}

NamePairs numberNames(const NamePairs &expanded, const TemplateOptions &options, const ExistsFn &exists)
{
    NamePairs out;
    out.reserve(expanded.size());
    FreeNames names(exists);
    QString groupFolder;
    int number = options.start;
    for (int i = 0; i < expanded.size(); ++i) {
        const QString folder = folderOf(expanded.at(i).first);
        if (i == 0 || !sameGroup(folder, groupFolder)) {
            groupFolder = folder;
            number = options.start;
            names.reset();
        }
        QString name = expanded.at(i).second;
        const int p = name.indexOf(QLatin1Char('#'));
        if (p >= 0) {
            const int n = name.count(QLatin1Char('#'));
            name.remove(QLatin1Char('#'));
            // The number lands where the first sign stood, padded to the count of all signs: 7 in
            // "img_##_#" gives "img_007_", while 1234 keeps all its digits.
            name.insert(p, QString::number(number).rightJustified(n, QLatin1Char('0')));
        }
        out.append({expanded.at(i).first, names.take(folder, name)});
        // The number advances for each file, even when its name has no "#" or was renumbered after
        // a clash.
        number += options.step;
    }
    return out;
}

NamePairs findReplace(const QStringList &paths, const FindReplaceOptions &options, const ExistsFn &exists)
{
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QRegExp rx(options.find[0], cs, QRegExp::RegExp);
    NamePairs out;
    out.reserve(paths.size());
    FreeNames names(exists);
    QString groupFolder;
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const QString folder = folderOf(path);
        if (i == 0 || !sameGroup(folder, groupFolder)) {
            groupFolder = folder;
            names.reset();
        }
        const QString fileName = QFileInfo(path).fileName();
        const QString oldBase = fileparts::beforeFirstDot(fileName);
        const QString suffix = fileparts::afterFirstDot(fileName);
        QString b = oldBase;
        if (!options.regExp) {
            // Each pair works on the result of the one before: a to b, then b to c, turns "a" into
            // "c". An empty search text would match between all characters, so it is skipped.
            for (int k = 0; k < 3; ++k)
                if (!options.find[k].isEmpty())
                    b.replace(options.find[k], options.replace[k], cs);
        } else if (!options.find[0].isEmpty()) {
            b.replace(rx, options.replace[0]);
        }
        b = cleanName(b);
        const QString name = joinName(b, suffix);
        // An unchanged name is found on disk as the file itself, so take would turn "a.jpg" into
        // "a_1.jpg". keep records it instead, and later files of the group avoid it.
        if (b == oldBase) {
            names.keep(folder, name);
            out.append({path, name});
        } else {
            out.append({path, names.take(folder, name)});
        }
    }
    return out;
}

NamePairs toFullPaths(const NamePairs &pairs)
{
    NamePairs out;
    out.reserve(pairs.size());
    for (const NamePair &p : pairs)
        out.append({p.first, folderOf(p.first) + QLatin1Char('/') + p.second});
    return out;
}

} // namespace renamerules
