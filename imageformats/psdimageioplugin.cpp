/*
 * Claims PSD and PSB pictures for Qt by format name or signature, and makes the handler that reads
 * them.
 */
#include "imageformats/psdimageioplugin.h"

#include "imageformats/psdimageiohandler.h"

QImageIOPlugin::Capabilities PsdImageIOPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (format == "psd" || format == "psb")
        return CanRead;
    // Another format's name settles it; only an empty name goes on to the signature check.
    if (!format.isEmpty())
        return {};
    if (device && device->isOpen() && device->isReadable() && PsdImageIOHandler::canReadDevice(device))
        return CanRead;
    return {};
}

QImageIOHandler *PsdImageIOPlugin::create(QIODevice *device, const QByteArray &format) const
{
    // The caller owns the returned handler, which does not own the device.
    auto *handler = new PsdImageIOHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

// Compiled here rather than in the shared moc unit, so that it sees QT_STATICPLUGIN.
#include "moc_psdimageioplugin.cpp"
