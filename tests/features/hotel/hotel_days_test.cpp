// Calendar days of the hotel: arithmetic on dates alone (checked in a zone with a change of hour),
// validity, the displayed forms, and today taken from the clock.

#include "hotel_test.h"

#include <QTimeZone>

#include <ctime>

namespace {

// The local zone of these tests: Paris, whose clocks move forward on 2025-03-30 and back on
// 2025-10-26.
void useParisTime()
{
    qputenv("TZ", "Europe/Paris");
    tzset();
}

} // namespace

TEST(HotelDay, CountsAndAddsDaysOnTheCalendarAcrossChangesOfHour)
{
    useParisTime();
    struct Case {
        const char* from;
        const char* to;
        int nights;
    };
    const Case cases[] = {
        { "2025-03-29", "2025-03-31", 2 },   // over the spring change of hour
        { "2025-10-25", "2025-10-27", 2 },   // over the autumn change
        { "2025-03-30", "2025-03-31", 1 },   // the short day itself
        { "2024-02-28", "2024-03-01", 2 },   // a leap day
        { "2025-02-28", "2025-03-01", 1 },
        { "2025-12-31", "2026-01-01", 1 },
        { "2025-03-31", "2025-03-29", -2 },  // backwards
        { "2025-06-10", "2025-06-10", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(HotelDay::nights(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.nights);
        EXPECT_EQ(HotelDay::add(QString::fromLatin1(c.from), c.nights), QString::fromLatin1(c.to));
    }
    EXPECT_EQ(HotelDay::add(QStringLiteral("2024-02-28"), 1), QStringLiteral("2024-02-29"));
    EXPECT_EQ(HotelDay::add(QStringLiteral("2025-03-01"), -1), QStringLiteral("2025-02-28"));
    EXPECT_EQ(HotelDay::add(QStringLiteral("2025-01-31"), 1), QStringLiteral("2025-02-01"));
}

TEST(HotelDay, IsValidOnlyForAWrittenBackCalendarDay)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        { "2025-02-03", true }, { "2024-02-29", true },  { "2025-2-03", false },  { "2025-02-30", false },
        { "2025-02-29", false }, { "2025-13-01", false }, { "25-02-03", false },  { "2025-02-03 ", false },
        { "2025/02/03", false }, { "", false },           { "abcd-ef-gh", false }, { "2025-00-10", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotelDay::isValid(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(HotelDay, WritesDaysWithFrenchAbbreviations)
{
    EXPECT_EQ(HotelDay::display(QStringLiteral("2025-08-05")), QStringLiteral("05/08/2025"));
    EXPECT_EQ(HotelDay::shortLabel(QStringLiteral("2025-08-05")), QStringLiteral("5 août"));
    EXPECT_EQ(HotelDay::withWeekday(QStringLiteral("2025-08-04")), QStringLiteral("lun. 4 août"));
    const QStringList months { QStringLiteral("janv."), QStringLiteral("févr."), QStringLiteral("mars"),
                               QStringLiteral("avr."),  QStringLiteral("mai"),   QStringLiteral("juin"),
                               QStringLiteral("juil."), QStringLiteral("août"),  QStringLiteral("sept."),
                               QStringLiteral("oct."),  QStringLiteral("nov."),  QStringLiteral("déc.") };
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(HotelDay::shortLabel(HotelDay::fromDate(QDate(2025, month, 1))), QStringLiteral("1 ") + months[month - 1]);
    // 2025-08-04 is a Monday: a week of weekdays from it.
    const QStringList weekdays { QStringLiteral("lun."), QStringLiteral("mar."), QStringLiteral("mer."),
                                 QStringLiteral("jeu."), QStringLiteral("ven."), QStringLiteral("sam."),
                                 QStringLiteral("dim.") };
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(HotelDay::withWeekday(HotelDay::add(QStringLiteral("2025-08-04"), day)).startsWith(weekdays[day] + u' '));
}

class HotelToday : public HotelTest
{
};

TEST_F(HotelToday, IsTheLocalCalendarDayOfTheClock)
{
    useParisTime();
    // Just after the spring change of hour and just before midnight.
    m_clock.fixAt(QDateTime(QDate(2025, 3, 30), QTime(3, 30)));
    EXPECT_EQ(m_service->today(), QStringLiteral("2025-03-30"));
    m_clock.fixAt(QDateTime(QDate(2025, 3, 30), QTime(23, 59)));
    EXPECT_EQ(m_service->today(), QStringLiteral("2025-03-30"));
    m_clock.fixAt(QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    EXPECT_EQ(m_service->today(), QStringLiteral("2025-03-31"));
}
