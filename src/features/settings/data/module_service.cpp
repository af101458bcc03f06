/*
 * Keeps which modules are switched on for an establishment, combining stored rows with what the
 * registry knows. Mandatory modules count as on whether or not a row says so, both in the watched
 * set and in currentCodes(). enable() and disable() start from currentCodes(), let the registry
 * decide what the change involves, then write through setEnabled() and audit inside one
 * transaction. Rows are marked on or off rather than deleted, so a module's history of activation
 * stays with its row.
 */
#include "features/settings/data/module_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/utils/ids.h"

namespace {

// The code must stay the first column, since both readers take it by position.
const QString enabledSql = QStringLiteral(
    "SELECT m.code FROM establishment_modules em JOIN modules m ON m.id = em.module_id "
    "WHERE em.establishment_id = ? AND em.is_enabled = 1 AND em.deleted_at IS NULL");

} // namespace

ModuleService::ModuleService(AppDatabase& database, const ModuleRegistry& registry, SystemClock clock)
    : m_database(database)
    , m_registry(registry)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
{
}

WatchedQuery* ModuleService::watchEnabled(const QString& establishmentId, QObject* parent) const
{
    return m_database.watch(enabledSql, {establishmentId}, parent);
}

QSet<QString> ModuleService::enabledCodes(const WatchedQuery& query) const
{
    QSet<QString> codes;
    for (const SqlRow& row : query.rows())
        codes.insert(row.at(0).toString());
    // The set absorbs duplicates, so a mandatory module that also has a stored row appears once.
    for (const ModulePointer& module : m_registry.mandatory())
        codes.insert(module->id());
    return codes;
}

QStringList ModuleService::currentCodes(const QString& establishmentId) const
{
    QSet<QString> stored;
    QStringList unknown;
    for (const SqlRow& row : m_database.customSelect(enabledSql, {establishmentId})) {
        const QString code = row.at(0).toString();
        stored.insert(code);
        if (!m_registry.byId(code) && !unknown.contains(code))
            unknown.append(code);
    }
    QStringList codes;
    // Walking the registry gives its order, whatever order the rows come in; codes it does not
    // know are kept at the end. With A mandatory, then B and C registered, and rows for X and C,
    // the result is A, C, X.
    for (const ModulePointer& module : m_registry.all()) {
        if (module->mandatory() || stored.contains(module->id()))
            codes.append(module->id());
    }
    return codes + unknown;
}

void ModuleService::enable(const AppSession& session, const QString& code)
{
    session.require(QStringLiteral("settings.update"));
    if (!m_registry.byId(code))
        throw BusinessException(tr(QStringLiteral("Module inconnu : {a}"), {{QStringLiteral("a"), code}}));

    const QStringList current = currentCodes(session.establishment.id);
    // The list is copied before the code is appended because the loop below compares against the
    // untouched current list. Only codes that resolve() returns and that were not yet on are
    // written; for a module already on, that may be none, yet the request is still audited.
    const QStringList wanted = m_registry.resolve(QStringList(current) << code);
    m_database.transaction([&] {
        for (const QString& wantedCode : wanted) {
            if (!current.contains(wantedCode))
                setEnabled(session, wantedCode, true);
        }
        m_audit.log(session, QStringLiteral("module_enable"), QStringLiteral("module"), {.entityId = code});
    });
}

void ModuleService::disable(const AppSession& session, const QString& code)
{
    session.require(QStringLiteral("settings.update"));
    const QStringList current = currentCodes(session.establishment.id);
    // Asked before the transaction opens, so a refusal here leaves nothing written. Only the named
    // module is switched off below; no other module follows it.
    m_registry.ensureCanDisable(code, current);
    m_database.transaction([&] {
        setEnabled(session, code, false);
        m_audit.log(session, QStringLiteral("module_disable"), QStringLiteral("module"), {.entityId = code});
    });
}

void ModuleService::setEnabled(const AppSession& session, const QString& code, bool enabled)
{
    // enable() checks only the code it was asked for, so this also covers those added by
    // resolve(), and disable() relies on it too.
    if (!m_registry.byId(code))
        throw BusinessException(tr(QStringLiteral("Module inconnu : {a}"), {{QStringLiteral("a"), code}}));
    // The stable id every computer computes alike, so `modules` need not be read.
    const QString moduleId = stableId(QStringLiteral("module"), code);
    const QDateTime now = m_clock.now();
    // The search does not filter on deleted_at, so a deleted row is found and reused instead of a
    // second one being inserted for the same pair.
    const std::optional<EstablishmentModule> row = m_database.establishmentModules().selectOne(
        QStringLiteral("establishment_id = ? AND module_id = ?"), {session.establishment.id, moduleId});
    if (!row) {
        // The row's id is derived from the establishment and module ids, the pair that identifies
        // it, rather than drawn at random.
        EstablishmentModulesCompanion values =
            EstablishmentModulesCompanion::insert(keyedId(m_database, QStringLiteral("establishment_modules"),
                                                  { QStringLiteral("establishment_id"), QStringLiteral("module_id") },
                                                  { session.establishment.id, moduleId }),
                                          session.establishment.id, moduleId);
        values.isEnabled = enabled;
        values.activatedAt = std::optional<QDateTime>(now);
        m_writes.insert(m_database.establishmentModules(), values, session.deviceId,
                        QStringLiteral("establishment_module"));
        return;
    }
    // Only the fields assigned here are changed. That is why clearing deletedAt below assigns an
    // empty optional: leaving the field alone would keep the old deletion time.
    EstablishmentModulesCompanion changes;
    changes.isEnabled = enabled;
    // Switching off keeps the time the module was last switched on.
    if (enabled) {
        changes.activatedAt = std::optional<QDateTime>(now);
        // A row deleted elsewhere comes back to life rather than staying switched on unseen.
        changes.deletedAt = std::optional<QDateTime>();
    }
    m_writes.update(m_database.establishmentModules(), row->id, changes, session.deviceId,
                    QStringLiteral("establishment_module"));
}
