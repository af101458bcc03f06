// A long read widens the connection's page cache while it runs; the cache goes back to its normal
// size when the last reader ends, also when readers overlap or the file opens during one.

#include "support/database_test.h"

#include "core/database/database_connection.h"
#include "core/database/wide_page_cache.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class WidePageCacheTest : public DatabaseTest
{
protected:
    DatabaseConnection& connection() { return m_database->connection(); }
    int cacheKib() { return -connection().selectValue(QStringLiteral("PRAGMA cache_size")).toInt(); }
};

TEST_F(WidePageCacheTest, WidensForTheLastReaderAndComesBack)
{
    EXPECT_EQ(cacheKib(), DatabaseConnection::normalPageCacheKib);
    {
        const WidePageCache first(connection());
        EXPECT_EQ(cacheKib(), DatabaseConnection::widePageCacheKib);
        std::optional<WidePageCache> second(std::in_place, connection());
        second.reset();
        EXPECT_EQ(cacheKib(), DatabaseConnection::widePageCacheKib);
    }
    EXPECT_EQ(cacheKib(), DatabaseConnection::normalPageCacheKib);
}

TEST_F(WidePageCacheTest, AFileOpenedDuringAReadGetsTheWideCache)
{
    m_database = openDatabase();  // not opened until its first statement
    {
        const WidePageCache reader(connection());
        EXPECT_EQ(cacheKib(), DatabaseConnection::widePageCacheKib);
    }
    EXPECT_EQ(cacheKib(), DatabaseConnection::normalPageCacheKib);
}

} // namespace
