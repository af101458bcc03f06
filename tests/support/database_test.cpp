#include "support/database_test.h"

#include "core/database/schema_migration.h"
#include "core/utils/ids.h"

void DatabaseTest::SetUp()
{
    TempFolderTest::SetUp();
    m_database = openDatabase();
}

std::unique_ptr<AppDatabase> DatabaseTest::openDatabase() const
{
    const QString path = databasePath();
    return std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
        [path] { return path; }, QString::fromLatin1(key),
        [](DatabaseConnection& connection) { SchemaMigration::run(connection); }));
}

QString DatabaseTest::seedEstablishment()
{
    const QString organizationId = newId();
    m_database->organizations().insert(
        OrganizationsCompanion::insert(organizationId, QStringLiteral("Boutique Test"), QStringLiteral("XAF")));
    const QString establishmentId = newId();
    m_database->establishments().insert(EstablishmentsCompanion::insert(
        establishmentId, organizationId, QStringLiteral("Boutique Test"), QStringLiteral("EST01")));
    return establishmentId;
}
