#pragma once

#include <libraw/libraw_datastream.h>

class QIODevice;

// Lets LibRaw read from a Qt device (file, buffer, ...) instead of a file name.
class LibRawDatastream : public LibRaw_abstract_datastream
{
public:
    explicit LibRawDatastream(QIODevice *device) : device(device) {}

    int valid() override;
    int read(void *buffer, size_t itemSize, size_t itemCount) override;
    int seek(INT64 offset, int whence) override;
    INT64 tell() override;
    INT64 size() override;
    int get_char() override;
    char *gets(char *buffer, int length) override;
    int scanf_one(const char *format, void *value) override;
    int eof() override;
    void *make_jas_stream() override;

private:
    QIODevice *device; // not owned
};
