#include "metadata/exifinfo.h"

#include "metadata/jpegsegmentwalker.h"
#include "platform/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

// TIFF offsets count from the byte order mark, 6 bytes into the segment data.
constexpr qint64 kTiff = 6;
// Enough for the segments that usually stand in front of the Exif block.
constexpr qint64 kHeadBytes = 128 * 1024;

QString emptyText()
{
    return QStringLiteral("");
}

int valueSize(quint16 format)
{
    switch (format) {
    case 1: // BYTE
    case 2: // ASCII
        return 1;
    case 3: // SHORT
        return 2;
    case 4: // LONG
    case 9: // SLONG, read as LONG where a count or an offset is meant
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
        return 8;
    default:
        return 0;
    }
}

bool isRational(const ExifEntry &e)
{
    return e.format == 5 || e.format == 10;
}

} // namespace

// Reads numbers and entries of one TIFF block. Every position is a 64-bit count of bytes from the
// start of the segment data and is checked against its length before anything is read.
class ExifInfo::Reader
{
public:
    Reader(const unsigned char *data, qint64 length, bool intel) : d(data), len(length), intel(intel) {}

    quint16 u16(const unsigned char *p) const
    {
        return intel ? quint16(p[0] | (p[1] << 8)) : quint16((p[0] << 8) | p[1]);
    }
    quint32 u32(const unsigned char *p) const
    {
        return intel ? quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24)
                     : (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    }
    quint16 u16At(qint64 pos) const { return u16(d + pos); }
    quint32 u32At(qint64 pos) const { return u32(d + pos); }

    // Tag, format, count and value field only.
    ExifEntry header(qint64 pos) const
    {
        ExifEntry e;
        if (pos + 12 > len)
            return e;
        e.tag = u16At(pos);
        e.format = u16At(pos + 2);
        e.count = u32At(pos + 4);
        e.value_offset = u32At(pos + 8);
        return e;
    }

    // Header and values; an entry whose format is not read or whose values do not fit is unreadable.
    ExifEntry entry(qint64 pos) const
    {
        ExifEntry e = header(pos);
        if (e.tag == 0x00FF)
            return e;
        const int size = valueSize(e.format);
        const qint64 bytes = qint64(e.count) * size;
        const qint64 at = bytes <= 4 ? pos + 8 : kTiff + qint64(e.value_offset);
        if (size == 0 || at + bytes > len) {
            e.tag = 0x00FF;
            return e;
        }
        e.payload = QByteArray::fromRawData(reinterpret_cast<const char *>(d + at), int(bytes));
        return e;
    }

    bool rationalAt(qint64 pos, ExifRational *r) const
    {
        if (pos + 8 > len)
            return false;
        r->numerator = u32At(pos);
        r->denominator = u32At(pos + 4);
        return true;
    }

    // The i-th value of a BYTE, SHORT or LONG entry.
    bool number(const ExifEntry &e, quint32 i, quint32 *v) const
    {
        if (i >= e.count)
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(e.payload.constData());
        switch (e.format) {
        case 1:
            *v = p[i];
            return true;
        case 3:
            *v = u16(p + 2 * qint64(i));
            return true;
        case 4:
        case 9:
            *v = u32(p + 4 * qint64(i));
            return true;
        default:
            return false;
        }
    }

    // Whole numbers that writers store as SHORT, LONG or SLONG alike.
    static bool isWholeNumber(const ExifEntry &e) { return e.format == 3 || e.format == 4 || e.format == 9; }

    // The i-th value of a RATIONAL or SRATIONAL entry, signed for the latter.
    bool rational(const ExifEntry &e, quint32 i, double *v) const
    {
        if (!isRational(e) || i >= e.count)
            return false;
        const auto *p = reinterpret_cast<const unsigned char *>(e.payload.constData()) + 8 * qint64(i);
        const ExifRational r{u32(p), u32(p + 4)};
        *v = e.format == 10 ? r.signed_value() : r.value();
        return true;
    }

    // ASCII less one terminating NUL: as UTF-8 when it is valid UTF-8 and not plain ASCII (phones
    // and editors of today write UTF-8 there), else one byte a character (ISO 8859-1).
    static QString text(const ExifEntry &e)
    {
        QByteArray bytes = e.payload;
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        if (bytes.isEmpty())
            return emptyText();
        // The (pointer, size) forms: the QByteArray ones would stop at the first NUL.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
        if (!ascii) {
            QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
            const QString utf8 = QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
            if (state.invalidChars == 0 && state.remainingChars == 0)
                return utf8;
        }
        return QString::fromLatin1(bytes.constData(), bytes.size());
    }

    void setText(const ExifEntry &e, QString *field) const
    {
        if (e.format == 2)
            *field = text(e);
    }
    void setShort(const ExifEntry &e, quint16 *field) const
    {
        quint32 v;
        if (e.format == 3 && number(e, 0, &v))
            *field = quint16(v);
    }
    void setRational(const ExifEntry &e, double *field) const { rational(e, 0, field); }

    const unsigned char *d;
    qint64 len;
    bool intel;
};

ExifInfo::ExifInfo()
{
    clear();
}

void ExifInfo::clear()
{
    make = emptyText();
    model = emptyText();
    orientation = 0;
    image_description = emptyText();
    intel_byte_order = false;
    bits_per_sample = 0;
    date_time_original = emptyText();
    date_time_digitized = emptyText();
    sub_sec_time_original = emptyText();
    date_time = emptyText();
    rights_notice = emptyText();
    software = emptyText();
    f_number = 0;
    exposure_time = 0;
    exposure_program = 0;
    flash_fired = false;
    shutter_speed_value = 0;
    exposure_bias_value = 0;
    focal_length = 0;
    subject_distance = 0;
    metering_mode = 0;
    flash_return_light = 0;
    flash_mode = 0;
    focal_length_35mm = 0;
    iso_speed = 0;
    image_width = 0;
    image_height = 0;
    lens_make = emptyText();
    lens_model = emptyText();
    lens_focal_min = 0;
    lens_focal_max = 0;
    lens_fstop_min = 0;
    lens_fstop_max = 0;
    focal_plane_x_resolution = 0;
    focal_plane_y_resolution = 0;
    focal_plane_resolution_unit = 0;
    gps_latitude = 0;
    gps_longitude = 0;
    gps_altitude = 0;
    gps_altitude_ref = 0;
    gps_dop = 0;
    gps_lat_degrees = 0;
    gps_lat_minutes = 0;
    gps_lat_seconds = 0;
    gps_lat_direction = '?';
    gps_lon_degrees = 0;
    gps_lon_minutes = 0;
    gps_lon_seconds = 0;
    gps_lon_direction = '?';
}

bool ExifInfo::parse_file(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        qCDebug(lcMetadata, "Can't open file.");
        return false;
    }
    const qint64 size = file.size();
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        qCDebug(lcMetadata, "Can't read file.");
        return false;
    }
    file.close();
    const int code = parse_buffer(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
    if (code != Success) {
        qCDebug(lcMetadata, "Error parsing EXIF: code %d", code);
        return false;
    }
    return true;
}

int locate_exif_segment(const char *data, qint64 size, qint64 *marker_pos, qint64 *data_start,
                        qint64 *data_length, bool *incomplete)
{
    static const char kExifHead[6] = {'E', 'x', 'i', 'f', '\0', '\0'};
    if (incomplete)
        *incomplete = false;
    if (!JpegSegmentWalker::hasSoi(data, size))
        return ExifInfo::NotJpeg;
    JpegSegmentWalker walk(data, size);
    for (;;) {
        const JpegSegmentWalker::Step step = walk.next();
        if (step == JpegSegmentWalker::Segment && walk.marker != 0xE1)
            continue;
        if (incomplete)
            *incomplete = walk.truncated();
        if (step == JpegSegmentWalker::End)
            return ExifInfo::NoExif;
        // A broken APP1 counts as a damaged Exif block when what is there begins like one.
        const qint64 available = step == JpegSegmentWalker::Segment ? walk.dataLength : size - walk.dataStart;
        const bool exif =
            walk.marker == 0xE1 && available >= 6 && std::memcmp(data + walk.dataStart, kExifHead, 6) == 0;
        // Stray bytes between segments: other readers scan on to the next marker, and so do we.
        if (step == JpegSegmentWalker::Broken && !exif && walk.resync())
            continue;
        if (step == JpegSegmentWalker::Broken)
            return exif ? ExifInfo::Damaged : ExifInfo::NoExif;
        if (!exif)
            continue;
        if (walk.dataLength + 2 < 16)
            return ExifInfo::Damaged;
        *marker_pos = walk.markerPos;
        *data_start = walk.dataStart;
        *data_length = walk.dataLength;
        return ExifInfo::Success;
    }
}

int ExifInfo::parse_buffer(const unsigned char *data, qint64 length)
{
    if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return NotJpeg;
    // The block is read up to the last EOI pair; bytes after it do not count.
    qint64 end = 0;
    for (qint64 i = length - 1; i >= 2; --i) {
        if (data[i] == 0xD9 && data[i - 1] == 0xFF) {
            end = i + 1;
            break;
        }
    }
    if (end == 0)
        return NotJpeg;
    clear();
    qint64 markerPos = 0, dataStart = 0, dataLength = 0;
    int code =
        locate_exif_segment(reinterpret_cast<const char *>(data), end, &markerPos, &dataStart, &dataLength);
    if (code == Damaged) {
        // A photo cut short whose last FF D9 ends the thumbnail inside the Exif block: the block
        // itself is whole, and its segment says where it ends.
        code = locate_exif_segment(reinterpret_cast<const char *>(data), length, &markerPos, &dataStart,
                                   &dataLength);
        if (code != Success || dataStart + dataLength < end)
            return Damaged;
        end = dataStart + dataLength;
    }
    if (code != Success)
        return code;
    // Offsets may point past the segment's own end, as long as they stay before the last EOI.
    return parse_exif_segment(data + dataStart, end - dataStart);
}

int ExifInfo::parse_exif_segment(const unsigned char *data, qint64 length)
{
    if (!data || length <= 5 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return NoExif;
    if (length <= 13)
        return Damaged;
    if (data[6] == 'I' && data[7] == 'I')
        intel_byte_order = true;
    else if (data[6] == 'M' && data[7] == 'M')
        intel_byte_order = false;
    else
        return BadByteOrder;
    const Reader r(data, length, intel_byte_order);
    if (r.u16At(8) != 42)
        return Damaged;

    const qint64 ifd0 = kTiff + qint64(r.u32At(10));
    if (ifd0 + 2 > length)
        return Damaged;
    const qint64 n = r.u16At(ifd0);
    if (ifd0 + 2 + 12 * n + 4 > length)
        return Damaged;

    bool haveExif = false, haveGps = false;
    qint64 exifDir = 0, gpsDir = 0;
    for (qint64 i = 0; i < n; ++i) {
        const ExifEntry e = r.entry(ifd0 + 2 + 12 * i);
        switch (e.tag) {
        case 0x0102:
            r.setShort(e, &bits_per_sample);
            break;
        case 0x010E:
            r.setText(e, &image_description);
            break;
        case 0x010F:
            r.setText(e, &make);
            break;
        case 0x0110:
            r.setText(e, &model);
            break;
        case 0x0112: {
            quint32 v = 0;
            if (Reader::isWholeNumber(e) && r.number(e, 0, &v))
                orientation = quint16(qMin<quint32>(v, 0xFFFF));
            break;
        }
        case 0x0131:
            r.setText(e, &software);
            break;
        case 0x0132:
            r.setText(e, &date_time);
            break;
        case 0x8298:
            r.setText(e, &rights_notice);
            break;
        case 0x8769:
        case 0x8825:
            if ((e.format >= 1 && e.format <= 5) || e.format == 9) {
                const bool exif = e.tag == 0x8769;
                (exif ? haveExif : haveGps) = true;
                (exif ? exifDir : gpsDir) = kTiff + qint64(e.value_offset);
            }
            break;
        default:
            break;
        }
    }

    // An Exif pointer beyond the data is skipped; a directory that starts inside but does not fit is damage.
    if (haveExif && exifDir + 4 <= length) {
        const qint64 m = r.u16At(exifDir);
        if (exifDir + 2 + 12 * m + 4 > length)
            return Damaged;
        for (qint64 j = 0; j < m; ++j) {
            const ExifEntry e = r.entry(exifDir + 2 + 12 * j);
            quint32 v = 0;
            switch (e.tag) {
            case 0x829A:
                r.setRational(e, &exposure_time);
                break;
            case 0x829D:
                r.setRational(e, &f_number);
                break;
            case 0x8822:
                r.setShort(e, &exposure_program);
                break;
            case 0x8827:
                r.setShort(e, &iso_speed);
                break;
            case 0x9003:
                r.setText(e, &date_time_original);
                break;
            case 0x9004:
                r.setText(e, &date_time_digitized);
                break;
            case 0x9201:
                r.setRational(e, &shutter_speed_value);
                break;
            case 0x9204:
                r.setRational(e, &exposure_bias_value);
                break;
            case 0x9206:
                r.setRational(e, &subject_distance);
                break;
            case 0x9207:
                r.setShort(e, &metering_mode);
                break;
            case 0x9209:
                if (e.format == 3 && r.number(e, 0, &v)) {
                    flash_fired = v & 1;
                    flash_return_light = (v >> 1) & 3;
                    flash_mode = (v >> 3) & 3;
                }
                break;
            case 0x920A:
                r.setRational(e, &focal_length);
                break;
            case 0x9291:
                r.setText(e, &sub_sec_time_original);
                break;
            case 0xA002:
            case 0xA003:
                if (Reader::isWholeNumber(e) && r.number(e, 0, &v))
                    (e.tag == 0xA002 ? image_width : image_height) = v;
                break;
            case 0xA20E:
                r.setRational(e, &focal_plane_x_resolution);
                break;
            case 0xA20F:
                r.setRational(e, &focal_plane_y_resolution);
                break;
            case 0xA210:
                r.setShort(e, &focal_plane_resolution_unit);
                break;
            case 0xA405:
                r.setShort(e, &focal_length_35mm);
                break;
            case 0xA432: {
                double *lens[] = {&lens_focal_min, &lens_focal_max, &lens_fstop_min, &lens_fstop_max};
                for (quint32 k = 0; k < 4; ++k)
                    r.rational(e, k, lens[k]);
                break;
            }
            case 0xA433:
                r.setText(e, &lens_make);
                break;
            case 0xA434:
                r.setText(e, &lens_model);
                break;
            default:
                break;
            }
        }
    }

    if (!haveGps || gpsDir + 4 > length)
        return Success;
    const qint64 k = r.u16At(gpsDir);
    if (gpsDir + 2 + 12 * k + 4 > length)
        return Damaged;
    // GPS values are unsigned whatever the format says; a value that does not fit is ignored.
    for (qint64 j = 0; j < k; ++j) {
        const qint64 pos = gpsDir + 2 + 12 * j;
        const ExifEntry e = r.header(pos);
        const unsigned char firstByte = data[pos + 8]; // the value field, in file order
        const qint64 values = kTiff + qint64(e.value_offset);
        ExifRational q[3];
        switch (e.tag) {
        case 1:
        case 3:
            (e.tag == 1 ? gps_lat_direction : gps_lon_direction) = firstByte ? char(firstByte) : '?';
            break;
        case 2:
        case 4:
            if (isRational(e) && e.count == 3 && r.rationalAt(values, &q[0]) &&
                r.rationalAt(values + 8, &q[1]) && r.rationalAt(values + 16, &q[2])) {
                (e.tag == 2 ? gps_lat_degrees : gps_lon_degrees) = q[0].value();
                (e.tag == 2 ? gps_lat_minutes : gps_lon_minutes) = q[1].value();
                (e.tag == 2 ? gps_lat_seconds : gps_lon_seconds) = q[2].value();
            }
            break;
        case 5:
            gps_altitude_ref = firstByte;
            break;
        case 6:
            if (isRational(e) && r.rationalAt(values, &q[0]))
                gps_altitude = q[0].value();
            break;
        case 11:
            if (isRational(e) && r.rationalAt(values, &q[0]))
                gps_dop = q[0].value();
            break;
        default:
            break;
        }
    }
    // Signs are applied once at the end, so the order of reference and value entries does not matter.
    gps_latitude = gps_lat_degrees + gps_lat_minutes / 60.0 + gps_lat_seconds / 3600.0;
    gps_longitude = gps_lon_degrees + gps_lon_minutes / 60.0 + gps_lon_seconds / 3600.0;
    if (gps_lat_direction == 'S')
        gps_latitude = -gps_latitude;
    if (gps_lon_direction == 'W')
        gps_longitude = -gps_longitude;
    if (gps_altitude_ref == 1)
        gps_altitude = -gps_altitude;
    return Success;
}

QString ExifInfo::shown_text(const QString &stored)
{
    int end = stored.indexOf(QChar(0));
    if (end < 0)
        end = stored.size();
    while (end > 0 && stored.at(end - 1) == QLatin1Char(' '))
        --end;
    return end == stored.size() ? stored : stored.left(end);
}

quint16 ExifInfo::read_orientation(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray bytes = file.read(kHeadBytes);
    qint64 markerPos = 0, dataStart = 0, dataLength = 0;
    bool incomplete = false;
    int code = locate_exif_segment(bytes.constData(), bytes.size(), &markerPos, &dataStart, &dataLength,
                                   &incomplete);
    if (code != Success && incomplete && !file.atEnd()) {
        // Large segments in front of the Exif block: read on to the end.
        const qint64 size = file.size();
        bytes += file.read(size - bytes.size());
        if (bytes.size() != size)
            return 0;
        code = locate_exif_segment(bytes.constData(), bytes.size(), &markerPos, &dataStart, &dataLength);
    }
    if (code != Success)
        return 0;
    ExifInfo info;
    const auto *segment = reinterpret_cast<const unsigned char *>(bytes.constData()) + dataStart;
    if (info.parse_exif_segment(segment, dataLength) != Success)
        return 0;
    return info.orientation <= 8 ? info.orientation : 0;
}
