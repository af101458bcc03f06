// WholesaleService: construction, the pricing of orders and the orders themselves. The price
// lists are in wholesale_price_lists.cpp, the packagings in wholesale_packagings.cpp, the
// delivery notes in wholesale_deliveries.cpp.

#include "features/wholesale/data/wholesale_service.h"

#include "core/database/database_connection.h"
#include "core/database/sql_value.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/quantity.h"
#include "core/utils/text.h"

#include <QSet>

#include <stdexcept>

namespace {

SqlParams paramsOf(const QStringList& values)
{
    SqlParams params;
    for (const QString& value : values)
        params << value;
    return params;
}

QStringList distinct(QStringList values)
{
    values.removeDuplicates();
    return values;
}

QString invalidQuantity(const Product& product)
{
    return tr(QStringLiteral("Quantité invalide pour « {a} »."), { { QStringLiteral("a"), product.name } });
}

// Pricing reads only the columns its rules, its results and the order's cart lines use, by
// position: the dates and descriptions of the rows are never read (nor converted).
std::optional<QString> optionalText(const QVariant& value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

// The list's columns, read as "l".
const QString listColumns = QStringLiteral("l.id, l.name, l.discount_bp, l.is_active");

// The list of a row that starts with listColumns; none when its id is null (no list).
std::optional<PriceList> listOf(const SqlRow& row)
{
    if (row.at(0).isNull())
        return std::nullopt;
    PriceList list;
    list.id = row.at(0).toString();
    list.name = row.at(1).toString();
    list.discountBp = row.at(2).toLongLong();
    list.isActive = row.at(3).toLongLong() != 0;
    return list;
}

const QString tierColumns = QStringLiteral("id, product_id, min_quantity, price");

PriceListItem tierOf(const SqlRow& row, const QString& listId)
{
    PriceListItem tier;
    tier.id = row.at(0).toString();
    tier.priceListId = listId;
    tier.productId = row.at(1).toString();
    tier.minQuantity = row.at(2).toLongLong();
    tier.price = row.at(3).toLongLong();
    return tier;
}

const QString productColumns = QStringLiteral("id, establishment_id, name, sku, purchase_price, sale_price, promo_price, "
                                              "tax_rate_bp, is_stockable");

Product productOf(const SqlRow& row)
{
    Product product;
    product.id = row.at(0).toString();
    product.establishmentId = row.at(1).toString();
    product.name = row.at(2).toString();
    product.sku = optionalText(row.at(3));
    product.purchasePrice = row.at(4).toLongLong();
    product.salePrice = row.at(5).toLongLong();
    product.promoPrice = row.at(6).isNull() ? std::nullopt : std::optional<qint64>(row.at(6).toLongLong());
    product.taxRateBp = row.at(7).toLongLong();
    product.isStockable = row.at(8).toLongLong() != 0;
    return product;
}

const QString packagingColumns = QStringLiteral("id, product_id, name, quantity");

ProductPackaging packagingOf(const SqlRow& row)
{
    ProductPackaging packaging;
    packaging.id = row.at(0).toString();
    packaging.productId = row.at(1).toString();
    packaging.name = row.at(2).toString();
    packaging.quantity = row.at(3).toLongLong();
    return packaging;
}

} // namespace

WholesaleService::WholesaleService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
    , m_numbering(database)
    , m_sales(database, clock)
{
}

CustomerPriceList WholesaleService::priceListOf(const QString& customerId)
{
    const Customer customer = m_database.customers().existingById(customerId);
    if (!customer.priceListId)
        return {};
    const std::optional<PriceList> list =
        m_database.priceLists().selectOne(QStringLiteral("id = ? AND deleted_at IS NULL"), { *customer.priceListId });
    if (!list)
        return {};
    return { list, m_database.priceListItems().select(QStringLiteral("price_list_id = ? AND deleted_at IS NULL"), { list->id }) };
}

CustomerPriceList WholesaleService::pricesFor(std::optional<PriceList> list, const QStringList& productIds)
{
    if (!list || productIds.isEmpty())
        return {};
    CustomerPriceList prices { std::move(list), {} };
    SqlParams params { prices.list->id };
    params += paramsOf(productIds);
    const SqlRows tiers = m_database.connection().select(
        QStringLiteral("SELECT %1 FROM price_list_items WHERE price_list_id = ? AND deleted_at IS NULL AND product_id IN (%2)")
            .arg(tierColumns, boundMarkers(productIds.size())),
        params);
    prices.tiers.reserve(tiers.size());
    for (const SqlRow& row : tiers)
        prices.tiers.push_back(tierOf(row, prices.list->id));
    return prices;
}

std::vector<PricedWholesaleLine> WholesaleService::price(const QString& customerId,
                                                         const std::vector<WholesaleLineInput>& lines)
{
    QStringList productIds;
    for (const WholesaleLineInput& line : lines)
        productIds << line.productId;
    productIds = distinct(productIds);
    if (productIds.isEmpty())
        return {};
    // The customer and his live list in one statement.
    const SqlRows customer = m_database.connection().select(
        QStringLiteral("SELECT %1 FROM customers c LEFT JOIN price_lists l ON l.id = c.price_list_id "
                       "AND l.deleted_at IS NULL WHERE c.id = ?")
            .arg(listColumns),
        { customerId });
    if (customer.empty())
        throw std::runtime_error(QStringLiteral("customers %1 introuvable").arg(customerId).toStdString());
    return priceWith(pricesFor(listOf(customer.front()), productIds), lines);
}

std::vector<PricedWholesaleLine> WholesaleService::priceWith(const CustomerPriceList& prices,
                                                             const std::vector<WholesaleLineInput>& lines)
{
    QStringList productIds;
    QStringList packagingIds;
    for (const WholesaleLineInput& line : lines) {
        productIds << line.productId;
        if (line.packagingId)
            packagingIds << *line.packagingId;
    }
    productIds = distinct(productIds);
    packagingIds = distinct(packagingIds);

    DatabaseConnection& connection = m_database.connection();
    QHash<QString, Product> products;
    if (!productIds.isEmpty()) {
        for (const SqlRow& row : connection.select(QStringLiteral("SELECT %1 FROM products WHERE id IN (%2)")
                                                       .arg(productColumns, boundMarkers(productIds.size())),
                                                   paramsOf(productIds))) {
            Product product = productOf(row);
            products.insert(product.id, std::move(product));
        }
    }
    QHash<QString, ProductPackaging> packagings;
    if (!packagingIds.isEmpty()) {
        for (const SqlRow& row : connection.select(QStringLiteral("SELECT %1 FROM product_packagings WHERE id IN (%2)")
                                                       .arg(packagingColumns, boundMarkers(packagingIds.size())),
                                                   paramsOf(packagingIds))) {
            ProductPackaging packaging = packagingOf(row);
            packagings.insert(packaging.id, std::move(packaging));
        }
    }

    std::vector<PricedWholesaleLine> priced;
    priced.reserve(lines.size());
    for (const WholesaleLineInput& line : lines) {
        const auto product = products.constFind(line.productId);
        if (product == products.constEnd())
            throw ValidationException(tr(QStringLiteral("Article inconnu.")));
        std::optional<ProductPackaging> packaging;
        qint64 quantity = line.quantity;
        if (line.packagingId) {
            const auto found = packagings.constFind(*line.packagingId);
            if (found == packagings.constEnd() || found->productId != product->id)
                throw ValidationException(tr(QStringLiteral("Conditionnement invalide.")));
            packaging = *found;
            if (__builtin_mul_overflow(line.packs, found->quantity, &quantity))
                throw ValidationException(invalidQuantity(*product));
        }
        if (quantity < 1)
            throw ValidationException(invalidQuantity(*product));
        const ResolvedPrice resolved = line.unitPrice
            ? ResolvedPrice { .price = *line.unitPrice, .source = PriceSource::publicPrice }
            : m_pricing.resolve(prices.tiers, prices.list, *product, quantity);
        const std::optional<qint64> total = mulDivRoundHalfUp(resolved.price, quantity, 1000);
        if (!total)
            throw ValidationException(invalidQuantity(*product));
        priced.push_back({ .product = *product,
                           .packaging = packaging,
                           .packs = packaging ? line.packs : 0,
                           .quantity = quantity,
                           .price = resolved,
                           .nextTier = m_pricing.nextTier(prices.tiers, prices.list, *product, quantity),
                           .lineTotal = *total });
    }
    return priced;
}

CheckoutResult WholesaleService::createOrder(const AppSession& session, const WholesaleOrderDraft& draft)
{
    session.require(QStringLiteral("wholesale.create"));
    if (draft.lines.empty())
        throw ValidationException(tr(QStringLiteral("La commande est vide.")));

    return m_database.transaction([&] {
        const std::optional<Customer> customer = m_database.customers().findById(draft.customerId);
        if (!customer || customer->establishmentId != session.establishment.id || customer->deletedAt)
            throw ValidationException(tr(QStringLiteral("Client introuvable.")));
        QStringList productIds;
        for (const WholesaleLineInput& line : draft.lines)
            productIds << line.productId;
        std::optional<PriceList> list;
        if (customer->priceListId) {
            const SqlRows found = m_database.connection().select(
                QStringLiteral("SELECT %1 FROM price_lists l WHERE l.id = ? AND l.deleted_at IS NULL").arg(listColumns),
                { *customer->priceListId });
            if (!found.empty())
                list = listOf(found.front());
        }
        const CustomerPriceList prices = pricesFor(std::move(list), distinct(productIds));
        const std::vector<PricedWholesaleLine> priced = priceWith(prices, draft.lines);

        std::vector<CartLine> cart;
        cart.reserve(priced.size());
        for (const PricedWholesaleLine& line : priced) {
            if (line.product.establishmentId != session.establishment.id)
                throw ValidationException(tr(QStringLiteral("Article inconnu.")));
            QString name = line.product.name;
            if (line.packaging)
                name += QStringLiteral(" (%1 × %2 de %3)")
                            .arg(QString::number(line.packs), line.packaging->name, Qty::format(line.packaging->quantity));
            cart.push_back({ .productId = line.product.id,
                             .name = name,
                             .sku = line.product.sku,
                             .quantity = line.quantity,
                             .unitPrice = line.price.price,
                             .discount = 0,
                             .taxRateBp = line.product.taxRateBp,
                             .isStockable = line.product.isStockable,
                             .unitCost = line.product.purchasePrice });
        }

        QString note = QStringLiteral("Vente en gros");
        if (prices.list)
            note += QStringLiteral(" — grille ") + prices.list->name;
        const QString notes = draft.notes.trimmed();
        if (!notes.isEmpty())
            note += QStringLiteral(" — ") + notes;

        const CheckoutRequest request {
            .lines = cart,
            .globalDiscount = 0,
            .customerId = customer->id,
            .payments = draft.payments,
            .notes = note,
        };
        CheckoutResult result = m_sales.checkout(session, request);

        nlohmann::ordered_json values {
            { "number", result.sale.invoiceNumber.toStdString() },
            { "lines", static_cast<qint64>(cart.size()) },
            { "total", result.sale.totalAmount },
        };
        values["price_list"] = prices.list ? nlohmann::ordered_json(prices.list->name.toStdString()) : nullptr;
        m_audit.log(session, QStringLiteral("wholesale_order"), QStringLiteral("sale"),
                    { .entityId = result.sale.id, .newValues = values });
        return result;
    });
}

std::optional<std::pair<Product, std::optional<ProductPackaging>>>
WholesaleService::findByBarcode(const QString& establishmentId, const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<ProductPackaging> packaging = m_database.productPackagings().selectOne(
        QStringLiteral("barcode = ? AND deleted_at IS NULL"), { trimmed });
    if (packaging) {
        const Product product = m_database.products().existingById(packaging->productId);
        if (product.establishmentId == establishmentId)
            return std::make_pair(product, packaging);
    }
    const std::vector<Product> products = m_database.products().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND (barcode = ? OR sku = ?)"),
        { establishmentId, trimmed, trimmed }, QStringLiteral("rowid LIMIT 1"));
    if (products.empty())
        return std::nullopt;
    return std::make_pair(products.front(), std::optional<ProductPackaging>());
}

std::optional<Sale> WholesaleService::findSale(const QString& establishmentId, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::vector<Sale> sales = m_database.sales().select(
        QStringLiteral("establishment_id = ? AND invoice_number LIKE ? ESCAPE '\\'"),
        { establishmentId, QStringLiteral("%") + likeLiteral(trimmed) }, QStringLiteral("julianday(sale_date) DESC, rowid DESC LIMIT 1"));
    if (sales.empty())
        return std::nullopt;
    return sales.front();
}
