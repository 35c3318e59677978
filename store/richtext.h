#pragma once

#include <QString>
#include <QTextDocument>

// Caption details are rich text from files anyone may have written. Qt's rich text loads the
// files its <img> and background references name (/dev/zero, a huge PSD...); these helpers
// never let it.
namespace richtext {

// A document that loads no resource but small pictures embedded as data: URLs.
class NoResourceDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;
    // Embedded pictures larger than this many pixels are not decoded.
    static constexpr qint64 MaxEmbeddedPixels = 16LL * 1024 * 1024;
    static bool isAllowed(const QString &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

// The plain text of rich text, as QTextDocumentFragment::fromHtml(html).toPlainText() gives it.
QString plainText(const QString &html);

// The rich text as it stands when it refers to nothing outside itself; otherwise the same text
// without its pictures and background pictures, so that whoever shows it loads nothing.
QString withoutResources(const QString &html);

} // namespace richtext
