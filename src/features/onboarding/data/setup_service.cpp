/*
 * Creates what a new installation needs to start working, from one request: the computer, the
 * organisation, its first shop, the roles, the administrator and the starting lists. setup checks
 * the request and that no organisation exists, then writes the rows in one transaction and returns
 * the administrator's id. The order follows the references: rows carry ids produced by earlier
 * steps, chiefly those of the device, the organisation and the establishment. Rows that go through
 * track also hand over the device id and an entity name, while device, settings and audit rows are
 * written directly.
 */
#include "features/onboarding/data/setup_service.h"

#include "features/onboarding/domain/payment_method_choices.h"
#include "features/onboarding/domain/setup_request.h"
#include "features/onboarding/domain/starter_data.h"
#include "features/onboarding/domain/system_roles.h"

#include "features/expenses/domain/default_expense_categories.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/platform/host_platform.h"
#include "core/utils/ids.h"

#include <QHash>

namespace {

// The first computer of an organisation; computers that join an account get their code from
// the account server.
const QString firstDeviceShortCode = QStringLiteral("P01");
// Fixed codes suffice here because set-up creates one establishment, one warehouse and one cash
// register.
const QString firstEstablishmentCode = QStringLiteral("EST01");
const QString firstWarehouseCode = QStringLiteral("MAG01");
const QString firstCashRegisterCode = QStringLiteral("CAISSE01");

// An optional text trimmed, none when blank.
std::optional<QString> blank(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // " Douala " gives "Douala", while "   " gives no value, so a field left blank and an absent
    // one are stored alike.
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// `codes` without repeats, each at its first place.
QStringList once(QStringList codes)
{
    // The comparison is exact, so codes that differ in case both stay. B, A, B becomes B, A.
    codes.removeDuplicates();
    return codes;
}

} // namespace

SetupService::SetupService(AppDatabase& database, const ModuleRegistry& registry, PasswordHasher hasher,
                           SystemClock clock, SyncQueueWriter queue)
    : m_database(database)
    , m_registry(registry)
    , m_hasher(hasher)
    , m_clock(clock)
    , m_queue(std::move(queue))
{
}

// Asks for more than an organisation: without a device marked current the query yields 0 and the
// answer is false, yet requireNotConfigured still refuses a set-up. False here therefore does not
// mean that setup will succeed.
bool SetupService::isConfigured() const
{
    return m_database.connection()
               .selectValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM organizations) "
                                           "AND EXISTS (SELECT 1 FROM devices WHERE is_current = 1)"))
               .toLongLong()
           > 0;
}

void SetupService::requireNotConfigured() const
{
    // Any organisation, even one left by an unfinished join, refuses a second set-up.
    if (m_database.connection().selectValue(QStringLiteral("SELECT count(*) FROM organizations")).toLongLong() > 0)
        throw BusinessException(tr(QStringLiteral("OStrel est déjà configuré sur ce poste.")));
}

// Gives "Poste P01", the name stored for the computer that runs the set-up.
QString SetupService::deviceName()
{
    return QStringLiteral("Poste ") + firstDeviceShortCode;
}

QString SetupService::setup(const SetupRequest& request)
{
    // Validation and the first check come before the hashing, so a request refused here costs no
    // hash and opens no transaction.
    validateSetupRequest(request);
    requireNotConfigured();

    // Hashed before the transaction, so that the write lock is not held during a computation that
    // is slow by design.
    const QString passwordHash = m_hasher.hash(request.adminPassword);
    // One instant for the whole set-up: the creation, update, activation and audit times written
    // below are equal.
    const QDateTime now = m_clock.now();
    const QString name = request.name.trimmed();

    return m_database.transaction([&] {
        // Asked again under the write lock: two set-ups started together cannot both pass.
        requireNotConfigured();

        // 1. This computer. Plain: devices never travel.
        const QString deviceId = newId();
        DevicesCompanion device = DevicesCompanion::insert(deviceId, deviceName(), hostPlatformName(),
                                                           firstDeviceShortCode);
        // Marks the row that isConfigured looks for. The establishment stays empty because it does
        // not exist yet; step 4 fills it in.
        device.isCurrent = true;
        device.establishmentId = std::nullopt;
        device.lastSyncAt = std::nullopt;
        m_database.devices().insert(device);

        // 2. The organisation.
        OrganizationsCompanion organizationValues = OrganizationsCompanion::insert(newId(), name, request.currencyCode);
        organizationValues.legalName = blank(request.legalName);
        organizationValues.email = blank(request.email);
        organizationValues.phone = blank(request.phone);
        organizationValues.country = std::optional<QString>(request.country.trimmed());
        organizationValues.taxId = blank(request.taxId);
        organizationValues.logoPath = blank(request.logoPath);
        organizationValues.createdAt = now;
        organizationValues.updatedAt = now;
        // The row that track returns supplies the id under which the establishment, the roles, the
        // administrator and the audit entry are filed.
        const Organization organization =
            track(m_database.organizations(), organizationValues, deviceId, QStringLiteral("organization"));

        // 3. Its first establishment.
        EstablishmentsCompanion establishmentValues =
            EstablishmentsCompanion::insert(newId(), organization.id, name, firstEstablishmentCode);
        // The first shop shares the organisation's name, email and phone; address and city are
        // stored here alone.
        establishmentValues.address = blank(request.address);
        establishmentValues.city = blank(request.city);
        establishmentValues.email = blank(request.email);
        establishmentValues.phone = blank(request.phone);
        establishmentValues.timezone = request.timezone;
        // French whatever the request holds, unlike the timezone, which the request supplies.
        establishmentValues.language = QStringLiteral("fr");
        establishmentValues.createdAt = now;
        establishmentValues.updatedAt = now;
        const Establishment establishment =
            track(m_database.establishments(), establishmentValues, deviceId, QStringLiteral("establishment"));
        const QString establishmentId = establishment.id;

        // 4. The computer works for it.
        DevicesCompanion deviceShop;
        deviceShop.establishmentId = std::optional<QString>(establishmentId);
        // Completes the row of step 1. The device could not wait for the establishment, because
        // the tracked rows need its id from the organisation on.
        m_database.devices().update(deviceShop, QStringLiteral("id = ?"), { deviceId });

        // 5. Activities: the primary one first.
        for (const QString& code : once(QStringList { request.primaryActivity } + request.activities)) {
            // The activity's id is computed from its code, so no catalogue row is looked up here;
            // modules and permissions below are referred to in the same way.
            EstablishmentActivitiesCompanion activity = EstablishmentActivitiesCompanion::insert(
                newId(), establishmentId, stableId(QStringLiteral("activity"), code));
            // With primary A and activities B, A, C the loop sees A, B, C and marks A alone, so
            // the primary activity is stored once even when the request lists it again.
            activity.isPrimary = code == request.primaryActivity;
            track(m_database.establishmentActivities(), activity, deviceId, QStringLiteral("establishment_activity"));
        }

        // 6. Modules: the mandatory ones, then those asked for with their dependencies.
        for (const QString& code : m_registry.resolve(request.modules)) {
            EstablishmentModulesCompanion module = EstablishmentModulesCompanion::insert(
                newId(), establishmentId, stableId(QStringLiteral("module"), code));
            module.activatedAt = std::optional<QDateTime>(now);
            track(m_database.establishmentModules(), module, deviceId, QStringLiteral("establishment_module"));
        }

        // 7. The system roles, each followed by its rights.
        const QStringList catalog = m_registry.permissionCatalog();
        // Maps role codes to the new role ids, for the administrator's link in step 9.
        QHash<QString, QString> roleIds;
        for (const SystemRole& systemRole : SystemRoles::all()) {
            RolesCompanion roleValues = RolesCompanion::insert(newId(), organization.id, systemRole.code,
                                                               tr(systemRole.label));
            roleValues.description = std::nullopt;
            roleValues.isSystem = true;
            const Role role = track(m_database.roles(), roleValues, deviceId, QStringLiteral("role"));
            roleIds.insert(systemRole.code, role.id);

            // The patterns are expanded against the catalogue read once before the loop, so the
            // roles are all built from the same list of permissions.
            for (const QString& code : SystemRoles::expand(systemRole.patterns, catalog)) {
                track(m_database.rolePermissions(),
                      RolePermissionsCompanion::insert(newId(), role.id, stableId(QStringLiteral("permission"), code)),
                      deviceId, QStringLiteral("role_permission"));
            }
        }

        // 8. The administrator, 9. in the new shop with the admin role.
        UsersCompanion userValues = UsersCompanion::insert(newId(), organization.id, request.adminFullName.trimmed(),
                                                           request.adminUsername.trimmed().toLower(), passwordHash);
        userValues.email = blank(request.adminEmail);
        userValues.phone = std::nullopt;
        userValues.lastLoginAt = std::nullopt;
        // The username was trimmed and lower-cased above, so " Admin " is stored as "admin". The
        // password enters the row as its hash.
        const User administrator = track(m_database.users(), userValues, deviceId, QStringLiteral("user"));

        // Needs the loop of step 7 to have run: value() gives an empty string for an unknown code,
        // and the link would then name no role.
        UserEstablishmentsCompanion link = UserEstablishmentsCompanion::insert(
            newId(), administrator.id, establishmentId, roleIds.value(SystemRoles::adminCode));
        link.isDefault = true;
        track(m_database.userEstablishments(), link, deviceId, QStringLiteral("user_establishment"));

        // 10. The main warehouse and 11. the main cash register.
        WarehousesCompanion warehouse = WarehousesCompanion::insert(
            newId(), establishmentId, tr(QStringLiteral("Magasin principal")), firstWarehouseCode);
        warehouse.isDefault = true;
        warehouse.address = std::nullopt;
        track(m_database.warehouses(), warehouse, deviceId, QStringLiteral("warehouse"));

        track(m_database.cashRegisters(),
              CashRegistersCompanion::insert(newId(), establishmentId, tr(QStringLiteral("Caisse principale")),
                                             firstCashRegisterCode),
              deviceId, QStringLiteral("cash_register"));

        // 12. Accepted payment methods, in the request's order; unknown codes are skipped.
        for (const QString& code : once(request.paymentMethods)) {
            const std::optional<PaymentMethodChoice> choice = paymentMethodChoice(code);
            if (!choice)
                continue;
            // Name, code and cash effect come from the known choice; the request supplies just the
            // code to look up. The name is translated once, here, so the stored text does not
            // follow a later change of language.
            PaymentMethodsCompanion method =
                PaymentMethodsCompanion::insert(newId(), establishmentId, tr(choice->name), choice->code);
            method.affectsCash = choice->affectsCash;
            track(m_database.paymentMethods(), method, deviceId, QStringLiteral("payment_method"));
        }

        // 13. Units, shared by every establishment, and 14. expense categories.
        for (const StarterUnit& unit : starterUnits()) {
            UnitsCompanion values = UnitsCompanion::insert(newId(), tr(unit.name), unit.symbol);
            values.precision = unit.precision;
            track(m_database.units(), values, deviceId, QStringLiteral("unit"));
        }
        for (const QString& category : defaultExpenseCategories()) {
            // These rows carry the establishment's id, which the units above do not.
            ExpenseCategoriesCompanion values = ExpenseCategoriesCompanion::insert(newId(), establishmentId, tr(category));
            values.description = std::nullopt;
            track(m_database.expenseCategories(), values, deviceId, QStringLiteral("expense_category"));
        }

        // 15. The establishment's first settings. Plain: settings stay on this computer.
        const std::vector<std::pair<QString, QString>> settings = {
            { QStringLiteral("default_tax_rate_bp"), QString::number(request.taxRateBp) },
            { QStringLiteral("receipt_footer"), request.receiptFooter },
            { QStringLiteral("low_stock_alerts"), QStringLiteral("true") },
            { QStringLiteral("auto_lock_minutes"), QStringLiteral("15") },
            { QStringLiteral("sync_enabled"), QStringLiteral("false") },
        };
        // Values are text whatever their kind: a rate of 1925 is stored as "1925", a switch as
        // "true" or "false". The rate and the receipt footer come from the request; the other
        // three are fixed starting values.
        for (const auto& [key, value] : settings) {
            AppSettingsCompanion setting = AppSettingsCompanion::insert(key, value);
            setting.establishmentId = establishmentId;
            m_database.appSettings().insert(setting);
        }

        // 16. The audit row. Plain: there is no session for AuditLogger to read.
        AuditLogsCompanion audit = AuditLogsCompanion::insert(newId(), organization.id, QStringLiteral("setup"),
                                                              QStringLiteral("organization"));
        // The new administrator is recorded as the author and this computer as the place, so the
        // audit row has to come after both exist.
        audit.establishmentId = std::optional<QString>(establishmentId);
        audit.userId = std::optional<QString>(administrator.id);
        audit.deviceId = std::optional<QString>(deviceId);
        audit.entityId = std::optional<QString>(organization.id);
        audit.oldValues = std::nullopt;
        audit.newValues = std::nullopt;
        audit.createdAt = now;
        m_database.auditLogs().insert(audit);

        return administrator.id;
    });
}
