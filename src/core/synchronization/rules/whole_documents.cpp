#include "core/synchronization/rules/whole_documents.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_json.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"

#include <QStringList>

namespace {

// The rows of a bill, and the key of their payload that names the bill (its own id for the header).
struct BillRow {
    const char* entity;
    const char* saleColumn;
};
constexpr BillRow billRows[] = {
    { "sale", "id" },
    { "sale_item", "saleId" },
    { "invoice", "saleId" },
};

const BillRow* billRowOf(const QString& entityType)
{
    for (const BillRow& row : billRows) {
        if (entityType == QLatin1String(row.entity))
            return &row;
    }
    return nullptr;
}

// Whether a column says only when, where or by whom the row was written, or under which
// computer's number: what two computers making one bill write apart, never told.
bool isCircumstance(const TableColumn& column)
{
    const QString& name = column.name;
    return column.type == ColumnType::DateTime || name.endsWith(QLatin1String("_by")) || name.endsWith(QLatin1String("_number"))
        || name == QLatin1String("user_id") || name == QLatin1String("cash_session_id") || name == QLatin1String("notes");
}

} // namespace

WholeDocuments::WholeDocuments(AppDatabase& database, const ConflictDiff& diff, SystemClock clock)
    : m_database(database)
    , m_diff(diff)
    , m_clock(clock)
    , m_oneTime(database, diff)
{
}

bool WholeDocuments::settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                 const nlohmann::ordered_json& server) const
{
    const BillRow* row = billRowOf(entityType);
    if (!row || !isDerivedId(payloadText(pushed, "id")) || !tables.tableFor(entityType))
        return false;
    const auto payload = server.is_object() ? server.find("payload") : server.end();
    // The account's bill: a copy of this row under the same bill.
    return payload != server.end() && payload->is_object() && !payload->empty()
        && payloadText(*payload, row->saleColumn) == payloadText(pushed, row->saleColumn);
}

bool WholeDocuments::takeAccountCopy(SyncedTables& tables, const RemoteChange& copy, const nlohmann::ordered_json& pushed)
{
    const BillRow* row = billRowOf(copy.entityType);
    const Table* table = tables.tableFor(copy.entityType);
    if (!row || !table)
        return false;
    const QString sale = payloadText(pushed, row->saleColumn);
    const QVariant ownNumber =
        m_database.connection().selectValue(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { sale });
    // What this computer's version said that the account's does not.
    QStringList differences;
    try {
        const SyncConflict conflict = ConflictDiff::unrecorded(
            copy.entityType, copy.entityId, QString::fromStdString(pushed.dump()),
            QString::fromStdString(nlohmann::ordered_json { { "payload", copy.payload } }.dump()));
        for (const FieldDiff& difference : m_diff.diff(conflict)) {
            const TableColumn* column = table->columnBySqlName(difference.column);
            if (column && !isCircumstance(*column))
                differences << difference.label + QStringLiteral(" : ") + difference.local + QStringLiteral(" → ")
                        + difference.remote;
        }
    } catch (const std::exception&) {
        differences.clear();
    }
    const bool taken = m_oneTime.takeAccountCopy(tables, copy, pushed);
    if (!differences.isEmpty() && !sale.isEmpty()) {
        const QVariant standingNumber = copy.entityType == u"sale"
            ? QVariant(payloadText(copy.payload, "invoiceNumber"))
            : m_database.connection().selectValue(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { sale });
        writeTakeBackNotice(
            m_database, m_clock.now(), QStringLiteral("sales"), QStringLiteral("sale"), sale,
            tr(QStringLiteral("Facture « {a} » : la même facture a aussi été établie sur un autre poste, dont la version fait "
                              "foi en entier, lignes et numéro compris (« {b} »). Ce que disait la version de ce poste : {c}."),
               { { QStringLiteral("a"), ownNumber.toString() },
                 { QStringLiteral("b"), standingNumber.toString() },
                 { QStringLiteral("c"), differences.join(QStringLiteral(" ; ")) } }),
            stableId(QStringLiteral("whole_documents"), sale));
    }
    return taken;
}
