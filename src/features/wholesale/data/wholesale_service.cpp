// WholesaleService: construction, the pricing of orders and the orders themselves. The price
// lists are in wholesale_price_lists.cpp, the packagings in wholesale_packagings.cpp, the
// delivery notes in wholesale_deliveries.cpp.

#include "features/wholesale/data/wholesale_service.h"

#include "features/inventory/data/product_units.h"

#include "core/database/database_connection.h"
#include "core/database/sql_value.h"
#include "core/database/statement_row.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/input_bounds.h"
#include "core/utils/quantity.h"
#include "core/utils/text.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace {

// `values` as bound values, after `first` when given: one list of the right size.
SqlParams paramsOf(const QStringList& values, const std::optional<QString>& first = std::nullopt)
{
    // `first` is for a marker that stands before the IN list, such as the price list's id in
    // tiersText.
    SqlParams params;
    params.reserve(values.size() + (first ? 1 : 0));
    if (first)
        params << *first;
    for (const QString& value : values)
        params << value;
    return params;
}

// The ids of the lines' products, each once, in the lines' order.
QStringList productIdsOf(const std::vector<WholesaleLineInput>& lines)
{
    // priceWith compares the size of this list with the number of lines to learn whether a product
    // is repeated, so duplicates must not remain.
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(lines.size()));
    for (const WholesaleLineInput& line : lines)
        ids << line.productId;
    ids.removeDuplicates();
    return ids;
}

// Rows read for an order, sorted by id and looked up by id: no hash table built per pricing.
template <typename Row>
void sortById(std::vector<Row>& rows)
{
    const auto byId = [](const Row& a, const Row& b) { return a.id < b.id; };
    // The engine gives the rows of an IN list in the order of its keys, most often already sorted.
    if (!std::is_sorted(rows.begin(), rows.end(), byId))
        std::sort(rows.begin(), rows.end(), byId);
}

// The row moved out of its list, its id left in place for the look-ups that follow.
template <typename Row>
Row takeRow(Row& row)
{
    // Apart from the id, the row left behind must not be read again. The id matters because
    // findById searches by halves: an emptied one would break the sorted order and make other rows
    // impossible to find.
    Row taken = std::move(row);
    row.id = taken.id;
    return taken;
}

// Needs rows sorted by sortById. The pointer leads into the vector, so it holds only while the
// vector does not grow; it is null when the id is absent.
template <typename Row>
Row* findById(std::vector<Row>& rows, const QString& id)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), id, [](const Row& row, const QString& key) { return row.id < key; });
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

QString invalidQuantity(const Product& product)
{
    return tr(QStringLiteral("Quantité invalide pour « {a} »."), { { QStringLiteral("a"), product.name } });
}

// Pricing reads only the columns its rules, its results and the order's cart lines use, by
// position and straight from the statement: the dates and descriptions of the rows are never
// read (nor converted).

// The list's columns, read as "l".
const QString listColumns = QStringLiteral("l.id, l.name, l.discount_bp, l.is_active");

// The list of a row that starts with listColumns; none when its id is null (no list).
std::optional<PriceList> listOf(const StatementRow& row)
{
    if (row.isNull(0))
        return std::nullopt;
    // Fields outside listColumns, such as establishmentId, keep their initial values: this list is
    // for pricing, not for saving.
    PriceList list;
    list.id = row.text(0);
    list.name = row.text(1);
    list.discountBp = row.integer(2);
    list.isActive = row.integer(3) != 0;
    return list;
}

// readTier reads these columns by position, so both have to change together. The list's id is not
// among them because the query is limited to one list and the caller passes it.
const QString tierColumns = QStringLiteral("id, product_id, min_quantity, price");

// Each reader fills a row already in place in its list, so no row is copied on the way.
void readTier(const StatementRow& row, const QString& listId, PriceListItem& tier)
{
    tier.id = row.text(0);
    tier.priceListId = listId;
    tier.productId = row.text(1);
    tier.minQuantity = row.integer(2);
    tier.price = row.integer(3);
}

// The order is that of the positions in readProduct. A column added in the middle shifts those
// after it; one added at the end leaves them in place.
const QString productColumns = QStringLiteral("id, establishment_id, name, sku, purchase_price, sale_price, promo_price, "
                                              "tax_rate_bp, is_stockable, unit_id");

void readProduct(const StatementRow& row, Product& product)
{
    product.id = row.text(0);
    product.establishmentId = row.sharedText(1);
    product.name = row.text(2);
    product.sku = row.optionalText(3);
    product.purchasePrice = row.integer(4);
    product.salePrice = row.integer(5);
    product.promoPrice = row.optionalInteger(6);
    product.taxRateBp = row.integer(7);
    product.isStockable = row.integer(8) != 0;
    product.unitId = row.optionalText(9);
}

// The positions are those of readPackaging. The product's id is read so that priceWith can check
// that the packaging belongs to the line's product.
const QString packagingColumns = QStringLiteral("id, product_id, name, quantity");

void readPackaging(const StatementRow& row, ProductPackaging& packaging)
{
    packaging.id = row.text(0);
    packaging.productId = row.text(1);
    packaging.name = row.sharedText(2);
    packaging.quantity = row.integer(3);
}

// The text of a statement whose IN list has `count` markers, built once per count and kept
// (`build` gives it for a count): an order prices again on every change of the screen.
template <typename Build>
const QString& textFor(QHash<qsizetype, QString>& texts, qsizetype count, Build&& build)
{
    // The result refers to an entry of the hash, and a later insertion may move the entries. It is
    // meant to be passed straight to a query, not kept.
    auto it = texts.find(count);
    if (it == texts.end())
        it = texts.insert(count, build(boundMarkers(count)));
    return *it;
}

// The list's id is bound first, then the products: paramsOf is called with the id as `first` to
// match.
const QString& tiersText(qsizetype count)
{
    // One cache per thread, so it needs no lock.
    thread_local QHash<qsizetype, QString> texts;
    return textFor(texts, count, [](const QString& markers) {
        return QStringLiteral("SELECT %1 FROM price_list_items WHERE price_list_id = ? AND deleted_at IS NULL "
                              "AND product_id IN (%2)")
            .arg(tierColumns, markers);
    });
}

// Selects by id alone, without regard to the establishment; createOrder checks that on the priced
// lines.
const QString& productsText(qsizetype count)
{
    thread_local QHash<qsizetype, QString> texts;
    return textFor(texts, count, [](const QString& markers) {
        return QStringLiteral("SELECT %1 FROM products WHERE id IN (%2)").arg(productColumns, markers);
    });
}

const QString& packagingsText(qsizetype count)
{
    thread_local QHash<qsizetype, QString> texts;
    return textFor(texts, count, [](const QString& markers) {
        return QStringLiteral("SELECT %1 FROM product_packagings WHERE id IN (%2)").arg(packagingColumns, markers);
    });
}

} // namespace

// The helpers are built on the same database object, which lets createOrder run the checkout and
// the audit entry inside the transaction it opens.
WholesaleService::WholesaleService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
    , m_numbering(database)
    , m_sales(database, clock)
{
}

// Gives the customer's list with all its live tiers, whatever the product. A customer may still
// hold the id of a deleted list: he then gets the same empty result as a customer without one.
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

// Completes a list that is already loaded with its tiers for the given products. Without a list or
// without products the result is empty, and holds no list either.
CustomerPriceList WholesaleService::pricesFor(std::optional<PriceList> list, const QStringList& productIds)
{
    if (!list || productIds.isEmpty())
        return {};
    // The list is moved from here on, so the lines below read prices.list and no longer the
    // parameter.
    CustomerPriceList prices { std::move(list), {} };
    // Room for two tiers per product, so that the rows are seldom moved as the list grows.
    prices.tiers.reserve(static_cast<size_t>(productIds.size()) * 2);
    m_database.connection().each(tiersText(productIds.size()), paramsOf(productIds, prices.list->id), [&](const StatementRow& row) {
        readTier(row, prices.list->id, prices.tiers.emplace_back());
    });
    return prices;
}

// Prices the lines for a customer without saving anything. An empty order returns before the
// customer is even looked up.
std::vector<PricedWholesaleLine> WholesaleService::price(const QString& customerId,
                                                         const std::vector<WholesaleLineInput>& lines)
{
    const QStringList productIds = productIdsOf(lines);
    if (productIds.isEmpty())
        return {};
    // The customer and his live list in one statement.
    static const QString customerList = QStringLiteral("SELECT %1 FROM customers c LEFT JOIN price_lists l "
                                                       "ON l.id = c.price_list_id AND l.deleted_at IS NULL WHERE c.id = ?")
                                            .arg(listColumns);
    // Tells an unknown customer from one without a list, as both leave `list` empty. The LEFT JOIN
    // gives a row for a customer without a list, and the test on the list's deletion is in its ON
    // clause for the same reason: in the WHERE clause, it would drop a customer whose list is
    // deleted and report him as unknown.
    bool found = false;
    std::optional<PriceList> list;
    m_database.connection().each(customerList, { customerId }, [&](const StatementRow& row) {
        if (!found)
            list = listOf(row);
        found = true;
    });
    if (!found)
        throw std::runtime_error(QStringLiteral("customers %1 introuvable").arg(customerId).toStdString());
    return priceWith(pricesFor(std::move(list), productIds), lines, productIds);
}

// Shared by price and createOrder, so both apply the same rules. productIds must be the distinct
// products of these lines, as productIdsOf gives them. The results follow the order of the lines,
// and the first invalid line stops the whole pricing.
std::vector<PricedWholesaleLine> WholesaleService::priceWith(const CustomerPriceList& prices,
                                                             const std::vector<WholesaleLineInput>& lines,
                                                             const QStringList& productIds)
{
    QStringList packagingIds;
    packagingIds.reserve(static_cast<qsizetype>(lines.size()));
    for (const WholesaleLineInput& line : lines) {
        if (line.packagingId)
            packagingIds << *line.packagingId;
    }
    // Counted before the duplicates go, for the comparison that follows.
    const qsizetype packedLines = packagingIds.size();
    packagingIds.removeDuplicates();
    // Each product (packaging) on one line only, as most orders have them: moved into its line.
    const bool productsOnce = productIds.size() == static_cast<qsizetype>(lines.size());
    // Lines with packagings A, B and A make 3 packed lines but 2 ids, so the rows are copied:
    // moving A into the first line would leave the third with an emptied row.
    const bool packagingsOnce = packagingIds.size() == packedLines;

    DatabaseConnection& connection = m_database.connection();
    std::vector<Product> products;
    if (!productIds.isEmpty()) {
        products.reserve(static_cast<size_t>(productIds.size()));
        connection.each(productsText(productIds.size()), paramsOf(productIds),
                        [&](const StatementRow& row) { readProduct(row, products.emplace_back()); });
        // Sorted once all the rows are read. The vector no longer grows after that, so the
        // pointers found in the loop stay valid.
        sortById(products);
    }
    std::vector<ProductPackaging> packagings;
    if (!packagingIds.isEmpty()) {
        packagings.reserve(static_cast<size_t>(packagingIds.size()));
        connection.each(packagingsText(packagingIds.size()), paramsOf(packagingIds),
                        [&](const StatementRow& row) { readPackaging(row, packagings.emplace_back()); });
        sortById(packagings);
    }

    std::vector<PricedWholesaleLine> priced;
    priced.reserve(lines.size());
    for (const WholesaleLineInput& line : lines) {
        Product* const product = findById(products, line.productId);
        if (!product)
            throw ValidationException(tr(QStringLiteral("Article inconnu.")));
        std::optional<ProductPackaging> packaging;
        // The line's own quantity counts only without a packaging; otherwise the product computed
        // below replaces it.
        qint64 quantity = line.quantity;
        if (line.packagingId) {
            ProductPackaging* const found = findById(packagings, *line.packagingId);
            // The packagings were read by id alone, so a line could name one that belongs to
            // another product.
            if (!found || found->productId != product->id)
                throw ValidationException(tr(QStringLiteral("Conditionnement invalide.")));
            // Packs are a plain count and the packaging's quantity is in thousandths: 3 cartons of
            // 12000 give 36000, or 36 units. The built-in reports a result too large for 64 bits,
            // which would otherwise be used as a wrong quantity.
            if (__builtin_mul_overflow(line.packs, found->quantity, &quantity))
                throw ValidationException(invalidQuantity(*product));
            packaging = packagingsOnce ? takeRow(*found) : *found;
        }
        // A barcode or a number typed twice into the cartons is no quantity a shop sells.
        if (quantity < 1 || !Bounds::isQuantity(quantity))
            throw ValidationException(invalidQuantity(*product));
        // The unit is checked against the total quantity, once the packs are multiplied out.
        requireFitsUnit(quantity, productUnit(m_database, *product));
        // A typed price of zero is accepted; a negative one is not.
        if (line.unitPrice && (*line.unitPrice < 0 || !Bounds::isAmount(*line.unitPrice)))
            throw ValidationException(tr(QStringLiteral("Prix invalide pour « {a} »."), { { QStringLiteral("a"), product->name } }));
        // A typed price takes the place of the list and its tiers. Otherwise the rules receive
        // this line's quantity alone: two lines for the same product are not added together to
        // reach a tier.
        ResolvedPrice resolved = line.unitPrice
            ? ResolvedPrice { .price = *line.unitPrice, .source = PriceSource::typed }
            : m_pricing.resolve(prices.tiers, prices.list, *product, quantity);
        // The price is for one unit and the quantity is in thousandths, hence the division: 333 ×
        // 1500 / 1000 = 499.5, rounded to 500. No result means that the total cannot be given, and
        // the line is refused.
        const std::optional<qint64> total = mulDivRoundHalfUp(resolved.price, quantity, 1000);
        if (!total)
            throw ValidationException(invalidQuantity(*product));
        // Looked up even when the price was typed. It must come before the product is moved into
        // the result.
        std::optional<PriceListItem> nextTier = m_pricing.nextTier(prices.tiers, prices.list, *product, quantity);
        // Without a packaging the count is forced to 0, whatever the input holds.
        const qint64 packs = packaging ? line.packs : 0;
        // The move comes last because the checks, the prices and the error messages above still
        // read the product.
        priced.push_back({ .product = productsOnce ? takeRow(*product) : *product,
                           .packaging = std::move(packaging),
                           .packs = packs,
                           .quantity = quantity,
                           .price = std::move(resolved),
                           .nextTier = std::move(nextTier),
                           .lineTotal = *total });
    }
    return priced;
}

// Turns the draft into a sale. The lines are priced again inside the transaction, from the rows as
// they stand then; of the amounts in the lines, only the typed unit prices are taken up. The sale
// and its audit entry belong to the same transaction.
CheckoutResult WholesaleService::createOrder(const AppSession& session, const WholesaleOrderDraft& draft)
{
    session.require(QStringLiteral("wholesale.create"));
    if (draft.lines.empty())
        throw ValidationException(tr(QStringLiteral("La commande est vide.")));

    return m_database.transaction([&] {
        // An unknown customer, one of another establishment and a deleted one give the same
        // message.
        const std::optional<Customer> customer = m_database.customers().findById(draft.customerId);
        if (!customer || customer->establishmentId != session.establishment.id || customer->deletedAt)
            throw ValidationException(tr(QStringLiteral("Client introuvable.")));
        const QStringList productIds = productIdsOf(draft.lines);
        std::optional<PriceList> list;
        // The customer is already loaded, so the list is read alone, without the join used by
        // price. If it has been deleted, no row comes back and the order is priced without a list.
        if (customer->priceListId) {
            m_database.connection().each(
                QStringLiteral("SELECT %1 FROM price_lists l WHERE l.id = ? AND l.deleted_at IS NULL").arg(listColumns),
                { *customer->priceListId }, [&](const StatementRow& row) { list = listOf(row); });
        }
        const CustomerPriceList prices = pricesFor(std::move(list), productIds);
        const std::vector<PricedWholesaleLine> priced = priceWith(prices, draft.lines, productIds);

        std::vector<CartLine> cart;
        cart.reserve(priced.size());
        for (const PricedWholesaleLine& line : priced) {
            // Pricing selects products by id alone, so this is where a product of another
            // establishment is refused, with the message used for an unknown one.
            if (line.product.establishmentId != session.establishment.id)
                throw ValidationException(tr(QStringLiteral("Article inconnu.")));
            // The cart line counts units, so the packs survive only in its name, for example "3 ×
            // Carton". Passing the three values to a single arg() call matters: with chained
            // calls, a packaging name that contains "%3" would itself be substituted.
            QString name = line.product.name;
            if (line.packaging)
                name += QStringLiteral(" (%1 × %2 de %3)")
                            .arg(QString::number(line.packs), line.packaging->name, Qty::format(line.packaging->quantity));
            // The quantity is the total and the price is per unit, not per pack. The discount
            // stays at 0 because the price resolved for the line is already the final one.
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

        // The parts are joined in a fixed order, with the list and the user's notes present only
        // when there are some: "Vente en gros — grille Revendeurs — Livrer le matin".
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
        // The order is recorded as an ordinary sale. This comes before the audit entry, which
        // needs the sale's id, invoice number and total.
        CheckoutResult result = m_sales.checkout(session, request);

        nlohmann::ordered_json values {
            { "number", result.sale.invoiceNumber.toStdString() },
            { "lines", static_cast<qint64>(cart.size()) },
            { "total", result.sale.totalAmount },
        };
        // The key is present in each entry, with null for an order priced without a list.
        values["price_list"] = prices.list ? nlohmann::ordered_json(prices.list->name.toStdString()) : nullptr;
        m_audit.log(session, QStringLiteral("wholesale_order"), QStringLiteral("sale"),
                    { .entityId = result.sale.id, .newValues = values });
        return result;
    });
}

// Looks for a packaging first, then for a product by barcode or SKU. In the result, an absent
// packaging means that the code is the product's own.
std::optional<std::pair<Product, std::optional<ProductPackaging>>>
WholesaleService::findByBarcode(const QString& establishmentId, const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<ProductPackaging> packaging = m_database.productPackagings().selectOne(
        QStringLiteral("barcode = ? AND deleted_at IS NULL"), { trimmed });
    // A packaging has no establishment of its own, so its product's is compared. When it differs,
    // the search goes on among the products instead of ending here.
    if (packaging) {
        const Product product = m_database.products().existingById(packaging->productId);
        if (product.establishmentId == establishmentId)
            return std::make_pair(product, packaging);
    }
    // The last argument ends the statement, so it carries the LIMIT along with the order. If the
    // code is the barcode of one product and the SKU of another, the lower rowid wins, not the
    // barcode.
    const std::vector<Product> products = m_database.products().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND (barcode = ? OR sku = ?)"),
        { establishmentId, trimmed, trimmed }, QStringLiteral("rowid LIMIT 1"));
    if (products.empty())
        return std::nullopt;
    return std::make_pair(products.front(), std::optional<ProductPackaging>());
}

// Finds a sale by the end of its invoice number: "0042" matches "INV-0042" but not "INV-00421".
// When several match, the latest sale is returned.
std::optional<Sale> WholesaleService::findSale(const QString& establishmentId, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The user's text goes through likeLiteral, and the only wildcard added is the leading one.
    // julianday turns the dates into numbers, so they are compared as moments and not as text; the
    // rowid decides between equal dates.
    const std::vector<Sale> sales = m_database.sales().select(
        QStringLiteral("rowid IN (SELECT rowid FROM standing_sales WHERE establishment_id = ? AND invoice_number LIKE ? ESCAPE '\\')"),
        { establishmentId, QStringLiteral("%") + likeLiteral(trimmed) }, QStringLiteral("julianday(sale_date) DESC, rowid DESC LIMIT 1"));
    if (sales.empty())
        return std::nullopt;
    return sales.front();
}
