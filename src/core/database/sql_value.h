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
#include <mutex>
#include <utility>
#include <vector>

using SqlParams = QVariantList;

// "?, ?, ?" for a list of `count` bound values (an IN list): only the number of markers depends on
// the input, never the values.
QString boundMarkers(qsizetype count);

// Column values of a write, in column order: SQL column name and value.
using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// The value of `name` among `values`; null when it is not there.
QVariant valueIn(const ColumnValues& values, const QString& name);
// The same, by address: none when it is not there, which differs from a null that is there.
const QVariant* valueOf(const ColumnValues& values, const QString& name);
// The same as text; empty for null.
QString textIn(const ColumnValues& values, const QString& name);
// Sets `name` to `value`, added at the end when it is not there yet.
void setIn(ColumnValues& values, const QString& name, const QVariant& value);

// One result row: values by position, looked up by column name.
class SqlRow
{
public:
    struct Columns {
        QStringList names;
        QHash<QString, int> indexByName;

        // Where the columns a reader wants sit in rows of this shape, worked out on the first row
        // and kept with the shape (the statement's result columns), so a table's reader finds its
        // columns by position whatever order the result lists them in.
        struct Layout {
            const void* reader;
            QString prefix;
            std::vector<int> positions;  // -1: the column is not in the result
        };
        mutable std::mutex layoutsLock;
        mutable std::vector<std::unique_ptr<Layout>> layouts;
    };

    SqlRow(std::shared_ptr<const Columns> columns, QVariantList values);

    int size() const { return static_cast<int>(m_values.size()); }
    const QVariant& at(int index) const { return m_values.at(index); }
    bool contains(const QString& column) const;
    // The value of `column`; an unknown column is a programming error (std::out_of_range).
    const QVariant& value(const QString& column) const;
    const QStringList& columnNames() const { return m_columns->names; }
    // The positions of `count` columns named by `nameAt(i)` (each read as "<prefix>.<name>" with
    // a prefix) in this row, -1 for a missing one; worked out once per result shape, `reader`
    // and prefix. `reader` identifies the list of names and must outlive the rows.
    template <typename NameAt>
    const std::vector<int>& positionsOf(const void* reader, const QString& prefix, size_t count, NameAt&& nameAt) const;

private:
    std::shared_ptr<const Columns> m_columns;
    QVariantList m_values;
};

using SqlRows = std::vector<SqlRow>;

template <typename NameAt>
const std::vector<int>& SqlRow::positionsOf(const void* reader, const QString& prefix, size_t count, NameAt&& nameAt) const
{
    const std::lock_guard guard(m_columns->layoutsLock);
    for (const auto& layout : m_columns->layouts) {
        if (layout->reader == reader && layout->prefix == prefix)
            return layout->positions;
    }
    auto layout = std::make_unique<Columns::Layout>(Columns::Layout { reader, prefix, {} });
    layout->positions.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const QString& name = nameAt(i);
        layout->positions.push_back(m_columns->indexByName.value(prefix.isEmpty() ? name : QString(prefix + u'.' + name), -1));
    }
    m_columns->layouts.push_back(std::move(layout));
    return m_columns->layouts.back()->positions;
}
