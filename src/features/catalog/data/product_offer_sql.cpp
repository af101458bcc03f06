#include "features/catalog/data/product_offer_sql.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"

#include <QStringList>

#include <iterator>

namespace {

constexpr ProductKind everyKind[] = { ProductKind::article, ProductKind::service, ProductKind::salonService,
                                      ProductKind::night, ProductKind::touristTax };

} // namespace

QString productKindExpression(const QString& row)
{
    // The hotel's products are the services carrying the references it gives them (a shop's own
    // goods under such a reference stay goods); the salon's are named by their live records, read
    // on their own index only for a service that is no stay.
    return QStringLiteral(
               "(CASE WHEN %1.product_type IS NOT 'service' THEN 'article' "
               "WHEN substr(%1.sku, 1, 5) = 'NUIT-' THEN 'night' "
               "WHEN %1.sku = 'TAXE-SEJOUR' THEN 'tax' "
               "WHEN EXISTS (SELECT 1 FROM beauty_services offer_s WHERE offer_s.establishment_id = %1.establishment_id "
               "AND offer_s.product_id = %1.id AND offer_s.deleted_at IS NULL) THEN 'salon' "
               "ELSE 'service' END)")
        .arg(row);
}

QString productOfferCondition(ProductList list, const QString& row)
{
    QStringList offered;
    for (ProductKind kind : everyKind)
        if (listOffers(list, kind))
            offered << QLatin1Char('\'') + productKindName(kind) + QLatin1Char('\'');
    QString condition;
    if (offered.size() == int(std::size(everyKind)))
        condition = QStringLiteral("1");
    else if (offered.isEmpty())
        condition = QStringLiteral("0");
    else
        condition = productKindExpression(row) + QStringLiteral(" IN (") + offered.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The room charge leaves out every product coded as a night, goods included, in any case.
    if (list == ProductList::roomCharge)
        condition += QStringLiteral(" AND (%1.sku IS NULL OR %1.sku NOT LIKE 'NUIT-%')").arg(row);
    return condition;
}

bool productOffered(AppDatabase& database, ProductList list, const QString& productId)
{
    return database.connection()
        .selectValue(QStringLiteral("SELECT 1 FROM products p WHERE p.id = ? AND ") + productOfferCondition(list),
                     { productId })
        .isValid();
}
