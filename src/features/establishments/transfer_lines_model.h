#pragma once

// The lines of the send dialog as a table model: one line per stock row, in the rows' order,
// with the product's name, its stock ("En stock : …") and the quantity to send, the one column
// that can be edited.
//
//   1. The quantity's text is kept as typed (EditRole and DisplayRole give it back), and so is
//      the quantity read from it, above the row's stock too: lowering it would send what was not
//      asked. A text that reads as zero, less or nothing removes the product from quantities().
//   2. A view paints the lines it shows only: no widget per line; a quantity being typed has the
//      one editor the view opens for it.

#include "features/establishments/shop_transfer_service.h"

#include <QAbstractTableModel>
#include <QHash>

#include <vector>

class TransferLinesModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { nameColumn, stockColumn, quantityColumn, columnCount_ };

    explicit TransferLinesModel(std::vector<StockRow> stock, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Offers `stock` in place of the lines offered so far, forgetting what was typed.
    void setStock(std::vector<StockRow> stock);

    // The line of a product; -1 when it is not offered.
    int lineOf(const QString& productId) const { return m_lines.value(productId, -1); }
    const StockRow& rowAt(int line) const { return m_stock.at(static_cast<std::size_t>(line)); }
    // Product id → quantity in thousandths, only above zero.
    const TransferQuantities& quantities() const { return m_quantities; }

signals:
    void quantitiesChanged();

private:
    std::vector<StockRow> m_stock;
    QHash<QString, int> m_lines;
    QHash<int, QString> m_typed;
    TransferQuantities m_quantities;
};
