/*
 * Builds and checks the names that a paste hands out, purely as string work. The numbering
 * functions are meant to be called with rising n by firstFree, whose `taken` callback alone
 * decides what counts as in use.
 */
#include "fileops/pastenames.h"

#include "platform/fileparts.h"

#include <QRegularExpression>

namespace pastenames {

QString numberedDirName(const QString &name, int n)
{
    return name + QStringLiteral("_%1").arg(n);
}

// The suffix starts at the first dot, so "a.tar.gz" with n = 2 becomes "a_2.tar.gz".
static QString withSuffix(const QString &base, const QString &name)
{
    return name.contains(QLatin1Char('.')) ? base + QLatin1Char('.') + fileparts::afterFirstDot(name) : base;
}

QString numberedFileName(const QString &name, int n)
{
    return withSuffix(fileparts::beforeFirstDot(name) + QStringLiteral("_%1").arg(n), name);
}

QString ownFolderFileName(const QString &name, int n)
{
    // Anchored to the end of the base, so only the last number goes: "a_1_2" with n = 3 gives
    // "a_1_3".
    static const QRegularExpression trailingNumber(QStringLiteral("_\\d+$"));
    QString base = fileparts::beforeFirstDot(name);
    base.remove(trailingNumber);
    return withSuffix(base + QStringLiteral("_%1").arg(n), name);
}

// There is no upper limit: the loop ends only when `taken` returns false.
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
