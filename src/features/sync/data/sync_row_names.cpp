#include "features/sync/data/sync_row_names.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/synchronization/sync_applier.h"

#include <QStringList>

namespace {

// The columns that name a row by themselves, the most telling first.
const QStringList& namingColumns()
{
    static const QStringList columns {
        QStringLiteral("invoice_number"),      QStringLiteral("return_number"),   QStringLiteral("purchase_number"),
        QStringLiteral("expense_number"),      QStringLiteral("order_number"),    QStringLiteral("reservation_number"),
        QStringLiteral("prescription_number"), QStringLiteral("quote_number"),    QStringLiteral("reference"),
        QStringLiteral("batch_number"),        QStringLiteral("ticket_number"),   QStringLiteral("room_number"),
        QStringLiteral("table_number"),        QStringLiteral("full_name"),       QStringLiteral("name"),
        QStringLiteral("customer_name"),       QStringLiteral("patient_name"),    QStringLiteral("title"),
        QStringLiteral("label"),               QStringLiteral("username"),        QStringLiteral("code"),
    };
    return columns;
}

// Links that say nothing a person looks for: every row of the shop carries them.
bool isContextLink(const QString& column)
{
    return column == QStringLiteral("establishment_id") || column == QStringLiteral("organization_id")
           || column == QStringLiteral("id");
}

constexpr int linkedParts = 2;

} // namespace

SyncRowNames::SyncRowNames(AppDatabase& database) : m_database(database), m_applier(std::make_unique<SyncApplier>(database))
{
}

SyncRowNames::~SyncRowNames() = default;

QString SyncRowNames::tableName(const QString& entityType)
{
    if (Table* table = m_applier->tableFor(entityType))
        if (const std::optional<QString> label = tableLabel(table->actualTableName()))
            return ::tr(*label);
    return ConflictResolver::entityLabel(entityType);
}

SyncRowNames::Values SyncRowNames::valuesOf(Table& table, const QString& id, const nlohmann::ordered_json& payload)
{
    Values values;
    const SqlRows rows =
        m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table.actualTableName()), { id });
    if (!rows.empty()) {
        for (const TableColumn& column : table.columns())
            values.insert(column.name, rows.front().value(column.name));
        return values;
    }
    if (payload.is_object()) {
        try {
            for (const auto& [column, value] : m_applier->sqlValues(table, payload))
                values.insert(column, value);
        } catch (const std::exception&) {
            // A value that its column cannot take names nothing.
        }
    }
    return values;
}

QString SyncRowNames::ownName(const Values& values)
{
    for (const QString& column : namingColumns()) {
        const QVariant value = values.value(column);
        if (value.isValid() && !value.isNull() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed();
    }
    return {};
}

QString SyncRowNames::linkedName(const QString& entityType, const QString& id)
{
    Table* table = m_applier->tableFor(entityType);
    if (!table || id.isEmpty())
        return {};
    return ownName(valuesOf(*table, id, {}));
}

QString SyncRowNames::rowName(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& payload)
{
    const QString key = entityType + u'/' + entityId;
    if (const auto known = m_names.constFind(key); known != m_names.constEnd())
        return known.value();
    QString name;
    if (Table* table = m_applier->tableFor(entityType)) {
        const Values values = valuesOf(*table, entityId, payload);
        name = ownName(values);
        if (name.isEmpty()) {
            QStringList parts;
            for (const TableColumn& column : table->columns()) {
                if (parts.size() == linkedParts)
                    break;
                if (isContextLink(column.name))
                    continue;
                const QVariant link = values.value(column.name);
                if (!link.isValid() || link.isNull())
                    continue;
                QString part;
                if (column.name == QStringLiteral("reference_id"))
                    part = linkedName(values.value(QStringLiteral("reference_type")).toString(), link.toString());
                else if (column.name.endsWith(QStringLiteral("_id")))
                    part = linkedName(column.name.chopped(3), link.toString());
                if (!part.isEmpty() && !parts.contains(part))
                    parts.append(part);
            }
            name = parts.join(QStringLiteral(" · "));
        }
    }
    m_names.insert(key, name);
    return name;
}

QString SyncRowNames::title(const QString& entityType, const QString& entityId, const nlohmann::ordered_json& payload)
{
    const QString name = rowName(entityType, entityId, payload);
    return tableName(entityType) + u' '
           + (name.isEmpty() ? entityId.left(8) : QStringLiteral("« %1 »").arg(name));
}
