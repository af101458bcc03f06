#pragma once

// A fixture for the accounts services: one organisation with two shops, this computer's device
// working for the first, the reference permissions, the administrator and cashier roles, and
// helpers to add accounts and their links. Passwords are hashed at cost 4 to keep tests quick.

#include "support/database_test.h"

#include "features/auth/data/auth_service.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/modules/module_registry.h"
#include "core/security/password_hasher.h"
#include "modules/modules.h"

#include "core/errors/failures.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The message of the business refusal `action` raised, or "" when it passed.
inline QString businessRefusalOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const BusinessException& refusal) {
        return refusal.message();
    }
    return {};
}

// True when `action` fails with an error that is not a business refusal (a state error).
inline bool isStateError(const std::function<void()>& action)
{
    try {
        action();
    } catch (const BusinessException&) {
        return false;
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

class AccountsTest : public DatabaseTest
{
protected:
    void SetUp() override;

    // A role of `organizationId` granting exactly `codes` (one live `role_permissions` row each).
    Role addRole(const QString& code, const QString& name, const QStringList& codes, const QString& organizationId);
    Role addRole(const QString& code, const QString& name, const QStringList& codes)
    {
        return addRole(code, name, codes, m_organization.id);
    }
    // An account of the fixture's organisation with `password` hashed by the fixture's hasher.
    User addUser(const QString& username, const QString& password = QString::fromLatin1(password1),
                 const QString& organizationId = {});
    void link(const User& user, const Establishment& shop, const Role& role, bool isDefault = false);
    // An organisation of its own, with no shop.
    QString addOrganization(const QString& name);

    std::vector<AuditLog> auditRows() const;
    int count(const QString& table) const;
    // The device row marked current now works for `establishmentId` (none: for no shop).
    void setDeviceEstablishment(const std::optional<QString>& establishmentId);

    static constexpr const char* password1 = "secret123";

    const PasswordHasher m_hasher { 4 };
    const ModuleRegistry m_registry = buildModuleRegistry();
    Organization m_organization;
    Establishment m_shop;       // "EST01", the shop this computer works for
    Establishment m_otherShop;  // "EST02"
    Device m_device;            // the current device, "P01"
    Role m_adminRole;           // "admin", with no `role_permissions` row at all
    Role m_cashierRole;         // "cashier": sales.view, sales.create, catalog.view
    std::unique_ptr<AuthService> m_auth;
};
