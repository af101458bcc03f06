// The read side of the workshop: the watched order list with its views, one order's detail and
// its deposits. Nothing here writes; nothing checks a permission (lists are scoped by the
// establishment, the detail by the establishment and the order id).

#include "features/workshop/data/workshop_service.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/database/watched_query.h"
#include "core/utils/text_fold.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// The most recent orders a list shows.
constexpr int listCap = 500;

// Reads the side of a left join that may have no match: a null id under the prefix means no row,
// and the result is empty instead of a record full of nulls.
template <typename Row>
std::optional<Row> optionalRow(const SqlRow& row, const QString& prefix)
{
    if (row.value(prefix + QStringLiteral(".id")).isNull())
        return std::nullopt;
    return Row::fromRow(row, prefix);
}

} // namespace

// Builds the watched list of orders, newest reception first. Values are bound by position, so they
// are added in the order of the markers: establishment, statuses, then the search pattern. Without
// `statuses` every status is listed.
WatchedQuery* WorkshopService::watchOrders(const QString& establishmentId, const std::optional<QStringList>& statuses,
                                           const QString& search, QObject* parent)
{
    SqlParams params { establishmentId };
    QString filters;
    if (statuses) {
        // An empty list of statuses must match nothing, unlike a missing one. "IN (NULL)" does
        // that, since a comparison with NULL is never true.
        filters += QStringLiteral(" AND o.status IN (%1)").arg(statuses->isEmpty() ? QStringLiteral("NULL")
                                                                                   : boundMarkers(statuses->size()));
        for (const QString& status : *statuses)
            params << status;
    }
    const QString typed = search.trimmed();
    if (!typed.isEmpty()) {
        // A bound pattern: "%" and "_" typed in the search act as wildcards, nothing else does.
        // Texts are compared folded (the search fold); the reference and the phone are the
        // program's and the customer's codes, compared as stored (LIKE ignores their ASCII case).
        filters += QStringLiteral(" AND (o.reference LIKE ? OR fold(o.description) LIKE ? OR fold(c.full_name) LIKE ? "
                                  "OR c.phone LIKE ? OR fold(a.label) LIKE ? OR fold(a.identifier) LIKE ?)");
        const QString pattern = foldedContainsPattern(typed);
        // One copy for each of the six LIKE markers above; a column added to the search needs this
        // count raised with it.
        for (int i = 0; i < 6; ++i)
            params << pattern;
    }
    // The first arg() inserts the filters, which hold only "?" markers, so the second still finds
    // its own place. The typed text is bound and never becomes part of the statement, where a "%"
    // could be taken for a placeholder.
    const QString sql = ordersQuery()
        + QStringLiteral(" WHERE o.establishment_id = ? AND o.deleted_at IS NULL%1 "
                         "ORDER BY julianday(o.received_at) DESC, o.rowid DESC LIMIT %2")
              .arg(filters)
              .arg(listCap);
    WatchedQuery* query = m_database.watch(sql, params, parent);
    // views() reads these tables in statements of its own, which the watched one does not mention.
    // Without them a finished task or a cancelled sale would leave the list as it was.
    query->watchAlso({ QStringLiteral("work_order_tasks"), QStringLiteral("sales"), QStringLiteral("users") });
    return query;
}

// The common start of the order lists, without a WHERE so that each caller adds its own. views()
// reads the prefixes o, c and a, so a statement passed to it must keep them. Orders without an
// asset stay in the result.
QString WorkshopService::ordersQuery() const
{
    return QStringLiteral("SELECT %1, %2, %3 FROM work_orders o JOIN customers c ON c.id = o.customer_id "
                          "LEFT JOIN workshop_assets a ON a.id = o.asset_id")
        .arg(m_database.workOrders().prefixedColumns(QStringLiteral("o")),
             m_database.customers().prefixedColumns(QStringLiteral("c")),
             m_database.workshopAssets().prefixedColumns(QStringLiteral("a")));
}

std::vector<WorkOrderView> WorkshopService::ordersOf(const WatchedQuery& query) { return views(query.rows()); }

// A single read, not a watched one, and without the cap of the order list: all orders of the asset
// come back, newest first.
std::vector<WorkOrderView> WorkshopService::assetHistory(const QString& assetId)
{
    return views(m_database.customSelect(
        ordersQuery() + QStringLiteral(" WHERE o.asset_id = ? ORDER BY julianday(o.received_at) DESC, o.rowid DESC"), { assetId }));
}

// Turns rows of ordersQuery() into views in three steps: decode the rows and collect ids, load
// tasks and sales with one statement each, then attach them by id. However many orders are listed,
// at most two more statements run.
std::vector<WorkOrderView> WorkshopService::views(const SqlRows& rows)
{
    std::vector<WorkOrderView> views;
    views.reserve(rows.size());
    SqlParams orderIds;
    SqlParams saleIds;
    for (const SqlRow& row : rows) {
        WorkOrderView view { .order = WorkOrder::fromRow(row, QStringLiteral("o")),
                             .customer = Customer::fromRow(row, QStringLiteral("c")),
                             .asset = optionalRow<WorkshopAsset>(row, QStringLiteral("a")) };
        orderIds << view.order.id;
        if (view.order.saleId)
            saleIds << *view.order.saleId;
        views.push_back(std::move(view));
    }
    // Leaves before the task statement, which would otherwise be built with no ids in its list.
    if (views.empty())
        return views;

    // The live tasks of every listed order with their assignees' names, in one statement.
    struct Counts {
        int done = 0;
        int total = 0;
        // A set, so a technician with several tasks on the order is named once.
        QSet<QString> names;
    };
    QHash<QString, Counts> counts;
    const QString tasksSql = QStringLiteral("SELECT t.work_order_id AS work_order_id, t.status AS status, "
                                            "u.full_name AS full_name FROM work_order_tasks t "
                                            "LEFT JOIN users u ON u.id = t.assigned_user_id "
                                            "WHERE t.work_order_id IN (%1) AND t.status <> 'cancelled'")
                                 .arg(boundMarkers(orderIds.size()));
    for (const SqlRow& row : m_database.customSelect(tasksSql, orderIds)) {
        // The entry is created at the first task of an order. An order with no live task gets
        // none, and its view keeps its default counts.
        Counts& entry = counts[row.value(QStringLiteral("work_order_id")).toString()];
        ++entry.total;
        // Tasks that are done, to do and cancelled give 1 of 2, as the statement leaves out the
        // cancelled one. An unassigned task counts but brings no name.
        if (row.value(QStringLiteral("status")).toString() == TaskStatus::done)
            ++entry.done;
        const QVariant name = row.value(QStringLiteral("full_name"));
        if (!name.isNull())
            entry.names.insert(name.toString());
    }

    // The sales of the delivered orders, in one statement.
    QHash<QString, Sale> sales;
    // Only sales found in standing_sales are loaded. An order whose sale is not there keeps its
    // sale id but gets no sale in its view.
    if (!saleIds.isEmpty())
        for (Sale& sale : m_database.sales().select(
                 QStringLiteral("rowid IN (SELECT rowid FROM standing_sales WHERE id IN (%1))").arg(boundMarkers(saleIds.size())), saleIds)) {
            // The id is copied before the sale is moved, since the move may empty the string that
            // serves as key.
            const QString id = sale.id;
            sales.insert(id, std::move(sale));
        }

    for (WorkOrderView& view : views) {
        const auto found = counts.constFind(view.order.id);
        if (found != counts.cend()) {
            view.tasksDone = found->done;
            view.tasksTotal = found->total;
            view.technicians = QStringList(found->names.begin(), found->names.end());
            // A set has no defined order; sorting keeps the names from changing places between two
            // refreshes.
            std::sort(view.technicians.begin(), view.technicians.end());
        }
        if (view.order.saleId) {
            const auto sale = sales.constFind(*view.order.saleId);
            if (sale != sales.cend())
                view.sale = *sale;
        }
    }
    return views;
}

// Lists the deposits of an order in every status, oldest first by instant. The inner join leaves
// out a deposit whose payment is not in standing_payments, so heldDeposits() does not see it
// either and it is neither applied nor paid back.
std::vector<DepositView> WorkshopService::deposits(const QString& orderId)
{
    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM work_order_deposits d JOIN standing_payments p ON p.id = d.payment_id "
                                       "JOIN payment_methods m ON m.id = p.payment_method_id "
                                       "WHERE d.work_order_id = ? ORDER BY julianday(d.created_at), d.rowid")
                            .arg(m_database.workOrderDeposits().prefixedColumns(QStringLiteral("d")),
                                 m_database.payments().prefixedColumns(QStringLiteral("p")),
                                 m_database.paymentMethods().prefixedColumns(QStringLiteral("m")));
    std::vector<DepositView> views;
    for (const SqlRow& row : m_database.customSelect(sql, { orderId }))
        views.push_back({ WorkOrderDeposit::fromRow(row, QStringLiteral("d")), Payment::fromRow(row, QStringLiteral("p")),
                          PaymentMethod::fromRow(row, QStringLiteral("m")) });
    return views;
}

// Loads everything the page of one order shows. An unknown order and one of another establishment
// both give an empty result, so the caller cannot tell them apart.
std::optional<WorkOrderDetail> WorkshopService::detail(const QString& establishmentId, const QString& orderId)
{
    const std::optional<WorkOrder> order = m_database.workOrders().findById(orderId);
    if (!order || order->establishmentId != establishmentId)
        return std::nullopt;
    WorkOrderDetail detail { .order = *order, .customer = m_database.customers().existingById(order->customerId) };
    if (order->assetId)
        detail.asset = m_database.workshopAssets().existingById(*order->assetId);
    detail.items = m_database.workOrderItems().select(QStringLiteral("work_order_id = ? AND deleted_at IS NULL"), { orderId },
                                                      QStringLiteral("julianday(created_at), rowid"));
    // Cancelled tasks are part of the detail, while the counts of the order list leave them out.
    const QString tasksSql = QStringLiteral("SELECT %1, %2 FROM work_order_tasks t LEFT JOIN users u ON u.id = t.assigned_user_id "
                                            "WHERE t.work_order_id = ? ORDER BY t.sort_order, t.rowid")
                                 .arg(m_database.workOrderTasks().prefixedColumns(QStringLiteral("t")),
                                      m_database.users().prefixedColumns(QStringLiteral("u")));
    for (const SqlRow& row : m_database.customSelect(tasksSql, { orderId }))
        detail.tasks.push_back({ .task = WorkOrderTask::fromRow(row, QStringLiteral("t")),
                                 .assignee = optionalRow<User>(row, QStringLiteral("u")) });
    // All undeleted items are shown, but only the active ones enter the totals. They go through
    // the same toCartLine() and calculator as in deliver(), so the page and the delivery compute
    // alike.
    std::vector<CartLine> lines;
    for (const WorkOrderItem& item : detail.items)
        if (isActive(item))
            lines.push_back(toCartLine(item));
    if (order->saleId)
        detail.sale = m_database.sales().findById(*order->saleId);
    detail.establishment = m_database.establishments().existingById(order->establishmentId);
    detail.organization = m_database.organizations().existingById(detail.establishment.organizationId);
    // The user is looked up as optional, so the detail still loads when that row is not found.
    detail.user = m_database.users().findById(order->userId);
    // Without an active line the totals keep their default and the calculator is not called.
    if (!lines.empty())
        detail.totals = saleCalculator.compute(lines);
    detail.deposits = deposits(orderId);
    return detail;
}

// Serves as a signal more than as data: it selects only the id, and the content comes from
// detail(). The added tables are ones detail() reads, so a change to an item, a task or a deposit
// also wakes the watcher.
WatchedQuery* WorkshopService::watchDetail(const QString& orderId, QObject* parent)
{
    WatchedQuery* query = m_database.watch(QStringLiteral("SELECT id FROM work_orders WHERE id = ?"), { orderId }, parent);
    query->watchAlso({ QStringLiteral("work_order_items"), QStringLiteral("work_order_tasks"), QStringLiteral("customers"),
                       QStringLiteral("workshop_assets"), QStringLiteral("sales"), QStringLiteral("work_order_deposits") });
    return query;
}
