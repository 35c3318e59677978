#pragma once

// One-bit pages as fax programs and scanners store them (CCITT G4), a kind of TIFF that Qt's
// reader decodes only whole.

#include <QFile>
#include <QString>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace faxtiff {

// Row `y` of a page: bytes of eight pixels, the first in the high bit, a set bit black.
using Rows = std::function<void(int y, std::vector<unsigned char> &row)>;

inline bool write(const QString &path, int width, int height, const Rows &rowAt)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row(size_t((width + 7) / 8));
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        rowAt(y, row);
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

// The top third black, the middle third a checkerboard of single pixels, the rest white: the
// shape, the black, the white and the grey of a fine pattern all show in a reduced copy.
inline void thirds(int height, int y, std::vector<unsigned char> &row)
{
    const unsigned char fill = y < height / 3 ? 0xff : y < 2 * height / 3 ? (y % 2 ? 0xaa : 0x55) : 0x00;
    std::fill(row.begin(), row.end(), fill);
}

} // namespace faxtiff
