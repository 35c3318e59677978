/*
 * Carries out a list of renames on disk and keeps the folders' information files in step with
 * them. renameWithRecords drives the pass: it groups the pairs by folder, has the Lji_manager plan
 * each folder, and sends only the pairs of planned folders to renameBackwards. What comes back as
 * renamed goes on to updateInfoFiles. The plans must stand before the first file is renamed.
 */
#include "fileops/batchrename.h"

#include "platform/failurebox.h"
#include "platform/fileparts.h"
#include "platform/files.h"
#include "platform/logging.h"
#include "store/folderlist.h"
#include "store/lji_manager.h"
#include "store/renamejournal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QVector>

namespace batchrename {

using renamerules::NamePair;
using renamerules::NamePairs;

bool isAllowedRename(const QString &oldName, const QString &newName)
{
    if (!renamerules::isAcceptableName(newName))
        return false;
    // A name that had no base may stay without one: ".a" to ".b" passes here, while "x.jpg" to
    // ".jpg" is refused.
    return !fileparts::beforeFirstDot(newName).isEmpty() || fileparts::beforeFirstDot(oldName).isEmpty();
}

NamePairs renameBackwards(const NamePairs &pairs, QList<Failure> *failed)
{
    QVector<bool> done(pairs.size(), false);
    // Going backwards frees the names in a chain: with a to b and then b to c, b moves to c first
    // and a finds b free. Forwards, the first rename would meet the existing b and fail.
    for (int i = pairs.size() - 1; i >= 0; --i) {
        const NamePair &p = pairs.at(i);
        const QString to = renamerules::folderOf(p.first) + QLatin1Char('/') + p.second;
        QString error;
        if (!isAllowedRename(QFileInfo(p.first).fileName(), p.second)) {
            error =
                QCoreApplication::translate("RenameDlg", "\"%1\" cannot be used as a name.").arg(p.second);
        } else if (platform::renameNoReplace(p.first, to, &error)) {
            done[i] = true;
            renamejournal::stepTaken();
            continue;
        }
        qCDebug(lcFileops) << "batch rename failed" << p.first << to << error;
        // The loop meets the last pair first, so prepending leaves the failures in the order of
        // the pairs.
        if (failed)
            failed->prepend({p.first, to, error});
    }
    NamePairs renamed;
    for (int i = 0; i < pairs.size(); ++i)
        if (done.at(i))
            renamed.append(pairs.at(i));
    return renamed;
}

void updateInfoFiles(Lji_manager *lji, const NamePairs &renamed)
{
    if (!lji)
        return;
    int i = 0;
    while (i < renamed.size()) {
        const QString folder = renamerules::folderOf(renamed.at(i).first);
        QStringList oldNames, newNames;
        // Takes the run of neighbouring pairs that share a folder and moves i past it. A folder
        // that comes up again after another one is loaded and saved a second time.
        for (; i < renamed.size() && renamerules::folderOf(renamed.at(i).first) == folder; ++i) {
            oldNames.append(QFileInfo(renamed.at(i).first).fileName());
            newNames.append(renamed.at(i).second);
        }
        // A folder read from its file has its planned renames carried out already; renaming them
        // again finds no old name.
        QList<JpgInfo> list = lji->load_list_jpginfo(folder);
        folderlist::renameEntries(list, oldNames, newNames);
        lji->save_list_jpginfo(folder, list, false, Lji_manager::KeepNameMarker);
    }
}

NamePairs renameWithRecords(Lji_manager *lji, const NamePairs &pairs, QList<Failure> *failed)
{
    if (!lji)
        return renameBackwards(pairs, failed);
    // Each folder's renames are planned beside its information file before the first of them.
    QStringList folders;
    QHash<QString, QPair<QStringList, QStringList>> planned;
    // Walks the pairs in the order renameBackwards will take them, so a plan lists its renames as
    // they will happen; prepending keeps the folders themselves in forward order.
    for (int i = pairs.size() - 1; i >= 0; --i) {
        const QString folder = renamerules::folderOf(pairs.at(i).first);
        if (!planned.contains(folder))
            folders.prepend(folder);
        auto &names = planned[folder];
        names.first.append(QFileInfo(pairs.at(i).first).fileName());
        names.second.append(pairs.at(i).second);
    }
    QHash<QString, QString> unplanned;
    for (const QString &folder : qAsConst(folders)) {
        QString reason;
        if (!lji->plan_renames(folder, planned.value(folder).first, planned.value(folder).second, &reason))
            unplanned.insert(folder, reason);
    }
    NamePairs runnable;
    QList<Failure> refused;
    for (const NamePair &p : pairs) {
        const auto it = unplanned.constFind(renamerules::folderOf(p.first));
        if (it == unplanned.constEnd()) {
            runnable.append(p);
            continue;
        }
        const QString why = QCoreApplication::translate(
            "RenameDlg", "The information file of this folder cannot keep the renames.");
        refused.append({p.first, renamerules::folderOf(p.first) + QLatin1Char('/') + p.second,
                        platform::withReason(why, it.value())});
    }
    const NamePairs renamed = renameBackwards(runnable, failed);
    if (failed)
        *failed = refused + *failed;
    updateInfoFiles(lji, renamed);
    // A folder none of whose files was renamed keeps its information file as it was.
    for (const QString &folder : qAsConst(folders)) {
        bool any = false;
        for (const NamePair &p : renamed)
            any = any || renamerules::folderOf(p.first) == folder;
        // A folder in unplanned has no accepted plan to drop, and one with even a single renamed
        // file has been through updateInfoFiles.
        if (!any && !unplanned.contains(folder))
            lji->drop_renames(folder);
    }
    return renamed;
}

} // namespace batchrename
