// The departure of a guest in house: the nights up to today, the tourist tax and the open charges
// billed as one sale with the held deposits as prepayments, the surplus paid back, and the
// stay, the reservation and the room closed, all in one transaction. Nothing inside it is caught
// and carried on from, so the sale and every write it makes join that transaction without a
// savepoint of their own: any failure undoes the whole departure.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"

namespace {

// A stay's nights and charges billed once, at check-out: one set of its rows on every computer that makes it,
// under ids derived from it.
const OneTimeChangeKind hotelChargeBilling { "hotel_charge_billing", "hotel reservation",
                                             "the check-out sale of its nights and charges, and its rows" };

} // namespace

CheckoutResult HotelService::checkOut(const AppSession& session, const QString& reservationId,
                                      const std::vector<PaymentInput>& payments)
{
    session.require(QStringLiteral("hotel.validate"));
    session.require(QStringLiteral("sales.create"));
    return m_database.connection().allOrNothing([&] {
        const HotelReservation current = reservation(session.establishment.id, reservationId);
        if (current.status != HotelReservationStatus::checkedIn)
            throw BusinessException(tr(QStringLiteral("Le client n'est pas en séjour.")));
        // Checked out on two computers apart, the stay's nights and charges are billed once.
        const OneTimeChange once(hotelChargeBilling, current.id);
        const HotelStay stay = stayOf(session.establishment.id, current.id);
        const HotelRoom currentRoom = room(session.establishment.id, current.roomId);

        const QString day = today();
        const int nights = billableNights(current.checkIn, day);
        const QString departure = HotelDay::add(current.checkIn, nights);
        const std::vector<HotelCharge> open = stayCharges(stay.id, true);
        const std::vector<NightSegment> segments = planFor(current, nights, &currentRoom);
        const qint64 tax = touristTax(session.establishment.id);
        std::optional<Product> taxProduct;
        if (tax >= 1)
            taxProduct = touristTaxProduct(session);
        const std::vector<CartLine> lines = folioLines(
            current, segments, open,
            [&](const QString& roomType) { return std::optional<Product>(nightProduct(session, roomType)); }, taxProduct,
            tax);

        // Each held deposit, oldest first, covers what is left of the total; what it exceeds that
        // by is paid back once the sale is written.
        const std::vector<FolioDeposit> held = heldDeposits(current.id);
        std::vector<HeldAmount> amounts;
        for (const FolioDeposit& view : held)
            amounts.push_back({ .paymentId = view.deposit.paymentId, .amount = view.deposit.amount });
        const HeldSpread spread = spreadHeld(saleCalculator.compute(lines).total, amounts);

        const CheckoutResult result = m_sales.checkout(
            session, { .lines = lines,
                       .customerId = current.customerId,
                       .payments = payments,
                       .notes = QStringLiteral("Chambre ") + currentRoom.roomNumber + QStringLiteral(" — séjour ")
                           + current.reservationNumber,
                       .prepaid = spread.prepaid });

        std::vector<std::optional<QString>> refunds(held.size());
        for (std::size_t i = 0; i < held.size(); ++i)
            if (spread.surplus[i] > 0)
                refunds[i] = m_held
                                 .payBack(session, held[i].payment, held[i].method, spread.surplus[i],
                                          QStringLiteral("Trop-perçu arrhes ") + current.reservationNumber,
                                          CashReference::hotelRefund)
                                 .id;
        for (std::size_t i = 0; i < held.size(); ++i) {
            HotelDepositsCompanion changes;
            changes.status = HotelDepositStatus::applied;
            changes.saleId = std::optional<QString>(result.sale.id);
            if (refunds[i])
                changes.refundPaymentId = refunds[i];
            m_writes.update(m_database.hotelDeposits(), held[i].deposit.id, changes, session.deviceId, HotelEntity::deposit);
        }
        // The charges are the last lines of the sale, in the same order.
        const std::size_t firstCharge = lines.size() - open.size();
        for (std::size_t j = 0; j < open.size(); ++j) {
            HotelChargesCompanion changes;
            changes.saleId = std::optional<QString>(result.sale.id);
            changes.saleItemId = std::optional<QString>(result.items.at(firstCharge + j).id);
            m_writes.update(m_database.hotelCharges(), open[j].id, changes, session.deviceId, HotelEntity::charge);
        }

        HotelStaysCompanion stayChanges;
        stayChanges.actualCheckOut = std::optional<QDateTime>(m_clock.now());
        stayChanges.status = HotelStayStatus::checkedOut;
        stayChanges.saleId = std::optional<QString>(result.sale.id);
        m_writes.update(m_database.hotelStays(), stay.id, stayChanges, session.deviceId, HotelEntity::stay);

        HotelReservationsCompanion reservationChanges;
        reservationChanges.checkOut = departure;
        reservationChanges.expectedAmount = sum(segments);
        reservationChanges.status = HotelReservationStatus::checkedOut;
        m_writes.update(m_database.hotelReservations(), current.id, reservationChanges, session.deviceId,
                        HotelEntity::reservation);

        HotelRoomsCompanion roomChanges;
        roomChanges.status = HotelRoomStatus::dirty;
        m_writes.update(m_database.hotelRooms(), currentRoom.id, roomChanges, session.deviceId, HotelEntity::room);

        m_logger.log(session, QStringLiteral("check_out"), HotelEntity::reservation,
                     { .entityId = current.id,
                       .newValues = nlohmann::ordered_json { { "sale", result.sale.invoiceNumber.toStdString() },
                                                             { "nights", nights },
                                                             { "total", result.sale.totalAmount },
                                                             { "deposits", spread.credited() },
                                                             { "balance_due", result.sale.balanceDue } } });
        return result;
    });
}
