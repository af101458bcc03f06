/*
 * Widens the connection's page cache on construction and narrows it again on destruction.
 */
#include "core/database/wide_page_cache.h"

#include "core/database/database_connection.h"

WidePageCache::WidePageCache(DatabaseConnection& connection)
    : m_connection(connection)
{
    m_connection.widenPageCache();
}

WidePageCache::~WidePageCache()
{
    m_connection.narrowPageCache();
}
