#include "fileops/batchrename.h"

#include "platform/files.h"
#include "platform/logging.h"
#include "store/folderlist.h"
#include "store/lji_manager.h"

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
    return !renamerules::baseName(newName).isEmpty() || renamerules::baseName(oldName).isEmpty();
}

NamePairs renameBackwards(const NamePairs &pairs, QList<Failure> *failed)
{
    QVector<bool> done(pairs.size(), false);
    for (int i = pairs.size() - 1; i >= 0; --i) {
        const NamePair &p = pairs.at(i);
        const QString to = renamerules::folderOf(p.first) + QLatin1Char('/') + p.second;
        QString error;
        if (!isAllowedRename(QFileInfo(p.first).fileName(), p.second)) {
            error =
                QCoreApplication::translate("RenameDlg", "\"%1\" cannot be used as a name.").arg(p.second);
        } else if (platform::renameNoReplace(p.first, to, &error)) {
            done[i] = true;
            continue;
        }
        qCDebug(lcFileops) << "batch rename failed" << p.first << to << error;
        if (failed)
            failed->prepend({p.first, to, error});
    }
    NamePairs renamed;
    for (int i = 0; i < pairs.size(); ++i)
        if (done.at(i))
            renamed.append(pairs.at(i));
    return renamed;
}

namespace {

void renameInList(QList<JpgInfo> &list, const QStringList &oldNames, const QStringList &newNames)
{
    QHash<QString, int> index;
    index.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        index.insert(list.at(i).filename, i);
    bool changed = false;
    // In pass order, so that a name freed by one rename and given by a later one is found again.
    for (int k = 0; k < oldNames.size(); ++k) {
        const auto it = index.find(oldNames.at(k));
        if (it == index.end())
            continue;
        const int i = it.value();
        index.erase(it);
        list[i].filename = newNames.at(k);
        index.insert(newNames.at(k), i);
        changed = true;
    }
    if (changed)
        folderlist::sortList(list);
}

} // namespace

void updateInfoFiles(Lji_manager *lji, const NamePairs &renamed)
{
    if (!lji)
        return;
    int i = 0;
    while (i < renamed.size()) {
        const QString folder = renamerules::folderOf(renamed.at(i).first);
        QStringList oldNames, newNames;
        for (; i < renamed.size() && renamerules::folderOf(renamed.at(i).first) == folder; ++i) {
            oldNames.append(QFileInfo(renamed.at(i).first).fileName());
            newNames.append(renamed.at(i).second);
        }
        QList<JpgInfo> list = lji->load_list_jpginfo(folder);
        renameInList(list, oldNames, newNames);
        lji->save_list_jpginfo(folder, list, false, Lji_manager::KeepNameMarker);
    }
}

} // namespace batchrename
