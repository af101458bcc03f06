#include "features/restaurant/application/bill_order.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/equal_shares_dialog.h"
#include "features/restaurant/presentation/widgets/guest_list_dialog.h"
#include "features/restaurant/presentation/widgets/split_dialog.h"

#include "features/sales/data/sales_service.h"
#include "features/sales/domain/sale_calculator.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "shared/widgets/run_guarded.h"

#include <QPointer>
#include <QWidget>

namespace {

bool stillShown(const QPointer<QWidget>& screen) { return screen && screen->isVisible(); }

// The chosen billable lines as the sale calculator prices them.
qint64 totalOf(const OrderDetail& detail, const QSet<QString>& ids)
{
    std::vector<CartLine> lines;
    for (const RestaurantOrderItem& item : detail.billable())
        if (ids.contains(item.id))
            lines.push_back({ .productId = item.productId, .name = item.productNameSnapshot, .quantity = item.quantity,
                              .unitPrice = item.unitPrice, .taxRateBp = item.taxRateBp });
    return SaleCalculator().compute(lines).total;
}

std::optional<std::vector<PaymentInput>> askPayments(QWidget* screen, AppContext& context, const AppSession& session,
                                                     const BillChoice& choice, qint64 total)
{
    const std::optional<std::vector<PaymentMethod>> methods =
        runGuarded(screen, [&] { return context.service<SalesService>().paymentMethods(session.establishment.id); });
    if (!methods)
        return std::nullopt;
    if (choice.mode == BillMode::equal) {
        EqualSharesDialog dialog(total, choice.shares, *methods, &session, screen);
        dialog.exec();
        return dialog.result();
    }
    PaymentDialog dialog(context, total, *methods, false, tr(QStringLiteral("Encaisser")), screen);
    dialog.exec();
    return dialog.result();
}

} // namespace

void billOrder(QWidget* screen, AppContext& context, const OrderDetail& detail)
{
    const QPointer<QWidget> guard(screen);
    const std::optional<AppSession> session = runGuarded(screen, [&] { return context.requireSession(); });
    if (!session)
        return;
    RestaurantService& restaurant = context.service<RestaurantService>();
    std::vector<InHouseGuest> guests;
    if (session->can(QStringLiteral("restaurant.create")))
        guests = runGuarded(screen, [&] { return restaurant.inHouseGuests(session->establishment.id); })
                     .value_or(std::vector<InHouseGuest> {});

    std::optional<BillChoice> choice;
    {
        SplitDialog split(detail, !guests.empty(), &*session, screen);
        split.exec();
        choice = split.result();
    }
    if (!stillShown(guard) || !choice || choice->itemIds.isEmpty())
        return;
    const bool whole = qsizetype(choice->itemIds.size()) == qsizetype(detail.billable().size());
    const LineIds ids = whole ? LineIds() : LineIds(choice->itemIds);
    const QString orderId = detail.order.id;

    if (choice->mode == BillMode::room) {
        std::optional<InHouseGuest> guest;
        {
            GuestListDialog list(guests, screen);
            list.exec();
            guest = list.result();
        }
        if (!stillShown(guard) || !guest)
            return;
        const bool charged = runGuarded(
            screen, [&] { restaurant.chargeToRoom(*session, orderId, ids, guest->stayId); },
            tr(QStringLiteral("Addition portée sur la chambre {a}."), { { QStringLiteral("a"), guest->roomNumber } }));
        if (charged && whole)
            context.navigation().go(QStringLiteral("/restaurant"));
        return;
    }

    const std::optional<std::vector<PaymentInput>> payments =
        askPayments(screen, context, *session, *choice, totalOf(detail, choice->itemIds));
    if (!stillShown(guard) || !payments)
        return;
    const std::optional<CheckoutResult> result =
        runGuarded(screen, [&] { return restaurant.bill(*session, orderId, ids, *payments); });
    if (!result)
        return;
    QWidget* root = screen->window();
    if (whole)
        context.navigation().go(QStringLiteral("/restaurant"));
    auto* sale = new SaleDetailDialog(context, result->sale.id, result->settlement.change, true, root);
    sale->setAttribute(Qt::WA_DeleteOnClose);
    sale->setObjectName(QStringLiteral("billSaleDetail"));
    sale->open();
}
