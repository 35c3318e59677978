#pragma once

#include "fileops/overwritedlg.h"
#include "store/jpginfo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// The decisions of a paste before anything moves: which sources go under their own name, which
// under a new one, which are skipped, with the overwrite questions it asks on the way.
namespace pasteplan {

// Whether the folder's file system takes "a" and "A" for one name: a probe file is made and
// looked for in the other letter case.
bool ignoresCase(const QString &dir);

// The clipboard split as a paste takes it: folders come first, the first file ends them.
struct Sources
{
    QStringList dirs, files;
    // The folders that hold them, each once, in clipboard order.
    QStringList parents;
    QList<JpgInfo> dir_records, file_records;
};
Sources split(const QStringList &clipboard, const QList<JpgInfo> &records);

// The progress bar of a paste of `total` pictures: one tick every `step` pictures, up to `maximum`.
struct Progress
{
    int step, maximum;
};
Progress progressFor(int total);

// The destination's records with those of the arriving items: folders first, as the list is kept.
QList<JpgInfo> withArriving(const QList<JpgInfo> &dest, const QList<JpgInfo> &dirs,
                            const QList<JpgInfo> &files);

} // namespace pasteplan

// The items a paste has already given a name in the destination. They count as existing, so
// two sources of one name never land on each other.
struct PlannedNames
{
    struct Plan
    {
        QString name;
        QString source;
        int index;
    };
    QList<Plan> plans;
    bool ignore_case = false;

    int find(const QString &name) const;
};

// One paste's per-item decisions for the sources of one kind (folders or files), alike for both.
// The hooks add what the window also tracks.
struct PastePlan
{
    enum class Outcome { Planned, Nothing, Cancelled };

    PastePlan(const QString &dest_dir, QList<QPair<QString, QString>> &renames, QList<JpgInfo> &records);

    QString dest; // the destination folder with its trailing separator
    QList<QPair<QString, QString>> &renames;
    QList<JpgInfo> &records;
    PlannedNames planned;
    QList<int> skip;
    QStringList whole;
    bool folders = false;
    std::function<QString(const QString &, int)> numberedName;
    // Asks about a source whose name is taken by `existing`; gives an OverwriteDlg answer and, for
    // a rename, the typed name.
    std::function<int(const QString &source, const QString &existing, QString *typed)> ask;
    std::function<void(const QString &source, const QString &target)> refuse; // a folder into itself
    std::function<void(const QString &name, bool on_disk)> replacing;         // before a source replaces it
    std::function<void(const QString &)> on_planned;                          // a source will leave its place
    std::function<void(const QString &)> on_withdrawn;                        // ... and now will not
    std::function<void(const QString &)> unselect;                            // its row stays unselected

    // Plans every source in order; current_dir is the shown folder, whose rows unselect() names.
    Outcome plan(const QStringList &paths, const QString &current_dir);

    bool taken(const QString &name) const;
    QString numbered(const QString &name) const;
    void keep(int i, const QString &path);
    void rename(int i, const QString &source, const QString &new_name);
    // The later of two same-named sources wins; the earlier stays where it is, its row too.
    void withdraw(int k, const QString &current_dir);
    // Carries out the overwrite question's answer for item i; false when the paste is cancelled.
    bool answer(OverwriteDlg::Answer code, int i, const QString &path, const QString &typed, int plan,
                const QString &current_dir, bool on_disk);
};
