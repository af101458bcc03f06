// WholesaleService: the price lists, their tiers and the customers attached to them.

#include "features/wholesale/data/wholesale_service.h"

#include "core/database/database_connection.h"
#include "core/database/sql_value.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <QSet>

#include <stdexcept>

namespace {

const QString listEntity = QStringLiteral("price_list");
const QString tierEntity = QStringLiteral("price_list_item");

// Only builds the exception; the caller throws it. ValidationException is kept for input that the
// user can correct.
std::runtime_error missing(const QString& table, const QString& id)
{
    return std::runtime_error(QStringLiteral("%1 %2 introuvable").arg(table, id).toStdString());
}

} // namespace

// Loads a list on behalf of the session. An unknown id, a list of another establishment and a
// deleted list all end in the same error. The methods that change something call it inside their
// transaction, so the check and the write see the same state.
PriceList WholesaleService::ownList(const AppSession& session, const QString& listId)
{
    const std::optional<PriceList> list = m_database.priceLists().findById(listId);
    if (!list || list->establishmentId != session.establishment.id || list->deletedAt)
        throw missing(QStringLiteral("price_lists"), listId);
    return *list;
}

// Searches for the offenders rather than the valid products: one returned row is a product of
// another establishment and stops the operation.
void WholesaleService::ownProducts(const AppSession& session, const std::vector<TierInput>& tiers)
{
    // A product with several tiers is bound once, and the number of markers below is taken from
    // this set.
    QSet<QString> wanted;
    for (const TierInput& tier : tiers)
        wanted.insert(tier.productId);
    // An empty list of tiers is valid, as it clears the price list, and there is nothing to look
    // up.
    if (wanted.isEmpty())
        return;
    // The establishment comes first because its marker precedes those of the IN list.
    SqlParams params { session.establishment.id };
    for (const QString& id : wanted)
        params << id;
    // A product that does not exist is refused by the tiers' reference to it.
    for (const SqlRow& row : m_database.connection().select(
             QStringLiteral("SELECT id FROM products WHERE establishment_id <> ? AND id IN (%1)").arg(boundMarkers(wanted.size())),
             params))
        throw missing(QStringLiteral("products"), row.at(0).toString());
}

// Creates a list or changes its name, discount and notes. Its tiers and its active state have
// their own methods, setTiers and setPriceListActive.
PriceList WholesaleService::savePriceList(const AppSession& session, qint64 discountBp,
                                          const std::optional<QString>& listId, const QString& name,
                                          const QString& notes)
{
    session.require(listId ? QStringLiteral("wholesale.update") : QStringLiteral("wholesale.create"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom de la grille est obligatoire.")));
    // The discount is in hundredths of a percent: 1250 is 12.5 % and 10000 is 100 %. Both ends of
    // the range are accepted.
    if (discountBp < 0 || discountBp > 10000)
        throw ValidationException(tr(QStringLiteral("Remise invalide (0 à 100 %).")));

    return m_database.transaction([&] {
        if (listId)
            ownList(session, *listId);
        // The names are compared in C++ because Qt's case-insensitive comparison also covers
        // accented letters, which SQLite's built-in one does not: "Été" and "ÉTÉ" count as the
        // same name. Deleted lists are not read, so their names are free again.
        const std::vector<PriceList> lists = m_database.priceLists().select(
            QStringLiteral("establishment_id = ? AND deleted_at IS NULL"), { session.establishment.id });
        for (const PriceList& other : lists) {
            // On an update the list is not compared with itself, so saving it under an unchanged
            // name works.
            if ((!listId || other.id != *listId) && other.name.compare(trimmed, Qt::CaseInsensitive) == 0)
                throw ValidationException(
                    tr(QStringLiteral("La grille « {a} » existe déjà."), { { QStringLiteral("a"), trimmed } }));
        }
        if (!listId) {
            PriceListsCompanion values = PriceListsCompanion::insert(newId(), session.establishment.id, trimmed);
            values.discountBp = discountBp;
            values.notes = trimmedOrAbsent(notes);
            return m_writes.insert(m_database.priceLists(), values, session.deviceId, listEntity);
        }
        PriceListsCompanion changes;
        changes.name = trimmed;
        changes.discountBp = discountBp;
        changes.notes = trimmedOrAbsent(notes);
        return m_writes.update(m_database.priceLists(), *listId, changes, session.deviceId, listEntity);
    });
}

// Tiers and customers stay attached to a list that is switched off. The pricing queries still load
// it, and its is_active flag goes with it to the pricing rules.
void WholesaleService::setPriceListActive(const AppSession& session, const QString& listId, bool active)
{
    session.require(QStringLiteral("wholesale.update"));
    m_database.transaction([&] {
        ownList(session, listId);
        PriceListsCompanion changes;
        changes.isActive = active;
        m_writes.update(m_database.priceLists(), listId, changes, session.deviceId, listEntity);
    });
}

// Replaces the whole set of tiers: a tier that is not in the argument is removed, and an empty
// argument removes them all. Callers therefore pass the complete set, not just the changes.
void WholesaleService::setTiers(const AppSession& session, const QString& listId, const std::vector<TierInput>& tiers)
{
    session.require(QStringLiteral("wholesale.update"));
    QSet<std::pair<QString, qint64>> seen;
    for (const TierInput& tier : tiers) {
        // Zero is allowed for both: a free article, and a tier that starts from the first
        // quantity.
        if (tier.price < 0 || tier.minQuantity < 0)
            throw ValidationException(tr(QStringLiteral("Prix ou quantité invalide.")));
        // A product may have several tiers as long as their minimum quantities differ: 0 and 10000
        // pass, 10000 twice is refused.
        const std::pair<QString, qint64> key { tier.productId, tier.minQuantity };
        if (seen.contains(key))
            throw ValidationException(tr(QStringLiteral("Deux paliers identiques pour un même article.")));
        seen.insert(key);
    }

    m_database.transaction([&] {
        // Both ownership checks come before the first write.
        ownList(session, listId);
        ownProducts(session, tiers);
        const QDateTime now = m_clock.now();
        // The old tiers have to go before the new ones are inserted: in the reverse order, this
        // query would also find the new rows and mark them as deleted.
        for (const PriceListItem& old : m_database.priceListItems().select(
                 QStringLiteral("price_list_id = ? AND deleted_at IS NULL"), { listId }, QStringLiteral("rowid"))) {
            PriceListItemsCompanion removed;
            removed.deletedAt = std::optional<QDateTime>(now);
            m_writes.update(m_database.priceListItems(), old.id, removed, session.deviceId, tierEntity);
        }
        for (const TierInput& tier : tiers) {
            // The id is drawn from the list, the product and the minimum quantity, the combination
            // that the check on duplicates has made unique within this call.
            PriceListItemsCompanion values = PriceListItemsCompanion::insert(
                keyedId(m_database, QStringLiteral("price_list_items"),
                        { QStringLiteral("price_list_id"), QStringLiteral("product_id"), QStringLiteral("min_quantity") },
                        { listId, tier.productId, tier.minQuantity }),
                listId, tier.productId, tier.price);
            values.minQuantity = tier.minQuantity;
            m_writes.insert(m_database.priceListItems(), values, session.deviceId, tierEntity);
        }
        // The audit entry keeps the number of tiers, not their prices.
        m_audit.log(session, QStringLiteral("price_list_updated"), listEntity,
                    { .entityId = listId, .newValues = nlohmann::ordered_json { { "tiers", static_cast<qint64>(tiers.size()) } } });
    });
}

// Attaches the customer to a list, or detaches him when listId is absent. The customer and the
// list must both belong to the session's establishment.
void WholesaleService::assignCustomer(const AppSession& session, const QString& customerId,
                                      const std::optional<QString>& listId)
{
    session.require(QStringLiteral("wholesale.update"));
    m_database.transaction([&] {
        const std::optional<Customer> found = m_database.customers().findById(customerId);
        if (!found || found->establishmentId != session.establishment.id)
            throw missing(QStringLiteral("customers"), customerId);
        if (listId)
            ownList(session, *listId);
        CustomersCompanion changes;
        // An absent id is assigned as well: it is the value that detaches the customer, not a
        // field left unchanged.
        changes.priceListId = listId;
        m_writes.update(m_database.customers(), customerId, changes, session.deviceId, QStringLiteral("customer"));
    });
}

// priceListViewsOf does not read tier_count, but the subquery must stay: the tiers themselves are
// loaded there by a query that is not watched, and it is this one's re-run that refreshes them.
WatchedQuery* WholesaleService::watchPriceLists(const QString& establishmentId, QObject* parent)
{
    // The counts name the tiers, products and customers tables, so the query re-runs when any
    // of them changes.
    const QString sql =
        QStringLiteral("SELECT %1, (SELECT count(*) FROM customers c WHERE c.price_list_id = l.id AND c.deleted_at IS NULL) "
                       "AS customer_count, (SELECT count(*) FROM price_list_items i JOIN products p ON p.id = i.product_id "
                       "WHERE i.price_list_id = l.id AND i.deleted_at IS NULL) AS tier_count "
                       "FROM price_lists l WHERE l.establishment_id = ? AND l.deleted_at IS NULL ORDER BY l.name, l.rowid")
            .arg(m_database.priceLists().prefixedColumns(QStringLiteral("l")));
    return m_database.watch(sql, { establishmentId }, parent);
}

// Builds the views from the watched rows, then loads the tiers of all the lists in one query
// instead of one per list.
std::vector<PriceListView> WholesaleService::priceListViewsOf(const WatchedQuery& query)
{
    std::vector<PriceListView> views;
    // Keeps indexes rather than pointers, because the vector may move its elements as it grows.
    QHash<QString, std::size_t> positions;
    SqlParams ids;
    for (const SqlRow& row : query.rows()) {
        PriceListView view { .list = PriceList::fromRow(row, QStringLiteral("l")),
                             .customerCount = row.value(QStringLiteral("customer_count")).toInt() };
        // The position is taken before the push, when the size is still the index that this view
        // will get. The id is also copied before the view is moved.
        positions.insert(view.list.id, views.size());
        ids << view.list.id;
        views.push_back(std::move(view));
    }
    if (views.empty())
        return views;
    const QString sql = QStringLiteral("SELECT %1, %2 FROM price_list_items i JOIN products p ON p.id = i.product_id "
                                       "WHERE i.deleted_at IS NULL AND i.price_list_id IN (%3) "
                                       "ORDER BY p.name, i.min_quantity, i.rowid")
                            .arg(m_database.priceListItems().prefixedColumns(QStringLiteral("i")),
                                 m_database.products().prefixedColumns(QStringLiteral("p")), boundMarkers(ids.size()));
    for (const SqlRow& row : m_database.customSelect(sql, ids)) {
        PriceListItem tier = PriceListItem::fromRow(row, QStringLiteral("i"));
        // The query is limited to the ids gathered above, so the look-up finds its list; for an
        // unknown id, value() would give 0, the first view. It has to come before the tier is
        // moved. Rows are appended in query order, which leaves each list sorted by product name,
        // then by minimum quantity.
        const std::size_t at = positions.value(tier.priceListId);
        views[at].items.emplace_back(std::move(tier), Product::fromRow(row, QStringLiteral("p")));
    }
    return views;
}
