// Typed days and their order, as every form reads them.

#include "core/errors/failures.h"
#include "shared/inputs/typed_days.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks that typed days come back as year-month-day text and that bad input raises a
// ValidationException. The helper runs an action and returns the exception's message, or an empty
// string when nothing is thrown, so a single comparison covers acceptance and refusal alike. An
// unrelated exception passes through it and fails the test.
QString refusalOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ValidationException& refusal) {
        return refusal.message();
    }
    return {};
}

TEST(TypedDaysTest, ADayFieldThatHoldsNoDayIsRefusedNamingTheField)
{
    // The day comes first, and outer spaces and missing zeros are tolerated.
    EXPECT_EQ(requireTypedDay(QStringLiteral(" 5/3/2026 "), QStringLiteral("Date")), QStringLiteral("2026-03-05"));
    // 31/02/2026 has the right shape but is no calendar day, so matching the pattern is not
    // enough.
    for (const QString& text : {QString(), QStringLiteral("abc"), QStringLiteral("31/02/2026"), QStringLiteral("12")})
        EXPECT_EQ(refusalOf([&] { requireTypedDay(text, QStringLiteral("Date de la dépense")); }),
                  QStringLiteral("« Date de la dépense » : saisissez une date au format JJ/MM/AAAA."))
            << text.toStdString();
    // Blank means no day here, while unreadable text is still refused.
    EXPECT_FALSE(optionalTypedDay(QStringLiteral("  "), QStringLiteral("Fin")).has_value());
    EXPECT_FALSE(refusalOf([] { optionalTypedDay(QStringLiteral("x"), QStringLiteral("Fin")); }).isEmpty());
}

TEST(TypedDaysTest, AnEndBeforeItsStartOrOnItWhenANightIsNeededIsRefused)
{
    const QString start = QStringLiteral("2026-12-10");
    struct Case {
        std::optional<QString> end;
        DayOrder order;
        QString refusal;
    };
    // The same day passes or fails depending on the order asked for; a missing end passes even the
    // stricter one.
    const std::vector<Case> cases = {
        {QStringLiteral("2026-12-09"), DayOrder::EndOnOrAfterStart, QStringLiteral("« Fin » ne peut pas précéder « Début ».")},
        {QStringLiteral("2026-12-10"), DayOrder::EndOnOrAfterStart, QString()},
        {QStringLiteral("2026-12-10"), DayOrder::EndAfterStart, QStringLiteral("« Fin » doit venir après « Début ».")},
        {QStringLiteral("2026-12-11"), DayOrder::EndAfterStart, QString()},
        {std::nullopt, DayOrder::EndAfterStart, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf([&] { requireDaysInOrder(start, c.end, QStringLiteral("Début"), QStringLiteral("Fin"), c.order); }),
                  c.refusal);
}

} // namespace
