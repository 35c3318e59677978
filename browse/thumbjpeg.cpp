#include "browse/thumbjpeg.h"

#include "imageformats/decodecheck.h"
#include "platform/logging.h"

#include <QColorSpace>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

struct ErrorManager : jpeg_error_mgr
{
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    qCDebug(lcBrowse) << "ThumbJpeg:" << text;
    std::longjmp(static_cast<ErrorManager *>(info->err)->jump, 1);
}

// Damaged data is decoded as far as it goes, as Qt's reader does; the warnings stay quiet.
void outputMessage(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    qCDebug(lcBrowse) << "ThumbJpeg:" << text;
}

} // namespace

struct ThumbJpeg::State
{
    jpeg_decompress_struct info;
    ErrorManager error;
    bool created = false;
    bool headerRead = false;
};

ThumbJpeg::ThumbJpeg(const QByteArray &bytes) : d(new State), bytes(bytes) {}

ThumbJpeg::~ThumbJpeg()
{
    if (d->created)
        jpeg_destroy_decompress(&d->info);
}

bool ThumbJpeg::looksLikeJpeg(const QByteArray &head)
{
    return head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
}

bool ThumbJpeg::readHeader()
{
    // The pixels are written into the QImage's rows as B, G, R, X bytes.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || !looksLikeJpeg(bytes) || d->created)
        return false;
    jpeg_decompress_struct &info = d->info;
    info.err = jpeg_std_error(&d->error);
    d->error.error_exit = errorExit;
    d->error.output_message = outputMessage;
    if (setjmp(d->error.jump))
        return false;
    jpeg_create_decompress(&info);
    d->created = true;
    // Progressive pictures keep every coefficient: never more than the pixel budget would.
    info.mem->max_memory_to_use = long(std::min<qint64>(decodecheck::kPixelBudget * 4, LONG_MAX));
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 (unsigned long)bytes.size());
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        break;
    default: // CMYK and YCCK: Qt's reader converts them
        return false;
    }
    if (info.image_width == 0 || info.image_height == 0)
        return false;
    stored = QSize(int(std::min<JDIMENSION>(info.image_width, INT_MAX)),
                   int(std::min<JDIMENSION>(info.image_height, INT_MAX)));
    d->headerRead = true;
    return true;
}

namespace {

// As Qt's reader chooses: the smallest M/8 (M from 1 to 8) that does not go below the target.
int scaleNum(const QSize &stored, const QSize &target)
{
    const double f =
        std::min(double(stored.width()) / target.width(), double(stored.height()) / target.height());
    return std::clamp(int(std::ceil(8 / f)), 1, 8);
}

} // namespace

QSize ThumbJpeg::decodedSize(const QSize &stored, const QSize &target)
{
    if (stored.isEmpty() || target.isEmpty())
        return stored;
    const int num = scaleNum(stored, target);
    return QSize(int((qint64(stored.width()) * num + 7) / 8), int((qint64(stored.height()) * num + 7) / 8));
}

// Each step that calls into libjpeg has its own jump target and holds nothing that a jump
// out of it would leave undestroyed.
bool ThumbJpeg::startDecode(const QSize &target)
{
    jpeg_decompress_struct &info = d->info;
    if (setjmp(d->error.jump))
        return false;
    info.scale_num = unsigned(scaleNum(stored, target));
    info.scale_denom = 8;
    info.out_color_space = info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    // What these would add is lost again in the scale down to thumbnail size.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    return info.output_width > 0 && info.output_height > 0 && info.output_width <= INT_MAX &&
           info.output_height <= INT_MAX && info.rec_outbuf_height <= 16;
}

bool ThumbJpeg::readRows(uchar *bits, qsizetype bytesPerLine)
{
    jpeg_decompress_struct &info = d->info;
    if (setjmp(d->error.jump))
        return false;
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION n =
            std::min<JDIMENSION>(JDIMENSION(info.rec_outbuf_height), info.output_height - first);
        for (JDIMENSION i = 0; i < n; ++i)
            rows[i] = bits + qsizetype(first + i) * bytesPerLine;
        if (jpeg_read_scanlines(&info, rows, n) == 0)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool ThumbJpeg::takeIcc(unsigned char **icc, unsigned int *length)
{
    if (setjmp(d->error.jump))
        return false;
    return jpeg_read_icc_profile(&d->info, icc, length);
}

QImage ThumbJpeg::decode(const QSize &target)
{
    if (!d->headerRead || target.isEmpty())
        return QImage();
    d->headerRead = false;
    unsigned char *icc = nullptr;
    unsigned int iccLength = 0;
    QByteArray profile;
    if (takeIcc(&icc, &iccLength) && icc && iccLength <= INT_MAX)
        profile = QByteArray(reinterpret_cast<const char *>(icc), int(iccLength));
    std::free(icc);
    if (!startDecode(target))
        return QImage();
    const jpeg_decompress_struct &info = d->info;
    QImage image(int(info.output_width), int(info.output_height),
                 info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    // As Qt's reader keeps it: the thumbnail's PNG carries the picture's resolution.
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
    if (!readRows(image.bits(), image.bytesPerLine()))
        return QImage();

    const QSize got = image.size();
    if (got == target)
        return image;
    const int dw = got.width() - target.width(), dh = got.height() - target.height();
    // Within a pixel: dropping the odd row or column costs less than a scale and changes less.
    if (dw >= 0 && dh >= 0 && dw <= 1 && dh <= 1)
        return image.copy(0, 0, target.width(), target.height());
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
