#pragma once

// What a kill in the middle of a rename leaves, and what the next start of the program makes of it.

#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "store/renamejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <unistd.h>

namespace testsupport {

// Keeps, at every moment of a rename between two changes on disk, what a kill there would leave:
// each file of the folder hard-linked into a folder of its own (same inodes, so a file renamed
// later keeps its name there, and a replaced information file keeps its old content). `also`
// runs after each keep.
class KillPoints
{
public:
    KillPoints(const QString &watched, const QString &into, std::function<void()> also = nullptr)
        : folders{watched}, base(into), after(std::move(also))
    {
        renamejournal::onStep = [this] { keep(); };
    }
    // Several folders at once (a move between them): each kept under its own name in the
    // moment's folder.
    KillPoints(const QStringList &watched, const QString &into) : folders(watched), base(into), named(true)
    {
        renamejournal::onStep = [this] { keep(); };
    }
    ~KillPoints() { renamejournal::onStep = nullptr; }
    KillPoints(const KillPoints &) = delete;
    KillPoints &operator=(const KillPoints &) = delete;

    QStringList kept;

private:
    void keep()
    {
        const QString at = base + QStringLiteral("/kill%1").arg(kept.size());
        for (const QString &folder : qAsConst(folders)) {
            const QString to = named ? at + QLatin1Char('/') + QFileInfo(folder).fileName() : at;
            QVERIFY(QDir().mkpath(to));
            const QStringList names =
                QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
            for (const QString &n : names)
                QVERIFY(::link(QFile::encodeName(folder + QLatin1Char('/') + n).constData(),
                               QFile::encodeName(to + QLatin1Char('/') + n).constData()) == 0);
        }
        kept.append(at);
        if (after)
            after();
    }

    QStringList folders;
    QString base;
    std::function<void()> after;
    bool named = false;
};

// The folder's records as a fresh start of the program loads the folder (a saving scan).
inline QList<JpgInfo> recordsAfterRestart(const QString &dir, const QStringList &filters)
{
    BrowsingContext browsing;
    browsing.setNameFilters(filters);
    Lji_manager lji(&browsing);
    QString last;
    return lji.scan_list_jpginfo(dir, last, true);
}

} // namespace testsupport
