#pragma once

// The modules switched on per establishment. For now: following which are on.

#include <QObject>
#include <QSet>
#include <QString>

class AppDatabase;
class ModuleRegistry;
class WatchedQuery;

class ModuleService final
{
public:
    // Both are borrowed and must outlive the service.
    ModuleService(AppDatabase& database, const ModuleRegistry& registry);

    // A query over the establishment's enabled, not deleted `establishment_modules` rows joined
    // to `modules`, re-run whenever either table changes. Owned by `parent`.
    WatchedQuery* watchEnabled(const QString& establishmentId, QObject* parent) const;

    // The codes of the query's modules together with the registry's mandatory modules.
    QSet<QString> enabledCodes(const WatchedQuery& query) const;

private:
    AppDatabase& m_database;
    const ModuleRegistry& m_registry;
};
