// The "settings" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes, and its own cards of the settings screen. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/settings/settings_module.h"

#include "core/modules/declarative_module.h"
#include "features/settings/presentation/pages/modules_page.h"
#include "features/settings/presentation/pages/settings_cards.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer settingsModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("settings"),
        .name = QStringLiteral("Paramètres"),
        .description = QStringLiteral("Configuration de l'entreprise et des modules."),
        .type = ModuleType::core,
        .icon = QStringLiteral("settings"),
        .mandatory = true,
        .actions = { QStringLiteral("view"), QStringLiteral("update") },
        .navigation = {
            // The modules screen stands above the settings screen in the sidebar.
            { .label = QStringLiteral("Modules"), .icon = QStringLiteral("extension"),
              .path = QStringLiteral("/settings/modules"), .permission = QStringLiteral("settings.view"),
              .order = 30, .section = NavigationSection::administration },
            { .label = QStringLiteral("Paramètres"), .icon = QStringLiteral("settings"),
              .path = QStringLiteral("/settings"), .permission = QStringLiteral("settings.view"), .order = 31,
              .section = NavigationSection::administration },
        },
        .routeBuilders = {
            screenRoute<SettingsPage>(QStringLiteral("/settings")),
            screenRoute<ModulesPage>(QStringLiteral("/settings/modules")),
        },
        .settingsCards = settingsAreaCards(),
    });
}
