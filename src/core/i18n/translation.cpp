#include "core/i18n/translation.h"

QString tr(const QString& french, const TrArgs& args)
{
    QString text = french;
    for (const auto& [name, value] : args)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.isNull() ? QString() : value.toString());
    return text;
}
