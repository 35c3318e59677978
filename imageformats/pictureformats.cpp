/*
 * Decides which files a folder listing offers by matching a fixed list of suffixes against the
 * format keys of the installed readers. The filter keeps the order of that list, whatever order
 * the readers report.
 */
#include "imageformats/pictureformats.h"

#include "imageformats/rawimageioplugin.h"

#include <QImageReader>
#include <QPluginLoader>

namespace pictureformats {

const QStringList &knownSuffixes()
{
    // Built once, on the first call, so the returned reference stays good for later callers.
    static const QStringList suffixes =
        QStringList{
            QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
            QStringLiteral("svg"),  QStringLiteral("bmp"),  QStringLiteral("pbm"), QStringLiteral("pgm"),
            QStringLiteral("pnm"),  QStringLiteral("ppm"),  QStringLiteral("xbm"), QStringLiteral("xpm"),
            QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("ico"), QStringLiteral("dds"),
            QStringLiteral("psd"),  QStringLiteral("wbmp"), QStringLiteral("cur"), QStringLiteral("webp"),
            QStringLiteral("psb"),  QStringLiteral("svgz"), QStringLiteral("tga"), QStringLiteral("icns"),
            QStringLiteral("mng"),  QStringLiteral("x3f")} +
        RawImageIOPlugin::suffixes;
    return suffixes;
}

QStringList nameFilters(const QList<QByteArray> &installed)
{
    QStringList filters;
    for (const QString &suffix : knownSuffixes()) {
        // Qt's PPM reader takes the portable any-map under its own name.
        const QByteArray format = suffix == QLatin1String("pnm") ? QByteArray("ppm") : suffix.toLatin1();
        // The comparison is case-sensitive, so suffixes must stay lower case like Qt's keys. With
        // only "ppm" installed, the result is "*.pnm", "*.ppm".
        if (installed.contains(format))
            filters << QStringLiteral("*.") + suffix;
    }
    return filters;
}

QStringList nameFilters()
{
    return nameFilters(QImageReader::supportedImageFormats());
}

void createReaders()
{
    // The returned list is dropped: the call is made for its side effect of instantiating the
    // static plugins.
    QPluginLoader::staticInstances();
}

} // namespace pictureformats
