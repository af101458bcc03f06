#include "support/database_test.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/open_database_connection.h"
#include "core/utils/ids.h"

void DatabaseTest::SetUp()
{
    TempFolderTest::SetUp();
    directories().ensureCreated();
    m_database = openDatabase();
}

std::unique_ptr<AppDatabase> DatabaseTest::openDatabase() const
{
    return std::make_unique<AppDatabase>(openDatabaseConnection(directories(), QString::fromLatin1(key)));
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

AppSession DatabaseTest::seedSession(const QString& roleName, const QSet<QString>& permissions)
{
    const Establishment establishment = *m_database->establishments().findById(seedEstablishment());
    const Organization organization = *m_database->organizations().findById(establishment.organizationId);
    const User user = m_database->users().insertReturning(UsersCompanion::insert(
        newId(), organization.id, QStringLiteral("Awa Diallo"), QStringLiteral("awa"), QStringLiteral("$2b$12$hash")));
    return AppSession { .user = user,
                        .organization = organization,
                        .establishment = establishment,
                        .roleName = roleName,
                        .permissions = permissions,
                        .deviceId = newId(),
                        .deviceShortCode = QStringLiteral("P01") };
}
