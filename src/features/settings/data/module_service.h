#pragma once

// The modules switched on per establishment, kept in `establishment_modules` (synchronised, so
// every computer of the organisation sees the same modules for a shop).
//
// Invariants
//   (1) The mandatory modules of the registry are always in an enabled set, row or not.
//   (2) Enabling switches on the module's missing dependencies with it and never switches
//       anything off; disabling never switches off the module's own dependencies.
//   (3) Every switch goes through TrackedWrites: one row per establishment and module, whose
//       version rises with each switch; the audit row is written in the same transaction.

#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class AppDatabase;
class ModuleRegistry;
class WatchedQuery;
struct AppSession;

class ModuleService final
{
public:
    // Both are borrowed and must outlive the service.
    ModuleService(AppDatabase& database, const ModuleRegistry& registry, SystemClock clock = {});

    // A query over the establishment's enabled, not deleted `establishment_modules` rows joined
    // to `modules`, re-run whenever either table changes. Owned by `parent`.
    WatchedQuery* watchEnabled(const QString& establishmentId, QObject* parent) const;

    // The codes of the query's modules together with the registry's mandatory modules.
    QSet<QString> enabledCodes(const WatchedQuery& query) const;

    // The establishment's enabled set as stored now, in catalogue order (codes unknown to the
    // registry last, in the order read).
    QStringList currentCodes(const QString& establishmentId) const;

    // Needs "settings.update". Switches on `code` and then each of its dependencies not yet on,
    // depth-first in declared order, and audits "module_enable" once, in one transaction. A code
    // already on writes only its audit row. An unknown code: BusinessException
    // "Module inconnu : <code>".
    void enable(const AppSession& session, const QString& code);

    // Needs "settings.update". Refuses a mandatory module and one an enabled module depends on
    // (ModuleRegistry::ensureCanDisable), writing nothing; otherwise switches it off and audits
    // "module_disable", in one transaction.
    void disable(const AppSession& session, const QString& code);

private:
    void setEnabled(const AppSession& session, const QString& code, bool enabled);

    AppDatabase& m_database;
    const ModuleRegistry& m_registry;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
};
