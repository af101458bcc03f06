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

// The key of a notice's local side that lists what this computer's bill said, row by row.
constexpr char saidHereKey[] = "_said_here";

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

bool WholeDocuments::takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed)
{
    const BillRow* row = billRowOf(copy.entityType);
    const Table* table = tables.tableFor(copy.entityType);
    if (!row || !table)
        return false;
    const QString sale = payloadText(pushed, row->saleColumn);
    // What this computer's version of the row said that the account's does not: a line named by
    // its product, the invoice row as such.
    const QString prefix = copy.entityType == u"sale_item"
        ? tr(QStringLiteral("Ligne « {a} »"), { { QStringLiteral("a"), payloadText(pushed, "productNameSnapshot") } })
            + QStringLiteral(", ")
        : copy.entityType == u"invoice" ? tr(QStringLiteral("Facture")) + QStringLiteral(", ") : QString();
    QStringList differences;
    try {
        // The account's side as an answer of its own (version and payload), read as such.
        const SyncConflict conflict = ConflictDiff::unrecorded(
            copy.entityType, copy.entityId, QString::fromStdString(pushed.dump()),
            QString::fromStdString(nlohmann::ordered_json { { "version", copy.version }, { "payload", copy.payload } }.dump()));
        for (const FieldDiff& difference : m_diff.diff(conflict)) {
            const TableColumn* column = table->columnBySqlName(difference.column);
            if (column && !isCircumstance(*column, Removal::circumstance))
                differences << prefix + difference.label + QStringLiteral(" : ") + difference.local + QStringLiteral(" → ")
                        + difference.remote;
        }
    } catch (const std::exception&) {
        differences.clear();
    }
    const bool taken = m_oneTime.takeAccountCopy(tables, rows, copy, pushed);
    if (!differences.isEmpty() && !sale.isEmpty())
        tell(sale, copy.entityType == u"sale" ? payloadText(copy.payload, "invoiceNumber") : QString(), differences);
    return taken;
}

void WholeDocuments::tell(const QString& sale, const QString& standingNumber, const QStringList& differences)
{
    // This computer's own number, as it sent its bill (its queue keeps every change it made).
    QString ownNumber = m_database.connection()
                            .selectValue(QStringLiteral("SELECT json_extract(payload, '$.invoiceNumber') FROM sync_queue "
                                                        "WHERE entity_type = 'sale' AND entity_id = ? AND operation = 'create' "
                                                        "ORDER BY rowid LIMIT 1"),
                                         { sale })
                            .toString();
    const QString heldNumber =
        m_database.connection().selectValue(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { sale }).toString();
    if (ownNumber.isEmpty())
        ownNumber = heldNumber;
    const QString standing = standingNumber.isEmpty() ? heldNumber : standingNumber;

    // Once per bill: the notice lists what every row of it said, whichever row brought which.
    const QString noticeId = stableId(QStringLiteral("whole_documents"), sale);
    const QString path = QStringLiteral("$.") + QString::fromLatin1(saidHereKey);
    QStringList said;
    const SqlRows held = m_database.customSelect(
        QStringLiteral("SELECT json_extract(local_payload, ?) FROM sync_conflicts WHERE id = ?"), { path, noticeId });
    if (!held.empty()) {
        const nlohmann::ordered_json list =
            nlohmann::ordered_json::parse(held.front().at(0).toString().toStdString(), nullptr, false);
        if (list.is_array())
            for (const nlohmann::ordered_json& item : list)
                if (item.is_string())
                    said << QString::fromStdString(item.get<std::string>());
    }
    const qsizetype before = said.size();
    for (const QString& difference : differences)
        if (!said.contains(difference))
            said << difference;
    if (!held.empty() && said.size() == before)
        return;
    const QString reason =
        tr(QStringLiteral("Facture « {a} » : la même facture a aussi été établie sur un autre poste, dont la version fait "
                          "foi en entier, lignes et numéro compris (« {b} »). Ce que disait la version de ce poste : {c}."),
           { { QStringLiteral("a"), ownNumber }, { QStringLiteral("b"), standing },
             { QStringLiteral("c"), said.join(QStringLiteral(" ; ")) } });
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString& item : said)
        list.push_back(item.toStdString());
    if (held.empty()
        && writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("sales"), QStringLiteral("sale"), sale, reason, noticeId)
               .isEmpty())
        return;
    // What a later row of the bill said joins the notice, open again if it was closed meanwhile.
    m_database.customStatement(
        QStringLiteral("UPDATE sync_conflicts SET local_payload = json_set(local_payload, '$._error', ?, ?, json(?)), "
                       "resolution_status = 'open', resolved_at = NULL, resolved_by = NULL WHERE id = ?"),
        { reason, path, QString::fromStdString(list.dump()), noticeId });
}
