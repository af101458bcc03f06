/*
 * Checks credentials against the live users and assembles an AppSession from the user's links.
 * login() finds the account, verifies the password, then calls buildSession() inside a transaction
 * that also stamps and audits the login. buildSession() picks one link, and that link determines
 * everything else: its establishment gives the organisation, and its role gives the permissions.
 * Refusals meant for the user are BusinessException, while rows that ought to exist go through
 * throwMissing() or another runtime_error.
 */
#include "features/auth/data/auth_service.h"

#include "features/users/domain/username.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"

#include <stdexcept>
#include <vector>

namespace {

const QString adminRoleCode = QStringLiteral("admin");

// Being noreturn, it lets callers dereference their optional right after the check. For the table
// "roles" and the id "r1" the text is "roles r1 introuvable".
[[noreturn]] void throwMissing(const QString& table, const QString& id)
{
    throw std::runtime_error(QStringLiteral("%1 %2 introuvable").arg(table, id).toStdString());
}

// The link that opens when no establishment is asked for: this computer's shop when the user
// works there, else his first default link, else his first link.
const UserEstablishment& defaultLink(const std::vector<UserEstablishment>& links, const Device& device)
{
    for (const UserEstablishment& link : links) {
        // The device may have no establishment, so the optional is tested before it is read. With
        // links to A and B, B marked default, a device at A opens A, while a device at C or at
        // none opens B.
        if (device.establishmentId && link.establishmentId == *device.establishmentId)
            return link;
    }
    for (const UserEstablishment& link : links) {
        if (link.isDefault)
            return link;
    }
    // `links` must not be empty; buildSession refuses an account without links before it calls
    // this. The result refers into the caller's vector and is valid only as long as that vector
    // is.
    return links.front();
}

} // namespace

AuthService::AuthService(AppDatabase& database, const ModuleRegistry& registry, PasswordHasher hasher,
                         SystemClock clock)
    : m_database(database)
    , m_registry(registry)
    , m_hasher(hasher)
    , m_clock(clock)
    , m_logger(database, clock)
{
}

AppSession AuthService::login(const QString& identifier, const QString& password)
{
    const QString username = normalizedUsername(identifier);
    const std::vector<User> users =
        m_database.users().select(QStringLiteral("username = ? AND deleted_at IS NULL"), { username });
    if (users.size() > 1)
        throw std::runtime_error(
            QStringLiteral("Plusieurs comptes actifs portent l'identifiant %1").arg(username).toStdString());
    // One message for an unknown identifier and a wrong password, so the screen never tells
    // which identifiers exist.
    const QString refusal = tr(QStringLiteral("Identifiant ou mot de passe incorrect."));
    if (users.empty()) {
        // Nor does the time: the typed password is checked all the same, at the same cost.
        (void)m_hasher.verify(password, m_hasher.dummyHash());
        throw BusinessException(refusal);
    }
    const User& user = users.front();

    // Outside any transaction: the check takes a noticeable time and must not hold the connection.
    if (!m_hasher.verify(password, user.passwordHash)) {
        // There is no session to take the organisation from, so it is passed explicitly from the
        // user's row.
        m_logger.log(nullptr, QStringLiteral("login_failed"), QStringLiteral("user"),
                     { .entityId = user.id, .organizationId = user.organizationId });
        throw BusinessException(refusal);
    }
    // Tested only after the password has matched, so the state of an account is told only to
    // someone who knows its password.
    if (!user.isActive)
        throw BusinessException(tr(QStringLiteral("Ce compte est désactivé.")));

    // The session is built before the stamp, so a refused session leaves the account as it was.
    return m_database.transaction([&] {
        AppSession session = buildSession(user.id);

        UsersCompanion stamp;
        stamp.lastLoginAt = std::optional<QDateTime>(m_clock.now());
        m_database.users().update(stamp, QStringLiteral("id = ?"), { user.id });
        // buildSession read the user before the update above, so the row is read again for the
        // session to carry the new stamp.
        session.user = requireUser(user.id);

        m_logger.log(session, QStringLiteral("login"), QStringLiteral("user"), { .entityId = user.id });
        return session;
    });
}

AppSession AuthService::buildSession(const QString& userId, const std::optional<QString>& establishmentId)
{
    const User user = requireUser(userId);

    // Ordering by rowid gives "first link" a fixed meaning for defaultLink and for the search
    // below.
    const std::vector<UserEstablishment> links = m_database.userEstablishments().select(
        QStringLiteral("user_id = ? AND deleted_at IS NULL"), { userId }, QStringLiteral("rowid"));
    if (links.empty())
        throw BusinessException(tr(QStringLiteral("Aucun établissement n'est attribué à ce compte.")));

    const Device device = currentDevice();

    // Points into `links`, which lives until the end of this method. If two links name the same
    // establishment, the first one is taken.
    const UserEstablishment* link = nullptr;
    if (establishmentId) {
        for (const UserEstablishment& candidate : links) {
            if (candidate.establishmentId == *establishmentId) {
                link = &candidate;
                break;
            }
        }
        if (!link)
            throw BusinessException(tr(QStringLiteral("Accès refusé à cet établissement.")));
    } else {
        link = &defaultLink(links, device);
    }

    const std::optional<Establishment> establishment = m_database.establishments().findById(link->establishmentId);
    if (!establishment)
        throwMissing(QStringLiteral("establishments"), link->establishmentId);
    const std::optional<Organization> organization =
        m_database.organizations().findById(establishment->organizationId);
    if (!organization)
        throwMissing(QStringLiteral("organizations"), establishment->organizationId);
    // The role belongs to the link and not to the user, so the same person can hold different
    // rights in two shops.
    const std::optional<Role> role = m_database.roles().findById(link->roleId);
    if (!role)
        throwMissing(QStringLiteral("roles"), link->roleId);

    return AppSession { .user = user,
                        .organization = *organization,
                        .establishment = *establishment,
                        .roleName = role->name,
                        .permissions = permissionsForRole(*role),
                        .deviceId = device.id,
                        .deviceShortCode = device.shortCode };
}

QSet<QString> AuthService::permissionsForRole(const Role& role)
{
    if (role.code == adminRoleCode) {
        const QStringList catalog = m_registry.permissionCatalog();
        return QSet<QString>(catalog.begin(), catalog.end());
    }
    QSet<QString> codes;
    // The inner join leaves out a grant whose permission row does not exist. A role without live
    // grants gets an empty set, not an error.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT p.module_code, p.action FROM role_permissions rp "
                       "JOIN permissions p ON p.id = rp.permission_id "
                       "WHERE rp.role_id = ? AND rp.deleted_at IS NULL"),
        { role.id });
    for (const SqlRow& row : rows)
        codes.insert(perm(row.value(QStringLiteral("module_code")).toString(),
                          row.value(QStringLiteral("action")).toString()));
    return codes;
}

bool AuthService::verifyPassword(const QString& userId, const QString& password)
{
    return m_hasher.verify(password, requireUser(userId).passwordHash);
}

User AuthService::requireUser(const QString& userId)
{
    std::optional<User> user = m_database.users().findById(userId);
    if (!user)
        throwMissing(QStringLiteral("users"), userId);
    return std::move(*user);
}

Device AuthService::currentDevice()
{
    // Zero and several current devices are both errors: choosing one would tie the session to an
    // arbitrary computer.
    const std::vector<Device> devices = m_database.devices().select(QStringLiteral("is_current = 1"));
    if (devices.size() != 1)
        throw std::runtime_error(
            QStringLiteral("%1 ordinateurs courants dans devices au lieu d'un seul").arg(devices.size()).toStdString());
    return devices.front();
}
