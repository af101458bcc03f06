#include "core/synchronization/rules/stock_balances.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/utils/ids.h"

namespace {

// Where a movement's stock is held, and how much it moved (in minus out).
struct Moved {
    QVariant warehouseId;
    QVariant productId;
    QString variantKey;  // the empty text for stock not held by variant: the balance key holds no null
    qint64 quantity = 0;

    bool sameBalance(const Moved& other) const
    {
        return warehouseId == other.warehouseId && productId == other.productId && variantKey == other.variantKey;
    }
};

template<typename Read>
Moved movedBy(Read&& read)
{
    const auto integer = [&](const char* column) {
        const QVariant value = read(QString::fromLatin1(column));
        return value.isNull() ? 0 : value.toLongLong();
    };
    const QVariant variant = read(QStringLiteral("variant_id"));
    return { read(QStringLiteral("warehouse_id")), read(QStringLiteral("product_id")),
             variant.isNull() ? QStringLiteral("") : variant.toString(), integer("quantity_in") - integer("quantity_out") };
}

} // namespace

StockBalances::StockBalances(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool StockBalances::concerns(const Table& table) const
{
    return table.actualTableName() == u"stock_movements";
}

void StockBalances::afterWrite(PulledPage&, PulledRow& row)
{
    if (row.changed)
        return;  // an update: what the movement moved never changes
    const Moved written = movedBy([&](const QString& column) { return valueIn(row.values, column); });
    std::vector<Moved> moves;
    if (row.stored) {
        // Written whole in place of the movement here: the same figures move nothing.
        const Moved before = movedBy([&](const QString& column) { return row.stored->value(column); });
        if (before.sameBalance(written) && before.quantity == written.quantity)
            return;
        moves.push_back({ before.warehouseId, before.productId, before.variantKey, -before.quantity });
    }
    moves.push_back(written);
    const QVariant at = row_codec::toSql(m_clock.now());
    for (const Moved& move : moves) {
        // A balance's id is this computer's own, never one of a change's derived ids.
        m_database.customStatement(
            QStringLiteral("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) DO UPDATE SET "
                           "quantity = quantity + excluded.quantity, updated_at = excluded.updated_at"),
            { freshId(), move.warehouseId, move.productId, move.variantKey, move.quantity, at });
    }
}
