/*
 * Handles laundry deposits from reception to handover or cancellation. A deposit is one order row,
 * one row per piece and a linked sale; the sale side is left to m_sales, and numbering, logging
 * and row writing to their own helpers. Each change first checks the session's right, then does
 * its work in one transaction. While a deposit is being worked on, its status is derived from its
 * pieces by syncOrderStatus, and only a ready deposit can be handed over. Reads share viewSql for
 * the joined row and views for decoding it and attaching the pieces.
 */
#include "features/laundry/data/laundry_service.h"

#include "features/catalog/data/product_offer_sql.h"

#include "core/database/trigram_search.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace {

const QString orderEntity = QStringLiteral("laundry_order");
const QString itemEntity = QStringLiteral("laundry_item");

// Table aliases of the joined read. viewSql names its columns with them and views decodes with the
// same ones, so the SQL text and these must change together.
const QString o = QStringLiteral("o");
const QString c = QStringLiteral("c");
const QString s = QStringLiteral("s");

BusinessException missingOrder() { return BusinessException(tr(QStringLiteral("Dépôt introuvable."))); }

// Guards the step changes and the cancellation. deliver does not use it, as it asks for the
// stricter ready status.
void requireOpen(const LaundryOrder& order)
{
    if (!LaundryStatus::isOpen(order.status))
        throw BusinessException(tr(QStringLiteral("Ce dépôt est clôturé.")));
}

} // namespace

LaundryService::LaundryService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_sales(database, clock)
{
}

// ---- Taking a deposit ----

void LaundryService::checkDraft(const LaundryDraft& draft) const
{
    const bool anyBelowOne = std::any_of(draft.items.begin(), draft.items.end(),
                                         [](const LaundryItemInput& line) { return line.quantity < 1; });
    // The empty list needs its own test, because any_of finds nothing wrong in it.
    if (draft.items.empty() || anyBelowOne)
        throw ValidationException(tr(QStringLiteral("Ajoutez au moins un article.")));
    // Tested before the comparison with today, which means something only for a valid day. Today
    // itself is accepted.
    if (!CalendarDay::isValid(draft.promisedDay))
        throw ValidationException(tr(QStringLiteral("Date de retrait invalide.")));
    if (draft.promisedDay < CalendarDay::of(m_clock.now()))
        throw ValidationException(tr(QStringLiteral("La date de retrait est passée.")));
    // An address of spaces alone counts as missing. For a pickup the address is not looked at.
    if (draft.deliveryMode == DeliveryMode::delivery && draft.deliveryAddress.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Indiquez l'adresse de livraison.")));
    qint64 pieces = 0;
    // One more than the limit is enough to have the deposit refused, so a line need not count for
    // more: with a limit of 200, a line of a billion pieces adds 201.
    for (const LaundryItemInput& line : draft.items)
        pieces += std::min(line.quantity, maxLaundryPieces + 1); // no overflow from absurd counts
    if (pieces > maxLaundryPieces)
        throw ValidationException(tr(QStringLiteral("200 articles au plus par dépôt.")));
}

LaundryOrder LaundryService::createOrder(const AppSession& session, const LaundryDraft& draft)
{
    session.require(QStringLiteral("laundry.create"));
    // The draft is checked before the transaction starts, since these rules need no database read.
    // What depends on stored rows is checked inside it.
    checkDraft(draft);
    const bool delivery = draft.deliveryMode == DeliveryMode::delivery;

    return m_database.transaction([&] {
        // A customer of another establishment gets the same answer as an unknown one.
        const std::optional<Customer> customer = m_database.customers().findById(draft.customerId);
        if (!customer || customer->establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Client introuvable.")));

        // Each product id is kept once, so the products are read in a single query with one marker
        // per id. The list has at least one id, because checkDraft refuses a draft without lines.
        QStringList ids;
        for (const LaundryItemInput& line : draft.items)
            if (!ids.contains(line.productId))
                ids << line.productId;
        SqlParams params;
        for (const QString& id : ids)
            params << id;
        QHash<QString, Product> products;
        for (Product& product : m_database.products().select(QStringLiteral("id IN (%1)").arg(boundMarkers(ids.size())), params))
            products.insert(product.id, std::move(product));
        // Runs parallel to draft.items: prices[i] is the price of line i. Both the sale lines and
        // the piece rows below read it by that index, so each line must add exactly one entry.
        std::vector<qint64> prices;
        for (const LaundryItemInput& line : draft.items) {
            const auto product = products.constFind(line.productId);
            if (product == products.constEnd() || product->establishmentId != session.establishment.id)
                throw ValidationException(tr(QStringLiteral("Article inconnu.")));
            // Only an absent price falls back on the product's sale price. A price of 0 that was
            // given is kept, so a free piece is possible.
            const qint64 price = line.unitPrice.value_or(product->salePrice);
            if (price < 0)
                throw ValidationException(tr(QStringLiteral("Prix invalide.")));
            prices.push_back(price);
        }

        const QDateTime now = m_clock.now();
        // Drawn before the checkout because the sale's note quotes it.
        const QString reference = freeReference(session, now);

        // One sale line per product and price, in the order they first appear.
        std::vector<CartLine> lines;
        // Three lines of one product, 2 at 500, 1 at 400 and 3 at 500, become two sale lines: 5000
        // at 500 and 1000 at 400. Sale quantities are in thousandths, hence the factor 1000.
        for (std::size_t i = 0; i < draft.items.size(); ++i) {
            const LaundryItemInput& input = draft.items[i];
            const Product& product = products[input.productId];
            const auto same = std::find_if(lines.begin(), lines.end(), [&](const CartLine& line) {
                return line.productId == input.productId && line.unitPrice == prices[i];
            });
            if (same != lines.end()) {
                same->quantity += input.quantity * 1000;
                continue;
            }
            // The line is marked as not stockable here, whatever the product.
            lines.push_back({ .productId = product.id, .name = product.name, .quantity = input.quantity * 1000,
                              .unitPrice = prices[i], .taxRateBp = product.taxRateBp, .isStockable = false });
        }
        // Done inside this transaction, so that the sale and its deposit are kept or dropped
        // together.
        const CheckoutResult checkout = m_sales.checkout(
            session, { .lines = std::move(lines), .customerId = customer->id, .payments = draft.payments,
                       .notes = QStringLiteral("Dépôt pressing ") + reference });

        LaundryOrdersCompanion values = LaundryOrdersCompanion::insert(
            newId(), session.establishment.id, reference, customer->id, now, draft.promisedDay, session.user.id);
        values.deliveryMode = delivery ? DeliveryMode::delivery : DeliveryMode::pickup;
        // An address typed before switching to pickup is dropped, not stored.
        values.deliveryAddress = delivery ? trimmedOrAbsent(draft.deliveryAddress) : std::nullopt;
        values.saleId = std::optional<QString>(checkout.sale.id);
        // Taken from the sale and not added up again here, so the deposit and its sale show the
        // same total.
        values.totalAmount = checkout.sale.totalAmount;
        values.notes = trimmedOrAbsent(draft.notes);
        values.createdAt = now;
        values.updatedAt = now;
        // The order row comes before the pieces, which refer to its id.
        const LaundryOrder order = m_writes.insert(m_database.laundryOrders(), values, session.deviceId, orderEntity);

        // Counts through all lines without starting again: lines of 2 and 3 pieces are numbered 1,
        // 2 and then 3, 4, 5. The number makes the tag code unique within the deposit and is also
        // the sort order.
        qint64 number = 0;
        for (std::size_t i = 0; i < draft.items.size(); ++i) {
            const LaundryItemInput& input = draft.items[i];
            const Product& product = products[input.productId];
            // A line of 3 gives three rows, because each piece has its own tag and moves through
            // the steps on its own.
            for (qint64 piece = 0; piece < input.quantity; ++piece) {
                ++number;
                // Name, price and tax rate are copied into the piece, so a later change in the
                // catalogue does not alter a deposit already taken.
                LaundryItemsCompanion item = LaundryItemsCompanion::insert(
                    newId(), order.id, product.id, product.name, laundryTagCode(reference, number), prices[i]);
                item.color = trimmedOrAbsent(input.color);
                item.remarks = trimmedOrAbsent(input.remarks);
                item.taxRateBp = product.taxRateBp;
                item.sortOrder = number;
                item.createdAt = now;
                item.updatedAt = now;
                m_writes.insert(m_database.laundryItems(), item, session.deviceId, itemEntity);
            }
        }

        // After the loops, number is the count of pieces, not of lines.
        m_logger.log(session, QStringLiteral("laundry_received"), orderEntity,
                     { .entityId = order.id,
                       .newValues = nlohmann::ordered_json { { "reference", reference.toStdString() },
                                                             { "customer", customer->fullName.toStdString() },
                                                             { "items", number },
                                                             { "total", checkout.sale.totalAmount },
                                                             { "paid", checkout.sale.paidAmount } } });
        return order;
    });
}

// Draws numbers until one is unused. It relies on m_numbering giving another number at each call;
// if the same one came back, the loop would not end.
QString LaundryService::freeReference(const AppSession& session, const QDateTime& now)
{
    for (;;) {
        const QString reference = m_numbering.next(now, session.deviceShortCode, orderEntity, session.establishment.id);
        // Looking for the first tag is enough, since a deposit has at least one piece and
        // numbering starts at 1. The search is not limited to the establishment, so a tag held by
        // another one also rules the reference out.
        const SqlRows taken = m_database.customSelect(QStringLiteral("SELECT 1 FROM laundry_items WHERE tag_code = ?"),
                                                      { laundryTagCode(reference, 1) });
        if (taken.empty())
            return reference;
    }
}

// ---- Reads ----

std::vector<Product> LaundryService::catalog(const QString& establishmentId)
{
    // The rowid settles the order of articles with the same name, so the list does not shuffle
    // between reads.
    return m_database.products().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND is_active = 1 AND product_type = 'service' AND ")
            + productOfferCondition(ProductList::laundryArticles, QStringLiteral("products")),
        { establishmentId }, QStringLiteral("name, rowid"));
}

std::optional<LaundryItem> LaundryService::findTag(const QString& establishmentId, const QString& code)
{
    // The comparison in the query is exact, so a code typed in lower case or scanned with spaces
    // around it is brought to upper case first.
    const QString tag = code.trimmed().toUpper();
    if (tag.isEmpty())
        return std::nullopt;
    // The piece is tied to an establishment through its order, hence the join. A tag of another
    // establishment is simply not found.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT %1 FROM laundry_items i JOIN laundry_orders o ON o.id = i.order_id "
                       "WHERE i.tag_code = ? AND o.establishment_id = ?")
            .arg(m_database.laundryItems().prefixedColumns(QStringLiteral("i"))),
        { tag, establishmentId });
    if (rows.empty())
        return std::nullopt;
    return LaundryItem::fromRow(rows.front(), QStringLiteral("i"));
}

// The condition is inserted as SQL text, so callers write values as markers and bind them
// separately; it can use the aliases o, c and s. The left join keeps a deposit without a sale in
// the result, with empty sale columns.
QString LaundryService::viewSql(const QString& where) const
{
    // The piece count keeps laundry_items among the tables the query follows, so that a piece
    // moved to another step re-runs it even when the deposit keeps its status.
    return QStringLiteral("SELECT %1, %2, %3, (SELECT count(*) FROM laundry_items n WHERE n.order_id = o.id) AS pieces "
                          "FROM laundry_orders o JOIN customers c ON c.id = o.customer_id "
                          "LEFT JOIN standing_sales s ON s.id = o.sale_id WHERE %4")
        .arg(m_database.laundryOrders().prefixedColumns(o), m_database.customers().prefixedColumns(c),
             m_database.sales().prefixedColumns(s), where);
}

LaundryService::SearchClause LaundryService::searchClause(const QString& establishmentId, const QString& folded) const
{
    // References and tags are the program's codes, compared as stored (LIKE ignores their ASCII
    // case); names folded; phones as typed.
    const QString pattern = QLatin1Char('%') + folded + QLatin1Char('%');
    // The rule that decides a match, whichever way the rows are reached. Its five values follow
    // the markers: reference, establishment, name, phone, tag.
    SearchClause clause {
        .from = QStringLiteral("laundry_orders f"),
        .condition = QStringLiteral(
            " AND (f.reference LIKE ? "
            "OR EXISTS (SELECT 1 FROM customers fc WHERE fc.id = f.customer_id AND fc.establishment_id = ? "
            "AND (fold(fc.full_name) LIKE ? OR fc.phone LIKE ?)) "
            "OR EXISTS (SELECT 1 FROM laundry_items t WHERE t.order_id = f.id AND t.tag_code LIKE ?))"),
        .params = { pattern, establishmentId, pattern, pattern, pattern },
    };
    const std::optional<TrigramLookup> references =
        trigramLookup(QStringLiteral("laundry_orders_search"), { QStringLiteral("folded_reference") }, folded);
    const std::optional<TrigramLookup> customers = trigramLookup(
        QStringLiteral("customers_search"), { QStringLiteral("folded_full_name"), QStringLiteral("folded_phone") }, folded);
    const std::optional<TrigramLookup> tags =
        trigramLookup(QStringLiteral("laundry_items_search"), { QStringLiteral("folded_tag_code") }, folded);
    // All three lookups are needed. With one missing, the union below would leave out the deposits
    // that match only through that source.
    if (!references || !customers || !tags)
        return clause;  // walked in list order (by its index), each deposit tested, until the page is full
    // The proposals of the three indexes are added up, and each index is asked for no more than
    // the limit. With a limit of 1000, finds of 400, 300 and 400 make 1100, so the indexes are not
    // used.
    int proposed = 0;
    for (const TrigramLookup* lookup : { &*references, &*customers, &*tags })
        proposed += trigramProposals(m_database.connection(), *lookup, laundrySearchProposalLimit);
    if (proposed >= laundrySearchProposalLimit)
        return clause;  // very many rows hold the text: the walk fills the page soonest
    // The deposits the indexes propose (by reference, by their customer, by one of their tags),
    // read by rowid, each then tested with the rule itself. CROSS JOIN keeps them the outer loop.
    clause.from = QStringLiteral("(") + references->sql
        + QStringLiteral(" UNION SELECT r.rowid FROM laundry_orders r WHERE r.customer_id IN "
                         "(SELECT fc.id FROM customers fc WHERE fc.rowid IN (")
        + customers->sql
        + QStringLiteral(")) UNION SELECT r.rowid FROM laundry_orders r WHERE r.id IN "
                         "(SELECT t.order_id FROM laundry_items t WHERE t.rowid IN (")
        + tags->sql + QStringLiteral("))) AS hits CROSS JOIN laundry_orders f ON f.rowid = hits.hit");
    // Same order as the three parts of the FROM text above; swapping them would bind one index's
    // values to another's markers.
    clause.fromParams << references->params << customers->params << tags->params;
    return clause;
}

WatchedQuery* LaundryService::watchOrders(const QString& establishmentId, const QString& search,
                                          const std::optional<QStringList>& statuses, QObject* parent)
{
    // The page of at most 300 deposits is chosen on narrow rows first (ids in list order); only
    // those are then read whole with their customer, sale and piece count.
    QString where = QStringLiteral("f.establishment_id = ?");
    SqlParams params { establishmentId };
    // No list means every status, while an empty list is still a filter. The marker count is kept
    // at one or more so that the IN list is not left blank.
    if (statuses) {
        where += QStringLiteral(" AND f.status IN (%1)").arg(boundMarkers(std::max<qsizetype>(statuses->size(), 1)));
        // An empty list still has its one marker, so one value must be bound, or the values after
        // it would shift.
        if (statuses->isEmpty())
            params << QString();
        for (const QString& status : *statuses)
            params << status;
    }
    QString from = QStringLiteral("laundry_orders f");
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // The text is folded once here, as searchClause expects it.
        SearchClause clause = searchClause(establishmentId, foldedText(text));
        from = clause.from;
        where += clause.condition;
        // Values must follow the markers in the order of the SQL text: first those in FROM, then
        // the establishment and statuses, then the search condition.
        params = clause.fromParams + params + clause.params;
    }
    // Used twice: inside, to choose which deposits make up the page, and outside, to sort the
    // result, because IN keeps no order. The rowid separates deposits with equal dates, so the cut
    // at the limit is stable.
    const QString order = QStringLiteral("ORDER BY %1.promised_day, %1.received_at, %1.rowid");
    const QString page = QStringLiteral("o.id IN (SELECT f.id FROM %1 WHERE %2 %3 LIMIT %4) %5")
                             .arg(from, where, order.arg(QStringLiteral("f")))
                             .arg(maxLaundryListed)
                             .arg(order.arg(o));
    return m_database.watch(viewSql(page), params, parent);
}

// The query's rows carry the deposit, customer and sale but not the pieces, so views reads those
// from the database at each call.
std::vector<LaundryOrderView> LaundryService::ordersOf(const WatchedQuery& query) { return views(query.rows()); }

// An id of another establishment gives an empty result, which orderOf turns into no value.
WatchedQuery* LaundryService::watchOrdersById(const QString& establishmentId, const QString& orderId, QObject* parent)
{
    return m_database.watch(viewSql(QStringLiteral("o.id = ? AND o.establishment_id = ?")), { orderId, establishmentId },
                            parent);
}

std::optional<LaundryOrderView> LaundryService::orderOf(const WatchedQuery& query)
{
    std::vector<LaundryOrderView> found = views(query.rows());
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// The same read as watchOrdersById, done once and without following later changes.
std::optional<LaundryOrderView> LaundryService::orderView(const QString& establishmentId, const QString& orderId)
{
    std::vector<LaundryOrderView> found = views(m_database.customSelect(
        viewSql(QStringLiteral("o.id = ? AND o.establishment_id = ?")), { orderId, establishmentId }));
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// Builds the views in the order of the rows, then reads the pieces of all of them in a single
// query and hands each to its deposit, instead of one query per deposit.
std::vector<LaundryOrderView> LaundryService::views(const SqlRows& rows)
{
    std::vector<LaundryOrderView> result;
    if (rows.empty())
        return result;
    result.reserve(rows.size());
    SqlParams ids;
    QHash<QString, std::size_t> positions;
    for (const SqlRow& row : rows) {
        LaundryOrderView view { .order = LaundryOrder::fromRow(row, o), .customer = Customer::fromRow(row, c) };
        // A null sale id means that the left join found no sale, so there is nothing to decode and
        // the view's sale stays unset.
        if (!row.value(QStringLiteral("s.id")).isNull())
            view.sale = Sale::fromRow(row, s);
        // An index and not a pointer, as it stays right while the vector receives more views.
        positions.insert(view.order.id, result.size());
        ids << view.order.id;
        result.push_back(std::move(view));
    }
    // The pieces of different deposits come mixed, for example A1, B1, A2, but each deposit still
    // receives its own in sort order. Only the ids collected above are asked for, so the lookup
    // finds a position for each piece.
    for (LaundryItem& item : m_database.laundryItems().select(QStringLiteral("order_id IN (%1)").arg(boundMarkers(ids.size())),
                                                              ids, QStringLiteral("sort_order, rowid")))
        result[positions.value(item.orderId)].items.push_back(std::move(item));
    return result;
}

std::vector<LaundryItem> LaundryService::items(const QString& orderId)
{
    return m_database.laundryItems().select(QStringLiteral("order_id = ?"), { orderId }, QStringLiteral("sort_order, rowid"));
}

// Used by the operations on a whole deposit, so that the establishment is checked in one place. An
// unknown id and one of another establishment give the same message.
LaundryOrder LaundryService::order(const AppSession& session, const QString& orderId)
{
    std::optional<LaundryOrder> found = m_database.laundryOrders().findById(orderId);
    if (!found || found->establishmentId != session.establishment.id)
        throw missingOrder();
    return std::move(*found);
}

// ---- Steps ----

void LaundryService::setItemStatus(const AppSession& session, const QString& itemId, const QString& step)
{
    session.require(QStringLiteral("laundry.update"));
    if (!LaundryStep::all().contains(step))
        throw ValidationException(tr(QStringLiteral("Étape inconnue.")));
    m_database.transaction([&] {
        const std::optional<LaundryItem> item = m_database.laundryItems().findById(itemId);
        // A missing piece leads to no deposit, so one test covers an unknown piece, a missing
        // deposit and a deposit of another establishment.
        const std::optional<LaundryOrder> deposit =
            item ? m_database.laundryOrders().findById(item->orderId) : std::nullopt;
        if (!deposit || deposit->establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Article introuvable.")));
        requireOpen(*deposit);
        LaundryItemsCompanion change;
        change.status = step;
        m_writes.update(m_database.laundryItems(), itemId, change, session.deviceId, itemEntity);
        // Must follow the update, because the pieces are read again from the database. The deposit
        // is passed as read before, so its old status can be compared with the new one.
        syncOrderStatus(session, *deposit);
    });
}

void LaundryService::setAllItems(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("laundry.update"));
    m_database.transaction([&] {
        const LaundryOrder deposit = order(session, orderId);
        requireOpen(deposit);
        for (const LaundryItem& item : items(orderId)) {
            // Pieces already ready are passed over, so they get no write that changes nothing.
            if (item.status == LaundryStatus::ready)
                continue;
            LaundryItemsCompanion change;
            change.status = LaundryStatus::ready;
            m_writes.update(m_database.laundryItems(), item.id, change, session.deviceId, itemEntity);
        }
        syncOrderStatus(session, deposit);
    });
}

// With pieces ready, ready and received, neither test holds for all and the deposit is in
// progress; it becomes ready with the last piece and goes back to received only when all pieces
// do. all_of is true for no pieces at all, which would read as ready; checkDraft keeps such
// deposits from being made.
void LaundryService::syncOrderStatus(const AppSession& session, const LaundryOrder& deposit)
{
    const std::vector<LaundryItem> pieces = items(deposit.id);
    const auto all = [&](const QString& status) {
        return std::all_of(pieces.begin(), pieces.end(), [&](const LaundryItem& item) { return item.status == status; });
    };
    const QString status = all(LaundryStatus::ready)      ? LaundryStatus::ready
                           : all(LaundryStatus::received) ? LaundryStatus::received
                                                          : LaundryStatus::inProgress;
    // Stopping here keeps the first ready time and avoids a second log entry when a step changes
    // nothing for the deposit as a whole.
    if (status == deposit.status)
        return;
    LaundryOrdersCompanion change;
    change.status = status;
    // Set in the same write as the status: the current time when the deposit becomes ready, and no
    // value when it moves to another status.
    change.readyAt = status == LaundryStatus::ready ? std::optional<QDateTime>(m_clock.now()) : std::nullopt;
    m_writes.update(m_database.laundryOrders(), deposit.id, change, session.deviceId, orderEntity);
    // Reached only on a change of status. A deposit that goes back a step and becomes ready again
    // is therefore logged again.
    if (status == LaundryStatus::ready)
        m_logger.log(session, QStringLiteral("laundry_ready"), orderEntity,
                     { .entityId = deposit.id,
                       .newValues = nlohmann::ordered_json { { "reference", deposit.reference.toStdString() } } });
}

// ---- Handover and cancellation ----

namespace {

// A deposit handed over once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind laundryDelivery { "laundry_delivery", "laundry deposit", "the payment taken at the handover, its links and cash" };

} // namespace

void LaundryService::deliver(const AppSession& session, const QString& orderId, bool onAccount,
                             const QString& deliveredTo, const std::vector<PaymentInput>& payments)
{
    session.require(QStringLiteral("laundry.validate"));
    m_database.transaction([&] {
        const LaundryOrder deposit = order(session, orderId);
        // This also refuses a deposit already delivered or cancelled, so it cannot be handed over
        // twice.
        if (deposit.status != LaundryStatus::ready)
            throw BusinessException(tr(QStringLiteral("Le dépôt n'est pas prêt : tous les articles doivent être prêts.")));
        // Read before the payment, so that the rest is the old balance less what is paid now. A
        // deposit without a sale owes nothing.
        qint64 due = 0;
        if (deposit.saleId)
            due = m_database.sales().existingById(*deposit.saleId).balanceDue;
        qint64 paidNow = 0;
        for (const PaymentInput& payment : payments)
            paidNow += payment.amount;
        if (paidNow > 0) {
            if (!deposit.saleId)
                throw BusinessException(tr(QStringLiteral("Cette vente n'a pas de reste dû.")));
            // Handed over on two computers apart, the deposit takes its payment once.
            const OneTimeChange once(laundryDelivery, deposit.id);
            // The object above lives until the end of this block, so it covers this payment and
            // not the writes that follow.
            m_sales.paySale(session, *deposit.saleId, payments);
        }
        // With 5000 due and 3000 paid, 2000 is left: refused unless the deposit goes on account,
        // in which case it is logged as credit. The refusal comes after the payment was written,
        // and throwing out of the transaction undoes that payment.
        const qint64 rest = due - paidNow;
        if (rest >= 1 && !onAccount)
            throw BusinessException(tr(QStringLiteral("Reste à payer avant le retrait : {a}."),
                                       { { QStringLiteral("a"), session.currency().format(rest) } }));

        const QDateTime now = m_clock.now();
        // The pieces are set directly and syncOrderStatus is not called: it knows only received,
        // in progress and ready, and would put a delivered deposit back in progress.
        for (const LaundryItem& item : items(orderId)) {
            LaundryItemsCompanion change;
            change.status = LaundryStatus::delivered;
            m_writes.update(m_database.laundryItems(), item.id, change, session.deviceId, itemEntity);
        }
        LaundryOrdersCompanion change;
        change.status = LaundryStatus::delivered;
        change.deliveredAt = std::optional<QDateTime>(now);
        // A blank name is stored as absent.
        change.deliveredTo = trimmedOrAbsent(deliveredTo);
        m_writes.update(m_database.laundryOrders(), orderId, change, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("laundry_delivered"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json { { "reference", deposit.reference.toStdString() },
                                                             { "paid", paidNow },
                                                             { "credit", std::max<qint64>(rest, 0) } } });
    });
}

void LaundryService::cancel(const AppSession& session, const QString& orderId, const QString& reason)
{
    session.require(QStringLiteral("laundry.cancel"));
    const QString why = reason.trimmed();
    // Checked on the trimmed text, before the transaction, so spaces do not pass for a reason.
    if (why.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        const LaundryOrder deposit = order(session, orderId);
        requireOpen(deposit);
        // The sale is cancelled in the same transaction, so a refusal there leaves the deposit
        // open. Its reason names the deposit, which lets the cancelled sale be traced back to it.
        if (deposit.saleId)
            m_sales.cancel(session, *deposit.saleId,
                           QStringLiteral("Dépôt ") + deposit.reference + QStringLiteral(" annulé : ") + why);
        // Only the order row changes; the pieces keep the step they had reached.
        LaundryOrdersCompanion change;
        change.status = LaundryStatus::cancelled;
        change.cancelReason = std::optional<QString>(why);
        m_writes.update(m_database.laundryOrders(), orderId, change, session.deviceId, orderEntity);
    });
}
