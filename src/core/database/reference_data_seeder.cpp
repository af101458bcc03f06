/*
 * Copies the activity and module catalogues held in code into their tables, one upsert per entry.
 * The activities go first, then each module together with its permissions, all inside one
 * transaction. The codes tie the rows together: they feed the ids, and a permission points to its
 * module by code.
 */
#include "core/database/reference_data_seeder.h"

#include "core/constants/activities.h"
#include "core/database/app_database.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/modules/permission_actions.h"
#include "core/utils/ids.h"

namespace {

// The version text of every module definition of this release; not a change counter.
const QString moduleVersion = QStringLiteral("1.0.0");

} // namespace

ReferenceDataSeeder::ReferenceDataSeeder(AppDatabase& database, const ModuleRegistry& registry)
    : m_database(database)
    , m_registry(registry)
{
}

void ReferenceDataSeeder::run() const
{
    m_database.transaction([this] {
        for (const ActivityDefinition& activity : activityDefinitions()) {
            // Columns left out of the initializer, such as parent_id, stay absent in the
            // companion, and that is how the upsert leaves them alone.
            m_database.activityTypes().upsert(ActivityTypesCompanion {
                .id = stableId(QStringLiteral("activity"), activity.code),
                .code = activity.code,
                .name = tr(activity.name),
                .description = tr(activity.description),
            });
        }

        for (const ModulePointer& module : m_registry.all()) {
            // Translated once per module, since the same text also opens each permission
            // description below.
            const QString name = tr(module->name());
            m_database.modules().upsert(ModulesCompanion {
                .id = stableId(QStringLiteral("module"), module->id()),
                .code = module->id(),
                .name = name,
                .version = moduleVersion,
                .description = tr(module->description()),
                .moduleType = moduleTypeName(module->type()),
            });
            for (const QString& action : module->actions()) {
                // The id needs module and action together because modules can share an action
                // name. moduleCode holds the text stored in modules.code, not the derived
                // modules.id.
                m_database.permissions().upsert(PermissionsCompanion {
                    .id = stableId(QStringLiteral("permission"), permissionCode(module->id(), action)),
                    .moduleCode = module->id(),
                    .action = action,
                    .description = name + QStringLiteral(" — ") + permissionActionLabel(action),
                });
            }
        }
    });
}
