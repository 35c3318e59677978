#pragma once

#include <QByteArray>
#include <QString>

// One rational of a directory entry, both numbers in the file's byte order.
struct ExifRational
{
    quint32 numerator = 0;
    quint32 denominator = 0;

    // A zero denominator gives 0, never a division by zero.
    double value() const { return denominator == 0 ? 0.0 : double(numerator) / double(denominator); }
    // The same bits read as a signed rational (SRATIONAL).
    double signed_value() const
    {
        const qint32 d = qint32(denominator);
        return d == 0 ? 0.0 : double(qint32(numerator)) / double(d);
    }
};

// One 12-byte directory entry while it is being read.
struct ExifEntry
{
    QByteArray payload;       // the values in file order, count × size bytes
    quint32 value_offset = 0; // the 4-byte value field read as a number
    quint32 count = 0;        // number of values
    quint16 tag = 0x00FF;     // 0x00FF marks an unreadable entry
    quint16 format = 0x00FF;  // TIFF format code
};

// The EXIF values of one JPEG file. Reused file after file by its owner; one instance is never used by
// two threads at once (each thread that reads EXIF data owns its own).
class ExifInfo
{
public:
    enum Result { Success = 0, NotJpeg = 1, NoExif = 2, BadByteOrder = 3, Damaged = 4 };

    ExifInfo();

    void clear();

    // Reads the whole file and parses it; the fields are meaningful only after true. A file that cannot be
    // opened or read, or that is not a JPEG file, leaves the previous values untouched.
    bool parse_file(const QString &path);
    // Parses a whole JPEG file held in memory; returns a Result code.
    int parse_buffer(const unsigned char *data, qint64 length);
    // Parses the data that follows an APP1 segment's length field ("Exif\0\0" and the TIFF block).
    int parse_exif_segment(const unsigned char *data, qint64 length);

    // The stored orientation (1 to 8) of a JPEG file, 0 when it has none or cannot be read. Cheap: it
    // reads only the segments in front of the Exif block, not the whole file. Safe from any thread.
    static quint16 read_orientation(const QString &path);

    // A text field as it is shown, searched or copied: up to its first NUL, without trailing spaces.
    // Cameras pad fixed-size fields with NULs and spaces; the fields keep the stored bytes.
    static QString shown_text(const QString &stored);

    QString make;
    QString model;
    quint16 orientation;
    QString image_description;
    bool intel_byte_order;
    quint16 bits_per_sample;
    QString date_time_original;
    QString date_time_digitized;
    QString sub_sec_time_original;
    QString date_time;
    QString rights_notice;
    QString software;
    double f_number;
    double exposure_time;
    quint16 exposure_program;
    bool flash_fired;
    double shutter_speed_value;
    double exposure_bias_value;
    double focal_length;
    double subject_distance;
    quint16 metering_mode;
    quint16 flash_return_light;
    quint16 flash_mode;
    quint16 focal_length_35mm;
    quint16 iso_speed;
    quint32 image_width;
    quint32 image_height;
    QString lens_make;
    QString lens_model;
    double lens_focal_min;
    double lens_focal_max;
    double lens_fstop_min;
    double lens_fstop_max;
    double focal_plane_x_resolution;
    double focal_plane_y_resolution;
    quint16 focal_plane_resolution_unit;
    double gps_latitude;
    double gps_longitude;
    double gps_altitude;
    quint8 gps_altitude_ref;
    double gps_dop;
    double gps_lat_degrees;
    double gps_lat_minutes;
    double gps_lat_seconds;
    char gps_lat_direction;
    double gps_lon_degrees;
    double gps_lon_minutes;
    double gps_lon_seconds;
    char gps_lon_direction;

private:
    class Reader;
    friend class Reader;
};

// Where the Exif APP1 segment of a JPEG file held in memory lies: the first APP1 whose data begins with
// "Exif\0\0"; segments in front of it (an XMP APP1 among them) are skipped. The walk ends at the start of
// scan. Returns ExifInfo::Success with the segment's marker position and data, or NoExif / Damaged;
// *incomplete tells whether the walk ran out of bytes before it could decide.
int locate_exif_segment(const char *data, qint64 size, qint64 *marker_pos, qint64 *data_start,
                        qint64 *data_length, bool *incomplete = nullptr);
