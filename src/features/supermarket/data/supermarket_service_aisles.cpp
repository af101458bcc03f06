// The aisle operations of SupermarketService: list, save, delete, family assignment, figures.

#include "features/supermarket/data/supermarket_service.h"

#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QHash>

namespace {

const QString aisleEntity = QStringLiteral("aisle");
const QString categoryEntity = QStringLiteral("category");

} // namespace

// Only active, undeleted aisles come out. The rowid breaks ties between rows with the same
// position and name, so their order stays the same from one refresh to the next.
WatchedQuery* SupermarketService::watchAisles(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM aisles WHERE establishment_id = ? AND deleted_at IS NULL "
                                           "AND is_active = 1 ORDER BY position, name, rowid"),
                            { establishmentId }, parent);
}

// Converts the rows the watched query holds at the moment of the call, so it has to be called
// again after each change of the query.
std::vector<Aisle> SupermarketService::aislesOf(const WatchedQuery& query)
{
    std::vector<Aisle> aisles;
    aisles.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        aisles.push_back(Aisle::fromRow(row));
    return aisles;
}

// An id means update, no id means insert. The name is checked before the transaction opens;
// ownership and duplicates are checked inside it, on the same state the write then lands on.
Aisle SupermarketService::saveAisle(const AppSession& session, const std::optional<QString>& code,
                                    const std::optional<QString>& id, const QString& name, std::optional<qint64> position)
{
    session.require(id ? QStringLiteral("supermarket.update") : QStringLiteral("supermarket.create"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom du rayon est obligatoire.")));
    return m_database.transaction([&] {
        // Called only for its exception: an id that is unknown, deleted or of another
        // establishment stops here, before anything is written.
        if (id)
            ownAisle(session, *id);
        // The comparison is made here rather than in SQL because SQLite's own case folding covers
        // only ASCII, while toLower() also makes "Épicerie" and "épicerie" equal. Inactive aisles
        // still reserve their name, deleted ones do not. On an update the aisle's own row is
        // passed over, so changing only the case of its name is accepted.
        for (const Aisle& other : m_database.aisles().select(QStringLiteral("establishment_id = ? AND deleted_at IS NULL"),
                                                             { session.establishment.id }))
            if (other.id != id.value_or(QString()) && other.name.toLower() == trimmed.toLower())
                throw ValidationException(tr(QStringLiteral("Le rayon « {a} » existe déjà."), { { QStringLiteral("a"), trimmed } }));
        // A missing code and one made of spaces both become null, so the column holds either a
        // real code or nothing.
        const QString trimmedCode = code.value_or(QString()).trimmed();
        const std::optional<QString> storedCode = trimmedCode.isEmpty() ? std::nullopt : std::optional<QString>(trimmedCode);
        // The code is assigned on each update, even when it is null, whereas the position is
        // assigned only if the caller gave one.
        if (id) {
            AislesCompanion changes;
            changes.name = trimmed;
            changes.code = storedCode;
            if (position)
                changes.position = *position;
            return m_writes.update(m_database.aisles(), *id, changes, session.deviceId, aisleEntity);
        }
        // After every aisle row of the establishment, deleted ones included.
        const qint64 next = position.value_or(
            m_database.connection()
                .selectValue(QStringLiteral("SELECT COALESCE(MAX(position), 0) AS p FROM aisles WHERE establishment_id = ?"),
                             { session.establishment.id })
                .toLongLong()
            + 1);
        AislesCompanion values = AislesCompanion::insert(newId(), session.establishment.id, trimmed);
        values.code = storedCode;
        // With positions 1, 2 and 5 in the table the new aisle gets 6. In an establishment without
        // aisles COALESCE turns the null maximum into 0 and the first aisle gets 1.
        values.position = next;
        return m_writes.insert(m_database.aisles(), values, session.deviceId, aisleEntity);
    });
}

// A soft delete: the row stays in the table and is only marked. Releasing the families, marking
// the aisle and writing the audit entry share one transaction, so no family is left pointing at an
// aisle that was deleted halfway.
void SupermarketService::deleteAisle(const AppSession& session, const QString& aisleId)
{
    session.require(QStringLiteral("supermarket.delete"));
    m_database.transaction([&] {
        // Must come first: the category query below filters on the aisle id alone and relies on
        // this check for the establishment.
        ownAisle(session, aisleId);
        // Assigning an empty optional means "write null", which differs from leaving the field
        // unassigned.
        CategoriesCompanion release;
        release.aisleId = std::optional<QString>();
        // There is no filter on deleted_at, so deleted families lose their link to the aisle as
        // well.
        for (const Category& category : m_database.categories().select(QStringLiteral("aisle_id = ?"), { aisleId }))
            m_writes.update(m_database.categories(), category.id, release, session.deviceId, categoryEntity);
        // Both marks are set because watchAisles tests both, while ownAisle and the duplicate
        // check of saveAisle look only at deleted_at.
        AislesCompanion changes;
        changes.deletedAt = std::optional<QDateTime>(m_clock.now());
        changes.isActive = false;
        m_writes.update(m_database.aisles(), aisleId, changes, session.deviceId, aisleEntity);
        m_audit.log(session, QStringLiteral("aisle_deleted"), aisleEntity, { .entityId = aisleId });
    });
}

// Moves the given families to the aisle, or detaches them when aisleId is null. Families already
// in the aisle but absent from categoryIds keep their place, so removing some takes a second call
// with a null aisle.
void SupermarketService::assignCategories(const AppSession& session, const std::optional<QString>& aisleId,
                                          const QSet<QString>& categoryIds)
{
    session.require(QStringLiteral("supermarket.update"));
    m_database.transaction([&] {
        if (aisleId)
            ownAisle(session, *aisleId);
        CategoriesCompanion changes;
        changes.aisleId = aisleId;
        for (const QString& categoryId : categoryIds) {
            // Each id is looked up within the session's establishment before it is written. The
            // first one not found throws out of the transaction, so the set is assigned as a whole
            // or not at all.
            const std::optional<Category> category = m_database.categories().selectOne(
                QStringLiteral("id = ? AND establishment_id = ? AND deleted_at IS NULL"),
                { categoryId, session.establishment.id });
            if (!category)
                throw BusinessException(tr(QStringLiteral("Famille introuvable.")));
            m_writes.update(m_database.categories(), categoryId, changes, session.deviceId, categoryEntity);
        }
    });
}

// Runs one query for the families and two grouped queries for the figures, whatever the number of
// aisles, then joins them in memory by aisle id. The result has one view per given aisle, in the
// order given.
std::vector<AisleView> SupermarketService::aisleViews(const QString& establishmentId, const std::vector<Aisle>& aisles)
{
    const std::vector<Category> categories = m_database.categories().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL"), { establishmentId }, QStringLiteral("name, rowid"));

    // Quantities are in thousandths, so quantity times price gives thousandths of minor units.
    // Stock and cost stay in that unit until the view is built, so rounding happens once per aisle
    // and not once per product: 1500 × 299 = 448500 becomes 449.
    struct Figures {
        qint64 products = 0;
        qint64 stock = 0;  // thousandths of minor units
        qint64 total = 0;
        qint64 net = 0;
        qint64 cost = 0;   // thousandths of minor units
    };
    QHash<QString, Figures> figures;
    // Products and stock: only aisles that hold at least one active product get a row.
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT c.aisle_id AS aisle_id, COUNT(DISTINCT p.id) AS products, "
                            "(SELECT COALESCE(SUM(b.quantity * sp.purchase_price), 0) FROM categories sc "
                            " JOIN products sp ON sp.category_id = sc.id JOIN stock_balances b ON b.product_id = sp.id "
                            " WHERE sc.establishment_id = c.establishment_id AND sc.aisle_id = c.aisle_id "
                            " AND b.quantity > 0) AS stock "
                            "FROM categories c JOIN products p ON p.category_id = c.id "
                            "WHERE c.establishment_id = ? AND c.aisle_id IS NOT NULL AND p.deleted_at IS NULL "
                            "AND p.is_active = 1 GROUP BY c.aisle_id"),
             { establishmentId })) {
        // Balances at or below zero are left out of the sum, so a negative stock does not lower
        // the value of the others.
        Figures& entry = figures[row.value(QStringLiteral("aisle_id")).toString()];
        entry.products = row.value(QStringLiteral("products")).toLongLong();
        entry.stock = row.value(QStringLiteral("stock")).toLongLong();
    }
    // Sales of the 30 calendar days up to now, by the category's aisle of today.
    const SqlCondition recent = dateTimeAtOrAfter(QStringLiteral("s.sale_date"), m_clock.now().addDays(-30));
    // The parameters must follow the order of the question marks: the establishment first, then
    // those of the date condition, which stands last in the WHERE clause.
    SqlParams params { establishmentId };
    params += recent.params;
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT c.aisle_id AS aisle_id, SUM(i.line_total) AS total, "
                            "SUM(i.line_total - i.tax_amount) AS net, "
                            "SUM((SELECT COALESCE(SUM(m.quantity_out * m.unit_cost), 0) FROM stock_movements m "
                            "     WHERE m.reference_type = 'sale' AND m.reference_id = i.sale_id AND m.notes = i.id "
                            "     AND m.movement_type = 'sale')) AS cost "
                            "FROM sale_items i JOIN standing_sales s ON s.id = i.sale_id "
                            "JOIN products p ON p.id = i.product_id JOIN categories c ON c.id = p.category_id "
                            "WHERE s.establishment_id = ? AND s.status IN ('validated', 'partially_paid', 'paid') "
                            "AND i.deleted_at IS NULL AND c.aisle_id IS NOT NULL AND (%1) GROUP BY c.aisle_id")
                 .arg(recent.sql),
             params)) {
        // This may create an entry the first query did not, for an aisle that sold but holds no
        // active product now; its product count and stock then stay 0. The cost comes from the
        // stock movements whose notes carry the id of the sale line, and a line without such
        // movements costs 0.
        Figures& entry = figures[row.value(QStringLiteral("aisle_id")).toString()];
        entry.total = row.value(QStringLiteral("total")).toLongLong();
        entry.net = row.value(QStringLiteral("net")).toLongLong();
        entry.cost = row.value(QStringLiteral("cost")).toLongLong();
    }

    std::vector<AisleView> views;
    views.reserve(aisles.size());
    for (const Aisle& aisle : aisles) {
        AisleView view { .aisle = aisle };
        // Walking the sorted list keeps the families in name order. A family without an aisle
        // matches none, since an empty optional never equals an id.
        for (const Category& category : categories)
            if (category.aisleId == aisle.id)
                view.categories.push_back(category);
        // value() returns zeroed figures for an aisle found by neither query, and does not add an
        // entry as operator[] would.
        const Figures entry = figures.value(aisle.id);
        view.activeProducts = entry.products;
        view.stockValue = divRoundHalfUp(entry.stock, 1000);
        view.sales = entry.total;
        // Net is already in minor units, so only the cost is divided. With a total of 1200, tax of
        // 200 and a cost of 640500, the margin is 1000 − 641 = 359.
        view.grossMargin = entry.net - divRoundHalfUp(entry.cost, 1000);
        views.push_back(std::move(view));
    }
    return views;
}

// Loads an aisle and guards the writes above. Unknown, deleted and foreign ids all give the same
// message; an inactive aisle passes.
Aisle SupermarketService::ownAisle(const AppSession& session, const QString& aisleId)
{
    const std::optional<Aisle> found = m_database.aisles().selectOne(
        QStringLiteral("id = ? AND establishment_id = ? AND deleted_at IS NULL"), { aisleId, session.establishment.id });
    if (!found)
        throw BusinessException(tr(QStringLiteral("Rayon introuvable.")));
    return *found;
}
