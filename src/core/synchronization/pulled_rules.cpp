#include "core/synchronization/pulled_rules.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"

#include <vector>

namespace {

struct PulledRule {
    QString table;
    // Finds another row that holds the same place as the row ?1, with the value that shows it:
    // the written row as `n`, the others as `o`.
    QString holder;
    // "{a}": the value that shows the place.
    QString reason;
};

const std::vector<PulledRule>& rules()
{
    static const std::vector<PulledRule> all {
        { QStringLiteral("products"),
          QStringLiteral("SELECT o.id, n.sku FROM products n JOIN products o ON o.sku = n.sku "
                         "AND o.establishment_id = n.establishment_id AND o.id <> n.id AND o.deleted_at IS NULL "
                         "WHERE n.id = ?1 AND n.deleted_at IS NULL AND trim(n.sku) <> '' ORDER BY o.id LIMIT 1"),
          QStringLiteral("Référence déjà utilisée sur ce poste : référence « {a} ».") },
        { QStringLiteral("products"),
          QStringLiteral("SELECT o.id, n.barcode FROM products n JOIN products o ON o.barcode = n.barcode "
                         "AND o.establishment_id = n.establishment_id AND o.id <> n.id AND o.deleted_at IS NULL "
                         "WHERE n.id = ?1 AND n.deleted_at IS NULL AND trim(n.barcode) <> '' ORDER BY o.id LIMIT 1"),
          QStringLiteral("Référence déjà utilisée sur ce poste : code-barres « {a} ».") },
        { QStringLiteral("cash_sessions"),
          QStringLiteral("SELECT o.id, r.name FROM cash_sessions n JOIN cash_sessions o ON o.cash_register_id = "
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
        if (rule.table != name)
            continue;
        const SqlRows holder = database.customSelect(rule.holder, { rowId });
        if (!holder.empty())
            throw PulledRuleBreach(tr(rule.reason, { { QStringLiteral("a"), holder.front().at(1).toString() } }),
                                   holder.front().at(0).toString());
    }
}
