#pragma once

// The synchronised tables as the changes name them, and the changes' payloads read into them:
// which table an entity name leads to (tableFor), and a payload's values in the stored forms of
// that table's columns (sqlValues). The applier writes what these read; the rules, the conflict
// resolver and the synchronisation screens read payloads through the same lookup, so all of
// them read a payload alike. Reads the database's table declarations only, never its rows.
//
// Payload keys are matched to the table's columns ignoring case and underscores
// ("unitPrice", "unit_price" and "UNITPRICE" name one column); each value is converted by the
// column's declared type:
//   date-time  ISO-8601 text (any offset, or UTC) or milliseconds since 1970 → stored text;
//   boolean    true/false, a number (not 0: true) or the text "true" → 1 or 0;
//   integer    a number or a text of digits;
//   blob       Base64 text or an array of bytes;
//   text       a text, or any other value as its JSON text.
// Values meet the bounds of typed ones before they are converted: integers within the amount
// bound (quantities within the quantity bound), texts within their declared length, numbers of
// any size read without an undefined conversion, prices, costs and quantities not below 0;
// outside them, "Valeur hors limites : {champ}.".

#include "core/database/sql_value.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <vector>

class AppDatabase;
class Table;
struct RemoteChange;
struct TableColumn;

class SyncedTables final
{
public:
    explicit SyncedTables(AppDatabase& database);

    // The synchronised table of an entity name: the name followed by "s", by "es", with a final
    // "y" turned into "ies", or the name itself, the first that names a table having `id`,
    // `version` and `sync_status` and not kept on this computer only; nullptr when none does.
    Table* tableFor(const QString& entityName);

    // The payload's values for the table's columns, in the table's column order, each in its
    // stored form (date-times as stored text, booleans as 1 and 0, bytes as bytes). A column the
    // payload does not mention is absent; a key that matches no column is ignored. Throws
    // ValidationException naming the column for a value its type cannot take (a text that is
    // no ISO-8601 date-time, no integer), or "Valeur hors limites : {champ}." past its bound.
    ColumnValues sqlValues(const Table& table, const nlohmann::ordered_json& payload) const;
    // A pulled change's values; none when it names no table or its payload cannot be read (its
    // own refusal says why when it is written).
    ColumnValues pulledValues(const RemoteChange& change);

    // The value as a bound parameter: null, integer (bool as 1 or 0), real, text, blob; a list
    // of numbers as a blob of those bytes; anything else as its text form.
    static QVariant variableFor(const QVariant& value);
    // Whether a stored value and a new value (stored forms) are the same for the column:
    // date-times as instants (the same moment at another offset is no difference), numbers by
    // value, others by type and value.
    static bool sameValue(const TableColumn& column, const QVariant& stored, const QVariant& value);

private:
    void buildTables();
    const std::vector<QString>& normalizedColumns(const Table& table) const;

    AppDatabase& m_database;
    bool m_tablesBuilt = false;
    QHash<QString, Table*> m_tables;        // SQL name → table, every table of the database
    QHash<QString, Table*> m_byEntityName;  // entity name → its table (nullptr: none), as found
    // Column names without "_", lower-cased, in column order; per table, built on first use.
    mutable QHash<const Table*, std::vector<QString>> m_normalizedColumns;
};
