/*
 * Gathers the products of the cart lines that carry no prescription, asks the database in one
 * query which of them need one, and refuses the cart at the first such line.
 */
#include "features/sales/data/prescription_rule.h"

#include "core/database/app_database.h"
#include "core/database/sql_value.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <QSet>

void requirePrescriptions(AppDatabase& database, const std::vector<CartLine>& lines)
{
    SqlParams ids;
    for (const CartLine& line : lines)
        if (!line.prescription && !ids.contains(line.productId))
            ids << line.productId;
    // With an empty cart, or one whose lines all carry a prescription, no query is run.
    if (ids.isEmpty())
        return;
    QSet<QString> listed;
    for (const SqlRow& row : database.customSelect(
             QStringLiteral("SELECT product_id FROM pharmacy_products WHERE product_id IN (%1) AND deleted_at IS NULL "
                            "AND (requires_prescription = 1 OR is_narcotic = 1)")
                 .arg(boundMarkers(ids.size())),
             ids))
        listed.insert(row.value(QStringLiteral("product_id")).toString());
    // The cart is walked again, rather than the query's rows, so that the line named is the first
    // in cart order.
    for (const CartLine& line : lines)
        if (!line.prescription && listed.contains(line.productId))
            throw BusinessException(tr(QStringLiteral("« {a} » est délivré uniquement sur ordonnance."),
                                       { { QStringLiteral("a"), line.name } }));
}
