/*
 * Tells Qt whether the raw reader takes a picture, and makes the reader for it. A format name
 * decides alone when there is one; the device's first bytes are looked at only when the name is
 * empty.
 */
#include "imageformats/rawimageioplugin.h"

#include "imageformats/rawimageiohandler.h"

const QStringList RawImageIOPlugin::suffixes = {
    QStringLiteral("crw"), QStringLiteral("cr2"), QStringLiteral("arw"), QStringLiteral("raf"),
    QStringLiteral("nef"), QStringLiteral("dng"), QStringLiteral("srw"), QStringLiteral("pef"),
    QStringLiteral("dcr"), QStringLiteral("orf"), QStringLiteral("rw2"), QStringLiteral("erf"),
    QStringLiteral("mrw"), QStringLiteral("cr3"), QStringLiteral("nrw"), QStringLiteral("sr2"),
    QStringLiteral("srf"), QStringLiteral("3fr"), QStringLiteral("fff"), QStringLiteral("iiq"),
    QStringLiteral("kdc"), QStringLiteral("mef"), QStringLiteral("mos"), QStringLiteral("rwl"),
    QStringLiteral("ori")};

QImageIOPlugin::Capabilities RawImageIOPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    const QString name = QString::fromLatin1(format.constData());
    // TIFF names are accepted but left out of the list of suffixes. The comparison is exact, so
    // names are expected in lower case.
    if (suffixes.contains(name) || name == QLatin1String("tif") || name == QLatin1String("tiff"))
        return CanRead;
    if (!name.isEmpty())
        return {};
    if (device && device->isReadable() && RawImageIOHandler::canReadDevice(device))
        return CanRead;
    return {};
}

QImageIOHandler *RawImageIOPlugin::create(QIODevice *device, const QByteArray &format) const
{
    // The handler goes to the caller, who must delete it; it only borrows the device.
    auto *handler = new RawImageIOHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

// Compiled here rather than in the shared moc unit, so that it sees QT_STATICPLUGIN.
#include "moc_rawimageioplugin.cpp"
