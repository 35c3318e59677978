// Batch renaming of one large folder.
//
//   bench_rename [COUNT [RUNS]]   makes COUNT files (default 10000) in a private temporary folder
//                                 and times, RUNS times each (default 7), in milliseconds:
//     preview-template   the dialog's Preview with template "$B_##" (names, numbering, list rebuilt)
//     preview-collide    the same with template "pic": every name collides, numbered pic_1 ... pic_N
//     preview-find       the dialog's Preview with find/replace "IMG" -> "pic"
//     rename             the dialog's rename pass without its closing: the renames on disk and the
//                        folder's information file; runs alternate between two name sets
//   Each line gives the median and the range.

#include "fileops/batchrename.h"
#include "fileops/renamedlg.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"
#include "widgets/filetreewidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-18s median %8.1f ms   range %8.1f .. %8.1f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
}

std::vector<double> time(int runs, const std::function<void(int)> &run)
{
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        run(r);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const int runs = argc > 2 ? QString(argv[2]).toInt() : 7;

    QTemporaryDir tmp;
    QString dir = tmp.path();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QString("IMG_%1.jpg").arg(i, 6, 10, QChar('0'));
        QFile f(dir + "/" + name);
        if (!f.open(QIODevice::WriteOnly) || f.write("x", 1) != 1)
            return 1;
        names << name;
    }
    QStringList filters{"*.jpg"};
    QList<JpgInfo> list;
    for (const QString &n : names)
        list.append(JpgInfo::newEntry(n, false));
    QString thumbs = tmp.path() + "/.thumbs";
    QSize box(100, 70);
    BrowsingContext browsing;
    browsing.setFolder(dir);
    browsing.setList(list);
    Lji_manager lji(&browsing);
    QList<JpgInfo> copy = list;
    lji.save_list_jpginfo(dir, copy, false, Lji_manager::KeepNameMarker);

    browsing.setThumbFolder(thumbs);
    browsing.setThumbBox(box);
    browsing.setNameFilters(filters);
    RenameDlg dlg(nullptr, &lji, &browsing);
    dlg.readSettings_template();
    dlg.readSettings_find_replace();
    dlg.fileTreeWidget->setItems(names);

    dlg.comboBox_template->setCurrentText("$B_##");
    report("preview-template", time(runs, [&](int) { dlg.preview_rename(); }));
    if (dlg.fileTreeWidget->topLevelItemCount() != count)
        return 2;
    dlg.comboBox_template->setCurrentText("pic");
    report("preview-collide", time(runs, [&](int) { dlg.preview_rename(); }));
    dlg.radio_findReplace->setChecked(true);
    dlg.lineEdit_find0->setText("IMG");
    dlg.lineEdit_replace0->setText("pic");
    report("preview-find", time(runs, [&](int) { dlg.preview_rename(); }));

    // Forward: IMG_n.jpg -> pic_n.jpg; backward: pic_n.jpg -> IMG_n.jpg.
    renamerules::FindReplaceOptions forward, backward;
    forward.find[0] = "IMG";
    forward.replace[0] = "pic";
    backward.find[0] = "pic";
    backward.replace[0] = "IMG";
    QStringList pathsIMG, pathsPic;
    for (const QString &n : names) {
        pathsIMG << dir + "/" + n;
        pathsPic << dir + "/" + QString(n).replace("IMG", "pic");
    }
    int failures = 0;
    report("rename", time(runs, [&](int r) {
               const bool fwd = r % 2 == 0;
               const renamerules::NamePairs pairs =
                   renamerules::findReplace(fwd ? pathsIMG : pathsPic, fwd ? forward : backward);
               QList<batchrename::Failure> failed;
               const renamerules::NamePairs done = batchrename::renameBackwards(pairs, &failed);
               batchrename::updateInfoFiles(&lji, done);
               failures += failed.size();
           }));
    return failures == 0 ? 0 : 3;
}
