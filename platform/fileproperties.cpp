/*
 * Gathers the facts about one path as pairs of label and value, and shows them in a dialog.
 * filePropertyRows() builds the finished, translated texts in display order; showFileProperties()
 * turns each pair into a line of a form and takes an empty list to mean that there is nothing to
 * show. The rows are read once, so an open dialog does not follow later changes to the file.
 */
#include "platform/fileproperties.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace platform {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FileProperties", text);
}

QString timeText(const QDateTime &time)
{
    // A file system that keeps no creation time gives an invalid date here.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : tr("Unknown");
}

QString permissionText(QFile::Permissions p)
{
    // The order of the table is the order of the letters, as in "ls -l": mode 0644 gives
    // "rw-r--r--". The Owner flags are the file's own mode bits, not what the current user may do.
    const struct
    {
        QFile::Permission flag;
        char letter;
    } bits[] = {{QFile::ReadOwner, 'r'}, {QFile::WriteOwner, 'w'}, {QFile::ExeOwner, 'x'},
                {QFile::ReadGroup, 'r'}, {QFile::WriteGroup, 'w'}, {QFile::ExeGroup, 'x'},
                {QFile::ReadOther, 'r'}, {QFile::WriteOther, 'w'}, {QFile::ExeOther, 'x'}};
    QString text;
    for (const auto &b : bits)
        text += QLatin1Char(p & b.flag ? b.letter : '-');
    return text;
}

} // namespace

PropertyRows filePropertyRows(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone needs the second test to get its
    // rows.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return {};
    const QLocale locale;
    PropertyRows rows;
    rows.append({tr("Name"), info.fileName()});
    rows.append({tr("Folder"), info.absolutePath()});
    if (info.isSymLink())
        rows.append({tr("Link to"), info.symLinkTarget()});
    if (info.isDir()) {
        const QDir dir(info.absoluteFilePath());
        // Hidden entries count as well, while "." and ".." do not, so an empty folder shows 0 and
        // 0.
        const auto hidden = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const int files = dir.entryList(QDir::Files | hidden).size();
        const int folders = dir.entryList(QDir::Dirs | hidden).size();
        rows.append({tr("Contains"),
                     tr("%1 files, %2 folders").arg(locale.toString(files), locale.toString(folders))});
    } else {
        // 1536 bytes read "1.50 KiB (1,536 bytes)" in an English locale.
        rows.append(
            {tr("Size"),
             tr("%1 (%2 bytes)").arg(locale.formattedDataSize(info.size()), locale.toString(info.size()))});
    }
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    rows.append({tr("Type"), QStringLiteral("%1 (%2)").arg(mime.comment(), mime.name())});
    rows.append({tr("Created"), timeText(info.birthTime())});
    rows.append({tr("Modified"), timeText(info.lastModified())});
    rows.append({tr("Accessed"), timeText(info.lastRead())});
    rows.append({tr("Owner"), QStringLiteral("%1:%2").arg(info.owner(), info.group())});
    rows.append({tr("Permissions"), permissionText(info.permissions())});
    // Other kinds of entry, such as a pipe, are left alone, since reading one could block.
    if (info.isFile()) {
        // The header alone tells the size; no pixels are decoded.
        QImageReader reader(info.absoluteFilePath());
        const QSize size = reader.size();
        // The size is invalid for a file that is no picture, which then gets no such row.
        if (size.isValid())
            rows.append({tr("Picture size"), tr("%1 × %2 pixels").arg(size.width()).arg(size.height())});
    }
    return rows;
}

bool showFileProperties(const QString &path, QWidget *parent)
{
    const PropertyRows rows = filePropertyRows(path);
    if (rows.isEmpty())
        return false;
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("FilePropertiesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("%1 Properties").arg(QFileInfo(path).fileName()));
    auto *form = new QFormLayout;
    for (const auto &row : rows) {
        auto *value = new QLabel(row.second);
        // Without this a label would guess the format, and a file name holding tags could show as
        // rich text.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(row.first + QLatin1Char(':'), value);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto *layout = new QVBoxLayout(dialog);
    // Adding the form to the dialog's layout makes the dialog the parent of the labels, so they
    // are deleted with it.
    layout->addLayout(form);
    layout->addWidget(buttons);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

} // namespace platform
