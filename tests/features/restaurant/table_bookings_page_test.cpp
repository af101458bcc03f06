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

// Each test writes its bookings through the service, then builds the page over them. Buttons that
// open a dialog are clicked only after an answer has been registered for it, since the answer has
// to be waiting when the dialog appears.
class TableBookingsPageTest : public RestaurantUiTest
{
protected:
    // The day's book is written in the morning, before any of its bookings.
    void SetUp() override
    {
        RestaurantUiTest::SetUp();
        // The base fixture holds the clock at 20:15, when a booking for 12:00 or 19:00 would
        // already lie in the past. Tests that need a later hour move the clock again themselves.
        m_clock.fixAt(QDateTime(m_now.date(), QTime(8, 0)));
    }

    void TearDown() override
    {
        // The language is shared by the whole process. The screenshots test ends in English, and
        // the French sentences expected by the next test would not match without this.
        I18n::setCurrent(AppLanguage::fr);
        // A failed ASSERT inside a dialog's answer leaves only that lambda, so its dialog can
        // still be open here. It is closed before the base fixture takes down what the dialog
        // works on.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        RestaurantUiTest::TearDown();
    }

    // The booking is always on m_now's date and lasts 120 minutes, so one at 19:00 runs to 21:00.
    // Without a table it is a party whose table is chosen on arrival.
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
        // Written in the order 19:00, 21:00, 12:00, 13:00 so that the page has to sort them. On
        // screen the indexes are 0 Famille Eto, 1 M. Biya, 2 Mme Ngo and 3 M. Atangana, and the
        // tests below rely on these positions.
        book(QStringLiteral("Mme Ngo"), 2, QTime(19, 0), m_t1, QStringLiteral("677 00 11 22"));
        book(QStringLiteral("M. Atangana"), 4, QTime(21, 0), std::nullopt);
        const RestaurantReservation seated = book(QStringLiteral("Famille Eto"), 2, QTime(12, 0), m_t2);
        // No table is passed because the booking already has T2.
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
    // Only parties still awaited count: 2 + 4 = 6 covers. With the seated and the cancelled party
    // it would read 4 bookings and 10 covers.
    EXPECT_EQ(page->subtitle(), QStringLiteral("2 réservation(s) — 6 couvert(s)"));
    // Each booking gives two texts: name and covers, then the table followed by the phone number
    // or the cancellation reason where there is one.
    EXPECT_EQ(page->lineTexts(),
              (QStringList { QStringLiteral("Famille Eto — 2 couvert(s)"), QStringLiteral("Table T2"),
                             QStringLiteral("M. Biya — 2 couvert(s)"), QStringLiteral("Table à attribuer · Motif : Empêché"),
                             QStringLiteral("Mme Ngo — 2 couvert(s)"), QStringLiteral("Table T1 · 677 00 11 22"),
                             QStringLiteral("M. Atangana — 4 couvert(s)"), QStringLiteral("Table à attribuer") }));
    const QString ngo = page->bookings()[2].booking.id;
    // Mme Ngo and M. Atangana are both still booked, but only she left a phone number, and only
    // her line offers the confirmation.
    EXPECT_NE(page->lineControl(ngo, QStringLiteral("confirmMessageButton")), nullptr);
    EXPECT_EQ(page->lineControl(page->bookings()[3].booking.id, QStringLiteral("confirmMessageButton")), nullptr);
    EXPECT_NE(page->lineControl(page->bookings()[0].booking.id, QStringLiteral("openOrderButton")), nullptr);
}

TEST_F(TableBookingsPageTest, DaysMoveByTheCalendar)
{
    auto* page = showPage(new TableBookingsPage(context()));
    // Starts on the last day of a month so that one step forward has to cross into February, and
    // two steps back from there return through 31 January to the 30th.
    page->setDay(QDate(2026, 1, 31));
    page->nextButton()->click();
    EXPECT_EQ(page->day(), QDate(2026, 2, 1));
    EXPECT_EQ(page->dayLabel(), QStringLiteral("dimanche 1 février 2026"));
    page->previousButton()->click();
    page->previousButton()->click();
    EXPECT_EQ(page->day(), QDate(2026, 1, 30));
    EXPECT_TRUE(page->showsEmptyState());
    // A day without bookings has its own sentence instead of a count of zero.
    EXPECT_EQ(page->subtitle(), QStringLiteral("Aucune réservation en attente"));
}

TEST_F(TableBookingsPageTest, AViewOnlyUserSeesButDoesNotAct)
{
    eveningBook();
    // The rights are narrowed only after the book is written, because booking, seating and
    // cancelling go through the service with this same session. The page is built afterwards, so
    // it sees the reduced rights.
    narrowSessionTo({ QStringLiteral("restaurant.view") });
    auto* page = showPage(new TableBookingsPage(context()));
    // Actions the user has no right to are absent, not disabled, hence the comparisons with null.
    EXPECT_EQ(page->newButton(), nullptr);
    const QString ngo = page->bookings()[2].booking.id;
    EXPECT_EQ(page->lineControl(ngo, QStringLiteral("seatButton")), nullptr);
    EXPECT_EQ(page->lineControl(ngo, QStringLiteral("bookingMenuButton")), nullptr);
    // Sending a confirmation changes no booking and opening the order only shows it, so both stay
    // available with the view right alone.
    EXPECT_NE(page->lineControl(ngo, QStringLiteral("confirmMessageButton")), nullptr);
    EXPECT_NE(page->lineControl(page->bookings()[0].booking.id, QStringLiteral("openOrderButton")), nullptr);
}

TEST_F(TableBookingsPageTest, SeatingWithoutAFreeTableSeatsNothing)
{
    const RestaurantReservation loose = book(QStringLiteral("M. Atangana"), 4, QTime(21, 0), std::nullopt);
    // T1 and T2 are the only tables of this fixture. An open order on each leaves the seating
    // dialog nothing to offer.
    service().openOrder(session(), 2, m_t1);
    service().openOrder(session(), 2, m_t2);
    auto* page = showPage(new TableBookingsPage(context()));
    answerNextDialog([](QWidget* dialog) {
        auto* seat = qobject_cast<SeatDialog*>(dialog);
        ASSERT_NE(seat, nullptr);
        EXPECT_TRUE(seat->options().empty());
        EXPECT_NE(seat->findChild<QLabel*>(), nullptr);
        // The dialog has no table to click, so the answer has to close it itself for the click
        // below to be done.
        seat->reject();
    });
    static_cast<QPushButton*>(page->lineControl(loose.id, QStringLiteral("seatButton")))->click();
    EXPECT_EQ(db().restaurantReservations().findById(loose.id)->status, QStringLiteral("booked"));
}

TEST_F(TableBookingsPageTest, RefusalsKeepTheBookingAndTheDialog)
{
    const RestaurantReservation booking = book(QStringLiteral("Mme Ngo"), 2, QTime(19, 0), m_t1);
    auto* page = showPage(new TableBookingsPage(context()));
    // A reason of spaces is refused in the prompt, which keeps it; the reason typed then closes it.
    QString refusal;
    QString kept;
    bool stayedOpen = false;
    // Runs while cancelBooking is waiting on the prompt. What it sees is stored in the variables
    // above and checked once the call has returned.
    answerNextDialog([&](QWidget* prompt) {
        QLineEdit* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        stayedOpen = prompt->isVisible();
        kept = field->text();
        refusal = noticeText();
        // Read while the prompt is still open, to show that the refused reason had not cancelled
        // the booking.
        EXPECT_EQ(db().restaurantReservations().findById(booking.id)->status, QStringLiteral("booked"));
        // Replaces the three spaces; typing would have added to them.
        field->setText(QStringLiteral("Empêché"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    page->cancelBooking(booking);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, QStringLiteral("   "));
    EXPECT_EQ(refusal, QStringLiteral("Le motif d'annulation est obligatoire."));
    EXPECT_EQ(db().restaurantReservations().findById(booking.id)->status, QStringLiteral("cancelled"));
    EXPECT_EQ(db().restaurantReservations().findById(booking.id)->cancelReason, QStringLiteral("Empêché"));
    // noticeText returns the first notice still open, so the refusal above must be gone before the
    // dialog's own message is read.
    clearNotices();

    // Opened with show, which returns at once, so the test can work on its fields directly. No
    // booking is passed, which makes it a new one.
    TableBookingDialog dialog(context(), page->day(), std::nullopt, m_window.get());
    dialog.show();
    // The clock says 08:00, so the proposed 20:00 is a default of the dialog and not the current
    // time.
    EXPECT_EQ(dialog.timeField()->time(), QTime(20, 0));
    EXPECT_EQ(dialog.coversChoice()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(dialog.durationChoice()->currentText(), QStringLiteral("2 h"));
    EXPECT_EQ(dialog.durationChoice()->itemText(1), QStringLiteral("1 h 30"));
    EXPECT_EQ(dialog.tableChoice()->itemText(0), QStringLiteral("À attribuer à l'arrivée"));
    EXPECT_EQ(dialog.tableChoice()->itemText(1), QStringLiteral("Table T1 (4 places)"));
    dialog.phoneField()->setText(QStringLiteral("699 00 00 00"));
    // Only the phone number is filled in. The missing name must stop the save without closing the
    // dialog or losing the number.
    dialog.saveButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(noticeText(), QStringLiteral("Le nom du client est obligatoire."));
    EXPECT_EQ(dialog.phoneField()->text(), QStringLiteral("699 00 00 00"));
    dialog.nameField()->setText(QStringLiteral("M. Kamga"));
    dialog.saveButton()->click();
    // saved() holds a booking only after a successful save; the ASSERT stops the test before an
    // empty value is dereferenced.
    ASSERT_TRUE(dialog.saved().has_value());
    EXPECT_EQ(dialog.saved()->reservedAt, QDateTime(m_now.date(), QTime(20, 0)));
}

// At 20:22 the party of 19:00 still awaited is marked late, the one of 21:00 is not, nor the
// seated or cancelled ones; a new booking for 19:00 is asked about: declined, the dialog keeps it
// and nothing is written; confirmed, it is saved.
TEST_F(TableBookingsPageTest, ALatePartyIsMarkedAndAPastStartAskedAbout)
{
    eveningBook();
    // 19:00 is now 82 minutes past and 21:00 still 38 minutes ahead. The clock moves after
    // eveningBook, so the bookings themselves were made before their start.
    m_clock.fixAt(QDateTime(m_now.date(), QTime(20, 22)));
    auto* page = showPage(new TableBookingsPage(context()));
    QStringList late;
    // Gathers names instead of a count, so a failure shows which party was wrongly marked or
    // missed.
    for (const TableBookingView& view : page->bookings())
        if (page->lineControl(view.booking.id, QStringLiteral("lateChip")))
            late << view.booking.customerName;
    EXPECT_EQ(late, QStringList { QStringLiteral("Mme Ngo") });

    TableBookingDialog dialog(context(), page->day(), std::nullopt, m_window.get());
    dialog.show();
    dialog.nameField()->setText(QStringLiteral("M. Kamga"));
    dialog.timeField()->setTime(QTime(19, 0));
    // Four at this point, all from eveningBook. The count must still be 4 after the declined save
    // and 5 after the confirmed one.
    const int before = count(QStringLiteral("restaurant_reservations"));
    QStringList asked;
    answerNextQuestion(false, &asked);
    dialog.saveButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("M. Kamga"));
    EXPECT_EQ(count(QStringLiteral("restaurant_reservations")), before);
    // The same dialog is saved again without retyping, which works only if the refusal left its
    // fields as they were.
    answerNextQuestion(true, &asked);
    dialog.saveButton()->click();
    const QString question = QStringLiteral("La réservation de M. Kamga du %1 à 19:00 commence avant maintenant : "
                                            "l'enregistrer quand même ?")
                                 .arg(m_now.date().toString(QStringLiteral("dd/MM/yyyy")));
    // Two equal entries show that each save asked exactly once, and that declining did not silence
    // the question for the next try.
    EXPECT_EQ(asked, (QStringList { question, question }));
    ASSERT_TRUE(dialog.saved().has_value());
    EXPECT_EQ(dialog.saved()->reservedAt, QDateTime(m_now.date(), QTime(19, 0)));
    EXPECT_EQ(count(QStringLiteral("restaurant_reservations")), before + 1);
}

// « Installer » of a booking without a table at T1, booked at 15:30 within the party's stay: the
// question names that booking; declined, nothing is seated; confirmed, the party sits at T1.
TEST_F(TableBookingsPageTest, SeatingAtATableBookedLaterAsksAndNamesTheBooking)
{
    m_clock.fixAt(QDateTime(m_now.date(), QTime(14, 0)));
    book(QStringLiteral("Mme Ngo"), 2, QTime(15, 30), m_t1);
    // Seated at 14:00 for 120 minutes, the party would stay until 16:00 and overlap Mme Ngo's
    // 15:30 by half an hour. A party leaving by 15:30 would not show this case.
    const RestaurantReservation loose = book(QStringLiteral("M. Atangana"), 3, QTime(14, 0), std::nullopt);
    auto* page = showPage(new TableBookingsPage(context()));
    QStringList asked;
    // Two dialogs follow each other: the page's button opens the choice of table, and clicking a
    // table raises the question. The answer to the question is therefore registered inside the
    // first answer, just before the table is clicked.
    const auto seatAtT1 = [&](bool yes) {
        answerNextDialog([&, yes](QWidget* dialog) {
            auto* seat = qobject_cast<SeatDialog*>(dialog);
            ASSERT_NE(seat, nullptr);
            // front() needs at least one option. The first one is T1, as the seated booking
            // confirms at the end.
            ASSERT_FALSE(seat->options().empty());
            answerNextQuestion(yes, &asked);
            seat->options().front()->click();
        });
        static_cast<QPushButton*>(page->lineControl(loose.id, QStringLiteral("seatButton")))->click();
    };
    seatAtT1(false);
    EXPECT_EQ(db().restaurantReservations().findById(loose.id)->status, QStringLiteral("booked"));
    // Seating a party opens an order for it, so an order left behind would reveal a half-done
    // seating even with the booking still marked as booked.
    EXPECT_EQ(count(QStringLiteral("restaurant_orders")), 0);
    seatAtT1(true);
    const QString question =
        QStringLiteral("La table T1 est réservée à 15:30 pour Mme Ngo (2 couvert(s)) : y installer M. Atangana quand même ?");
    EXPECT_EQ(asked, (QStringList { question, question }));
    const RestaurantReservation seated = *db().restaurantReservations().findById(loose.id);
    EXPECT_EQ(seated.status, QStringLiteral("seated"));
    // The booking had no table; seating wrote the chosen one into it.
    EXPECT_EQ(seated.tableId, std::optional<QString>(m_t1));
}

// Each field of the booking dialog shows its whole value (the date's four-digit year, the
// duration, « À attribuer à l'arrivée ») over a window of the usual sizes.
TEST_F(TableBookingsPageTest, TheBookingDialogShowsItsFieldsWhole)
{
    // The dialog's parent is the main window, so the check is repeated with that window at each
    // size.
    for (const QSize size : { QSize(1366, 768), QSize(1600, 900) }) {
        SCOPED_TRACE(size.width());
        m_window->resize(size);
        auto* page = showPage(new TableBookingsPage(context()));
        TableBookingDialog dialog(context(), QDate(2026, 12, 29), std::nullopt, m_window.get());
        // The entries carry their length in minutes: 150 is two hours and a half, a longer label
        // than the default "2 h".
        dialog.durationChoice()->setCurrentIndex(dialog.durationChoice()->findData(150));
        dialog.show();
        // Lets the pending layout work run first; widths read before it could be those of an
        // unfinished layout.
        QCoreApplication::processEvents();
        const QList<QWidget*> fields { dialog.nameField(),     dialog.phoneField(),  dialog.dayField(), dialog.timeField(),
                                       dialog.coversChoice(),  dialog.durationChoice(), dialog.tableChoice(), dialog.notesField() };
        for (QWidget* field : fields)
            EXPECT_GE(field->width(), field->sizeHint().width()) << field->objectName().toStdString();
        // The date field's own width includes its buttons. Measuring the inner line edit against
        // the text shows whether all ten characters of the date really fit.
        const QFontMetrics metrics(dialog.dayField()->font());
        ASSERT_NE(dialog.dayField()->findChild<QLineEdit*>(), nullptr);
        EXPECT_GE(dialog.dayField()->findChild<QLineEdit*>()->width(), metrics.horizontalAdvance(QStringLiteral("29/12/2026")));
        EXPECT_LE(dialog.width(), size.width());
        if (size.width() == 1366)
            saveScreenshot(&dialog, QStringLiteral("booking_dialog_1366x768.png"));
        (void)page;
    }
}

// The confirmation of a booked party: its variables in the reservation message, the copy for an
// SMS read back from the clipboard, and the chat link captured instead of opened.
TEST_F(TableBookingsPageTest, TheConfirmationIsCopiedAndItsChatLinkCaptured)
{
    const RestaurantReservation booking =
        book(QStringLiteral("Mme Ngo"), 3, QTime(19, 30), m_t1, QStringLiteral("677 00 11 22"));
    std::vector<QUrl> links;
    // Replaces the recorder set by the base fixture, which keeps toLocalFile(): that is empty for
    // a web link, so the whole URL is kept here. Returning true reports the link as opened. The
    // base TearDown removes the recorder.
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
        // The clipboard outlives a single test, so it is emptied first: the text read afterwards
        // can only come from this click.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        clearNotices();
        QTest::mouseClick(dialog->whatsAppButton(), Qt::LeftButton);
    });
    auto* confirm = qobject_cast<QAbstractButton*>(page->lineControl(booking.id, QStringLiteral("confirmMessageButton")));
    ASSERT_NE(confirm, nullptr);
    confirm->click();

    // Every variable part comes from the booking: the customer's name, 3 covers, and 19 June 2026
    // at 19:30, written with its weekday.
    EXPECT_EQ(shown, QStringLiteral("Bonjour Mme Ngo, votre réservation chez Boutique Awa est confirmée : table pour 3 "
                                    "personne(s), le vendredi 19 juin à 19:30. Merci de votre confiance !"));
    EXPECT_EQ(copied, shown);
    // Exactly one link, checked with ASSERT because links[0] is read next.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], MessagingService::whatsappUri(QStringLiteral("677 00 11 22"), shown));
    // The comparison above uses the application's own link builder, so a mistake in it would pass
    // there. The host and the decoded text are checked separately: accents, spaces and punctuation
    // must come back unchanged.
    EXPECT_EQ(links[0].host(), QStringLiteral("wa.me"));
    EXPECT_EQ(QUrlQuery(links[0]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), shown);
    // Nothing was written by confirming.
    EXPECT_EQ(db().restaurantReservations().findById(booking.id)->status, QStringLiteral("booked"));
}

TEST_F(TableBookingsPageTest, BookingsScreenshots)
{
    eveningBook();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page and the dialog are created, so that both are built in the language
        // being pictured.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* page = showPage(new TableBookingsPage(context()));
        saveScreenshot(page, QStringLiteral("bookings") + suffix);
        // Index 2 is Mme Ngo. Unlike the other tests, an existing booking is passed, so the
        // picture shows the dialog filled in.
        TableBookingDialog dialog(context(), page->day(), page->bookings()[2].booking, m_window.get());
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("booking_dialog") + suffix);
    }
}

} // namespace
