/*
 * Finds, for each line of a sale, the promotion giving the largest discount. The constructor
 * prepares each promotion once, with its times, weekdays and kind, and files its index by target,
 * so that apply weighs only those that can concern a line. The static methods answer the same
 * questions for a single promotion without that preparation, and share the helpers below so that
 * both ways agree. Amounts are in minor units, quantities in thousandths and percentages in basis
 * points.
 */
#include "features/supermarket/domain/promotion_engine.h"

#include "core/utils/money.h"

#include <QStringView>

#include <algorithm>

namespace {

// A kind the engine does not know becomes other, which discountOf values at 0, so such a promotion
// is never chosen.
enum Kind : char { percent, price, multibuy, other };

Kind kindOf(const Promotion& promotion)
{
    if (promotion.kind == u"percent")
        return percent;
    if (promotion.kind == u"price")
        return price;
    if (promotion.kind == u"multibuy")
        return multibuy;
    return other;
}

// `gross` is the line's gross amount, divRoundHalfUp(unitPrice × quantity, 1000).
qint64 discountOf(const Promotion& promotion, char kind, const PromoLine& line, qint64 gross)
{
    qint64 raw = 0;
    switch (kind) {
    case percent:
        // With a gross of 999 and 1500 basis points, 1498500 / 10000 = 149.85 rounds to 150.
        raw = divRoundHalfUp(gross * promotion.percentBp.value_or(0), 10000);
        break;
    case price:
        // A missing price falls back to the line's own unit price, which makes the discount 0
        // rather than the whole amount. At 1000 per unit, a promotional price of 800 and a
        // quantity of 1500, the discount is 1500 − 1200 = 300.
        raw = gross - divRoundHalfUp(line.quantity * promotion.price.value_or(line.unitPrice), 1000);
        break;
    case multibuy: {
        const qint64 buy = promotion.buyQuantity.value_or(0);
        const qint64 pay = promotion.payQuantity.value_or(0);
        // The condition also keeps buy above zero for the division. Only complete lots count: buy
        // 3, pay 2, quantity 7000 and a unit price of 500 give 7 / 3 = 2 lots, so 500 × 1 × 2 =
        // 1000. A fraction of an item is dropped by the division by 1000.
        if (pay >= 1 && buy > pay)
            raw = line.unitPrice * (buy - pay) * ((line.quantity / 1000) / buy);
        break;
    }
    default:
        break;
    }
    // A promotional price above the normal one would give a negative discount, which becomes 0,
    // and no discount exceeds the line. The inner max keeps the upper bound from falling below the
    // lower one when gross is negative, as clamp requires.
    return std::clamp<qint64>(raw, 0, std::max<qint64>(gross, 0));
}

qint64 grossOf(const PromoLine& line)
{
    return divRoundHalfUp(line.unitPrice * line.quantity, 1000);
}

// The weekday set as bits 1 … 7 (numbers outside them kept as "some day that never comes").
int weekdayBits(const QString& daysOfWeek)
{
    // "1,3" sets bits 1 and 3, then bit 0, giving 11. An empty set gives 0, which runs() takes as
    // every day, whereas "8" gives 1 and matches none.
    int bits = 0;
    bool any = false;
    for (int day : PromotionEngine::weekdaysOf(daysOfWeek)) {
        any = true;
        if (day >= 1 && day <= 7)
            bits |= 1 << day;
    }
    // A set of numbers none of which is a weekday runs on no day: bit 0 marks it as not empty.
    return any ? (bits | 1) : 0;
}

// The one test of validity for both apply and isRunning. The start is inclusive and the end
// exclusive. The weekday must be 1 to 7, so that the shift never reaches bit 0, which is only a
// marker.
bool runs(bool live, qint64 startMs, const std::optional<qint64>& endMs, int weekdays, qint64 nowMs, int weekday)
{
    if (!live || nowMs < startMs)
        return false;
    if (endMs && nowMs >= *endMs)
        return false;
    return weekdays == 0 || (weekdays & (1 << weekday)) != 0;
}

} // namespace

// The lists hold positions in m_promotions, and m_facts has the same positions, so neither may be
// reordered or shortened afterwards.
PromotionEngine::PromotionEngine(std::vector<Promotion> promotions)
    : m_promotions(std::move(promotions))
{
    m_facts.reserve(m_promotions.size());
    for (size_t i = 0; i < m_promotions.size(); ++i) {
        const Promotion& promotion = m_promotions[i];
        m_facts.push_back(Facts { .startMs = promotion.startsAt.toMSecsSinceEpoch(),
                                  .endMs = promotion.endsAt ? std::optional<qint64>(promotion.endsAt->toMSecsSinceEpoch())
                                                            : std::nullopt,
                                  .weekdays = weekdayBits(promotion.daysOfWeek),
                                  .kind = kindOf(promotion),
                                  .live = promotion.isActive && !promotion.deletedAt });
        // The index doubles as the loading rank, which apply uses to settle ties. A promotion
        // aimed at a product, category or aisle but without a targetId enters no list and so is
        // never weighed, in line with targets().
        const int index = static_cast<int>(i);
        if (promotion.targetType == u"all")
            m_everywhere.push_back(index);
        else if (!promotion.targetId)
            continue;
        else if (promotion.targetType == u"product")
            m_byProduct[*promotion.targetId].push_back(index);
        else if (promotion.targetType == u"category")
            m_byCategory[*promotion.targetId].push_back(index);
        else if (promotion.targetType == u"aisle")
            m_byAisle[*promotion.targetId].push_back(index);
    }
}

// Returns one entry per line, in the order of the lines, and nullopt where no promotion gives a
// positive discount. Lines are judged one by one; quantities of the same product on two lines are
// not added up.
std::vector<std::optional<PromoResult>> PromotionEngine::apply(const std::vector<PromoLine>& lines,
                                                              const QDateTime& now) const
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // The weekday is that of the local date, which can differ from the date now carries in another
    // time zone.
    const int weekday = now.toLocalTime().date().dayOfWeek();
    // Validity depends only on the promotion and the instant, so it is settled once here and not
    // again for each line.
    std::vector<char> running(m_promotions.size());
    for (size_t i = 0; i < m_facts.size(); ++i) {
        const Facts& facts = m_facts[i];
        running[i] = runs(facts.live, facts.startMs, facts.endMs, facts.weekdays, nowMs, weekday);
    }
    std::vector<std::optional<PromoResult>> results;
    results.reserve(lines.size());
    for (const PromoLine& line : lines) {
        const qint64 gross = grossOf(line);
        // The largest positive discount; on a tie the promotion loaded first, as a walk of the
        // list in order that keeps the first of equal discounts would choose.
        int chosen = -1;
        qint64 best = 0;
        // The lists are visited one after another, so a later one can hold a lower index. If index
        // 5 gives 200 and then index 2 also gives 200, index 2 takes its place. Requiring a
        // positive discount on a tie leaves chosen at −1 when all give 0.
        const auto weigh = [&](const std::vector<int>& indexes) {
            for (int index : indexes) {
                if (!running[static_cast<size_t>(index)])
                    continue;
                const qint64 discount =
                    discountOf(m_promotions[static_cast<size_t>(index)], m_facts[static_cast<size_t>(index)].kind, line, gross);
                if (discount > best || (discount == best && discount > 0 && index < chosen)) {
                    chosen = index;
                    best = discount;
                }
            }
        };
        const auto weighTargeted = [&](const QHash<QString, std::vector<int>>& index, const std::optional<QString>& key) {
            if (!key)
                return;
            const auto found = index.constFind(*key);
            if (found != index.constEnd())
                weigh(*found);
        };
        // A promotion is in at most one of the four lists, so none is weighed twice, and the tie
        // rule makes the order of these calls irrelevant.
        weigh(m_everywhere);
        weighTargeted(m_byProduct, line.productId);
        weighTargeted(m_byCategory, line.categoryId);
        weighTargeted(m_byAisle, line.aisleId);
        results.push_back(chosen >= 0 ? std::optional<PromoResult>(PromoResult { .promotion = m_promotions[static_cast<size_t>(chosen)],
                                                                                 .discount = best })
                                      : std::nullopt);
    }
    return results;
}

bool PromotionEngine::isRunning(const Promotion& promotion, const QDateTime& now)
{
    // Instants, whatever offset each side was read with; the weekday of now's local date.
    return runs(promotion.isActive && !promotion.deletedAt, promotion.startsAt.toMSecsSinceEpoch(),
                promotion.endsAt ? std::optional<qint64>(promotion.endsAt->toMSecsSinceEpoch()) : std::nullopt,
                weekdayBits(promotion.daysOfWeek), now.toMSecsSinceEpoch(), now.toLocalTime().date().dayOfWeek());
}

// Must keep the same rules as the filing in the constructor. An unknown target type matches
// nothing, and a line without a category or aisle is not reached by promotions aimed at one.
bool PromotionEngine::targets(const Promotion& promotion, const PromoLine& line)
{
    if (promotion.targetType == u"all")
        return true;
    if (promotion.targetType == u"product")
        return promotion.targetId && *promotion.targetId == line.productId;
    if (promotion.targetType == u"category")
        return promotion.targetId && line.categoryId && *promotion.targetId == *line.categoryId;
    if (promotion.targetType == u"aisle")
        return promotion.targetId && line.aisleId && *promotion.targetId == *line.aisleId;
    return false;
}

// Computes the amount only: whether the promotion runs or targets the line is for the caller to
// check.
qint64 PromotionEngine::discountFor(const Promotion& promotion, const PromoLine& line)
{
    return discountOf(promotion, kindOf(promotion), line, grossOf(line));
}

// Expects promotions already filtered by date, as it tests only the target. The strict comparison
// keeps the first of equal discounts, so a list in loading order gives the same choice as apply.
std::optional<PromoResult> PromotionEngine::_best(const std::vector<const Promotion*>& running, const PromoLine& line)
{
    const Promotion* chosen = nullptr;
    qint64 best = 0;
    for (const Promotion* promotion : running) {
        if (!targets(*promotion, line))
            continue;
        const qint64 discount = discountFor(*promotion, line);
        if (discount > best) {
            chosen = promotion;
            best = discount;
        }
    }
    if (!chosen)
        return std::nullopt;
    return PromoResult { .promotion = *chosen, .discount = best };
}

QString PromotionEngine::describe(const Promotion& promotion, const std::function<QString(qint64)>& money)
{
    if (promotion.kind == u"percent") {
        const qint64 bp = promotion.percentBp.value_or(0);
        // Whole percentages are written without decimals: 1500 gives "15", while 1250 gives
        // "12,50" and 1205 gives "12,05".
        const QString rate = bp % 100 == 0
            ? QString::number(bp / 100)
            : QStringLiteral("%1,%2").arg(bp / 100).arg(std::abs(bp % 100), 2, 10, QLatin1Char('0'));
        return QStringLiteral("−") + rate + QStringLiteral(" %");
    }
    if (promotion.kind == u"price")
        return QStringLiteral("Prix promo ") + money(promotion.price.value_or(0));
    if (promotion.kind == u"multibuy")
        return QStringLiteral("%1 pour %2").arg(promotion.buyQuantity.value_or(0)).arg(promotion.payQuantity.value_or(0));
    return promotion.kind;
}

// Reads a comma-separated list and ignores pieces that are not integers: "1, 3,x,3" gives 1 and 3.
// Numbers outside 1 to 7 are kept, since weekdayBits needs them to tell such a list from an empty
// one.
QSet<int> PromotionEngine::weekdaysOf(const QString& daysOfWeek)
{
    QSet<int> days;
    const QStringView text(daysOfWeek);
    qsizetype from = 0;
    // With <=, an empty text makes one pass over an empty piece, which fails to parse and leaves
    // the set empty. After the last piece, from becomes size + 1 and the loop ends.
    while (from <= text.size()) {
        qsizetype to = text.indexOf(QLatin1Char(','), from);
        if (to < 0)
            to = text.size();
        bool ok = false;
        const int day = text.mid(from, to - from).trimmed().toInt(&ok);
        if (ok)
            days.insert(day);
        from = to + 1;
    }
    return days;
}
