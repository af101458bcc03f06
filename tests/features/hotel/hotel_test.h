/*
 * Sets up the database, session and clock that a hotel test starts from, with helpers to add data
 * and read it back. SetUp runs in a fixed order: the database, the session, the shop id taken from
 * that session, the rows that belong to the shop, then the service. Customers, rooms and
 * reservations are inserted straight into their tables, past HotelService, while seasons go
 * through the service. The reading helpers query the database again at each call, so a test sees
 * what the service really stored rather than what it returned.
 */
#pragma once

// A hotel over the real encrypted database: a manager session holding every hotel right with the
// settings right; two customers (ABEL Martin and Chantal Ngo); rooms 101 (Double, 20 000, two
// persons), 102 (Double, 20 000, two persons), 201 (Suite, 45 000, four persons, floor "2"); the
// clock held at 10:00 on 2026-06-19. Rows that the tests only need to exist are written raw.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/hotel/data/hotel_service.h"

#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

class HotelTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Réception"), allRights());
        // Must come before the first add helper: they fall back to m_shop when no shop is given.
        m_shop = m_session.establishment.id;
        m_abel = addCustomer(QStringLiteral("ABEL Martin"), QStringLiteral("690001122"));
        m_chantal = addCustomer(QStringLiteral("Chantal Ngo"), QStringLiteral("677889900"));
        m_101 = addRoom(QStringLiteral("101"), QStringLiteral("Double"), 20000);
        m_102 = addRoom(QStringLiteral("102"), QStringLiteral("Double"), 20000);
        m_201 = addRoom(QStringLiteral("201"), QStringLiteral("Suite"), 45000, 4, QStringLiteral("2"));
        m_service = std::make_unique<HotelService>(*m_database);
    }

    // Returns a fresh set at each call, so a test can remove a right from it and hand the rest to
    // withRights.
    static QSet<QString> allRights()
    {
        return { QStringLiteral("hotel.view"),     QStringLiteral("hotel.create"), QStringLiteral("hotel.update"),
                 QStringLiteral("hotel.validate"), QStringLiteral("hotel.cancel"), QStringLiteral("settings.update"),
                 QStringLiteral("sales.create"),   QStringLiteral("customers.create") };
    }

    // Replaces the whole set of rights on a copy; m_session keeps its own. A set holding just
    // "hotel.view" therefore gives a session with that single right.
    AppSession withRights(const QSet<QString>& rights) const
    {
        AppSession narrowed = m_session;
        narrowed.permissions = rights;
        return narrowed;
    }

    // The same user, computer and rights in another shop of the organisation.
    AppSession inOtherShop()
    {
        EstablishmentsCompanion values = EstablishmentsCompanion::insert(
            newId(), m_session.organization.id, QStringLiteral("Annexe"), QStringLiteral("EST02"));
        AppSession other = m_session;
        // Just the copy moves to the new shop. m_session and m_shop still name the first one, so
        // add helpers keep writing there unless given this establishment's id.
        other.establishment = m_database->establishments().insertReturning(values);
        return other;
    }

    QString addCustomer(const QString& name, const std::optional<QString>& phone = std::nullopt,
                        const QString& shop = {})
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.phone = phone;
        return m_database->customers().insertReturning(values).id;
    }

    // Written without the service, so a test can start from a chosen status or capacity without
    // going through the steps that lead to it.
    QString addRoom(const QString& number, const QString& type, qint64 price, int capacity = 2,
                    const std::optional<QString>& floor = std::nullopt, const QString& status = QStringLiteral("clean"),
                    const QString& shop = {})
    {
        HotelRoomsCompanion values =
            HotelRoomsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, number, type, price);
        values.capacity = capacity;
        values.floor = floor;
        values.status = status;
        return m_database->hotelRooms().insertReturning(values).id;
    }

    // A reservation written raw, as another computer or an earlier day would have left it.
    QString addReservation(const QString& roomId, const QString& checkIn, const QString& checkOut,
                           const QString& status = QStringLiteral("confirmed"), const QString& customerId = {},
                           const QString& number = {})
    {
        // m_raw advances when no number is given, so such rows get RES-OLD-1, RES-OLD-2 and so on.
        // Both amounts stay at 20000 whatever the room or length of stay. The default customer is
        // Chantal, while draft() defaults to Abel, so a raw row and a draft differ in customer
        // unless told otherwise.
        HotelReservationsCompanion values = HotelReservationsCompanion::insert(
            newId(), m_shop, number.isEmpty() ? QStringLiteral("RES-OLD-") + QString::number(++m_raw) : number,
            customerId.isEmpty() ? m_chantal : customerId, roomId, checkIn, checkOut, 20000, 20000, m_session.user.id);
        values.status = status;
        return m_database->hotelReservations().insertReturning(values).id;
    }

    // Stores nothing: the caller may change other fields before passing the draft to the service.
    ReservationDraft draft(const QString& roomId, const QString& checkIn, const QString& checkOut,
                           const QString& customerId = {}) const
    {
        return { .customerId = customerId.isEmpty() ? m_abel : customerId,
                 .roomId = roomId,
                 .checkIn = checkIn,
                 .checkOut = checkOut };
    }

    // The result is dereferenced at once, so the id must be that of an existing row.
    HotelReservation reservationRow(const QString& id) const { return *m_database->hotelReservations().findById(id); }
    HotelRoom roomRow(const QString& id) const { return *m_database->hotelRooms().findById(id); }

    void addSeason(const QString& name, const std::optional<QString>& roomType, const QString& start,
                   const QString& end, qint64 price)
    {
        m_service->saveSeason(m_session, std::nullopt, name, roomType, start, end, price);
    }

    // The table and condition become part of the SQL text, and values belong in `params` behind ?
    // marks. The default condition "1" is true for each row, so it counts the whole table.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // The clock moved to 10:00 on `day`.
    void setToday(const QString& day) { m_clock.fixAt(QDateTime(HotelDay::toDate(day), QTime(10, 0))); }

    // Declared before m_clock, which is initialised from it: members are built in declaration
    // order.
    const QDateTime m_now { QDate(2026, 6, 19), QTime(10, 0) };
    FixedClock m_clock { m_now };
    AppSession m_session;
    QString m_shop;
    QString m_abel;
    QString m_chantal;
    QString m_101;
    QString m_102;
    QString m_201;
    int m_raw = 0;
    // Built in SetUp rather than with the fixture, because it needs the database that
    // DatabaseTest::SetUp prepares.
    std::unique_ptr<HotelService> m_service;
};
