// The agenda, the team page and the commission page: what they show, what a missing right takes
// away, the editors' refusals, and their screenshots.

#include "beauty_ui_test.h"

#include "support/screenshots.h"
#include "support/wait.h"

#include "features/beauty/presentation/pages/beauty_agenda_page.h"
#include "features/beauty/presentation/pages/beauty_commissions_page.h"
#include "features/beauty/presentation/pages/beauty_team_page.h"
#include "features/beauty/presentation/widgets/agenda_grid.h"
#include "features/beauty/presentation/widgets/appointment_dialog.h"
#include "features/beauty/presentation/widgets/booking_dialog.h"
#include "features/beauty/presentation/widgets/team_editors.h"

#include "features/sales/presentation/widgets/payment_dialog.h"

#include "core/database/generated/services_tables.h"

#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/session_money.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>

namespace {

// Adds what the page tests share on top of the salon fixture: a known agenda day and a reader for
// row titles. The usual order in the tests is to change the stored data or the session's rights
// first, build the page afterwards, and then read its widgets.
class BeautyPagesTest : public BeautyUiTest
{
protected:
    void SetUp() override
    {
        BeautyUiTest::SetUp();
        // The shown day is static state and belongs to no page, so a test that moves it would
        // leave it moved for the next one. It goes back to 10 March 2026, the day the clock is
        // held on and the day the helpers book for.
        AgendaDay::set(at(0, 0));
    }

    // Finds the labels by object name, so staff rows and service rows land in one list. Their
    // order is that of the widget tree, which the caller compares with the order expected on the
    // page.
    QStringList rowTitles(QWidget* page)
    {
        QStringList titles;
        for (const QLabel* label : page->findChildren<QLabel*>(QStringLiteral("rowTitle")))
            titles << label->text();
        return titles;
    }
};

TEST_F(BeautyPagesTest, TheAgendaCountsOpenAndDoneAppointmentsAndDrawsActiveColumns)
{
    // The expected 52 000 is 12 000 (A, cut and manicure) + 15 000 (A, braids) + 5 000 (B, cut,
    // already paid) + 20 000 (C, braids and cut). B's cancelled manicure adds nothing to the sum,
    // yet it keeps its block in the grid.
    bookADayOfEveryStatus();
    // C is switched off after the bookings, so her 15:15 appointment stays stored and still counts
    // in the subtitle while her column disappears.
    salon().setStaffActive(session(), m_c, false);
    auto* page = showPage(new BeautyAgendaPage(context()));
    // Four of the six are neither cancelled nor absent; C's count though C has no column.
    EXPECT_EQ(page->scaffold()->subtitleLabel()->text(), QStringLiteral("mardi 10 mars 2026 — 4 rendez-vous, ") + formatMoney(&session(), 52000)
                                                                 + QStringLiteral(" prévus"));
    EXPECT_EQ(page->stack()->currentWidget(), page->grid());
    // A's two and B's two are drawn; C's are not.
    EXPECT_EQ(page->grid()->blocks().size(), 4u);
}

// Two open appointments of one member on one slot, booked on two computers apart (the second as
// the synchronisation writes it): side by side in the member's column.
TEST_F(BeautyPagesTest, TwoAppointmentsOfOneMemberMadeApartStandSideBySide)
{
    // Booked through the service: braids take 60 minutes, so this one runs from 10:00 to 11:00.
    const QString here = salon().book(session(), { .customerName = QStringLiteral("Fatou"), .staffId = m_a, .start = at(10, 0),
                                                  .lines = { { m_braid } } }).id;
    // Written straight to the table, past the booking service, because it has to overlap the
    // first: 10:30 to 11:30 shares the half hour before 11:00 with it, for the same member.
    BeautyAppointmentsCompanion pulled = BeautyAppointmentsCompanion::insert(
        newId(), session().establishment.id, QStringLiteral("RDV-B-1"), QStringLiteral("Awa"), m_a, at(10, 30), 60, session().user.id);
    pulled.syncStatus = QStringLiteral("synced");
    const QString there = db().beautyAppointments().insertReturning(pulled).id;
    // The control case: 14:00 to 14:30 touches neither of the others, so its box shows the full
    // width of the column.
    const QString alone = salon().book(session(), { .customerName = QStringLiteral("Mariam"), .staffId = m_a, .start = at(14, 0),
                                                   .lines = { { m_cut } } }).id;
    auto* page = showPage(new BeautyAgendaPage(context()));
    // Keyed by appointment id, since the comparisons below need particular boxes whatever order
    // the grid lists them in. The size check that follows also proves the three ids are present,
    // so the lookups by id do not create empty rectangles.
    std::map<QString, QRectF> boxes;
    for (const auto& [id, box] : page->grid()->blocks())
        boxes[id] = box;
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_FALSE(boxes[here].intersects(boxes[there])) << "both in sight";
    // The earlier start takes the left place, and the two share the width equally.
    EXPECT_LT(boxes[here].left(), boxes[there].left());
    EXPECT_DOUBLE_EQ(boxes[here].width(), boxes[there].width());
    // More than twice the width, not exactly twice, because the two narrow boxes also give up some
    // room around them.
    EXPECT_GT(boxes[alone].width(), boxes[here].width() * 2) << "an appointment that meets nobody keeps the column";
}

TEST_F(BeautyPagesTest, AClickOnAFreePlaceBooksItsSlot)
{
    auto* page = showPage(new BeautyAgendaPage(context()));
    QSignalSpy clicks(page->grid(), &AgendaGrid::slotClicked);
    // Armed before the click, because the click opens the booking dialog and the test goes on only
    // once that dialog is closed. Rejecting it leaves nothing booked; the test is about the
    // signal.
    answerNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    // The point lies in the first column, A's, and within the slot that starts at 08:00. The
    // signal carries the start time first and the member's id second, and both are checked below.
    QTest::mouseClick(page->grid()->dayArea(), Qt::LeftButton, {}, QPoint(70, 100));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toDateTime(), at(8, 0));
    EXPECT_EQ(clicks.at(0).at(1).toString(), m_a);
}

TEST_F(BeautyPagesTest, WithoutTheBookingRightTheAgendaOnlyOpensCards)
{
    narrowSessionTo({ QStringLiteral("beauty.view") });
    auto* page = showPage(new BeautyAgendaPage(context()));
    EXPECT_EQ(page->bookButton(), nullptr);
    QSignalSpy clicks(page->grid(), &AgendaGrid::slotClicked);
    // The same point that books a slot in the test above. No dialog answer is armed here, since
    // none may open: the grid must stay silent, not just the button be absent.
    QTest::mouseClick(page->grid()->dayArea(), Qt::LeftButton, {}, QPoint(70, 100));
    EXPECT_EQ(clicks.size(), 0);
}

TEST_F(BeautyPagesTest, AnEmptyTeamShowsTheHint)
{
    // The members are made inactive, not removed: a team without one active member counts as empty
    // for the agenda.
    for (const QString& id : { m_a, m_b, m_c })
        salon().setStaffActive(session(), id, false);
    auto* page = showPage(new BeautyAgendaPage(context()));
    auto* empty = qobject_cast<EmptyState*>(page->stack()->currentWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("Ajoutez d'abord votre équipe dans « Équipe et prestations »."));
    // The day moves by calendar days, months carrying.
    AgendaDay::shift(-9);
    // 10 March minus 9 days is 1 March. The second step goes from 31 January to 1 February, and
    // the 15:00 given to the day plays no part, as only the date is compared.
    EXPECT_EQ(AgendaDay::shown(), QDate(2026, 3, 1));
    AgendaDay::set(QDateTime(QDate(2026, 1, 31), QTime(15, 0)));
    AgendaDay::shift(1);
    EXPECT_EQ(AgendaDay::shown(), QDate(2026, 2, 1));
}

TEST_F(BeautyPagesTest, TheTeamPageRowsAndRights)
{
    salon().setStaffActive(session(), m_c, false);
    auto* page = showPage(new BeautyTeamPage(context()));
    // Staff come first, then services, both by name. Manucure stands before Tresses although the
    // fixture creates it last, so creation order would fail here. Coumba keeps her row although
    // she is inactive.
    EXPECT_EQ(rowTitles(page), QStringList({ QStringLiteral("Aïcha"), QStringLiteral("Binta"), QStringLiteral("Coumba"),
                                             QStringLiteral("Coupe femme"), QStringLiteral("Manucure"), QStringLiteral("Tresses") }));
    QStringList details;
    for (const QLabel* label : page->findChildren<QLabel*>(QStringLiteral("rowDetail")))
        details << label->text();
    // Details run parallel to the titles: 0 is Aïcha with 1 000 basis points, 2 is Coumba, 5 is
    // Tresses with 60 minutes and 1 500 basis points. A missing index yields an empty string from
    // value(), so a short list fails the comparison instead of stopping the test.
    EXPECT_EQ(details.value(0), QStringLiteral("Commission 10 %"));
    EXPECT_EQ(details.value(2), QStringLiteral("Commission 0 % · Inactif"));
    EXPECT_EQ(details.value(5), QStringLiteral("1 h · commission 15 %"));
    ASSERT_NE(page->addStaffButton(), nullptr);
    EXPECT_EQ(page->findChildren<QToolButton*>(QStringLiteral("rowMenu")).size(), 6);

    // One right taken away and what must remain: whether both add buttons exist, how many rows
    // have a menu, and how many entries a service's menu offers.
    struct Case {
        const char* name;
        QSet<QString> rights;
        bool addButtons;
        int menus;
        int serviceMenuEntries;
    };
    // Without the delete right a service menu keeps one entry of its two. Without the update right
    // the menus go altogether, even though the delete right is still held. Without the create
    // right only the add buttons go.
    const std::vector<Case> cases {
        { "no delete", rightsWithout(QStringLiteral("beauty.delete")), true, 6, 1 },
        { "no update", rightsWithout(QStringLiteral("beauty.update")), true, 0, 0 },
        { "no create", rightsWithout(QStringLiteral("beauty.create")), false, 6, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the full set minus one right, so the cases do not add up: the
        // third expects its six menus back after the second had none. The page is built anew after
        // the rights change.
        narrowSessionTo(c.rights);
        auto* narrowed = showPage(new BeautyTeamPage(context()));
        EXPECT_EQ(narrowed->addStaffButton() != nullptr, c.addButtons);
        EXPECT_EQ(narrowed->addServiceButton() != nullptr, c.addButtons);
        const QList<QToolButton*> menus = narrowed->findChildren<QToolButton*>(QStringLiteral("rowMenu"));
        EXPECT_EQ(menus.size(), c.menus);
        if (!menus.isEmpty()) {
            // The last menu belongs to a service row, as services follow the staff. The check is
            // skipped when no menu is expected, because last() needs a non-empty list.
            EXPECT_EQ(menus.last()->findChild<QMenu*>()->actions().size(), c.serviceMenuEntries);
        }
    }
}

TEST_F(BeautyPagesTest, TheEditorsRefuseWhatTheyCannotRead)
{
    auto* page = showPage(new BeautyTeamPage(context()));
    // What is typed into the service editor and the notice it must draw. The name is filled in for
    // each case, so the refusal comes from the numbers.
    struct Case {
        const char* name;
        QString price;
        QString duration;
        QString commission;
        QString tax;
        QString notice;
    };
    // Two kinds of refusal. The first four values cannot be accepted as a price, a whole number of
    // minutes or a rate from 0 to 100 %, and share one notice. 601 reads well as a number but
    // exceeds 10 hours, which is 600 minutes, and gets the notice about duration.
    const std::vector<Case> cases {
        { "no price", QString(), QStringLiteral("30"), QString(), QStringLiteral("0"), QStringLiteral("Prix, durée ou taux invalide.") },
        { "duration not whole", QStringLiteral("1000"), QStringLiteral("30,5"), QString(), QStringLiteral("0"),
          QStringLiteral("Prix, durée ou taux invalide.") },
        { "commission 100,5", QStringLiteral("1000"), QStringLiteral("30"), QStringLiteral("100,5"), QStringLiteral("0"),
          QStringLiteral("Prix, durée ou taux invalide.") },
        { "tax -1", QStringLiteral("1000"), QStringLiteral("30"), QString(), QStringLiteral("-1"),
          QStringLiteral("Prix, durée ou taux invalide.") },
        { "601 minutes", QStringLiteral("1000"), QStringLiteral("601"), QString(), QStringLiteral("0"),
          QStringLiteral("Durée invalide (5 minutes à 10 heures).") },
    };
    const int before = count(QStringLiteral("beauty_services"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefusedPress outcome;
        // The handler runs while editService below has its dialog open, so capturing the locals by
        // reference is sound: they outlive that call.
        answerNextDialog([&](QWidget* dialog) {
            auto* editor = static_cast<ServiceEditorDialog*>(dialog);
            editor->nameField()->setText(QStringLiteral("Soin visage"));
            editor->priceField()->setText(c.price);
            editor->durationField()->setText(c.duration);
            editor->commissionField()->setText(c.commission);
            editor->taxField()->setText(c.tax);
            outcome = pressExpectingRefusal(dialog, [editor] { editor->submit(); });
        });
        // An empty optional opens the editor for a new service, so a refusal shows as an unchanged
        // row count.
        page->editService(std::nullopt);
        // Refused over the editor, which kept what was typed.
        EXPECT_EQ(outcome.refusal, std::optional<QString>(c.notice));
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_EQ(count(QStringLiteral("beauty_services")), before);
    }
    // "12,5" stores 1 250 basis points; an empty own rate stores none.
    answerNextDialog([](QWidget* dialog) {
        // The duration is left alone and the query below looks for 30 minutes, so this also checks
        // the editor's preset. The space in "8 000" is a thousands separator and must not stop the
        // price from being read.
        auto* editor = static_cast<ServiceEditorDialog*>(dialog);
        editor->nameField()->setText(QStringLiteral("Soin visage"));
        editor->priceField()->setText(QStringLiteral("8 000"));
        editor->commissionField()->setText(QStringLiteral("12,5"));
        editor->submit();
    });
    page->editService(std::nullopt);
    // The fixture's cut also lasts 30 minutes but has no rate of its own, so the 1 250 basis
    // points single out the new service. The price is read from the linked product, where it is
    // kept.
    const SalonService created = *db().beautyServices().selectOne(QStringLiteral("duration_minutes = 30 AND commission_bp = 1250"));
    EXPECT_EQ(db().products().findById(created.productId)->salePrice, 8000);

    const int staff = count(QStringLiteral("beauty_staff"));
    // Just above the limit, well above it, negative, not a number, and two values too large for 32
    // bits, which must be refused and not wrap round into the accepted range.
    for (const char* commission : { "101", "150", "-5", "99999999999", "dix", "6151099999751" }) {
        SCOPED_TRACE(commission);
        RefusedPress outcome;
        answerNextDialog([&](QWidget* dialog) {
            auto* editor = static_cast<StaffEditorDialog*>(dialog);
            editor->nameField()->setText(QStringLiteral("Dior"));
            editor->commissionField()->setText(QString::fromUtf8(commission));
            // Submits with Return from the rate field, so the keyboard path is held to the same
            // refusal as a direct submit().
            outcome = pressExpectingRefusal(dialog, [editor] { QTest::keyClick(editor->commissionField(), Qt::Key_Return); });
        });
        page->editStaff(std::nullopt);
        EXPECT_EQ(outcome.refusal, std::optional<QString>(QStringLiteral("Taux de commission invalide (0 à 100 %).")));
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_EQ(count(QStringLiteral("beauty_staff")), staff);
    }
    answerNextDialog([](QWidget* dialog) {
        auto* editor = static_cast<StaffEditorDialog*>(dialog);
        editor->nameField()->setText(QStringLiteral("Dior"));
        // Unlike a service, where an empty rate means no own rate, an empty rate for a member is
        // stored as 0.
        editor->commissionField()->setText(QString());
        editor->chooseColour(0xFF7CB342);
        editor->submit();
    });
    page->editStaff(std::nullopt);
    const BeautyStaffMember dior = *db().beautyStaff().selectOne(QStringLiteral("full_name = 'Dior'"));
    EXPECT_EQ(dior.commissionBp, 0);
    EXPECT_EQ(dior.color, 0xFF7CB342);
}

TEST_F(BeautyPagesTest, TheCommissionPage)
{
    // One appointment, two members: A's cut for 5 000 and B's braids for 15 000, paid in full with
    // 20 000. The page counts services that have been paid for, so the checkout has to come before
    // it is built.
    const BeautyAppointment shared = book(m_a, at(9, 0), { m_cut });
    salon().addService(session(), shared.id, m_braid, m_b);
    salon().checkout(session(), shared.id, { { .paymentMethodId = m_card, .amount = 20000 } });
    auto* page = showPage(new BeautyCommissionsPage(context()));
    EXPECT_EQ(page->scaffold()->subtitleLabel()->text(), QStringLiteral("Prestations encaissées en mars 2026."));
    ASSERT_EQ(page->stack()->currentWidget(), page->table());
    // Two members and the total. Coumba, who did nothing, has no row. Binta leads with 15 000
    // against 5 000, although Aïcha would come first by name.
    ASSERT_EQ(page->table()->rowCount(), 3);
    EXPECT_EQ(page->table()->item(0, 0)->text(), QStringLiteral("Binta"));
    // The braids' own rate of 15 % wins over Binta's personal 5 %.
    EXPECT_EQ(page->table()->item(0, 3)->text(), QStringLiteral("15,0 %"));
    EXPECT_EQ(page->table()->item(1, 0)->text(), QStringLiteral("Aïcha"));
    EXPECT_EQ(page->table()->item(2, 0)->text(), QStringLiteral("Total"));
    EXPECT_EQ(page->table()->item(2, 1)->text(), QStringLiteral("2"));

    // Three months back from March crosses into the previous year. Nothing was paid then, so the
    // stack shows something other than the table.
    page->shift(-3);
    EXPECT_EQ(page->scaffold()->subtitleLabel()->text(), QStringLiteral("Prestations encaissées en décembre 2025."));
    EXPECT_NE(page->stack()->currentWidget(), page->table());
    page->shift(3);

    // Holding another salon right is not enough: the page reports the missing viewing right by its
    // name.
    narrowSessionTo({ QStringLiteral("beauty.create") });
    auto* refused = showPage(new BeautyCommissionsPage(context()));
    EXPECT_EQ(refused->failureLabel()->text(), QStringLiteral("Erreur : Action non autorisée (beauty.view)."));
}

TEST(CommissionRate, AverageRateText)
{
    // Without a base there is no rate to compute, so a dash stands in and nothing is divided by
    // zero.
    EXPECT_EQ(averageRate(0, 0), QStringLiteral("—"));
    // 419 / 4193 is 9.993 % and 2500 / 10001 is 24.998 %. Cutting off after one decimal would give
    // 9,9 and 24,9, so these two cases pin rounding to the nearest tenth.
    EXPECT_EQ(averageRate(419, 4193), QStringLiteral("10,0 %"));
    EXPECT_EQ(averageRate(2500, 10001), QStringLiteral("25,0 %"));
    EXPECT_EQ(averageRate(1, 3), QStringLiteral("33,3 %"));
}

TEST_F(BeautyPagesTest, PageScreenshots)
{
    // Booked once, before the loop, so both languages picture the same data.
    bookADayOfEveryStatus();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the pages are built, so that they are created in that language. The fixture's
        // TearDown puts French back.
        I18n::setCurrent(language);
        m_window->resize(1200, 800);
        saveScreenshot(showPage(new BeautyAgendaPage(context())), QStringLiteral("agenda") + suffix(language));
        saveScreenshot(showPage(new BeautyTeamPage(context())), QStringLiteral("team") + suffix(language));
        saveScreenshot(showPage(new BeautyCommissionsPage(context())), QStringLiteral("commissions") + suffix(language));
    }
}

} // namespace

namespace {

// A salon's day by keyboard: a walk-in booked from « Rendez-vous », then her appointment opened
// from the agenda and paid by card from its card. After every dialog the keyboard is back on
// « Rendez-vous », though the agenda is drawn anew after each change.
TEST_F(BeautyPagesTest, AfterEveryDialogTheKeyboardIsBackOnTheBookingButton)
{
    auto* page = showPage(new BeautyAgendaPage(context()));
    QPushButton* bookButton = page->bookButton();
    ASSERT_NE(bookButton, nullptr);
    answerNextDialog([this](QWidget* opened) {
        auto* dialog = qobject_cast<BookingDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        // The service chips may appear after the dialog itself, so the test waits until all three
        // exist and are visible before choosing one.
        ASSERT_TRUE(waitUntil([&] {
            const std::vector<QPushButton*> chips = dialog->chips();
            return chips.size() == 3u && std::all_of(chips.begin(), chips.end(), [](QPushButton* chip) { return chip->isVisible(); });
        }));
        dialog->nameField()->setFocus();
        QTest::keyClicks(dialog->nameField(), QStringLiteral("Fatou"));
        // Only the name and the service are given; the member and the time are what the dialog
        // proposes by itself.
        dialog->toggle(m_cut);
        ASSERT_EQ(dialog->selectedIds(), QStringList { m_cut });
        ASSERT_TRUE(dialog->bookButton()->isEnabled());
        // Return in the name field confirms the booking. If the dialog stays open, the failure
        // message carries the notice that explains why.
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
        ASSERT_FALSE(dialog->isVisible()) << noticeText().toStdString();
    });
    bookButton->setFocus();
    QTest::keyClick(bookButton, Qt::Key_Space);
    const std::vector<BeautyAppointment> booked = db().beautyAppointments().select();
    ASSERT_EQ(booked.size(), 1u);
    // Asks the window for its focus widget, which does not depend on the window being the active
    // one on the desktop.
    EXPECT_EQ(bookButton->window()->focusWidget(), bookButton);

    const QString cardMethod = m_card;
    answerNextDialog([cardMethod](QWidget* opened) {
        auto* card = qobject_cast<AppointmentDialog*>(opened);
        ASSERT_NE(card, nullptr);
        // Armed from inside the first answer, before the checkout button is pressed, because the
        // payment dialog opens on top of the card while the card is still open.
        answerNextDialog([cardMethod](QWidget* dialog) {
            auto* payment = qobject_cast<PaymentDialog*>(dialog);
            ASSERT_NE(payment, nullptr);
            // Empties whatever amounts the dialog has filled in, so the 5 000 typed next, the
            // price of the cut, is the entire payment.
            for (QLineEdit* field : payment->findChildren<QLineEdit*>())
                field->clear();
            QLineEdit* card = payment->field(cardMethod);
            card->setFocus();
            QTest::keyClicks(card, QStringLiteral("5000"));
            QTest::keyClick(card, Qt::Key_Return);
        });
        QPushButton* checkout = card->button(QStringLiteral("Encaisser"));
        ASSERT_NE(checkout, nullptr);
        checkout->setFocus();
        QTest::keyClick(checkout, Qt::Key_Space);
    });
    // Emits the grid's signal directly, so the test does not depend on where the block is drawn.
    // Both dialogs have closed when it returns, which is why the status can be read on the next
    // line.
    emit page->grid()->appointmentClicked(booked.front().id);
    EXPECT_EQ(db().beautyAppointments().findById(booked.front().id)->status, QStringLiteral("done"));
    EXPECT_EQ(bookButton->window()->focusWidget(), bookButton);
    clearNotices();
}

} // namespace
