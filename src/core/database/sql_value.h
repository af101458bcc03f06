#pragma once

// Values crossing the data layer: parameters, column values and result rows.
//
// A parameter or column value is a QVariant holding one of: null (an invalid QVariant or a
// null of any type), qint64/int/bool (bound as an integer, true as 1), QString (text),
// QByteArray (blob), double, or QDateTime (bound as date-time text, see date_time_codec.h).

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

using SqlParams = QVariantList;

// Column values of a write, in column order: SQL column name and value.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// One result row: values by position, looked up by column name.
class SqlRow
{
public:
    struct Columns {
        QStringList names;
        QHash<QString, int> indexByName;
    };

    SqlRow(std::shared_ptr<const Columns> columns, QVariantList values);

    int size() const { return static_cast<int>(m_values.size()); }
    const QVariant& at(int index) const { return m_values.at(index); }
    bool contains(const QString& column) const;
    // The value of `column`; an unknown column is a programming error (std::out_of_range).
    const QVariant& value(const QString& column) const;
    const QStringList& columnNames() const { return m_columns->names; }

private:
    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
};

using SqlRows = std::vector<SqlRow>;
