// The codes of a new shop and of its first warehouse and cash register.

#include "core/utils/shop_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(ShopCodes, TheNextCodeFollowsTheLargestEstNumber)
{
    struct Case {
        QStringList codes;
        QString expected;
    };
    const std::vector<Case> cases = {
        { {}, "EST01" },
        { { "EST01" }, "EST02" },
        { { "EST07", "EST01" }, "EST08" },
        { { "EST09" }, "EST10" },
        { { "EST99" }, "EST100" },
        { { "EST100", "EST99" }, "EST101" },
        { { "EST007" }, "EST08" },
        // Not "EST" followed by digits only, or not in capitals: ignored.
        { { "est05", "SHOP9", "EST", "EST5A", " EST04", "EST-3" }, "EST01" },
        { { "est50", "EST02" }, "EST03" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextShopCode(c.codes), c.expected) << c.codes.join(u',').toStdString();
}

TEST(ShopCodes, WarehouseAndRegisterTakeTheShopDigits)
{
    EXPECT_EQ(warehouseCodeFor(QStringLiteral("EST02")), QStringLiteral("MAG02"));
    EXPECT_EQ(cashRegisterCodeFor(QStringLiteral("EST02")), QStringLiteral("CAISSE02"));
    EXPECT_EQ(warehouseCodeFor(QStringLiteral("EST100")), QStringLiteral("MAG100"));
    EXPECT_EQ(cashRegisterCodeFor(QStringLiteral("EST100")), QStringLiteral("CAISSE100"));
}

} // namespace
