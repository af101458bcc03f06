/*
 * Builds the fixture's database in the test's folder and seeds the two rows other data hangs on,
 * an organisation and its shop.
 */
#include "support/database_test.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/open_database_connection.h"
#include "core/utils/ids.h"

void DatabaseTest::SetUp()
{
    // The folders under m_folder must exist before the database file is opened in them.
    TempFolderTest::SetUp();
    directories().ensureCreated();
    m_database = openDatabase();
}

std::unique_ptr<AppDatabase> DatabaseTest::openDatabase() const
{
    return std::make_unique<AppDatabase>(openDatabaseConnection(directories(), QString::fromLatin1(key)));
}

QString seedEstablishment(AppDatabase& database)
{
    const QString organizationId = newId();
    database.organizations().insert(
        OrganizationsCompanion::insert(organizationId, QStringLiteral("Boutique Test"), QStringLiteral("XAF")));
    // The shop's row carries the organisation's id, so the organisation goes in first.
    const QString establishmentId = newId();
    database.establishments().insert(EstablishmentsCompanion::insert(
        establishmentId, organizationId, QStringLiteral("Boutique Test"), QStringLiteral("EST01")));
    return establishmentId;
}

// Without the leading ::, the member's own name would hide the free function.
QString DatabaseTest::seedEstablishment() { return ::seedEstablishment(*m_database); }
