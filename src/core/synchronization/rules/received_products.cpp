/*
 * Recognises a stock movement of a received transfer that has the same id on two sides but names a
 * different product on each, and lets the incoming version replace the stored one. The test is
 * sameLineIntoAnotherProduct, which reads either side through a Read function, so stored rows and
 * decoded values compare alike. It serves a pulled row in beforeWrite, the answer to a push in
 * settlesPush and a copy of the account's row in takeAccountCopy. Movements that fail the test are
 * left to the ordinary handling.
 */
#include "core/synchronization/rules/received_products.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/synchronization/row_writer.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"

#include <functional>

namespace {

const QString movements = QStringLiteral("stock_movements");

using Read = std::function<QVariant(const QString&)>;

// Whether `mine` and `theirs` are one line of one transfer booked in, into two products: the same
// transfer, warehouse and quantities, under an id the reception derived.
bool sameLineIntoAnotherProduct(const QString& id, const Read& mine, const Read& theirs)
{
    if (!isDerivedId(id))
        return false;
    const auto text = [](const Read& side, const char* column) { return side(QString::fromLatin1(column)).toString(); };
    for (const Read* side : { &mine, &theirs }) {
        if (text(*side, "movement_type") != u"transfer_in" || text(*side, "reference_type") != u"stock_transfer")
            return false;
    }
    // Values are compared as text, so a null and a missing column both read as empty and two lines
    // without a variant match. Quantities of 12 and 12 pass; 12 and 10 are a real difference and
    // fail.
    for (const char* column : { "reference_id", "warehouse_id", "variant_id", "quantity_in", "quantity_out" }) {
        if (text(mine, column) != text(theirs, column))
            return false;
    }
    // Both products must be named and differ. With the same product on both sides there is nothing
    // for this rule to do.
    const QString product = text(mine, "product_id");
    return !product.isEmpty() && product != text(theirs, "product_id") && !text(theirs, "product_id").isEmpty();
}

// The function keeps a reference to the values, not a copy, so they must outlive it.
Read reading(const ColumnValues& values)
{
    return [&values](const QString& column) { return valueIn(values, column); };
}

Read reading(const SqlRow& row)
{
    return [&row](const QString& column) { return row.value(column); };
}

} // namespace

ReceivedProducts::ReceivedProducts(AppDatabase& database)
    : m_database(database)
{
}

bool ReceivedProducts::concerns(const Table& table) const
{
    return table.actualTableName() == movements;
}

RowStep ReceivedProducts::beforeWrite(PulledPage& page, PulledRow& row)
{
    // Without a stored row there is no other product to compare with, and the row is written
    // normally.
    if (!row.stored || !sameLineIntoAnotherProduct(row.change.entityId, reading(*row.stored), reading(row.values)))
        return RowStep::write;
    // When writeRow returns false, the row still goes through the ordinary write.
    return page.rows.writeRow(page, *this, row.change.entityType, row.change.entityId, row.values) ? RowStep::done
                                                                                                      : RowStep::write;
}

bool ReceivedProducts::settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                   const nlohmann::ordered_json& server) const
{
    Table* table = tables.tableFor(entityType);
    // find is called on JSON objects only; anything else yields end(), which the check below turns
    // into false.
    const auto payload = server.is_object() ? server.find("payload") : server.end();
    const auto id = pushed.is_object() ? pushed.find("id") : pushed.end();
    if (!table || table->actualTableName() != movements || payload == server.end() || !payload->is_object()
        || id == pushed.end() || !id->is_string())
        return false;
    try {
        const ColumnValues mine = tables.sqlValues(*table, pushed);
        const ColumnValues theirs = tables.sqlValues(*table, *payload);
        return sameLineIntoAnotherProduct(QString::fromStdString(id->get<std::string>()), reading(mine), reading(theirs));
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is shown as it is
    }
}

bool ReceivedProducts::takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json&)
{
    Table* table = tables.tableFor(copy.entityType);
    if (!table)
        return false;
    ColumnValues values = tables.sqlValues(*table, copy.payload);
    // Id, sync status and version are set after decoding, so they replace whatever the payload
    // held for them.
    setIn(values, QStringLiteral("id"), copy.entityId);
    setIn(values, QStringLiteral("sync_status"), QStringLiteral("synced"));
    setIn(values, QStringLiteral("version"), copy.version);
    const SqlRows stored = m_database.customSelect(QStringLiteral("SELECT * FROM stock_movements WHERE id = ?"), { copy.entityId });
    // A copy without a product finds no row here either, and so is not written.
    const bool productHere =
        !m_database.customSelect(QStringLiteral("SELECT 1 FROM products WHERE id = ?"), { valueIn(values, QStringLiteral("product_id")) })
             .empty();
    // The account's product not here yet: the pull that follows brings it with the movement.
    if (!stored.empty() && productHere
        && sameLineIntoAnotherProduct(copy.entityId, reading(stored.front()), reading(values)))
        rows.writeCopy(*this, copy, std::move(values));
    // True even when nothing was written; only an unknown entity type returns false.
    return true;
}
