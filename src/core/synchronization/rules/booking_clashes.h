#pragma once

// Two bookings of one place made on two computers apart: a dining table for one slot, a hotel
// room for one night, a salon staff member for one slot. Each computer refused the second
// booking it was asked to make (the schema's slot rules check this computer's writes), but
// apart neither knew of the other's. Neither booking is dropped: a guest was promised each. The
// pulled booking is written beside the one held here, both stay in the lists, and the person
// is told, on every computer that holds both, which two bookings meet and that one must be moved
// (the later made is named as the one to move).
//
// The notice is the take-backs' kind (take_back_rows.h): an open conflict whose two sides are
// the row as it stands here, with the sentence and nothing to choose. Its id is derived from the
// two bookings, so whichever of them a computer received second, in whatever order the
// computers synchronised, it writes the same notice once, naming the same booking; a computer
// that received both writes it too. Once the two no longer meet (one moved, cancelled or closed,
// here or on another computer), the notice closes itself at the end of the next pull on every
// computer; if a later pulled change makes them meet again, it opens again.
//
// A pair meets when both are live and open on one place and their times overlap, with the
// schema's own test (half-open spans, minutes rounded as the slot rules round them). A seated
// restaurant party keeps its slot against a booking as the slot rule says, but two seated
// parties are no clash (seating is never refused).

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QString>

class BookingClashes final : public SyncRule
{
public:
    BookingClashes(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "booking_clashes"; }
    bool concerns(const Table& table) const override;
    // A pulled booking written, or moved in place, time or status: the bookings it now meets.
    void afterWrite(PulledPage&, PulledRow& row) override;
    // The notices of pairs that no longer meet are closed.
    void finishPull(const QDateTime& now) override;

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
