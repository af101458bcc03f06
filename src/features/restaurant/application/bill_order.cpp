/*
 * Chains modal dialogs and hands the chosen lines to RestaurantService. The split choice fixes the
 * lines and the total, then the flow branches to a room charge or to a payment dialog whose submit
 * callback does the billing while it is open. Each of those dialogs runs a nested event loop,
 * during which the screen can be closed or left, so a guarded pointer is tested after each one
 * before the screen is used again.
 */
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

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace {

// QPointer turns null once the widget is destroyed, so the pointer is tested before isVisible().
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

// Asks how `total` is paid and runs `bill` with the payments from the open dialog: a refusal
// shows over it (`bill` is given the dialog) and keeps what was chosen; done closes it.
void payFromDialog(QWidget* screen, AppContext& context, const AppSession& session, const BillChoice& choice, qint64 total,
                   const std::function<bool(QDialog*, const std::vector<PaymentInput>&)>& bill)
{
    // An empty optional means the read failed and runGuarded has dealt with it; an empty list of
    // methods still goes on to the dialog.
    const std::optional<std::vector<PaymentMethod>> methods =
        runGuarded(screen, [&] { return context.service<SalesService>().paymentMethods(session.establishment.id); });
    if (!methods)
        return;
    // Generic because both dialog classes are used through the same three calls. The callback
    // holds the dialog by reference, which stays valid because exec() returns only when the dialog
    // is finished.
    const auto run = [&bill](auto& dialog) {
        // result() is tested first, so `bill` never runs without payments to pass on.
        dialog.setSubmit([&] { return dialog.result() && bill(&dialog, *dialog.result()); });
        dialog.exec();
    };
    if (choice.mode == BillMode::equal) {
        EqualSharesDialog dialog(total, choice.shares, *methods, &session, screen);
        run(dialog);
        return;
    }
    PaymentDialog dialog(context, total, *methods, false, tr(QStringLiteral("Encaisser")), screen);
    run(dialog);
}

} // namespace

// `detail` is read again after the split dialog has closed, so the caller must keep it alive for
// the whole call.
void billOrder(QWidget* screen, AppContext& context, const OrderDetail& detail)
{
    const QPointer<QWidget> guard(screen);
    const std::optional<AppSession> session = runGuarded(screen, [&] { return context.requireSession(); });
    if (!session)
        return;
    RestaurantService& restaurant = context.service<RestaurantService>();
    std::vector<InHouseGuest> guests;
    // Without the right, or after a failed read, the list stays empty and SplitDialog is told
    // there is no guest to charge; paying remains possible.
    if (session->can(QStringLiteral("restaurant.create")))
        guests = runGuarded(screen, [&] { return restaurant.inHouseGuests(session->establishment.id); })
                     .value_or(std::vector<InHouseGuest> {});

    std::optional<BillChoice> choice;
    {
        // The choice is copied out because the dialog is destroyed at the end of this block,
        // before the next one opens.
        SplitDialog split(detail, !guests.empty(), &*session, screen);
        split.exec();
        choice = split.result();
    }
    if (!stillShown(guard) || !choice || choice->itemIds.isEmpty())
        return;
    // With 3 billable lines, choosing 3 sends no ids, while choosing 2 sends those two and lets
    // the service refuse if one was settled in the meantime.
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
        // A refused charge, or one of only some lines, leaves the user on the order.
        if (charged && whole)
            context.navigation().go(QStringLiteral("/restaurant"));
        return;
    }

    // Filled by the callback below; still empty when the dialog was cancelled or every attempt was
    // refused.
    std::optional<CheckoutResult> result;
    payFromDialog(screen, context, *session, *choice, totalOf(detail, choice->itemIds),
                  [&](QDialog* dialog, const std::vector<PaymentInput>& payments) {
                      // Checked before billing so that nothing is written for a screen that has
                      // gone. Returning false alone would keep the dialog open, hence the
                      // reject().
                      if (!stillShown(guard)) {
                          dialog->reject();
                          return false;
                      }
                      result = runGuarded(dialog, [&] { return restaurant.bill(*session, orderId, ids, payments); });
                      return result.has_value();
                  });
    if (!stillShown(guard) || !result)
        return;
    // Taken before navigating, as the sale detail must hang on the main window and not on a screen
    // that may be replaced.
    QWidget* root = screen->window();
    if (whole)
        context.navigation().go(QStringLiteral("/restaurant"));
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    auto* sale = new SaleDetailDialog(context, result->sale.id, result->settlement.change, true, root);
    sale->setAttribute(Qt::WA_DeleteOnClose);
    sale->setObjectName(QStringLiteral("billSaleDetail"));
    sale->open();
}
