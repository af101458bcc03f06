// The "hotel" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/hotel/hotel_module.h"

#include "features/hotel/presentation/pages/planning_page.h"
#include "features/hotel/presentation/pages/reception_page.h"
#include "features/hotel/presentation/pages/reservation_page.h"
#include "features/hotel/presentation/pages/reservations_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Each call builds a new descriptor and hands it out as a shared pointer to a const module, so
// holders can read it but not change it. The designated initialisers must follow the order in
// which the struct declares its fields; one written out of order does not compile.
ModulePointer hotelModule()
{
    // The three menu paths are repeated as text in the route builders below. Changing one means
    // changing its twin, or the entry would point to a path that has no page here.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("hotel"),
        .name = QStringLiteral("Hôtel"),
        .description = QStringLiteral("Chambres, planning, réservations avec arrhes, arrivées et départs, "
                                      "prestations et facture du séjour."),
        .type = ModuleType::business,
        .icon = QStringLiteral("bed"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
        .activities = { QStringLiteral("hotel") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Réception"), .icon = QStringLiteral("room_service"),
              .path = QStringLiteral("/hotel"), .permission = QStringLiteral("hotel.view"), .order = 10,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Planning"), .icon = QStringLiteral("calendar_month"),
              .path = QStringLiteral("/hotel/planning"), .permission = QStringLiteral("hotel.view"), .order = 11,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Réservations"), .icon = QStringLiteral("event_note"),
              .path = QStringLiteral("/hotel/reservations"), .permission = QStringLiteral("hotel.view"),
              .order = 12, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<ReceptionPage>(QStringLiteral("/hotel")),
            screenRoute<PlanningPage>(QStringLiteral("/hotel/planning")),
            screenRoute<ReservationsPage>(QStringLiteral("/hotel/reservations")),
            // Governed by "Réception" ("/hotel"): "/hotel/reservations" does not cover it.
            [] {
                // Written out by hand because this page takes an id from the path as well as the
                // context and parent. For "/hotel/reservation/42" the ":id" part yields "42".
                return ModuleRoute {
                    .path = QStringLiteral("/hotel/reservation/:id"),
                    .build = [](AppContext& context, const RouteMatch& match, QWidget* parent) -> QWidget* {
                        // The parameter name must match the one after the colon in .path. The id
                        // is passed on as text without a check here, so the page has to cope with
                        // an id that matches no reservation.
                        return new ReservationPage(context, match.pathParameter(QStringLiteral("id")), parent);
                    },
                };
            },
        },
    });
}
