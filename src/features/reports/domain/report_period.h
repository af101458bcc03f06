#pragma once

// The period of whole days that a report covers: its kind, its first day and its exclusive end.
//
// Invariants:
//   (1) start() is local midnight of firstDay(); end() is local midnight of the day after lastDay().
//   (2) end() is strictly after start(): a period holds at least one day.
//   (3) All arithmetic is on calendar dates (QDate), never on durations, so a change of clock time
//       (daylight saving) neither shifts a day nor alters days().
// A moment belongs to the period when it is at or after start() and before end().

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstddef>

enum class PeriodKind { today, yesterday, week, month, lastMonth, year, custom };

// Every kind, in the order above (the order of the selector's chips).
const QList<PeriodKind>& periodKinds();

// "Aujourd'hui", "Hier", "Cette semaine", "Ce mois", "Mois dernier", "Cette année", "Personnalisée";
// shown as they stand in both languages.
QString periodKindLabel(PeriodKind kind);

class ReportPeriod final
{
public:
    // The period of that kind around the calendar date of `now`:
    //   today, custom  that day;               yesterday  the day before;
    //   week           Monday to Sunday;       month      the calendar month;
    //   lastMonth      the month before;       year       1 January to 31 December.
    static ReportPeriod of(PeriodKind kind, const QDateTime& now);

    // A custom period from `from` to `to`, both included. A range given backwards (to before from)
    // gives the single day of `from`. Both dates must be valid.
    static ReportPeriod custom(const QDate& from, const QDate& to);

    PeriodKind kind() const { return m_kind; }
    QDateTime start() const;
    QDateTime end() const;
    QDate firstDay() const { return m_firstDay; }
    QDate lastDay() const { return m_endDay.addDays(-1); }
    // The day after lastDay(): the calendar date of end().
    QDate endDay() const { return m_endDay; }

    // Calendar days from start to end: 1 for a day, 7 for a week, 28 to 31 for a month.
    qint64 days() const { return m_firstDay.daysTo(m_endDay); }

    bool contains(const QDateTime& moment) const { return moment >= start() && moment < end(); }

    // The period of the same kind that ends where this one starts: the month before for month and
    // lastMonth, the year before for year, otherwise as many days as this one just before it.
    ReportPeriod previous() const;

    bool operator==(const ReportPeriod&) const = default;

private:
    ReportPeriod(PeriodKind kind, const QDate& firstDay, const QDate& endDay);

    PeriodKind m_kind;
    QDate m_firstDay; // first day of the period
    QDate m_endDay;   // day after the last day (exclusive), always after m_firstDay
};

// Combines kind, start and end, so that a period can key cached queries.
size_t qHash(const ReportPeriod& period, size_t seed = 0) noexcept;

// "Du 01/03/2024 au 31/03/2024", or "Journée du 05/03/2024" for a single day. Not translated: the
// label is a report subtitle and reads the same in both languages.
QString periodLabel(const ReportPeriod& period);
