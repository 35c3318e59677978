/*
 * Turns caption HTML into plain text or into HTML that loads nothing from outside. Both functions
 * parse the text in a NoResourceDocument, whose loadResource() answers image requests from data:
 * URLs alone. withoutResources() applies the same test, through isAllowed(), to decide which
 * pictures stay, edits the document and exports its body; if nothing has to go, the caller gets
 * the input back unchanged.
 */
#include "store/richtext.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <functional>

namespace richtext {

namespace {

// Splits at the first comma: in "data:image/png;base64,AAAA" the comma is at 21, the head is
// "image/png;base64" and the payload three zero bytes. Percent escapes are undone first, since
// base64 characters such as + may be written that way.
bool decodeDataUrl(const QString &name, QByteArray *payload)
{
    if (!name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const int comma = name.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const QString head = name.mid(5, comma - 5);
    const QByteArray data = name.mid(comma + 1).toLatin1();
    if (head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        *payload = QByteArray::fromBase64(QByteArray::fromPercentEncoding(data));
    else
        *payload = QByteArray::fromPercentEncoding(data);
    return true;
}

// The size an embedded picture states, checked before anything is decoded.
bool embeddedFits(const QByteArray &payload)
{
    QBuffer buffer;
    buffer.setData(payload);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The product is taken in 64 bits because two int sides can overflow. A 4096 x 4096 picture is
    // exactly at the limit and fits; a size the reader cannot tell is invalid and refused.
    return size.isValid() && qint64(size.width()) * size.height() <= NoResourceDocument::MaxEmbeddedPixels;
}

} // namespace

bool NoResourceDocument::isAllowed(const QString &name)
{
    QByteArray payload;
    return decodeDataUrl(name, &payload) && embeddedFits(payload);
}

QVariant NoResourceDocument::loadResource(int type, const QUrl &name)
{
    // The base class is not called for any type, since its version reads local files.
    if (type != ImageResource)
        return {};
    QByteArray payload;
    if (!decodeDataUrl(name.toString(), &payload) || !embeddedFits(payload))
        return {};
    QImage image;
    if (!image.loadFromData(payload))
        return {};
    return image;
}

QString plainText(const QString &html)
{
    NoResourceDocument doc;
    doc.setHtml(html);
    return QTextDocumentFragment(&doc).toPlainText();
}

QString withoutResources(const QString &html)
{
    if (!html.contains(QLatin1Char('<')))
        return html;
    NoResourceDocument doc;
    doc.setHtml(html);
    QVector<int> pictures; // positions of the picture characters to take out
    bool backgrounds = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        backgrounds = backgrounds || block.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            backgrounds = backgrounds || format.hasProperty(QTextFormat::BackgroundImageUrl);
            // Equal neighbouring pictures share one fragment, one character each, so each position
            // is noted.
            if (format.isImageFormat() && !NoResourceDocument::isAllowed(format.toImageFormat().name()))
                for (int i = 0; i < fragment.length(); ++i)
                    pictures.append(fragment.position() + i);
        }
    }
    // Tables and frames keep their background pictures in their own formats.
    if (!backgrounds) {
        const QString exported = doc.toHtml();
        backgrounds = exported.contains(QRegularExpression(QStringLiteral("\\sbackground=\"")));
    }
    if (pictures.isEmpty() && !backgrounds)
        return html;

    // Removal goes from the back, so the positions still to come do not shift.
    std::sort(pictures.begin(), pictures.end(), std::greater<int>());
    QTextCursor cursor(&doc);
    for (int position : qAsConst(pictures)) {
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    QString exported = doc.toHtml();
    exported.remove(QRegularExpression(QStringLiteral("\\sbackground=\"[^\"]*\"")));
    // Only the body: the result goes inside a tool tip's own <html><body>.
    const int bodyTag = exported.indexOf(QLatin1String("<body"));
    const int bodyStart = bodyTag < 0 ? -1 : exported.indexOf(QLatin1Char('>'), bodyTag);
    const int bodyEnd = exported.lastIndexOf(QLatin1String("</body>"));
    if (bodyStart < 0 || bodyEnd < bodyStart)
        return plainText(html).toHtmlEscaped();
    // With the bracket closing the body tag at 5 and the end tag at 8, mid(6, 2) gives the two
    // characters between.
    return exported.mid(bodyStart + 1, bodyEnd - bodyStart - 1);
}

} // namespace richtext
