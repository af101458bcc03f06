/*
 * Adapts the till's counter interface to the retail service and dialogs. The counter keeps no
 * state: each call takes its establishment, session, screen and services from the arguments, then
 * forwards to RetailService or opens a dialog. Carts cross this border as HeldCart and are stored
 * as HeldTicket, and the conversion back happens here. Registration places one counter and one
 * sale action in the context's TillHooks.
 */
#include "features/retail/application/retail_till_hooks.h"

#include "features/retail/data/retail_service.h"
#include "features/retail/presentation/widgets/held_tickets_dialog.h"
#include "features/retail/presentation/widgets/return_dialog.h"
#include "features/sales/application/till_hooks.h"
#include "features/sales/data/sales_service.h"

#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"

#include <memory>

namespace {

class RetailTillCounter final : public TillCounter
{
public:
    WatchedQuery* watchHeld(const TillContext& till, QObject* parent) override
    {
        return retail(till).watchHeld(till.session.establishment.id, parent);
    }

    // Returns the label as stored, which may differ from the one given: a blank label comes back
    // as a generated one, such as "Ticket 3 — 14:05" when two tickets were already held.
    std::optional<QString> hold(const TillContext& till, const HeldCart& cart) override
    {
        return retail(till).hold(till.session, cart.customerId, cart.globalDiscount, cart.label, cart.lines, cart.total).label;
    }

    // Absent when the dialog gave no ticket. Otherwise the stored lines are decoded again, and
    // linesOf() throws if the content cannot be read.
    std::optional<HeldCart> resume(const TillContext& till) override
    {
        const std::optional<HeldTicket> ticket = showHeldTickets(till.context, till.screen);
        if (!ticket)
            return std::nullopt;
        return HeldCart { .customerId = ticket->customerId,
                          .globalDiscount = ticket->globalDiscount,
                          .label = ticket->label,
                          .lines = RetailService::linesOf(*ticket),
                          .total = ticket->totalAmount,
                          .ticketId = ticket->id };
    }

    WatchedQuery* watchFavorites(const TillContext& till, QObject* parent) override
    {
        return retail(till).watchFavorites(till.session.establishment.id, parent);
    }

    // Gives only the products that can still be shown, so it may return fewer entries than
    // favoriteIdsOf() does for the same query.
    std::vector<Product> favoritesOf(const TillContext& till, const WatchedQuery& query) override
    {
        return retail(till).favoritesOf(query, till.session.establishment.id);
    }

    // Reads the setting's text from the first row; no row means that no favourites were saved and
    // gives an empty list.
    std::vector<QString> favoriteIdsOf(const WatchedQuery& query) override
    {
        return RetailService::decodeIds(query.rows().empty()
                                            ? std::nullopt
                                            : std::optional<QString>(query.rows().front().value(QStringLiteral("value")).toString()));
    }

    bool toggleFavorite(const TillContext& till, const Product& product) override
    {
        return retail(till).toggleFavorite(till.session, product.id);
    }

    // Opens the return without a sale, whereas the sale action below passes the id of the sale on
    // display.
    bool openReturn(const TillContext& till) override
    {
        return showReturnDialog(till.context, till.screen).has_value();
    }

private:
    // Looked up on each call because the context comes with the call and is not kept.
    static RetailService& retail(const TillContext& till) { return till.context.service<RetailService>(); }
};

} // namespace

void addRetailTillHooks(AppContext& context)
{
    TillHooks& hooks = context.service<TillHooks>();
    hooks.setCounter(std::make_shared<RetailTillCounter>());
    // The lambdas capture nothing: the `context` inside `.run` is its own parameter, not the one
    // of this function, so the stored action holds no reference to it.
    hooks.addSaleAction({ .label = QStringLiteral("Retour client"),
                          .objectName = QStringLiteral("returnButton"),
                          .permission = QStringLiteral("retail.validate"),
                          .module = QStringLiteral("retail"),
                          .offered = [](const SaleDetail& detail) { return SaleStatus::isOpen(detail.sale.status); },
                          .run = [](AppContext& context, const SaleDetail& detail, QWidget* dialog) {
                              return showReturnDialog(context, dialog, detail.sale.id).has_value();
                          } });
}
