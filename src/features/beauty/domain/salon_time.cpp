/*
 * Reads times and days as typed and writes times and durations as shown. Unreadable input gives an
 * empty optional, not an exception.
 */
#include "features/beauty/domain/salon_time.h"

#include "core/utils/calendar_day.h"

#include <QRegularExpression>

std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})[:hH](\\d{2})?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    // "9h" has no second group and means 09:00.
    const int minute = match.capturedLength(2) > 0 ? match.captured(2).toInt() : 0;
    // The pattern only limits the number of digits: "24h" and "9:75" match it and are refused
    // here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

QString hm(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }

QString duration(qint64 minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    const qint64 rest = minutes % 60;
    QString text = QStringLiteral("%1 h").arg(minutes / 60);
    // Padded to two digits: 125 minutes leave a rest of 5 and read "2 h05".
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    return text;
}

std::optional<QDateTime> combine(const QString& day, const QString& time)
{
    const std::optional<QString> readDay = CalendarDay::fromInput(day);
    const std::optional<QTime> readTime = parseTime(time);
    if (!readDay || !readTime)
        return std::nullopt;
    return QDateTime(QDate::fromString(*readDay, Qt::ISODate), *readTime);
}

QDateTime monthStart(const QDateTime& at, int months)
{
    // Goes to day 1 before moving, so 31 January plus one month gives 1 February, with no short
    // month to clamp to.
    const QDate first(at.date().year(), at.date().month(), 1);
    return QDateTime(first.addMonths(months), QTime(0, 0));
}
