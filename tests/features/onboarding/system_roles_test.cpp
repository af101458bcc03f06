// The built-in roles and how their permission patterns expand over the permission catalogue.

#include "features/onboarding/domain/system_roles.h"

#include "core/modules/module_registry.h"
#include "modules/modules.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

// Pins the built-in roles and the expansion of their patterns against two kinds of catalogue: the
// real one, built here from the module registry before the tests run, and a five-code list that
// isolates one matching rule at a time. Codes, labels and counts are written out as literals, so a
// change to a role's patterns or to a module's permissions shows up as a failing number. The tests
// only read the shared catalogue and can run in any order.
const QStringList catalog = buildModuleRegistry().permissionCatalog();

TEST(SystemRoles, SevenRolesInWritingOrderWithTheirNames)
{
    QStringList codes;
    QStringList labels;
    for (const SystemRole& role : SystemRoles::all()) {
        codes << role.code;
        labels << role.label;
    }
    EXPECT_EQ(codes, (QStringList { "admin", "manager", "cashier", "stock_manager", "accountant", "sales_rep", "employee" }));
    EXPECT_EQ(labels, (QStringList { "Administrateur", "Responsable", "Caissier", "Gestionnaire de stock", "Comptable",
                                     "Commercial", "Employé" }));
}

TEST(SystemRoles, EachRoleExpandsToItsNumberOfRightsOverTheCatalogue)
{
    // The counts depend on the catalogue as well as on the patterns: a new permission in a module
    // raises the figure of the roles that hold that module's wildcard.
    const std::map<QString, int> expected = {
        { "admin", 186 },  { "manager", 176 },  { "cashier", 33 }, { "stock_manager", 60 },
        { "accountant", 24 }, { "sales_rep", 27 }, { "employee", 9 },
    };
    int total = 0;
    for (const SystemRole& role : SystemRoles::all()) {
        const QStringList rights = SystemRoles::expand(role.patterns, catalog);
        // at() throws for a code absent from the map, so a new role needs its entry above.
        EXPECT_EQ(rights.size(), expected.at(role.code)) << role.code.toStdString();
        // A set drops repeats, so the two sizes differ as soon as one right is listed twice.
        EXPECT_EQ(rights.size(), QSet<QString>(rights.begin(), rights.end()).size()) << "repeats in " << role.code.toStdString();
        for (const QString& code : rights)
            EXPECT_TRUE(catalog.contains(code)) << code.toStdString();
        total += static_cast<int>(rights.size());
    }
    // The loop checks the roles it is given and would not notice a missing one; the sum does: 186
    // + 176 + 33 + 60 + 24 + 27 + 9 = 515.
    EXPECT_EQ(total, 515);
}

TEST(SystemRoles, AStarIsTheWholeCatalogueInItsOrder)
{
    EXPECT_EQ(catalog.size(), 186);
    EXPECT_EQ(SystemRoles::expand({ "*" }, catalog), catalog);
    // What came before is dropped and what follows is not looked at.
    EXPECT_EQ(SystemRoles::expand({ "users.view", "*", "nothing.view" }, catalog), catalog);
}

TEST(SystemRoles, PatternsExpandInOrderOfFirstGrant)
{
    struct Case {
        const char* label;
        QStringList patterns;
        QStringList catalog;
        QStringList expected;
    };
    // "salesx.view" is there to catch a prefix match made without the point: it starts with
    // "sales" but not with "sales.".
    const QStringList small = { "sales.view", "sales.create", "salesx.view", "cash.view", "cash.create" };
    // In the repeated-code case, "cash.*" yields cash.view and cash.create; the latter is already
    // in the result, so just cash.view is appended.
    const std::vector<Case> cases = {
        { "a module wildcard in catalogue order", { "cash.*" }, small, { "cash.view", "cash.create" } },
        { "the prefix keeps its point", { "sales.*" }, small, { "sales.view", "sales.create" } },
        { "an exact code", { "cash.create" }, small, { "cash.create" } },
        { "an unknown exact code is dropped", { "cash.delete", "stock.view" }, small, {} },
        { "a wildcard of an absent module adds nothing", { "hotel.*" }, small, {} },
        { "a code given twice stays at its first place", { "cash.create", "sales.view", "cash.*" }, small,
          { "cash.create", "sales.view", "cash.view" } },
        { "no pattern", {}, small, {} },
        { "the dashboard has one action", { "dashboard.*" }, catalog, { "dashboard.view" } },
        { "backup has three", { "backup.*" }, catalog, { "backup.view", "backup.create", "backup.validate" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemRoles::expand(c.patterns, c.catalog), c.expected) << c.label;
}

} // namespace
