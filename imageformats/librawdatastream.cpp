/*
 * Adapts a QIODevice to the stdio-like calls LibRaw makes, so raw pictures can be read from
 * whatever Qt can open. The methods share one position, the device's own: each read moves it, seek
 * sets it and tell reports it. Apart from valid, they use the device pointer unchecked, so a null
 * device must be caught there first.
 */
#include "imageformats/librawdatastream.h"

#include <QByteArray>
#include <QIODevice>

#include <cstring>
#include <limits>

int LibRawDatastream::valid()
{
    return device && device->isReadable() ? 1 : 0;
}

int LibRawDatastream::read(void *buffer, size_t itemSize, size_t itemCount)
{
    const size_t size = itemSize == 0 ? 1 : itemSize;
    // The answer is an int, so one call never reads more than an int's worth of items.
    const size_t maxItems = size_t(std::numeric_limits<int>::max()) / size;
    const qint64 wanted = qint64(qMin(itemCount, maxItems) * size);
    if (wanted == 0)
        return 0;
    // A trailing part of an item is consumed but not counted: with items of 4 bytes and 10 bytes
    // left, asking for 3 returns 2 and leaves the position at the end.
    const qint64 got = device->read(static_cast<char *>(buffer), wanted);
    if (got <= 0)
        return 0;
    return int(size_t(got) / size);
}

int LibRawDatastream::seek(INT64 offset, int whence)
{
    qint64 target = 0;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = device->pos() + offset;
        break;
    case SEEK_END:
        target = device->size() + offset;
        break;
    default:
        return -1;
    }
    if (target < 0)
        target = 0;
    // Past the end, reads give end-of-file as after fseek; some devices would refuse and warn.
    target = qMin(target, device->size());
    return device->seek(target) ? 0 : 1;
}

INT64 LibRawDatastream::tell()
{
    return device->pos();
}

INT64 LibRawDatastream::size()
{
    return device->size();
}

int LibRawDatastream::get_char()
{
    char c = 0;
    return device->getChar(&c) ? int(uchar(c)) : -1;
}

char *LibRawDatastream::gets(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return nullptr;
    // There is room for the terminator only, and QIODevice::readLine needs a buffer of at least
    // two bytes.
    if (length == 1) {
        buffer[0] = '\0';
        return nullptr;
    }
    const qint64 got = device->readLine(buffer, length);
    return got > 0 ? buffer : nullptr;
}

int LibRawDatastream::scanf_one(const char *format, void *value)
{
    const bool isInt = strcmp(format, "%d") == 0;
    const bool isFloat = strcmp(format, "%f") == 0;
    if (!isInt && !isFloat)
        return 0;
    char c = 0;
    do {
        if (!device->getChar(&c))
            return -1;
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v');

    // Collect what can belong to the number and give back the first byte that cannot.
    QByteArray text;
    // For "%f", "-1.5e-3," is taken up to the comma, the second minus being allowed because it
    // follows the "e"; for "%d", "12.5" stops at the point and gives 12.
    auto accepts = [&](char ch) {
        if (ch >= '0' && ch <= '9')
            return true;
        if (ch == '+' || ch == '-')
            return text.isEmpty() || (isFloat && (text.endsWith('e') || text.endsWith('E')));
        if (!isFloat)
            return false;
        if (ch == '.')
            return !text.contains('.') && !text.contains('e') && !text.contains('E');
        if (ch == 'e' || ch == 'E')
            return !text.isEmpty() && !text.contains('e') && !text.contains('E');
        return false;
    };
    bool more = true;
    while (more && accepts(c) && text.size() < 64) {
        text.append(c);
        more = device->getChar(&c);
    }
    // When the data ended, c holds no unread byte, so nothing may be pushed back.
    if (more)
        device->ungetChar(c);

    bool ok = false;
    if (isInt) {
        const int v = text.toInt(&ok);
        if (ok)
            *static_cast<int *>(value) = v;
    } else {
        const float v = text.toFloat(&ok);
        if (ok)
            *static_cast<float *>(value) = v;
    }
    // Text that does not convert leaves *value untouched, though its characters stay consumed.
    return ok ? 1 : -1;
}

int LibRawDatastream::eof()
{
    return device->atEnd() ? 1 : 0;
}

void *LibRawDatastream::make_jas_stream()
{
    return nullptr;
}
