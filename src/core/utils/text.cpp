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
