#include "platform/appicons.h"

#include "platform/pngread.h"

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmapCache>
#include <QPluginLoader>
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

// QIcon(file) asks Qt's plugin loader for the engine of the file's suffix, and every ask turns the
// description of each linked-in plugin into JSON again: a good part of building the window went
// there. Our icons are therefore made without asking, into the engine Qt would have chosen, in
// the same steps as QIcon::addFile takes.

// The factory of the engine for PNG files: ours, linked in as a static plugin, looked up once.
QIconEnginePlugin *pngEngineFactory()
{
    static QIconEnginePlugin *const factory = []() -> QIconEnginePlugin * {
        for (const QStaticPlugin &plugin : QPluginLoader::staticPlugins()) {
            const QJsonObject data = plugin.metaData();
            if (data.value(QLatin1String("IID")).toString() != QLatin1String(QIconEngineFactoryInterface_iid))
                continue;
            const QJsonArray keys =
                data.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            for (const QJsonValue &key : keys)
                if (key.toString().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
                    return qobject_cast<QIconEnginePlugin *>(plugin.instance());
        }
        return nullptr;
    }();
    return factory;
}

// The file, and its "@2x" twin for a high-resolution screen, in an engine made for it.
QIcon inEngine(QIconEngine *engine, const QString &fileName)
{
    if (!engine)
        return QIcon(fileName);
    if (engine->isNull())
        engine->addFile(fileName, QSize(), QIcon::Normal, QIcon::Off);
    const QString atNx = qt_findAtNxFile(fileName, qApp->devicePixelRatio());
    if (atNx != fileName)
        engine->addFile(atNx, QSize(), QIcon::Normal, QIcon::Off);
    return QIcon(engine);
}

// Whether the icon is in Qt's SVG engine, which keeps one file for each mode and state. The
// engine's name is the first thing an icon writes of itself.
bool inSvgEngine(const QIcon &icon)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << icon;
    QDataStream in(bytes);
    QString key;
    in >> key;
    return key == QLatin1String("svg");
}

QIcon ownFile(const QString &fileName)
{
    const bool svg = fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    const bool png = fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    if (!(svg || png) || !qApp || QThread::currentThread() != qApp->thread() || !QFile::exists(fileName))
        return QIcon(fileName);
    if (png) {
        QIconEnginePlugin *factory = pngEngineFactory();
        return factory ? inEngine(factory->create(fileName), fileName) : QIcon(fileName);
    }
    // Qt's SVG engine is a plugin out of reach but through an icon. The first SVG icon is made as
    // Qt makes it; every later one is a copy of it given its own file, which takes the place of the
    // first one's (our files are all sound SVG, which the engine takes). Never freed: the plugin's
    // code may be gone by the time static objects go.
    static const QIcon *first = nullptr;
    static bool copies = false;
    if (!first) {
        first = new QIcon(fileName);
        copies = inSvgEngine(*first);
        return *first;
    }
    if (!copies)
        return QIcon(fileName);
    QIcon icon = *first;
    icon.addFile(fileName);
    return icon;
}

// QIcon::fromTheme(name, fallback), with our own icon made only when the theme's is not there.
QIcon themeIconOr(const QString &name, const char *ownName)
{
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return AppIcons::own(ownName);
    return icon;
}
} // namespace

namespace AppIcons {

QIcon own(const char *ownName)
{
    const QString name = QLatin1String(ownName);
    return ownFile(QStringLiteral(":/icons/") + name +
                   (name.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".svg")));
}

QIcon themed(const char *freedesktopName, const char *ownName)
{
    ensureFallbackTheme();
    return themeIconOr(QLatin1String(freedesktopName), ownName);
}

QIcon toolBarThemed(const char *freedesktopName, const char *ownName)
{
    ensureFallbackTheme();
    const QString name = QLatin1String(freedesktopName);
    if (QIcon::hasThemeIcon(name))
        cacheToolBarFile(name);
    return themeIconOr(name, ownName);
}

} // namespace AppIcons
