#pragma once

// What production works with: the draft of a bill of materials, the read models of a bill and of
// a production order with their cost figures, the consumption reported at completion and the
// order statuses. Quantities are thousandths (1000 = one unit); amounts are minor units of the
// organisation's currency; prices on product rows include tax.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/trade_tables.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ProductionStatus {
inline const QString planned = QStringLiteral("planned");
inline const QString inProgress = QStringLiteral("in_progress");
inline const QString done = QStringLiteral("done");
inline const QString cancelled = QStringLiteral("cancelled");
// "planned" and "in_progress": the order can still be started, cancelled or completed.
bool isOpen(const QString& status);
} // namespace ProductionStatus

struct BomLineInput {
    QString componentId;
    qint64 quantity = 0; // per batch
};

struct BomDraft {
    QString productId;
    qint64 outputQuantity = 0;
    std::vector<BomLineInput> lines;
    qint64 laborCost = 0;
    qint64 overheadCost = 0;
    QString notes; // as typed; trimmed when stored
};

// The price without tax of `product`, the base of every margin.
qint64 netSalePrice(const Product& product);
// The margin of a unit made at `unitCost` on the net price of `product`, in basis points; absent
// when the net price is below 1. Negative when the cost exceeds the price.
std::optional<qint64> marginBpOf(const Product& product, qint64 unitCost);

// A bill in force with its product and its materials (by material name), as read when built:
// the figures follow the purchase and sale prices of that moment.
struct BomView {
    ProductionBom bom;
    Product product;
    std::vector<std::pair<ProductionBomItem, Product>> lines;

    // The materials of one batch, each line rounded by itself.
    qint64 materialCost() const;
    // The cost of one unit: labour, materials and overhead of a batch over its output.
    qint64 unitCost() const;
    std::optional<qint64> marginBp() const;
};

struct OrderLine {
    ProductionOrderItem item;
    Product component;
    qint64 available = 0; // the material's balance in the order's warehouse when read
};

struct ProductionOrderView {
    ProductionOrder order;
    Product product;
    std::vector<OrderLine> lines; // by material name

    bool hasShortage() const;
};

// A quantity actually consumed on one line of the order being completed.
struct ConsumptionInput {
    QString itemId;
    qint64 quantity = 0;
};

// A material the open orders need beyond the default warehouse's stock.
struct ShortageEntry {
    Product component;
    qint64 needed = 0;
    qint64 available = 0;
};
