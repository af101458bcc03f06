#include "features/users/domain/username.h"

#include <QRegularExpression>

QString normalizedUsername(const QString& typed)
{
    return typed.trimmed().toLower();
}

bool isValidUsername(const QString& normalized)
{
    // Anchored on the whole text: a plain "$" would also accept a trailing line break.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9._-]{3,40}")));
    return rule.match(normalized).hasMatch();
}
