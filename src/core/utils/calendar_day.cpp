#include "core/utils/calendar_day.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <stdexcept>

namespace {

// The calendar date named by a day text, with out-of-range months and days rolled over. Year 0000
// has no QDate and gives an invalid date, which no caller can mistake for a real day.
QDate dateOf(const QString& day)
{
    const QStringList pieces = day.split(QLatin1Char('-'));
    if (pieces.size() < 3)
        throw std::invalid_argument("not a day text: fewer than three pieces");

    int fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        fields[i] = pieces.at(i).toInt(&ok, 10);
        if (!ok)
            throw std::invalid_argument("not a day text: a piece is not an integer");
    }

    // Roll the month over from January, then the day from the first of that month, so that
    // month 0 is December of the year before and day 0 the last day of the month before.
    const QDate firstOfMonth = QDate(fields[0], 1, 1).addMonths(fields[1] - 1);
    return firstOfMonth.addDays(qint64(fields[2]) - 1);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CalendarDay::of(const QDate& date)
{
    const int year = date.year();
    const QString yearText = QStringLiteral("%1").arg(qAbs(year), 4, 10, QLatin1Char('0'));
    return (year < 0 ? QStringLiteral("-") : QString()) + yearText + QLatin1Char('-')
        + twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day());
}

QString CalendarDay::of(const QDateTime& dateTime)
{
    return of(dateTime.date());
}

QDateTime CalendarDay::parse(const QString& day)
{
    return QDateTime(dateOf(day), QTime(0, 0), Qt::LocalTime);
}

QString CalendarDay::display(const QString& day)
{
    const QDate date = dateOf(day);
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/')
        + QString::number(date.year());
}

QString CalendarDay::monthYear(const QString& day)
{
    const QDate date = dateOf(day);
    return twoDigits(date.month()) + QLatin1Char('/') + QString::number(date.year());
}

QString CalendarDay::add(const QString& day, int days)
{
    return of(dateOf(day).addDays(days));
}

qint64 CalendarDay::between(const QString& a, const QString& b)
{
    // Counting calendar dates rather than subtracting local midnights keeps a 23- or 25-hour day
    // from changing the count.
    return dateOf(a).daysTo(dateOf(b));
}

bool CalendarDay::isValid(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!pattern.match(text).hasMatch())
        return false;
    const QDate date = dateOf(text);
    return date.isValid() && of(date) == text;
}

std::optional<QString> CalendarDay::fromInput(const QString& text)
{
    static const QRegularExpression dayFirst(
        QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{4})$"));
    static const QRegularExpression monthAndYear(QStringLiteral("^([0-9]{1,2})[/.-]([0-9]{4})$"));

    const QString trimmed = text.trimmed();

    if (const QRegularExpressionMatch match = dayFirst.match(trimmed); match.hasMatch()) {
        const QString day = match.captured(3) + QLatin1Char('-')
            + match.captured(2).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
            + match.captured(1).rightJustified(2, QLatin1Char('0'));
        if (isValid(day))
            return day;
        return std::nullopt;
    }

    if (const QRegularExpressionMatch match = monthAndYear.match(trimmed); match.hasMatch()) {
        const int month = match.captured(1).toInt();
        const QDate first(match.captured(2).toInt(), month, 1);
        if (month < 1 || month > 12 || !first.isValid())
            return std::nullopt;
        return of(QDate(first.year(), month, first.daysInMonth()));
    }

    if (isValid(trimmed))
        return trimmed;
    return std::nullopt;
}
