// The service's construction, its shared private steps and the customers' assets.

#include "features/workshop/data/workshop_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"

namespace {

// The writes and the audit entries below both use this name, so an asset's tracked changes and its
// log stay under one entity.
const QString assetEntity = QStringLiteral("workshop_asset");

} // namespace

// Each collaborator gets the same database and a copy of the same clock, so a clock passed in here
// governs every date the service and its helpers derive.
WorkshopService::WorkshopService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_inventory(database, clock)
    , m_cash(database, clock)
    , m_held(database, clock)
    , m_sales(database, clock)
{
}

QString WorkshopService::today() const { return CalendarDay::of(m_clock.today()); }

std::vector<Customer> WorkshopService::customers(const QString& establishmentId)
{
    // The rowid settles ties, so customers with the same full name keep a stable order between
    // reads.
    return m_database.customers().select(QStringLiteral("establishment_id = ? AND deleted_at IS NULL"),
                                         { establishmentId }, QStringLiteral("full_name, rowid"));
}

std::vector<WorkshopAsset> WorkshopService::assets(const QString& establishmentId, const QString& customerId)
{
    return m_database.workshopAssets().select(
        QStringLiteral("establishment_id = ? AND customer_id = ? AND is_active = 1 AND deleted_at IS NULL"),
        { establishmentId, customerId }, QStringLiteral("label, rowid"));
}

// Needs only the draft and the clock, so callers run it before opening a transaction.
void WorkshopService::validateAsset(const AssetDraft& draft) const
{
    if (draft.label.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("La marque et le modèle (ou la désignation) sont obligatoires.")));
    if (!AssetKind::isKnown(draft.kind))
        throw ValidationException(tr(QStringLiteral("Type invalide.")));
    // An absent year passes. With a clock in 2025, 1900 and 2026 are accepted while 1899 and 2027
    // are refused; the upper bound moves with the clock.
    if (draft.year && (*draft.year < 1900 || *draft.year > m_clock.today().year() + 1))
        throw ValidationException(tr(QStringLiteral("Année invalide.")));
}

void WorkshopService::checkCustomer(const AppSession& session, const std::optional<QString>& customerId)
{
    // The && stops before the dereference when no customer was chosen. A missing, unknown, deleted
    // or foreign customer therefore ends in the same refusal.
    const bool found = customerId
        && m_database.customers()
               .selectOne(QStringLiteral("id = ? AND establishment_id = ? AND deleted_at IS NULL"),
                          { *customerId, session.establishment.id })
               .has_value();
    if (!found)
        throw ValidationException(tr(QStringLiteral("Choisissez le client.")));
}

void WorkshopService::uniqueIdentifier(const AppSession& session, const std::optional<QString>& identifier,
                                       const std::optional<QString>& exceptId)
{
    // The identifier is optional, so any number of assets may go without one.
    if (!identifier)
        return;
    // Both sides are upper-cased, so "ab-12" collides with a stored "AB-12". The row found also
    // supplies the label that tells the user which asset holds the identifier.
    const std::optional<WorkshopAsset> holder = m_database.workshopAssets().selectOne(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND UPPER(identifier) = UPPER(?) AND id <> ?"),
        { session.establishment.id, *identifier, exceptId.value_or(QString()) });
    if (holder)
        throw ValidationException(tr(QStringLiteral("« {a} » est déjà enregistré ({b})."),
                                     { { QStringLiteral("a"), *identifier }, { QStringLiteral("b"), holder->label } }));
}

WorkshopAsset WorkshopService::createAsset(const AppSession& session, const AssetDraft& draft)
{
    session.require(QStringLiteral("workshop.create"));
    validateAsset(draft);
    // The texts are stored from this normalised copy, while kind, year and customer are taken from
    // the draft as it was checked.
    const NormalisedAsset clean = normaliseAsset(draft);
    return m_database.transaction([&] {
        // Must stay ahead of the insert values: it throws when the draft has no customer, which is
        // what makes the dereference of draft.customerId below valid. Running both checks inside
        // the transaction ties them to the insert that relies on them.
        checkCustomer(session, draft.customerId);
        uniqueIdentifier(session, clean.identifier);
        WorkshopAssetsCompanion values =
            WorkshopAssetsCompanion::insert(newId(), session.establishment.id, *draft.customerId, clean.label);
        values.kind = draft.kind;
        values.identifier = clean.identifier;
        values.serialNumber = clean.serialNumber;
        values.year = draft.year;
        values.notes = clean.notes;
        const WorkshopAsset asset = m_writes.insert(m_database.workshopAssets(), values, session.deviceId, assetEntity);
        // Logs the row returned by the insert rather than the draft, so the entry also has what
        // the write itself filled in, such as the id.
        m_logger.log(session, QStringLiteral("create"), assetEntity, { .entityId = asset.id, .newValues = asset.toJson() });
        return asset;
    });
}

WorkshopAsset WorkshopService::updateAsset(const AppSession& session, const QString& assetId, const AssetDraft& draft)
{
    session.require(QStringLiteral("workshop.update"));
    validateAsset(draft);
    const NormalisedAsset clean = normaliseAsset(draft);
    return m_database.transaction([&] {
        // The lookup is by id alone, so the establishment is compared afterwards. The row is also
        // kept as the audit entry's old values, so it has to be read before the update.
        const std::optional<WorkshopAsset> before = m_database.workshopAssets().findById(assetId);
        if (!before || before->establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Véhicule ou équipement introuvable.")));
        checkCustomer(session, draft.customerId);
        // Passing the asset's own id lets a save that leaves the identifier unchanged go through
        // instead of colliding with itself.
        uniqueIdentifier(session, clean.identifier, assetId);
        WorkshopAssetsCompanion changes;
        changes.customerId = *draft.customerId;
        changes.kind = draft.kind;
        changes.label = clean.label;
        changes.identifier = clean.identifier;
        changes.serialNumber = clean.serialNumber;
        changes.year = draft.year;
        changes.notes = clean.notes;
        const WorkshopAsset after =
            m_writes.update(m_database.workshopAssets(), assetId, changes, session.deviceId, assetEntity);
        m_logger.log(session, QStringLiteral("update"), assetEntity,
                     { .entityId = assetId, .oldValues = before->toJson(), .newValues = after.toJson() });
        return after;
    });
}

void WorkshopService::setAssetActive(const AppSession& session, const QString& assetId, bool active)
{
    session.require(QStringLiteral("workshop.update"));
    m_database.transaction([&] {
        const std::optional<WorkshopAsset> asset = m_database.workshopAssets().findById(assetId);
        if (!asset || asset->establishmentId != session.establishment.id)
            throw BusinessException(tr(QStringLiteral("Véhicule ou équipement introuvable.")));
        // Only switching off is conditional; activation goes straight to the update.
        if (!active) {
            // These four statuses are the ones that count as an open order, so delivered and
            // cancelled orders do not hold an asset active. A status added to the open ones must
            // be added here too.
            const std::optional<WorkOrder> running = m_database.workOrders().selectOne(
                QStringLiteral("asset_id = ? AND status IN ('open', 'quoted', 'in_progress', 'completed')"), { assetId });
            if (running)
                throw BusinessException(QStringLiteral("Ordre de travail en cours : ") + running->reference
                                        + QStringLiteral("."));
        }
        // Only the active flag is set, unlike updateAsset, which assigns every field of the draft.
        WorkshopAssetsCompanion changes;
        changes.isActive = active;
        m_writes.update(m_database.workshopAssets(), assetId, changes, session.deviceId, assetEntity);
        // The action name alone tells the direction of the change, so no old or new values are
        // attached.
        m_logger.log(session, active ? QStringLiteral("activate") : QStringLiteral("deactivate"), assetEntity,
                     { .entityId = assetId });
    });
}
