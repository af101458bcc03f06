#pragma once

// A fresh database with the reference rows seeded, as start-up leaves it before the first
// set-up, and helpers to set up an installation and to sign its administrator in.

#include "support/database_test.h"

#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/schema.h"
#include "core/modules/module_registry.h"
#include "core/security/app_session.h"
#include "modules/modules.h"

#include <QVariantList>

#include <map>
#include <ostream>
#include <vector>

// Failures show rows as text rather than as bytes.
inline void PrintTo(const Establishment& row, std::ostream* out) { *out << row.toString().toStdString(); }
inline void PrintTo(const Product& row, std::ostream* out) { *out << row.toString().toStdString(); }
inline void PrintTo(const Device& row, std::ostream* out) { *out << row.toString().toStdString(); }

class OnboardingTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ReferenceDataSeeder(*m_database, m_registry).run();
    }

    // Cost 4: the lowest bcrypt accepts, so that tests stay quick.
    SetupService setupService()
    {
        return SetupService(*m_database, m_registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(*m_database));
    }

    // The answers of a wizard left at its defaults, with a company and an administrator typed.
    static SetupRequest wizardRequest()
    {
        SetupRequest request;
        request.name = QStringLiteral("  Boutique Awa  ");
        request.legalName = QStringLiteral("Awa Commerce SARL");
        request.email = QStringLiteral("contact@awa.cm");
        request.phone = QStringLiteral("+237 699 00 00 00");
        request.address = QStringLiteral("Rue de la Joie");
        request.city = QStringLiteral("Douala");
        request.country = QStringLiteral("Cameroun");
        request.taxId = QStringLiteral("M012345678901A");
        request.primaryActivity = QStringLiteral("shop");
        request.activities = { QStringLiteral("bar") };
        request.modules = { QStringLiteral("pharmacy") };
        request.adminFullName = QStringLiteral(" Awa Diallo ");
        request.adminUsername = QStringLiteral("  Awa.Admin ");
        request.adminPassword = QStringLiteral("secret123");
        request.taxRateBp = 1925;
        request.paymentMethods = { QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card"),
                                   QStringLiteral("transfer") };
        request.receiptFooter = QStringLiteral("Merci pour votre confiance !");
        return request;
    }

    int count(const QString& table, const QString& where = {}, const SqlParams& params = {}) const
    {
        QString sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return m_database->connection().selectValue(sql, params).toInt();
    }

    // Every column of every row of every table, in rowid order: equal snapshots mean that
    // nothing was written, changed or removed.
    std::map<QString, std::vector<QVariantList>> snapshot() const
    {
        std::map<QString, std::vector<QVariantList>> tables;
        for (const TableDeclaration* table : Schema::current().tables()) {
            const QString name = QString::fromStdString(table->name);
            std::vector<QVariantList>& rows = tables[name];
            for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name))) {
                QVariantList values;
                for (int i = 0; i < row.size(); ++i)
                    values.append(row.at(i));
                rows.push_back(values);
            }
        }
        return tables;
    }

    // The session sign-in would open for `userId` in `establishmentId` (the default link's shop
    // when empty): the administrator receives the whole permission catalogue.
    AppSession sessionFor(const QString& userId, QString establishmentId = {}) const
    {
        if (establishmentId.isEmpty())
            establishmentId = m_database->userEstablishments()
                                  .selectOne(QStringLiteral("user_id = ? AND is_default = 1"), { userId })
                                  ->establishmentId;
        const User user = *m_database->users().findById(userId);
        const Device device = *m_database->devices().selectOne(QStringLiteral("is_current = 1"));
        const QStringList catalog = m_registry.permissionCatalog();
        return AppSession { .user = user,
                            .organization = *m_database->organizations().findById(user.organizationId),
                            .establishment = *m_database->establishments().findById(establishmentId),
                            .roleName = QStringLiteral("Administrateur"),
                            .permissions = QSet<QString>(catalog.begin(), catalog.end()),
                            .deviceId = device.id,
                            .deviceShortCode = device.shortCode };
    }

    const ModuleRegistry m_registry = buildModuleRegistry();
};
