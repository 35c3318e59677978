#include "windowfixture.h"
#include "testsupport.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

const QString Id = QStringLiteral("org.turvanelo.Vemlarix");

struct Run
{
    int code = -1;
    QString output; // standard output and error together
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run result;
    if (!p.waitForStarted(30000)) {
        result.output = program + QStringLiteral(": ") + p.errorString();
        return result;
    }
    p.waitForFinished(240000);
    result.output = QString::fromUtf8(p.readAll());
    if (p.exitStatus() == QProcess::NormalExit)
        result.code = p.exitCode();
    return result;
}

// The value of a key of the entry's main group, as written (lists keep their separators).
QString entryValue(const QString &entry, const QString &key)
{
    QFile f(entry);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inMain = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.startsWith('['))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

// The installed desktop entry, icons, picture types and software-centre data: what a file
// manager, a menu and a software centre read, checked with the desktop's own validators.
class TestDesktopEntry : public QObject
{
    Q_OBJECT

    // A space in the prefix: the entry must quote the program's path.
    QTemporaryDir prefix{QDir::tempPath() + QStringLiteral("/vemlarix prefix-XXXXXX")};

    QString share(const QString &path) const { return prefix.filePath(QStringLiteral("share/") + path); }
    QString entry() const { return share(QStringLiteral("applications/") + Id + QStringLiteral(".desktop")); }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        // Everything is in the default component; naming it keeps the build's own
        // install_manifest.txt (the list of a real install, for removing it) as it was.
        const Run install = run(QStringLiteral(VEMLARIX_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(VEMLARIX_BUILD_DIR),
                                 QStringLiteral("--component"), QStringLiteral("Unspecified"),
                                 QStringLiteral("--prefix"), prefix.path()});
        QVERIFY2(install.code == 0, qPrintable(install.output));
        // The picture types we add are read as a file manager reads them, with the system's own.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(prefix.filePath(QStringLiteral("share"))) + ":/usr/local/share:/usr/share");
    }

    void entryPassesTheValidator()
    {
        const Run check = run(QStringLiteral("desktop-file-validate"), {entry()});
        QVERIFY2(check.code == 0, qPrintable(check.output + "\n(scripts/install-deps.sh installs desktop-file-utils)"));
        QVERIFY2(check.output.trimmed().isEmpty(), qPrintable(check.output));
    }

    void metadataPassesTheValidator()
    {
        const QString metainfo = share(QStringLiteral("metainfo/") + Id + QStringLiteral(".metainfo.xml"));
        QVERIFY(QFileInfo(metainfo).isFile());
        const Run check = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        QVERIFY2(check.code == 0, qPrintable(check.output + "\n(scripts/install-deps.sh installs appstream)"));
    }

    // The release named in the metadata is the version the installed program reports.
    void metadataReleaseIsTheProgramsVersion()
    {
        QFile f(share(QStringLiteral("metainfo/") + Id + QStringLiteral(".metainfo.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList releases;
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("release"))
                releases << xml.attributes().value(QStringLiteral("version")).toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(!releases.isEmpty());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        const Run version = run(prefix.filePath(QStringLiteral("bin/vemlarix")), {QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QCOMPARE(version.output.trimmed(), QStringLiteral("Vemlarix ") + releases.first());
    }

    // A file manager starts the installed program with the chosen files; the icon is found by the
    // entry's name in the hicolor theme at every size.
    void entryStartsTheInstalledProgramWithItsIcon()
    {
        const QString program = prefix.filePath(QStringLiteral("bin/vemlarix"));
        QCOMPARE(entryValue(entry(), QStringLiteral("Exec")), '"' + program + QStringLiteral("\" %F"));
        QVERIFY(QFileInfo(program).isExecutable());
        QCOMPARE(entryValue(entry(), QStringLiteral("Icon")), Id);
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const QString png = share(QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size) + Id + QStringLiteral(".png"));
            QImageReader reader(png);
            QCOMPARE(reader.format(), QByteArray("png"));
            QCOMPARE(reader.size(), QSize(size, size));
        }
        QSvgRenderer svg(share(QStringLiteral("icons/hicolor/scalable/apps/") + Id + QStringLiteral(".svg")));
        QVERIFY(svg.isValid());
        // One drawing: the window shows the icon the desktop does.
        QFile installed(share(QStringLiteral("icons/hicolor/scalable/apps/") + Id + QStringLiteral(".svg")));
        QFile embedded(QStringLiteral(":/icons/vemlarix.svg"));
        QVERIFY(installed.open(QIODevice::ReadOnly) && embedded.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), embedded.readAll());
    }

    // Every type the entry lists is one the desktop knows, and every suffix of the folder name
    // filter has a type the entry lists, so that "Open With" offers the program for each.
    void everyFolderSuffixHasAnEntryType()
    {
        const QStringList listed = entryValue(entry(), QStringLiteral("MimeType")).split(';', Qt::SkipEmptyParts);
        QVERIFY(!listed.isEmpty());
        QMimeDatabase db;
        for (const QString &name : listed)
            QVERIFY2(db.mimeTypeForName(name).isValid(), qPrintable(name));

        qApp->setQuitOnLastWindowClosed(false);
        auto w = windowtest::startCleanWindow();
        QVERIFY(windowfixture::nameFilters(w).size() > 20);
        QStringList uncovered;
        for (const QString &filter : qAsConst(windowfixture::nameFilters(w))) {
            QVERIFY2(filter.startsWith(QLatin1String("*.")), qPrintable(filter));
            bool covered = false;
            for (const QMimeType &type : db.mimeTypesForFileName(QStringLiteral("x") + filter.mid(1))) {
                QStringList names = type.aliases();
                names << type.name();
                for (const QString &name : qAsConst(names))
                    covered = covered || listed.contains(name);
            }
            if (!covered)
                uncovered << filter;
        }
        QVERIFY2(uncovered.isEmpty(), qPrintable(uncovered.join(' ')));
    }
};

VEMLARIX_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
