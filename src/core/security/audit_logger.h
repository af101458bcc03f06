#pragma once

// The audit trail: one `audit_logs` row per business event (a sale validated, a file attached, a
// failed sign-in…), shown read-only by the audit journal.
//
// Contract
//   - Callers log after their own writes and inside their transaction, so an undone operation
//     leaves no audit row and a failed audit insert undoes the operation with it.
//   - One plain insert: audit rows stay on this computer, so nothing is queued for
//     synchronisation and `sync_status` keeps its column default for ever.
//   - The database refuses to delete an audit row or to change its content (its triggers), so a
//     row, once committed, is final.
//   - No state beyond its collaborators: every service builds its own over the one database.

#include "core/database/app_database.h"
#include "core/utils/clock.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct AppSession;

// The optional parts of an event, named at the call site:
//   logger.log(session, "attach", "work_order", { .entityId = orderId, .newValues = values });
struct AuditDetails {
    // The row concerned, of the entity type given to `log`; NULL when none.
    std::optional<QString> entityId;
    // JSON objects (text keys → text, integer, boolean, null, or lists and objects of these),
    // stored as compact JSON text in the objects' own key order; NULL when none.
    std::optional<nlohmann::ordered_json> oldValues;
    std::optional<nlohmann::ordered_json> newValues;
    // Read only when there is no session (the failed sign-in record): the organisation to file
    // the event under. Ignored beside a session, whose organisation always wins.
    std::optional<QString> organizationId;
};

class AuditLogger final
{
public:
    explicit AuditLogger(AppDatabase& database, SystemClock clock = {});

    // Inserts one `audit_logs` row: a new id; the session's organisation, establishment, user and
    // computer (without a session: `details.organizationId` and NULL for the other three); the
    // action (a snake_case word such as "sale_validated") and the entity type ("sale", "user"…);
    // the details; `created_at` the current local time.
    //
    // Fails, writing nothing:
    //   - std::invalid_argument when old or new values are given and are not a JSON object;
    //   - InvalidDataError when there is neither a session nor an organisation id (the column
    //     is required); callers never make such a call;
    //   - the insert's own failure, unchanged.
    void log(const AppSession* session, const QString& action, const QString& entityType,
             const AuditDetails& details = {}) const;
    void log(const AppSession& session, const QString& action, const QString& entityType,
             const AuditDetails& details = {}) const
    {
        log(&session, action, entityType, details);
    }

    // The stored form of audit values: compact JSON (no spaces), keys in the object's order,
    // UTF-8 kept as is. Every key named "passwordHash" or "password_hash", at any depth, is left
    // out, so a users row given whole never puts its password hash into the journal.
    // Throws std::invalid_argument when `values` is not a JSON object.
    static QString valuesText(const nlohmann::ordered_json& values);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
