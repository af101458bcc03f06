// The registry's rules over the module catalogue: construction checks, resolution of the modules
// to enable, recommendation by activity, the switch-off check and the permission catalogue.

#include "core/errors/failures.h"
#include "core/i18n/app_language.h"
#include "core/modules/declarative_module.h"
#include "core/modules/module_registry.h"
#include "modules/modules.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// Checks a module registry from the list it is built from to the answers it gives: modules to
// enable, modules to recommend, refusals, permissions, settings cards and routes. Rules are tested
// on the real catalogue through the fixture, or on small made-up modules where a case needs its
// own shape, such as a cycle. Two helpers turn a thrown refusal into an optional message, so that
// allowed and refused cases share a table. Results are compared as lists, so order counts
// throughout; these codes, in catalogue order, open the results of resolving and recommending over
// the catalogue. Expected messages are in French unless a test switches the language.
const QStringList mandatoryCodes { QStringLiteral("dashboard"), QStringLiteral("users"), QStringLiteral("audit"),
                                   QStringLiteral("sync"),      QStringLiteral("backup"), QStringLiteral("settings") };

// Puts the mandatory codes in front of the given ones: { "cash" } gives seven codes, with "cash"
// last.
QStringList afterMandatory(const QStringList& codes)
{
    return mandatoryCodes + codes;
}

// Makes a module with just what the rules read. The id yields the rest: "trade" is named "Module
// trade" and its one action gives the permission "trade.view". An empty `activities` means no
// restriction to certain activities.
ModulePointer testModule(const QString& id, QStringList dependencies = {}, ModuleType type = ModuleType::core,
                         QStringList activities = {}, bool mandatory = false)
{
    // Designated initialisers must follow the order in which the descriptor declares its fields;
    // those left out keep their defaults.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = id,
        .name = QStringLiteral("Module ") + id,
        .type = type,
        .icon = QStringLiteral("extension"),
        .mandatory = mandatory,
        .dependencies = std::move(dependencies),
        .activities = std::move(activities),
        .actions = { QStringLiteral("view") },
    });
}

// The message of the std::logic_error that building a registry over `modules` throws, or
// nothing when it builds.
std::optional<QString> constructionError(ModuleList modules)
{
    // Only `std::logic_error` counts as the expected refusal; an exception of another kind goes
    // through and fails the test.
    try {
        ModuleRegistry registry(std::move(modules));
        return std::nullopt;
    } catch (const std::logic_error& error) {
        // `fromStdString` reads UTF-8, which the accents in "dépend" need to compare equal.
        return QString::fromStdString(error.what());
    }
}

// The message of the refusal of switching `code` off, or nothing when it is allowed.
std::optional<QString> disableRefusal(const ModuleRegistry& registry, const QString& code, const QStringList& enabled)
{
    // The check gives its answer by returning or throwing, so reaching the next line means that
    // switching off is allowed. The message depends on the language in force during this call.
    try {
        registry.ensureCanDisable(code, enabled);
        return std::nullopt;
    } catch (const BusinessException& refusal) {
        return refusal.message();
    }
}

class ModuleRegistryTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees a registry used by
    // another.
    const ModuleRegistry m_registry = buildModuleRegistry();
};

TEST(ModuleRegistryConstruction, RefusesADuplicateCodeOrAnUnknownDependencyWithTheFirstFault)
{
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    struct Case {
        const char* what;
        ModuleList modules;
        std::optional<QString> error;
    };
    // Faults are reported in list order, then in the order of a module's dependencies: with a
    // needing x1 and x2, and b needing y, the message names a and x1. A dependency may stand later
    // in the list, so the check has to know the whole list's codes first.
    const std::vector<Case> cases {
        { "a valid list", { testModule(a), testModule(b, { a }) }, std::nullopt },
        { "a dependency declared later", { testModule(b, { a }), testModule(a) }, std::nullopt },
        { "a duplicate", { testModule(a), testModule(b), testModule(a) }, QStringLiteral("Module en double : a") },
        // Duplicates are found before dependencies are looked at.
        { "a duplicate beside an unknown dependency", { testModule(a, { QStringLiteral("zz") }), testModule(a) },
          QStringLiteral("Module en double : a") },
        { "an unknown dependency", { testModule(a), testModule(b, { a, QStringLiteral("zz") }) },
          QStringLiteral("Le module b dépend du module inconnu zz") },
        { "two unknown dependencies", { testModule(a, { QStringLiteral("x1"), QStringLiteral("x2") }), testModule(b, { QStringLiteral("y") }) },
          QStringLiteral("Le module a dépend du module inconnu x1") },
    };
    // `c.modules` is const, so the helper gets a copy of the list; the modules themselves are
    // shared through their pointers.
    for (const Case& c : cases)
        EXPECT_EQ(constructionError(c.modules), c.error) << c.what;
}

TEST_F(ModuleRegistryTest, HoldsTheCatalogueInOrderWithItsMandatoryModules)
{
    QStringList codes;
    for (const ModulePointer& module : m_registry.all())
        codes.append(module->id());
    // The order is part of the contract: recommendations and the permission catalogue follow it. A
    // module added to the catalogue must be added here at its place, and the permission counts
    // further down change with it.
    EXPECT_EQ(codes, (QStringList { "dashboard", "sales", "catalog", "inventory", "purchases", "customers", "suppliers",
                                    "cash", "finance", "staff", "reports", "users", "audit", "sync", "backup", "settings",
                                    "retail", "supermarket", "restaurant", "hotel", "pharmacy", "workshop", "beauty",
                                    "laundry", "services", "wholesale", "production" }));

    QStringList mandatory;
    for (const ModulePointer& module : m_registry.mandatory())
        mandatory.append(module->id());
    // Same relative order as in the catalogue, though other modules stand between them there.
    EXPECT_EQ(mandatory, mandatoryCodes);

    // Asserted, because the next line dereferences the pointer.
    ASSERT_NE(m_registry.byId(QStringLiteral("hotel")), nullptr);
    EXPECT_EQ(m_registry.byId(QStringLiteral("hotel"))->name(), QStringLiteral("Hôtel"));
    // Codes are case-sensitive, and a code that is not found gives a null pointer rather than an
    // exception, the empty code included.
    EXPECT_EQ(m_registry.byId(QStringLiteral("Hotel")), nullptr);
    EXPECT_EQ(m_registry.byId(QString()), nullptr);
}

TEST_F(ModuleRegistryTest, ResolveGivesMandatoryModulesThenEachCodeFollowedDepthFirstByItsDependencies)
{
    struct Case {
        QStringList wanted;
        QStringList expected;
    };
    // Worked through for { production, sales }: production goes in, then inventory and at once its
    // catalog, then purchases with suppliers, inventory being there already. Next comes sales,
    // which adds just cash, since catalog is in. A code keeps the place where it was first added,
    // even when it is asked for again later.
    const std::vector<Case> cases {
        { {}, mandatoryCodes },
        { { "supermarket" }, afterMandatory({ "supermarket", "retail", "sales", "catalog", "cash", "inventory" }) },
        // A code without module is ignored.
        { { "nothing", "hotel" }, afterMandatory({ "hotel", "sales", "catalog", "cash", "customers" }) },
        { { "purchases" }, afterMandatory({ "purchases", "suppliers", "inventory", "catalog" }) },
        // Depth first: inventory's own dependency comes before purchases, the second of production's.
        { { "production", "sales" },
          afterMandatory({ "production", "inventory", "catalog", "purchases", "suppliers", "sales", "cash" }) },
        // Mandatory codes asked again, and repeats, are not added twice.
        { { "settings", "cash", "dashboard", "cash" }, afterMandatory({ "cash" }) },
        // A dependency shared by two wanted modules comes once, after the first that needs it.
        { { "pharmacy", "workshop" },
          afterMandatory({ "pharmacy", "sales", "catalog", "cash", "inventory", "purchases", "suppliers", "workshop",
                           "customers" }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_registry.resolve(c.wanted), c.expected) << c.wanted.join(u',').toStdString();
}

TEST(ModuleRegistryResolve, EndsOnACycleAndFollowsNoDependencyOfAnUnknownCode)
{
    // a and b need each other, so following dependencies without checking what is already in the
    // result would not end. The root module is mandatory and appears without being asked for.
    const ModuleRegistry registry({
        testModule(QStringLiteral("root"), {}, ModuleType::core, {}, true),
        testModule(QStringLiteral("a"), { QStringLiteral("b") }),
        testModule(QStringLiteral("b"), { QStringLiteral("a"), QStringLiteral("c") }),
        testModule(QStringLiteral("c")),
    });
    // From a: root, a, then b; b's need for a is already met, so c follows. Starting with c and b,
    // c keeps its first place, and a comes in through b. The unknown x adds nothing, not even
    // itself.
    EXPECT_EQ(registry.resolve({ QStringLiteral("a") }), (QStringList { "root", "a", "b", "c" }));
    EXPECT_EQ(registry.resolve({ QStringLiteral("c"), QStringLiteral("b") }), (QStringList { "root", "c", "b", "a" }));
    EXPECT_EQ(registry.resolve({ QStringLiteral("x") }), (QStringList { "root" }));
}

TEST_F(ModuleRegistryTest, RecommendsTheModulesOfTheActivitiesWithEveryModuleForAllAndTheirDependencies)
{
    // What is recommended whatever the activity. Cash stands before customers, unlike in the
    // catalogue, because sales brings it in as a dependency.
    const QStringList forEveryActivity = afterMandatory({ "sales", "catalog", "cash", "customers", "finance", "staff", "reports" });
    struct Case {
        QSet<QString> activities;
        QStringList expected;
    };
    // Recommended modules are taken in catalogue order, then resolved like wanted codes. For a
    // restaurant, purchases brings suppliers in ahead of customers, which the catalogue lists
    // first. For a supermarket, retail comes after supermarket despite its earlier place in the
    // catalogue, as it enters only as a dependency. An unknown activity gives the same result as
    // none.
    const std::vector<Case> cases {
        { {}, forEveryActivity },
        { { "no_such_activity" }, forEveryActivity },
        { { "restaurant" },
          afterMandatory({ "sales", "catalog", "cash", "inventory", "purchases", "suppliers", "customers", "finance", "staff",
                           "reports", "restaurant" }) },
        // Services is recommended for hotels too; inventory is not.
        { { "hotel" }, forEveryActivity + QStringList { "hotel", "services" } },
        // Supermarket needs retail, which is not recommended for supermarkets by itself.
        { { "supermarket" },
          afterMandatory({ "sales", "catalog", "cash", "inventory", "purchases", "suppliers", "customers", "finance", "staff",
                           "reports", "supermarket", "retail" }) },
        { { "other" }, afterMandatory({ "sales", "catalog", "cash", "inventory", "customers", "finance", "staff", "reports" }) },
        { { "beauty", "laundry" },
          forEveryActivity + QStringList { "beauty", "laundry", "services" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_registry.recommendedFor(c.activities), c.expected) << QStringList(c.activities.values()).join(u',').toStdString();
}

TEST(ModuleRegistryRecommendation, NeverRecommendsAnAdvancedModule)
{
    // The two advanced modules cover both ways to be recommended: "everywhere" has no activity
    // restriction and "shops" names the activity asked for. Neither comes out, while the business
    // module "trade", with the same activity as "shops", does.
    const ModuleRegistry registry({
        testModule(QStringLiteral("base"), {}, ModuleType::core, {}, true),
        testModule(QStringLiteral("everywhere"), {}, ModuleType::advanced),
        testModule(QStringLiteral("shops"), {}, ModuleType::advanced, { QStringLiteral("shop") }),
        testModule(QStringLiteral("trade"), {}, ModuleType::business, { QStringLiteral("shop") }),
    });
    EXPECT_EQ(registry.recommendedFor({ QStringLiteral("shop") }), (QStringList { "base", "trade" }));
    // Without an activity, "trade" drops out too, since it is tied to "shop"; the mandatory module
    // remains.
    EXPECT_EQ(registry.recommendedFor({}), (QStringList { "base" }));
}

TEST_F(ModuleRegistryTest, RefusesToSwitchOffAMandatoryModuleOrOneThatAnEnabledModuleNeedsDirectly)
{
    // `refusal` holds the whole message, or nothing when the module may be switched off.
    struct Case {
        QString code;
        QStringList enabled;
        std::optional<QString> refusal;
    };
    // A mandatory module is refused whatever is enabled, even with an empty list. Otherwise the
    // enabled codes are gone through in order: for inventory, "ghost" has no module and is
    // skipped, purchases, production and pharmacy are named, and inventory does not count as
    // needing itself. Messages give display names, not codes. An unknown code is not refused.
    const std::vector<Case> cases {
        { "catalog", { "dashboard", "sales", "catalog", "inventory" },
          QStringLiteral("Le module « Produits et services » est requis par : Ventes, Stocks.") },
        // Dependents are named in the order of the enabled codes.
        { "catalog", { "inventory", "catalog", "sales" },
          QStringLiteral("Le module « Produits et services » est requis par : Stocks, Ventes.") },
        { "retail", { "supermarket", "retail", "sales" },
          QStringLiteral("Le module « Commerce de détail » est requis par : Supermarché.") },
        { "inventory", { "ghost", "purchases", "production", "pharmacy", "inventory" },
          QStringLiteral("Le module « Stocks » est requis par : Achats, Production, Pharmacie.") },
        { "settings", {}, QStringLiteral("Le module « Paramètres » est obligatoire.") },
        { "dashboard", { "dashboard" }, QStringLiteral("Le module « Tableau de bord » est obligatoire.") },
        { "audit", { "sales" }, QStringLiteral("Le module « Journal d'audit » est obligatoire.") },
        // Only direct dependents count: supermarket needs sales through retail.
        { "sales", { "supermarket", "sales" }, std::nullopt },
        // A module that needs it but is not enabled does not hold it back.
        { "catalog", { "dashboard", "catalog" }, std::nullopt },
        { "hotel", { "hotel", "sales", "customers" }, std::nullopt },
        { "no_such_module", { "sales" }, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(disableRefusal(m_registry, c.code, c.enabled), c.refusal) << c.code.toStdString();
}

TEST_F(ModuleRegistryTest, NamesTheModulesInEnglishWhenTheInterfaceIsInEnglish)
{
    // Both refusals are collected while English is in force and compared once French is back,
    // because this fixture has no teardown that restores the language.
    I18n::setCurrent(AppLanguage::en);
    const std::optional<QString> retail = disableRefusal(m_registry, QStringLiteral("retail"), { "supermarket", "retail" });
    const std::optional<QString> customers = disableRefusal(m_registry, QStringLiteral("customers"), { "laundry", "customers" });
    I18n::setCurrent(AppLanguage::fr);
    // Both names in the sentence are translated, the module's and its dependent's, not just the
    // sentence around them.
    EXPECT_EQ(retail, QStringLiteral("The “Retail” module is required by: Supermarket."));
    EXPECT_EQ(customers, QStringLiteral("The “Customers” module is required by: Dry cleaning."));
}

TEST_F(ModuleRegistryTest, PermissionCatalogueListsEveryModuleActionOnceInCatalogueOrder)
{
    const QStringList catalogue = m_registry.permissionCatalog();
    // A permission added to or removed from a module changes this count and shifts the fixed
    // positions below.
    ASSERT_EQ(catalogue.size(), 186);
    // A set drops repeats, so an equal size shows that no code comes twice.
    EXPECT_EQ(QSet<QString>(catalogue.cbegin(), catalogue.cend()).size(), 186);
    EXPECT_EQ(catalogue.mid(0, 3), (QStringList { "dashboard.view", "sales.view", "sales.create" }));
    // Positions start at 0, so the last two of 186 codes are at 184 and 185.
    EXPECT_EQ(catalogue.mid(184), (QStringList { "production.export", "production.print" }));
    // The core modules come first with 98 codes, ending with the settings module's.
    EXPECT_EQ(catalogue.mid(96, 3), (QStringList { "settings.view", "settings.update", "retail.view" }));
    // Starts at 1 because dashboard takes a single place, with "dashboard.view" at 0.
    EXPECT_EQ(catalogue.mid(1, 8), (QStringList { "sales.view", "sales.create", "sales.update", "sales.delete",
                                                  "sales.validate", "sales.cancel", "sales.export", "sales.print" }));
    // The position is looked up, so this part does not depend on how many codes come before. The
    // slice runs over three neighbouring modules: two codes of audit, two of sync, then backup's.
    const qsizetype audit = catalogue.indexOf(QStringLiteral("audit.view"));
    EXPECT_EQ(catalogue.mid(audit, 7), (QStringList { "audit.view", "audit.export", "sync.view", "sync.validate",
                                                      "backup.view", "backup.create", "backup.validate" }));
}

TEST(ModuleNavigation, FallsBackToOneEntryOfTheModuleWhenItDeclaresNone)
{
    // Neither module declares navigation, so both get a generated entry; they differ in type,
    // which decides its section.
    const ModulePointer business = testModule(QStringLiteral("trade"), {}, ModuleType::business);
    const ModulePointer advanced = testModule(QStringLiteral("lab"), {}, ModuleType::advanced);

    // The entry is derived from the module: its name as label, its icon, "/m/" and the id as path,
    // the id and ".view" as permission. The order is 100 when the module gives none.
    EXPECT_EQ(business->effectiveNavigation(), (std::vector<NavigationItem> { {
                                                    .label = QStringLiteral("Module trade"),
                                                    .icon = QStringLiteral("extension"),
                                                    .path = QStringLiteral("/m/trade"),
                                                    .permission = QStringLiteral("trade.view"),
                                                    .order = 100,
                                                    .section = NavigationSection::business,
                                                } }));
    // The size is asserted first, because the next line indexes the list.
    ASSERT_EQ(advanced->effectiveNavigation().size(), 1u);
    EXPECT_EQ(advanced->effectiveNavigation()[0].section, NavigationSection::main);
    // The preview path is the same as the generated entry's path.
    EXPECT_EQ(advanced->previewPath(), QStringLiteral("/m/lab"));
}

TEST(ModuleNavigation, AnEntryCoversItsPathAndWhatLiesBelowItOnly)
{
    // "/" is the beginning of every absolute path, so a plain prefix test would make the home
    // entry cover "/sales" as well; it must cover itself alone.
    const NavigationItem home { .path = QStringLiteral("/") };
    const NavigationItem hotel { .path = QStringLiteral("/hotel") };
    struct Case {
        // Points at one of the two entries above, which live until the test ends.
        const NavigationItem* entry;
        const char* location;
        bool covered;
    };
    // What follows the entry's path must be nothing or a slash: "/hotel/reservation/42" is
    // covered, but "/hotels" is not, although it begins with "/hotel".
    const std::vector<Case> cases {
        { &home, "/", true },
        { &home, "/sales", false },
        { &hotel, "/hotel", true },
        { &hotel, "/hotel/", true },
        { &hotel, "/hotel/reservation/42", true },
        { &hotel, "/hotels", false },
        { &hotel, "/hote", false },
        { &hotel, "/", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry->covers(QString::fromUtf8(c.location)), c.covered) << c.entry->path.toStdString() << " " << c.location;
}

} // namespace

// The cards of the settings screen come from the modules and from the areas without a module,
// sorted by order; two cards of one order keep the catalogue's sequence (modules first). The
// routes of those areas follow the modules' routes.
TEST(ModuleRegistryContributions, SortsTheSettingsCardsByOrderAndAddsTheAreasRoutesAfterTheModules)
{
    // `module` serves as a mark of origin, so that cards of the same order can be told apart in
    // the result.
    const auto card = [](int order, const char* module) {
        return SettingsCard { .order = order, .module = QString::fromLatin1(module) };
    };
    // The builder runs later, after this call has returned. It captures the pointer alone, which
    // stays valid because the callers pass string literals.
    const auto route = [](const char* path) -> RouteBuilder {
        return [path] { return ModuleRoute { .path = QString::fromLatin1(path) }; };
    };
    // Cards are given out of order within each source, and order 30 occurs in all three, so both
    // the sorting and the handling of ties show. The second argument holds the area without a
    // module.
    const ModuleRegistry registry(
        { std::make_shared<const DeclarativeModule>(ModuleDescriptor {
              .id = QStringLiteral("first"),
              .routeBuilders = { route("/first") },
              .settingsCards = { card(30, "first"), card(10, "first") },
          }),
          std::make_shared<const DeclarativeModule>(ModuleDescriptor {
              .id = QStringLiteral("second"),
              .settingsCards = { card(20, "second"), card(30, "second") },
          }) },
        { { .routeBuilders = { route("/area") }, .settingsCards = { card(30, "area"), card(15, "area") } } });

    std::vector<std::pair<int, QString>> cards;
    for (const SettingsCard& each : registry.settingsCards())
        cards.emplace_back(each.order, each.module);
    // The area's card of order 15 falls between the modules' 10 and 20, so its cards are merged in
    // rather than appended. The three cards of order 30 keep the sequence first, second, area,
    // which takes a stable sort.
    const std::vector<std::pair<int, QString>> expected {
        { 10, "first" }, { 15, "area" }, { 20, "second" }, { 30, "first" }, { 30, "second" }, { 30, "area" },
    };
    EXPECT_EQ(cards, expected);

    // Routes are not sorted: they come in the order of their sources, and the module "second"
    // contributes none.
    QStringList paths;
    for (const ModuleRoute& each : registry.routes())
        paths << each.path;
    EXPECT_EQ(paths, (QStringList { QStringLiteral("/first"), QStringLiteral("/area") }));
}
