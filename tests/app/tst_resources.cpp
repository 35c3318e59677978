// Every resource the program names in its sources is embedded: a missing one shows as a blank
// button or menu icon. The sources are read at test time, so a new name is checked at once.

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Resource names in one source text: whole ":/…" literals, and the icons named through
// AppIcons (":/icons/<name>.svg", or ":/icons/<name>" for a name with its suffix).
QStringList namesIn(const QString &text)
{
    QStringList names;
    static const QRegularExpression literal(QStringLiteral("\"(:/[A-Za-z0-9_./-]+)\""));
    for (auto it = literal.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    static const QRegularExpression own(
        QStringLiteral("AppIcons::(?:own\\(|themed\\(\"[^\"]*\",\\s*)\"([A-Za-z0-9_.-]+)\""));
    for (auto it = own.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        names << QStringLiteral(":/icons/") + name +
                     (name.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".svg"));
    }
    return names;
}

// A name ending in "_" is the start of names that the code completes (":/translations/lang_").
bool embedded(const QString &name)
{
    if (QFileInfo::exists(name))
        return true;
    if (!name.endsWith(QLatin1Char('_')))
        return false;
    const QFileInfo start(name);
    return !QDir(start.path()).entryList({start.fileName() + QLatin1Char('*')}).isEmpty();
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void namedResourcesExist()
    {
        const QDir top(QStringLiteral(VEMLARIX_SOURCE_DIR));
        QStringList missing;
        int seen = 0;
        for (const QString &folder : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder.startsWith('.') ||
                folder.startsWith(QLatin1String("build")))
                continue;
            QDirIterator it(top.filePath(folder), {"*.cpp", "*.h", "*.ui"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile source(it.next());
                QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
                for (const QString &name : namesIn(QString::fromUtf8(source.readAll()))) {
                    ++seen;
                    if (!embedded(name))
                        missing << name + QStringLiteral(" (") + top.relativeFilePath(source.fileName()) +
                                       QLatin1Char(')');
                }
            }
        }
        QVERIFY2(seen > 50, qPrintable(QString::number(seen)));
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The embedded PNG icons are real pictures of a button's size, not empty files.
    void pngIconsRead()
    {
        QDirIterator it(QStringLiteral(":/icons"), {"*.png"});
        int count = 0;
        while (it.hasNext()) {
            const QString name = it.next();
            const QImage image(name);
            QVERIFY2(!image.isNull() && image.width() >= 16 && image.height() >= 16, qPrintable(name));
            ++count;
        }
        QVERIFY(count > 30);
    }
};

VEMLARIX_TEST_MAIN(TestResources)
#include "tst_resources.moc"
