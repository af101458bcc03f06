// The bookings screen and dialog: the day's subtitle and lines, the calendar day navigation,
// what each right shows, seating without a free table, refusals kept on screen, the customer's
// confirmation (copied for an SMS, its chat link captured), and the screenshots.

#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/table_bookings_page.h"
#include "features/restaurant/presentation/widgets/seat_dialog.h"
#include "features/restaurant/presentation/widgets/table_booking_dialog.h"

#include "features/messaging/messaging_service.h"
#include "features/messaging/send_dialog.h"

#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"
#include "core/providers/navigation_requests.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QUrlQuery>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TableBookingsPageTest : public RestaurantUiTest
{
protected:
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        RestaurantUiTest::TearDown();
    }

    RestaurantReservation book(const QString& name, int covers, const QTime& at, const std::optional<QString>& table,
                               const QString& phone = {})
    {
        return service().createBooking(session(), { .customerName = name, .phone = phone, .covers = covers,
                                                    .reservedAt = QDateTime(m_now.date(), at), .tableId = table,
                                                    .durationMinutes = 120 });
    }

    // Two booked parties of 2 and 4, one seated, one cancelled.
    void eveningBook()
    {
        book(QStringLiteral("Mme Ngo"), 2, QTime(19, 0), m_t1, QStringLiteral("677 00 11 22"));
        book(QStringLiteral("M. Atangana"), 4, QTime(21, 0), std::nullopt);
        const RestaurantReservation seated = book(QStringLiteral("Famille Eto"), 2, QTime(12, 0), m_t2);
        service().seatBooking(session(), seated.id, std::nullopt);
        const RestaurantReservation gone = book(QStringLiteral("M. Biya"), 2, QTime(13, 0), std::nullopt);
        service().closeBooking(session(), gone.id, QStringLiteral("Empêché"), BookingStatus::cancelled);
    }
};

TEST_F(TableBookingsPageTest, TheDaysSubtitleAndLines)
{
    eveningBook();
    auto* page = showPage(new TableBookingsPage(context()));
    EXPECT_EQ(page->day(), m_now.date());
    EXPECT_EQ(page->subtitle(), QStringLiteral("2 réservation(s) — 6 couvert(s)"));
    EXPECT_EQ(page->lineTexts(),
              (QStringList { QStringLiteral("Famille Eto — 2 couvert(s)"), QStringLiteral("Table T2"),
                             QStringLiteral("M. Biya — 2 couvert(s)"), QStringLiteral("Table à attribuer · Motif : Empêché"),
                             QStringLiteral("Mme Ngo — 2 couvert(s)"), QStringLiteral("Table T1 · 677 00 11 22"),
                             QStringLiteral("M. Atangana — 4 couvert(s)"), QStringLiteral("Table à attribuer") }));
    const QString ngo = page->bookings()[2].booking.id;
    EXPECT_NE(page->lineControl(ngo, QStringLiteral("confirmMessageButton")), nullptr);
    EXPECT_EQ(page->lineControl(page->bookings()[3].booking.id, QStringLiteral("confirmMessageButton")), nullptr);
    EXPECT_NE(page->lineControl(page->bookings()[0].booking.id, QStringLiteral("openOrderButton")), nullptr);
}

TEST_F(TableBookingsPageTest, DaysMoveByTheCalendar)
{
    auto* page = showPage(new TableBookingsPage(context()));
    page->setDay(QDate(2026, 1, 31));
    page->nextButton()->click();
    EXPECT_EQ(page->day(), QDate(2026, 2, 1));
    EXPECT_EQ(page->dayLabel(), QStringLiteral("dimanche 1 février 2026"));
    page->previousButton()->click();
    page->previousButton()->click();
    EXPECT_EQ(page->day(), QDate(2026, 1, 30));
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->subtitle(), QStringLiteral("Aucune réservation en attente"));
}

TEST_F(TableBookingsPageTest, AViewOnlyUserSeesButDoesNotAct)
{
    eveningBook();
    narrowSessionTo({ QStringLiteral("restaurant.view") });
    auto* page = showPage(new TableBookingsPage(context()));
    EXPECT_EQ(page->newButton(), nullptr);
    const QString ngo = page->bookings()[2].booking.id;
    EXPECT_EQ(page->lineControl(ngo, QStringLiteral("seatButton")), nullptr);
    EXPECT_EQ(page->lineControl(ngo, QStringLiteral("bookingMenuButton")), nullptr);
    EXPECT_NE(page->lineControl(ngo, QStringLiteral("confirmMessageButton")), nullptr);
    EXPECT_NE(page->lineControl(page->bookings()[0].booking.id, QStringLiteral("openOrderButton")), nullptr);
}

TEST_F(TableBookingsPageTest, SeatingWithoutAFreeTableSeatsNothing)
{
    const RestaurantReservation loose = book(QStringLiteral("M. Atangana"), 4, QTime(21, 0), std::nullopt);
    service().openOrder(session(), 2, m_t1);
    service().openOrder(session(), 2, m_t2);
    auto* page = showPage(new TableBookingsPage(context()));
    answerNextDialog([](QWidget* dialog) {
        auto* seat = qobject_cast<SeatDialog*>(dialog);
        ASSERT_NE(seat, nullptr);
        EXPECT_TRUE(seat->options().empty());
        EXPECT_NE(seat->findChild<QLabel*>(), nullptr);
        seat->reject();
    });
    static_cast<QPushButton*>(page->lineControl(loose.id, QStringLiteral("seatButton")))->click();
    EXPECT_EQ(db().restaurantReservations().findById(loose.id)->status, QStringLiteral("booked"));
}

TEST_F(TableBookingsPageTest, RefusalsKeepTheBookingAndTheDialog)
{
    const RestaurantReservation booking = book(QStringLiteral("Mme Ngo"), 2, QTime(19, 0), m_t1);
    auto* page = showPage(new TableBookingsPage(context()));
    answerNextDialog([](QWidget* prompt) {
        QLineEdit* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClick(field, Qt::Key_Return);
    });
    page->cancelBooking(booking);
    EXPECT_EQ(noticeText(), QStringLiteral("Le motif d'annulation est obligatoire."));
    EXPECT_EQ(db().restaurantReservations().findById(booking.id)->status, QStringLiteral("booked"));

    TableBookingDialog dialog(context(), page->day(), std::nullopt, m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.timeField()->time(), QTime(20, 0));
    EXPECT_EQ(dialog.coversChoice()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(dialog.durationChoice()->currentText(), QStringLiteral("2 h"));
    EXPECT_EQ(dialog.durationChoice()->itemText(1), QStringLiteral("1 h 30"));
    EXPECT_EQ(dialog.tableChoice()->itemText(0), QStringLiteral("À attribuer à l'arrivée"));
    EXPECT_EQ(dialog.tableChoice()->itemText(1), QStringLiteral("Table T1 (4 places)"));
    dialog.phoneField()->setText(QStringLiteral("699 00 00 00"));
    dialog.saveButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(noticeText(), QStringLiteral("Le nom du client est obligatoire."));
    EXPECT_EQ(dialog.phoneField()->text(), QStringLiteral("699 00 00 00"));
    dialog.nameField()->setText(QStringLiteral("M. Kamga"));
    dialog.saveButton()->click();
    ASSERT_TRUE(dialog.saved().has_value());
    EXPECT_EQ(dialog.saved()->reservedAt, QDateTime(m_now.date(), QTime(20, 0)));
}

// The confirmation of a booked party: its variables in the reservation message, the copy for an
// SMS read back from the clipboard, and the chat link captured instead of opened.
TEST_F(TableBookingsPageTest, TheConfirmationIsCopiedAndItsChatLinkCaptured)
{
    const RestaurantReservation booking =
        book(QStringLiteral("Mme Ngo"), 3, QTime(19, 30), m_t1, QStringLiteral("677 00 11 22"));
    std::vector<QUrl> links;
    DesktopLauncher::recordInstead([&](const QUrl& link) {
        links.push_back(link);
        return true;
    });
    auto* page = showPage(new TableBookingsPage(context()));
    QString shown;
    QString copied;
    answerNextDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<SendDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->phoneField()->text(), QStringLiteral("677 00 11 22"));
        shown = dialog->messageField()->toPlainText();
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        clearNotices();
        QTest::mouseClick(dialog->whatsAppButton(), Qt::LeftButton);
    });
    auto* confirm = qobject_cast<QAbstractButton*>(page->lineControl(booking.id, QStringLiteral("confirmMessageButton")));
    ASSERT_NE(confirm, nullptr);
    confirm->click();

    EXPECT_EQ(shown, QStringLiteral("Bonjour Mme Ngo, votre réservation chez Boutique Awa est confirmée : table pour 3 "
                                    "personne(s), le vendredi 19 juin à 19:30. Merci de votre confiance !"));
    EXPECT_EQ(copied, shown);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], MessagingService::whatsappUri(QStringLiteral("677 00 11 22"), shown));
    EXPECT_EQ(links[0].host(), QStringLiteral("wa.me"));
    EXPECT_EQ(QUrlQuery(links[0]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), shown);
    // Nothing was written by confirming.
    EXPECT_EQ(db().restaurantReservations().findById(booking.id)->status, QStringLiteral("booked"));
}

TEST_F(TableBookingsPageTest, BookingsScreenshots)
{
    eveningBook();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new TableBookingsPage(context()));
        saveScreenshot(page, QStringLiteral("bookings") + suffix);
        TableBookingDialog dialog(context(), page->day(), page->bookings()[2].booking, m_window.get());
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("booking_dialog") + suffix);
    }
}

} // namespace
