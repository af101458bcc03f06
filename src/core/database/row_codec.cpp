#include "core/database/row_codec.h"

#include "core/database/date_time_codec.h"

#include <QHashFunctions>

#include <stdexcept>

namespace row_codec {

namespace {

const QVariant& required(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    if (value.isNull())
        throw std::runtime_error("Null value read for the non-nullable column " + column.toStdString());
    return value;
}

QDateTime readDateTime(const QVariant& value)
{
    // Written values are always text; an integer is read as seconds since the epoch, as the
    // engine's own unixepoch() gives it.
    if (value.typeId() == QMetaType::LongLong)
        return QDateTime::fromSecsSinceEpoch(value.toLongLong(), Qt::UTC);
    return DateTimeCodec::fromSql(value.toString());
}

} // namespace

QString text(const SqlRow& row, const QString& column)
{
    return required(row, column).toString();
}

std::optional<QString> optionalText(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

qint64 integer(const SqlRow& row, const QString& column)
{
    return required(row, column).toLongLong();
}

std::optional<qint64> optionalInteger(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    return value.isNull() ? std::nullopt : std::optional(value.toLongLong());
}

bool boolean(const SqlRow& row, const QString& column)
{
    return required(row, column).toLongLong() != 0;
}

std::optional<bool> optionalBoolean(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    return value.isNull() ? std::nullopt : std::optional(value.toLongLong() != 0);
}

QDateTime dateTime(const SqlRow& row, const QString& column)
{
    return readDateTime(required(row, column));
}

std::optional<QDateTime> optionalDateTime(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    return value.isNull() ? std::nullopt : std::optional(readDateTime(value));
}

QByteArray blob(const SqlRow& row, const QString& column)
{
    return required(row, column).toByteArray();
}

std::optional<QByteArray> optionalBlob(const SqlRow& row, const QString& column)
{
    const QVariant& value = row.value(column);
    return value.isNull() ? std::nullopt : std::optional(value.toByteArray());
}

QVariant toSql(const QDateTime& v)
{
    return DateTimeCodec::toSql(v);
}

nlohmann::ordered_json toJson(const QDateTime& v, DateTimeJson form)
{
    if (form == DateTimeJson::IsoText)
        return DateTimeCodec::toIsoText(v).toStdString();
    return v.toMSecsSinceEpoch();
}

nlohmann::ordered_json toJson(const QByteArray& v, DateTimeJson)
{
    return v.toBase64().toStdString();
}

QString describe(const QDateTime& v)
{
    return DateTimeCodec::toIsoText(v);
}

QString describe(const QByteArray& v)
{
    return QStringLiteral("<%1 bytes>").arg(v.size());
}

size_t hashOf(const QString& v, size_t seed)
{
    return qHash(v, seed);
}

size_t hashOf(qint64 v, size_t seed)
{
    return qHash(v, seed);
}

size_t hashOf(bool v, size_t seed)
{
    return qHash(v, seed);
}

size_t hashOf(const QDateTime& v, size_t seed)
{
    return qHash(v.toMSecsSinceEpoch(), seed);
}

size_t hashOf(const QByteArray& v, size_t seed)
{
    return qHash(v, seed);
}

} // namespace row_codec
