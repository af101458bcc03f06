// Salon appointments: the overlap rule, booking, the status machine, moves, added and removed
// lines, and the day list, over the real encrypted database.

#include "beauty_test.h"

#include "core/database/watched_query.h"
#include "core/security/app_session.h"

namespace {

// Drives the salon service against the database and compares what the calls return with the rows
// they leave. Expected refusals run inside businessRefusalOf, which gives back the sentence meant
// for the user, or an empty string when the call went through; isStateError covers the failures
// that carry no such sentence. A snapshot taken before a refused call and compared after it shows
// that nothing was written, so it has to be taken once the set-up is complete. Times come from at,
// which means 10 March 2026 unless another day is passed. The two sentences below are shared by
// several tests.
const QString overlap = QStringLiteral("Cet employé a déjà un rendez-vous sur ce créneau.");
const QString closed = QStringLiteral("Ce rendez-vous est clôturé.");

class AppointmentsTest : public BeautyTest
{
protected:
    // Filters on the action and on the entity, so audit rows of other appointments in the same
    // database do not count. count(*) yields a row even when nothing matches, so an absent entry
    // reads as 0.
    int auditRows(const QString& action, const QString& entityId)
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM audit_logs WHERE action = ? AND entity_id = ?"),
                         { action, entityId })
            .toInt();
    }
};

// Every case runs against the same two appointments of A. An accepted booking is cancelled at
// once, so that it does not weigh on the next case: left open, the one at 10:30 would also block
// the 10:29 case and hide which neighbour caused the refusal.
TEST_F(AppointmentsTest, OverlapRuleOfOneStaffMember)
{
    // Fifteen minutes are short enough to land on either side of the 10:00 boundary: 9:45 ends at
    // 10:00 exactly, 9:46 ends at 10:01.
    const QString brows = addService(QStringLiteral("Sourcils"), 1500, 15, std::nullopt, 0);
    // A holds 10:00–10:30; each closed status below holds 14:00–14:30 without blocking.
    book(m_a, at(10, 0), { m_cut });
    const BeautyAppointment cancelled = book(m_a, at(14, 0), { m_cut });
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Empêchement"));

    struct Case {
        const char* name;
        QString staff;
        QDateTime start;
        QString service;
        QString refusal;
    };
    // A slot includes its start and excludes its end. 10:30 is therefore free after 10:00–10:30,
    // while 10:29 shares one minute with it. The hour-long braid from 9:30 to 10:30 contains the
    // other slot whole, a collision that a test of the new start time alone would miss. An empty
    // refusal marks a case that must be accepted.
    const std::vector<Case> cases {
        { "starts when the other ends", m_a, at(10, 30), m_cut, {} },
        { "one minute inside the end", m_a, at(10, 29), m_cut, overlap },
        { "ends when the other starts", m_a, at(9, 45), brows, {} },
        { "ends one minute inside", m_a, at(9, 46), brows, overlap },
        { "same start", m_a, at(10, 0), brows, overlap },
        { "wraps the other", m_a, at(9, 30), m_braid, overlap },
        { "another staff member at the same time", m_b, at(10, 0), m_cut, {} },
        { "over a cancelled appointment", m_a, at(14, 0), m_cut, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because an accepted one leaves its cancelled appointment in
        // the database and a single snapshot from before the loop would no longer match.
        const DatabaseSnapshot before = snapshot();
        std::optional<BeautyAppointment> booked;
        EXPECT_EQ(businessRefusalOf([&] { booked = book(c.staff, c.start, { c.service }); }), c.refusal);
        if (c.refusal.isEmpty()) {
            // Has to be fatal: the next line dereferences the optional.
            ASSERT_TRUE(booked);
            m_service->cancel(m_session, booked->id, QStringLiteral("Essai"));
        } else {
            // The refused booking drew no number and left nothing behind.
            EXPECT_EQ(snapshot(), before);
        }
    }
}

// Takes a slot again after a checkout and after a no-show, the two ways of closing that the
// overlap cases do not try. The empty string expected from each second booking means that it was
// accepted.
TEST_F(AppointmentsTest, ClosedAppointmentsNeverBlock)
{
    const BeautyAppointment done = book(m_a, at(9, 0), { m_cut });
    m_service->checkout(m_session, done.id, { card(5000) });
    const BeautyAppointment absent = book(m_a, at(11, 0), { m_cut });
    m_service->cancel(m_session, absent.id, QString(), true);

    EXPECT_EQ(businessRefusalOf([&] { book(m_a, at(9, 0), { m_cut }); }), QString());
    EXPECT_EQ(businessRefusalOf([&] { book(m_a, at(11, 0), { m_cut }); }), QString());
}

// The overlap rule also holds for changes to an existing appointment. The first two touch at 10:30
// with no gap, so any added minute collides: the braid would stretch the first from 10:30 to
// 11:30.
TEST_F(AppointmentsTest, LengtheningOrMovingOntoATakenSlotIsRefused)
{
    const BeautyAppointment first = book(m_a, at(10, 0), { m_cut });
    const BeautyAppointment next = book(m_a, at(10, 30), { m_cut });
    const BeautyAppointment later = book(m_a, at(12, 0), { m_cut });
    const DatabaseSnapshot before = snapshot();

    // Performed by B, the added line still lengthens A's appointment into A's next one.
    EXPECT_EQ(businessRefusalOf([&] { m_service->addService(m_session, first.id, m_braid, m_b); }), overlap);
    // Half an hour from 10:15 ends at 10:45 and runs into both the 10:00 and the 10:30
    // appointments of A.
    EXPECT_EQ(businessRefusalOf([&] { m_service->reschedule(m_session, later.id, m_a, at(10, 15)); }), overlap);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(liveItems(first.id).size(), 1u);

    // The same move onto another member's free column goes through.
    m_service->reschedule(m_session, later.id, m_b, at(10, 15));
    EXPECT_EQ(appointment(later.id).staffId, m_b);
    EXPECT_EQ(appointment(next.id).staffId, m_a);
}

// The draft has a padded name, a blank phone, blank notes and the same service twice. The name is
// stored trimmed, the blanks become null, and the repeated cut stays as two lines in the order of
// the draft.
TEST_F(AppointmentsTest, BookingWritesTheAppointmentItsLinesAndTheAudit)
{
    AppointmentDraft draft { .customerName = QStringLiteral("  Fatou Ndiaye "), .phone = QStringLiteral("   "),
                             .staffId = m_a, .start = at(10, 0), .lines = { { m_cut }, { m_manicure }, { m_cut } },
                             .notes = QStringLiteral("  ") };
    const BeautyAppointment booked = m_service->book(m_session, draft);

    // The number ends in 1 because this is the first booking made here; booking anything earlier
    // in the test would shift it.
    EXPECT_EQ(booked.reference, QStringLiteral("RDV-2026-P01-000001"));
    EXPECT_EQ(booked.status, QStringLiteral("booked"));
    EXPECT_EQ(booked.customerName, QStringLiteral("Fatou Ndiaye"));
    EXPECT_EQ(booked.phone, std::nullopt);
    EXPECT_EQ(booked.notes, std::nullopt);
    // The length is the sum of the lines, repeated services included: 105 minutes, which would end
    // this appointment at 11:45.
    EXPECT_EQ(booked.durationMinutes, 30 + 45 + 30);
    EXPECT_EQ(booked.startAt, at(10, 0));
    EXPECT_EQ(booked.userId, m_session.user.id);

    const std::vector<BeautyAppointmentItem> items = liveItems(booked.id);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].description, QStringLiteral("Coupe femme"));
    EXPECT_EQ(items[0].unitPrice, 5000);
    // The service's own rate wins over the member's; without one, the member's applies.
    EXPECT_EQ(items[0].commissionBp, 1000);
    EXPECT_EQ(items[1].description, QStringLiteral("Manucure"));
    EXPECT_EQ(items[1].commissionBp, 2500);
    EXPECT_EQ(items[2].serviceId, m_cut);
    // The draft names one staff member and each line takes that member over. No line points to a
    // sale item while the appointment is only booked.
    for (const BeautyAppointmentItem& item : items) {
        EXPECT_EQ(item.staffId, m_a);
        EXPECT_EQ(item.saleItemId, std::nullopt);
    }
    EXPECT_EQ(auditRows(QStringLiteral("appointment_booked"), booked.id), 1);
}

// Sets the stored customer against the typed fields. The record's name replaces a typed one, but
// its phone is only a fallback: " 770000002 " typed beside a chosen customer is stored, trimmed,
// in place of the number on record.
TEST_F(AppointmentsTest, AChosenCustomersNameAlwaysWinsItsPhoneOnlyWhenNoneWasTyped)
{
    struct Case {
        const char* name;
        bool chosen;
        QString typedName;
        QString typedPhone;
        QString storedName;
        std::optional<QString> storedPhone;
    };
    const std::vector<Case> cases {
        { "chosen, nothing typed", true, {}, {}, QStringLiteral("Mariam Sow"), QStringLiteral("+221 77 000 00 01") },
        { "chosen, another name typed", true, QStringLiteral("Awa"), {}, QStringLiteral("Mariam Sow"),
          QStringLiteral("+221 77 000 00 01") },
        { "chosen, a phone typed", true, {}, QStringLiteral(" 770000002 "), QStringLiteral("Mariam Sow"),
          QStringLiteral("770000002") },
        { "walk-in", false, QStringLiteral("Awa"), QStringLiteral("770000003"), QStringLiteral("Awa"),
          QStringLiteral("770000003") },
    };
    // Each case gets an hour of its own, from 8:00 to 11:00. They are all half-hour bookings of A
    // that stay open, so a shared hour would end in an overlap refusal.
    int hour = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppointmentDraft draft { .customerName = c.typedName, .phone = c.typedPhone, .staffId = m_a,
                                 .start = at(hour++, 0), .lines = { { m_cut } } };
        if (c.chosen)
            draft.customerId = m_customer;
        const BeautyAppointment booked = m_service->book(m_session, draft);
        EXPECT_EQ(booked.customerName, c.storedName);
        EXPECT_EQ(booked.phone, c.storedPhone);
        EXPECT_EQ(booked.customerId, c.chosen ? std::optional<QString>(m_customer) : std::nullopt);
    }
}

// One snapshot serves the whole loop because no case may succeed. It is taken after the staff, the
// services and the second shop exist, since creating them writes rows too.
TEST_F(AppointmentsTest, BookingRefusalsWriteNothing)
{
    const QString inactive = addStaff(QStringLiteral("Inès"), 0);
    m_service->setStaffActive(m_session, inactive, false);
    const QString removed = addService(QStringLiteral("Brushing"), 2000, 30, std::nullopt, 0);
    m_service->removeService(m_session, removed);
    // A second shop in the same database. Its member, service and customer really exist, so
    // refusing them has to come from the shop they belong to and not from a missing row.
    const AppSession elsewhere = seedSession(*m_database, QStringLiteral("Autre"), allRights());
    const QString foreignStaff =
        m_service->saveStaff(elsewhere, { .fullName = QStringLiteral("Yacine"), .commissionBp = 0 }).id;
    const QString foreignService =
        m_service->createService(elsewhere, { .name = QStringLiteral("Coupe"), .price = 1, .durationMinutes = 30 })
            .service.id;
    const DatabaseSnapshot before = snapshot();

    struct Case {
        const char* name;
        AppSession session;
        QString staff;
        QString customerName;
        QStringList services;
        QString message;
    };
    const QString fatou = QStringLiteral("Fatou");
    // Inactive, unknown and foreign staff share one sentence, and removed, unknown and foreign
    // services another. The removed service sits beside a valid one: a single bad line refuses the
    // whole draft.
    const std::vector<Case> cases {
        { "no right", without(QStringLiteral("beauty.create")), m_a, fatou, { m_cut },
          QStringLiteral("Action non autorisée (beauty.create).") },
        { "no line", m_session, m_a, fatou, {}, QStringLiteral("Choisissez au moins une prestation.") },
        { "inactive staff", m_session, inactive, fatou, { m_cut }, QStringLiteral("Employé indisponible.") },
        { "unknown staff", m_session, newId(), fatou, { m_cut }, QStringLiteral("Employé indisponible.") },
        { "staff of another shop", m_session, foreignStaff, fatou, { m_cut }, QStringLiteral("Employé indisponible.") },
        { "blank name", m_session, m_a, QStringLiteral("   "), { m_cut }, QStringLiteral("Indiquez le nom du client.") },
        { "removed service", m_session, m_a, fatou, { m_cut, removed }, QStringLiteral("Prestation indisponible.") },
        { "unknown service", m_session, m_a, fatou, { newId() }, QStringLiteral("Prestation indisponible.") },
        { "service of another shop", m_session, m_a, fatou, { foreignService },
          QStringLiteral("Prestation indisponible.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppointmentDraft draft { .customerName = c.customerName, .staffId = c.staff, .start = at(10, 0) };
        for (const QString& id : c.services)
            draft.lines.push_back({ id });
        EXPECT_EQ(businessRefusalOf([&] { m_service->book(c.session, draft); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // A customer of another shop is not read, as a missing one.
    AppointmentDraft draft { .customerName = fatou, .staffId = m_a, .start = at(10, 0), .lines = { { m_cut } } };
    draft.customerId = m_database->customers()
                           .insertReturning(CustomersCompanion::insert(newId(), elsewhere.establishment.id,
                                                                       QStringLiteral("Client d'ailleurs")))
                           .id;
    // The foreign customer was inserted after the first snapshot, so a new one is needed. Unlike a
    // bad member or service, a bad customer raises a state error and not a sentence for the user.
    const DatabaseSnapshot withForeignCustomer = snapshot();
    EXPECT_TRUE(isStateError([&] { m_service->book(m_session, draft); }));
    EXPECT_EQ(snapshot(), withForeignCustomer);
}

// Takes one appointment from booked through in_service to cancelled and a second from booked to
// no_show, then tries each change on the closed one. The order counts: the repeated arrival and
// the cancellation without a reason are tried on a client already in service.
TEST_F(AppointmentsTest, StatusMachineAndItsRefusals)
{
    const BeautyAppointment booked = book(m_a, at(10, 0), { m_cut });
    EXPECT_EQ(businessRefusalOf([&] { m_service->arrive(without(QStringLiteral("beauty.create")), booked.id); }),
              QStringLiteral("Action non autorisée (beauty.create)."));
    m_service->arrive(m_session, booked.id);
    EXPECT_EQ(appointment(booked.id).status, QStringLiteral("in_service"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->arrive(m_session, booked.id); }),
              QStringLiteral("Ce client est déjà installé."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(m_session, booked.id, QStringLiteral("  ")); }),
              QStringLiteral("Le motif est obligatoire."));

    // An in-service appointment may still be cancelled; the reason is stored trimmed.
    m_service->cancel(m_session, booked.id, QStringLiteral("  Malade "));
    EXPECT_EQ(appointment(booked.id).status, QStringLiteral("cancelled"));
    EXPECT_EQ(appointment(booked.id).cancelReason, QStringLiteral("Malade"));
    EXPECT_EQ(auditRows(QStringLiteral("appointment_cancelled"), booked.id), 1);

    // Two lines, so that the removeItem tried further down cannot be refused for taking the last
    // one; only the closed status is left as a cause.
    const BeautyAppointment absent = book(m_a, at(11, 0), { m_cut, m_braid });
    // The last argument records a no-show. It accepts an empty reason and stores "Absent", whereas
    // a plain cancellation insists on a reason.
    m_service->cancel(m_session, absent.id, QString(), true);
    EXPECT_EQ(appointment(absent.id).status, QStringLiteral("no_show"));
    EXPECT_EQ(appointment(absent.id).cancelReason, QStringLiteral("Absent"));
    EXPECT_EQ(auditRows(QStringLiteral("appointment_no_show"), absent.id), 1);

    // Every change of a closed appointment is refused and writes nothing.
    const QString line = liveItems(absent.id).front().id;
    const DatabaseSnapshot before = snapshot();
    // Nothing but the status stands in the way of these changes: A is free at 15:00, the
    // cancellation has a reason and 8000 is the full price, 5000 for the cut plus 3000 for the
    // braid.
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "arrive", [&] { m_service->arrive(m_session, absent.id); } },
        { "reschedule", [&] { m_service->reschedule(m_session, absent.id, m_a, at(15, 0)); } },
        { "addService", [&] { m_service->addService(m_session, absent.id, m_cut, m_a); } },
        { "removeItem", [&] { m_service->removeItem(m_session, line); } },
        { "cancel", [&] { m_service->cancel(m_session, absent.id, QStringLiteral("Encore")); } },
        { "checkout", [&] { m_service->checkout(m_session, absent.id, { card(8000) }); } },
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(businessRefusalOf(change), closed);
        EXPECT_EQ(snapshot(), before);
    }
}

// The other shop's session holds all rights, so the outcome cannot come from a missing right. Its
// calls on the first shop's ids end in a state error and leave the rows as they were.
TEST_F(AppointmentsTest, AppointmentsOfAnotherShopAreUnknown)
{
    const AppSession elsewhere = seedSession(*m_database, QStringLiteral("Autre"), allRights());
    const BeautyAppointment booked = book(m_a, at(10, 0), { m_cut, m_braid });
    const QString line = liveItems(booked.id).front().id;
    const DatabaseSnapshot before = snapshot();
    // saveStaff carries the id of A, which makes it an edit; without an id the same call creates a
    // member, as the booking refusals test does for the other shop.
    const std::vector<std::pair<const char*, std::function<void()>>> actions {
        { "arrive", [&] { m_service->arrive(elsewhere, booked.id); } },
        { "cancel", [&] { m_service->cancel(elsewhere, booked.id, QStringLiteral("Motif")); } },
        { "removeItem", [&] { m_service->removeItem(elsewhere, line); } },
        { "checkout", [&] { m_service->checkout(elsewhere, booked.id, {}); } },
        { "updateService", [&] { m_service->updateService(elsewhere, m_cut, { .name = QStringLiteral("X"), .price = 1, .durationMinutes = 30 }); } },
        { "removeService", [&] { m_service->removeService(elsewhere, m_cut); } },
        { "saveStaff", [&] { m_service->saveStaff(elsewhere, { .id = m_a, .fullName = QStringLiteral("X") }); } },
        { "setStaffActive", [&] { m_service->setStaffActive(elsewhere, m_a, false); } },
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isStateError(action));
        EXPECT_EQ(snapshot(), before);
    }
}

// An arrival moves neither the time nor the staff member, yet the overlap rule is applied again
// when the status changes. The user gets the usual sentence and the appointment stays booked.
TEST_F(AppointmentsTest, ArrivalCollidingWithPulledRowsShowsTheSentence)
{
    // Two open overlapping appointments of A, as rows received from another computer may leave
    // them: the second is written while the first is set aside, then the first comes back.
    const BeautyAppointment first = book(m_a, at(10, 0), { m_cut });
    // A row with deleted_at set stops blocking its slot, which lets the next booking take the same
    // half hour of A. Writing the column directly goes around the service.
    m_database->customStatement(QStringLiteral("UPDATE beauty_appointments SET deleted_at = '2026-03-10T08:00:00.000Z' "
                                               "WHERE id = ?"), { first.id });
    book(m_a, at(10, 0), { m_cut });
    // This update goes through although the slot is taken by now, so A has two open appointments
    // at 10:00, a state that booking would have refused.
    m_database->customStatement(QStringLiteral("UPDATE beauty_appointments SET deleted_at = NULL WHERE id = ?"), { first.id });

    EXPECT_EQ(businessRefusalOf([&] { m_service->arrive(m_session, first.id); }), overlap);
    EXPECT_EQ(appointment(first.id).status, QStringLiteral("booked"));
}

// A move hands over the lines of the former staff member only. The braid is B's work and stays
// with B, while both lines of A pass to C.
TEST_F(AppointmentsTest, MovingFromAToCTakesOnlyAsLines)
{
    const BeautyAppointment booked = book(m_a, at(10, 0), { m_cut });
    // B does the braid, but its 60 minutes still lengthen the appointment held by A: 30 + 60 + 45
    // = 135.
    m_service->addService(m_session, booked.id, m_braid, m_b);
    m_service->addService(m_session, booked.id, m_manicure, m_a);
    EXPECT_EQ(appointment(booked.id).durationMinutes, 30 + 60 + 45);

    m_service->reschedule(m_session, booked.id, m_c, at(15, 0));
    const BeautyAppointment moved = appointment(booked.id);
    EXPECT_EQ(moved.staffId, m_c);
    EXPECT_EQ(moved.startAt, at(15, 0));
    EXPECT_EQ(moved.durationMinutes, 135);
    const std::vector<BeautyAppointmentItem> items = liveItems(booked.id);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].staffId, m_c);
    EXPECT_EQ(items[1].staffId, m_b);
    EXPECT_EQ(items[2].staffId, m_c);
    // The rates fixed when each line was made stay.
    EXPECT_EQ(items[0].commissionBp, 1000);
    EXPECT_EQ(items[1].commissionBp, 0);
    EXPECT_EQ(auditRows(QStringLiteral("appointment_moved"), booked.id), 1);
}

// The braid leaves a 90-minute booking, which falls back to 30. The remaining line cannot go,
// because an appointment keeps at least one; the sentence sends the user to cancellation.
TEST_F(AppointmentsTest, RemovingALineShortensAndTheLastOneStays)
{
    const BeautyAppointment booked = book(m_a, at(10, 0), { m_cut, m_braid });
    const std::vector<BeautyAppointmentItem> items = liveItems(booked.id);
    m_service->removeItem(m_session, items[1].id);
    EXPECT_EQ(appointment(booked.id).durationMinutes, 30);
    EXPECT_EQ(liveItems(booked.id).size(), 1u);

    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->removeItem(m_session, items[0].id); }),
              QStringLiteral("Un rendez-vous compte au moins une prestation : annulez-le plutôt."));
    // This line is also the last one, yet the missing right is what gets reported: rights are
    // checked before the number of lines.
    EXPECT_EQ(businessRefusalOf([&] { m_service->removeItem(without(QStringLiteral("beauty.update")), items[0].id); }),
              QStringLiteral("Action non autorisée (beauty.update)."));
    EXPECT_EQ(snapshot(), before);
}

// Surrounds 10 March with neighbours half an hour before and right after it. The start decides
// which day an appointment belongs to: 23:59 is listed although its cut runs to 0:29 the next day.
TEST_F(AppointmentsTest, TheDayListHoldsEveryStatusFromMidnightToMidnight)
{
    book(m_a, at(23, 30, 9), { m_cut });
    const BeautyAppointment early = book(m_a, at(0, 0), { m_cut, m_braid });
    const BeautyAppointment late = book(m_b, at(23, 59), { m_cut });
    const BeautyAppointment cancelled = book(m_c, at(12, 0), { m_cut });
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Motif"));
    book(m_a, at(0, 0, 11), { m_cut });

    std::unique_ptr<WatchedQuery> query(m_service->watchDay(m_shop, QDate(2026, 3, 10), nullptr));
    std::vector<AppointmentView> day = m_service->dayViewsOf(*query);
    // The views come sorted by start time, not by booking order: the one cancelled at 12:00 was
    // booked last but stands in the middle. The assertion is fatal because the lines below index
    // into the list.
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].appointment.id, early.id);
    EXPECT_EQ(day[0].staff.id, m_a);
    EXPECT_EQ(day[0].items.size(), 2u);
    // The total adds the two lines, 5000 + 3000, and the end adds their 90 minutes to midnight,
    // giving 1:30.
    EXPECT_EQ(day[0].total(), 8000);
    EXPECT_EQ(day[0].endAt(), at(1, 30));
    EXPECT_EQ(day[1].appointment.id, cancelled.id);
    EXPECT_EQ(day[1].appointment.status, QStringLiteral("cancelled"));
    EXPECT_EQ(day[2].appointment.id, late.id);
    EXPECT_EQ(day[2].staff.fullName, QStringLiteral("Binta"));

    // A removed line leaves the view; the appointment's own update makes the list run again.
    m_service->removeItem(m_session, day[0].items[1].id);
    // The views are built from the rows the query holds, so it is run again before they are read
    // after the removal.
    query->refresh();
    day = m_service->dayViewsOf(*query);
    EXPECT_EQ(day[0].items.size(), 1u);
    // Compares whole views: the detail of one appointment has to match its entry in the day list,
    // remaining line included.
    EXPECT_EQ(m_service->detail(early.id), day[0]);
}

} // namespace
