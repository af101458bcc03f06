/*
 * Declares one route and one card builder as data; the card itself comes into being when the
 * builder is called.
 */
#include "features/establishments/establishments_contribution.h"

#include "features/establishments/establishments_card.h"
#include "features/establishments/shop_transfers_page.h"

#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "shared/widgets/placeholder_routes.h"

AreaContribution establishmentsContribution()
{
    return {
        .routeBuilders = { screenRoute<ShopTransfersPage>(QStringLiteral("/inventory/shops")) },
        .settingsCards = {
            { .order = 30, .build = [](AppContext& context, QWidget* screen) -> QWidget* {
                 auto* card = new EstablishmentsCard(context, screen);
                 // The card only emits a path; this connection lets the navigation act on it. Qt
                 // drops the connection when either object is destroyed.
                 QObject::connect(card, &EstablishmentsCard::routeRequested, &context.navigation(),
                                  &NavigationRequests::go);
                 return card;
             } },
        },
    };
}
