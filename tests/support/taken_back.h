#pragma once

// A sale as this computer stores it once it is taken back (the same bill made on another computer
// first): the sale, its payment links and their payments marked deleted as of the sale's date,
// every other column as it was, its status « paid » included. The lists of the trades read it as
// what it has become: a document that counts nowhere.

#include "core/database/app_database.h"

#include <QString>

inline void storeTakenBack(AppDatabase& database, const QString& saleId)
{
    database.customStatement(QStringLiteral("UPDATE payments SET deleted_at = (SELECT sale_date FROM sales WHERE id = ?1) "
                                            "WHERE id IN (SELECT payment_id FROM sale_payments WHERE sale_id = ?1)"),
                             { saleId });
    database.customStatement(QStringLiteral("UPDATE sale_payments SET deleted_at = (SELECT sale_date FROM sales WHERE id = ?1) "
                                            "WHERE sale_id = ?1"),
                             { saleId });
    database.customStatement(QStringLiteral("UPDATE sales SET deleted_at = sale_date WHERE id = ?"), { saleId });
}
