#include "platform/storedstatecheck.h"

#include "platform/logging.h"

#include <QMetaType>
#include <QtEndian>

#include <functional>

namespace storedstate {

namespace {

// Far beyond any screen, well inside int: a size or position past it is damage.
constexpr qint32 Coordinate = 1 << 20;
// Dock areas nest one sequence inside another; more levels than this are no saved layout.
constexpr int Nesting = 16;
constexpr int DockAreas = 4;

// Big-endian fields of a QDataStream, read without ever allocating for a stored count.
class Fields
{
public:
    explicit Fields(const QByteArray &bytes) : bytes(bytes) {}

    bool atEnd() const { return at == bytes.size(); }
    int left() const { return bytes.size() - at; }

    bool u8(quint8 *value = nullptr) { return field(value); }
    bool u16(quint16 *value = nullptr) { return field(value); }
    bool u32(quint32 *value = nullptr) { return field(value); }
    bool i32(qint32 *value = nullptr) { return field(value); }
    // A coordinate, size or count of no more than a screen's worth.
    bool coordinate(qint32 *value = nullptr)
    {
        qint32 v = 0;
        if (!i32(&v) || v < -Coordinate || v > Coordinate)
            return false;
        if (value)
            *value = v;
        return true;
    }
    bool coordinates(int n)
    {
        for (int i = 0; i < n; ++i)
            if (!coordinate())
                return false;
        return true;
    }
    // A QString: byte count (all ones for a null string), then UTF-16 code units.
    bool string()
    {
        quint32 length = 0;
        if (!u32(&length))
            return false;
        if (length == 0xffffffffu)
            return true;
        if (length % 2 != 0 || length > quint32(left()))
            return false;
        at += int(length);
        return true;
    }

    bool skip(quint32 n)
    {
        if (n > quint32(left()))
            return false;
        at += int(n);
        return true;
    }
    // A QByteArray: byte count (all ones for a null array), then the bytes.
    bool byteArray(QByteArray *value = nullptr)
    {
        quint32 length = 0;
        if (!u32(&length))
            return false;
        if (length == 0xffffffffu)
            return true;
        if (length > quint32(left()))
            return false;
        if (value)
            *value = bytes.mid(at, int(length));
        at += int(length);
        return true;
    }

private:
    template <typename T> bool field(T *value)
    {
        if (left() < int(sizeof(T)))
            return false;
        const T v = qFromBigEndian<T>(bytes.constData() + at);
        at += int(sizeof(T));
        if (value)
            *value = v;
        return true;
    }

    const QByteArray &bytes;
    int at = 0;
};

// An item's position and size in its dock area, then its minimum and maximum, which may add up
// beyond any screen.
bool placeInArea(Fields &f)
{
    return f.coordinates(2) && f.i32() && f.i32();
}

// One dock area's items (QDockAreaLayoutInfo): a tab group or a sequence of widgets and
// nested sequences.
bool dockAreaInfo(Fields &f, int depth)
{
    enum : quint8 { Sequence = 0xfc, Tabs = 0xfa, Widget = 0xfb, Floating = 0x2 };
    if (depth > Nesting)
        return false;
    quint8 marker = 0, orientation = 0;
    qint32 current = -1, count = 0;
    if (!f.u8(&marker) || (marker != Sequence && marker != Tabs))
        return false;
    if (marker == Tabs && !f.i32(&current))
        return false;
    if (!f.u8(&orientation) || (orientation != Qt::Horizontal && orientation != Qt::Vertical))
        return false;
    if (!f.i32(&count) || count < 0 || current < -1 || current >= qMax(count, 1))
        return false;
    for (qint32 i = 0; i < count; ++i) {
        quint8 item = 0;
        if (!f.u8(&item))
            return false;
        if (item == Widget) {
            // Name and flags, then the floating rectangle, or the position and size in the area
            // with its minimum and maximum (which the restore skips).
            quint8 flags = 0;
            if (!f.string() || !f.u8(&flags))
                return false;
            if ((flags & Floating) ? !f.coordinates(4) : !placeInArea(f))
                return false;
        } else if (item == Sequence) {
            if (!placeInArea(f) || !dockAreaInfo(f, depth + 1))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The docked widgets (QDockAreaLayout): the used areas, the central widget's size, the corners.
bool dockAreas(Fields &f)
{
    qint32 areas = 0;
    if (!f.i32(&areas) || areas < 0 || areas > DockAreas)
        return false;
    for (qint32 i = 0; i < areas; ++i) {
        qint32 area = -1;
        if (!f.i32(&area) || area < 0 || area >= DockAreas || !f.coordinates(2) || !dockAreaInfo(f, 0))
            return false;
    }
    if (!f.coordinates(2))
        return false;
    for (int i = 0; i < 4; ++i) {
        qint32 corner = 0;
        if (!f.i32(&corner) || corner < 0 || corner > Qt::AllDockWidgetAreas)
            return false;
    }
    return true;
}

// The tool bars (QToolBarAreaLayout): lines of tool bars per area.
bool toolBarAreas(Fields &f, bool packed)
{
    qint32 lines = 0;
    if (!f.i32(&lines) || lines < 0)
        return false;
    for (qint32 line = 0; line < lines; ++line) {
        qint32 area = -1, bars = 0;
        if (!f.i32(&area) || area < 0 || area >= DockAreas || !f.i32(&bars) || bars < 0)
            return false;
        for (qint32 bar = 0; bar < bars; ++bar) {
            // Name, shown and orientation, position, preferred size, then the geometry, packed
            // into two words or as four values.
            if (!f.string() || !f.u8() || !f.coordinates(2))
                return false;
            if (packed ? !(f.u32() && f.u32()) : !f.coordinates(4))
                return false;
        }
    }
    return true;
}

bool variant(Fields &f, int depth);

// Elements of a list of `count`, each at least `smallest` bytes; `element` walks one.
bool listOf(Fields &f, int smallest, const std::function<bool()> &element)
{
    quint32 count = 0;
    if (!f.u32(&count) || count > quint32(f.left() / smallest))
        return false;
    for (quint32 i = 0; i < count; ++i)
        if (!element())
            return false;
    return true;
}

// The type number of a QVariant streamed at version 4.0, as Qt 5 reads it back: the numbers from
// 128 on stand 97 lower, and 127 is a user type.
quint32 typeAsRead(quint32 stored)
{
    if (stored >= 128 && stored != quint32(QMetaType::User))
        return stored - 97;
    if (stored == 127)
        return quint32(QMetaType::User);
    return stored;
}

// The value of a QVariant at stream version 4.0, for the kinds our settings files keep: plain
// values, lists and maps of them, dates, sizes, points, rectangles, colours and fonts. Any other
// kind is no value of ours and counts as damage: Qt's reader of it may believe its counts (a
// polygon's, a byte-array list's) or run code of a type nobody registered.
bool variantValue(Fields &f, quint32 type, int depth)
{
    if (depth > Nesting)
        return false;
    switch (typeAsRead(type)) {
    case QMetaType::UnknownType:
        return f.string(); // an invalid value, written as an empty text
    case QMetaType::Bool:
        return f.skip(1);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return f.skip(4);
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return f.skip(8);
    case QMetaType::QDateTime:
        return f.skip(9);
    case QMetaType::QRect:
    case QMetaType::QSizeF:
    case QMetaType::QPointF:
        return f.skip(16);
    case QMetaType::QRectF:
        return f.skip(32);
    case QMetaType::QColor:
        // The colour model, then alpha, red, green, blue and padding, 16 bits each.
        return f.skip(11);
    case QMetaType::QFont:
        // Family; point size (double), pixel size; style hint, strategy, character set, weight
        // and style bits.
        return f.string() && f.skip(17);
    case QMetaType::QString:
        return f.string();
    case QMetaType::QByteArray:
        return f.byteArray();
    case QMetaType::QVariantList:
        return listOf(f, 4, [&] { return variant(f, depth + 1); });
    case QMetaType::QStringList:
        return listOf(f, 4, [&] { return f.string(); });
    case QMetaType::QVariantMap:
        return listOf(f, 8, [&] { return f.string() && variant(f, depth + 1); });
    default:
        return false;
    }
}

// One QVariant at stream version 4.0, as settings files keep them: its type, then its value.
bool variant(Fields &f, int depth)
{
    quint32 type = 0;
    return f.u32(&type) && variantValue(f, type, depth);
}

} // namespace

bool isSettingsVariant(const QByteArray &bytes)
{
    Fields f(bytes);
    // Nothing may follow the value: a walk that ends early has misread it.
    return variant(f, 0) && f.atEnd();
}

bool isSplitterState(const QByteArray &state)
{
    Fields f(state);
    qint32 marker = 0, version = -1, orientation = 0, handle = 0;
    quint32 sizes = 0;
    if (!f.i32(&marker) || marker != 0xff || !f.i32(&version) || version < 0 || version > 1)
        return false;
    if (!f.u32(&sizes) || sizes > quint32(f.left() / 4))
        return false;
    if (!f.coordinates(int(sizes)))
        return false;
    // Children collapsible, handle width (-1: the style's), opaque resize, orientation, and since
    // version 1 whether opaque resize was set.
    if (!f.u8() || !f.i32(&handle) || handle < -1 || handle > 1000 || !f.u8() || !f.i32(&orientation))
        return false;
    if (orientation != Qt::Horizontal && orientation != Qt::Vertical)
        return false;
    if (version >= 1 && !f.u8())
        return false;
    return f.atEnd();
}

bool isMainWindowState(const QByteArray &state, int version)
{
    enum : quint8 { ToolBars = 0xfe, ToolBarsPacked = 0xfc, Docks = 0xfd, FloatingTabs = 0xf9 };
    Fields f(state);
    qint32 marker = 0, stored = 0;
    if (!f.i32(&marker) || marker != 0xff || !f.i32(&stored) || stored != version)
        return false;
    while (!f.atEnd()) {
        quint8 section = 0;
        f.u8(&section);
        bool ok = false;
        switch (section) {
        case ToolBars:
        case ToolBarsPacked:
            ok = toolBarAreas(f, section == ToolBarsPacked);
            break;
        case Docks:
            ok = dockAreas(f);
            break;
        case FloatingTabs:
            ok = f.coordinates(4) && dockAreaInfo(f, 0);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool isGeometry(const QByteArray &geometry)
{
    Fields f(geometry);
    quint32 magic = 0;
    quint16 major = 0;
    if (!f.u32(&magic) || magic != 0x1D9D0CB || !f.u16(&major) || major < 1 || major > 3 || !f.u16())
        return false;
    // Frame and normal geometry, screen number, maximised, full screen; then the screen's width
    // and the geometry itself in later versions.
    if (!f.coordinates(8) || !f.i32() || !f.u8() || !f.u8())
        return false;
    if (major >= 2 && !f.coordinate())
        return false;
    if (major >= 3 && !f.coordinates(4))
        return false;
    return true;
}

} // namespace storedstate
