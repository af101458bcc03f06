/*
 * Runs the four actions on a reservation as modal sequences: each checks the session, gathers
 * choices through dialogs and sends one write to HotelService. The deposit, cancellation and move
 * flows share saveFromDialog, which runs the write while the dialog is open; the check-out hands
 * its own operation to PaymentDialog. Every dialog runs a nested event loop in which the screen
 * can vanish, so each flow holds a QPointer to it and tests that pointer again before going on.
 * Amounts stay qint64 until they are formatted for display.
 */
#include "features/hotel/application/stay_flows.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/widgets/cancel_reservation_dialog.h"
#include "features/hotel/presentation/widgets/deposit_dialog.h"
#include "features/hotel/presentation/widgets/move_rate_dialog.h"
#include "features/hotel/presentation/widgets/room_choice_dialog.h"

#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace {

// Null once the widget is destroyed, so the pointer is tested before isVisible() is called on it.
bool stillShown(const QPointer<QWidget>& screen) { return screen && screen->isVisible(); }

QString money(const AppSession& session, qint64 amount) { return formatMoney(&session, amount); }

// Opens `dialog`, whose main button runs `save` while the dialog is still open: a refusal (false,
// its message shown over the dialog) keeps it open with what was typed; success closes it. When
// `screen` is gone or hidden meanwhile, the dialog closes and nothing is sent. True when saved
// with the screen still shown.
bool saveFromDialog(StandardDialog& dialog, const QPointer<QWidget>& screen, const std::function<bool()>& save)
{
    // The lambda captures by reference, which holds because exec() below returns before this
    // function does.
    dialog.setSubmit([&] {
        // The screen is tested again at the moment of the click, since it may have gone while the
        // dialog waited. Returning false after reject() reports that nothing was saved.
        if (!stillShown(screen)) {
            dialog.reject();
            return false;
        }
        return save();
    });
    // Acceptance alone is not enough: the callers show a notice on the screen right after a true
    // result, so it must still be there.
    return dialog.exec() == QDialog::Accepted && stillShown(screen);
}

// Empty when the call was refused, which differs from a list with no method in it. The deposit
// flow stops on both, the check-out only on the first.
std::optional<std::vector<PaymentMethod>> activeMethods(QWidget* screen, AppContext& context, const AppSession& session)
{
    return runGuarded(screen, [&] { return context.service<SalesService>().paymentMethods(session.establishment.id); });
}

} // namespace

void addDepositFlow(QWidget* screen, AppContext& context, const StayFolio& folio)
{
    // Taken before the first guarded call, because that call may already open something over the
    // screen.
    const QPointer<QWidget> guard(screen);
    const std::optional<AppSession> session = runGuarded(screen, [&] { return context.requireSession(); });
    if (!session)
        return;
    const std::optional<std::vector<PaymentMethod>> methods = activeMethods(screen, context, *session);
    if (!stillShown(guard) || !methods || methods->empty())
        return;
    const QString title = folio.view.reservation.status == HotelReservationStatus::checkedIn ? ::tr(QStringLiteral("Acompte"))
                                                                                        : ::tr(QStringLiteral("Arrhes"));
    // Copied out of the folio so that the save does not depend on the caller's object after the
    // dialog has run.
    const QString reservationId = folio.view.reservation.id;
    DepositDialog dialog(title, *methods, money(*session, folio.total), currentCurrency(&*session).symbol, screen);
    // Lives outside the save lambda because the success notice shows the amount after the dialog
    // has closed.
    qint64 amount = 0;
    const bool saved = saveFromDialog(dialog, guard, [&] {
        // Dereferenced without a test: the dialog must have filled its entry before it runs the
        // submit function.
        const DepositEntry& entry = *dialog.entry();
        amount = parseMoney(&*session, entry.amountText).value_or(0);
        // Guarded over the dialog rather than the screen, so that a refusal appears on top of what
        // the user is looking at.
        return runGuarded(&dialog, [&] {
            context.service<HotelService>().addDeposit(*session, reservationId, amount, entry.methodId, entry.reference);
        });
    });
    if (saved)
        showNotice(screen, ::tr(QStringLiteral("{a} de {b} encaissé(es)."),
                                { { QStringLiteral("a"), title }, { QStringLiteral("b"), money(*session, amount) } }));
}

void checkOutFlow(QWidget* screen, AppContext& context, const StayFolio& folio)
{
    const QPointer<QWidget> guard(screen);
    const std::optional<AppSession> session = runGuarded(screen, [&] { return context.requireSession(); });
    if (!session)
        return;
    // The sign picks the path. With a bill of 50000, deposits of 60000 give -10000 and a
    // confirmation, while deposits of 20000 give 30000 and the payment dialog.
    const qint64 balance = folio.balance();
    // The window is tracked apart from the screen: the sale's detail opens over it, even if the
    // screen goes away after the check-out succeeded.
    QPointer<QWidget> root = screen->window();
    const QString reservationId = folio.view.reservation.id;
    // Set only by a check-out that went through, and so the one sign, on both paths, that there is
    // a sale to show.
    std::optional<CheckoutResult> result;
    const auto checkOut = [&](QWidget* where, const std::vector<PaymentInput>& payments) {
        result = runGuarded(where, [&] { return context.service<HotelService>().checkOut(*session, reservationId, payments); });
        return result.has_value();
    };
    // Nothing to collect: a balance of 0 is fully covered, and a negative one is negated for
    // display, so -10000 reads as 10000 to pay back.
    if (balance <= 0) {
        // The title and the surplus message are assembled from pieces and shown as written.
        const QString message = balance < 0
                                    ? QStringLiteral("Les arrhes dépassent la note de ") + money(*session, -balance)
                                          + QStringLiteral(" : l'excédent sera remboursé.")
                                    : ::tr(QStringLiteral("La note de {a} est entièrement couverte par les arrhes."),
                                           { { QStringLiteral("a"), money(*session, folio.total) } });
        if (!confirm(screen, QStringLiteral("Départ de ") + folio.view.customer.fullName, message,
                     QStringLiteral("Valider le départ"), ConfirmDefault::ok)
            || !stillShown(guard))
            return;
        // The returned flag is not needed here, as the test on result below covers a refusal.
        checkOut(screen, {});
    } else {
        const std::optional<std::vector<PaymentMethod>> methods = activeMethods(screen, context, *session);
        if (!stillShown(guard) || !methods)
            return;
        // Checked out from the open dialog: a refusal shows over it and keeps the amounts typed.
        PaymentDialog dialog(context, balance, *methods, true, ::tr(QStringLiteral("Valider le départ")), screen);
        dialog.setObjectName(QStringLiteral("checkOutPayment"));
        // PaymentDialog passes the widget over which a refusal must show, and false means the
        // check-out did not happen.
        dialog.setOperation([&](QWidget* where, const std::vector<PaymentInput>& payments) {
            if (!stillShown(guard)) {
                dialog.reject();
                return false;
            }
            return checkOut(where, payments);
        });
        // The exec() code is ignored: closing the dialog without paying leaves result empty.
        dialog.exec();
    }
    // Tests the window and not the screen, because by now the departure is recorded and its sale
    // should be shown wherever possible.
    if (!result || !root)
        return;
    // Allocated on the heap because open() returns at once and the dialog outlives this function;
    // WA_DeleteOnClose then frees it.
    auto* sale = new SaleDetailDialog(context, result->sale.id, result->settlement.change, true, root);
    sale->setAttribute(Qt::WA_DeleteOnClose);
    sale->setObjectName(QStringLiteral("checkOutSaleDetail"));
    sale->open();
}

void cancelFlow(QWidget* screen, AppContext& context, const StayFolio& folio, bool noShow)
{
    const QPointer<QWidget> guard(screen);
    const std::optional<AppSession> session = runGuarded(screen, [&] { return context.requireSession(); });
    if (!session)
        return;
    // Read once, so the amount shown in the dialog and the test on the choice below agree.
    const qint64 held = folio.heldDeposits();
    const QString reservationId = folio.view.reservation.id;
    CancelReservationDialog dialog(noShow, held > 0 ? money(*session, held) : QString(), screen);
    const bool saved = saveFromDialog(dialog, guard, [&] {
        const CancellationEntry& entry = *dialog.entry();
        // The choice to keep counts only when there is something to keep; with nothing held, false
        // is sent whatever the entry says.
        const bool keep = held > 0 && entry.keepDeposits;
        return runGuarded(&dialog, [&] {
            context.service<HotelService>().cancelReservation(*session, reservationId, noShow, entry.reason, keep);
        });
    });
    if (saved)
        showNotice(screen, noShow ? ::tr(QStringLiteral("Non-présentation enregistrée.")) : ::tr(QStringLiteral("Réservation annulée.")));
}

void moveRoomFlow(QWidget* screen, AppContext& context, const StayFolio& folio)
{
    const QPointer<QWidget> guard(screen);
    const std::optional<AppSession> session = runGuarded(screen, [&] { return context.requireSession(); });
    if (!session)
        return;
    const HotelReservation& reservation = folio.view.reservation;
    // A guest in house has already used part of the period, which changes how its end is worked
    // out below.
    const bool inHouse = reservation.status == HotelReservationStatus::checkedIn;
    const QString start = inHouse ? context.service<HotelService>().today() : reservation.checkIn;
    // Keeps the end at least one day past the start. A guest due out on the 10th and still in
    // house on the 12th gets the 13th; one due out on the 15th keeps the 15th. The days are
    // compared as strings, so their format must sort in date order.
    const QString end = reservation.checkOut > start ? reservation.checkOut : HotelDay::add(start, 1);
    HotelService& hotel = context.service<HotelService>();
    const std::optional<std::vector<HotelRoom>> free = runGuarded(
        screen, [&] { return hotel.availableRooms(session->establishment.id, reservation.checkIn, end, reservation.id); });
    if (!stillShown(guard) || !free)
        return;
    // Moving to the room already occupied would change nothing, so it is not offered. The list can
    // end up empty and is still shown.
    std::vector<HotelRoom> rooms;
    for (const HotelRoom& room : *free)
        if (room.id != reservation.roomId)
            rooms.push_back(room);
    // The inner block destroys the list dialog before the rate dialog opens, so the chosen room is
    // copied out into target.
    std::optional<HotelRoom> target;
    {
        RoomChoiceDialog list(rooms, [&session](qint64 price) { return money(*session, price); }, screen);
        list.exec();
        target = list.chosen();
    }
    if (!stillShown(guard) || !target)
        return;
    const QString reservationId = reservation.id;
    MoveRateDialog dialog({ .roomNumber = target->roomNumber,
                            .currentRate = money(*session, folio.currentRate()),
                            .roomPrice = money(*session, target->pricePerNight),
                            .currencySymbol = currentCurrency(&*session).symbol,
                            .inHouse = inHouse },
                          screen);
    const bool saved = saveFromDialog(dialog, guard, [&] {
        const MoveRateEntry& entry = *dialog.entry();
        // Stays empty unless a negotiated rate was chosen. The service thus receives keep = true
        // without a rate, keep = false with one, or keep = false without one for the remaining
        // choice.
        std::optional<qint64> rate;
        if (entry.choice == MoveRateChoice::rate) {
            rate = parseMoney(&*session, entry.rateText);
            // Returning false leaves the dialog open with the text as typed, and the service is
            // not called.
            if (!rate) {
                showNotice(&dialog, ::tr(QStringLiteral("Saisissez le tarif négocié.")), { .kind = NoticeKind::info });
                return false;
            }
        }
        return runGuarded(&dialog, [&] {
            hotel.moveRoom(*session, reservationId, target->id, entry.choice == MoveRateChoice::keep, rate);
        });
    });
    if (saved)
        showNotice(screen, ::tr(QStringLiteral("Client déplacé en chambre {a}."), { { QStringLiteral("a"), target->roomNumber } }));
}
