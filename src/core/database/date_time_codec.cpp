#include "core/database/date_time_codec.h"

#include <array>
#include <cstdlib>
#include <string>
#include <stdexcept>

// Formatting and parsing are written by hand: every stored row goes through them, and Qt's
// pattern-based conversions cost far more than the statements themselves.

namespace {

void appendDigits(QString& out, int value, int width)
{
    char digits[12];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(QLatin1String(digits, width));
}

QString formatSql(const QDateTime& value);
QDateTime parseSql(const QString& text);
QString formatIso(const QDateTime& value);

// "yyyy-MM-ddTHH:mm:ss.zzz" of the value's own wall clock.
QString wallClockText(const QDate& date, const QTime& time)
{
    QString out;
    out.reserve(32);
    appendDigits(out, date.year(), 4);
    out.append(u'-');
    appendDigits(out, date.month(), 2);
    out.append(u'-');
    appendDigits(out, date.day(), 2);
    out.append(u'T');
    appendDigits(out, time.hour(), 2);
    out.append(u':');
    appendDigits(out, time.minute(), 2);
    out.append(u':');
    appendDigits(out, time.second(), 2);
    out.append(u'.');
    appendDigits(out, time.msec(), 3);
    return out;
}

void appendOffset(QString& out, int offsetSeconds)
{
    out.append(offsetSeconds < 0 ? u'-' : u'+');
    const int minutes = std::abs(offsetSeconds) / 60;
    appendDigits(out, minutes / 60, 2);
    out.append(u':');
    appendDigits(out, minutes % 60, 2);
}

// Reads `count` digits at `pos`; -1 when any is not a digit.
int digitsAt(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

struct WallClock {
    QDate date;
    QTime time;
    qsizetype end = 0;  // index after the time (and its fraction)
};

// "YYYY-MM-DD[T| ]HH:MM[:SS[.fff…]]" at the start of `text`.
std::optional<WallClock> readWallClock(QStringView text)
{
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    WallClock result;
    result.date = QDate(year, month, day);
    if (!result.date.isValid())
        return std::nullopt;
    if (text.size() == 10) {
        result.time = QTime(0, 0);
        result.end = 10;
        return result;
    }
    if (text[10] != u'T' && text[10] != u' ')
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    if (hour < 0 || minute < 0 || text[13] != u':')
        return std::nullopt;
    int second = 0;
    int msec = 0;
    qsizetype pos = 16;
    if (pos < text.size() && text[pos] == u':') {
        second = digitsAt(text, pos + 1, 2);
        if (second < 0)
            return std::nullopt;
        pos += 3;
        if (pos < text.size() && text[pos] == u'.') {
            ++pos;
            int scale = 100;
            const qsizetype start = pos;
            while (pos < text.size() && text[pos].isDigit()) {
                msec += (text[pos].unicode() - u'0') * scale;  // digits past milliseconds are dropped
                scale /= 10;
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
        }
    }
    result.time = QTime(hour, minute, second, msec);
    if (!result.time.isValid())
        return std::nullopt;
    result.end = pos;
    return result;
}

// The date-times this thread wrote or read last, with their stored and ISO texts. A row read
// back after a write (RETURNING *) carries the date-times just written and those it kept
// (created_at, a due date…), and its queued copy writes them again as ISO text: the memo
// spares parsing a text this thread has just written or read, and formatting again a value
// it has just formatted. Only local and UTC values are kept: for those the
// time form and the instant fix the text. Local values depend on the zone, so a change of TZ
// (which the C library and Qt also follow) empties the memo.
class DateTimeMemo
{
public:
    DateTimeMemo& current()
    {
        const char* zone = std::getenv("TZ");
        const bool same = zone ? (m_zoneSet && m_zone == zone) : !m_zoneSet;
        if (!same) {
            m_entries = {};
            m_zoneSet = zone != nullptr;
            m_zone = zone ? zone : "";
        }
        return *this;
    }

    struct Entry {
        QString stored;
        QDateTime value;
        QString iso;  // empty until asked
    };

    Entry* byStored(const QString& text)
    {
        // Rows of one result share the string of a text repeated down a column: the same
        // characters at the same address are found without comparing them.
        for (Entry& entry : m_entries) {
            if (!entry.stored.isEmpty() && entry.stored.constData() == text.constData() && entry.stored.size() == text.size())
                return &entry;
        }
        for (Entry& entry : m_entries) {
            if (!entry.stored.isEmpty() && entry.stored == text)
                return &entry;
        }
        return nullptr;
    }

    Entry* byValue(const QDateTime& value)
    {
        if (!memoizable(value))
            return nullptr;
        for (Entry& entry : m_entries) {
            if (entry.value.isValid() && entry.value.timeSpec() == value.timeSpec() && entry.value == value)
                return &entry;
        }
        return nullptr;
    }

    Entry& add(QString stored, const QDateTime& value)
    {
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        entry = { std::move(stored), value, {} };
        return entry;
    }

    static bool memoizable(const QDateTime& value)
    {
        return value.isValid() && (value.timeSpec() == Qt::LocalTime || value.timeSpec() == Qt::UTC);
    }

private:
    std::array<Entry, 4> m_entries;
    size_t m_next = 0;
    bool m_zoneSet = false;
    std::string m_zone;
};

DateTimeMemo& dateTimeMemo()
{
    thread_local DateTimeMemo memo;
    return memo.current();
}

} // namespace

namespace DateTimeCodec {

QString toSql(const QDateTime& given)
{
    // One written form whoever made the value: a UTC time (a pulled row's "…Z", a column
    // default read back) is written as the local time with its offset, like every other.
    const QDateTime value = given.timeSpec() == Qt::UTC ? given.toLocalTime() : given;
    // Always formatted: a remembered stored text may be in another accepted form (a column
    // default, an offset without colon) that must not be written for this value.
    QString text = formatSql(value);
    if (DateTimeMemo::memoizable(value)) {
        // The ISO form differs from the stored one only by the space before the offset.
        QString iso = text;
        iso.remove(iso.size() - 7, 1);
        dateTimeMemo().add(text, value).iso = std::move(iso);
    }
    return text;
}

QDateTime fromSql(const QString& text)
{
    DateTimeMemo& memo = dateTimeMemo();
    if (const DateTimeMemo::Entry* known = memo.byStored(text))
        return known->value;
    QDateTime value = parseSql(text);
    if (DateTimeMemo::memoizable(value))
        memo.add(text, value);
    return value;
}

QString toIsoText(const QDateTime& value)
{
    if (!DateTimeMemo::memoizable(value))
        return formatIso(value);
    DateTimeMemo& memo = dateTimeMemo();
    DateTimeMemo::Entry* known = memo.byValue(value);
    if (!known)
        known = &memo.add({}, value);
    if (known->iso.isEmpty())
        known->iso = formatIso(value);
    return known->iso;
}

} // namespace DateTimeCodec

namespace {

QString formatSql(const QDateTime& value)
{
    QString out = wallClockText(value.date(), value.time());
    const int offset = value.offsetFromUtc();
    if (offset % 60 != 0)
        throw std::invalid_argument("Cannot be mapped to SQL: Invalid UTC offset " + std::to_string(offset) + "s");
    out.append(u' ');
    appendOffset(out, offset);
    return out;
}

QDateTime parseSql(const QString& text)
{
    const std::optional<WallClock> wall = readWallClock(text);
    if (!wall)
        return {};
    QStringView rest = QStringView(text).mid(wall->end);
    const QDateTime asUtc(wall->date, wall->time, Qt::UTC);
    if (rest.isEmpty() || rest == u"Z")
        return asUtc;
    if (rest.startsWith(u' '))
        rest = rest.mid(1);
    // "+hh:mm" or "+hhmm"
    if (rest.size() != 6 && rest.size() != 5)
        return {};
    if (rest[0] != u'+' && rest[0] != u'-')
        return {};
    const int hours = digitsAt(rest, 1, 2);
    const int minutes = digitsAt(rest, rest.size() == 6 ? 4 : 3, 2);
    if (hours < 0 || minutes < 0 || (rest.size() == 6 && rest[3] != u':'))
        return {};
    const int offset = (hours * 60 + minutes) * 60 * (rest[0] == u'-' ? -1 : 1);
    return asUtc.addSecs(-offset).toLocalTime();
}

QString formatIso(const QDateTime& value)
{
    QString out = wallClockText(value.date(), value.time());
    if (value.timeSpec() == Qt::UTC)
        out.append(u'Z');
    else
        appendOffset(out, value.offsetFromUtc());
    return out;
}

} // namespace
