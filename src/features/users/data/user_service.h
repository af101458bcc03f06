#pragma once

// User administration: creating the people who sign in on the organisation's computers,
// giving each a role in the current establishment, switching accounts off and on.
//
// Contract
//   - Every write checks the session's right first, runs in one transaction, writes through
//     TrackedWrites (users and their links reach every computer of the organisation) and audits
//     on the "user" entity. A refusal writes nothing.
//   - Passwords are kept only as bcrypt hashes. A users row is never given whole to the audit
//     trail, a notice or a log, since it carries the hash.
//   - Users are never deleted; a deactivated account is refused at its next login, while a
//     session already open stays open.

#include "features/users/data/user_row.h"

#include "core/database/app_database.h"
#include "core/database/generated/security_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/security/password_hasher.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QString>

#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// The answers of the creation form, as typed.
struct NewUser {
    QString fullName;
    QString password;
    QString roleId;  // a `roles` row of the session's organisation
    QString username;
};

class UserService final
{
public:
    // The database is borrowed and must outlive the service. Production uses the default hasher
    // (cost 12); tests pass a cheaper one.
    explicit UserService(AppDatabase& database, PasswordHasher hasher = PasswordHasher(), SystemClock clock = {});

    // Creates an active account in the session's organisation, linked to the session's
    // establishment under `roleId` as its default link, and returns the users row as stored:
    // the full name trimmed, the identifier trimmed and lower-cased, the password's hash, no
    // phone, e-mail or last login. Audited as "create" with the new values
    // {"username": identifier, "role_id": role id}.
    //
    // Refuses, in this order, writing nothing:
    //   - the session lacks "users.create": PermissionDeniedException;
    //   - blank full name: ValidationException "Le nom est obligatoire.";
    //   - identifier outside 3 to 40 of a-z 0-9 . _ - : ValidationException
    //     "Identifiant invalide (3 à 40 caractères : lettres, chiffres, . _ -).";
    //   - the password breaks the password rule: ValidationException with PasswordHasher's
    //     message (untranslated; runGuarded translates it when shown);
    //   - the password is longer than bcrypt takes (72 bytes in UTF-8): ValidationException
    //     "Le mot de passe est trop long (72 octets au plus).";
    //   - the identifier is held by an account of the organisation, deleted or not:
    //     ValidationException "Cet identifiant est déjà utilisé.";
    //   - the role is not a live role of the session's organisation: ValidationException
    //     "Profil introuvable.".
    User create(const AppSession& session, const NewUser& values);

    // Switches the account `userId` on or off (`is_active`), always writing a tracked update and
    // an "activate" or "deactivate" audit row, even when the flag does not change.
    //
    // Refuses, in this order, writing nothing:
    //   - the session lacks "users.update": PermissionDeniedException;
    //   - switching off one's own account: BusinessException
    //     "Vous ne pouvez pas désactiver votre propre compte." (switching it on is allowed);
    //   - no account of that id in the session's organisation: BusinessException
    //     "Utilisateur introuvable.".
    void setActive(const AppSession& session, const QString& userId, bool active);

    // The organisation's roles not deleted, in storage order.
    std::vector<Role> roles(const QString& organizationId);

    // The accounts not deleted that are linked to `establishmentId` (whatever the link's own
    // deletion mark), by full name; re-runs after every committed change of `users`,
    // `user_establishments` or `roles`. Read its rows with `rowsOf`. Owned by `parent`.
    WatchedQuery* watchUsers(const QString& establishmentId, QObject* parent);
    // The same for the session's establishment, after checking "users.view"
    // (PermissionDeniedException otherwise, before anything is read). Screens use this form.
    WatchedQuery* watchUsers(const AppSession& session, QObject* parent);
    static std::vector<UserRow> rowsOf(const WatchedQuery& query);

    // The audit journal of the organisation `organizationId`: its newest 300 `audit_logs` rows
    // (every establishment, failed sign-ins included), newest first, looked for among its last
    // `auditWindow` rows written (the journal is written in time order); re-runs after every
    // committed change of `audit_logs`. Read its rows with `auditRowsOf`. Owned by `parent`.
    WatchedQuery* watchAudit(const QString& organizationId, QObject* parent);
    // The same for the session's organisation, after checking "audit.view"
    // (PermissionDeniedException otherwise, before anything is read). Screens use this form.
    WatchedQuery* watchAudit(const AppSession& session, QObject* parent);
    static std::vector<AuditLog> auditRowsOf(const WatchedQuery& query);
    // How many rows the journal lists at most.
    static constexpr int auditLimit = 300;
    // How many of the organisation's last written rows the journal orders by time to find them.
    static constexpr int auditWindow = 4 * auditLimit;

    // The full name of every account of the organisation, deleted ones included, by user id:
    // the journal still names the author of an old row.
    QHash<QString, QString> userNames(const QString& organizationId);

private:
    AppDatabase& m_database;
    PasswordHasher m_hasher;
    TrackedWrites m_writes;
    AuditLogger m_logger;
};
