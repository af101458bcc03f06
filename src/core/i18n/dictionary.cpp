#include "core/i18n/dictionary.h"

namespace {

QString rawText(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

QHash<QString, QString> tableOf(bool contextual)
{
    const std::span<const DictionaryEntry> entries = dictionaryEntries();
    QHash<QString, QString> built;
    built.reserve(qsizetype(entries.size()));
    for (const DictionaryEntry& entry : entries) {
        if (entry.context.isEmpty() == contextual)
            continue;
        built.insert(contextual ? contextualKey(entry.context, entry.french) : rawText(entry.french), rawText(entry.english));
    }
    return built;
}

} // namespace

const QHash<QString, QString>& frenchToEnglish()
{
    static const QHash<QString, QString> table = tableOf(false);
    return table;
}

const QHash<QString, QString>& contextualFrenchToEnglish()
{
    static const QHash<QString, QString> table = tableOf(true);
    return table;
}

QString contextualKey(QStringView context, QStringView french)
{
    // A control character no text holds keeps the two parts apart.
    return context.toString() + QChar(0x1f) + french.toString();
}
