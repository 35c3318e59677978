// Feeds arbitrary bytes to the EXIF reader, the comment editor's split and the Exif segment rewriters,
// and checks that what the rewriters produce reads back consistently.
#include "metadata/exifinfo.h"
#include "metadata/exifsegment.h"
#include "metadata/jpegcommenteditor.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    ExifInfo info;
    info.parse_buffer(data, qint64(size));
    info.parse_exif_segment(data, qint64(size));

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));

    // A written file splits back into the same segments and remainder.
    if (auto list = JpegCommentEditor::split(bytes)) {
        const QByteArray once = JpegCommentEditor::serialize(*list);
        const auto again = JpegCommentEditor::split(once);
        if (!again || JpegCommentEditor::serialize(*again) != once)
            std::abort();
    }

    QByteArray out, found;
    char length[2];
    int removed = 0;
    if (exifsegment::remove(bytes, &out, &removed)) {
        if (exifsegment::find(out, found, length))
            std::abort(); // an Exif segment survived the removal
        if (removed == 0 && out != bytes)
            std::abort();
    }
    if (exifsegment::find(bytes, found, length)) {
        QByteArray replaced, again;
        char againLength[2];
        if (exifsegment::replace(bytes, found, length, &replaced) &&
            (!exifsegment::find(replaced, again, againLength) || again != found))
            std::abort();
    }
    return 0;
}
