#pragma once

// The values of wholesale selling: where a line's price comes from, the resolved price, an order
// line as entered and as priced, and the drafts and views of orders, price lists and delivery
// notes. Money in minor units, quantities in thousandths, rates in basis points.

#include "features/sales/domain/sale_values.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/trade_tables.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// Where a line's unit price comes from, in the order the rules try them.
// `typed`: a price typed on the line by hand, which no rule of the list gave.
enum class PriceSource { publicPrice, tier, discount, typed };

// The French label the order screen shows for a source (passed through `tr` by the caller).
QString priceSourceLabel(PriceSource source);

struct ResolvedPrice {
    qint64 price = 0;  // minor units for one unit (1000 thousandths)
    PriceSource source = PriceSource::publicPrice;
    std::optional<PriceListItem> tier;  // present only for PriceSource::tier

    bool operator==(const ResolvedPrice&) const = default;
};

// One order line as entered: by packaging (packs) or by unit (quantity).
struct WholesaleLineInput {
    QString productId;
    std::optional<QString> packagingId;
    qint64 packs = 0;                    // whole packagings; 0 when sold by unit
    qint64 quantity = 0;                 // thousandths; 0 when sold by packaging
    std::optional<qint64> unitPrice;     // a price typed by hand

    bool operator==(const WholesaleLineInput&) const = default;
};

// A line as `price` gives it. Its product, packaging and tiers carry the columns pricing and
// orders read (the product's id, establishment, name, SKU, prices, tax rate and stockable flag;
// the packaging's id, product, name and quantity; the tier's id, list, product, minimum and
// price), not their dates or other columns.
struct PricedWholesaleLine {
    Product product;
    std::optional<ProductPackaging> packaging;
    qint64 packs = 0;
    qint64 quantity = 0;  // thousandths actually sold
    ResolvedPrice price;
    std::optional<PriceListItem> nextTier;
    qint64 lineTotal = 0;  // price × quantity ÷ 1000, halves away from zero (checked when priced)

    qint64 total() const { return lineTotal; }
    bool operator==(const PricedWholesaleLine&) const = default;
};

// A customer's price list (absent when none or deleted) and its live tiers.
struct CustomerPriceList {
    std::optional<PriceList> list;
    std::vector<PriceListItem> tiers;
};

struct WholesaleOrderDraft {
    QString customerId;
    std::vector<WholesaleLineInput> lines;
    std::vector<PaymentInput> payments;
    QString notes;
};

struct TierInput {
    QString productId;
    qint64 minQuantity = 0;
    qint64 price = 0;
};

struct PriceListView {
    PriceList list;
    std::vector<std::pair<PriceListItem, Product>> items;  // by product name, then minimum
    int customerCount = 0;
};

struct PackagingInput {
    QString productId;
    std::optional<QString> id;  // absent for a new packaging
    QString name;
    qint64 quantity = 0;
    QString barcode;
    bool isDefault = false;
};

// What is left to deliver of one sale line.
struct DeliverableItem {
    SaleItem item;
    qint64 delivered = 0;
    std::optional<ProductPackaging> packaging;  // the product's preferred packaging

    qint64 remaining() const { return item.quantity - delivered; }
};

struct DeliveryLineInput {
    QString saleItemId;
    qint64 quantity = 0;
};

struct DeliveryNoteDraft {
    QString saleId;
    std::vector<DeliveryLineInput> lines;
    QString deliveryDay;  // "YYYY-MM-DD"
    QString address;
    QString carrier;
    QString vehicle;
    QString notes;
};

struct DeliveryNoteView {
    DeliveryNote note;
    Customer customer;
    Sale sale;
    std::vector<DeliveryNoteItem> lines;
    QHash<QString, ProductPackaging> packagings;  // product id → preferred packaging
};

struct DeliveryNoteRow {
    DeliveryNote note;
    Customer customer;
    Sale sale;
};
