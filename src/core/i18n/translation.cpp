/*
 * Gives a French text in the interface language: the English wording is chosen first, by the
 * unfilled text, and placeholders are filled last. Both `tr` overloads share the same lookup and
 * filling helpers, and differ in that one tries a context's own entry before the plain one.
 */
#include "core/i18n/translation.h"

#include "core/i18n/app_language.h"
#include "core/i18n/dictionary.h"

namespace {

QString filled(QString text, const TranslationArguments& args)
{
    // Each pass works on the result of the previous one: "{a}-{b}" with a = "{b}" then b = 7
    // becomes "{b}-{b}", then "7-7".
    for (const auto& [name, value] : args)
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.toString());
    return text;
}

QString looked(const QHash<QString, QString>& dictionary, const QString& key, const QString& french)
{
    // Testing the iterator tells a missing key from an entry whose text is empty, which is
    // returned as it is.
    const auto found = dictionary.constFind(key);
    return found != dictionary.constEnd() ? *found : french;
}

} // namespace

QStringView textContextName(TextContext context)
{
    switch (context) {
    case TextContext::stockMovement:
        return u"stockMovement";
    case TextContext::stockRegister:
        return u"stockRegister";
    case TextContext::cashMovement:
        return u"cashMovement";
    case TextContext::cashRegister:
        return u"cashRegister";
    }
    return {};
}

QString tr(const QString& french, const TranslationArguments& args)
{
    const bool english = I18n::isEnglish();
    // With nothing to look up or fill, the caller's string is returned as a shared copy.
    if (!english && args.isEmpty())
        return french;
    return filled(english ? looked(frenchToEnglish(), french, french) : french, args);
}

QString tr(TextContext context, const QString& french, const TranslationArguments& args)
{
    if (!I18n::isEnglish())
        return filled(french, args);
    const QHash<QString, QString>& own = contextualFrenchToEnglish();
    const auto found = own.constFind(contextualKey(textContextName(context), french));
    return filled(found != own.constEnd() ? *found : looked(frenchToEnglish(), french, french), args);
}
