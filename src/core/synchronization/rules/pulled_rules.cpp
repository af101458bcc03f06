#include "core/synchronization/rules/pulled_rules.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"

#include <algorithm>
#include <vector>

namespace {

struct PulledRule {
    QString table;
    // The columns whose change may break the rule; an update that changes none of them cannot.
    QStringList keys;
    // The rule holds only for a row whose `when` column holds `value` (any non-blank value when
    // `value` is empty): no lookup for the others.
    QString when;
    QString value;
    // Finds another row `o` that holds the same place as the written row ?1, looked up by the
    // written row's key first (so that the key's index leads): its id, then the texts of the
    // reason's "{a}" and "{b}".
    QString holder;
    QString reason;
    // Whether the pulled row is written all the same, the breach becoming a conflict beside it.
    bool keepsRow = false;
};

const std::vector<PulledRule>& rules()
{
    static const std::vector<PulledRule> all {
        { QStringLiteral("cash_sessions"),
          { QStringLiteral("cash_register_id"), QStringLiteral("user_id"), QStringLiteral("device_id"), QStringLiteral("status"),
            QStringLiteral("deleted_at") },
          QStringLiteral("status"),
          QStringLiteral("open"),
          QStringLiteral("SELECT o.id, r.name, '' FROM cash_sessions n JOIN cash_sessions o ON o.cash_register_id = "
                         "n.cash_register_id AND o.user_id = n.user_id AND o.device_id = n.device_id AND o.id <> n.id "
                         "AND o.status = 'open' AND o.deleted_at IS NULL LEFT JOIN cash_registers r ON r.id = n.cash_register_id "
                         "WHERE n.id = ?1 AND n.status = 'open' AND n.deleted_at IS NULL ORDER BY o.id LIMIT 1"),
          QStringLiteral("Une autre session de ce caissier est déjà ouverte sur la caisse « {a} » : clôturez l'une des "
                         "deux."),
          true },
    };
    return all;
}

bool applies(const PulledRule& rule, const ColumnValues& written, const ColumnValues* changed)
{
    if (changed && std::none_of(changed->begin(), changed->end(), [&](const auto& column) { return rule.keys.contains(column.first); }))
        return false;
    for (const auto& [column, value] : written) {
        if (column == rule.when)
            return rule.value.isEmpty() ? !value.toString().trimmed().isEmpty() : value.toString() == rule.value;
    }
    return true;  // not sent: the stored row decides
}

} // namespace

std::optional<PulledRuleBreach> checkPulledRules(AppDatabase& database, const Table& table, const QString& rowId,
                                                 const ColumnValues& written, const ColumnValues* changed)
{
    const QString& name = table.actualTableName();
    for (const PulledRule& rule : rules()) {
        if (rule.table != name || !applies(rule, written, changed))
            continue;
        const SqlRows holder = database.customSelect(rule.holder, { rowId });
        if (holder.empty())
            continue;
        PulledRuleBreach breach(tr(rule.reason, { { QStringLiteral("a"), holder.front().at(1).toString() },
                                                  { QStringLiteral("b"), holder.front().at(2).toString() } }),
                                holder.front().at(0).toString());
        if (!rule.keepsRow)
            throw breach;
        return breach;
    }
    return std::nullopt;
}

int settleEndedBreaches(AppDatabase& database, const QDateTime& now)
{
    const SqlRows open = database.customSelect(
        QStringLiteral("SELECT id, entity_type, entity_id FROM sync_conflicts WHERE resolution_status = 'open' "
                       "AND local_payload LIKE ?"),
        { QStringLiteral("%\"%1\":true%").arg(QLatin1String(keptRowKey)) });
    int settled = 0;
    for (const SqlRow& conflict : open) {
        const QString table = conflict.at(1).toString() + u's';
        const bool holds = std::any_of(rules().begin(), rules().end(), [&](const PulledRule& rule) {
            return rule.keepsRow && rule.table == table && !database.customSelect(rule.holder, { conflict.at(2) }).empty();
        });
        if (holds)
            continue;
        database.customStatement(
            QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_at = ? WHERE id = ?"),
            { row_codec::toSql(now), conflict.at(0) });
        ++settled;
    }
    return settled;
}
