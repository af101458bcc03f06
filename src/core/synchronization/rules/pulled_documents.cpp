#include "core/synchronization/rules/pulled_documents.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/synced_tables.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString returnLine = QStringLiteral("sale_return_item");

// A link that makes a row part of a document: a row of `entity` whose `column` names a row of
// the document belongs to it (inward); a row of the document names in `column` another row of
// it (outward: a refund's payment, a sale payment's payment).
struct Link {
    const char* entity;
    const char* column;
    bool outward = false;
};

const std::vector<Link>& returnLinks()
{
    static const std::vector<Link> links {
        { "sale_return", "refund_payment_id", true }, { "sale_return_item", "return_id" },
        { "sale_payment", "payment_id" },             { "stock_movement", "reference_id" },
        { "cash_transaction", "reference_id" },
    };
    return links;
}

QString textOf(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return value.isNull() ? QString() : value.toString();
    }
    return {};
}

qint64 integerOf(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return value.toLongLong();
    }
    return 0;
}

// The page's changes read once each, on demand.
class PageValues
{
public:
    PageValues(SyncedTables& tables, const std::vector<RemoteChange>& changes)
        : m_tables(tables)
        , m_changes(changes)
        , m_values(changes.size())
    {
    }
    // Empty when the change names no table or its values cannot be read (its own refusal says why).
    const ColumnValues& at(size_t i)
    {
        if (!m_values[i])
            m_values[i] = m_tables.pulledValues(m_changes[i]);
        return *m_values[i];
    }

private:
    SyncedTables& m_tables;
    const std::vector<RemoteChange>& m_changes;
    std::vector<std::optional<ColumnValues>> m_values;
};

bool isHere(AppDatabase& database, const char* table, const QString& id)
{
    return !database.customSelect(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(QLatin1String(table)), { id }).empty();
}

// Return id → reason, for each pulled return with a line beyond what is left of its sale line:
// sold here, less what is returned here and what the page's earlier lines return.
QHash<QString, QString> refusedReturns(AppDatabase& database, const std::vector<RemoteChange>& changes, PageValues& page,
                                       const QSet<QString>& settled)
{
    QHash<QString, std::optional<qint64>> left;
    QHash<QString, QString> refused;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].entityType != returnLine || isHere(database, "sale_return_items", changes[i].entityId))
            continue;  // a known line is an update, which never changes its quantity
        const ColumnValues& values = page.at(i);
        const QString item = textOf(values, QStringLiteral("sale_item_id"));
        const QString returnId = textOf(values, QStringLiteral("return_id"));
        if (item.isEmpty() || returnId.isEmpty() || settled.contains(returnId))
            continue;
        auto it = left.find(item);
        if (it == left.end()) {
            const SqlRows rows = database.customSelect(
                QStringLiteral("SELECT i.quantity - (SELECT COALESCE(SUM(r.quantity), 0) FROM sale_return_items r "
                               "JOIN sale_returns d ON d.id = r.return_id WHERE r.sale_item_id = i.id AND d.deleted_at IS NULL) "
                               "FROM sale_items i WHERE i.id = ?"),
                { item });
            it = left.insert(item, rows.empty() ? std::nullopt : std::optional<qint64>(rows.front().at(0).toLongLong()));
        }
        if (!it.value())
            continue;  // a sale line not here sets no limit (it may come in the page)
        const qint64 quantity = integerOf(values, QStringLiteral("quantity"));
        if (quantity > *it.value())
            refused.insert(returnId, {});
        else
            *it.value() -= quantity;
    }
    return refused;
}

// The rows of the page that belong to the document led by the row `leadId`.
std::vector<size_t> membersOf(const QString& leadId, const std::vector<Link>& links, const std::vector<RemoteChange>& changes,
                              PageValues& page, std::optional<size_t>& lead)
{
    QSet<QString> ids { leadId };
    std::vector<bool> member(changes.size(), false);
    const auto take = [&](size_t i) {
        member[i] = true;
        ids.insert(changes[i].entityId);
        for (const Link& link : links) {
            if (link.outward && changes[i].entityType == QLatin1String(link.entity)) {
                const QString linked = textOf(page.at(i), QLatin1String(link.column));
                if (!linked.isEmpty())
                    ids.insert(linked);
            }
        }
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < changes.size(); ++i) {
            if (member[i])
                continue;
            bool belongs = ids.contains(changes[i].entityId);
            for (const Link& link : links) {
                if (belongs)
                    break;
                if (!link.outward && changes[i].entityType == QLatin1String(link.entity))
                    belongs = ids.contains(textOf(page.at(i), QLatin1String(link.column)));
            }
            if (belongs) {
                take(i);
                grew = true;
            }
        }
    }
    std::vector<size_t> members;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (!member[i])
            continue;
        if (!lead && changes[i].entityId == leadId)
            lead = i;
        else
            members.push_back(i);
    }
    return members;
}

void addDocuments(const QHash<QString, QString>& refused, const std::vector<Link>& links,
                  const std::vector<RemoteChange>& changes, PageValues& page, const std::function<QString(const QString&, size_t)>& reason,
                  std::vector<RefusedDocument>& documents)
{
    // In the page's order, so that every computer names the same documents alike.
    QStringList ids = refused.keys();
    ids.sort();
    for (const QString& id : ids) {
        std::optional<size_t> lead;
        std::vector<size_t> members = membersOf(id, links, changes, page, lead);
        if (!lead) {
            // The document's own row came earlier: its first row here leads.
            if (members.empty())
                continue;
            lead = members.front();
            members.erase(members.begin());
        }
        documents.push_back({ *lead, std::move(members), reason(id, *lead) });
    }
}

} // namespace

std::vector<RefusedDocument> refusedDocuments(AppDatabase& database, SyncedTables& tables,
                                              const std::vector<RemoteChange>& changes, const QSet<QString>& settled)
{
    // Most pages hold no return lines: nothing more is read for them.
    const bool any = std::any_of(changes.begin(), changes.end(),
                                 [](const RemoteChange& change) { return change.entityType == returnLine; });
    if (!any)
        return {};
    PageValues page(tables, changes);
    std::vector<RefusedDocument> documents;
    addDocuments(refusedReturns(database, changes, page, settled), returnLinks(), changes, page,
                 [&](const QString&, size_t lead) {
                     const QString number = changes[lead].entityType == QLatin1String("sale_return")
                         ? textOf(page.at(lead), QStringLiteral("return_number"))
                         : QString();
                     return number.isEmpty()
                         ? tr(QStringLiteral("Article déjà retourné sur ce poste : ce retour n'est enregistré ni avec son "
                                             "remboursement ni avec son stock."))
                         : tr(QStringLiteral("Article déjà retourné sur ce poste : le retour « {a} » n'est enregistré ni "
                                             "avec son remboursement ni avec son stock."),
                              { { QStringLiteral("a"), number } });
                 },
                 documents);
    return documents;
}
