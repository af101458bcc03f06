#include "features/services/data/services_service.h"

#include "core/database/watched_query.h"

ServicesService::ServicesService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_sales(database, clock)
{
}

WatchedQuery* ServicesService::watchCatalog(const QString& establishmentId, QObject* parent)
{
    const QString sql = QStringLiteral("SELECT %1 FROM products p WHERE p.establishment_id = ? AND p.deleted_at IS NULL "
                                       "AND p.product_type = 'service' ORDER BY p.name, p.rowid")
                            .arg(m_database.products().prefixedColumns(QStringLiteral("p")));
    return m_database.watch(sql, { establishmentId }, parent);
}

std::vector<Product> ServicesService::productsOf(const WatchedQuery& query)
{
    std::vector<Product> products;
    products.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        products.push_back(Product::fromRow(row, QStringLiteral("p")));
    return products;
}
