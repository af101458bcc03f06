/*
 * Finds the pulled returns that give back more of a sale line than is left of it here, and
 * collects the rows of each as a RefusedDocument. The first pass takes the return lines in page
 * order and keeps a running remainder per sale line in `left`; one line over the remainder refuses
 * its whole return. The second pass searches the page for the rows of each refused return, through
 * the return's id and its refund payment's id. The database is only queried, and the result holds
 * indices into `changes`.
 */
#include "core/synchronization/pulled_documents.h"

#include "core/database/app_database.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/sync_applier.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace {

// Absent and null columns both read as empty text, which the code below takes as "no link".
QString textOf(const ColumnValues& values, const char* name)
{
    for (const auto& [column, value] : values) {
        if (column == QLatin1String(name))
            return value.isNull() ? QString() : value.toString();
    }
    return {};
}

// An absent column reads as 0, so a line without a quantity uses up nothing of the remainder.
qint64 integerOf(const ColumnValues& values, const char* name)
{
    for (const auto& [column, value] : values) {
        if (column == QLatin1String(name))
            return value.toLongLong();
    }
    return 0;
}

} // namespace

std::vector<RefusedDocument> refusedDocuments(AppDatabase& database, SyncApplier& applier,
                                              const std::vector<RemoteChange>& changes)
{
    // Only a page holding return lines is read further: most pages hold none.
    std::vector<size_t> lines;
    // The indices stay in page order, which decides who gets the last units when several lines
    // return the same sale line.
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].entityType == QLatin1String("sale_return_item"))
            lines.push_back(i);
    }
    if (lines.empty())
        return {};
    const Table* lineTable = applier.tableFor(QStringLiteral("sale_return_item"));
    if (!lineTable)
        return {};

    // What is left to return of each sale line: sold here, less what is returned here and what
    // the page's earlier lines return.
    QHash<QString, std::optional<qint64>> left;
    QSet<QString> refused;
    for (const size_t i : lines) {
        const RemoteChange& change = changes[i];
        // A line stored here is already in the SUM below. With 1 sold and this line's 1 returned,
        // the remainder is 0, and counting the line again would refuse a return already accepted.
        if (!database.customSelect(QStringLiteral("SELECT 1 FROM sale_return_items WHERE id = ?"), { change.entityId }).empty())
            continue;  // written already: an update, which never changes its quantity
        ColumnValues values;
        try {
            values = applier.sqlValues(*lineTable, change.payload);
        } catch (const std::exception&) {
            continue;  // the line's own refusal says why
        }
        const QString item = textOf(values, "sale_item_id");
        const QString returnId = textOf(values, "return_id");
        if (item.isEmpty() || returnId.isEmpty())
            continue;
        // Queried once per sale line, then kept in memory: the database knows nothing of the
        // quantities the page's earlier lines have taken.
        auto it = left.find(item);
        if (it == left.end()) {
            // COALESCE is needed because SUM over no rows is null, which would make the whole
            // subtraction null. With 3 sold and 2 returned here, 1 is left.
            const SqlRows rows = database.customSelect(
                QStringLiteral("SELECT i.quantity - (SELECT COALESCE(SUM(r.quantity), 0) FROM sale_return_items r "
                               "WHERE r.sale_item_id = i.id) FROM sale_items i WHERE i.id = ?"),
                { item });
            // An unknown sale line is remembered too, as nullopt, so it is not queried again.
            it = left.insert(item, rows.empty() ? std::nullopt : std::optional<qint64>(rows.front().at(0).toLongLong()));
        }
        if (!it.value())
            continue;  // a sale line not here sets no limit (it may come in the page)
        const qint64 quantity = integerOf(values, "quantity");
        // With 1 left, a first line of 1 passes and leaves 0, and a second line of 1 is refused. A
        // refused line takes nothing off: with 2 left, a line of 3 is refused and a later line of
        // 2 still passes.
        if (quantity > *it.value())
            refused.insert(returnId);
        else
            *it.value() -= quantity;
    }
    if (refused.isEmpty())
        return {};

    // The rows of each refused return: by its id, its refund payment's id and its number.
    std::vector<RefusedDocument> documents;
    for (const QString& returnId : refused) {
        RefusedDocument document;
        std::optional<size_t> lead;
        QString paymentId;
        QString number;
        // The return's own row is sought in a scan of its own, because the payment rows can only
        // be matched once its refund_payment_id is known, and they may stand before it in the
        // page.
        for (size_t i = 0; i < changes.size(); ++i) {
            if (changes[i].entityType == QLatin1String("sale_return") && changes[i].entityId == returnId) {
                lead = i;
                if (const Table* table = applier.tableFor(changes[i].entityType)) {
                    try {
                        // A return row that cannot be converted still leads its document; it only
                        // leaves paymentId and number empty.
                        const ColumnValues values = applier.sqlValues(*table, changes[i].payload);
                        paymentId = textOf(values, "refund_payment_id");
                        number = textOf(values, "return_number");
                    } catch (const std::exception&) {
                    }
                }
            }
        }
        for (size_t i = 0; i < changes.size(); ++i) {
            const RemoteChange& change = changes[i];
            if (lead && i == *lead)
                continue;
            bool member = false;
            if (change.entityType == QLatin1String("payment")) {
                // Without the isEmpty test, an unknown paymentId would equal any missing payment
                // id, both being empty text. The sale_payment branch below needs it for the same
                // reason.
                member = !paymentId.isEmpty() && change.entityId == paymentId;
            } else if (change.entityType == QLatin1String("sale_return_item") || change.entityType == QLatin1String("sale_payment")
                       || change.entityType == QLatin1String("stock_movement")
                       || change.entityType == QLatin1String("cash_transaction")) {
                const Table* table = applier.tableFor(change.entityType);
                if (!table)
                    continue;
                ColumnValues values;
                try {
                    values = applier.sqlValues(*table, change.payload);
                } catch (const std::exception&) {
                    continue;
                }
                // The last branch serves stock movements and cash transactions alike: both point
                // to the return by reference_id.
                if (change.entityType == QLatin1String("sale_return_item"))
                    member = textOf(values, "return_id") == returnId;
                else if (change.entityType == QLatin1String("sale_payment"))
                    member = !paymentId.isEmpty() && textOf(values, "payment_id") == paymentId;
                else
                    member = textOf(values, "reference_id") == returnId;
            }
            if (member)
                document.members.push_back(i);
        }
        // Members are in page order, so with 3, 6 and 8 the lead becomes 3 and the members 6 and
        // 8. The empty test keeps front() valid.
        if (!lead) {
            // The return itself came earlier: its first line leads.
            if (document.members.empty())
                continue;
            lead = document.members.front();
            document.members.erase(document.members.begin());
        }
        document.lead = *lead;
        // The number is known only when the return's own row is in the page and could be read;
        // otherwise the reason does without it.
        document.reason = number.isEmpty()
            ? tr(QStringLiteral("Article déjà retourné sur ce poste : ce retour n'est enregistré ni avec son remboursement "
                                "ni avec son stock."))
            : tr(QStringLiteral("Article déjà retourné sur ce poste : le retour « {a} » n'est enregistré ni avec son "
                                "remboursement ni avec son stock."),
                 { { QStringLiteral("a"), number } });
        documents.push_back(std::move(document));
    }
    return documents;
}
