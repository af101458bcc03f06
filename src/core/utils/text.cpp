/*
 * Normalises text typed by a user: blank input becomes absent, and LIKE wildcards are escaped.
 */
#include "core/utils/text.h"

std::optional<QString> trimmedOrAbsent(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> trimmedOrAbsent(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return trimmedOrAbsent(*text);
}

QString likeLiteral(const QString& text)
{
    QString escaped = text;
    // The backslash goes first; done later, it would double those added for "%" and "_".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped;
}
