#pragma once

// Sums kept per text key (a product, a user, a payment method, a day) as the rows are read, each
// row's key looked up by its bytes in place. The keys sit in one open-addressed table of slots
// that hold a part of the key's hash beside its entry, so that a lookup among many keys reads one
// slot and the one entry it finds: a period's lines are summed over tens of thousands of products.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template<typename Sums>
class KeyedSums
{
public:
    Sums& operator[](std::string_view key)
    {
        const std::size_t hash = std::hash<std::string_view> {}(key);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        for (std::size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.entry == 0) {
                m_entries.emplace_back(std::string(key), Sums {});
                slot = { tag, static_cast<std::uint32_t>(m_entries.size()) };
                return m_entries.back().second;
            }
            if (slot.tag == tag && m_entries[slot.entry - 1].first == key)
                return m_entries[slot.entry - 1].second;
        }
    }

    // The keys and their sums, in the order the keys first came; the sums are left empty.
    std::vector<std::pair<std::string, Sums>> take()
    {
        std::vector<std::pair<std::string, Sums>> entries = std::move(m_entries);
        m_entries.clear();
        m_slots.clear();
        return entries;
    }

private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;  // the entry's place + 1; 0 for a free slot
    };

    void grow()
    {
        m_slots.assign(std::max<std::size_t>(16, m_slots.size() * 2), Slot {});
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const std::size_t hash = std::hash<std::string_view> {}(m_entries[i].first);
            std::size_t at = hash & (m_slots.size() - 1);
            while (m_slots[at].entry != 0)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = { static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(i + 1) };
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::pair<std::string, Sums>> m_entries;
};
