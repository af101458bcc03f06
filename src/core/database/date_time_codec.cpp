#include "core/database/date_time_codec.h"

#include <QRegularExpression>

#include <stdexcept>

namespace {

QString offsetText(int offsetSeconds)
{
    const QChar sign = offsetSeconds < 0 ? u'-' : u'+';
    const int minutes = std::abs(offsetSeconds) / 60;
    return QStringLiteral("%1%2:%3").arg(sign).arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString wallClockText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

namespace DateTimeCodec {

QString toSql(const QDateTime& value)
{
    if (value.timeSpec() == Qt::UTC)
        return wallClockText(value) + u'Z';
    const int offset = value.offsetFromUtc();
    if (offset % 60 != 0)
        throw std::invalid_argument("Cannot be mapped to SQL: Invalid UTC offset " + std::to_string(offset) + "s");
    return wallClockText(value) + u' ' + offsetText(offset);
}

QDateTime fromSql(const QString& text)
{
    static const QRegularExpression withOffset(
        QStringLiteral(R"(^(.*?)\s?([+-])(\d{2}):?(\d{2})$)"));
    const QRegularExpressionMatch match = withOffset.match(text);
    // A bare date "2024-03-05" ends in "-05" too; an offset only follows a time.
    if (match.hasMatch() && match.captured(1).contains(u':')) {
        const int seconds = (match.captured(3).toInt() * 60 + match.captured(4).toInt()) * 60
            * (match.captured(2) == u"-" ? -1 : 1);
        QString wallClock = match.captured(1);
        wallClock.replace(u' ', u'T');
        const QDateTime asUtc = QDateTime::fromString(wallClock + u'Z', Qt::ISODateWithMs);
        if (!asUtc.isValid())
            return {};
        return asUtc.addSecs(-seconds).toLocalTime();
    }
    QString utc = text;
    utc.replace(u' ', u'T');
    if (!utc.endsWith(u'Z'))
        utc += u'Z';
    QDateTime parsed = QDateTime::fromString(utc, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toUTC() : QDateTime();
}

QString toIsoText(const QDateTime& value)
{
    if (value.timeSpec() == Qt::UTC)
        return wallClockText(value) + u'Z';
    return wallClockText(value) + offsetText(value.offsetFromUtc());
}

} // namespace DateTimeCodec
