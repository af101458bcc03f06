#pragma once

// The restaurant inside the application: the provider container over a shop set up as the
// first-run wizard leaves it, the administrator signed in with the restaurant, selling and
// settings rights, a card payment method, a grill and a drinks category, a steak (grill), a
// soda (drinks) and bread (no category), the tables T1 and T2, a home folder of the test's own
// (Documents) and the desktop's "open" recorded instead of run.

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include "features/restaurant/data/restaurant_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

class RestaurantUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        narrowSessionTo({ QStringLiteral("restaurant.view"), QStringLiteral("restaurant.create"),
                          QStringLiteral("restaurant.update"), QStringLiteral("restaurant.validate"),
                          QStringLiteral("restaurant.cancel"), QStringLiteral("sales.create"),
                          QStringLiteral("settings.update"), QStringLiteral("cash.create") });
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened << target.toLocalFile();
            return true;
        });
        m_shop = session().establishment.id;
        m_card = method(QStringLiteral("card"), QStringLiteral("Carte"), false);
        m_grill = addCategory(QStringLiteral("Grillades"));
        m_drinks = addCategory(QStringLiteral("Boissons"));
        m_steak = addProduct(QStringLiteral("Steak frites"), 5000, m_grill);
        m_soda = addProduct(QStringLiteral("Soda"), 1000, m_drinks);
        m_bread = addProduct(QStringLiteral("Pain"), 500);
        m_t1 = service().createTable(session(), QStringLiteral("T1"), 4, QStringLiteral("Salle")).id;
        m_t2 = service().createTable(session(), QStringLiteral("T2"), 2, QStringLiteral("Salle")).id;
    }

    void TearDown() override
    {
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        AccountsUiTest::TearDown();
    }

    RestaurantService& service() { return context().service<RestaurantService>(); }

    QString method(const QString& code, const QString& name, bool affectsCash)
    {
        if (const auto row = db().paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND code = ?"), { m_shop, code }))
            return row->id;
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), m_shop, name, code);
        values.affectsCash = affectsCash;
        return db().paymentMethods().insertReturning(values).id;
    }

    QString addCategory(const QString& name)
    {
        return db().categories().insertReturning(CategoriesCompanion::insert(newId(), m_shop, name)).id;
    }

    QString addProduct(const QString& name, qint64 price, const std::optional<QString>& categoryId = std::nullopt)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.salePrice = price;
        values.categoryId = categoryId;
        values.isStockable = false;
        return db().products().insertReturning(values).id;
    }

    // An in-house guest of `room`, written as rows.
    QString addStay(const QString& room, const QString& customer)
    {
        const QString customerId = db().customers().insertReturning(CustomersCompanion::insert(newId(), m_shop, customer)).id;
        const QString roomId =
            db().hotelRooms().insertReturning(HotelRoomsCompanion::insert(newId(), m_shop, room, QStringLiteral("Double"), 30000)).id;
        const QString reservationId = db().hotelReservations()
                                          .insertReturning(HotelReservationsCompanion::insert(
                                              newId(), m_shop, QStringLiteral("RES-") + room, customerId, roomId,
                                              QStringLiteral("2026-06-18"), QStringLiteral("2026-06-22"), 30000, 120000,
                                              session().user.id))
                                          .id;
        return db().hotelStays()
            .insertReturning(HotelStaysCompanion::insert(newId(), m_shop, reservationId, m_now.addDays(-1), session().user.id))
            .id;
    }

    // A touch on `widget`'s centre, held `holdMs` (a long press) or not; a new touch point for
    // every tap, as successive fingers are.
    static void tap(QWidget* widget, int holdMs = 0)
    {
        static QPointingDevice* screen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
        static int finger = 0;
        const int id = ++finger;
        const QPoint centre = widget->rect().center();
        QTest::touchEvent(widget, screen).press(id, centre, widget);
        if (holdMs > 0)
            QTest::qWait(holdMs);
        QTest::touchEvent(widget, screen).release(id, centre, widget);
    }

    // A button pressed from the keyboard: focused, then the space bar.
    static void press(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

    // Answers the next question (a confirm) with « Confirmer » or « Annuler », its sentence added
    // to `asked`.
    static void answerNextQuestion(bool yes, QStringList* asked)
    {
        answerNextDialog([yes, asked](QWidget* dialog) {
            auto* message = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"));
            ASSERT_NE(message, nullptr);
            *asked << message->text();
            auto* button = dialog->findChild<QPushButton*>(yes ? QStringLiteral("okButton") : QStringLiteral("cancelButton"));
            ASSERT_NE(button, nullptr);
            button->click();
        });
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

    QString documents(const QString& name) const
    {
        return pathOf(QStringLiteral("home/Documents/OStrel/Restaurant/") + name);
    }

    const QDateTime m_now { QDate(2026, 6, 19), QTime(20, 15) };
    FixedClock m_clock { m_now };
    QByteArray m_savedHome;
    QStringList m_opened;
    QString m_shop;
    QString m_card;
    QString m_grill;
    QString m_drinks;
    QString m_steak;
    QString m_soda;
    QString m_bread;
    QString m_t1;
    QString m_t2;
};
