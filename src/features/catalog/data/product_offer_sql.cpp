#include "features/catalog/data/product_offer_sql.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"

#include <QStringList>

QString productKindExpression(const QString& row)
{
    // The hotel's products carry the references it gives them; the salon's and the pharmacy's
    // are named by their live records, each read on its own index.
    return QStringLiteral(
               "(CASE WHEN %1.product_type = 'service' THEN "
               "CASE WHEN substr(%1.sku, 1, 5) = 'NUIT-' OR %1.sku = 'TAXE-SEJOUR' THEN 'stay' "
               "WHEN EXISTS (SELECT 1 FROM beauty_services offer_s WHERE offer_s.establishment_id = %1.establishment_id "
               "AND offer_s.product_id = %1.id AND offer_s.deleted_at IS NULL) THEN 'salon' "
               "ELSE 'service' END "
               "WHEN EXISTS (SELECT 1 FROM pharmacy_products offer_m WHERE offer_m.product_id = %1.id "
               "AND offer_m.deleted_at IS NULL) THEN 'medicine' "
               "WHEN %1.product_type = 'composite' THEN 'dish' "
               "ELSE 'goods' END)")
        .arg(row);
}

QString productOfferCondition(ProductList list, const QString& row)
{
    QStringList offered;
    for (ProductKind kind : { ProductKind::goods, ProductKind::medicine, ProductKind::dish, ProductKind::stay,
                              ProductKind::salonService, ProductKind::service })
        if (listOffers(list, kind))
            offered << QLatin1Char('\'') + productKindName(kind) + QLatin1Char('\'');
    return productKindExpression(row) + QStringLiteral(" IN (") + offered.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool productOffered(AppDatabase& database, ProductList list, const QString& productId)
{
    return database.connection()
        .selectValue(QStringLiteral("SELECT 1 FROM products p WHERE p.id = ? AND ") + productOfferCondition(list),
                     { productId })
        .isValid();
}
