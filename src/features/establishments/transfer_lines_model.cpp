/*
 * Keeps what was typed apart from what it means: setData stores the raw text by line number and
 * the parsed quantity by product id, so that the view shows the text again while quantities()
 * gives the amounts. Line numbers hold only for the current stock, so setStock replaces the rows
 * and drops both stores within one model reset. quantitiesChanged follows each accepted edit, and
 * a reset only when that reset discarded quantities.
 */
#include "features/establishments/transfer_lines_model.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"

#include <algorithm>

TransferLinesModel::TransferLinesModel(std::vector<StockRow> stock, QObject* parent)
    : QAbstractTableModel(parent)
{
    setStock(std::move(stock));
}

void TransferLinesModel::setStock(std::vector<StockRow> stock)
{
    beginResetModel();
    m_stock = std::move(stock);
    m_lines.clear();
    m_lines.reserve(static_cast<qsizetype>(m_stock.size()));
    for (std::size_t i = 0; i < m_stock.size(); ++i)
        m_lines.insert(m_stock[i].product.id, static_cast<int>(i));
    m_typed.clear();
    const bool hadQuantities = !m_quantities.empty();
    m_quantities.clear();
    endResetModel();
    // Emitted after endResetModel, so a listener that reads the model back finds the new rows.
    if (hadQuantities)
        emit quantitiesChanged();
}

int TransferLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_stock.size());
}

int TransferLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant TransferLinesModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StockRow& row = rowAt(index.row());
    switch (index.column()) {
    case nameColumn:
        return role == Qt::DisplayRole ? QVariant(row.product.name) : QVariant();
    case stockColumn:
        if (role == Qt::DisplayRole)
            return ::tr(QStringLiteral("En stock : {a}"), { { QStringLiteral("a"), Qty::format(row.quantity) } });
        return {};
    default:
        // Gives back the text, not the parsed value: a typed "0" stays visible in its cell
        // although quantities() has no entry for that product.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_typed.value(index.row());
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>((Qt::AlignRight | Qt::AlignVCenter).toInt());
        return {};
    }
}

bool TransferLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != quantityColumn
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const QString text = value.toString();
    if (text.isEmpty())
        m_typed.remove(index.row());
    else
        m_typed.insert(index.row(), text);
    const StockRow& row = rowAt(index.row());
    const std::optional<qint64> quantity = Qty::parse(text);
    if (!quantity || *quantity <= 0)
        m_quantities.erase(row.product.id);
    else
        m_quantities[row.product.id] = *quantity;  // as typed: the service refuses what the stock cannot give
    emit dataChanged(index, index);
    emit quantitiesChanged();
    return true;
}

Qt::ItemFlags TransferLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == quantityColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}
