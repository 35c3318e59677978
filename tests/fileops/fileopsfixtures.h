#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <unistd.h>

namespace fixtures {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray bytes(char c, int size)
{
    return QByteArray(size, c);
}

// Every name below a folder, hidden ones too, links not followed, with "/" for sub-folders.
inline QStringList treeNames(const QString &root, const QString &prefix = QString())
{
    QStringList names;
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString name = prefix + info.fileName();
        if (info.isDir() && !info.isSymLink()) {
            names.append(name + QLatin1Char('/'));
            names += treeNames(info.absoluteFilePath(), name + QLatin1Char('/'));
        } else {
            names.append(name);
        }
    }
    return names;
}

// Where the trash below `trashDir` keeps the entry that came from `original` (as its
// ".trashinfo" file's "Path=" names it: absolute, or relative to a volume's top folder), or an
// empty string when no information file names it.
inline QString trashedEntry(const QString &trashDir, const QString &original)
{
    const QDir info(trashDir + QStringLiteral("/info"));
    for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
        const QList<QByteArray> lines = readFile(info.filePath(name)).split('\n');
        if (lines.value(0) != "[Trash Info]" || !lines.value(2).startsWith("DeletionDate="))
            continue;
        if (!lines.value(1).startsWith("Path="))
            continue;
        const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(lines.value(1).mid(5)));
        if (path == original || original.endsWith(QLatin1Char('/') + path))
            return trashDir + QStringLiteral("/files/") + name.chopped(int(qstrlen(".trashinfo")));
    }
    return QString();
}

// A second file system for the test: a tmpfs of the given size, mounted while the object lives.
// Needs root; mounted() tells whether it worked.
class Tmpfs
{
public:
    explicit Tmpfs(const QString &options = QStringLiteral("size=8m"))
    {
        if (::geteuid() != 0 || !dir.isValid())
            return;
        ok = QProcess::execute(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                QStringLiteral("tmpfs"), dir.path()}) == 0;
    }
    ~Tmpfs()
    {
        if (ok)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir.path()});
    }
    bool mounted() const { return ok; }
    QString path() const { return dir.path(); }
    // Mounts it again with other options ("ro" makes it read-only).
    bool remount(const QString &options)
    {
        return ok && QProcess::execute(
                         QStringLiteral("mount"),
                         {QStringLiteral("-o"), QStringLiteral("remount,") + options, dir.path()}) == 0;
    }

private:
    QTemporaryDir dir;
    bool ok = false;
};

#define REQUIRE_TMPFS(fs)                                                                                    \
    if (!(fs).mounted())                                                                                     \
        QSKIP("no second file system here: mounting a tmpfs needs root");

// Answers the modal dialogs a command opens, one answer for each, in order, from inside their
// own event loops. Widgets that accept() returns false for are passed over (the progress window).
class DialogAnswerer : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit DialogAnswerer(std::function<bool(QWidget *)> accept = nullptr) : accept_(std::move(accept))
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }
    void add(const Answer &answer) { answers.append(answer); }
    int answered() const { return count; }
    int pending() const { return answers.size(); }

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->property("answered").toBool())
            return;
        if (accept_ && !accept_(w))
            return;
        w->setProperty("answered", true);
        ++count;
        if (answers.isEmpty()) {
            // Not expected: closing it keeps the test from hanging; the count shows it.
            w->close();
            return;
        }
        const Answer answer = answers.takeFirst();
        answer(w);
    }

    QTimer timer;
    QList<Answer> answers;
    std::function<bool(QWidget *)> accept_;
    int count = 0;
};

} // namespace fixtures
