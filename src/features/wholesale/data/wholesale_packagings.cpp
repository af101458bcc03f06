// WholesaleService: the packagings of the products, shared by every establishment.

#include "features/wholesale/data/wholesale_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

namespace {

const QString packagingEntity = QStringLiteral("product_packaging");

} // namespace

// Creates the packaging when the input has no id and updates it otherwise, under a different
// permission for each. The checks that need no database come first; those that compare with stored
// rows run in the same transaction as the write.
ProductPackaging WholesaleService::savePackaging(const AppSession& session, const PackagingInput& input)
{
    session.require(input.id ? QStringLiteral("wholesale.update") : QStringLiteral("wholesale.create"));
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        throw ValidationException(tr(QStringLiteral("Nommez le conditionnement (carton, palette…).")));
    // Quantities are in thousandths of a unit, the scale by which pricing divides: 1000 is one
    // unit and is refused, while a carton of 12 is 12000.
    if (input.quantity <= 1000)
        throw ValidationException(tr(QStringLiteral("Un conditionnement contient plus d'une unité.")));
    const QString barcode = input.barcode.trimmed();

    return m_database.transaction([&] {
        if (!barcode.isEmpty()) {
            // On an update the packaging's own row is left out, so that it can keep its barcode.
            // Removed packagings do not hold theirs.
            const bool packagingTaken = m_database.productPackagings()
                                            .selectOne(QStringLiteral("barcode = ? AND deleted_at IS NULL AND id <> ?"),
                                                       { barcode, input.id.value_or(QString()) })
                                            .has_value();
            // Products count too, because findByBarcode looks at packagings first: a code shared
            // with a product would lead to the packaging and hide the product.
            const bool productTaken =
                m_database.products().selectOne(QStringLiteral("barcode = ? AND deleted_at IS NULL"), { barcode }).has_value();
            if (packagingTaken || productTaken)
                throw ValidationException(
                    tr(QStringLiteral("Le code-barres {a} est déjà utilisé."), { { QStringLiteral("a"), barcode } }));
        }
        QString productId = input.productId;
        // The product of an existing packaging never changes: the stored one is used to clear the
        // other defaults, and input.productId is ignored.
        if (input.id)
            productId = m_database.productPackagings().existingById(*input.id).productId;
        // The product's other live defaults lose their flag before this packaging takes it, in one
        // transaction, so that no reader finds the change half done.
        if (input.isDefault) {
            for (const ProductPackaging& other : m_database.productPackagings().select(
                     QStringLiteral("product_id = ? AND deleted_at IS NULL AND is_default = 1 AND id <> ?"),
                     { productId, input.id.value_or(QString()) })) {
                ProductPackagingsCompanion cleared;
                cleared.isDefault = false;
                m_writes.update(m_database.productPackagings(), other.id, cleared, session.deviceId, packagingEntity);
            }
        }
        // A blank barcode is stored as absent rather than as an empty text, so an update with a
        // blank field also erases the previous code.
        const std::optional<QString> storedBarcode = barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode);
        if (!input.id) {
            ProductPackagingsCompanion values =
                ProductPackagingsCompanion::insert(newId(), productId, name, input.quantity);
            values.barcode = storedBarcode;
            values.isDefault = input.isDefault;
            return m_writes.insert(m_database.productPackagings(), values, session.deviceId, packagingEntity);
        }
        ProductPackagingsCompanion changes;
        changes.name = name;
        changes.quantity = input.quantity;
        changes.barcode = storedBarcode;
        changes.isDefault = input.isDefault;
        return m_writes.update(m_database.productPackagings(), *input.id, changes, session.deviceId, packagingEntity);
    });
}

// Marks the row as deleted and keeps it. The queries of this service that look for live packagings
// then pass over it, and its barcode can be used again.
void WholesaleService::removePackaging(const AppSession& session, const QString& packagingId)
{
    session.require(QStringLiteral("wholesale.delete"));
    m_database.transaction([&] {
        ProductPackagingsCompanion removed;
        removed.deletedAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.productPackagings(), packagingId, removed, session.deviceId, packagingEntity);
    });
}

// The prefix "g" has to stay the same here and in packagingsOf, which reads the rows back by it.
// The rowid gives packagings of equal quantity a stable order.
WatchedQuery* WholesaleService::watchPackagings(QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT %1 FROM product_packagings g WHERE g.deleted_at IS NULL "
                                           "ORDER BY g.quantity, g.rowid")
                                .arg(m_database.productPackagings().prefixedColumns(QStringLiteral("g"))),
                            {}, parent);
}

std::vector<ProductPackaging> WholesaleService::packagingsOf(const WatchedQuery& query)
{
    std::vector<ProductPackaging> packagings;
    packagings.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        packagings.push_back(ProductPackaging::fromRow(row, QStringLiteral("g")));
    return packagings;
}

// Gives one packaging per product: the default, else the smallest, else the earliest row. With
// live packagings of 6000 and 12000 and no default, 6000 is chosen; if 12000 is the default, it
// wins. A product without live packagings has no entry.
QHash<QString, ProductPackaging> WholesaleService::preferredPackagings(const QStringList& productIds)
{
    QHash<QString, ProductPackaging> preferred;
    if (productIds.isEmpty())
        return preferred;
    SqlParams params;
    for (const QString& id : productIds)
        params << id;
    for (ProductPackaging& packaging : m_database.productPackagings().select(
             QStringLiteral("deleted_at IS NULL AND product_id IN (%1)").arg(boundMarkers(params.size())), params,
             QStringLiteral("is_default DESC, quantity, rowid"))) {
        // The rows come best first, so the first one seen for a product must stay: QHash::insert
        // would replace it with a worse one.
        if (!preferred.contains(packaging.productId))
            preferred.insert(packaging.productId, std::move(packaging));
    }
    return preferred;
}
