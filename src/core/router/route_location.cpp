/*
 * Splits locations into path and query, and compares paths with route patterns. Text is cut at its
 * separators before it is decoded, so an encoded separator stays inside its value. parseLocation
 * leaves the path encoded, and matchPattern decodes only the segments it captures.
 */
#include "core/router/route_location.h"

#include <QStringList>
#include <QUrl>

namespace {

QString decoded(const QString& text)
{
    QString spaced = text;
    // Must come before the percent decoding, so that an encoded plus survives: "a+b%2Bc" gives "a
    // b+c".
    spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(spaced.toUtf8());
}

} // namespace

ParsedLocation parseLocation(const QString& location)
{
    ParsedLocation parsed;
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    parsed.path = mark < 0 ? location : location.left(mark);
    if (parsed.path.isEmpty())
        parsed.path = QStringLiteral("/");
    if (mark >= 0) {
        for (const QString& pair : location.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // Only the first "=" splits: "a=b=c" gives "b=c" under "a". A repeated name keeps its
            // last value.
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            if (equals < 0)
                parsed.query.insert(decoded(pair), QString());
            else
                parsed.query.insert(decoded(pair.left(equals)), decoded(pair.mid(equals + 1)));
        }
    }
    return parsed;
}

std::optional<QHash<QString, QString>> matchPattern(const QString& pattern, const QString& path)
{
    const QStringList wanted = pattern.split(QLatin1Char('/'));
    const QStringList given = path.split(QLatin1Char('/'));
    // Empty segments count: "/a/" has three and "/a" two, so they do not match.
    if (wanted.size() != given.size())
        return std::nullopt;
    QHash<QString, QString> parameters;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i].startsWith(QLatin1Char(':'))) {
            if (given[i].isEmpty())
                return std::nullopt;
            parameters.insert(wanted[i].mid(1), QUrl::fromPercentEncoding(given[i].toUtf8()));
        } else if (wanted[i] != given[i]) {
            return std::nullopt;
        }
    }
    return parameters;
}
