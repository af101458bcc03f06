/*
 * Prices a till cart with the establishment's promotions. Opening loads the promotion list into
 * the engine and empties the product cache; each pricing call then fills in the products it has
 * not met, runs the engine over the lines and turns its results into discounts, labels and one
 * summary note. The engine and the cache live between calls, so open() has to run before pricing
 * can find any promotion.
 */
#include "features/supermarket/application/promotion_pricer.h"

#include "features/supermarket/data/supermarket_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/clock.h"
#include "shared/widgets/session_money.h"

#include <QStringList>

namespace {

const QString moduleCode = QStringLiteral("supermarket");

} // namespace

void PromotionPricer::open(const TillContext& till)
{
    m_context.clear();
    // With the module off the engine gets an empty list, which makes price() return at its first
    // test.
    m_engine = PromotionEngine(till.modules.contains(moduleCode)
                                   ? till.context.service<SupermarketService>().activePromotions(till.session.establishment.id)
                                   : std::vector<Promotion> {});
}

CartPricing PromotionPricer::price(const TillContext& till, const std::vector<CartLine>& lines)
{
    // The empty result leaves before any query is made, so a till without promotions pays nothing
    // for this hook.
    if (m_engine.promotions().empty() || !till.modules.contains(moduleCode))
        return {};
    // A product on two new lines is listed twice here; promoContext() removes the repeat before it
    // queries.
    std::vector<QString> unknown;
    for (const CartLine& line : lines)
        if (!m_context.contains(line.productId))
            unknown.push_back(line.productId);
    if (!unknown.empty()) {
        const QHash<QString, ProductPromoContext> found = till.context.service<SupermarketService>().promoContext(unknown);
        for (const QString& id : unknown) {
            // An id missing from the answer gives a default context without aisle or category. It
            // is cached too, so the same product is not looked up again at the next cart change.
            const ProductPromoContext context = found.value(id);
            m_context.insert(id, { context.aisleId, context.categoryId });
        }
    }
    std::vector<PromoLine> promoLines;
    promoLines.reserve(lines.size());
    for (const CartLine& line : lines) {
        const auto& [aisleId, categoryId] = m_context.value(line.productId);
        promoLines.push_back(PromoLine { .productId = line.productId,
                                         .categoryId = categoryId,
                                         .aisleId = aisleId,
                                         .quantity = line.quantity,
                                         .unitPrice = line.unitPrice });
    }
    // The time is read at each pricing, while the promotion list dates from open().
    const std::vector<std::optional<PromoResult>> results = m_engine.apply(promoLines, SystemClock().now());
    const AppSession* session = &till.session;
    const auto money = [session](qint64 amount) { return formatMoney(session, amount); };
    CartPricing pricing;
    // Results are matched to cart lines by index. Sizing for all lines first leaves a default
    // entry where no promotion applies: with three lines and a result on the second alone, entries
    // 0 and 2 stay default.
    pricing.lines.resize(lines.size());
    QStringList names;
    for (size_t i = 0; i < results.size(); ++i) {
        if (!results[i])
            continue;
        pricing.lines[i] = LinePricing { .unitPrice = std::nullopt,
                                         .discount = results[i]->discount,
                                         .label = lineText(*results[i], money) };
        // Two lines under promotion A and one under B give the note "A, B", not "A, A, B".
        if (!names.contains(results[i]->promotion.name))
            names << results[i]->promotion.name;
    }
    if (!names.isEmpty())
        pricing.notes << tr(QStringLiteral("Promotions : {a}"), { { QStringLiteral("a"), names.join(QStringLiteral(", ")) } });
    return pricing;
}

QString PromotionPricer::lineText(const PromoResult& result, const std::function<QString(qint64)>& money)
{
    return result.promotion.name + QStringLiteral(" (") + PromotionEngine::describe(result.promotion, money)
        + QStringLiteral(") : −") + QChar(0x00A0) + money(result.discount);
}
