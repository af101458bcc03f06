#pragma once

// The common ground of the e-mail tests: the real encrypted database, a signed-in session of
// an organisation that may change the settings and e-mail reports, and readers of what the
// service wrote.

#include "support/database_test.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/errors/failures.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "features/settings/data/email_service.h"

#include <functional>
#include <ostream>
#include <vector>

// Settings show as their JSON in failure output.
inline void PrintTo(const EmailSettings& settings, std::ostream* out)
{
    *out << settings.toJson().dump();
}

class EmailTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        const Establishment establishment = *m_database->establishments().findById(seedEstablishment());
        const Organization organization = *m_database->organizations().findById(establishment.organizationId);
        const User user = m_database->users().insertReturning(UsersCompanion::insert(
            newId(), organization.id, QStringLiteral("Awa Diallo"), QStringLiteral("awa"),
            QStringLiteral("$2b$12$abcdefghijklmnopqrstuuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01")));
        m_session = AppSession { .user = user,
                                 .organization = organization,
                                 .establishment = establishment,
                                 .roleName = QStringLiteral("Administrateur"),
                                 .permissions = { QStringLiteral("settings.update"), QStringLiteral("reports.export") },
                                 .deviceId = newId(),
                                 .deviceShortCode = QStringLiteral("P01") };
    }

    std::vector<AuditLog> auditRows() const { return m_database->auditLogs().select({}, {}, QStringLiteral("rowid")); }

    std::vector<AppSetting> settingsRows() const { return m_database->appSettings().select(); }

    // Writes the settings row as another version or a damaged file could have left it.
    void storeRaw(const QString& value)
    {
        m_database->appSettings().upsert(AppSettingsCompanion::insert(QStringLiteral("email_settings"), value));
    }

    // The message of the refusal `action` throws, or "" when it passes.
    template <typename Exception = BusinessException>
    static QString refusal(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Exception& failure) {
            return failure.message();
        }
        return {};
    }

    // Settings that make e-mail configured, for a server on this computer.
    static EmailSettings configured(int port = 2525, SmtpSecurity security = SmtpSecurity::none)
    {
        EmailSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.security = security;
        settings.username = QStringLiteral("compta@boutique.test");
        settings.password = QStringLiteral("S3cret-du-serveur!");
        settings.fromAddress = QStringLiteral("compta@boutique.test");
        settings.fromName = QStringLiteral("Boutique Éléonore");
        settings.reportRecipients = QStringLiteral("direction@boutique.test");
        return settings;
    }

    AppSession m_session;
};
