// The booking dialog and the appointment card: what they enable and show per status and right,
// what they send, and their refusals.

#include "beauty_ui_test.h"

#include "support/database_snapshot.h"
#include "support/screenshots.h"

#include "features/beauty/presentation/widgets/appointment_dialog.h"
#include "features/beauty/presentation/widgets/appointment_edit_dialogs.h"
#include "features/beauty/presentation/widgets/booking_dialog.h"
#include "features/beauty/presentation/widgets/time_field.h"

#include "features/messaging/send_dialog.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "core/database/generated/sales_tables.h"
#include "core/database/watched_query.h"
#include "core/platform/desktop_launcher.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QUrl>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Opens the dialogs over the salon service and its database, acts through their fields and
// buttons, then reads the widgets, the notices and the stored rows. A button that opens a further
// dialog returns only once that dialog is closed, so answerNextDialog has to be given its handler
// before the click. Whatever the handler wants to keep from the inner dialog it copies into locals
// of the test. Where one test reads several notices, it clears them in between so that an old
// sentence cannot pass for a new one.
class BeautyDialogsTest : public BeautyUiTest
{
};

// The button depends on a ticked service that is still on offer and on a staff member, and it is
// judged again after each toggle as well as when the list itself changes.
TEST_F(BeautyDialogsTest, ReserveNeedsAListedServiceAndAStaffMember)
{
    BookingDialog dialog(context(), at(9, 0), std::nullopt, m_window.get());
    dialog.show();
    // The first member by name is preselected, the time reads 09:00.
    EXPECT_EQ(dialog.staffId(), m_a);
    EXPECT_EQ(dialog.staffChoice()->currentText(), QStringLiteral("Aïcha"));
    EXPECT_EQ(dialog.timeField()->text(), QStringLiteral("09:00"));
    EXPECT_EQ(dialog.dayField()->text(), QStringLiteral("10/03/2026"));
    ASSERT_EQ(dialog.chips().size(), 3u);
    EXPECT_FALSE(dialog.bookButton()->isEnabled());

    dialog.toggle(m_braid);
    dialog.toggle(m_cut);
    EXPECT_TRUE(dialog.bookButton()->isEnabled());
    // The ids keep the order of ticking, braid before cut.
    EXPECT_EQ(dialog.selectedIds(), QStringList({ m_braid, m_cut }));
    // 60 + 30 minutes read as 1 h30. The expected amount goes through formatMoney, so the test
    // does not fix how money is written.
    EXPECT_EQ(dialog.summary()->text(), QStringLiteral("Durée 1 h30 — ") + formatMoney(&session(), 20000));
    dialog.toggle(m_braid);
    dialog.toggle(m_cut);
    EXPECT_FALSE(dialog.bookButton()->isEnabled());

    // A chosen service that leaves the list no longer counts, though its id stays chosen.
    dialog.toggle(m_manicure);
    salon().removeService(session(), m_manicure);
    // The dialog hears of the removal through its own list, which may update later than the
    // service call returns; looking at once could still find three chips.
    ASSERT_TRUE(waitUntil([&] { return dialog.chips().size() == 2u; }));
    EXPECT_FALSE(dialog.bookButton()->isEnabled());
    EXPECT_EQ(dialog.selectedIds(), QStringList({ m_manicure }));
}

// Ticking a service shows the duration and price line: it was kept from the start, so nothing
// under the mouse moves, « Réserver » least of all.
TEST_F(BeautyDialogsTest, TickingAServiceMovesNothingInTheBookingDialog)
{
    BookingDialog dialog(context(), at(9, 0), std::nullopt, m_window.get());
    dialog.show();
    // Positions settle only when the window is exposed and the pending events are handled.
    // Measured earlier, they could shift without any tick and fail the test.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const QSize size = dialog.size();
    // mapTo turns the position into dialog coordinates, so widgets nested in inner containers are
    // comparable and a move of the whole window does not count.
    const QRect book(dialog.bookButton()->mapTo(&dialog, QPoint()), dialog.bookButton()->size());
    const QPoint notes = dialog.notesField()->mapTo(&dialog, QPoint());
    // Two toggles of each service pass through one, two, one and no ticked service, so the layout
    // is checked both when the line appears and when it goes away.
    for (const QString& service : { m_braid, m_cut, m_braid, m_cut }) {
        dialog.toggle(service);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.size(), size);
        EXPECT_EQ(QRect(dialog.bookButton()->mapTo(&dialog, QPoint()), dialog.bookButton()->size()), book);
        EXPECT_EQ(dialog.notesField()->mapTo(&dialog, QPoint()), notes);
    }
    // The loop ends with nothing ticked; one service is ticked again so that the line is visible
    // for the check and the picture.
    dialog.toggle(m_cut);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.summary()->isVisible());
    saveScreenshot(&dialog, QStringLiteral("booking_dialog_ticked.png"));
}

// Empties both lists before the dialog opens. With no active member staffId is nullopt, and with
// no service a hint is shown while the summary stays hidden.
TEST_F(BeautyDialogsTest, NoServiceOrNoStaffKeepsReserveDisabled)
{
    for (const QString& id : { m_cut, m_braid, m_manicure })
        salon().removeService(session(), id);
    for (const QString& id : { m_a, m_b, m_c })
        salon().setStaffActive(session(), id, false);
    BookingDialog dialog(context(), at(9, 0), std::nullopt, m_window.get());
    dialog.show();
    EXPECT_TRUE(dialog.chips().empty());
    EXPECT_EQ(dialog.staffId(), std::nullopt);
    EXPECT_FALSE(dialog.summary()->isVisible());
    EXPECT_FALSE(dialog.bookButton()->isEnabled());
    // The label is looked up by its object name, so renaming it in the dialog breaks this check.
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("noServiceHint"))->isVisible());
}

// Three refused attempts and then a successful one on the same dialog: a refusal keeps the window
// open with the customer and the ticked service in place, so the user can correct one field and
// press again.
TEST_F(BeautyDialogsTest, BookingSendsTheDraftAndKeepsInputAfterARefusal)
{
    book(m_b, at(10, 0), { m_cut });
    BookingDialog dialog(context(), at(10, 15), m_b, m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.staffId(), m_b);
    dialog.chooseCustomer(*db().customers().findById(m_customer));
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Mariam Sow"));
    dialog.toggle(m_cut);

    struct Case {
        const char* name;
        QString day;
        QString time;
        QString notice;
    };
    // The first two cases fail because the day or the time cannot be read. The third is readable
    // and gets its sentence from the overlap rule, since 10:15 falls inside B's 10:00–10:30.
    const std::vector<Case> cases {
        { "time 25:00", QStringLiteral("10/03/2026"), QStringLiteral("25:00"), QStringLiteral("Date ou heure invalide.") },
        { "empty day", QString(), QStringLiteral("10:15"), QStringLiteral("Date ou heure invalide.") },
        { "taken slot", QStringLiteral("10/03/2026"), QStringLiteral("10:15"),
          QStringLiteral("Cet employé a déjà un rendez-vous sur ce créneau.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are set each time, so the bad value of one case does not reach the next. The
        // last case also leaves a valid day for the booking after the loop.
        dialog.dayField()->setText(c.day);
        dialog.timeField()->setText(c.time);
        dialog.book();
        EXPECT_EQ(noticeText(), c.notice);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.created());
        EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Mariam Sow"));
        EXPECT_TRUE(dialog.bookButton()->isEnabled());
        clearNotices();
    }
    // Typing a name after choosing the customer books a walk-in customer under that name.
    dialog.nameField()->setText(QStringLiteral("Sokhna"));
    // In Qt setText does not emit textEdited, which is reserved for the user's typing. Without
    // this signal the dialog would not learn that the name was typed over the chosen customer.
    emit dialog.nameField()->textEdited(QStringLiteral("Sokhna"));
    // "10h30" is read as 10:30, the very minute B's other appointment ends, so the slot is free.
    dialog.timeField()->setText(QStringLiteral("10h30"));
    dialog.notesField()->setText(QStringLiteral("Allergie"));
    dialog.book();
    ASSERT_TRUE(dialog.created());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.created()->customerName, QStringLiteral("Sokhna"));
    EXPECT_EQ(dialog.created()->customerId, std::nullopt);
    EXPECT_EQ(dialog.created()->startAt, at(10, 30));
    EXPECT_EQ(dialog.created()->notes, QStringLiteral("Allergie"));
}

// Compares the complete list of button texts, so a superfluous button or a changed order fails as
// much as a missing one. One appointment is prepared for each status, and the booked one is opened
// again with fewer rights.
TEST_F(BeautyDialogsTest, TheCardShowsTheActionsOfItsStatusAndRights)
{
    const QString booked = book(m_a, at(9, 0), { m_cut, m_manicure }).id;
    const QString serving = book(m_a, at(11, 0), { m_braid }).id;
    salon().arrive(session(), serving);
    const QString done = book(m_b, at(9, 0), { m_cut }).id;
    // Paid with the card method because cash is refused while no cash session is open; 5000 is the
    // full price of the cut.
    salon().checkout(session(), done, { { .paymentMethodId = m_card, .amount = 5000 } });
    const QString cancelled = book(m_b, at(11, 0), { m_cut }).id;
    salon().cancel(session(), cancelled, QStringLiteral("Pluie"));
    const QString absent = book(m_c, at(11, 0), { m_cut }).id;
    salon().cancel(session(), absent, QString(), true);

    const QStringList everything { QStringLiteral("Rappel"), QStringLiteral("Absent"), QStringLiteral("Annuler le RDV"),
                                   QStringLiteral("Prestation"), QStringLiteral("Déplacer"), QStringLiteral("Arrivé"),
                                   QStringLiteral("Encaisser"), QStringLiteral("Fermer") };
    struct Case {
        const char* name;
        QString id;
        QSet<QString> rights;
        QStringList buttons;
        int removable;
    };
    // The last number counts the lines that can be removed. The single braid shows 0 because an
    // appointment keeps its last line. Without beauty.update the two-line booking also drops to 0,
    // and the buttons for adding a service and for moving go with it, while arrival, cancellation
    // and checkout stay. A closed appointment can only be shut again.
    const std::vector<Case> cases {
        { "booked, two lines", booked, rights(), everything, 2 },
        { "in service, one line", serving, rights(),
          { QStringLiteral("Rappel"), QStringLiteral("Absent"), QStringLiteral("Annuler le RDV"), QStringLiteral("Prestation"),
            QStringLiteral("Déplacer"), QStringLiteral("Encaisser"), QStringLiteral("Fermer") },
          0 },
        { "done", done, rights(), { QStringLiteral("Fermer") }, 0 },
        { "cancelled", cancelled, rights(), { QStringLiteral("Fermer") }, 0 },
        { "no show", absent, rights(), { QStringLiteral("Fermer") }, 0 },
        { "booked without update", booked, rightsWithout(QStringLiteral("beauty.update")),
          { QStringLiteral("Rappel"), QStringLiteral("Absent"), QStringLiteral("Annuler le RDV"), QStringLiteral("Arrivé"),
            QStringLiteral("Encaisser"), QStringLiteral("Fermer") },
          0 },
        { "booked with view only", booked, { QStringLiteral("beauty.view") }, { QStringLiteral("Rappel"), QStringLiteral("Fermer") },
          0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rights must be in place before the card is built, since its buttons are read
        // straight after construction without any event being processed.
        narrowSessionTo(c.rights);
        AppointmentDialog card(context(), c.id, m_window.get());
        EXPECT_EQ(card.buttonTexts(), c.buttons);
        EXPECT_EQ(card.removeButtons().size(), c.removable);
    }
}

// One card goes through arrival, removal of a line, a refused cancellation and a no-show. The
// steps build on one another: the first three leave it open on the reloaded appointment, the last
// closes it.
TEST_F(BeautyDialogsTest, CardActionsReloadOrClose)
{
    const QString id = book(m_a, at(9, 0), { m_cut, m_manicure }).id;
    AppointmentDialog card(context(), id, m_window.get());
    card.show();
    EXPECT_TRUE(card.texts().contains(QStringLiteral("Avec Aïcha · Tél. 770000001")));
    EXPECT_TRUE(card.texts().contains(QStringLiteral("Notes : Couleur 6.1")));
    // The cut and the manicure take 30 + 45 minutes, so 09:00 leads to 10:15.
    EXPECT_TRUE(card.texts().contains(QStringLiteral("mardi 10 mars, 09:00 – 10:15 (1 h15)")));

    card.button(QStringLiteral("Arrivé"))->click();
    EXPECT_EQ(card.view()->appointment.status, QStringLiteral("in_service"));
    EXPECT_FALSE(card.buttonTexts().contains(QStringLiteral("Arrivé")));

    // Takes the second of two lines away. The one left has no remove button any more, as it must
    // stay.
    card.removeButtons().at(1)->click();
    EXPECT_EQ(card.view()->items.size(), 1u);
    EXPECT_TRUE(card.removeButtons().isEmpty());

    // An empty reason is refused; the card stays on the unchanged appointment.
    answerNextDialog([](QWidget* prompt) { static_cast<QDialog*>(prompt)->accept(); });
    card.button(QStringLiteral("Annuler le RDV"))->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Le motif est obligatoire."));
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.view()->appointment.status, QStringLiteral("in_service"));

    // An absence is only confirmed and asks for no reason, unlike the cancellation just before.
    answerNextDialog([](QWidget* confirmation) { static_cast<QDialog*>(confirmation)->accept(); });
    card.button(QStringLiteral("Absent"))->click();
    EXPECT_FALSE(card.isVisible());
    // The card is closed by now, so the status is read from the database and not from its view.
    EXPECT_EQ(db().beautyAppointments().findById(id)->status, QStringLiteral("no_show"));
}

// The reminder button only prepares a message in a second dialog, where the user decides to send
// it. Text and phone come from the appointment, the services in the order of its lines.
TEST_F(BeautyDialogsTest, TheReminderFillsTheAppointmentMessageAndOpensNothingItself)
{
    const QString id = book(m_a, at(9, 0), { m_cut, m_manicure }).id;
    std::vector<QUrl> opened;
    // Links are collected here in place of being opened, so the test starts no browser. The
    // recorder holds a reference to the local vector and must be removed before the test ends.
    DesktopLauncher::recordInstead([&opened](const QUrl& link) {
        opened.push_back(link);
        return true;
    });
    AppointmentDialog card(context(), id, m_window.get());
    card.show();
    QString text;
    QString phone;
    // The message and the number are copied out before the button is pressed, because the dialog
    // can no longer be relied on once the click on the card returns.
    answerNextDialog([&](QWidget* dialog) {
        auto* send = static_cast<SendDialog*>(dialog);
        text = send->messageField()->toPlainText();
        phone = send->phoneField()->text();
        send->whatsAppButton()->click();
    });
    card.button(QStringLiteral("Rappel"))->click();
    // An empty function takes the recorder away, so later tests do not write into a vector that is
    // gone.
    DesktopLauncher::recordInstead({});
    EXPECT_TRUE(text.startsWith(QStringLiteral("Bonjour Fatou, nous vous rappelons votre rendez-vous chez ")));
    EXPECT_TRUE(text.contains(QStringLiteral(" le mardi 10 mars à 09:00 (Coupe femme, Manucure).")));
    EXPECT_EQ(phone, QStringLiteral("770000001"));
    // One press inside the dialog gives exactly one link. The number of links is checked first
    // because front() on an empty vector is undefined.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().scheme(), QStringLiteral("https"));
    // The card stays open and unchanged.
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.view()->appointment.status, QStringLiteral("booked"));
}

// Two checkouts from the same card: cash is refused, then the card method is accepted. The amount
// due is 12000, the cut at 5000 plus the manicure at 7000.
TEST_F(BeautyDialogsTest, CheckoutFromTheCard)
{
    const QString id = book(m_a, at(9, 0), { m_cut, m_manicure }).id;
    AppointmentDialog card(context(), id, m_window.get());
    card.show();

    // The cash method starts with the whole amount; without an open cash session the engine
    // refuses over the payment dialog, left open with the amounts, and the card stays open on
    // the appointment as it was.
    const DatabaseSnapshot before = databaseSnapshot(db());
    RefusedPress refused;
    // The rows are compared inside this handler and once more after the click returns, so neither
    // the refusal nor leaving the payment dialog may write anything. The field texts are kept for
    // the checks below, which expect the refusal to leave the typed amounts as they were.
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = static_cast<PaymentDialog*>(dialog);
        refused = pressExpectingRefusal(payment, [payment] { payment->confirmButton()->click(); },
                                        [&] { EXPECT_EQ(databaseSnapshot(db()), before); });
    });
    card.button(QStringLiteral("Encaisser"))->click();
    EXPECT_EQ(refused.refusal, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    EXPECT_TRUE(refused.typed.contains(QStringLiteral("12000")));
    EXPECT_EQ(refused.kept, refused.typed);
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_TRUE(card.isVisible());
    EXPECT_EQ(card.view()->appointment.status, QStringLiteral("booked"));
    clearNotices();

    // A lambda cannot capture a member by its name alone, so the id is copied into a local first.
    const QString cardMethod = m_card;
    answerNextDialog([cardMethod](QWidget* dialog) {
        auto* payment = static_cast<PaymentDialog*>(dialog);
        // Cash is prefilled with the whole amount. Without clearing it, 12000 on the card method
        // would come on top and make 24000.
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            field->clear();
        payment->field(cardMethod)->setText(QStringLiteral("12000"));
        payment->confirmButton()->click();
    });
    card.button(QStringLiteral("Encaisser"))->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Prestation encaissée."));
    EXPECT_FALSE(card.isVisible());
    const BeautyAppointment done = *db().beautyAppointments().findById(id);
    EXPECT_EQ(done.status, QStringLiteral("done"));
    // The sale is found through the saleId that the checkout put on the appointment, and it
    // carries the total of both lines.
    EXPECT_EQ(db().sales().findById(*done.saleId)->totalAmount, 12000);
}

// An unreadable time gives a notice and keeps the dialog open, so the move can be corrected in
// place. The dialog itself moves nothing; it hands back a choice of staff member and start.
TEST_F(BeautyDialogsTest, TheMoveDialogStaysOpenOnAnUnreadableTime)
{
    const BeautyAppointment appointment = book(m_a, at(9, 0), { m_cut });
    // B is made inactive before the list is read, so two members are offered and index 1 is C, not
    // B.
    salon().setStaffActive(session(), m_b, false);
    std::unique_ptr<WatchedQuery> staff(salon().watchStaff(session().establishment.id, true, nullptr));
    MoveAppointmentDialog dialog(appointment, BeautyService::staffOf(*staff), m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.staffChoice()->count(), 2);
    EXPECT_EQ(dialog.staffChoice()->currentText(), QStringLiteral("Aïcha"));
    EXPECT_EQ(dialog.timeField()->text(), QStringLiteral("09:00"));
    dialog.timeField()->setText(QStringLiteral("9:5"));
    dialog.move();
    EXPECT_EQ(noticeText(), QStringLiteral("Date ou heure invalide."));
    EXPECT_TRUE(dialog.isVisible());
    // The choice stays empty until a move is accepted, which lets a caller tell a finished dialog
    // from an abandoned one.
    EXPECT_FALSE(dialog.choice());
    // An hour without minutes is read as the full hour, 14:00, whereas "9:5" was refused.
    dialog.timeField()->setText(QStringLiteral("14h"));
    dialog.staffChoice()->setCurrentIndex(1);
    // In Qt setCurrentIndex does not emit activated, which stands for a choice by the user, so the
    // signal is sent by hand.
    emit dialog.staffChoice()->activated(1);
    dialog.move();
    ASSERT_TRUE(dialog.choice());
    EXPECT_EQ(dialog.choice()->staffId, m_c);
    EXPECT_EQ(dialog.choice()->start, at(14, 0));
}

// The picker opens on the time already typed when it can be read, and on 9:00 for any other text,
// so an unreadable entry still gives it a valid start.
TEST_F(BeautyDialogsTest, TimeFieldPickerStart)
{
    EXPECT_EQ(TimeField::pickerStartTime(QStringLiteral("14h30")), QTime(14, 30));
    EXPECT_EQ(TimeField::pickerStartTime(QStringLiteral("n'importe")), QTime(9, 0));
}

// Produces pictures to look at and compares nothing. The appointments are made once before the
// loop and shown again in each language; only the dialogs are rebuilt.
TEST_F(BeautyDialogsTest, DialogScreenshots)
{
    const QString serving = book(m_a, at(11, 0), { m_braid, m_cut }, QStringLiteral("Khady")).id;
    salon().arrive(session(), serving);
    const QString done = book(m_b, at(9, 30), { m_cut, m_manicure }, QStringLiteral("Ndeye")).id;
    // 12000 covers the cut and the manicure in full, which closes the appointment for the card in
    // its done state.
    salon().checkout(session(), done, { { .paymentMethodId = m_card, .amount = 12000 } });
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is switched before the dialogs are constructed, so that the texts they
        // build for themselves come out in it.
        I18n::setCurrent(language);
        BookingDialog booking(context(), at(9, 0), std::nullopt, m_window.get());
        booking.nameField()->setText(QStringLiteral("Fatou Ndiaye"));
        booking.toggle(m_cut);
        booking.toggle(m_manicure);
        booking.show();
        saveScreenshot(&booking, QStringLiteral("booking_dialog") + suffix(language));
        AppointmentDialog servingCard(context(), serving, m_window.get());
        servingCard.show();
        saveScreenshot(&servingCard, QStringLiteral("appointment_in_service") + suffix(language));
        AppointmentDialog doneCard(context(), done, m_window.get());
        doneCard.show();
        saveScreenshot(&doneCard, QStringLiteral("appointment_done") + suffix(language));
    }
}

} // namespace
