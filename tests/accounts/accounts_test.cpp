/*
 * Builds the database state that the accounts tests start from, and the helpers that extend it.
 * SetUp() seeds the reference data first, then adds a second shop, two devices and two roles that
 * refer to the seeded rows, and creates the service under test last. The helpers write rows
 * straight through the tables, so a test can set up states without going through a service.
 */
#include "accounts_test.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/reference_data_seeder.h"
#include "core/utils/ids.h"

void AccountsTest::SetUp()
{
    DatabaseTest::SetUp();
    ReferenceDataSeeder(*m_database, m_registry).run();

    // The seeded shop leads to its organisation, and the rows added below hang from these two.
    m_shop = *m_database->establishments().findById(seedEstablishment());
    m_organization = *m_database->organizations().findById(m_shop.organizationId);
    m_otherShop = m_database->establishments().insertReturning(EstablishmentsCompanion::insert(
        newId(), m_organization.id, QStringLiteral("Boutique Nord"), QStringLiteral("EST02")));

    DevicesCompanion device =
        DevicesCompanion::insert(newId(), QStringLiteral("caisse-1"), QStringLiteral("linux"), QStringLiteral("P01"));
    device.establishmentId = std::optional<QString>(m_shop.id);
    // Only this device is marked current; the second one below is left without the mark.
    device.isCurrent = true;
    m_device = m_database->devices().insertReturning(device);
    // Another computer of the organisation, known from synchronisation.
    DevicesCompanion other =
        DevicesCompanion::insert(newId(), QStringLiteral("caisse-2"), QStringLiteral("linux"), QStringLiteral("P02"));
    other.establishmentId = std::optional<QString>(m_otherShop.id);
    m_database->devices().insert(other);

    m_adminRole = addRole(QStringLiteral("admin"), QStringLiteral("Administrateur"), {});
    m_cashierRole = addRole(QStringLiteral("cashier"), QStringLiteral("Caissier"),
                            { QStringLiteral("sales.view"), QStringLiteral("sales.create"), QStringLiteral("catalog.view") });

    m_auth = std::make_unique<AuthService>(*m_database, m_registry, m_hasher);
}

Role AccountsTest::addRole(const QString& code, const QString& name, const QStringList& codes,
                           const QString& organizationId)
{
    const Role role = m_database->roles().insertReturning(RolesCompanion::insert(newId(), organizationId, code, name));
    // The permission's id is computed from its code, with no lookup, so it has to match the id of
    // the seeded permission. An empty list leaves the role without any row here.
    for (const QString& permission : codes)
        m_database->rolePermissions().insert(
            RolePermissionsCompanion::insert(newId(), role.id, stableId(QStringLiteral("permission"), permission)));
    return role;
}

User AccountsTest::addUser(const QString& username, const QString& password, const QString& organizationId)
{
    // An empty organizationId means the fixture's own organisation. The full name is derived from
    // the username: "awa" becomes "Compte awa". No shop is attached until link() is called.
    return m_database->users().insertReturning(UsersCompanion::insert(
        newId(), organizationId.isEmpty() ? m_organization.id : organizationId,
        QStringLiteral("Compte ") + username, username, m_hasher.hash(password)));
}

void AccountsTest::link(const User& user, const Establishment& shop, const Role& role, bool isDefault)
{
    // The role belongs to the link and not to the account, so one user can hold different roles in
    // two shops.
    UserEstablishmentsCompanion values = UserEstablishmentsCompanion::insert(newId(), user.id, shop.id, role.id);
    values.isDefault = isDefault;
    m_database->userEstablishments().insert(values);
}

QString AccountsTest::addOrganization(const QString& name)
{
    const QString id = newId();
    m_database->organizations().insert(OrganizationsCompanion::insert(id, name, QStringLiteral("XAF")));
    return id;
}

std::vector<AuditLog> AccountsTest::auditRows() const
{
    // SQLite normally numbers new rows upwards, so ordering by rowid gives the entries in the
    // order they were written.
    return m_database->auditLogs().select({}, {}, QStringLiteral("rowid"));
}

int AccountsTest::count(const QString& table) const
{
    // A table name cannot be bound as a parameter, so it is put into the text between quotes.
    return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
}

void AccountsTest::setDeviceEstablishment(const std::optional<QString>& establishmentId)
{
    // An absent shop is bound as a null QVariant, which stores NULL. Only the row changes:
    // m_device keeps the shop it was read with in SetUp().
    m_database->customStatement(QStringLiteral("UPDATE devices SET establishment_id = ? WHERE id = ?"),
                                { establishmentId ? QVariant(*establishmentId) : QVariant(), m_device.id });
}
