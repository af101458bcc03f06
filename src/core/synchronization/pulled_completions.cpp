/*
 * Finds the production completions in a page of pulled changes that would bring a product in a
 * second time, and groups the rows of each into one RefusedDocument. refusedCompletions first
 * picks the orders from their production_in movements, then goes through the page again for the
 * rows of each order. Both passes share `values`, the converted payloads of the movements. The
 * database is only queried, and rows are named by their index in `changes`, so the page must keep
 * its order while the result is in use.
 */
#include "core/synchronization/pulled_completions.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/sync_applier.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

const QString movementEntity = QStringLiteral("stock_movement");
const QString orderEntity = QStringLiteral("production_order");
const QString orderItemEntity = QStringLiteral("production_order_item");

// An absent column and a null one both read as empty text, so callers need one test for "no
// reference".
QString textOf(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return value.isNull() ? QString() : value.toString();
    }
    return {};
}

// A payload that cannot be converted, or an entity type without a table, gives an empty list. Such
// a row then matches no order, and the rest of the page is still examined.
ColumnValues valuesOf(SyncApplier& applier, const RemoteChange& change)
{
    if (const Table* table = applier.tableFor(change.entityType)) {
        try {
            return applier.sqlValues(*table, change.payload);
        } catch (const std::exception&) {
            // Its own refusal says why when it is written.
        }
    }
    return {};
}

} // namespace

std::vector<RefusedDocument> refusedCompletions(AppDatabase& database, SyncApplier& applier,
                                                const std::vector<RemoteChange>& changes)
{
    // Looks at entity names only, so a page without movements costs no conversion and no query.
    const bool any = std::any_of(changes.begin(), changes.end(),
                                 [](const RemoteChange& change) { return change.entityType == movementEntity; });
    if (!any)
        return {};
    // One slot per change, at the same index; an empty slot is a movement not converted yet, or
    // one that could not be.
    std::vector<ColumnValues> values(changes.size());
    // The orders whose product comes in by a movement not here yet, while the order is done here
    // with its product already in: that movement is a second completion. (An order done here by a
    // pulled row whose movements come in a later page has no output here yet.)
    QSet<QString> refused;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].entityType != movementEntity)
            continue;
        // Most movements are sales and receipts: their type, read straight from the payload, ends it.
        // (its key in either spelling a payload may use).
        auto type = changes[i].payload.find("movement_type");
        if (type == changes[i].payload.end())
            type = changes[i].payload.find("movementType");
        // Only a readable type other than production_in ends it here. A type that is missing or
        // not a text goes on to the conversion, and is tested again on the converted values.
        if (type != changes[i].payload.end() && type->is_string() && type->get<std::string>() != "production_in")
            continue;
        values[i] = valuesOf(applier, changes[i]);
        if (textOf(values[i], QStringLiteral("reference_type")) != orderEntity
            || textOf(values[i], QStringLiteral("movement_type")) != QLatin1String("production_in"))
            continue;
        const QString order = textOf(values[i], QStringLiteral("reference_id"));
        // One movement is enough to refuse an order, so its further outputs need no query.
        if (order.isEmpty() || refused.contains(order))
            continue;
        // Say an order is done here with output M1. A pulled M2 finds the row, and the order is
        // refused; M1 coming back fails the NOT EXISTS and is let through. An order not done here
        // finds nothing either way.
        const bool doneHere = !database
                                   .customSelect(QStringLiteral("SELECT 1 FROM production_orders o WHERE o.id = ?1 AND o.status = 'done' "
                                                                "AND NOT EXISTS (SELECT 1 FROM stock_movements WHERE id = ?2) "
                                                                "AND EXISTS (SELECT 1 FROM stock_movements m WHERE m.reference_type = "
                                                                "'production_order' AND m.reference_id = ?1 "
                                                                "AND m.movement_type = 'production_in')"),
                                                 { order, changes[i].entityId })
                                   .empty();
        if (doneHere)
            refused.insert(order);
    }
    if (refused.isEmpty())
        return {};

    // The first pass left out the movements of other types, among them the materials a completion
    // takes out. They are converted only now, when some order is refused and its rows must be
    // gathered.
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].entityType == movementEntity && values[i].empty())
            values[i] = valuesOf(applier, changes[i]);
    }
    QStringList orders(refused.cbegin(), refused.cend());
    // A QSet has no stable order; sorting gives the same list of documents for the same page.
    orders.sort();
    std::vector<RefusedDocument> documents;
    for (const QString& order : orders) {
        std::vector<size_t> rows;
        for (size_t i = 0; i < changes.size(); ++i) {
            const RemoteChange& change = changes[i];
            bool member = false;
            if (change.entityType == orderEntity)
                member = change.entityId == order;
            else if (change.entityType == orderItemEntity)
                member = textOf(valuesOf(applier, change), QStringLiteral("order_id")) == order;
            else if (change.entityType == movementEntity)
                // A movement already here (this computer's own, come back) is no part of it.
                member = textOf(values[i], QStringLiteral("reference_type")) == orderEntity
                    && textOf(values[i], QStringLiteral("reference_id")) == order
                    && database.customSelect(QStringLiteral("SELECT 1 FROM stock_movements WHERE id = ?"), { change.entityId })
                           .empty();
            // Indices are added in page order, so rows.front() below is the earliest row of the
            // completion.
            if (member)
                rows.push_back(i);
        }
        // The order's own row leads; without it in the page, the first row of the completion.
        const auto lead = std::find_if(rows.begin(), rows.end(), [&](size_t i) { return changes[i].entityType == orderEntity; });
        // `rows` is never empty: the movement that had the order refused is in the page, names
        // this order and is not in the database, so it was taken as a member.
        const size_t leadRow = lead == rows.end() ? rows.front() : *lead;
        // The lead must not also be a member. With rows 4, 5 and 7 and the order at 5, the lead is
        // 5 and the members are 4 and 7.
        rows.erase(std::find(rows.begin(), rows.end(), leadRow));
        // Read from the local row, which exists since the order was found done here; the page may
        // not hold the order at all.
        const QString reference = database.connection()
                                      .selectValue(QStringLiteral("SELECT reference FROM production_orders WHERE id = ?"), { order })
                                      .toString();
        documents.push_back(
            { leadRow, std::move(rows),
              tr(QStringLiteral("Ordre de fabrication « {a} » déjà terminé sur ce poste : la fin de fabrication de l'autre "
                                "poste n'est enregistrée ni avec sa production ni avec ses consommations."),
                 { { QStringLiteral("a"), reference } }) });
    }
    return documents;
}

std::vector<RefusedDocument> refusedPageDocuments(AppDatabase& database, SyncApplier& applier,
                                                  const std::vector<RemoteChange>& changes, const QSet<QString>& settled)
{
    std::vector<RefusedDocument> documents = refusedDocuments(database, applier, changes, settled);
    // Both lists point into the same `changes`, so they can be joined without renumbering.
    for (RefusedDocument& completion : refusedCompletions(database, applier, changes))
        documents.push_back(std::move(completion));
    return documents;
}
