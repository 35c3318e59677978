#include "platform/filenamecodec.h"


namespace platform {

namespace {

constexpr ushort kEscapeBase = 0xF700; // + byte, for the bytes 0x80 to 0xFF
constexpr ushort kEscapeFirst = 0xF780;
constexpr ushort kEscapeLast = 0xF7FF;

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes) and its code point, or 0
// when the bytes there are no complete valid sequence; *incomplete tells when they could still
// become one with more bytes.
int validSequence(const uchar *p, int left, uint *code, bool *incomplete)
{
    *incomplete = false;
    const uchar b = p[0];
    int n;
    uint c;
    uint min;
    if (b < 0x80) {
        *code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        if (k >= left) {
            *incomplete = true;
            return 0;
        }
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[k] & 0x3F);
        // Overlong forms, surrogates and code points past U+10FFFF are caught as early as
        // possible, so that a cut-off sequence is only "incomplete" when it could be valid.
        if (k == 1 &&
            ((n == 3 && (c < 0x20 || (c >= 0x360 && c <= 0x37F))) || (n == 4 && (c < 0x10 || c > 0x10F))))
            return 0;
    }
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    *code = c;
    return n;
}

} // namespace

QByteArray FileNameCodec::name() const
{
    return QByteArrayLiteral("x-vemlarix-filenames");
}

int FileNameCodec::mibEnum() const
{
    // Not 106 (UTF-8): Qt's listings then ask this codec whether a name can be read.
    return -9106;
}

QString FileNameCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    // Bytes of a sequence cut off at the end of the last chunk come first.
    QByteArray joined;
    const uchar *p = reinterpret_cast<const uchar *>(in);
    if (state && state->remainingChars > 0) {
        joined.reserve(state->remainingChars + length);
        for (int k = 0; k < state->remainingChars; ++k)
            joined.append(char(state->state_data[k]));
        joined.append(in, length);
        p = reinterpret_cast<const uchar *>(joined.constData());
        length = joined.size();
        state->remainingChars = 0;
    }
    QString out;
    out.reserve(length);
    int i = 0;
    while (i < length) {
        uint code = 0;
        bool incomplete = false;
        const int n = validSequence(p + i, length - i, &code, &incomplete);
        if (n == 0 && incomplete && state && !(state->flags & QTextCodec::IgnoreHeader) && length - i < 4) {
            // Wait for the rest of the sequence in the next chunk.
            for (int k = i; k < length; ++k)
                state->state_data[k - i] = p[k];
            state->remainingChars = length - i;
            break;
        }
        if (n == 0 || (code >= kEscapeFirst && code <= kEscapeLast)) {
            // A byte outside a valid sequence, or a valid one of the escape range itself (so that
            // every character of that range stands for one byte).
            const int bytes = n == 0 ? 1 : n;
            for (int k = 0; k < bytes; ++k)
                out.append(QChar(ushort(kEscapeBase + p[i + k])));
            i += bytes;
            continue;
        }
        if (code > 0xFFFF) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(ushort(code)));
        }
        i += n;
    }
    return out;
}

QByteArray FileNameCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    QByteArray out;
    out.reserve(length * 3);
    int invalid = 0;
    for (int i = 0; i < length; ++i) {
        uint c = in[i].unicode();
        if (c >= kEscapeFirst && c <= kEscapeLast) {
            out.append(char(c - kEscapeBase));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < length && in[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ushort(c), in[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out.append(state && state->flags & QTextCodec::ConvertInvalidToNull ? '\0' : '?');
            ++invalid;
            continue;
        }
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    if (state)
        state->invalidChars += invalid;
    return out;
}

QString shownFileName(const QString &name)
{
    QString shown;
    bool escaped = false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        if (u >= kEscapeFirst && u <= kEscapeLast) {
            shown += QStringLiteral("\\x") + QString::number(u - kEscapeBase, 16).toUpper();
            escaped = true;
        } else {
            shown += c;
        }
    }
    return escaped ? shown : name;
}

void installFileNameCodec()
{
    QTextCodec *current = QTextCodec::codecForLocale();
    if (current && current->mibEnum() != 106)
        return;
    // Registered with Qt, which keeps codecs for the life of the program.
    static FileNameCodec *codec = new FileNameCodec;
    QTextCodec::setCodecForLocale(codec);
}

} // namespace platform
