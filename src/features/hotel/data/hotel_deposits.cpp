// Money taken on a reservation before it is billed (a deposit: a real incoming payment, a cash
// movement when it is cash, and a held deposit row), and the payments that give some of it back.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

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
        if (!method)
            unknownRow(QStringLiteral("payment_methods"), paymentMethodId);
        std::optional<CashSession> cashSession;
        if (method->affectsCash) {
            cashSession = m_cash.openSession(session);
            if (!cashSession)
                throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.")));
        }
        const QDateTime now = m_clock.now();
        const QString label = QStringLiteral("Arrhes ") + current.reservationNumber;
        PaymentsCompanion payment = PaymentsCompanion::insert(newId(), session.establishment.id, method->id, amount,
                                                              session.organization.currencyCode, now, QStringLiteral("in"));
        const QString typed = reference.trimmed();
        payment.transactionReference = std::optional<QString>(typed.isEmpty() ? label : typed);
        payment.partyType = std::optional<QString>(QStringLiteral("customer"));
        payment.partyId = std::optional<QString>(current.customerId);
        payment.createdAt = now;
        payment.updatedAt = now;
        const Payment received = m_writes.insert(m_database.payments(), payment, session.deviceId, HotelEntity::payment);
        if (cashSession)
            m_cash.addTransaction(session, amount, cashSession->id, label, CashReference::hotelDeposit, CashDirection::in,
                                  current.id);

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

Payment HotelService::refund(const AppSession& session, const Payment& payment, const PaymentMethod& method,
                             qint64 amount, const QString& note)
{
    std::optional<CashSession> cashSession;
    if (method.affectsCash) {
        cashSession = m_cash.openSession(session);
        if (!cashSession)
            throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces.")));
        if (cashSession->expectedBalance < amount)
            throw BusinessException(tr(QStringLiteral("Espèces insuffisantes dans la caisse.")));
    }
    const QDateTime now = m_clock.now();
    PaymentsCompanion values = PaymentsCompanion::insert(newId(), session.establishment.id, payment.paymentMethodId, amount,
                                                         payment.currencyCode, now, QStringLiteral("out"));
    values.transactionReference = std::optional<QString>(note);
    values.partyType = payment.partyType;
    values.partyId = payment.partyId;
    values.createdAt = now;
    values.updatedAt = now;
    const Payment out = m_writes.insert(m_database.payments(), values, session.deviceId, HotelEntity::payment);
    if (cashSession)
        m_cash.addTransaction(session, amount, cashSession->id, note, CashReference::hotelRefund, CashDirection::out,
                              payment.id);
    return out;
}
