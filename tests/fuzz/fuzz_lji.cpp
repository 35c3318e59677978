// Feeds arbitrary bytes to the information-file reader. Whatever it reads must write and read
// back to the same bytes, and the lookups must work on it.
#include "store/folderlist.h"
#include "store/ljifile.h"

#include <QDataStream>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

// Fontconfig keeps its caches until exit; that is not a leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_lji";
    static char *argv[] = {name, nullptr};
    // Kept alive to the end: tearing down the offscreen platform at exit leaks in Qt itself.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QList<JpgInfo> list;
    QString name;
    {
        QDataStream in(bytes);
        in.setVersion(ljifile::StreamVersion);
        ljifile::read(in, &list, &name);
    }
    if (name.isNull())
        std::abort();

    const QByteArray again = ljifile::serialize(list, name);
    QList<JpgInfo> list2;
    QString name2;
    {
        QDataStream in(again);
        in.setVersion(ljifile::StreamVersion);
        ljifile::read(in, &list2, &name2);
    }
    if (list2.size() != list.size() || ljifile::serialize(list2, name2) != again)
        std::abort();

    folderlist::sortList(list2);
    for (int i = 0; i < list2.size() && i < 64; ++i) {
        const int found = folderlist::findFolderThenFile(list2, list2.at(i).filename);
        if (found < 0 || list2.at(found).filename != list2.at(i).filename)
            std::abort();
        for (const Tiption &t : list2.at(i).list_tiption)
            (void)t.color.name();
    }
    return 0;
}
