/*
 * Builds report periods as a first day and an exclusive end day, and derives their moments, labels
 * and hash from those two dates. of(), custom() and previous() all finish in the private
 * constructor, which refuses an empty or reversed range. start() and end() rebuild local midnight
 * on each call, so no clock time is stored.
 */
#include "features/reports/domain/report_period.h"

#include <QHashFunctions>
#include <QTime>

#include <stdexcept>

namespace {

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

const QList<PeriodKind>& periodKinds()
{
    static const QList<PeriodKind> kinds = { PeriodKind::today, PeriodKind::yesterday, PeriodKind::week,
        PeriodKind::month, PeriodKind::lastMonth, PeriodKind::year, PeriodKind::custom };
    return kinds;
}

QString periodKindLabel(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::today:
        return QStringLiteral("Aujourd'hui");
    case PeriodKind::yesterday:
        return QStringLiteral("Hier");
    case PeriodKind::week:
        return QStringLiteral("Cette semaine");
    case PeriodKind::month:
        return QStringLiteral("Ce mois");
    case PeriodKind::lastMonth:
        return QStringLiteral("Mois dernier");
    case PeriodKind::year:
        return QStringLiteral("Cette année");
    case PeriodKind::custom:
        return QStringLiteral("Personnalisée");
    }
    return {};
}

ReportPeriod::ReportPeriod(PeriodKind kind, const QDate& firstDay, const QDate& endDay)
    : m_kind(kind)
    , m_firstDay(firstDay)
    , m_endDay(endDay)
{
    // Throwing here keeps days() at 1 or more, which previous() needs to step back at all.
    if (!firstDay.isValid() || !endDay.isValid() || endDay <= firstDay)
        throw std::invalid_argument("ReportPeriod: the end must be a valid day after the first day");
}

ReportPeriod ReportPeriod::of(PeriodKind kind, const QDateTime& now)
{
    const QDate day = now.date();
    // Counting months from the 1st avoids the clamping of addMonths(): 31 March less one month
    // would land on the last day of February.
    const QDate monthStart(day.year(), day.month(), 1);
    switch (kind) {
    case PeriodKind::today:
    case PeriodKind::custom:
        return ReportPeriod(kind, day, day.addDays(1));
    case PeriodKind::yesterday:
        return ReportPeriod(kind, day.addDays(-1), day);
    case PeriodKind::week: {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday.
        const QDate monday = day.addDays(1 - day.dayOfWeek());
        return ReportPeriod(kind, monday, monday.addDays(7));
    }
    case PeriodKind::month:
        return ReportPeriod(kind, monthStart, monthStart.addMonths(1));
    case PeriodKind::lastMonth:
        // The exclusive end is the current month's first day. In January 2024 this gives 1
        // December 2023 to 1 January 2024.
        return ReportPeriod(kind, monthStart.addMonths(-1), monthStart);
    case PeriodKind::year:
        return ReportPeriod(kind, QDate(day.year(), 1, 1), QDate(day.year() + 1, 1, 1));
    }
    throw std::invalid_argument("ReportPeriod: unknown kind");
}

ReportPeriod ReportPeriod::custom(const QDate& from, const QDate& to)
{
    const QDate end = to.addDays(1);
    // From 10 March to 5 March, end is 6 March, not after 10 March, so the period becomes 10 March
    // alone.
    return ReportPeriod(PeriodKind::custom, from, end > from ? end : from.addDays(1));
}

QDateTime ReportPeriod::start() const
{
    return QDateTime(m_firstDay, QTime(0, 0));
}

QDateTime ReportPeriod::end() const
{
    return QDateTime(m_endDay, QTime(0, 0));
}

ReportPeriod ReportPeriod::previous() const
{
    switch (m_kind) {
    case PeriodKind::month:
    case PeriodKind::lastMonth:
        // Months differ in length, so days() cannot be used: 31 days before 1 March 2024 is 30
        // January, whereas addMonths(-1) gives 1 February.
        return ReportPeriod(m_kind, QDate(m_firstDay.year(), m_firstDay.month(), 1).addMonths(-1), m_firstDay);
    case PeriodKind::year:
        return ReportPeriod(m_kind, QDate(m_firstDay.year() - 1, 1, 1), m_firstDay);
    default:
        // 10 to 14 March (5 days) gives 5 to 9 March. The kind is kept, so a previous period of
        // kind today is the day before.
        return ReportPeriod(m_kind, m_firstDay.addDays(-days()), m_firstDay);
    }
}

size_t qHash(const ReportPeriod& period, size_t seed) noexcept
{
    // Hashes the same three fields that operator== compares, so equal periods hash alike; today
    // and custom over the same day remain distinct keys.
    return qHashMulti(seed, static_cast<int>(period.kind()), period.firstDay().toJulianDay(),
        period.endDay().toJulianDay());
}

QString periodLabel(const ReportPeriod& period)
{
    if (period.days() > 1)
        return QStringLiteral("Du ") + dayText(period.firstDay()) + QStringLiteral(" au ") + dayText(period.lastDay());
    return QStringLiteral("Journée du ") + dayText(period.firstDay());
}
