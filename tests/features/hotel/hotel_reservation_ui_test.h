#pragma once

// The hotel's reservation screens inside the application: the provider container over a shop
// set up as the first-run wizard leaves it, the administrator signed in with the hotel, selling,
// customer and cash rights, under a clock fixed on Friday 19 June 2026 at 10:00. Rooms 101
// (Double, 2 persons, 30 000) and 102 (Double, 2, 25 000) on the first floor and 201 (Suite, 4,
// 60 000) on the second; the customers Abel Mbarga (with a phone) and Brice Nkolo; a card and
// a cash method; an open cash session with 100 000 in the till. The desktop's "open" is
// recorded instead of run, so that a chat link is captured, never opened.

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include "features/hotel/data/hotel_service.h"

#include "features/cash/data/cash_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/session_money.h"

#include <QApplication>
#include <QDialog>
#include <QUrl>

class HotelReservationUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        narrowSessionTo(allRights());
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened << target;
            return true;
        });
        m_shop = session().establishment.id;
        m_card = method(QStringLiteral("card"), QStringLiteral("Carte"), false);
        m_cash = method(QStringLiteral("cash"), QStringLiteral("Espèces"), true);
        m_101 = addRoom(QStringLiteral("101"), QStringLiteral("Double"), 2, 30000, QStringLiteral("1"));
        m_102 = addRoom(QStringLiteral("102"), QStringLiteral("Double"), 2, 25000, QStringLiteral("1"));
        m_201 = addRoom(QStringLiteral("201"), QStringLiteral("Suite"), 4, 60000, QStringLiteral("2"));
        m_abel = addCustomer(QStringLiteral("Abel Mbarga"), QStringLiteral("699112233"));
        m_brice = addCustomer(QStringLiteral("Brice Nkolo"));
        context().service<CashService>().open(session(), 100000);
    }

    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        DesktopLauncher::recordInstead({});
        AccountsUiTest::TearDown();
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("hotel.view"),     QStringLiteral("hotel.create"),     QStringLiteral("hotel.update"),
                 QStringLiteral("hotel.validate"), QStringLiteral("hotel.cancel"),     QStringLiteral("sales.create"),
                 QStringLiteral("customers.create"), QStringLiteral("cash.create"),    QStringLiteral("settings.update") };
    }

    // The session with every right of allRights() but `dropped`.
    void withoutRight(const QString& dropped)
    {
        QSet<QString> rights = allRights();
        rights.remove(dropped);
        narrowSessionTo(rights);
    }

    HotelService& hotel() { return context().service<HotelService>(); }
    QWidget* window() const { return m_window.get(); }

    QString method(const QString& code, const QString& name, bool affectsCash)
    {
        if (const auto row = db().paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND code = ?"), { m_shop, code }))
            return row->id;
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), m_shop, name, code);
        values.affectsCash = affectsCash;
        return db().paymentMethods().insertReturning(values).id;
    }

    QString addRoom(const QString& number, const QString& type, int capacity, qint64 price, const QString& floor)
    {
        HotelRoomsCompanion values = HotelRoomsCompanion::insert(newId(), m_shop, number, type, price);
        values.capacity = capacity;
        values.floor = floor;
        return db().hotelRooms().insertReturning(values).id;
    }

    QString addCustomer(const QString& name, const std::optional<QString>& phone = std::nullopt)
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), m_shop, name);
        values.phone = phone;
        return db().customers().insertReturning(values).id;
    }

    QString addProduct(const QString& name, qint64 price, const std::optional<QString>& sku = std::nullopt)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.salePrice = price;
        values.sku = sku;
        values.isStockable = false;
        return db().products().insertReturning(values).id;
    }

    void setRoomStatus(const QString& roomId, const QString& status)
    {
        HotelRoomsCompanion values;
        values.status = status;
        db().hotelRooms().update(values, QStringLiteral("id = ?"), { roomId });
    }

    // A reservation through the service: `customer` in `room` from `arrival` for `nights`, at the
    // standard plan unless `rate` is given.
    HotelReservation reserve(const QString& room, const QString& arrival, int nights, const QString& customer,
                             std::optional<qint64> rate = std::nullopt, int adults = 1)
    {
        return hotel().createReservation(session(), ReservationDraft { .customerId = customer,
                                                                       .roomId = room,
                                                                       .checkIn = arrival,
                                                                       .checkOut = HotelDay::add(arrival, nights),
                                                                       .adults = adults,
                                                                       .children = 0,
                                                                       .nightlyRate = rate,
                                                                       .ratePlan = rate ? HotelRatePlan::fixed : HotelRatePlan::standard,
                                                                       .source = QStringLiteral("Comptoir"),
                                                                       .notes = QString() });
    }

    // A guest in house: reserved from today and checked in.
    HotelReservation inHouse(const QString& room, int nights, const QString& customer, std::optional<qint64> rate = std::nullopt)
    {
        const HotelReservation reservation = reserve(room, today(), nights, customer, rate);
        hotel().checkIn(session(), reservation.id);
        return reservation;
    }

    QString today() const { return QStringLiteral("2026-06-19"); }
    QString day(int offset) const { return HotelDay::add(today(), offset); }

    QString money(qint64 amount) { return formatMoney(&session(), amount); }

    // The message of the notice on view, or "" when none.
    static QString noticeText()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (const NoticeView* notice : top->findChildren<NoticeView*>())
                if (!notice->isClosed())
                    return notice->message();
        return {};
    }

    FixedClock m_clock { QDateTime(QDate(2026, 6, 19), QTime(10, 0)) };
    QList<QUrl> m_opened;
    QString m_shop;
    QString m_card;
    QString m_cash;
    QString m_101;
    QString m_102;
    QString m_201;
    QString m_abel;
    QString m_brice;
};
