/*
 * Settles a production order completed on two computers, in steps around one pulled page. Before
 * the page's rows are written, prepare() notes the orders that gain an output movement unknown
 * here and the highest versions the page brings. While they are written, beforeWrite() may hold
 * back a forced copy of a done order. Afterwards finish() reads the movements now stored, finds
 * which completion stands, and either sends this computer's figures again or takes its movements
 * back. m_orders and m_pageVersions carry the notes from prepare() to finish(), so both must run
 * for the same page, in that order.
 */
#include "core/synchronization/rules/completion_take_back.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/sql_value.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/conflict_records.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString movementEntity = QStringLiteral("stock_movement");
// The queries below spell 'production_order' out again, so a change of this text must be made in
// them too.
const QString orderEntity = QStringLiteral("production_order");
const QString orderItemEntity = QStringLiteral("production_order_item");

} // namespace

// The database and the diff are held by reference and must outlive the rule.
CompletionTakeBack::CompletionTakeBack(AppDatabase& database, const ConflictDiff& diff, SystemClock clock)
    : m_database(database)
    , m_diff(diff)
    , m_clock(clock)
{
}

// Only the order's own row can need holding back in beforeWrite(); prepare() finds movements,
// lines and products by scanning the page's changes itself.
bool CompletionTakeBack::concerns(const Table& table) const
{
    return table.actualTableName() == u"production_orders";
}

RowStep CompletionTakeBack::beforeWrite(PulledPage& page, PulledRow& row)
{
    // Only a forced copy is examined, any other version being written as it comes. The test of
    // row.stored must precede the call, which reads the stored row.
    if (page.force && row.stored && keepsOwn(row.table, *row.stored, row.values, row.change.version))
        return RowStep::skip;
    return RowStep::write;
}

void CompletionTakeBack::prepare(SyncedTables& tables, const std::vector<RemoteChange>& changes)
{
    // finish() empties m_orders only, so the versions of an earlier page would still be here
    // without this.
    m_orders.clear();
    m_pageVersions.clear();
    for (const RemoteChange& change : changes) {
        if (change.entityType != movementEntity)
            continue;
        // Most movements are sales and receipts: their type, read straight from the payload (in
        // either spelling a payload may use), ends it.
        auto type = change.payload.find("movement_type");
        if (type == change.payload.end())
            type = change.payload.find("movementType");
        // A type that is missing or not a string is not ruled out here: the decoded values below
        // decide.
        if (type != change.payload.end() && type->is_string() && type->get<std::string>() != "production_in")
            continue;
        const ColumnValues values = tables.pulledValues(change);
        if (textIn(values, QStringLiteral("reference_type")) != orderEntity
            || textIn(values, QStringLiteral("movement_type")) != QLatin1String("production_in"))
            continue;
        const QString order = textIn(values, QStringLiteral("reference_id"));
        // A movement already stored brings no new completion. Without this test, a page pulled
        // again would raise the versions and queue the same rows once more.
        if (!order.isEmpty()
            && m_database.customSelect(QStringLiteral("SELECT 1 FROM stock_movements WHERE id = ?"), { change.entityId }).empty())
            m_orders.insert(order);
    }
    if (m_orders.isEmpty())
        return;
    for (const RemoteChange& change : changes) {
        if (change.entityType == orderEntity || change.entityType == orderItemEntity || change.entityType == u"product") {
            // A row may come several times in a page: versions 4, 7 and 5 leave 7. The key is the
            // row's id alone, without its table, and versionAbove() looks it up the same way.
            qint64& version = m_pageVersions[change.entityId];
            version = std::max(version, change.version);
        }
    }
}

void CompletionTakeBack::finish(PulledPage& page)
{
    if (m_orders.isEmpty())
        return;
    // A set has no fixed order; sorting makes the orders be handled in the same sequence on each
    // run.
    QStringList orders(m_orders.cbegin(), m_orders.cend());
    orders.sort();
    m_orders.clear();
    for (const QString& order : orders) {
        std::vector<Output> outputs;
        // Sorted by id, so that the first output is the standing completion's: of outputs "a1" and
        // "c3", "a1" stands. The rest of finish() and sendAgain() rely on this order.
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT id, quantity_in, unit_cost FROM stock_movements WHERE reference_type = 'production_order' "
                                "AND reference_id = ? AND movement_type = 'production_in' ORDER BY id"),
                 { order }))
            outputs.push_back({ row.at(0).toString(), row.at(1).toLongLong(), row.at(2).toLongLong() });
        // One output means one completion, which has nothing to yield to.
        if (outputs.size() < 2)
            continue;
        QSet<QString> own;
        // Materials out are gathered as well as outputs, since a completion is reversed whole and
        // sendAgain() takes its material prices from them.
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT id FROM stock_movements WHERE reference_type = 'production_order' AND reference_id = ? "
                                "AND movement_type IN ('production_in', 'production_out') ORDER BY id"),
                 { order })) {
            if (madeHere(m_database, row.at(0).toString()))
                own.insert(row.at(0).toString());
        }
        const bool standsHere = own.contains(outputs.front().id);
        const bool yieldsHere = std::any_of(outputs.begin() + 1, outputs.end(), [&](const Output& output) { return own.contains(output.id); });
        // A computer that made none of these completions writes nothing: with outputs a, b and c,
        // the one that made b yields, and one that made none stops here.
        if (!standsHere && !yieldsHere)
            continue;
        const QString product =
            m_database.connection().selectValue(QStringLiteral("SELECT product_id FROM production_orders WHERE id = ?"), { order }).toString();
        settleOffers(order, product);
        if (standsHere) {
            sendAgain(order, outputs.front(), outputs, own);
            // The other completions are undone here too, so that nothing waits for the computers
            // that made them: each of them writes the same rows, or finds them written.
            reverse(page, order, own, /*others=*/true);
        } else {
            takeBack(page, order, own);
        }
    }
}

// Holds a copy back only if every condition is met. With a done order here at version 5 that
// produced 10, a copy at version 4 that says 8 is held back; the same copy at version 6 is
// written, and so is one at version 4 whose figures all agree.
bool CompletionTakeBack::keepsOwn(const Table& table, const SqlRow& local, const ColumnValues& values, qint64 version)
{
    if (table.actualTableName() != u"production_orders" || local.value(QStringLiteral("status")).toString() != u"done"
        || version <= 0 || version > local.value(QStringLiteral("version")).toLongLong())
        return false;
    for (const char* figure : { "produced_quantity", "unit_cost", "material_cost", "labor_cost", "overhead_cost" }) {
        const QString column = QString::fromLatin1(figure);
        const QVariant sent = valueIn(values, column);
        // A null figure in the copy counts as no difference, so it alone never holds the row back.
        if (!sent.isNull() && sent.toLongLong() != local.value(column).toLongLong())
            return true;
    }
    return false;
}

void CompletionTakeBack::reverse(PulledPage& page, const QString& orderId, const QSet<QString>& own, bool others)
{
    // Each reversal under one id on every computer, so that it is written once whatever runs again.
    reverseMovements(m_database, m_clock, page, *this,
                     { QStringLiteral("production_take_back"), orderEntity, orderId,
                       QStringLiteral("movement_type IN ('production_in', 'production_out')") },
                     [&](const QString& movement) { return own.contains(movement) != others; });
}

// Writes none of the order's figures: they arrive with the rows that sendAgain() queues on the
// computer whose completion stands.
void CompletionTakeBack::takeBack(PulledPage& page, const QString& orderId, const QSet<QString>& own)
{
    // Reversed here, unless the computer whose completion stands did it first.
    reverse(page, orderId, own, /*others=*/false);

    // The notice the person sees on this computer, settled by « Vu ».
    const QString reference = m_database.connection()
                                  .selectValue(QStringLiteral("SELECT reference FROM production_orders WHERE id = ?"), { orderId })
                                  .toString();
    const QString reason =
        tr(QStringLiteral("Fin de fabrication de l'ordre « {a} » reprise : cet ordre a aussi été terminé sur un autre poste, dont "
                          "la fin de fabrication est retenue. La production enregistrée ici ressort du stock et ses matières y "
                          "reviennent ; l'ordre prend les quantités et les coûts de l'autre poste."),
           { { QStringLiteral("a"), reference } });
    // The notice's id comes from the order alone, so running this again for the same order names
    // the same notice.
    writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("production_orders"), orderEntity, orderId, reason,
                        stableId(QStringLiteral("production_take_back_notice"), orderId));
}

void CompletionTakeBack::sendAgain(const QString& orderId, const Output& standing, const std::vector<Output>& outputs,
                                   const QSet<QString>& own)
{
    const QVariant now = row_codec::toSql(m_clock.now());
    // Quantity and unit cost come from the standing output movement. The material, labour and
    // overhead costs are not in it and stay as stored here, which is why keepsOwn() guards them
    // against a forced copy.
    m_database.customStatement(
        QStringLiteral("UPDATE production_orders SET produced_quantity = ?1, unit_cost = ?2, version = ?3, updated_at = ?4, "
                       "sync_status = 'pending' WHERE id = ?5"),
        { standing.quantity, standing.unitCost, versionAbove(QStringLiteral("production_orders"), orderId), now, orderId });
    SyncQueueWriter(m_database, m_clock)
        .enqueueStoredHere(QStringLiteral("production_orders"), orderEntity, orderId, SyncOperation::update);

    // Each line at the price its material was taken out at here.
    QHash<QString, qint64> costOf;
    for (const SqlRow& movement : m_database.customSelect(
             QStringLiteral("SELECT id, product_id, unit_cost FROM stock_movements WHERE reference_type = 'production_order' "
                            "AND reference_id = ? AND movement_type = 'production_out' ORDER BY id"),
             { orderId })) {
        // Movements of the other completions may be stored here too, at other prices, so only this
        // computer's count. If a material went out in several movements, the one with the greatest
        // id gives the price.
        if (own.contains(movement.at(0).toString()))
            costOf.insert(movement.at(1).toString(), movement.at(2).toLongLong());
    }
    for (const SqlRow& line : m_database.customSelect(
             QStringLiteral("SELECT id, component_id, unit_cost FROM production_order_items WHERE order_id = ? ORDER BY id"), { orderId })) {
        const QString id = line.at(0).toString();
        // A line whose material has no movement made here keeps its stored price, yet is still
        // sent again under a higher version.
        m_database.customStatement(
            QStringLiteral("UPDATE production_order_items SET unit_cost = ?1, version = ?2, updated_at = ?3, sync_status = 'pending' "
                           "WHERE id = ?4"),
            { costOf.value(line.at(1).toString(), line.at(2).toLongLong()),
              versionAbove(QStringLiteral("production_order_items"), id), now, id });
        SyncQueueWriter(m_database, m_clock)
            .enqueueStoredHere(QStringLiteral("production_order_items"), orderItemEntity, id, SyncOperation::update);
    }

    // The product's price, unless it was changed since by other than a completion of this order.
    const SqlRows product = m_database.customSelect(
        QStringLiteral("SELECT p.id, p.purchase_price FROM products p JOIN production_orders o ON o.product_id = p.id WHERE o.id = ?"),
        { orderId });
    if (product.empty())
        return;
    const qint64 price = product.front().at(1).toLongLong();
    // If the completions cost 500 and 520 and the price is 520, it came from one of them and
    // becomes the standing one's; a price of 600 was set otherwise and stays. A price already
    // equal to the standing cost is sent again too, to carry the higher version.
    if (std::none_of(outputs.begin(), outputs.end(), [&](const Output& output) { return output.unitCost == price; }))
        return;
    const QString productId = product.front().at(0).toString();
    m_database.customStatement(
        QStringLiteral("UPDATE products SET purchase_price = ?1, version = ?2, updated_at = ?3, sync_status = 'pending' WHERE id = ?4"),
        { standing.unitCost, versionAbove(QStringLiteral("products"), productId), now, productId });
    SyncQueueWriter(m_database, m_clock).enqueueStoredHere(QStringLiteral("products"), QStringLiteral("product"), productId,
                                                           SyncOperation::update);
}

void CompletionTakeBack::settleOffers(const QString& orderId, const QString& productId)
{
    // The columns a completion writes, of each row it writes.
    static const QSet<QString> orderColumns { QStringLiteral("status"),        QStringLiteral("produced_quantity"),
                                              QStringLiteral("started_at"),    QStringLiteral("completed_at"),
                                              QStringLiteral("material_cost"), QStringLiteral("labor_cost"),
                                              QStringLiteral("overhead_cost"), QStringLiteral("unit_cost") };
    static const QSet<QString> lineColumns { QStringLiteral("consumed_quantity"), QStringLiteral("unit_cost") };
    static const QSet<QString> productColumns { QStringLiteral("purchase_price") };
    const QVariant now = row_codec::toSql(m_clock.now());
    // `identical`: whether an offer of two identical versions is the completion's too.
    const auto settle = [&](const QString& where, const SqlParams& params, const QSet<QString>& columns, bool identical) {
        // `where` is appended bare after AND: a condition holding an OR would need its own
        // brackets, or it would also reach offers already closed.
        for (const SyncConflict& conflict :
             m_database.syncConflicts().select(QStringLiteral("resolution_status = 'open' AND ") + where, params)) {
            try {
                const std::vector<FieldDiff> differences = m_diff.diff(conflict);
                // No difference at all gives no sign that a completion caused the offer, so
                // `identical` decides: true for the order and its lines, false for the product,
                // which other work changes too.
                if (differences.empty() && !identical)
                    continue;
                // An offer about other fields too keeps them alone.
                if (std::any_of(differences.begin(), differences.end(),
                                [&](const FieldDiff& difference) { return !columns.contains(difference.column); })) {
                    conflict_records::yieldColumns(m_database, conflict, columns);
                    continue;
                }
            } catch (const std::exception&) {
                // An offer that cannot be compared stays open for the person, and the others are
                // still settled.
                continue;
            }
            // This only closes the offer and writes no figure, whichever completion stands:
            // sendAgain() or the other computer's rows bring those.
            m_database.customStatement(
                QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_at = ? WHERE id = ?"),
                { now, conflict.id });
        }
    };
    settle(QStringLiteral("entity_type = 'production_order' AND entity_id = ?"), { orderId }, orderColumns, true);
    settle(QStringLiteral("entity_type = 'production_order_item' AND entity_id IN "
                          "(SELECT id FROM production_order_items WHERE order_id = ?)"),
           { orderId }, lineColumns, true);
    // The product's parallel change, when its price is all that differs.
    settle(QStringLiteral("entity_type = 'product' AND entity_id = ?"), { productId }, productColumns, false);
}

qint64 CompletionTakeBack::versionAbove(const QString& table, const QString& id) const
{
    // The stored version alone is not enough, since a row held back by beforeWrite() leaves its
    // version only in m_pageVersions. With 4 stored and 7 in the page the result is 8; a row the
    // page did not bring counts as 0 there, giving 5. `table` goes into the SQL as text, so pass
    // fixed names only.
    const qint64 local =
        m_database.connection().selectValue(QStringLiteral("SELECT version FROM \"%1\" WHERE id = ?").arg(table), { id }).toLongLong();
    return std::max(local, m_pageVersions.value(id)) + 1;
}
