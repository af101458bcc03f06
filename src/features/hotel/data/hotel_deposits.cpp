// Money taken on a reservation before it is billed (a deposit: a real incoming payment, a cash
// movement when it is cash, and a held deposit row).

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

// Takes a deposit against a reservation that is confirmed or in house. The right and the amount
// are checked first; then one transaction reads the reservation and the payment method, receives
// the money, writes the deposit row and logs it, so a failure leaves no payment without its
// deposit. At check-out, heldDeposits finds the row again and it is set against the sale.
HotelDeposit HotelService::addDeposit(const AppSession& session, const QString& reservationId, qint64 amount,
                                      const QString& paymentMethodId, const QString& reference)
{
    session.require(QStringLiteral("hotel.create"));
    if (amount <= 0)
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    return m_database.transaction([&] {
        const HotelReservation current = reservation(session.establishment.id, reservationId);
        if (current.status != HotelReservationStatus::confirmed && current.status != HotelReservationStatus::checkedIn)
            throw BusinessException(tr(QStringLiteral("Cette réservation est clôturée.")));
        // A method of another establishment reads as unknown.
        const std::optional<PaymentMethod> method = m_database.paymentMethods().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { paymentMethodId, session.establishment.id });
        // unknownRow throws and never returns, so the method can be dereferenced below.
        if (!method)
            unknownRow(QStringLiteral("payment_methods"), paymentMethodId);
        const QString label = QStringLiteral("Arrhes ") + current.reservationNumber;
        // The payment comes first because the deposit row stores its id; deposits() joins through
        // that id to reach the payment and its method.
        const Payment received = m_held.receive(session, *method, amount, current.customerId, label, reference,
                                                CashReference::hotelDeposit, current.id);
        const QDateTime now = m_clock.now();

        // The sale and any refund stay unset here; checkOut fills them in when it applies the
        // deposit.
        HotelDepositsCompanion values = HotelDepositsCompanion::insert(newId(), current.id, received.id, amount, session.user.id);
        values.createdAt = now;
        values.updatedAt = now;
        const HotelDeposit deposit = m_writes.insert(m_database.hotelDeposits(), values, session.deviceId, HotelEntity::deposit);
        m_logger.log(session, QStringLiteral("deposit"), HotelEntity::reservation,
                     { .entityId = current.id,
                       .newValues = nlohmann::ordered_json { { "amount", amount }, { "method", method->code.toStdString() } } });
        return deposit;
    });
}
