// The endings of a reservation whose guest never arrived: a cancellation or a no-show, its held
// deposits paid back in full or kept as a one-line sale that they pay entirely.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"

// Closes a confirmed reservation as cancelled or no-show and settles its held deposits in the same
// transaction. Returns the sale that keeps the deposits, or nothing when they were paid back or
// none were held.
std::optional<Sale> HotelService::cancelReservation(const AppSession& session, const QString& reservationId, bool noShow,
                                                    const QString& reason, bool keepDeposits)
{
    session.require(QStringLiteral("hotel.cancel"));
    // Trimmed before the test, so a reason made of spaces is refused, and the trimmed text is what
    // gets stored and logged.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    return m_database.transaction([&] {
        // Read again inside the transaction: the status decides on the row as it is now, not on
        // what a screen showed earlier.
        const HotelReservation current = reservation(session.establishment.id, reservationId);
        if (current.status != HotelReservationStatus::confirmed)
            throw BusinessException(
                tr(QStringLiteral("Seule une réservation confirmée (client non arrivé) peut être annulée.")));
        // A guest expected on the 12th can be marked as a no-show from the 12th on, not on the
        // 11th. A plain cancellation has no such limit.
        if (noShow && current.checkIn > today())
            throw BusinessException(tr(QStringLiteral("La non-présentation se constate à partir du jour d'arrivée prévu.")));

        const std::vector<FolioDeposit> held = heldDeposits(current.id);
        // Deposits of 5000 and 3000 give 8000, the price of the retention sale and the figure
        // logged; with none held it stays 0.
        qint64 heldTotal = 0;
        for (const FolioDeposit& view : held)
            heldTotal += view.deposit.amount;
        std::optional<Sale> retention;
        // Keeping needs at least one deposit, as the sale would otherwise have nothing to bill.
        // The other branch then loops over nothing.
        if (!held.empty() && keepDeposits) {
            retention = retainDeposits(session, current, held, heldTotal, noShow);
        } else {
            for (const FolioDeposit& view : held) {
                // Each deposit is paid back on its own, through the method it was received with,
                // so that each row can point to its own refund.
                const Payment back = m_held.payBack(session, view.payment, view.method, view.deposit.amount,
                                                    QStringLiteral("Remboursement arrhes ") + current.reservationNumber,
                                                    CashReference::hotelRefund);
                // Set after payBack because the row stores the id of the payment it returns.
                HotelDepositsCompanion changes;
                changes.status = HotelDepositStatus::refunded;
                changes.refundPaymentId = std::optional<QString>(back.id);
                m_writes.update(m_database.hotelDeposits(), view.deposit.id, changes, session.deviceId,
                                HotelEntity::deposit);
            }
        }

        // The reservation is updated and not deleted: its row keeps the reason and the moment it
        // ended.
        HotelReservationsCompanion changes;
        changes.status = noShow ? HotelReservationStatus::noShow : HotelReservationStatus::cancelled;
        changes.cancelReason = std::optional<QString>(trimmed);
        changes.cancelledAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.hotelReservations(), current.id, changes, session.deviceId, HotelEntity::reservation);

        nlohmann::ordered_json values { { "reason", trimmed.toStdString() },
                                        { "deposits", heldTotal },
                                        { "deposits_retained", keepDeposits } };
        // Present in the log only when a sale was made, so its absence means no deposit was turned
        // into one.
        if (retention)
            values["sale"] = retention->invoiceNumber.toStdString();
        // The old status comes from current, read before the update above.
        m_logger.log(session, noShow ? QStringLiteral("no_show") : QStringLiteral("cancel"), HotelEntity::reservation,
                     { .entityId = current.id,
                       .oldValues = nlohmann::ordered_json { { "status", current.status.toStdString() } },
                       .newValues = values });
        return retention;
    });
}

// Turns the held deposits into one sale that they pay entirely, then links each deposit to it.
// Runs inside the transaction of cancelReservation, its caller here.
Sale HotelService::retainDeposits(const AppSession& session, const HotelReservation& reservation,
                                  const std::vector<FolioDeposit>& held, qint64 heldTotal, bool noShow)
{
    // A right on top of hotel.cancel: a user without it can still cancel and pay the deposits
    // back, but not keep them.
    session.require(QStringLiteral("sales.create"));
    const HotelRoom reservedRoom = room(reservation.establishmentId, reservation.roomId);
    // The sale line needs a real product, so it borrows the night product of the reserved room's
    // type, with its SKU and tax rate. The line's name says what it really is.
    const Product product = nightProduct(session, reservedRoom.roomType);
    std::vector<PrepaidPayment> prepaid;
    // Hands over the payments already received instead of new ones. Deposits of 5000 and 3000 make
    // two entries against a line priced 8000.
    for (const FolioDeposit& view : held)
        prepaid.push_back({ .paymentId = view.deposit.paymentId, .amount = view.deposit.amount });
    const CartLine line { .productId = product.id,
                          .name = (noShow ? QStringLiteral("Non-présentation") : QStringLiteral("Annulation"))
                              + QStringLiteral(" — arrhes conservées (") + reservation.reservationNumber + QStringLiteral(")"),
                          .sku = product.sku,
                          .quantity = 1000,
                          .unitPrice = heldTotal,
                          .taxRateBp = product.taxRateBp };
    const CheckoutResult result = m_sales.checkout(
        session, { .lines = { line },
                   .customerId = reservation.customerId,
                   .notes = QStringLiteral("Chambre ") + reservedRoom.roomNumber + QStringLiteral(" — réservation ")
                       + reservation.reservationNumber,
                   .prepaid = prepaid });
    // Comes after the checkout because each deposit stores the id of the sale. Leaving the held
    // status also marks it as settled.
    for (const FolioDeposit& view : held) {
        HotelDepositsCompanion changes;
        changes.status = HotelDepositStatus::retained;
        changes.saleId = std::optional<QString>(result.sale.id);
        m_writes.update(m_database.hotelDeposits(), view.deposit.id, changes, session.deviceId, HotelEntity::deposit);
    }
    return result.sale;
}
