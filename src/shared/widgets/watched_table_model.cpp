/*
 * Ties a table model to a watched query and answers Qt's model calls from lines that a derived
 * class stores. A signal from the query leads to the virtual reload(), whose new lines go in
 * through resetLines(); views then ask data(), which passes the role on to a virtual of the
 * derived class. Headers and alignments come from the looks given at construction.
 */
#include "shared/widgets/watched_table_model.h"

WatchedTableModelBase::WatchedTableModelBase(WatchedQuery& query, std::vector<ColumnLook> looks, QObject* parent)
    : WatchedTableModelBase(std::move(looks), parent)
{
    // Only connects the signals: the derived part does not exist yet during this constructor, so
    // its reload() cannot be called from here.
    follow(query);
}

WatchedTableModelBase::WatchedTableModelBase(std::vector<ColumnLook> looks, QObject* parent)
    : QAbstractTableModel(parent)
    , m_looks(std::move(looks))
{
}

void WatchedTableModelBase::follow(WatchedQuery& query)
{
    // Dropped first, or a model that moved to another query would still reload on the old one's
    // signals. On the first call both handles are empty and this does nothing.
    disconnect(m_followed);
    disconnect(m_failures);
    m_query = &query;
    // A re-run that fails does not come here: the lines on view stay as they were.
    m_followed = connect(&query, &WatchedQuery::resultsChanged, this, [this] {
        if (m_query)
            reload();
    });
    m_failures = connect(&query, &WatchedQuery::failed, this, [this] {
        if (m_query)
            reportFailure(m_query->errorText());
    });
}

void WatchedTableModelBase::reportFailure(const QString& failure) const
{
    if (m_onFailed)
        m_onFailed(failure);
}

int WatchedTableModelBase::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : lineCount();
}

int WatchedTableModelBase::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_looks.size());
}

QVariant WatchedTableModelBase::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return display(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return static_cast<int>(m_looks.at(static_cast<std::size_t>(index.column())).alignment.toInt());
    case sortRole:
        return sortKey(index.row(), index.column());
    case Qt::ToolTipRole:
        return toolTip(index.row(), index.column());
    default:
        return {};
    }
}

QVariant WatchedTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_looks.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const ColumnLook& look = m_looks.at(static_cast<std::size_t>(section));
    switch (role) {
    case Qt::DisplayRole:
        return look.header;
    case Qt::TextAlignmentRole:
        return static_cast<int>(look.headerAlignment.toInt());
    default:
        return {};
    }
}

void WatchedTableModelBase::resetLines(const std::function<void()>& replace)
{
    beginResetModel();
    // A throw here would skip endResetModel() and leave the views in the middle of a reset.
    replace();
    endResetModel();
}

void WatchedTableModelBase::reread()
{
    if (m_query)
        reload();
}
