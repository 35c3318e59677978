#include "fileops/pastenames.h"

#include <QRegularExpression>

namespace pastenames {

QString baseName(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString completeSuffix(const QString &name)
{
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString numberedDirName(const QString &name, int n)
{
    return name + QStringLiteral("_%1").arg(n);
}

static QString withSuffix(const QString &base, const QString &name)
{
    return name.contains(QLatin1Char('.')) ? base + QLatin1Char('.') + completeSuffix(name) : base;
}

QString numberedFileName(const QString &name, int n)
{
    return withSuffix(baseName(name) + QStringLiteral("_%1").arg(n), name);
}

QString ownFolderFileName(const QString &name, int n)
{
    static const QRegularExpression trailingNumber(QStringLiteral("_\\d+$"));
    QString base = baseName(name);
    base.remove(trailingNumber);
    return withSuffix(base + QStringLiteral("_%1").arg(n), name);
}

QString firstFree(const std::function<QString(int)> &make, const std::function<bool(const QString &)> &taken)
{
    for (int n = 1;; ++n) {
        const QString candidate = make(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString cleanTypedName(const QString &typed)
{
    QString name = typed;
    for (const QChar c :
         {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':'), QLatin1Char('*'), QLatin1Char('?'),
          QLatin1Char('"'), QLatin1Char('<'), QLatin1Char('>'), QLatin1Char('|')})
        name.replace(c, QLatin1Char('_'));
    return name;
}

bool isAcceptableName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace pastenames
