// What a guest in house consumes besides the room: charges posted to the stay, billed with it at
// check-out or cancelled with a reason.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "features/restaurant/data/dish_stock.h"
#include "features/sales/data/prescription_rule.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

// Finds the stay behind a reservation and insists that the guest is in house. A missing stay, one
// of another establishment and one already ended all give the same refusal.
HotelStay HotelService::stayOf(const QString& establishmentId, const QString& reservationId)
{
    const std::optional<HotelStay> stay =
        m_database.hotelStays().selectOne(QStringLiteral("reservation_id = ? AND establishment_id = ?"),
                                          { reservationId, establishmentId });
    if (!stay || stay->status != HotelStayStatus::inHouse)
        throw BusinessException(tr(QStringLiteral("Le client n'est pas en séjour.")));
    return *stay;
}

// Posts a consumption to a guest's stay without billing it yet: the charge is written with no
// sale.
HotelCharge HotelService::addCharge(const AppSession& session, const QString& reservationId, const QString& productId,
                                    qint64 quantity, qint64 unitPrice)
{
    session.require(QStringLiteral("hotel.create"));
    // Zero is refused as well as a negative quantity, unlike the price below, where 0 is accepted.
    if (quantity <= 0)
        throw ValidationException(tr(QStringLiteral("Quantité invalide.")));
    return m_database.transaction([&] {
        // Looked up first, so nothing can be charged to a guest who has not arrived or has already
        // left.
        const HotelStay stay = stayOf(session.establishment.id, reservationId);
        const std::optional<Product> product = m_database.products().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { productId, session.establishment.id });
        // The code below dereferences product, so it relies on unknownRow throwing and not
        // returning.
        if (!product)
            unknownRow(QStringLiteral("products"), productId);
        if (unitPrice < 0)
            throw ValidationException(tr(QStringLiteral("Prix invalide.")));
        // Settled at the departure, where no prescription can be given and no stock refused: both
        // are checked now.
        requirePrescriptions(m_database, { { .productId = product->id, .name = product->name } });
        // Takes the quantity as well as the product, so it must stay after the check that the
        // quantity is above 0.
        requireDishInStock(m_database, session.establishment.id, *product, quantity);
        // Read once, so the charge's own time and its created and updated times are identical.
        const QDateTime now = m_clock.now();
        // The name and tax rate are copied from the product into the charge, while the price is
        // the caller's and may differ from the product's.
        HotelChargesCompanion values = HotelChargesCompanion::insert(newId(), stay.id, product->id, product->name, quantity,
                                                                     unitPrice, now, session.user.id);
        values.taxRateBp = product->taxRateBp;
        values.createdAt = now;
        values.updatedAt = now;
        const HotelCharge charge =
            m_writes.insert(m_database.hotelCharges(), values, session.deviceId, HotelEntity::charge);
        // Logged under the reservation, not the charge, so that it appears in the reservation's
        // history; the charge itself is in the new values.
        m_logger.log(session, QStringLiteral("add_charge"), HotelEntity::reservation,
                     { .entityId = reservationId, .newValues = charge.toJson() });
        return charge;
    });
}

// Marks a charge as cancelled and keeps its row, with the reason and the time. It asks for
// hotel.cancel, where adding a charge asks for hotel.create.
void HotelService::cancelCharge(const AppSession& session, const QString& chargeId, const QString& reason)
{
    session.require(QStringLiteral("hotel.cancel"));
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        // A charge of another establishment's stay reads as unknown.
        const std::optional<HotelCharge> charge = m_database.hotelCharges().selectOne(
            QStringLiteral("id = ? AND stay_id IN (SELECT id FROM hotel_stays WHERE establishment_id = ?)"),
            { chargeId, session.establishment.id });
        if (!charge)
            unknownRow(QStringLiteral("hotel_charges"), chargeId);
        // A charge ends once, by a sale or by a cancellation. Without this test an amount already
        // billed could be cancelled, or a first reason overwritten by a second.
        if (charge->saleId || charge->cancelledAt)
            throw BusinessException(tr(QStringLiteral("Prestation déjà facturée ou annulée.")));
        HotelChargesCompanion changes;
        changes.cancelReason = std::optional<QString>(trimmed);
        changes.cancelledAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.hotelCharges(), charge->id, changes, session.deviceId, HotelEntity::charge);
        // This entry is filed under the charge itself; the description is included so that the log
        // can be read without looking up the row.
        m_logger.log(session, QStringLiteral("cancel_charge"), HotelEntity::charge,
                     { .entityId = charge->id,
                       .newValues = nlohmann::ordered_json { { "reason", trimmed.toStdString() },
                                                             { "description", charge->description.toStdString() } } });
    });
}
