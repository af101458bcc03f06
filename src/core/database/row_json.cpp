/*
 * Turns a generically read row into JSON in two ways and reads text back out of such JSON.
 * rowPayload follows the table's declared column types, whereas storedRowJson follows the type
 * each value really has in storage. payloadText accepts either key spelling, so it can read both
 * forms.
 */
#include "core/database/row_json.h"

#include "core/database/date_time_codec.h"
#include "core/database/table.h"

namespace {

// Chooses by stored type alone, so a boolean stays 0 or 1 and a date-time stays the text in the
// file.
nlohmann::ordered_json storedValueJson(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QByteArray:
        return value.toByteArray().toBase64().toStdString();
    default:
        return value.toString().toStdString();
    }
}

} // namespace

nlohmann::ordered_json rowPayload(const Table& table, const SqlRow& row)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const TableColumn& column : table.columns()) {
        const std::string key = column.fieldName.toStdString();
        const QVariant& value = row.value(column.name);
        if (!value.isValid() || value.isNull()) {
            json[key] = nullptr;
            continue;
        }
        switch (column.type) {
        case ColumnType::Integer:
            json[key] = value.toLongLong();
            break;
        case ColumnType::Boolean:
            // Declared type decides here: a stored 1 becomes true, where storedRowJson would give
            // 1.
            json[key] = value.toLongLong() != 0;
            break;
        case ColumnType::DateTime: {
            const QDateTime moment = DateTimeCodec::fromSql(value.toString());
            // Text that does not parse as a date-time is passed on unchanged, so the original
            // value is not lost.
            json[key] = (moment.isValid() ? DateTimeCodec::toIsoText(moment) : value.toString()).toStdString();
            break;
        }
        case ColumnType::Blob:
            json[key] = value.toByteArray().toBase64().toStdString();
            break;
        case ColumnType::Text:
            json[key] = value.toString().toStdString();
            break;
        }
    }
    return json;
}

// Walks the result by position; if two result columns share a name, the later one overwrites the
// earlier.
nlohmann::ordered_json storedRowJson(const SqlRow& row)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (int i = 0; i < row.size(); ++i)
        json[row.columnNames().at(i).toStdString()] = storedValueJson(row.at(i));
    return json;
}

QString payloadText(const nlohmann::ordered_json& payload, const char* camel, const char* snake)
{
    if (!payload.is_object())
        return {};
    // The first spelling that holds a string wins. A null or a number under `camel` does not end
    // the search, so `snake` is still tried.
    for (const char* key : { camel, snake }) {
        if (!key)
            continue;
        const auto found = payload.find(key);
        if (found != payload.end() && found->is_string())
            return QString::fromStdString(found->get<std::string>());
    }
    return {};
}
