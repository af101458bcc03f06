#include "core/i18n/dictionary.h"

const QHash<QString, QString>& frenchToEnglish()
{
    static const QHash<QString, QString> table = [] {
        const std::span<const DictionaryEntry> entries = dictionaryEntries();
        QHash<QString, QString> built;
        built.reserve(qsizetype(entries.size()));
        for (const DictionaryEntry& entry : entries)
            built.insert(QString::fromRawData(entry.french.data(), entry.french.size()),
                         QString::fromRawData(entry.english.data(), entry.english.size()));
        return built;
    }();
    return table;
}
