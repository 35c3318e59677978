// Feeds arbitrary bytes to the information-file reader. Whatever it reads must write and read
// back to the same bytes, and the lookups must work on it.
// A caption's font is Qt's to read: two names, each costing an allocation of up to its stated
// length even where the data ends sooner, and fixed fields. Here its bytes are stepped over
// exactly as Qt's reader takes them, leaving a plain font, so that the time goes to our reader.
#include "store/folderlist.h"
#include "store/ljifile.h"

#include <QBuffer>
#include <QDataStream>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Fontconfig keeps its caches until exit; that is not a leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// Steps over a string as QDataStream reads one: a length, then that many bytes unless it is
// 0xffffffff (null) or odd (corrupt, nothing more taken).
void skipString(QDataStream &in)
{
    quint32 bytes = 0;
    in >> bytes;
    if (bytes == 0xffffffffu || bytes == 0)
        return;
    if (bytes & 1) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    while (bytes > 0) {
        const int step = int(qMin<quint32>(bytes, 1u << 30));
        if (in.skipRawData(step) != step)
            return; // skipRawData marked the stream as read past its end
        bytes -= quint32(step);
    }
}

// A font at the information file's stream version: family, style name, then sizes, hints,
// weight, flags, stretch, spacings, hinting and capitalisation in 31 bytes.
constexpr int FontTailBytes = 31;

void plainFont(QDataStream &in, QFont &font)
{
    skipString(in);
    skipString(in);
    in.skipRawData(FontTailBytes);
    font = QFont();
}

// The plain reader must leave every stream where Qt's does, in the same state, or the records
// after a caption would be read from elsewhere than in the program.
bool plainFontMatchesQt()
{
    QList<QByteArray> samples;
    QFont bold(QStringLiteral("Sans"), 17);
    bold.setBold(true);
    bold.setStyleName(QStringLiteral("Bold"));
    bold.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    for (const QFont &f : {QFont(), bold}) {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out.setVersion(ljifile::StreamVersion);
        out << f;
        for (int n = 0; n <= b.size(); ++n)
            samples << b.left(n);
    }
    samples << QByteArray("\0\0\0\3abcdefgh", 12) + QByteArray(40, 'x');        // odd family length
    samples << QByteArray("\xff\xff\xff\xff\0\0\0\0", 8) + QByteArray(40, 'x'); // null, empty
    samples << QByteArray("\x7f\xff\xff\xfe", 4) + QByteArray(40, 'x');         // longer than the data
    for (const QByteArray &sample : qAsConst(samples)) {
        const QByteArray bytes = sample + "end";
        QBuffer a, b;
        a.setData(bytes);
        b.setData(bytes);
        a.open(QIODevice::ReadOnly);
        b.open(QIODevice::ReadOnly);
        QDataStream qt(&a), plain(&b);
        qt.setVersion(ljifile::StreamVersion);
        plain.setVersion(ljifile::StreamVersion);
        QFont f1, f2;
        qt >> f1;
        plainFont(plain, f2);
        if (a.pos() != b.pos() || qt.status() != plain.status())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_lji";
    static char *argv[] = {name, nullptr};
    // Kept alive to the end: tearing down the offscreen platform at exit leaks in Qt itself.
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
    if (!plainFontMatchesQt()) {
        std::fprintf(stderr, "fuzz_lji: the plain font reader no longer steps as Qt's does\n");
        std::abort();
    }
    Tiption::fontReader = plainFont;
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
