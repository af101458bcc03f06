#pragma once

// The closed cash sessions of the signed-in user in the current establishment over the last
// calendar days, newest first, for the cash screen's history: those of every computer of the
// shop, each with the computer whose drawer it counted.

#include "core/database/generated/finance_tables.h"

#include <QDate>
#include <QDateTime>

#include <vector>

class AppDatabase;
class QObject;
class WatchedQuery;

// A half-open period [from, until) of whole local calendar days.
struct DayRange {
    QDateTime from;
    QDateTime until;
};

// The `days` calendar days ending with `today`: from the start of the first one to the start of
// the day after `today`. Built on calendar dates, so a day that is 23 or 25 hours long (a clock
// change) still counts whole. `days` is at least 1.
DayRange lastDays(const QDate& today, int days);

// One closed session and the computer it belongs to (the one that opened it).
struct ClosedSession {
    CashSession session;
    bool here = false;   // opened on this computer (`deviceId`)
    QString computer;    // that computer's name; empty when not known here (an earlier build's session)
};

// The user's closed sessions on the establishment's registers whose closing falls in `period`,
// whichever computer opened them, newest closing first; `deviceId` is this computer's. Re-run
// whenever `cash_sessions` changes. Owned by `parent`.
WatchedQuery* watchClosedSessions(AppDatabase& database, const QString& establishmentId, const QString& userId,
                                  const QString& deviceId, const DayRange& period, QObject* parent);
std::vector<ClosedSession> closedSessionsOf(const WatchedQuery& query);
