#pragma once

// A front desk over the real encrypted database, for the stay's money: a receptionist-manager
// session holding every hotel right with selling, cash and settings rights; a default
// warehouse; cash and card payment methods; the customer Abel Mbarga; rooms 101 and 102
// (Double, 20 000, two persons) and 201 (Suite, 50 000, three persons); a minibar soda (1 000,
// tax 18 %) and a laundry service (3 000); the clock held on the morning of 2026-06-10. No till is
// open until a test opens one.

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"
#include "support/shop_test.h"

#include "features/cash/data/cash_service.h"
#include "features/hotel/data/hotel_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class HotelStayTest : public ShopTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        seedShop(QStringLiteral("Réception"), allRights(), QStringLiteral("Réserve"), QStringLiteral("RES"));
        addCashAndCard();
        m_customer = m_database->customers()
                         .insertReturning(CustomersCompanion::insert(newId(), m_shop, QStringLiteral("Abel Mbarga")))
                         .id;
        m_soda = addProduct(QStringLiteral("Soda minibar"), 1000, 1800);
        m_laundry = addProduct(QStringLiteral("Blanchisserie"), 3000);
        m_hotel = std::make_unique<HotelService>(*m_database);
        m_room101 = m_hotel->createRoom(m_session, 2, QStringLiteral("1"), QStringLiteral("101"), 20000,
                                        QStringLiteral("Double")).id;
        m_room102 = m_hotel->createRoom(m_session, 2, QStringLiteral("1"), QStringLiteral("102"), 20000,
                                        QStringLiteral("Double")).id;
        m_room201 = m_hotel->createRoom(m_session, 3, QStringLiteral("2"), QStringLiteral("201"), 50000,
                                        QStringLiteral("Suite")).id;
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("hotel.view"),     QStringLiteral("hotel.create"), QStringLiteral("hotel.update"),
                 QStringLiteral("hotel.validate"), QStringLiteral("hotel.cancel"), QStringLiteral("sales.create"),
                 QStringLiteral("cash.create"),    QStringLiteral("cash.update"),  QStringLiteral("settings.update") };
    }

    // Every right but `missing`.
    AppSession without(const QString& missing) const
    {
        QSet<QString> rights = allRights();
        rights.remove(missing);
        return withRights(rights);
    }

    QString addProduct(const QString& name, qint64 price, qint64 taxRateBp = 0, const std::optional<QString>& sku = {},
                       bool stockable = false, qint64 purchasePrice = 0)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.salePrice = price;
        values.taxRateBp = taxRateBp;
        values.sku = sku;
        values.isStockable = stockable;
        values.purchasePrice = purchasePrice;
        return m_database->products().insertReturning(values).id;
    }

    // The clock on the morning of `day` ("YYYY-MM-DD").
    void setToday(const QString& day) { m_clock.fixAt(QDateTime(HotelDay::toDate(day), QTime(9, 30))); }

    // A confirmed reservation booked today.
    QString reserve(const QString& roomId, const QString& from, const QString& to,
                    const QString& plan = HotelRatePlan::standard, std::optional<qint64> rate = std::nullopt, int adults = 1)
    {
        return m_hotel
            ->createReservation(m_session, { .customerId = m_customer,
                                             .roomId = roomId,
                                             .checkIn = from,
                                             .checkOut = to,
                                             .adults = adults,
                                             .nightlyRate = rate,
                                             .ratePlan = plan })
            .id;
    }

    // A guest who arrived on `from` (the clock is left on that day) and plans to leave on `to`.
    QString checkedIn(const QString& roomId, const QString& from, const QString& to,
                      const QString& plan = HotelRatePlan::standard, std::optional<qint64> rate = std::nullopt, int adults = 1)
    {
        setToday(from);
        const QString id = reserve(roomId, from, to, plan, rate, adults);
        m_hotel->checkIn(m_session, id);
        return id;
    }

    // A till and a cash session of the user on it opened with `openingFloat`.
    void openCash(qint64 openingFloat)
    {
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), m_shop, QStringLiteral("Caisse réception"), QStringLiteral("C1")));
        CashService(*m_database).open(m_session, openingFloat);
    }
    qint64 expectedCash() { return CashService(*m_database).openSession(m_session)->expectedBalance; }

    StayFolio folio(const QString& reservationId) { return *m_hotel->folio(reservationId); }
    HotelReservation reservation(const QString& id) const { return *m_database->hotelReservations().findById(id); }
    HotelRoom room(const QString& id) const { return *m_database->hotelRooms().findById(id); }
    std::vector<HotelDeposit> depositsOf(const QString& reservationId) const
    {
        return m_database->hotelDeposits().select(QStringLiteral("reservation_id = ?"), { reservationId },
                                                  QStringLiteral("rowid"));
    }

    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // The business refusal's message of `action`, which must leave every table, the counters and
    // the synchronisation queue as they were.
    template <typename Refusal = BusinessException>
    QString refusedUnchanged(const std::function<void()>& action)
    {
        const DatabaseSnapshot before = snapshot();
        const QString message = businessRefusalOf<Refusal>(action);
        EXPECT_EQ(snapshot(), before) << message.toStdString();
        return message;
    }

    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_cardMethod, .amount = amount }; }

    FixedClock m_clock { QDateTime(QDate(2026, 6, 10), QTime(9, 30)) };
    QString m_customer;
    QString m_soda;
    QString m_laundry;
    QString m_room101;
    QString m_room102;
    QString m_room201;
    std::unique_ptr<HotelService> m_hotel;
};
