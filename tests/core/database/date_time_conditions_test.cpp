// The period conditions on stored date-time texts, over the real database: texts written under
// every offset from −14:00 to +14:00, in UTC with "Z", and in the plain form "YYYY-MM-DD HH:MM:SS"
// (UTC, as SQLite's own datetime() writes it), on each side of a bound, near it and days away, fall
// where their instants do.

#include "support/database_test.h"

#include "core/database/date_time_conditions.h"

#include <QTimeZone>

#include <set>
#include <vector>

namespace {

// Pairs a text with the instant it stands for, so the expected side is worked out in milliseconds
// and never by reading the text back.
struct StoredText {
    QString text;
    qint64 instant;  // ms since the epoch
};

// With `utcLetter` set, `offsetSeconds` is ignored. Otherwise the clock is moved to the offset
// first, so one instant gives texts of different dates: 2026-03-01 00:00 UTC under −14:00 becomes
// "2026-02-28T10:00:00.000 -14:00".
QString storedForm(const QDateTime& instant, int offsetSeconds, bool utcLetter)
{
    if (utcLetter)
        return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    const QDateTime wall = instant.toTimeZone(QTimeZone(offsetSeconds));
    // The sign is written apart from the digits, so the divisions work on a positive count: −34200
    // s gives 570 minutes, hence " -" and "09:30".
    const int minutes = std::abs(offsetSeconds) / 60;
    return wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QString::fromLatin1(offsetSeconds < 0 ? " -" : " +")
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

// Texts around `bound`: from four days before to four days after, closest to it within a
// millisecond, under each offset.
std::vector<StoredText> textsAround(const QDateTime& bound)
{
    const qint64 hour = 3'600'000;
    // 28 hours is the gap between the two extreme offsets. An instant 1 ms before a UTC bound,
    // written under +14:00, shows a clock almost 14 hours past it, so comparing the texts as they
    // stand would misplace it.
    const qint64 shifts[] = { -4 * 24 * hour, -3 * 24 * hour, -50 * hour, -28 * hour, -14 * hour - 1, -14 * hour,
                              -9 * hour,      -1,              0,          1,          10 * hour,        14 * hour,
                              14 * hour + 1,  28 * hour,       50 * hour,  3 * 24 * hour, 4 * 24 * hour };
    const int offsets[] = { -14 * 3600, -9 * 3600 - 1800, -1 * 3600, 0, 3600, 5 * 3600 + 2700, 14 * 3600 };
    std::vector<StoredText> texts;
    for (const qint64 shift : shifts) {
        const QDateTime instant = bound.addMSecs(shift);
        for (const int offset : offsets)
            texts.push_back({ storedForm(instant, offset, false), instant.toMSecsSinceEpoch() });
        texts.push_back({ storedForm(instant, 0, true), instant.toMSecsSinceEpoch() });
        // The plain form carries no milliseconds, so the instant is cut to match the text. With a
        // bound at 23:59:59.999, shift 0 gives a text ending in 23:59:59, which lies 999 ms before
        // the bound; the uncut instant would put it on the wrong side.
        const QDateTime wholeSecond = instant.toUTC().addMSecs(-instant.time().msec());
        texts.push_back({ wholeSecond.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), wholeSecond.toMSecsSinceEpoch() });
    }
    return texts;
}

class DateTimeConditionsTest : public DatabaseTest
{
protected:
    // A set, because some texts are stored twice: after a bound on a whole second, shifts 0 and 1
    // give the same plain text.
    std::set<QString> matching(const SqlCondition& condition)
    {
        std::set<QString> found;
        for (const SqlRow& row :
             m_database->connection().select(QStringLiteral("SELECT at FROM stored WHERE %1").arg(condition.sql),
                                             condition.params))
            found.insert(row.at(0).toString());
        return found;
    }

    // The table is created without IF NOT EXISTS, so the caller must drop it before storing the
    // texts of another bound.
    void store(const std::vector<StoredText>& texts)
    {
        DatabaseConnection& db = m_database->connection();
        db.execute(QStringLiteral("CREATE TEMP TABLE stored (at TEXT)"));
        for (const StoredText& text : texts)
            db.execute(QStringLiteral("INSERT INTO stored (at) VALUES (?)"), { text.text });
    }
};

TEST_F(DateTimeConditionsTest, TextsFallOnTheSideOfTheirInstant)
{
    const QTimeZone east = QTimeZone(14 * 3600);
    const QTimeZone west = QTimeZone(-14 * 3600);
    const QDateTime bounds[] = {
        QDateTime(QDate(2026, 3, 1), QTime(0, 0)),                    // local midnight
        QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999)),         // end of a local day
        QDateTime(QDate(2026, 3, 1), QTime(0, 0), east),              // a bound far ahead of UTC
        QDateTime(QDate(2026, 3, 1), QTime(23, 30), west),            // and one far behind it
        QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()),    // across a year's change
    };
    for (const QDateTime& bound : bounds) {
        SCOPED_TRACE(bound.toString(Qt::ISODateWithMs).toStdString());
        const std::vector<StoredText> texts = textsAround(bound);
        store(texts);
        // Moves the calendar date, so in a local zone that changes its clocks the window may not
        // last 24 hours; the expectation and the condition share this same value.
        const QDateTime later = bound.addDays(1);
        std::set<QString> atOrAfter, before, within;
        for (const StoredText& text : texts) {
            if (text.instant >= bound.toMSecsSinceEpoch())
                atOrAfter.insert(text.text);
            else
                before.insert(text.text);
            // The window is half-open: the shift of 0 belongs to it in the forms that keep
            // milliseconds, and a text exactly at `later` would not.
            if (text.instant >= bound.toMSecsSinceEpoch() && text.instant < later.toMSecsSinceEpoch())
                within.insert(text.text);
        }
        EXPECT_EQ(matching(dateTimeAtOrAfter(QStringLiteral("at"), bound)), atOrAfter);
        EXPECT_EQ(matching(dateTimeBefore(QStringLiteral("at"), bound)), before);
        EXPECT_EQ(matching(dateTimeWithin(QStringLiteral("at"), bound, later)), within);
        m_database->connection().execute(QStringLiteral("DROP TABLE stored"));
    }
}

TEST_F(DateTimeConditionsTest, AnIndexOnTheColumnNarrowsTheRows)
{
    DatabaseConnection& db = m_database->connection();
    const SqlCondition condition = dateTimeWithin(QStringLiteral("sale_date"), QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                                  QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    QStringList plan;
    // The plan is only described, not run, so no sale needs to exist. The establishment's value
    // comes first because its marker precedes those of the condition.
    for (const SqlRow& row : db.select(QStringLiteral("EXPLAIN QUERY PLAN SELECT count(*) FROM sales WHERE "
                                                      "establishment_id = ? AND %1").arg(condition.sql),
                                       SqlParams { QStringLiteral("x") } + condition.params))
        plan << row.value(QStringLiteral("detail")).toString();
    // Both ends must appear in the index search itself; a condition that hid the column inside a
    // function would leave SQLite to test the dates row by row.
    EXPECT_TRUE(plan.join(u'\n').contains(QStringLiteral("sale_date>? AND sale_date<?"))) << plan.join(u'\n').toStdString();
}

} // namespace
