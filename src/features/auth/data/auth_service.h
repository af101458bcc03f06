#pragma once

// Signing in: turns an identifier and a password into an AppSession, and builds the session of a
// known user for an establishment (after the first-run set-up, when switching shop).
//
// Contract
//   - No state beyond its collaborators; safe to call from a worker thread (the login screen may
//     run the bcrypt check off the UI thread): the data layer serialises the statements, and the
//     password check runs outside any transaction so it never holds the connection.
//   - A user's role is that of his link to the session's establishment; he opens only shops he
//     is linked to, administrators included.
//   - Rights: the role coded "admin" receives every code of the registry's permission catalogue,
//     whatever its `role_permissions` rows; any other role exactly its live rows.
//   - Audit: "login" on success, "login_failed" (no session, the account's organisation) on a
//     wrong password; every other refusal writes nothing.
//
// Refusals (BusinessException, translated) are listed with each operation. Missing rows that a
// consistent database always holds (the user of an id, the current device, the establishment,
// organisation or role of a link) and two live accounts under one identifier fail with
// std::runtime_error: a damaged database, not a user's mistake.

#include "core/database/app_database.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/security/app_session.h"
#include "core/security/audit_logger.h"
#include "core/security/password_hasher.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>

#include <optional>

class ModuleRegistry;

class AuthService final
{
public:
    // The database and the registry are borrowed and must outlive the service. Production uses
    // the default hasher (cost 12); tests pass a cheaper one.
    AuthService(AppDatabase& database, const ModuleRegistry& registry, PasswordHasher hasher = PasswordHasher(),
                SystemClock clock = {});

    // Signs in the live user whose identifier is `identifier` trimmed and lower-cased. On
    // success stamps the user's `last_login_at` (a plain update of that column: no version,
    // no `updated_at`, nothing queued; it stays on this computer), builds the session as
    // buildSession(user) does, audits "login" and returns the session; its user row carries
    // the new stamp.
    //
    // Refuses, in this order:
    //   - no live user of that identifier: "Identifiant ou mot de passe incorrect.", writing
    //     nothing, after checking the password against the hasher's dummy hash so that this
    //     refusal takes as long as the next one;
    //   - a wrong password: the same message, after one "login_failed" audit row;
    //   - an account switched off: "Ce compte est désactivé.", writing nothing;
    //   - the refusals of buildSession, writing nothing (the stamp is written with the
    //     session's audit row, once the session exists).
    AppSession login(const QString& identifier, const QString& password);

    // The session of the user `userId`, without password and without audit.
    //
    // The establishment: with `establishmentId`, that one; without it, the one this computer
    // works for (its current `devices` row) when the user is linked to it, else the user's
    // first link marked default, else his first link (storage order).
    //
    // Refuses (BusinessException, translated):
    //   - the user has no live establishment link: "Aucun établissement n'est attribué à ce
    //     compte.";
    //   - `establishmentId` is not among his links: "Accès refusé à cet établissement.".
    AppSession buildSession(const QString& userId, const std::optional<QString>& establishmentId = std::nullopt);

    // The permission codes of `role` (see the contract above). Duplicates collapse.
    QSet<QString> permissionsForRole(const Role& role);

    // True when `password` is that of the user `userId` (the idle lock screen). Does not look at
    // whether the account is active. Fails with std::runtime_error when no user has that id.
    bool verifyPassword(const QString& userId, const QString& password);

private:
    User requireUser(const QString& userId);
    Device currentDevice();

    AppDatabase& m_database;
    const ModuleRegistry& m_registry;
    PasswordHasher m_hasher;
    SystemClock m_clock;
    AuditLogger m_logger;
};
