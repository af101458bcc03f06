#pragma once

// The closed cash sessions of the signed-in user in the current establishment over the last
// calendar days, newest first, for the cash screen's history.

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

// The user's closed sessions on the establishment's registers whose closing falls in `period`,
// newest closing first; re-run whenever `cash_sessions` changes. Owned by `parent`.
WatchedQuery* watchClosedSessions(AppDatabase& database, const QString& establishmentId, const QString& userId,
                                  const DayRange& period, QObject* parent);
std::vector<CashSession> closedSessionsOf(const WatchedQuery& query);
