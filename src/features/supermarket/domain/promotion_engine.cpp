#include "features/supermarket/domain/promotion_engine.h"

#include "core/utils/money.h"

#include <QHash>
#include <QStringView>

#include <algorithm>

namespace {

qint64 grossOf(const PromoLine& line)
{
    return divRoundHalfUp(line.unitPrice * line.quantity, 1000);
}

} // namespace

std::vector<std::optional<PromoResult>> PromotionEngine::apply(const std::vector<PromoLine>& lines,
                                                              const QDateTime& now) const
{
    // The running promotions, by what they target, each list in loading order: a line then
    // weighs only the promotions aimed at it, met in the same order as `_best` meets them.
    std::vector<const Promotion*> running;
    running.reserve(promotions.size());
    std::vector<int> everywhere;
    QHash<QString, std::vector<int>> byProduct;
    QHash<QString, std::vector<int>> byCategory;
    QHash<QString, std::vector<int>> byAisle;
    for (const Promotion& promotion : promotions) {
        if (!isRunning(promotion, now))
            continue;
        const int index = static_cast<int>(running.size());
        running.push_back(&promotion);
        if (promotion.targetType == u"all")
            everywhere.push_back(index);
        else if (!promotion.targetId)
            continue;
        else if (promotion.targetType == u"product")
            byProduct[*promotion.targetId].push_back(index);
        else if (promotion.targetType == u"category")
            byCategory[*promotion.targetId].push_back(index);
        else if (promotion.targetType == u"aisle")
            byAisle[*promotion.targetId].push_back(index);
    }
    std::vector<std::optional<PromoResult>> results;
    results.reserve(lines.size());
    std::vector<int> candidates;
    for (const PromoLine& line : lines) {
        candidates = everywhere;
        const auto add = [&candidates](const QHash<QString, std::vector<int>>& index, const std::optional<QString>& key) {
            if (!key)
                return;
            const auto found = index.constFind(*key);
            if (found != index.constEnd())
                candidates.insert(candidates.end(), found->begin(), found->end());
        };
        add(byProduct, line.productId);
        add(byCategory, line.categoryId);
        add(byAisle, line.aisleId);
        std::sort(candidates.begin(), candidates.end());
        const Promotion* chosen = nullptr;
        qint64 best = 0;
        for (int index : candidates) {
            const qint64 discount = discountFor(*running[static_cast<size_t>(index)], line);
            if (discount > best) {
                chosen = running[static_cast<size_t>(index)];
                best = discount;
            }
        }
        results.push_back(chosen ? std::optional<PromoResult>(PromoResult { .promotion = *chosen, .discount = best })
                                 : std::nullopt);
    }
    return results;
}

bool PromotionEngine::isRunning(const Promotion& promotion, const QDateTime& now)
{
    if (!promotion.isActive || promotion.deletedAt)
        return false;
    // QDateTime compares instants, whatever offset each side was read with.
    if (now < promotion.startsAt)
        return false;
    if (promotion.endsAt && !(now < *promotion.endsAt))
        return false;
    if (promotion.daysOfWeek.isEmpty())
        return true;
    const QSet<int> days = weekdaysOf(promotion.daysOfWeek);
    return days.isEmpty() || days.contains(now.toLocalTime().date().dayOfWeek());
}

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

qint64 PromotionEngine::discountFor(const Promotion& promotion, const PromoLine& line)
{
    const qint64 gross = grossOf(line);
    qint64 raw = 0;
    if (promotion.kind == u"percent") {
        raw = divRoundHalfUp(gross * promotion.percentBp.value_or(0), 10000);
    } else if (promotion.kind == u"price") {
        raw = gross - divRoundHalfUp(line.quantity * promotion.price.value_or(line.unitPrice), 1000);
    } else if (promotion.kind == u"multibuy") {
        const qint64 buy = promotion.buyQuantity.value_or(0);
        const qint64 pay = promotion.payQuantity.value_or(0);
        if (pay >= 1 && buy > pay)
            raw = line.unitPrice * (buy - pay) * ((line.quantity / 1000) / buy);
    }
    return std::clamp<qint64>(raw, 0, std::max<qint64>(gross, 0));
}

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

QSet<int> PromotionEngine::weekdaysOf(const QString& daysOfWeek)
{
    // Pieces between commas, trimmed, read as whole numbers; others dropped. Read in place: the
    // till tests the weekdays of every promotion at each cart change.
    QSet<int> days;
    const QStringView text(daysOfWeek);
    qsizetype from = 0;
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
