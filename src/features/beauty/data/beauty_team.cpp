// BeautyService: the salon's services (each over a catalogue product) and its staff members.
// None of these operations writes an audit entry.

#include "features/beauty/data/beauty_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

namespace {

// Labels handed to m_writes with each insert or update, next to the device id. They are not always
// the table names: rows of beauty_services go under "beauty_service", rows of products under
// "product".
const QString serviceEntity = QStringLiteral("beauty_service");
const QString productEntity = QStringLiteral("product");
const QString staffEntity = QStringLiteral("beauty_staff");

// The checks shared by creation and update, the first failing one refusing.
void checkService(const ServiceInput& input)
{
    // Trimming here serves the test alone, since the input is const: createService and
    // updateService each trim the name again before storing it.
    if (input.name.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom de la prestation est obligatoire.")));
    // Zero passes, so a free service can be recorded.
    if (input.price < 0)
        throw ValidationException(tr(QStringLiteral("Prix invalide.")));
    // Both bounds are included: 5 and 600 pass, 4 and 601 are refused.
    if (input.durationMinutes < 5 || input.durationMinutes > 600)
        throw ValidationException(tr(QStringLiteral("Durée invalide (5 minutes à 10 heures).")));
    // No rate at all skips this check and differs from a rate of 0, which is a rate of its own.
    // 10000, that is 100 %, is still accepted.
    if (input.commissionBp && (*input.commissionBp < 0 || *input.commissionBp > 10000))
        throw ValidationException(tr(QStringLiteral("Taux de commission invalide.")));
}

} // namespace

// Each row carries the columns of two tables, kept apart by the prefixes "s" and "p".
// serviceViewsOf reads them back with the same prefixes, so the two must change together.
WatchedQuery* BeautyService::watchServices(const QString& establishmentId, QObject* parent)
{
    // Only column lists go in through arg; the establishment id is bound to the "?". The rowid
    // settles the order of services with the same name.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM beauty_services s JOIN products p ON p.id = s.product_id "
                                       "WHERE s.establishment_id = ? AND s.deleted_at IS NULL AND s.is_active = 1 "
                                       "ORDER BY p.name, s.rowid")
                            .arg(m_database.beautyServices().prefixedColumns(QStringLiteral("s")),
                                 m_database.products().prefixedColumns(QStringLiteral("p")));
    return m_database.watch(sql, { establishmentId }, parent);
}

// Expects a query opened by watchServices. The views keep the order of its rows, and a query
// without rows gives an empty vector.
std::vector<ServiceView> BeautyService::serviceViewsOf(const WatchedQuery& query)
{
    std::vector<ServiceView> views;
    views.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        views.push_back({ SalonService::fromRow(row, QStringLiteral("s")), Product::fromRow(row, QStringLiteral("p")) });
    return views;
}

// With activeOnly false, deactivated members are listed too, but soft-deleted ones stay out in
// both cases.
WatchedQuery* BeautyService::watchStaff(const QString& establishmentId, bool activeOnly, QObject* parent)
{
    // The optional condition brings its own leading space, because %1 directly follows NULL.
    const QString sql = QStringLiteral("SELECT * FROM beauty_staff WHERE establishment_id = ? AND deleted_at IS NULL%1 "
                                       "ORDER BY full_name, rowid")
                            .arg(activeOnly ? QStringLiteral(" AND is_active = 1") : QString());
    return m_database.watch(sql, { establishmentId }, parent);
}

std::vector<BeautyStaffMember> BeautyService::staffOf(const WatchedQuery& query)
{
    std::vector<BeautyStaffMember> staff;
    staff.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        staff.push_back(BeautyStaffMember::fromRow(row));
    return staff;
}

// The right is checked first, then the input, and only then does the transaction start. The
// product is written before the service, which stores the product's id.
ServiceView BeautyService::createService(const AppSession& session, const ServiceInput& input)
{
    session.require(QStringLiteral("beauty.create"));
    checkService(input);
    const QString name = input.name.trimmed();
    return m_database.transaction([&] {
        // The name is compared with all live products of the establishment, not just those behind
        // a service: a shelf article called "Soin" blocks a service called "Soin". Soft-deleted
        // products do not count.
        if (m_database.products().selectOne(QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND name = ?"),
                                            { session.establishment.id, name }))
            throw ValidationException(tr(QStringLiteral("Un produit « {a} » existe déjà."), { { QStringLiteral("a"), name } }));
        // Read once, so the product and the service carry the same creation and update times.
        const QDateTime now = m_clock.now();
        ProductsCompanion product = ProductsCompanion::insert(newId(), session.establishment.id, name);
        product.productType = QStringLiteral("service");
        product.isStockable = false;
        product.salePrice = input.price;
        product.taxRateBp = input.taxRateBp;
        // Set explicitly to none: a new service starts without a category.
        product.categoryId = std::optional<QString>();
        product.createdAt = now;
        product.updatedAt = now;
        // The stored row is kept because its id links the service below and the row itself goes
        // into the returned view.
        const Product stored = m_writes.insert(m_database.products(), product, session.deviceId, productEntity);

        BeautyServicesCompanion service =
            BeautyServicesCompanion::insert(newId(), session.establishment.id, stored.id, input.durationMinutes);
        service.commissionBp = input.commissionBp;
        service.createdAt = now;
        service.updatedAt = now;
        return ServiceView { m_writes.insert(m_database.beautyServices(), service, session.deviceId, serviceEntity),
                             stored };
    });
}

// An unknown id and a row of another establishment are refused with the same message. It is a
// runtime_error, unlike the ValidationException raised for faulty input.
SalonService BeautyService::ownService(const AppSession& session, const QString& serviceId)
{
    const std::optional<SalonService> found = m_database.beautyServices().findById(serviceId);
    if (!found || found->establishmentId != session.establishment.id)
        throw std::runtime_error(QStringLiteral("beauty_services %1 introuvable").arg(serviceId).toStdString());
    return *found;
}

// One edit touches two rows: duration and commission belong to the service, name and price to its
// product.
void BeautyService::updateService(const AppSession& session, const QString& serviceId, const ServiceInput& input)
{
    session.require(QStringLiteral("beauty.update"));
    checkService(input);
    m_database.transaction([&] {
        // Comes before the writes for two reasons: it refuses a service of another establishment,
        // and it supplies the productId needed for the second update.
        const SalonService service = ownService(session, serviceId);
        BeautyServicesCompanion changes;
        changes.durationMinutes = input.durationMinutes;
        changes.commissionBp = input.commissionBp;
        m_writes.update(m_database.beautyServices(), serviceId, changes, session.deviceId, serviceEntity);
        // Only name and price are set here; the input's tax rate is not carried over to an
        // existing product.
        ProductsCompanion product;
        product.name = input.name.trimmed();
        product.salePrice = input.price;
        m_writes.update(m_database.products(), service.productId, product, session.deviceId, productEntity);
    });
}

// A soft delete: the beauty_services row stays and is only marked. The product row is not written.
void BeautyService::removeService(const AppSession& session, const QString& serviceId)
{
    session.require(QStringLiteral("beauty.delete"));
    m_database.transaction([&] {
        // Called for its check alone; the returned row is not needed.
        ownService(session, serviceId);
        BeautyServicesCompanion removed;
        // Either mark is enough to take the service out of watchServices, which filters on both.
        removed.deletedAt = std::optional<QDateTime>(m_clock.now());
        removed.isActive = false;
        m_writes.update(m_database.beautyServices(), serviceId, removed, session.deviceId, serviceEntity);
    });
}

BeautyStaffMember BeautyService::ownStaff(const AppSession& session, const QString& staffId)
{
    const std::optional<BeautyStaffMember> found = m_database.beautyStaff().findById(staffId);
    if (!found || found->establishmentId != session.establishment.id)
        throw std::runtime_error(QStringLiteral("beauty_staff %1 introuvable").arg(staffId).toStdString());
    return *found;
}

// The presence of input.id decides between editing and creating, and with it which right is
// required. Both paths share the same checks and return what m_writes gives back.
BeautyStaffMember BeautyService::saveStaff(const AppSession& session, const StaffInput& input)
{
    session.require(input.id ? QStringLiteral("beauty.update") : QStringLiteral("beauty.create"));
    const QString name = input.fullName.trimmed();
    if (name.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    // Unlike a service's rate, a member's rate cannot be absent; 0 and 10000 are both accepted.
    if (input.commissionBp < 0 || input.commissionBp > 10000)
        throw ValidationException(tr(QStringLiteral("Taux de commission invalide (0 à 100 %).")));
    const QString phone = input.phone.trimmed();
    // A blank phone is stored as none, not as an empty string.
    const std::optional<QString> storedPhone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);

    // Both branches must return the same type, as the lambda's return type is deduced from them.
    return m_database.transaction([&] {
        if (input.id) {
            ownStaff(session, *input.id);
            BeautyStaffCompanion changes;
            changes.fullName = name;
            changes.phone = storedPhone;
            // Written as received, so an editor has to hand back the member's current userId to
            // keep it.
            changes.userId = input.userId;
            changes.commissionBp = input.commissionBp;
            // Widening from unsigned keeps the value positive: 0xFF8E24AA becomes 4287505578,
            // which a signed 32-bit integer could not hold.
            changes.color = static_cast<qint64>(input.color);
            return m_writes.update(m_database.beautyStaff(), *input.id, changes, session.deviceId, staffEntity);
        }
        const QDateTime now = m_clock.now();
        BeautyStaffCompanion values = BeautyStaffCompanion::insert(newId(), session.establishment.id, name);
        values.phone = storedPhone;
        values.userId = input.userId;
        values.commissionBp = input.commissionBp;
        values.color = static_cast<qint64>(input.color);
        values.createdAt = now;
        values.updatedAt = now;
        return m_writes.insert(m_database.beautyStaff(), values, session.deviceId, staffEntity);
    });
}

// Deactivation can be undone and leaves deletedAt alone. An inactive member drops out of
// watchStaff only when activeOnly is true.
void BeautyService::setStaffActive(const AppSession& session, const QString& staffId, bool active)
{
    session.require(QStringLiteral("beauty.update"));
    m_database.transaction([&] {
        ownStaff(session, staffId);
        BeautyStaffCompanion changes;
        changes.isActive = active;
        m_writes.update(m_database.beautyStaff(), staffId, changes, session.deviceId, staffEntity);
    });
}
