// Sums kept per text key as rows are read: every key keeps its own sums however many keys come,
// and the keys are given back in the order they first came.

#include "features/reports/data/keyed_sums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeyedSums, ManyKeysEachKeepTheirOwnSumsInTheOrderTheyCame)
{
    // Enough keys for the table to grow many times while sums are held, each key met twice
    // (once on the way up, once on the way back) with keys that differ only by their end.
    constexpr int keys = 20'000;
    KeyedSums<long long> sums;
    for (int i = 0; i < keys; ++i)
        sums["product-" + std::to_string(i)] += i;
    for (int i = keys - 1; i >= 0; --i)
        sums["product-" + std::to_string(i)] += 1;
    const std::vector<std::pair<std::string, long long>> taken = sums.take();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(keys));
    for (int i = 0; i < keys; ++i) {
        EXPECT_EQ(taken[static_cast<std::size_t>(i)].first, "product-" + std::to_string(i));
        EXPECT_EQ(taken[static_cast<std::size_t>(i)].second, i + 1);
    }
}

TEST(KeyedSums, AnEmptyKeyAndKeysThatArePrefixesAreApart)
{
    KeyedSums<int> sums;
    for (const char* key : { "", "a", "ab", "a", "", "ab", "ab" })
        ++sums[key];
    EXPECT_EQ(sums.take(), (std::vector<std::pair<std::string, int>> { { "", 2 }, { "a", 2 }, { "ab", 3 } }));
    // Taken, the sums start again from nothing.
    ++sums["a"];
    EXPECT_EQ(sums.take(), (std::vector<std::pair<std::string, int>> { { "a", 1 } }));
}

} // namespace
