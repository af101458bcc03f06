#include "core/i18n/translation.h"

#include "core/i18n/app_language.h"
#include "core/i18n/dictionary.h"

QString tr(const QString& french, const TranslationArguments& args)
{
    const bool english = I18n::isEnglish();
    if (!english && args.isEmpty())
        return french;

    QString text = french;
    if (english) {
        const QHash<QString, QString>& dictionary = frenchToEnglish();
        const auto found = dictionary.constFind(french);
        if (found != dictionary.constEnd())
            text = *found;
    }
    for (const auto& [name, value] : args)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.toString());
    return text;
}
