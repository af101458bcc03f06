#include "features/users/data/user_service.h"

#include "features/users/domain/username.h"

#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QStringList>

namespace {

// bcrypt reads at most this many bytes of a password; PasswordHasher refuses longer ones.
constexpr qsizetype maxPasswordBytes = 72;

} // namespace

UserService::UserService(AppDatabase& database, PasswordHasher hasher, SystemClock clock)
    : m_database(database)
    , m_hasher(hasher)
    , m_writes(database, clock)
    , m_logger(database, clock)
{
}

User UserService::create(const AppSession& session, const NewUser& values)
{
    session.require(QStringLiteral("users.create"));

    const QString username = normalizedUsername(values.username);
    const QString fullName = values.fullName.trimmed();
    if (fullName.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    if (!isValidUsername(username))
        throw ValidationException(tr(QStringLiteral("Identifiant invalide (3 à 40 caractères : lettres, chiffres, . _ -).")));
    if (const std::optional<QString> broken = PasswordHasher::validate(values.password))
        throw ValidationException(*broken);
    if (values.password.toUtf8().size() > maxPasswordBytes)
        throw ValidationException(tr(QStringLiteral("Le mot de passe est trop long (72 octets au plus).")));

    // Before the transaction: hashing takes a noticeable time and must not hold the connection.
    const QString passwordHash = m_hasher.hash(values.password);

    return m_database.transaction([&] {
        const bool taken = m_database.connection()
                               .selectValue(QStringLiteral("SELECT 1 FROM users WHERE organization_id = ? AND username = ?"),
                                            { session.organization.id, username })
                               .isValid();
        if (taken)
            throw ValidationException(tr(QStringLiteral("Cet identifiant est déjà utilisé.")));

        // A role of another organisation, or a deleted one, would grant rights nobody here gave.
        const std::optional<Role> role = m_database.roles().findById(values.roleId);
        if (!role || role->organizationId != session.organization.id || role->deletedAt)
            throw ValidationException(tr(QStringLiteral("Profil introuvable.")));

        UsersCompanion user =
            UsersCompanion::insert(newId(), session.organization.id, fullName, username, passwordHash);
        user.phone = std::optional<QString>();
        const User stored = m_writes.insert(m_database.users(), user, session.deviceId, QStringLiteral("user"));

        UserEstablishmentsCompanion link =
            UserEstablishmentsCompanion::insert(newId(), stored.id, session.establishment.id, role->id);
        link.isDefault = true;
        m_writes.insert(m_database.userEstablishments(), link, session.deviceId, QStringLiteral("user_establishment"));

        m_logger.log(session, QStringLiteral("create"), QStringLiteral("user"),
                     { .entityId = stored.id,
                       .newValues = nlohmann::ordered_json { { "username", username.toStdString() },
                                                             { "role_id", role->id.toStdString() } } });
        return stored;
    });
}

void UserService::setActive(const AppSession& session, const QString& userId, bool active)
{
    session.require(QStringLiteral("users.update"));
    if (userId == session.user.id && !active)
        throw BusinessException(tr(QStringLiteral("Vous ne pouvez pas désactiver votre propre compte.")));

    m_database.transaction([&] {
        // Only the accounts of the session's own organisation are its to switch.
        const std::optional<User> user = m_database.users().findById(userId);
        if (!user || user->organizationId != session.organization.id)
            throw BusinessException(tr(QStringLiteral("Utilisateur introuvable.")));

        UsersCompanion change;
        change.isActive = active;
        m_writes.update(m_database.users(), userId, change, session.deviceId, QStringLiteral("user"));

        m_logger.log(session, active ? QStringLiteral("activate") : QStringLiteral("deactivate"),
                     QStringLiteral("user"), { .entityId = userId });
    });
}

std::vector<Role> UserService::roles(const QString& organizationId)
{
    return m_database.roles().select(QStringLiteral("organization_id = ? AND deleted_at IS NULL"), { organizationId },
                                     QStringLiteral("rowid"));
}

WatchedQuery* UserService::watchUsers(const QString& establishmentId, QObject* parent)
{
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM users u "
                       "JOIN user_establishments ue ON ue.user_id = u.id "
                       "LEFT JOIN roles r ON r.id = ue.role_id "
                       "WHERE ue.establishment_id = ? AND u.deleted_at IS NULL "
                       "ORDER BY u.full_name, u.rowid")
            .arg(m_database.users().prefixedColumns(QStringLiteral("u")),
                 m_database.roles().prefixedColumns(QStringLiteral("r")));
    return m_database.watch(sql, { establishmentId }, parent);
}

WatchedQuery* UserService::watchUsers(const AppSession& session, QObject* parent)
{
    session.require(QStringLiteral("users.view"));
    return watchUsers(session.establishment.id, parent);
}

WatchedQuery* UserService::watchAudit(const AppSession& session, QObject* parent)
{
    session.require(QStringLiteral("audit.view"));
    return watchAudit(session.organization.id, parent);
}

std::vector<UserRow> UserService::rowsOf(const WatchedQuery& query)
{
    const QString userPrefix = QStringLiteral("u");
    const QString rolePrefix = QStringLiteral("r");
    std::vector<UserRow> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows()) {
        UserRow item { .user = User::fromRow(row, userPrefix), .role = std::nullopt };
        if (!row.value(QStringLiteral("r.id")).isNull())
            item.role = Role::fromRow(row, rolePrefix);
        rows.push_back(std::move(item));
    }
    return rows;
}

WatchedQuery* UserService::watchAudit(const QString& organizationId, QObject* parent)
{
    // Date-times are compared through julianday(): the stored texts mix offsets and UTC forms.
    // Rows of one instant keep their insertion order, newest first.
    // The journal is only ever appended to, stamped with the clock as it is written, so its
    // newest rows are its last rowids: the query takes the organisation's last rows by rowid
    // (a walk back from the end of the table, no sort of the whole journal) and orders only
    // those by time. The window is wider than the page so that rows written while the clock
    // was set back, or stored in another time form, still take their place by time.
    const QString sql = QStringLiteral("SELECT * FROM audit_logs WHERE rowid IN "
                                       "(SELECT rowid FROM audit_logs WHERE organization_id = ? ORDER BY rowid DESC LIMIT %2) "
                                       "ORDER BY julianday(created_at) DESC, rowid DESC LIMIT %1")
                            .arg(auditLimit)
                            .arg(auditWindow);
    return m_database.watch(sql, { organizationId }, parent);
}

std::vector<AuditLog> UserService::auditRowsOf(const WatchedQuery& query)
{
    std::vector<AuditLog> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(AuditLog::fromRow(row));
    return rows;
}

QHash<QString, QString> UserService::userNames(const QString& organizationId)
{
    QHash<QString, QString> names;
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT id, full_name FROM users WHERE organization_id = ?"), { organizationId }))
        names.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("full_name")).toString());
    return names;
}
