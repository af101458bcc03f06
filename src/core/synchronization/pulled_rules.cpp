/*
 * Looks for another local row that already holds the place a row claims, and throws
 * PulledRuleBreach with that row's id when there is one. The rules are data: each ties a table to
 * a query and a message, and checkPulledRules runs those of the table it is given. The queries
 * join the table to itself from the row's id alone, so the row must be written before the check,
 * and a throw does not undo that write.
 */
#include "core/synchronization/pulled_rules.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"

#include <vector>

namespace {

// A new rule's query must return three columns in this order, as they are read by position; a
// reason without "{b}" still needs a third one, as the '' of cash_sessions shows.
struct PulledRule {
    QString table;
    // Finds another row that holds the same place as the row ?1 (the written row as `n`, the
    // others as `o`): its id, then the texts of the reason's "{a}" and "{b}".
    QString holder;
    QString reason;
};

const std::vector<PulledRule>& rules()
{
    // Built on the first call and then shared. In the products query, `o.sku IS NOT n.sku` is 0
    // for a shared reference and 1 otherwise, so a reference match sorts before a barcode match.
    // The trim tests keep blank references and barcodes from matching each other.
    static const std::vector<PulledRule> all {
        // The reference first, then the barcode, as the catalogue checks them; one lookup for both.
        { QStringLiteral("products"),
          QStringLiteral("SELECT o.id, CASE WHEN o.sku = n.sku THEN 'référence' ELSE 'code-barres' END, "
                         "CASE WHEN o.sku = n.sku THEN n.sku ELSE n.barcode END FROM products n JOIN products o "
                         "ON o.establishment_id = n.establishment_id AND o.id <> n.id AND o.deleted_at IS NULL "
                         "AND ((trim(n.sku) <> '' AND o.sku = n.sku) OR (trim(n.barcode) <> '' AND o.barcode = n.barcode)) "
                         "WHERE n.id = ?1 AND n.deleted_at IS NULL "
                         "ORDER BY o.sku IS NOT n.sku, o.id LIMIT 1"),
          QStringLiteral("Référence déjà utilisée sur ce poste : {a} « {b} ».") },
        { QStringLiteral("cash_sessions"),
          QStringLiteral("SELECT o.id, r.name, '' FROM cash_sessions n JOIN cash_sessions o ON o.cash_register_id = "
                         "n.cash_register_id AND o.user_id = n.user_id AND o.id <> n.id AND o.status = 'open' "
                         "AND o.deleted_at IS NULL LEFT JOIN cash_registers r ON r.id = n.cash_register_id "
                         "WHERE n.id = ?1 AND n.status = 'open' AND n.deleted_at IS NULL ORDER BY o.id LIMIT 1"),
          QStringLiteral("Une autre session de ce caissier est déjà ouverte sur la caisse « {a} » : clôturez l'une des "
                         "deux.") },
    };
    return all;
}

} // namespace

void checkPulledRules(AppDatabase& database, const Table& table, const QString& rowId)
{
    const QString& name = table.actualTableName();
    for (const PulledRule& rule : rules()) {
        // Rules of one table run in the order listed, and the first that finds a holder ends the
        // check.
        if (rule.table != name)
            continue;
        const SqlRows holder = database.customSelect(rule.holder, { rowId });
        if (!holder.empty())
            throw PulledRuleBreach(tr(rule.reason, { { QStringLiteral("a"), holder.front().at(1).toString() },
                                                     { QStringLiteral("b"), holder.front().at(2).toString() } }),
                                   holder.front().at(0).toString());
    }
}
