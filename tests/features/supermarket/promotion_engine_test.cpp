// The engine on its own: discounts of each kind on both sides of their limits, the running test
// at the start and end instants and on weekdays, the choice of one promotion per line, labels.

#include "features/supermarket/domain/promotion_engine.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Wednesday 10 June 2026, 10:00 local time.
const QDateTime wednesday(QDate(2026, 6, 10), QTime(10, 0));

// A promotion that applies to every line and runs on the reference Wednesday, with no end and no
// weekdays set. The name also serves as id, so promotions used together need different names to be
// told apart.
Promotion promotion(const QString& kind, const QString& name = QStringLiteral("Promo"))
{
    Promotion row;
    row.id = name;
    row.name = name;
    row.kind = kind;
    row.targetType = QStringLiteral("all");
    row.startsAt = wednesday.addDays(-10);
    row.isActive = true;
    return row;
}

// The rate is in hundredths of a percent: 1000 is 10 %.
Promotion percent(qint64 bp, const QString& name = QStringLiteral("Remise"))
{
    Promotion row = promotion(QStringLiteral("percent"), name);
    row.percentBp = bp;
    return row;
}

Promotion price(qint64 unitPrice, const QString& name = QStringLiteral("Prix"))
{
    Promotion row = promotion(QStringLiteral("price"), name);
    row.price = unitPrice;
    return row;
}

// Both counts are whole items, while line quantities are in thousandths: a group of 3 needs a
// quantity of 3000.
Promotion multibuy(qint64 buy, qint64 pay)
{
    Promotion row = promotion(QStringLiteral("multibuy"));
    row.buyQuantity = buy;
    row.payQuantity = pay;
    return row;
}

// The fixed ids p1, c1 and a1 are what the target tests match against. The quantity is in
// thousandths, so 2500 is 2.5 units.
PromoLine line(qint64 unitPrice, qint64 quantity)
{
    return PromoLine { .productId = QStringLiteral("p1"),
                       .categoryId = QStringLiteral("c1"),
                       .aisleId = QStringLiteral("a1"),
                       .quantity = quantity,
                       .unitPrice = unitPrice };
}

} // namespace

TEST(PromotionEngineTest, DiscountOfEachKindOnBothSidesOfItsLimits)
{
    struct Case {
        const char* what;
        Promotion promotion;
        PromoLine line;
        qint64 discount;
    };
    // The kind is set but its value is not. Both must give 0 rather than fail.
    Promotion noRate = promotion(QStringLiteral("percent"));
    Promotion noPrice = promotion(QStringLiteral("price"));
    // The gross of 2.5 units at 1500 is 3750, so 10 % gives 375 and a price of 1200 gives 300 x
    // 2.5 = 750. For 12.5 % of 999 the exact 124.875 becomes 125. A lot counts complete groups: 7
    // items at 3 for 2 make two groups with one free item of 500 each, and the seventh is paid in
    // full. Discounts stay between 0 and the gross.
    const std::vector<Case> cases {
        { "10 % of 2.5 kg at 1500", percent(1000), line(1500, 2500), 375 },
        { "12.5 % of 999 rounds half up", percent(1250), line(999, 1000), 125 },
        { "100 % is the whole gross", percent(10000), line(999, 1000), 999 },
        { "above 100 % clamps to gross", percent(15000), line(999, 1000), 999 },
        { "no rate gives nothing", noRate, line(999, 1000), 0 },
        { "price 1200 on 2.5 kg at 1500", price(1200), line(1500, 2500), 750 },
        { "price equal to the unit price", price(1500), line(1500, 2500), 0 },
        { "price above the unit price clamps to 0", price(1600), line(1500, 2500), 0 },
        { "price 0 gives the whole gross", price(0), line(1500, 2500), 3750 },
        { "no price counts as the line's own", noPrice, line(1500, 2500), 0 },
        { "3 for 2 on 7 items: two groups", multibuy(3, 2), line(500, 7000), 1000 },
        { "3 for 2 on 6 items", multibuy(3, 2), line(500, 6000), 1000 },
        { "3 for 2 on 2.999 items: no group", multibuy(3, 2), line(500, 2999), 0 },
        { "3 for 2 on 3 items: one group", multibuy(3, 2), line(500, 3000), 500 },
        { "2 for 1 on 2.5 weighed", multibuy(2, 1), line(500, 2500), 500 },
        { "2 for 2 is no lot", multibuy(2, 2), line(500, 6000), 0 },
        { "pay 0 is no lot", multibuy(3, 0), line(500, 6000), 0 },
        { "unknown kind", promotion(QStringLiteral("gift")), line(500, 6000), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromotionEngine::discountFor(c.promotion, c.line), c.discount) << c.what;
}

TEST(PromotionEngineTest, RunsFromItsStartInstantUntilBeforeItsEnd)
{
    Promotion row = percent(1000);
    row.startsAt = wednesday;
    // Sets a window of exactly one day, with the start included and the end left out.
    row.endsAt = wednesday.addDays(1);
    struct Case {
        const char* what;
        QDateTime now;
        bool running;
    };
    const std::vector<Case> cases {
        { "a millisecond before the start", wednesday.addMSecs(-1), false },
        { "at the start", wednesday, true },
        { "a millisecond before the end", wednesday.addDays(1).addMSecs(-1), true },
        { "at the end", wednesday.addDays(1), false },
        // The same instant written at another offset.
        { "the start in UTC", wednesday.toUTC(), true },
        { "the end in UTC", wednesday.addDays(1).toUTC(), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromotionEngine::isRunning(row, c.now), c.running) << c.what;

    // Both copies are tried at the start instant, where the original runs, so the one changed
    // field decides.
    Promotion off = row;
    off.isActive = false;
    EXPECT_FALSE(PromotionEngine::isRunning(off, wednesday));
    Promotion deleted = row;
    deleted.deletedAt = wednesday;
    EXPECT_FALSE(PromotionEngine::isRunning(deleted, wednesday));
}

TEST(PromotionEngineTest, WeekdaysAreThoseOfTheLocalDate)
{
    struct Case {
        const char* days;
        QDateTime now;
        bool running;
    };
    // Days are numbered from 1 for Monday to 7 for Sunday: two days before Wednesday is 1, four
    // days after it is 7.
    const QDateTime monday = wednesday.addDays(-2);
    // Entries lose their spaces and those that are not day numbers are skipped. When none is left,
    // as with x, y, the promotion is not limited to certain days instead of never running.
    const std::vector<Case> cases {
        { "", wednesday, true },
        { "x, y", wednesday, true },
        { "1,3", monday, true },
        { "1,3", wednesday, true },
        { "1,3", wednesday.addDays(1), false },
        { " 3 ,junk", wednesday, true },
        { "7", wednesday.addDays(4), true },
        // 23:30 local on Wednesday is a Wednesday, whatever the UTC date.
        { "3", QDateTime(QDate(2026, 6, 10), QTime(23, 30)).toUTC(), true },
    };
    for (const Case& c : cases) {
        // Started ten days before Wednesday and without an end, so the weekday alone decides each
        // case.
        Promotion row = percent(1000);
        row.daysOfWeek = QString::fromLatin1(c.days);
        EXPECT_EQ(PromotionEngine::isRunning(row, c.now), c.running) << c.days << " " << c.now.toString().toStdString();
    }
}

TEST(PromotionEngineTest, TargetsByProductCategoryAndAisle)
{
    struct Case {
        const char* type;
        std::optional<QString> target;
        PromoLine line;
        bool targeted;
    };
    // One line has neither family nor aisle, the other lacks just the aisle. That separates a
    // missing id from one that does not match.
    PromoLine bare = line(100, 1000);
    bare.categoryId.reset();
    bare.aisleId.reset();
    PromoLine noAisle = line(100, 1000);
    noAisle.aisleId.reset();
    // A category promotion without a target must not match a line without a category, though both
    // are null. A target type that is not known matches nothing, even with an id the line carries.
    const std::vector<Case> cases {
        { "all", std::nullopt, bare, true },
        { "product", QStringLiteral("p1"), line(100, 1000), true },
        { "product", QStringLiteral("p2"), line(100, 1000), false },
        { "category", QStringLiteral("c1"), line(100, 1000), true },
        { "category", QStringLiteral("c1"), bare, false },
        { "category", std::nullopt, bare, false },
        { "aisle", QStringLiteral("a1"), line(100, 1000), true },
        { "aisle", QStringLiteral("a1"), noAisle, false },
        { "shelf", QStringLiteral("a1"), line(100, 1000), false },
    };
    for (const Case& c : cases) {
        Promotion row = percent(1000);
        row.targetType = QString::fromLatin1(c.type);
        row.targetId = c.target;
        EXPECT_EQ(PromotionEngine::targets(row, c.line), c.targeted) << c.type;
    }
}

TEST(PromotionEngineTest, EachLineGetsTheLargestDiscountWithoutStackingAndTheFirstOnATie)
{
    Promotion tenPercent = percent(1000, QStringLiteral("Dix"));
    Promotion alsoTenPercent = percent(1000, QStringLiteral("Dix bis"));
    Promotion promoPrice = price(1200, QStringLiteral("Prix"));
    promoPrice.targetType = QStringLiteral("product");
    promoPrice.targetId = QStringLiteral("p1");
    // Above the unit price of both lines, so its discount is 0 and it must not be chosen.
    Promotion tooHigh = price(5000, QStringLiteral("Trop cher"));
    Promotion later = percent(9000, QStringLiteral("Plus tard"));
    // Starts the next day. At 90 % it would win both lines if the running test were left out.
    later.startsAt = wednesday.addDays(1);
    // The order given here matters: it settles ties.
    const PromotionEngine engine({ tenPercent, alsoTenPercent, promoPrice, tooHigh, later });

    PromoLine other = line(1000, 1000);
    other.productId = QStringLiteral("p2");
    // One result per line, in the order of the lines. The time is passed in, so this test needs no
    // fixed clock.
    const std::vector<std::optional<PromoResult>> results = engine.apply({ line(1500, 2500), other }, wednesday);
    ASSERT_EQ(results.size(), 2u);
    // 750 from the price beats 375 from either rate; the rates are never added to it.
    EXPECT_EQ(results[0], (PromoResult { .promotion = promoPrice, .discount = 750 }));
    // The two rates tie at 100: the first loaded stays.
    EXPECT_EQ(results[1], (PromoResult { .promotion = tenPercent, .discount = 100 }));

    // A best discount of 0 gives no result at all, not a promotion with a discount of 0.
    EXPECT_EQ(PromotionEngine({ tooHigh }).apply({ line(1500, 1000) }, wednesday).front(), std::nullopt);
}

TEST(PromotionEngineTest, DescribesEachKind)
{
    // The caller supplies the formatting of amounts, so the label takes the currency from outside
    // the engine.
    const auto money = [](qint64 amount) { return QString::number(amount) + QStringLiteral(" F"); };
    Promotion other = promotion(QStringLiteral("gift"));
    // Whole rates show no decimals and others show two after a comma: 1050 gives 10,50 and 5 gives
    // 0,05. A missing rate or price is shown as 0, and a kind that is not known is shown as it is
    // stored.
    const std::vector<std::pair<Promotion, QString>> cases {
        { percent(1000), QStringLiteral("−10 %") },
        { percent(1050), QStringLiteral("−10,50 %") },
        { percent(5), QStringLiteral("−0,05 %") },
        { promotion(QStringLiteral("percent")), QStringLiteral("−0 %") },
        { price(1200), QStringLiteral("Prix promo 1200 F") },
        { promotion(QStringLiteral("price")), QStringLiteral("Prix promo 0 F") },
        { multibuy(3, 2), QStringLiteral("3 pour 2") },
        { other, QStringLiteral("gift") },
    };
    for (const auto& [row, text] : cases)
        EXPECT_EQ(PromotionEngine::describe(row, money), text);
}
