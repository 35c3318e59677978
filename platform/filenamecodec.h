#pragma once

#include <QTextCodec>

namespace platform {

// The locale codec for file names that are not valid UTF-8. Qt 5 turns such bytes into U+FFFD,
// so the name no longer reaches its file, and its listings (QDir, the folder tree) leave such
// files out. This codec reads UTF-8 and carries every byte outside a valid sequence as one
// character of a private range (U+F780 to U+F7FF for the bytes 0x80 to 0xFF), which it writes
// back as that byte: QFile::decodeName and QFile::encodeName then give back the system's bytes
// for every name. Valid UTF-8 reads and writes as with Qt's own UTF-8 codec.
class FileNameCodec : public QTextCodec
{
public:
    QByteArray name() const override;
    QList<QByteArray> aliases() const override { return {}; }
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;
};

// A file name as the file manager shows it: each byte that is not UTF-8 (one character of the
// codec's private range) written as a backslash, "x" and its two hexadecimal digits ("\xE9").
// Names of valid UTF-8 come back unchanged.
QString shownFileName(const QString &name);

// Makes the codec above the locale codec when the locale's own is UTF-8 (or plain ASCII, which
// Qt reads as UTF-8). Call once, early in main(), after the application object exists.
void installFileNameCodec();

} // namespace platform
