#pragma once

// The hotel's front-desk screens inside the application: the provider container over a shop
// set up as the first-run wizard leaves it, the administrator signed in with every hotel right
// and the settings right, the clock held at 10:00 on Friday 2026-06-19, and the locations the
// screens ask for recorded. Rooms, customers and reservations that a test only needs to exist
// are written as rows.

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include "features/hotel/data/hotel_service.h"

#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/navigation_requests.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"

#include <QApplication>

class HotelDeskUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        narrowSessionTo(allRights());
        m_shop = session().establishment.id;
        QObject::connect(&context().navigation(), &NavigationRequests::requested, &context().navigation(),
                         [this](const QString& location) { m_locations << location; });
    }

    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("hotel.view"),     QStringLiteral("hotel.create"), QStringLiteral("hotel.update"),
                 QStringLiteral("hotel.validate"), QStringLiteral("hotel.cancel"), QStringLiteral("settings.update") };
    }

    HotelService& service() { return context().service<HotelService>(); }

    QString addCustomer(const QString& name, const std::optional<QString>& phone = std::nullopt)
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), m_shop, name);
        values.phone = phone;
        return db().customers().insertReturning(values).id;
    }

    QString addRoom(const QString& number, const QString& type = QStringLiteral("Double"), qint64 price = 20000,
                    const std::optional<QString>& floor = std::nullopt, const QString& status = QStringLiteral("clean"),
                    int capacity = 2)
    {
        HotelRoomsCompanion values = HotelRoomsCompanion::insert(newId(), m_shop, number, type, price);
        values.capacity = capacity;
        values.floor = floor;
        values.status = status;
        return db().hotelRooms().insertReturning(values).id;
    }

    // A reservation of `customerId` on `roomId`; a "checked_in" one gets its stay row too.
    QString addReservation(const QString& roomId, const QString& customerId, const QString& checkIn, const QString& checkOut,
                           const QString& status = QStringLiteral("confirmed"), qint64 expected = 40000)
    {
        HotelReservationsCompanion values = HotelReservationsCompanion::insert(
            newId(), m_shop, QStringLiteral("RES-%1").arg(++m_numbers, 4, 10, QLatin1Char('0')), customerId, roomId, checkIn,
            checkOut, 20000, expected, session().user.id);
        values.status = status;
        const QString id = db().hotelReservations().insertReturning(values).id;
        if (status == QLatin1String("checked_in"))
            db().hotelStays().insertReturning(HotelStaysCompanion::insert(
                newId(), m_shop, id, QDateTime(HotelDay::toDate(checkIn), QTime(14, 0)), session().user.id));
        return id;
    }

    // The message of the notice on view, or "" when none.
    static QString noticeText()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (const NoticeView* notice : top->findChildren<NoticeView*>())
                if (!notice->isClosed())
                    return notice->message();
        return {};
    }

    const QDateTime m_now { QDate(2026, 6, 19), QTime(10, 0) };
    FixedClock m_clock { m_now };
    QString m_shop;
    QStringList m_locations;
    int m_numbers = 0;
};
