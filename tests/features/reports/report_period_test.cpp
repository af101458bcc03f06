// Report periods: each kind's first day, exclusive end, length and previous period, on months of 28
// to 31 days, leap years, weeks seen from every end, and custom ranges.

#include "features/reports/domain/report_period.h"

#include <QSet>
#include <QTime>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// Builds a local-time moment, noon unless an hour is given. Cases that probe an edge pass the
// hour, such as 0 for the first moment of a day or 23 for one near its end.
QDateTime at(int y, int m, int d, int hour = 12)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

// One row of the table below. Rows are filled by position, so a new field or a changed order means
// editing all of them. The period is computed while the table is built, before any expectation
// runs.
struct PeriodCase {
    const char* name;
    ReportPeriod period;
    QDate first;
    QDate end; // exclusive
    qint64 days;
    // No end is stored for the previous period, because the loop checks it against this period's
    // first day.
    QDate previousFirst;
    // Kept apart from days because calendar neighbours differ in length: April 2024 has 30 days,
    // the March before it 31.
    qint64 previousDays;
    // Expected text shows the inclusive last day, not the exclusive end. A single day takes the
    // "Journée du" form whatever its kind; longer periods take "Du ... au ...".
    QString label;
};

TEST(ReportPeriodTest, KindsAroundADay)
{
    // Custom ranges are given with both ends included: 25 February to 5 March 2024 is 5 + 5 = 10
    // days, so the end is 6 March and the previous range starts ten days earlier, on 15 February.
    // A range given backwards isn't swapped; it shrinks to its first argument, so 5 March to 1
    // February gives 5 March alone. Weeks run Monday to Sunday, so Sunday 10 March still belongs
    // to the week of 4 March.
    const std::vector<PeriodCase> cases = {
        { "today", ReportPeriod::of(PeriodKind::today, at(2024, 3, 5)), QDate(2024, 3, 5), QDate(2024, 3, 6), 1,
            QDate(2024, 3, 4), 1, QStringLiteral("Journée du 05/03/2024") },
        { "today at the last minute", ReportPeriod::of(PeriodKind::today, QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))),
            QDate(2024, 3, 5), QDate(2024, 3, 6), 1, QDate(2024, 3, 4), 1, QStringLiteral("Journée du 05/03/2024") },
        { "today on 1 January", ReportPeriod::of(PeriodKind::today, at(2025, 1, 1, 0)), QDate(2025, 1, 1),
            QDate(2025, 1, 2), 1, QDate(2024, 12, 31), 1, QStringLiteral("Journée du 01/01/2025") },
        { "yesterday on 1 March of a leap year", ReportPeriod::of(PeriodKind::yesterday, at(2024, 3, 1)),
            QDate(2024, 2, 29), QDate(2024, 3, 1), 1, QDate(2024, 2, 28), 1, QStringLiteral("Journée du 29/02/2024") },
        { "yesterday on 1 January", ReportPeriod::of(PeriodKind::yesterday, at(2024, 1, 1)), QDate(2023, 12, 31),
            QDate(2024, 1, 1), 1, QDate(2023, 12, 30), 1, QStringLiteral("Journée du 31/12/2023") },
        { "week on a Wednesday", ReportPeriod::of(PeriodKind::week, at(2024, 3, 6)), QDate(2024, 3, 4),
            QDate(2024, 3, 11), 7, QDate(2024, 2, 26), 7, QStringLiteral("Du 04/03/2024 au 10/03/2024") },
        { "week on a Monday", ReportPeriod::of(PeriodKind::week, at(2024, 3, 4, 0)), QDate(2024, 3, 4),
            QDate(2024, 3, 11), 7, QDate(2024, 2, 26), 7, QStringLiteral("Du 04/03/2024 au 10/03/2024") },
        { "week on a Sunday", ReportPeriod::of(PeriodKind::week, at(2024, 3, 10, 23)), QDate(2024, 3, 4),
            QDate(2024, 3, 11), 7, QDate(2024, 2, 26), 7, QStringLiteral("Du 04/03/2024 au 10/03/2024") },
        { "week across the new year", ReportPeriod::of(PeriodKind::week, at(2025, 1, 1)), QDate(2024, 12, 30),
            QDate(2025, 1, 6), 7, QDate(2024, 12, 23), 7, QStringLiteral("Du 30/12/2024 au 05/01/2025") },
        { "month of 31 days", ReportPeriod::of(PeriodKind::month, at(2024, 1, 31)), QDate(2024, 1, 1),
            QDate(2024, 2, 1), 31, QDate(2023, 12, 1), 31, QStringLiteral("Du 01/01/2024 au 31/01/2024") },
        { "month of 30 days", ReportPeriod::of(PeriodKind::month, at(2024, 4, 15)), QDate(2024, 4, 1),
            QDate(2024, 5, 1), 30, QDate(2024, 3, 1), 31, QStringLiteral("Du 01/04/2024 au 30/04/2024") },
        { "February of a leap year", ReportPeriod::of(PeriodKind::month, at(2024, 2, 29)), QDate(2024, 2, 1),
            QDate(2024, 3, 1), 29, QDate(2024, 1, 1), 31, QStringLiteral("Du 01/02/2024 au 29/02/2024") },
        { "February of a common year", ReportPeriod::of(PeriodKind::month, at(2023, 2, 10)), QDate(2023, 2, 1),
            QDate(2023, 3, 1), 28, QDate(2023, 1, 1), 31, QStringLiteral("Du 01/02/2023 au 28/02/2023") },
        { "March, previous is a leap February", ReportPeriod::of(PeriodKind::month, at(2024, 3, 31)),
            QDate(2024, 3, 1), QDate(2024, 4, 1), 31, QDate(2024, 2, 1), 29, QStringLiteral("Du 01/03/2024 au 31/03/2024") },
        { "March, previous is a common February", ReportPeriod::of(PeriodKind::month, at(2023, 3, 1)),
            QDate(2023, 3, 1), QDate(2023, 4, 1), 31, QDate(2023, 2, 1), 28, QStringLiteral("Du 01/03/2023 au 31/03/2023") },
        { "December", ReportPeriod::of(PeriodKind::month, at(2024, 12, 25)), QDate(2024, 12, 1), QDate(2025, 1, 1), 31,
            QDate(2024, 11, 1), 30, QStringLiteral("Du 01/12/2024 au 31/12/2024") },
        { "last month in January", ReportPeriod::of(PeriodKind::lastMonth, at(2024, 1, 15)), QDate(2023, 12, 1),
            QDate(2024, 1, 1), 31, QDate(2023, 11, 1), 30, QStringLiteral("Du 01/12/2023 au 31/12/2023") },
        { "last month in March of a leap year", ReportPeriod::of(PeriodKind::lastMonth, at(2024, 3, 31)),
            QDate(2024, 2, 1), QDate(2024, 3, 1), 29, QDate(2024, 1, 1), 31, QStringLiteral("Du 01/02/2024 au 29/02/2024") },
        { "leap year", ReportPeriod::of(PeriodKind::year, at(2024, 6, 30)), QDate(2024, 1, 1), QDate(2025, 1, 1), 366,
            QDate(2023, 1, 1), 365, QStringLiteral("Du 01/01/2024 au 31/12/2024") },
        { "year after a leap year", ReportPeriod::of(PeriodKind::year, at(2025, 12, 31)), QDate(2025, 1, 1),
            QDate(2026, 1, 1), 365, QDate(2024, 1, 1), 366, QStringLiteral("Du 01/01/2025 au 31/12/2025") },
        { "custom kind from a preset is that day", ReportPeriod::of(PeriodKind::custom, at(2024, 3, 5)),
            QDate(2024, 3, 5), QDate(2024, 3, 6), 1, QDate(2024, 3, 4), 1, QStringLiteral("Journée du 05/03/2024") },
        { "custom range of ten days", ReportPeriod::custom(QDate(2024, 2, 25), QDate(2024, 3, 5)), QDate(2024, 2, 25),
            QDate(2024, 3, 6), 10, QDate(2024, 2, 15), 10, QStringLiteral("Du 25/02/2024 au 05/03/2024") },
        { "custom range of one day", ReportPeriod::custom(QDate(2024, 3, 5), QDate(2024, 3, 5)), QDate(2024, 3, 5),
            QDate(2024, 3, 6), 1, QDate(2024, 3, 4), 1, QStringLiteral("Journée du 05/03/2024") },
        { "custom range given backwards", ReportPeriod::custom(QDate(2024, 3, 5), QDate(2024, 2, 1)), QDate(2024, 3, 5),
            QDate(2024, 3, 6), 1, QDate(2024, 3, 4), 1, QStringLiteral("Journée du 05/03/2024") },
        { "custom range over a year end", ReportPeriod::custom(QDate(2023, 12, 30), QDate(2024, 1, 2)),
            QDate(2023, 12, 30), QDate(2024, 1, 3), 4, QDate(2023, 12, 26), 4, QStringLiteral("Du 30/12/2023 au 02/01/2024") },
    };
    for (const PeriodCase& c : cases) {
        // The checks below don't stop at a failure, and many rows share them, so the trace adds
        // the row's name to each message.
        SCOPED_TRACE(c.name);
        const ReportPeriod& period = c.period;
        EXPECT_EQ(period.firstDay(), c.first);
        EXPECT_EQ(period.endDay(), c.end);
        // The inclusive last day is the exclusive end less one: April ends on 1 May, so its last
        // day is 30 April.
        EXPECT_EQ(period.lastDay(), c.end.addDays(-1));
        EXPECT_EQ(period.start(), QDateTime(c.first, QTime(0, 0)));
        EXPECT_EQ(period.end(), QDateTime(c.end, QTime(0, 0)));
        EXPECT_EQ(period.days(), c.days);
        EXPECT_EQ(periodLabel(period), c.label);

        const ReportPeriod previous = period.previous();
        // Stepping back keeps the kind, custom ranges included.
        EXPECT_EQ(previous.kind(), period.kind());
        EXPECT_EQ(previous.firstDay(), c.previousFirst);
        // The previous period must stop exactly where this one starts, leaving no gap or overlap
        // between the two.
        EXPECT_EQ(previous.endDay(), period.firstDay());
        EXPECT_EQ(previous.days(), c.previousDays);
    }
}

// Puts the process in a time zone with daylight saving for the scope of a test.
class TimeZoneGuard
{
public:
    // Both members read the environment in the initializer list, before the body overwrites TZ.
    // The variable belongs to the whole process, so no other thread should work with local times
    // while a guard lives.
    explicit TimeZoneGuard(const char* zone)
        : m_previous(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // times already set up.
        tzset();
    }
    ~TimeZoneGuard()
    {
        // Without a variable at the start, TZ is removed rather than set to an empty value, which
        // would not mean the system's default zone.
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    // Needed because qgetenv returns an empty array both for an unset variable and for one set to
    // nothing.
    bool m_had;
};

// Days must be counted on the calendar, not in blocks of 24 hours. In Paris, 31 March 2024 lasts
// 23 hours and 27 October 2024 lasts 25.
TEST(ReportPeriodTest, ClockChangesShiftNoDay)
{
    // Must come before the table, whose periods are built from local times, and stay alive through
    // the loop, which asks them for local starts and ends.
    const TimeZoneGuard paris("Europe/Paris");
    struct Case {
        const char* name;
        ReportPeriod period;
        QDate lastDay;
        qint64 days;
        qint64 hours; // the period's real length: one hour less or more across a clock change
        QDate previousFirst;
    };
    // March 2024 is 31 * 24 - 1 = 743 hours but still 31 days. The week of 21 to 27 October is 7 *
    // 24 + 1 = 169 hours but still 7 days, and the week after it is back to 168.
    const std::vector<Case> cases = {
        { "March, clocks go forward", ReportPeriod::of(PeriodKind::month, at(2024, 3, 31, 23)), QDate(2024, 3, 31), 31,
            31 * 24 - 1, QDate(2024, 2, 1) },
        { "the day clocks go forward", ReportPeriod::of(PeriodKind::today, at(2024, 3, 31)), QDate(2024, 3, 31), 1, 23,
            QDate(2024, 3, 30) },
        { "the day after clocks go forward", ReportPeriod::of(PeriodKind::today, at(2024, 4, 1)), QDate(2024, 4, 1), 1,
            24, QDate(2024, 3, 31) },
        { "the day after clocks go back", ReportPeriod::of(PeriodKind::yesterday, at(2024, 10, 28, 0)),
            QDate(2024, 10, 27), 1, 25, QDate(2024, 10, 26) },
        { "the week clocks go back", ReportPeriod::of(PeriodKind::week, at(2024, 10, 27, 1)), QDate(2024, 10, 27), 7,
            7 * 24 + 1, QDate(2024, 10, 14) },
        { "the week after clocks go back", ReportPeriod::of(PeriodKind::week, at(2024, 10, 28, 0)), QDate(2024, 11, 3),
            7, 7 * 24, QDate(2024, 10, 21) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also proves the guard took effect: in a zone without clock changes March would last 744
        // hours, and this would fail instead of letting the other checks pass for nothing.
        EXPECT_EQ(c.period.start().secsTo(c.period.end()), c.hours * 3600) << "the zone is in force";
        EXPECT_EQ(c.period.start().time(), QTime(0, 0));
        EXPECT_EQ(c.period.lastDay(), c.lastDay);
        // Dividing elapsed hours by 24 would lose a day here: 743 / 24 gives 30 whole days, not
        // 31.
        EXPECT_EQ(c.period.days(), c.days);
        EXPECT_EQ(c.period.previous().firstDay(), c.previousFirst);
        // Going back by fixed hours would miss midnight: 24 hours before 1 April 00:00 is 30 March
        // 23:00, since 31 March has only 23.
        EXPECT_EQ(c.period.previous().start().time(), QTime(0, 0));
    }
}

TEST(ReportPeriodTest, KindOfTheCustomRangeIsCustom)
{
    // Covering a whole calendar month doesn't turn a custom range into a month period.
    EXPECT_EQ(ReportPeriod::custom(QDate(2024, 3, 1), QDate(2024, 3, 31)).kind(), PeriodKind::custom);
    // The same days as a month, chosen another way, are another period.
    EXPECT_NE(ReportPeriod::custom(QDate(2024, 3, 1), QDate(2024, 3, 31)), ReportPeriod::of(PeriodKind::month, at(2024, 3, 5)));
}

TEST(ReportPeriodTest, MomentsBelongFromStartUntilBeforeEnd)
{
    // The interval is half-open: midnight at the start is inside, midnight at the end belongs to
    // the next day. Adjacent periods therefore never both claim a moment.
    const ReportPeriod period = ReportPeriod::of(PeriodKind::today, at(2024, 3, 5));
    EXPECT_FALSE(period.contains(QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59, 999))));
    EXPECT_TRUE(period.contains(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    EXPECT_TRUE(period.contains(QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59, 999))));
    EXPECT_FALSE(period.contains(QDateTime(QDate(2024, 3, 6), QTime(0, 0))));
}

TEST(ReportPeriodTest, SamePresetTwiceIsTheSameKey)
{
    // Monday 08:00 and Sunday 22:00 both reduce to 4 March until 11 March, so the moment used to
    // build a period leaves no trace in it.
    const ReportPeriod morning = ReportPeriod::of(PeriodKind::week, at(2024, 3, 4, 8));
    const ReportPeriod evening = ReportPeriod::of(PeriodKind::week, at(2024, 3, 10, 22));
    EXPECT_EQ(morning, evening);
    // Equal periods must hash alike, or the set below could keep both.
    EXPECT_EQ(qHash(morning), qHash(evening));

    // Four periods go in and three remain: morning and evening merge, while today and custom cover
    // the same single day, 4 March, and differ only in kind.
    QSet<ReportPeriod> keys { morning, evening, ReportPeriod::of(PeriodKind::today, at(2024, 3, 4)),
        ReportPeriod::of(PeriodKind::custom, at(2024, 3, 4)) };
    EXPECT_EQ(keys.size(), 3) << "kind, start and end all tell periods apart";
}

TEST(ReportPeriodTest, KindLabelsInOrder)
{
    QStringList labels;
    for (const PeriodKind kind : periodKinds())
        labels << periodKindLabel(kind);
    // Compares the whole list, so a kind added, removed or moved in periodKinds() fails here as
    // surely as a changed label.
    EXPECT_EQ(labels, (QStringList { QStringLiteral("Aujourd'hui"), QStringLiteral("Hier"), QStringLiteral("Cette semaine"),
                          QStringLiteral("Ce mois"), QStringLiteral("Mois dernier"), QStringLiteral("Cette année"),
                          QStringLiteral("Personnalisée") }));
}

} // namespace
