#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// How batch renaming computes new names: template expansion with a running number, or
// find/replace on the base name, and the renumbering that keeps every new name free. Nothing here
// writes to the disk; it only asks whether a path is taken.
namespace renamerules {

using NamePair = std::pair<QString, QString>;
using NamePairs = QList<NamePair>;

struct TemplateOptions
{
    QString text;
    int start = 1;
    int step = 1;
    int caseName = 0; // 0 no change, 1 upper case, 2 lower case
    int caseExt = 0;
};

struct FindReplaceOptions
{
    bool regExp = false; // false: plain keywords
    bool caseSensitive = false;
    QString find[3];
    QString replace[3];
};

// True when a path names an entry of any kind (a dangling link counts).
using ExistsFn = std::function<bool(const QString &path)>;
bool existsOnDisk(const QString &path);

// Each backslash, then each of / : * ? " < > | becomes "_".
QString cleanName(const QString &text);
// base "." suffix, without a dot when the suffix is empty.
QString joinName(const QString &base, const QString &suffix);
// A name a rename may give: not empty, ".", "..", and without "/" or NUL.
bool isAcceptableName(const QString &name);
QString folderOf(const QString &path);
// The last part of a path: the file's or folder's own name.
QString nameOf(const QString &path);

// The names given out in one folder group, with what renumbering needs to stay linear.
class FreeNames
{
public:
    explicit FreeNames(ExistsFn exists = existsOnDisk) : exists(std::move(exists)) {}
    void reset();
    // `name` when it is free in `folder`, else the first free numbered form of it; either way
    // the result counts as given out afterwards.
    QString take(const QString &folder, const QString &name);
    // Marks a name as given out without checking it.
    void keep(const QString &folder, const QString &name);

private:
    bool taken(const QString &path) const;
    ExistsFn exists;
    QSet<QString> given; // case-folded full paths
    // First number worth trying per numbered form: every lower one was found taken, and a taken
    // name never becomes free within one pass.
    QHash<QString, int> nextNumber;
};

// Template text expanded per file, "#" signs still in it.
NamePairs expandTemplate(const QStringList &paths, const TemplateOptions &options);
// The running number put in and collisions renumbered.
NamePairs numberNames(const NamePairs &expanded, const TemplateOptions &options,
                      const ExistsFn &exists = existsOnDisk);
NamePairs findReplace(const QStringList &paths, const FindReplaceOptions &options,
                      const ExistsFn &exists = existsOnDisk);
// (old path, new name) to (old path, new full path).
NamePairs toFullPaths(const NamePairs &pairs);

} // namespace renamerules
