#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// Texts that repeat down one column of a result (a shop, a category, a status, a date-time
// written once for many rows) become one shared string per distinct value instead of one
// allocation per row. A column whose first texts all differ (ids, names) stops being looked up
// after a few rows, and one whose texts mostly differ after a few hundred, so it costs next to
// nothing.
class ColumnTexts final
{
public:
    QString take(const char* data, int size)
    {
        if (m_off || size > maxLength)
            return QString::fromUtf8(data, size);
        const std::string_view text(data, static_cast<size_t>(size));
        // Most often the text of the row before (a shop, a status): compared without hashing.
        if (m_last && m_last->first == text) {
            ++m_hits;
            return m_last->second;
        }
        if (const auto it = m_known.find(text); it != m_known.end()) {
            ++m_hits;
            m_last = &*it;
            return it->second;
        }
        ++m_misses;
        QString value = QString::fromUtf8(data, size);
        // A column whose first texts all differ (ids, names) is not one of repeated texts: it stops
        // being kept early, before every row's text is copied into the lookup for nothing.
        if ((m_hits == 0 && m_misses >= probe) || (m_misses > trial && m_misses > m_hits)) {
            m_off = true;
            m_last = nullptr;
            m_known.clear();
        } else if (m_known.size() < capacity) {
            m_last = &*m_known.emplace(std::string(text), value).first;
        }
        return value;
    }

private:
    static constexpr int maxLength = 64;
    // Up to `capacity` distinct texts are kept; the column is judged only after that many
    // misses, so a few hundred categories or units in any order are still shared.
    static constexpr size_t capacity = 256;
    static constexpr qint64 trial = static_cast<qint64>(capacity);
    static constexpr qint64 probe = 16;

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_known;
    const std::pair<const std::string, QString>* m_last = nullptr;  // elements never move
    qint64 m_hits = 0;
    qint64 m_misses = 0;
    bool m_off = false;
};
