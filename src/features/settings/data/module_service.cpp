#include "features/settings/data/module_service.h"

#include "core/database/app_database.h"
#include "core/database/watched_query.h"
#include "core/modules/module_registry.h"

ModuleService::ModuleService(AppDatabase& database, const ModuleRegistry& registry)
    : m_database(database), m_registry(registry)
{
}

WatchedQuery* ModuleService::watchEnabled(const QString& establishmentId, QObject* parent) const
{
    return m_database.watch(QStringLiteral("SELECT m.code FROM establishment_modules em JOIN modules m ON m.id = em.module_id "
                                           "WHERE em.establishment_id = ? AND em.is_enabled = 1 AND em.deleted_at IS NULL"),
                            {establishmentId}, parent);
}

QSet<QString> ModuleService::enabledCodes(const WatchedQuery& query) const
{
    QSet<QString> codes;
    for (const SqlRow& row : query.rows())
        codes.insert(row.at(0).toString());
    for (const ModulePointer& module : m_registry.mandatory())
        codes.insert(module->id());
    return codes;
}
