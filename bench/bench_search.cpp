// The search worker over a generated tree of 20,000 pictures (20 folders of 1,000 small JPEGs
// with an Exif GPS block and a caption each): a name search, a caption search and a distance
// search, each timed from start() to the first match and to the end, against `find -iname` for
// the name search. Runs are interleaved (ours, then find) on a warm cache; the median and range
// of seven runs are printed. A plain timing program: run it by hand.
//
// With --dialog DIR N RUNS it times the search dialog instead: an orientation search
// ("Landscape", every picture matches) over N pictures in folders of 1,000 under DIR (made when
// missing, kept for the next run), from the Search button's click to the worker's end and to the
// final result title, and counts the title changes. Several such processes of two builds can thus
// be interleaved over one tree.
#include "metadata/searchdialog.h"
#include "metadata/searchthread.h"
#include "store/browsingcontext.h"
#include "store/lji_manager.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 20 folders of 1,000 make the 20,000 pictures. An odd number of runs gives the median a true
// middle value.
const int kFolders = 20;
const int kPerFolder = 1000;
const int kRuns = 7;

// Low byte first, as the "II" byte order of the block requires: 0x8825 becomes 25 88. The bytes
// are built by shifting, so the result does not depend on the machine's own order.
QByteArray u16(quint16 v)
{
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}
QByteArray u32(quint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

// A little-endian Exif block holding only a GPS directory (N 40 44 59.99, W 73 58 48).
QByteArray gpsJpeg()
{
    // The TIFF header: byte order, the fixed number 42, and the offset of the first directory.
    // This and all later offsets count from the first "I", not from the start of the JPEG.
    QByteArray tiff = "II" + u16(42) + u32(8);
    // IFD0: one entry, the GPS pointer.
    const quint32 gpsAt = 8 + 2 + 12 + 4;
    // One directory entry of 12 bytes: tag 0x8825, type 4 (a 32-bit number), count 1 and the value
    // gpsAt = 26. The closing zero says that no further directory follows.
    tiff += u16(1) + u16(0x8825) + u16(4) + u32(1) + u32(gpsAt) + u32(0);
    // Values too long for an entry start right after the GPS directory: 26 + 2 + 48 + 4 = 80.
    // Adding an entry moves this by 12, so the factor 4 and the count written below must change
    // with it.
    const quint32 dataAt = gpsAt + 2 + 4 * 12 + 4;
    tiff += u16(4);
    // "N" and its closing zero fit into the entry's four value bytes, so they stand there
    // directly, padded to four. The explicit length keeps the zero bytes, at which a plain literal
    // would end.
    tiff += u16(1) + u16(2) + u32(2) + QByteArray("N\0\0\0", 4);
    // Three fractions of 8 bytes each do not fit into the entry, so it holds their offset:
    // latitude at 80, longitude 24 bytes later at 104.
    tiff += u16(2) + u16(5) + u32(3) + u32(dataAt);
    tiff += u16(3) + u16(2) + u32(2) + QByteArray("W\0\0\0", 4);
    tiff += u16(4) + u16(5) + u32(3) + u32(dataAt + 24);
    tiff += u32(0);
    // Numerator and denominator in turn, for degrees, minutes and seconds: 5999/100 is 59.99
    // seconds and 4800/100 is 48.
    for (quint32 v : {40u, 1u, 44u, 1u, 5999u, 100u, 73u, 1u, 58u, 1u, 4800u, 100u})
        tiff += u32(v);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage(16, 12, QImage::Format_RGB32).save(&buffer, "JPG", 80);
    // A JPEG segment's length counts its own two bytes but not the marker, and is written high
    // byte first, unlike the TIFF data. Here it is 6 + 128 + 2 = 136, so the bytes are 00 88.
    const int length = payload.size() + 2;
    QByteArray app1 = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    // The Exif segment goes directly behind the two-byte start marker, ahead of the segments Qt
    // wrote.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Sorts its own copy, so callers keep the order of their runs. Seven values give index 3, the
// fourth smallest; an even count gives the upper of the two middle ones. The list must not be
// empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char *what, const std::vector<double> &v, const char *unit)
{
    std::printf("%-32s median %9.2f %s  range %9.2f .. %9.2f\n", what, median(v), unit,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

// first_ms stays at -1 when a search reports no match, which keeps that apart from a very fast
// first match.
struct Timing
{
    double first_ms = -1;
    double total_ms = 0;
    int matches = 0;
};

// Runs one search on a new SearchThread and waits for it. Criteria, scan settings, result list and
// mutex are all in place before start(), because the worker uses them from then on; the wait keeps
// the local list and mutex alive until it has ended.
Timing runSearch(const QString &root, const std::function<void(SearchCriteria &)> &setup)
{
    SearchThread thread;
    thread.criteria.start_dir = root;
    thread.criteria.recursive = true;
    setup(thread.criteria);
    thread.set_scan({QStringLiteral("*.jpg")}, QStringLiteral(".showInfo.lji"));
    SearchResultList results;
    QMutex mutex;
    thread.searchResult_list = &results;
    thread.searchResult_mutex = &mutex;
    Timing t;
    QElapsedTimer clock;
    // The direct connection runs the lambda in the worker at the moment of the signal. A queued
    // one would never run in time, since this thread sits in wait() and handles no events.
    QObject::connect(
        &thread, &SearchThread::update_searchResult_signal, &thread,
        [&] {
            if (t.first_ms < 0)
                t.first_ms = clock.nsecsElapsed() / 1e6;
        },
        Qt::DirectConnection);
    clock.start();
    thread.start();
    thread.wait();
    t.total_ms = clock.nsecsElapsed() / 1e6;
    // No lock is needed here: the worker has ended.
    t.matches = results.size();
    return t;
}

double runFind(const QString &root, const QString &pattern)
{
    QElapsedTimer clock;
    clock.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {root, QStringLiteral("-iname"), pattern});
    find.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

// Folders of 1,000 pictures each under root, made once.
bool makeTree(const QString &root, int pictures)
{
    // The marker file is created last, so a tree whose making was interrupted has none and is
    // written again.
    if (QFileInfo::exists(root + QStringLiteral("/complete")))
        return true;
    const QByteArray picture = gpsJpeg();
    for (int i = 0; i < pictures; ++i) {
        // Picture 12345 goes to folder012 as img_012345.jpg; the folder is made when its first
        // picture, number 12000, comes up.
        const QString dir = root + QStringLiteral("/folder%1").arg(i / 1000, 3, 10, QLatin1Char('0'));
        if (i % 1000 == 0)
            QDir().mkpath(dir);
        QFile file(dir + QStringLiteral("/img_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
            return false;
    }
    QFile done(root + QStringLiteral("/complete"));
    return done.open(QIODevice::WriteOnly);
}

int runDialog(const QString &root, int pictures, int runs)
{
    if (!makeTree(root, pictures))
        return 1;
    QTemporaryDir data;
    QStringList filters{QStringLiteral("*.jpg")};
    QString lji = QStringLiteral(".showInfo.lji");
    BrowsingContext browsing;
    browsing.setFolder(root);
    browsing.setNameFilters(filters);
    Lji_manager store(&browsing);
    store.set_lji_file_name(lji);
    // A reference into the browsing context: assigning the scan result to it below fills the list
    // the dialog works with, not a copy.
    QList<JpgInfo> &list = *browsing.records();
    QString last;
    QSize thumbBox(100, 70);
    QHash<int, QString> categories;
    QString dataDir = data.path();
    QString thumbs = data.path() + QStringLiteral("/thumbs");
    QDir().mkpath(thumbs);
    browsing.setNameFilters(filters);
    browsing.setThumbFolder(thumbs);
    browsing.setThumbBox(thumbBox);
    SearchDialog dialog(nullptr, &browsing, &store, dataDir);
    // The dialog may call this at any time in its life, so last is declared before it and outlives
    // it.
    dialog.last_selected_fn = [&last] { return last; };
    list = store.scan_list_jpginfo(root, last, false);
    dialog.prepare(root);
    dialog.recursiveCheckBox->setChecked(true);
    dialog.hGroupBox_orientation->setChecked(true);
    dialog.comboBox_orientation->setCurrentIndex(1);
    dialog.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    double titleMs = 0;
    int titles = 0;
    // Each title change overwrites the time, so after a run the last one is left, which is the
    // final title.
    QObject::connect(&dialog, &QWidget::windowTitleChanged, [&] {
        titleMs = clock.nsecsElapsed() / 1e6;
        ++titles;
    });
    std::printf("tree: %d pictures under %s\n", pictures, qPrintable(root));
    for (int run = 0; run < runs; ++run) {
        titles = 0;
        double workerMs = -1;
        clock.start();
        dialog.search_pushButton->click();
        // The worker thread exists only after the click, so the connection is made here. Being
        // direct, it takes the time as the thread finishes, not when the window's thread gets
        // round to it. With no thread in the list, -1 is printed.
        if (!dialog.searchThread_list.isEmpty())
            QObject::connect(
                dialog.searchThread_list.first(), &QThread::finished, &dialog,
                [&] { workerMs = clock.nsecsElapsed() / 1e6; }, Qt::DirectConnection);
        // Sleeps until events arrive and handles them, so the waiting itself takes no processor
        // time from the worker.
        while (dialog.is_searching())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double endMs = clock.nsecsElapsed() / 1e6;
        std::printf("dialog run: worker %.1f ms, final title %.1f ms, end %.1f ms, title changes %d, "
                    "matches %d, title \"%s\"\n",
                    workerMs, titleMs, endMs, titles, dialog.searchResult_list.size(),
                    qPrintable(dialog.windowTitle()));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform chosen by the caller is kept, so the dialog can also be timed on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args.at(1) == QLatin1String("--dialog"))
        return runDialog(args.at(2), args.at(3).toInt(), args.at(4).toInt());
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/tree");
    const QByteArray picture = gpsJpeg();
    QStringList filters{QStringLiteral("*.jpg")};
    QString lji = QStringLiteral(".showInfo.lji");
    BrowsingContext browsing;
    browsing.setNameFilters(filters);
    Lji_manager store(&browsing);
    store.set_lji_file_name(lji);
    for (int f = 0; f < kFolders; ++f) {
        const QString dir = root + QStringLiteral("/folder%1").arg(f, 2, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        for (int i = 0; i < kPerFolder; ++i) {
            // Numbers run on across folders: picture 7 of folder 3 is folder03/img_03007.jpg, so
            // no file name occurs twice in the tree.
            QFile file(dir + QStringLiteral("/img_%1.jpg").arg(f * kPerFolder + i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
                return 1;
        }
        QString last;
        QList<JpgInfo> list = store.scan_list_jpginfo(dir, last, false);
        int n = 0;
        for (JpgInfo &r : list) {
            Tiption t;
            // Numbering starts again in each folder, giving "caption 0" to "caption 999" in the
            // order of the records. The save after the loop puts them on disk, where the caption
            // search can find them.
            t.caption = QStringLiteral("caption %1").arg(n++);
            r.list_tiption.append(t);
        }
        store.save_list_jpginfo(dir, list, false, QString());
    }
    const int files = kFolders * kPerFolder;
    std::printf("tree: %d pictures in %d folders\n", files, kFolders);

    // Among the numbers 00000 to 19999, 6,878 contain a 7, so this search has many matches to
    // deliver, not just files to pass over.
    auto byName = [](SearchCriteria &c) {
        c.pattern_on = true;
        c.pattern = QStringLiteral("7");
        c.filename = true;
        c.caption = false;
    };
    auto byCaption = [](SearchCriteria &c) {
        c.pattern_on = true;
        // In each folder 111 captions contain this text: 7, 70 to 79 and 700 to 799, which makes
        // 2,220 in the tree.
        c.pattern = QStringLiteral("caption 7");
        c.filename = false;
        c.caption = true;
    };
    auto byDistance = [](SearchCriteria &c) {
        c.gps_on = true;
        // About 2.5 m from the position written by gpsJpeg(), which is 40.749997, -73.98 in
        // decimal degrees; west is negative. All pictures share that position.
        c.gps_position = QStringLiteral("40.74997906,-73.98001693");
        c.gps_distance = 20;
    };

    // Warm the cache once.
    runSearch(root, byName);
    runFind(root, QStringLiteral("*7*"));

    std::vector<double> nameMs, nameFirst, findMs, ratio, capMs, capFirst, gpsMs, gpsFirst;
    int nameMatches = 0, capMatches = 0, gpsMatches = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Timing n = runSearch(root, byName);
        const double f = runFind(root, QStringLiteral("*7*"));
        const Timing c = runSearch(root, byCaption);
        const Timing g = runSearch(root, byDistance);
        nameMs.push_back(n.total_ms);
        nameFirst.push_back(n.first_ms);
        findMs.push_back(f);
        // Divided within one round, so a moment of load tends to touch both sides. Above 1 means
        // that the search took longer than find.
        ratio.push_back(n.total_ms / f);
        capMs.push_back(c.total_ms);
        capFirst.push_back(c.first_ms);
        gpsMs.push_back(g.total_ms);
        gpsFirst.push_back(g.first_ms);
        nameMatches = n.matches;
        capMatches = c.matches;
        gpsMatches = g.matches;
    }
    std::printf("matches: name %d, caption %d, distance %d\n", nameMatches, capMatches, gpsMatches);
    report("name search, whole walk", nameMs, "ms");
    report("name search, first match", nameFirst, "ms");
    report("find -iname, whole walk", findMs, "ms");
    report("name search / find", ratio, "x ");
    report("caption search, whole walk", capMs, "ms");
    report("caption search, first match", capFirst, "ms");
    report("distance search, whole walk", gpsMs, "ms");
    report("distance search, first match", gpsFirst, "ms");
    // Milliseconds to files per second: 20,000 files at a median of 50 ms give 400,000.
    std::printf("files per second (median): name %.0f, caption %.0f, distance %.0f\n",
                files / median(nameMs) * 1000, files / median(capMs) * 1000, files / median(gpsMs) * 1000);
    return 0;
}
