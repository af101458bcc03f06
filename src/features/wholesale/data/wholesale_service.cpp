// WholesaleService: construction, the pricing of orders and the orders themselves. The price
// lists are in wholesale_price_lists.cpp, the packagings in wholesale_packagings.cpp, the
// delivery notes in wholesale_deliveries.cpp.

#include "features/wholesale/data/wholesale_service.h"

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

CustomerPriceList WholesaleService::priceListFor(const Customer& customer, const QStringList& productIds)
{
    if (!customer.priceListId)
        return {};
    const std::optional<PriceList> list =
        m_database.priceLists().selectOne(QStringLiteral("id = ? AND deleted_at IS NULL"), { *customer.priceListId });
    if (!list)
        return {};
    QString where = QStringLiteral("price_list_id = ? AND deleted_at IS NULL");
    SqlParams params { list->id };
    if (!productIds.isEmpty()) {
        where += QStringLiteral(" AND product_id IN (%1)").arg(boundMarkers(productIds.size()));
        params += paramsOf(productIds);
    }
    return { list, m_database.priceListItems().select(where, params) };
}

CustomerPriceList WholesaleService::priceListOf(const QString& customerId)
{
    return priceListFor(m_database.customers().existingById(customerId), {});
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
    return priceWith(priceListFor(m_database.customers().existingById(customerId), productIds), lines);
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

    QHash<QString, Product> products;
    if (!productIds.isEmpty()) {
        for (Product& product : m_database.products().select(
                 QStringLiteral("id IN (%1)").arg(boundMarkers(productIds.size())), paramsOf(productIds)))
            products.insert(product.id, std::move(product));
    }
    QHash<QString, ProductPackaging> packagings;
    if (!packagingIds.isEmpty()) {
        for (ProductPackaging& packaging : m_database.productPackagings().select(
                 QStringLiteral("id IN (%1)").arg(boundMarkers(packagingIds.size())), paramsOf(packagingIds)))
            packagings.insert(packaging.id, std::move(packaging));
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
        const CustomerPriceList prices = priceListFor(*customer, distinct(productIds));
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
