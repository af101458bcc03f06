#pragma once

// One row of a query as it is stepped, read in place from the statement: typed values without
// the QVariant of each column and the SqlRow around them. For a reader that decodes a large
// result straight into its own values (DatabaseConnection::each). A row, and every value read
// from it, is only looked at during the call that hands it over; the texts are copied out.

#include "core/database/sql_value.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <string_view>

class ColumnTexts;
struct sqlite3_value;

class StatementRow final
{
public:
    // `texts` (one per column, or null) shares the texts that repeat down a column between rows.
    StatementRow(sqlite3_value* const* values, int count, const std::shared_ptr<const SqlRow::Columns>& columns,
                 ColumnTexts* texts)
        : m_values(values)
        , m_count(count)
        , m_columns(columns)
        , m_texts(texts)
    {
    }

    int size() const { return m_count; }
    // The result's column names, as SqlRow has them.
    const std::shared_ptr<const SqlRow::Columns>& columns() const { return m_columns; }

    bool isNull(int index) const;
    // The stored value as an integer (0 for null), as a number, as text (empty for null), as bytes.
    qint64 integer(int index) const;
    double real(int index) const;
    QString text(int index) const;
    // The text of a column whose values repeat down the result (a shop, a unit, a status): one
    // shared string per distinct value from the second row on, as select gives every text. For
    // a column of distinct values (ids, names) text() costs less.
    QString sharedText(int index) const;
    QByteArray blob(int index) const;
    // The text's UTF-8 bytes in place (empty for null), valid only during the call: for a reader
    // that compares or looks up millions of texts without making a string of each.
    std::string_view utf8(int index) const;
    std::optional<qint64> optionalInteger(int index) const;
    std::optional<QString> optionalText(int index) const;
    // The value as `DatabaseConnection::select` gives it (texts shared).
    QVariant value(int index) const;
    // The engine's own value, for the data layer's readers.
    sqlite3_value* handle(int index) const { return m_values[index]; }

private:
    sqlite3_value* const* m_values;
    int m_count;
    const std::shared_ptr<const SqlRow::Columns>& m_columns;
    ColumnTexts* m_texts;
};
