// The "beauty" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/beauty/beauty_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/beauty/presentation/pages/beauty_agenda_page.h"
#include "features/beauty/presentation/pages/beauty_commissions_page.h"
#include "features/beauty/presentation/pages/beauty_team_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Builds the descriptor that declares the salon to the catalogue and returns it as a shared,
// read-only object, a fresh one on every call. The menu entries and the route builders are two
// separate lists joined only by their path text, so a path changed in one must be changed in the
// other, or its entry no longer leads to its screen. The orders 50 to 52 follow the sequence in
// which the entries are written.
ModulePointer beautyModule()
{
    // The two dependencies match what BeautyService uses: its checkout goes through SalesService,
    // and a booking may name a row of the customers table, whose name and phone it then copies.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("beauty"),
        .name = QStringLiteral("Beauté et coiffure"),
        .description = QStringLiteral("Agenda des rendez-vous par employé, prestations et durées, encaissement et "
                                      "commissions."),
        .type = ModuleType::business,
        .icon = QStringLiteral("content_cut"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
        .activities = { QStringLiteral("beauty") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Agenda"), .icon = QStringLiteral("calendar_today"),
              .path = QStringLiteral("/beauty"), .permission = QStringLiteral("beauty.view"), .order = 50,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Équipe et prestations"), .icon = QStringLiteral("groups"),
              .path = QStringLiteral("/beauty/team"), .permission = QStringLiteral("beauty.view"), .order = 51,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Commissions"), .icon = QStringLiteral("percent"),
              .path = QStringLiteral("/beauty/commissions"), .permission = QStringLiteral("beauty.view"),
              .order = 52, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<BeautyAgendaPage>(QStringLiteral("/beauty")),
            screenRoute<BeautyTeamPage>(QStringLiteral("/beauty/team")),
            screenRoute<BeautyCommissionsPage>(QStringLiteral("/beauty/commissions")),
        },
    });
}
