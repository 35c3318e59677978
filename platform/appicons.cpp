#include "platform/appicons.h"

#include "platform/pngread.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPixmapCache>
#include <QString>
#include <QStyle>
#include <QThread>

namespace {
void ensureFallbackTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without a desktop session Qt only knows "hicolor", which holds no action icons.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

// One folder of an installed icon theme, as its index describes it.
struct ThemeFolder
{
    QString path; // ends with "/"
    int size = 0, minSize = 0, maxSize = 0, threshold = 2;

    enum Type { Fixed, Scalable, Threshold } type = Threshold;

    // How far its icons are from `iconSize`, as Qt's theme engine measures it.
    int distance(int iconSize) const
    {
        if (type == Fixed)
            return qAbs(size - iconSize);
        const int low = type == Scalable ? minSize : size - threshold;
        const int high = type == Scalable ? maxSize : size + threshold;
        if (iconSize < low)
            return minSize - iconSize;
        if (iconSize > high)
            return iconSize - maxSize;
        return 0;
    }
};

struct Theme
{
    QList<ThemeFolder> folders; // those of scale 1 that are there
    QStringList inherits;
};

Theme readTheme(const QString &name)
{
    Theme theme;
    for (const QString &base : QIcon::themeSearchPaths()) {
        const QString folder = base + QLatin1Char('/') + name;
        QFile index(folder + QStringLiteral("/index.theme"));
        if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // The index is a desktop-entry file: "[folder]" groups of "key=value" lines.
        QHash<QString, QHash<QString, QString>> groups;
        QHash<QString, QString> *group = nullptr;
        while (!index.atEnd()) {
            const QString line = QString::fromUtf8(index.readLine()).trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                group = &groups[line.mid(1, line.size() - 2)];
            } else if (group && !line.startsWith(QLatin1Char('#'))) {
                const int equals = line.indexOf(QLatin1Char('='));
                if (equals > 0)
                    group->insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
            }
        }
        const QHash<QString, QString> head = groups.value(QStringLiteral("Icon Theme"));
        const auto list = [](const QString &value) {
            QStringList items = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString &item : items)
                item = item.trimmed();
            return items;
        };
        theme.inherits = list(head.value(QStringLiteral("Inherits")));
        for (const QString &dir : list(head.value(QStringLiteral("Directories")))) {
            const QHash<QString, QString> keys = groups.value(dir);
            ThemeFolder f;
            f.path = folder + QLatin1Char('/') + dir + QLatin1Char('/');
            f.size = keys.value(QStringLiteral("Size")).toInt();
            f.minSize = keys.value(QStringLiteral("MinSize"), QString::number(f.size)).toInt();
            f.maxSize = keys.value(QStringLiteral("MaxSize"), QString::number(f.size)).toInt();
            f.threshold = keys.value(QStringLiteral("Threshold"), QStringLiteral("2")).toInt();
            const QString type = keys.value(QStringLiteral("Type"));
            f.type = type == QLatin1String("Fixed")      ? ThemeFolder::Fixed
                     : type == QLatin1String("Scalable") ? ThemeFolder::Scalable
                                                         : ThemeFolder::Threshold;
            if (f.size > 0 && keys.value(QStringLiteral("Scale"), QStringLiteral("1")).toInt() == 1 &&
                QFileInfo(f.path).isDir())
                theme.folders << f;
        }
        break;
    }
    return theme;
}

// The name QPixmap::load gives a file's picture in the pixmap cache: the file, its time and its
// size, each number as the hexadecimal digits of its bytes, low digit first.
QString loadCacheKey(const QFileInfo &info)
{
    const auto hex = [](auto value) {
        QString text;
        for (size_t byte = 0; byte < sizeof value; ++byte) {
            const unsigned bits = unsigned(quint64(value) >> (8 * byte)) & 0xff;
            text += QLatin1Char("0123456789abcdef"[bits & 0xf]);
            text += QLatin1Char("0123456789abcdef"[bits >> 4]);
        }
        return text;
    };
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
           hex(uint(info.lastModified().toSecsSinceEpoch())) + hex(quint64(info.size())) + hex(uint(0));
}

// Qt's theme engine reads an icon's PNG with QPixmap::load, which asks every image plugin about the
// file before its own PNG reader takes it. The PNG the engine will take for the tool bar's size is
// read here as PNG and put into the pixmap cache under the name that load looks for, so the engine
// finds it there: the picture and the choice of file stay Qt's. A file Qt chooses otherwise, or
// another Qt's way of naming, leaves only an unused entry.
void cacheToolBarFile(const QString &iconName)
{
    // The pixmap cache serves the window's thread only.
    if (!qApp || QThread::currentThread() != qApp->thread() || !QApplication::style())
        return;
    const int size = QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    // The style's size is a pixel or so off the themes' folder sizes; a theme without a folder as
    // near leaves the engine a farther file or an SVG, which it reads as before.
    constexpr int kFarthest = 1;
    static QHash<QString, Theme> themes;
    // Searched as Qt does: the theme, what it inherits, the fallback theme. hicolor, which Qt
    // searches too, holds programs' icons, not those of commands.
    QStringList chain{QIcon::themeName(), QIcon::fallbackThemeName()};
    for (int i = 0; i < chain.size(); ++i) {
        if (chain.at(i).isEmpty() || chain.at(i) == QLatin1String("hicolor") ||
            chain.indexOf(chain.at(i)) < i)
            continue;
        auto theme = themes.find(chain.at(i));
        if (theme == themes.end())
            theme = themes.insert(chain.at(i), readTheme(chain.at(i)));
        int at = i + 1;
        for (const QString &parent : qAsConst(theme->inherits))
            chain.insert(at++, parent);
        for (int distance = 0; distance <= kFarthest; ++distance) {
            for (const ThemeFolder &folder : qAsConst(theme->folders)) {
                if (folder.type == ThemeFolder::Scalable || folder.distance(size) != distance)
                    continue;
                const QFileInfo png(folder.path + iconName + QStringLiteral(".png"));
                if (!png.exists())
                    continue;
                const QString key = loadCacheKey(png);
                QPixmap cached;
                if (!QPixmapCache::find(key, &cached)) {
                    const QImage image = pngread::read(png.filePath());
                    if (!image.isNull())
                        QPixmapCache::insert(key, QPixmap::fromImage(image));
                }
                return;
            }
        }
    }
}
} // namespace

namespace AppIcons {

QIcon own(const char *ownName)
{
    const QString name = QLatin1String(ownName);
    return QIcon(QStringLiteral(":/icons/") + name +
                 (name.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".svg")));
}

QIcon themed(const char *freedesktopName, const char *ownName)
{
    ensureFallbackTheme();
    return QIcon::fromTheme(QLatin1String(freedesktopName), own(ownName));
}

QIcon toolBarThemed(const char *freedesktopName, const char *ownName)
{
    ensureFallbackTheme();
    const QString name = QLatin1String(freedesktopName);
    if (QIcon::hasThemeIcon(name))
        cacheToolBarFile(name);
    return QIcon::fromTheme(name, own(ownName));
}

} // namespace AppIcons
