#include "core/synchronization/rules/key_merges.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/synchronization/rules/ledger_totals.h"

namespace {

const QString lots = QStringLiteral("pharmacy_batches");
const QString lotLedger = QStringLiteral("pharmacy_batch_movements");
const QString records = QStringLiteral("pharmacy_products");
const QString products = QStringLiteral("products");

bool isNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

// The key a product yields: the same on every computer, since it comes from the row alone.
QString yieldedKey(const QString& key, const QString& rowId)
{
    return key + u'-' + rowId.right(4).toUpper();
}

} // namespace

KeyMerges::KeyMerges(AppDatabase& database)
    : m_database(database)
{
}

bool KeyMerges::concerns(const Table& table) const
{
    const QString& name = table.actualTableName();
    return name == lots || name == lotLedger || name == records || name == products;
}

RowStep KeyMerges::beforeWrite(PulledPage&, PulledRow& row)
{
    // Two rows of one key (a lot number, a medicine's record, a product's reference) merge.
    m_step = merge(row.table, row.change.entityId, row.values, row.stored);
    return m_step.write ? RowStep::write : RowStep::skip;
}

KeyMerges::Step KeyMerges::merge(const Table& table, const QString& rowId, ColumnValues& values, const SqlRow* stored)
{
    Step step;
    const QString& name = table.actualTableName();
    // A new row meets a key here; a row stored here already holds its key alone, since no service
    // changes a lot's number nor the medicine a record is of: an update meets a key only as a lot
    // merged here comes again, or a product's reference or barcode changes (looked up again).
    if (name == lots) {
        // A live lot here holds its number alone (the unique key); a merged one yields again.
        if (!stored || !isNull(stored->value(QStringLiteral("merged_into"))))
            _lot(rowId, values, step);
    } else if (name == lotLedger) {
        _ledgerRow(values, stored);
    } else if (name == records) {
        if (!stored)
            _record(rowId, values, step);
    } else if (name == products && isNull(valueIn(values, QStringLiteral("deleted_at")))) {
        _productKey(QStringLiteral("sku"), rowId, values, stored);
        _productKey(QStringLiteral("barcode"), rowId, values, stored);
    }
    return step;
}

// What a merged lot is said to have received: its receipts now count in the lot that stays, and
// what it held when it yielded differs from computer to computer (each saw a different version
// of it), so it holds one figure everywhere, the least the schema allows.
constexpr int mergedLotReceived = 1;

void KeyMerges::_lot(const QString& rowId, ColumnValues& values, Step& step)
{
    const QVariant establishment = valueIn(values, QStringLiteral("establishment_id"));
    const QVariant product = valueIn(values, QStringLiteral("product_id"));
    const QVariant number = valueIn(values, QStringLiteral("batch_number"));
    if (isNull(establishment) || isNull(product) || isNull(number))
        return;
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id FROM pharmacy_batches WHERE establishment_id = ? AND product_id = ? AND batch_number = ? "
                       "AND id <> ? AND merged_into IS NULL LIMIT 1"),
        { establishment, product, number, rowId });
    if (other.empty())
        return;
    const QString localId = other.front().at(0).toString();
    if (localId < rowId) {
        // The pulled lot yields: ended as of its creation, its ledger led to the one that stays.
        setIn(values, QStringLiteral("merged_into"), localId);
        setIn(values, QStringLiteral("deleted_at"), valueIn(values, QStringLiteral("created_at")));
        setIn(values, QStringLiteral("quantity"), qint64(0));
        setIn(values, QStringLiteral("initial_quantity"), qint64(mergedLotReceived));
        step.movedFrom = rowId;
        step.survivor = localId;
        return;
    }
    // The local lot yields to the pulled one, and so do the lots that had yielded to it.
    setIn(values, QStringLiteral("merged_into"), QVariant());
    m_database.customStatement(QStringLiteral("UPDATE pharmacy_batches SET merged_into = ?1, deleted_at = created_at, "
                                              "quantity = 0, initial_quantity = ?3 WHERE id = ?2"),
                               { rowId, localId, qint64(mergedLotReceived) });
    m_database.customStatement(QStringLiteral("UPDATE pharmacy_batches SET merged_into = ?1 WHERE merged_into = ?2"),
                               { rowId, localId });
    step.movedFrom = localId;
    step.survivor = rowId;
}

void KeyMerges::_ledgerRow(ColumnValues& values, const SqlRow* stored)
{
    const QVariant lot = valueIn(values, QStringLiteral("batch_id"));
    if (isNull(lot) || (stored && stored->value(QStringLiteral("batch_id")).toString() == lot.toString()))
        return;
    const QVariant survivor =
        m_database.connection().selectValue(QStringLiteral("SELECT merged_into FROM pharmacy_batches WHERE id = ?"), { lot });
    if (!isNull(survivor))
        setIn(values, QStringLiteral("batch_id"), survivor.toString());
}

void KeyMerges::_record(const QString& rowId, const ColumnValues& values, Step& step)
{
    const QVariant product = valueIn(values, QStringLiteral("product_id"));
    if (isNull(product))
        return;
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id FROM pharmacy_products WHERE product_id = ? AND id <> ? LIMIT 1"), { product, rowId });
    if (other.empty())
        return;
    const QString localId = other.front().at(0).toString();
    if (localId < rowId)
        step.write = false;
    else
        m_database.customStatement(QStringLiteral("DELETE FROM pharmacy_products WHERE id = ?"), { localId });
}

void KeyMerges::_productKey(const QString& column, const QString& rowId, ColumnValues& values, const SqlRow* stored)
{
    const QString key = valueIn(values, column).toString();
    const QVariant establishment = valueIn(values, QStringLiteral("establishment_id"));
    if (key.trimmed().isEmpty() || isNull(establishment))
        return;
    // A key the row already holds here is its own (a product that yielded holds its new key).
    if (stored && stored->value(column).toString() == key && isNull(stored->value(QStringLiteral("deleted_at"))))
        return;
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id FROM products WHERE \"%1\" = ? AND establishment_id = ? AND id <> ? AND deleted_at IS NULL "
                       "ORDER BY id LIMIT 1")
            .arg(column),
        { key, establishment, rowId });
    if (other.empty())
        return;
    const QString localId = other.front().at(0).toString();
    if (localId < rowId)
        setIn(values, column, yieldedKey(key, rowId));
    else
        m_database.customStatement(QStringLiteral("UPDATE products SET \"%1\" = ? WHERE id = ?").arg(column),
                                   { yieldedKey(key, localId), localId });
}

void KeyMerges::follow(const Step& step, LedgerTotalsToRecount& totals)
{
    if (step.movedFrom.isEmpty())
        return;
    m_database.customStatement(QStringLiteral("UPDATE pharmacy_batch_movements SET batch_id = ? WHERE batch_id = ?"),
                               { step.survivor, step.movedFrom });
    totals.note(lots, step.survivor, ColumnValues {});
}
