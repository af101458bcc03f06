/*
 * Checks the handling of calendar days kept as year-month-day text, from writing and reading them
 * to counting days and accepting what a person types. Two levels of strictness run side by side.
 * Parsing, and the display and arithmetic that take the same texts, roll an impossible day over to
 * a real one and throw on text that is no day at all, while validation and typed input refuse both
 * without throwing. One test changes the process's time zone to put a short day between two
 * midnights.
 */
#include "core/utils/calendar_day.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Runs the enclosed checks with the process's local time zone set to `zone`, restoring the
// previous one afterwards, so that local midnights fall on a daylight-saving change.
class LocalZone final {
public:
    // The old value is read in the initialisers, before qputenv replaces it. tzset then makes the
    // C library take up the new TZ; setting the variable alone may leave the former zone in use.
    explicit LocalZone(const char* zone)
        : hadZone_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs on every way out of the scope, including the early return made by GTEST_SKIP, so the
    // zone does not leak into later tests.
    ~LocalZone()
    {
        if (hadZone_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from an empty one, which qgetenv returns alike. Putting back an empty TZ
    // instead of removing it would commonly select UTC rather than the system's zone.
    bool hadZone_;
    QByteArray previous_;
};

} // namespace

TEST(CalendarDayOf, WritesZeroPaddedFields)
{
    EXPECT_EQ(CalendarDay::of(QDate(2024, 3, 5)).toStdString(), "2024-03-05");
    EXPECT_EQ(CalendarDay::of(QDate(2024, 12, 31)).toStdString(), "2024-12-31");
    EXPECT_EQ(CalendarDay::of(QDate(999, 1, 2)).toStdString(), "0999-01-02");
    EXPECT_EQ(CalendarDay::of(QDate(7, 10, 20)).toStdString(), "0007-10-20");
}

TEST(CalendarDayOf, TakesTheDateTimeFieldsAsTheyAreWithoutConverting)
{
    // 01:00 at UTC+14 is still the previous day in UTC and in most local zones.
    const QDateTime farEast(QDate(2024, 1, 1), QTime(1, 0), QTimeZone(14 * 3600));
    // Converted to UTC this moment would be 11:00 on 2023-12-31, and the day would be wrong by
    // one.
    EXPECT_EQ(CalendarDay::of(farEast).toStdString(), "2024-01-01");
    const QDateTime utc(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(CalendarDay::of(utc).toStdString(), "2024-12-31");
}

TEST(CalendarDayParse, GivesLocalMidnightRollingFieldsOver)
{
    struct Case {
        const char* day;
        QDate date;
    };
    // Each field may leave its range and carries into the next. Day 0 is the day before the first,
    // so 2024-03-00 is 29 February. For 2024-12-400, December uses 31 days and 2025 another 365,
    // which leaves 4: 4 January 2026.
    const Case cases[] = {
        {"2024-03-05", QDate(2024, 3, 5)},
        {"2024-02-30", QDate(2024, 3, 1)},
        {"2024-03-00", QDate(2024, 2, 29)},
        {"2023-03-00", QDate(2023, 2, 28)},
        {"2024-13-01", QDate(2025, 1, 1)},
        {"2024-00-15", QDate(2023, 12, 15)},
        {"2024-01-32", QDate(2024, 2, 1)},
        {"2024-12-400", QDate(2026, 1, 4)},
        {"2024-3-5", QDate(2024, 3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const QDateTime parsed = CalendarDay::parse(QString::fromLatin1(c.day));
        EXPECT_EQ(parsed.date(), c.date);
        EXPECT_EQ(parsed.time(), QTime(0, 0));
        EXPECT_EQ(parsed.timeSpec(), Qt::LocalTime);
    }
}

TEST(CalendarDayParse, ThrowsOnWhatIsNotADayText)
{
    const char* const notDays[] = {"", "2024", "2024-03", "2024-xx-05", "2024-03-05x", "abc",
                                   "2024--03-05", "05/03/2024"};
    for (const char* text : notDays) {
        SCOPED_TRACE(text);
        const QString day = QString::fromLatin1(text);
        EXPECT_THROW(CalendarDay::parse(day), std::invalid_argument);
        EXPECT_THROW(CalendarDay::display(day), std::invalid_argument);
        EXPECT_THROW(CalendarDay::monthYear(day), std::invalid_argument);
        EXPECT_THROW(CalendarDay::add(day, 1), std::invalid_argument);
        EXPECT_THROW(CalendarDay::between(day, QStringLiteral("2024-01-01")),
                     std::invalid_argument);
    }
}

TEST(CalendarDayDisplay, WritesDayMonthYearAndMonthPeriods)
{
    struct Case {
        const char* day;
        const char* display;
        const char* monthYear;
    };
    // monthYear follows the day after rolling over, not the month as written: 2024-12-32 is 1
    // January, so its period is 01/2025.
    const Case cases[] = {
        {"2024-03-05", "05/03/2024", "03/2024"},
        {"2024-12-31", "31/12/2024", "12/2024"},
        {"2024-02-30", "01/03/2024", "03/2024"},
        {"2024-12-32", "01/01/2025", "01/2025"},
        // The year is not padded when shown.
        {"0999-01-02", "02/01/999", "01/999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(CalendarDay::display(QString::fromLatin1(c.day)).toStdString(), c.display);
        EXPECT_EQ(CalendarDay::monthYear(QString::fromLatin1(c.day)).toStdString(), c.monthYear);
    }
}

TEST(CalendarDayAdd, CountsAcrossMonthEndsYearEndsAndLeapDays)
{
    struct Case {
        const char* day;
        int days;
        const char* expected;
    };
    // 366 days from 2024-01-31 cross 29 February and land on the same date a year later. 1900 has
    // no leap day because a century year must be divisible by 400, as 2000 is. Adding 0 still
    // normalises: 2024-02-30 comes back as 2024-03-01.
    const Case cases[] = {
        {"2024-02-28", 2, "2024-03-01"},
        {"2024-01-01", -1, "2023-12-31"},
        {"2024-02-28", 1, "2024-02-29"},
        {"2023-02-28", 1, "2023-03-01"},
        {"2024-03-01", -1, "2024-02-29"},
        {"2000-02-28", 1, "2000-02-29"},
        {"1900-02-28", 1, "1900-03-01"},
        {"2024-12-31", 1, "2025-01-01"},
        {"2024-01-31", 1, "2024-02-01"},
        {"2024-04-30", 1, "2024-05-01"},
        {"2024-01-31", 366, "2025-01-31"},
        {"2025-01-31", -366, "2024-01-31"},
        {"2024-03-05", 0, "2024-03-05"},
        {"2024-02-30", 0, "2024-03-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " + " + std::to_string(c.days));
        EXPECT_EQ(CalendarDay::add(QString::fromLatin1(c.day), c.days).toStdString(), c.expected);
    }
}

TEST(CalendarDayBetween, CountsWholeDaysFromAToB)
{
    struct Case {
        const char* a;
        const char* b;
        qint64 expected;
    };
    // The result is b minus a, so swapping the days changes its sign.
    const Case cases[] = {
        {"2024-02-28", "2024-03-01", 2},
        {"2024-03-01", "2024-02-28", -2},
        {"2023-02-28", "2023-03-01", 1},
        {"2024-03-05", "2024-03-05", 0},
        {"2023-12-31", "2024-01-01", 1},
        {"2024-01-01", "2025-01-01", 366},
        {"2023-01-01", "2024-01-01", 365},
        {"2024-02-30", "2024-03-01", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " -> " + c.b);
        EXPECT_EQ(CalendarDay::between(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  c.expected);
    }
}

TEST(CalendarDayBetween, IsUnaffectedByDaylightSavingChanges)
{
    // Must be a named object declared before the first parse: a temporary would restore the old
    // zone at once, and the midnights below are taken in the zone then in force.
    const LocalZone paris("Europe/Paris");
    const QDateTime before = CalendarDay::parse(QStringLiteral("2024-03-31"));
    const QDateTime after = CalendarDay::parse(QStringLiteral("2024-04-01"));
    // In Paris the clocks go forward on 31 March 2024, so that day lasts 23 hours. Another length
    // means the switch did not take effect, and the checks below would prove nothing about it.
    if (before.secsTo(after) != 23 * 3600)
        GTEST_SKIP() << "the local time zone could not be switched to Europe/Paris";

    // Dividing 23 hours by 24 and dropping the remainder would give 0 here, and 30 for the 743
    // hours of the whole month.
    EXPECT_EQ(CalendarDay::between(QStringLiteral("2024-03-31"), QStringLiteral("2024-04-01")), 1);
    EXPECT_EQ(CalendarDay::between(QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")), 31);
    EXPECT_EQ(CalendarDay::between(QStringLiteral("2024-10-27"), QStringLiteral("2024-10-26")), -1);
    EXPECT_EQ(CalendarDay::add(QStringLiteral("2024-03-30"), 2).toStdString(), "2024-04-01");
}

TEST(CalendarDayIsValid, AcceptsExactlyTheTextsOfRealDays)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Unlike parse, nothing rolls over and each field has a fixed width: 2024-3-5 can be read as a
    // day but is not its exact text. The last row uses Arabic-Indic digits, which count as digits
    // in Unicode yet are refused.
    const Case cases[] = {
        {"2024-02-29", true},
        {"2000-02-29", true},
        {"2024-12-31", true},
        {"2024-01-01", true},
        {"0001-01-01", true},
        {"2023-02-29", false},
        {"1900-02-29", false},
        {"2024-04-31", false},
        {"2024-13-01", false},
        {"2024-00-10", false},
        {"2024-01-00", false},
        {"2024-3-5", false},
        {"24-03-05", false},
        {"20240-03-05", false},
        {" 2024-03-05", false},
        {"2024-03-05 ", false},
        {"2024/03/05", false},
        {"2024-03-05-01", false},
        {"abcd-ef-gh", false},
        {"", false},
        {"-", false},
        {"٢٠٢٤-٠٣-٠٥", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool valid = false;
        EXPECT_NO_THROW(valid = CalendarDay::isValid(QString::fromUtf8(c.text)));
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(CalendarDayFromInput, ReadsTypedDays)
{
    struct Case {
        const char* typed;
        std::optional<std::string> expected;
    };
    // The day comes first and separators may be mixed. The year needs exactly four digits, and
    // spaces are allowed around the text but not within it. An impossible day is refused, not
    // rolled over: 31/02/2024 gives nothing, where parse would turn 2024-02-31 into 2 March.
    const Case cases[] = {
        {"5/3/2024", "2024-03-05"},
        {"05.03.2024", "2024-03-05"},
        {"31-12-2024", "2024-12-31"},
        {"5/3-2024", "2024-03-05"},
        {"29.02.2024", "2024-02-29"},
        {"  5/3/2024  ", "2024-03-05"},
        {"31/02/2024", std::nullopt},
        {"29/02/2023", std::nullopt},
        {"0/3/2024", std::nullopt},
        {"5/0/2024", std::nullopt},
        {"5/13/2024", std::nullopt},
        {"5/3/24", std::nullopt},
        {"5/3/02024", std::nullopt},
        {"5 / 3 / 2024", std::nullopt},
        {"5,3,2024", std::nullopt},
        // Month and year: the last day of that month.
        {"2/2024", "2024-02-29"},
        {"02/2023", "2023-02-28"},
        {"12.2023", "2023-12-31"},
        {"4-2024", "2024-04-30"},
        {"2/1900", "1900-02-28"},
        {"2/2000", "2000-02-29"},
        {"13/2024", std::nullopt},
        {"0/2024", std::nullopt},
        // A stored day text as it is.
        {"2024-03-05", "2024-03-05"},
        {" 2024-03-05 ", "2024-03-05"},
        {"2024-3-5", std::nullopt},
        {"2024-02-30", std::nullopt},
        {"", std::nullopt},
        {"demain", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const std::optional<QString> day = CalendarDay::fromInput(QString::fromUtf8(c.typed));
        EXPECT_EQ(day ? std::optional<std::string>(day->toStdString()) : std::nullopt,
                  c.expected);
    }
}
