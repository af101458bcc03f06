/*
 * Reads single columns of the current row from the engine's value handles, letting SQLite convert
 * when the stored type is not the one asked for. The typed readers turn SQL NULL into zero or an
 * empty value, and the optional ones keep it apart. value() picks a reader by the stored type and
 * takes its texts through sharedText.
 */
#include "core/database/statement_row.h"

#include "core/database/column_texts.h"

#include <sqlite3.h>

// The values are the statement's own column values (sqlite3_column_value), read while the
// connection's lock is held: nothing else can step or reset the statement meanwhile.

bool StatementRow::isNull(int index) const
{
    return sqlite3_value_type(m_values[index]) == SQLITE_NULL;
}

qint64 StatementRow::integer(int index) const
{
    return static_cast<qint64>(sqlite3_value_int64(m_values[index]));
}

double StatementRow::real(int index) const
{
    return sqlite3_value_double(m_values[index]);
}

QString StatementRow::text(int index) const
{
    // The text first, then its size: the engine's documented order for reading a value.
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(m_values[index]));
    // The size counts bytes, not characters: a stored "é" gives 2.
    return text ? QString::fromUtf8(text, sqlite3_value_bytes(m_values[index])) : QString();
}

QString StatementRow::sharedText(int index) const
{
    // Without the per-column stores there is nothing to share, so each call makes its own string.
    if (!m_texts)
        return text(index);
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(m_values[index]));
    return text ? m_texts[index].take(text, sqlite3_value_bytes(m_values[index])) : QString();
}

std::string_view StatementRow::utf8(int index) const
{
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(m_values[index]));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(m_values[index])))
                : std::string_view();
}

QByteArray StatementRow::blob(int index) const
{
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; isNull() tells the
    // two apart.
    const void* bytes = sqlite3_value_blob(m_values[index]);
    return bytes ? QByteArray(static_cast<const char*>(bytes), sqlite3_value_bytes(m_values[index])) : QByteArray();
}

std::optional<qint64> StatementRow::optionalInteger(int index) const
{
    // integer() reads NULL as 0, so the null test decides: a stored 0 stays 0, NULL becomes
    // nullopt.
    return isNull(index) ? std::nullopt : std::optional<qint64>(integer(index));
}

std::optional<QString> StatementRow::optionalText(int index) const
{
    return isNull(index) ? std::nullopt : std::optional<QString>(text(index));
}

QVariant StatementRow::value(int index) const
{
    sqlite3_value* value = m_values[index];
    // The type is read before any conversion, since asking for text can change the type SQLite
    // reports.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(sharedText(index));
    case SQLITE_BLOB:
        return QVariant(blob(index));
    default:
        return QVariant();
    }
}
