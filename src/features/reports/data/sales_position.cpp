/*
 * Reads two present-day balances of one establishment as single SQL sums, with COALESCE turning
 * the NULL of an empty selection into 0.
 */
#include "features/reports/data/sales_position.h"

#include "core/database/database_connection.h"
#include "core/utils/input_bounds.h"

qint64 receivablesNow(DatabaseConnection& db, const QString& establishmentId)
{
    // Sales that owe nothing add nothing: leaving them out lets the index of the owing ones answer
    // alone.
    return exactFigure(db.selectValue(QStringLiteral("SELECT COALESCE(SUM(balance_due), 0) AS v FROM standing_sales WHERE establishment_id = ?1 "
                                         "AND status IN %1 AND balance_due <> 0")
                              .arg(countedSaleStatuses),
                          { establishmentId }));
}

qint64 supplierDebtsNow(DatabaseConnection& db, const QString& establishmentId)
{
    // The two-argument MAX floors each purchase at 0 before summing, so an overpaid one cannot
    // offset another: 100 received, 30 returned and 90 paid counts 0, not -20.
    return exactFigure(db.selectValue(QStringLiteral("SELECT COALESCE(SUM(MAX(received_amount - returned_amount - paid_amount, 0)), 0) "
                                         "AS v FROM purchases WHERE establishment_id = ?1 AND status <> 'cancelled'"),
                          { establishmentId }));
}
