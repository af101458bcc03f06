// Creating a shop from the one the user works in, the shop lists, and the computer's shop.

#include "support/fixtures/onboarding_test.h"
#include "support/refusals.h"

#include "features/establishments/establishment_service.h"

#include "core/database/database_error.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"

#include <QDateTime>

#include <functional>
#include <stdexcept>

namespace {

// Keeps the order of the shops, so comparisons made with it check the sorting as well as the
// content.
QStringList codesOf(const std::vector<Establishment>& shops)
{
    QStringList codes;
    for (const Establishment& shop : shops)
        codes << shop.code;
    return codes;
}

// Turns one column into text whatever its type: a flag stored as 1 becomes "1", and a NULL becomes
// an empty string.
QStringList column(const SqlRows& rows, int index = 0)
{
    QStringList values;
    for (const SqlRow& row : rows)
        values << row.at(index).toString();
    return values;
}

// Starts each test from a finished installation with one organisation, one shop and its
// administrator, who is also the user of the session.
class ShopsTest : public OnboardingTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base provides the database, the service needs it, setup() creates
        // the administrator, and the session is built from that id.
        OnboardingTest::SetUp();
        m_service.emplace(*m_database);
        m_adminId = setupService().setup(wizardRequest());
        m_session = sessionFor(m_adminId);
        m_source = m_session.establishment;
    }

    // Raw SQL changes rows behind the services' backs, so it can create states that they would
    // refuse. m_source and m_session are copies and do not follow such changes.
    void execute(const QString& sql, const SqlParams& params = {}) { m_database->customStatement(sql, params); }

    // A shop of the organisation written directly, as a pull from another computer would.
    QString insertShop(const QString& code, const QString& name, bool deleted = false)
    {
        // Only the shop row is written: no user link, warehouse or register. Such a shop is
        // therefore in the organisation's list but accessible to nobody until a link is added.
        EstablishmentsCompanion values = EstablishmentsCompanion::insert(newId(), m_session.organization.id, name, code);
        // Deleting here means setting a date. The row stays in the table and still holds its code.
        if (deleted)
            values.deletedAt = std::optional<QDateTime>(QDateTime::currentDateTime());
        return m_database->establishments().insertReturning(values).id;
    }

    // The parent's id is stored as given, even if no such category exists; a test below relies on
    // this.
    QString insertCategory(const QString& name, const std::optional<QString>& parentId = std::nullopt)
    {
        CategoriesCompanion values = CategoriesCompanion::insert(newId(), m_source.id, name);
        values.parentId = parentId;
        return m_database->categories().insertReturning(values).id;
    }

    // Returns the row as stored, so that defaults filled in by the database can be compared later.
    Product insertProduct(const QString& name, const std::optional<QString>& categoryId)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_source.id, name);
        values.categoryId = categoryId;
        return m_database->products().insertReturning(values);
    }

    // Optional because the service needs the database, which is not ready when the fixture is
    // constructed.
    std::optional<EstablishmentService> m_service;  // over the fixture's database, built in SetUp
    QString m_adminId;
    AppSession m_session;
    // The shop the session works in, as it was just after the setup; new shops take over its
    // set-up.
    Establishment m_source;
};

TEST_F(ShopsTest, ANewShopTakesOverTheCurrentShopsSetUpButNotItsCatalogue)
{
    // The current shop's own choices, which the copy must keep or reset as it should.
    execute(QStringLiteral("UPDATE establishment_modules SET is_enabled = 0 WHERE module_id = ?"),
            { stableId(QStringLiteral("module"), QStringLiteral("pharmacy")) });
    // Gives one module a configuration of its own: the copy must start with "{}" and not with
    // these tables.
    execute(QStringLiteral("UPDATE establishment_modules SET configuration = '{\"tables\":12}' WHERE module_id = ?"),
            { stableId(QStringLiteral("module"), QStringLiteral("sales")) });
    // Payment methods and expense categories follow different rules: an inactive method is copied
    // as inactive, while an inactive category becomes active again. A deleted row of either kind
    // is not copied.
    execute(QStringLiteral("UPDATE payment_methods SET is_active = 0 WHERE code = 'card'"));
    execute(QStringLiteral("UPDATE payment_methods SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE code = 'transfer'"));
    execute(QStringLiteral("UPDATE expense_categories SET is_active = 0, description = 'Divers frais' WHERE name = 'Divers'"));
    execute(QStringLiteral("UPDATE expense_categories SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE name = 'Loyer'"));
    // This setting belongs to the shop and must be copied. The next one, "ui.language", has no
    // shop, so it must remain a single row.
    AppSettingsCompanion printer = AppSettingsCompanion::insert(QStringLiteral("printer.receipt"), QStringLiteral("EPSON TM-T20"));
    printer.establishmentId = m_source.id;
    m_database->appSettings().insert(printer);
    m_database->appSettings().insert(AppSettingsCompanion::insert(QStringLiteral("ui.language"), QStringLiteral("fr")));
    // Gives the current shop a product, without which finding none in the new shop would prove
    // nothing.
    insertProduct(QStringLiteral("Riz"), std::nullopt);
    // The setup may have queued rows of its own, so only the difference counts. The creation must
    // add 30: shop, user link, warehouse and register, then 13 modules, 2 activities, 3 payment
    // methods and 8 expense categories. The copied settings are not queued.
    const int queuedBefore = count(QStringLiteral("sync_queue"));
    // Taken before and after the call, these two times enclose createdAt without assuming how long
    // the creation takes.
    const QDateTime before = QDateTime::currentDateTime();

    // The name is trimmed to "Boutique Centre". The empty city and the blank phone both count as
    // not given, so the current shop's values are used; false leaves the catalogue out.
    const Establishment shop = m_service->create(m_session, QStringLiteral("  Boutique Centre "), QString(), QStringLiteral("  "), false);

    const QDateTime after = QDateTime::currentDateTime();
    // Reads the row again, so the returned shop must match what was stored in every field.
    EXPECT_EQ(*m_database->establishments().findById(shop.id), shop);
    EXPECT_EQ(shop.organizationId, m_session.organization.id);
    EXPECT_EQ(shop.name, QStringLiteral("Boutique Centre"));
    // EST01 is taken by the first shop. The number 02 is also used for the warehouse, MAG02, and
    // the register, CAISSE02.
    EXPECT_EQ(shop.code, QStringLiteral("EST02"));
    // Unlike the city, phone and e-mail, the address is not taken over.
    EXPECT_EQ(shop.address, std::nullopt);
    EXPECT_EQ(shop.city, m_source.city);
    EXPECT_EQ(shop.phone, m_source.phone);
    EXPECT_EQ(shop.email, m_source.email);
    EXPECT_EQ(shop.timezone, m_source.timezone);
    EXPECT_EQ(shop.language, m_source.language);
    EXPECT_TRUE(shop.isActive);
    EXPECT_GE(shop.createdAt, before);
    EXPECT_LE(shop.createdAt, after);
    // Both times must be equal, so they have to come from one reading of the clock.
    EXPECT_EQ(shop.updatedAt, shop.createdAt);

    // The creator works there with the role he has in the current shop, not by default.
    const auto link = m_database->userEstablishments().selectOne(QStringLiteral("establishment_id = ?"), { shop.id });
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->userId, m_adminId);
    EXPECT_EQ(m_database->roles().findById(link->roleId)->code, QStringLiteral("admin"));
    EXPECT_FALSE(link->isDefault);
    // The administrator's first link and the new one: no other user is linked to the new shop.
    EXPECT_EQ(count(QStringLiteral("user_establishments")), 2);

    const auto warehouses = m_database->warehouses().select(QStringLiteral("establishment_id = ?"), { shop.id });
    ASSERT_EQ(warehouses.size(), 1u);
    EXPECT_EQ(warehouses[0].code, QStringLiteral("MAG02"));
    EXPECT_EQ(warehouses[0].name, QStringLiteral("Magasin Boutique Centre"));
    EXPECT_TRUE(warehouses[0].isDefault);
    EXPECT_TRUE(warehouses[0].isActive);
    const auto registers = m_database->cashRegisters().select(QStringLiteral("establishment_id = ?"), { shop.id });
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].code, QStringLiteral("CAISSE02"));
    EXPECT_EQ(registers[0].name, QStringLiteral("Caisse Boutique Centre"));

    // Modules as switched here, activated now, with a fresh configuration.
    const SqlRows modules = m_database->customSelect(
        QStringLiteral("SELECT m.code, em.is_enabled, em.configuration FROM establishment_modules em "
                       "JOIN modules m ON m.id = em.module_id WHERE em.establishment_id = ? ORDER BY em.rowid"),
        { shop.id });
    // Sorted by rowid, so the modules must have been inserted in this order. "pharmacy" is
    // seventh, which is where the single "0" stands in the next check.
    EXPECT_EQ(column(modules, 0), (QStringList { "dashboard", "users", "audit", "sync", "backup", "settings", "pharmacy",
                                                 "sales", "catalog", "cash", "inventory", "purchases", "suppliers" }));
    EXPECT_EQ(column(modules, 1), (QStringList { "1", "1", "1", "1", "1", "1", "0", "1", "1", "1", "1", "1", "1" }));
    // Thirteen times "{}": the table configuration given to "sales" above must not have followed.
    EXPECT_EQ(column(modules, 2), QStringList(13, QStringLiteral("{}")));
    for (const EstablishmentModule& module :
         m_database->establishmentModules().select(QStringLiteral("establishment_id = ?"), { shop.id }))
        EXPECT_EQ(module.activatedAt, shop.createdAt);

    const SqlRows activities = m_database->customSelect(
        QStringLiteral("SELECT activity_type_id, is_primary FROM establishment_activities WHERE establishment_id = ? "
                       "ORDER BY rowid"),
        { shop.id });
    // Both activities are copied in order, and the first stays the primary one.
    EXPECT_EQ(column(activities, 0), (QStringList { stableId(QStringLiteral("activity"), QStringLiteral("shop")),
                                                    stableId(QStringLiteral("activity"), QStringLiteral("bar")) }));
    EXPECT_EQ(column(activities, 1), (QStringList { "1", "0" }));

    // A deleted method is left behind; an inactive one stays inactive.
    const SqlRows methods = m_database->customSelect(
        QStringLiteral("SELECT code, name, affects_cash, is_active FROM payment_methods WHERE establishment_id = ? "
                       "ORDER BY rowid"),
        { shop.id });
    // "transfer" is missing because it was deleted, and "card" keeps its inactive state in the
    // last column.
    EXPECT_EQ(column(methods, 0), (QStringList { "cash", "mobile_money", "card" }));
    EXPECT_EQ(column(methods, 1), (QStringList { "Espèces", "Mobile Money", "Carte bancaire" }));
    EXPECT_EQ(column(methods, 2), (QStringList { "1", "0", "0" }));
    EXPECT_EQ(column(methods, 3), (QStringList { "1", "1", "0" }));

    // Every live expense category, offered again even where it was not.
    const SqlRows categories = m_database->customSelect(
        QStringLiteral("SELECT name, is_active, description FROM expense_categories WHERE establishment_id = ? "
                       "ORDER BY rowid"),
        { shop.id });
    // "Loyer" was deleted, so eight categories remain. "Divers" is last, active again, and keeps
    // the description given to it above.
    EXPECT_EQ(column(categories, 0), (QStringList { "Électricité et eau", "Salaires", "Transport", "Téléphone et internet",
                                                    "Fournitures", "Entretien et réparations", "Impôts et taxes", "Divers" }));
    EXPECT_EQ(column(categories, 1), QStringList(8, QStringLiteral("1")));
    EXPECT_EQ(categories.back().at(2).toString(), QStringLiteral("Divers frais"));

    // The shop's settings, the per-computer printer included; installation settings stay single.
    const SqlRows settings = m_database->customSelect(
        QStringLiteral("SELECT key, value FROM app_settings WHERE establishment_id = ? ORDER BY key"), { shop.id });
    EXPECT_EQ(column(settings, 0), (QStringList { "auto_lock_minutes", "default_tax_rate_bp", "low_stock_alerts",
                                                  "printer.receipt", "receipt_footer", "sync_enabled" }));
    EXPECT_EQ(column(settings, 1), (QStringList { "15", "1925", "true", "EPSON TM-T20", "Merci pour votre confiance !", "false" }));
    // Counts the rows without a shop: "ui.language" alone, so the creation neither duplicated it
    // nor added another.
    EXPECT_EQ(count(QStringLiteral("app_settings"), QStringLiteral("establishment_id = ''")), 1);

    EXPECT_EQ(count(QStringLiteral("categories"), QStringLiteral("establishment_id = ?"), { shop.id }), 0);
    EXPECT_EQ(count(QStringLiteral("products"), QStringLiteral("establishment_id = ?"), { shop.id }), 0);

    // Each synchronised row is queued under this computer; no audit entry; the computer stays put.
    EXPECT_EQ(count(QStringLiteral("sync_queue")) - queuedBefore, 1 + 1 + 1 + 1 + 13 + 2 + 3 + 8);
    // Looks at the whole queue, rows queued before the creation included: none may carry another
    // device id.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("device_id <> ?"), { m_session.deviceId }), 0);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'establishment' AND entity_id = ?"), { shop.id }), 1);
    EXPECT_EQ(count(QStringLiteral("audit_logs")), 1);
    // Creating a shop does not move the computer to it; setDeviceEstablishment() does that
    // separately.
    EXPECT_EQ(m_database->devices().findById(m_session.deviceId)->establishmentId, m_source.id);
}

TEST_F(ShopsTest, CopyingTheCatalogueRemapsCategoriesAndStartsWithoutStock)
{
    // One category for each situation: a root, a child, a child whose parent does not exist, an
    // inactive one with a description, and a deleted one.
    const QString drinks = insertCategory(QStringLiteral("Boissons"));
    const QString sodas = insertCategory(QStringLiteral("Sodas"), drinks);
    const QString orphan = insertCategory(QStringLiteral("Orphelins"), newId());  // parent never existed
    const QString grocery = insertCategory(QStringLiteral("Épicerie"));
    execute(QStringLiteral("UPDATE categories SET is_active = 0, description = 'Sec' WHERE id = ?"), { grocery });
    const QString old = insertCategory(QStringLiteral("Ancienne"));
    execute(QStringLiteral("UPDATE categories SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = ?"), { old });

    // The brand and the unit are not copied: the new product must keep the same two ids.
    const QString brandId = m_database->brands().insertReturning(
        BrandsCompanion::insert(newId(), m_source.id, QStringLiteral("Coca-Cola"))).id;
    const QString unitId = m_database->units().select().at(0).id;
    ProductsCompanion coca = ProductsCompanion::insert(newId(), m_source.id, QStringLiteral("Coca 33 cl"));
    coca.categoryId = std::optional<QString>(sodas);
    coca.brandId = std::optional<QString>(brandId);
    coca.unitId = std::optional<QString>(unitId);
    coca.sku = std::optional<QString>(QStringLiteral("COC-33"));
    coca.barcode = std::optional<QString>(QStringLiteral("5449000000996"));
    coca.description = std::optional<QString>(QStringLiteral("Canette"));
    coca.productType = QStringLiteral("physical");
    coca.purchasePrice = 350;
    coca.salePrice = 500;
    // The promotional price is the one value of this product that must not be taken over. The
    // others, the inactive state included, must be.
    coca.promoPrice = std::optional<qint64>(450);
    coca.taxRateBp = 1925;
    coca.minStock = 12000;
    coca.isStockable = true;
    coca.isActive = false;
    coca.imagePath = std::optional<QString>(QStringLiteral("images/coca.png"));
    const Product source = m_database->products().insertReturning(coca);
    // This product is live but its category is deleted, so its copy must have no category. The
    // later "Retiré" is the reverse, a deleted product in a live category, and must not be copied.
    insertProduct(QStringLiteral("Riz parfumé"), old);
    insertProduct(QStringLiteral("Service livraison"), std::nullopt);
    const Product gone = insertProduct(QStringLiteral("Retiré"), drinks);
    execute(QStringLiteral("UPDATE products SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = ?"), { gone.id });
    // The setup made the only warehouse there is at this point, so the first row belongs to the
    // current shop.
    const QString warehouseId = m_database->warehouses().select().at(0).id;
    // A lambda called on the spot builds the row, since the quantity has to be set after the
    // required values. The 24000 give the source product a stock that the copy must not inherit.
    m_database->stockBalances().insert([&] {
        StockBalancesCompanion balance = StockBalancesCompanion::insert(newId(), warehouseId, source.id);
        balance.quantity = 24000;
        return balance;
    }());

    // True asks for the catalogue. The city is given this time, so it is trimmed and used in place
    // of the current shop's.
    const Establishment shop = m_service->create(m_session, QStringLiteral("Annexe"), QStringLiteral(" Yaoundé "),
                                                QStringLiteral("+237 222 00 00 00"), true);
    EXPECT_EQ(shop.city, QStringLiteral("Yaoundé"));
    EXPECT_EQ(shop.phone, QStringLiteral("+237 222 00 00 00"));

    const auto categories = m_database->categories().select(QStringLiteral("establishment_id = ?"), { shop.id }, QStringLiteral("rowid"));
    // Four of the five: "Ancienne" was deleted.
    ASSERT_EQ(categories.size(), 4u);
    std::map<QString, Category> byName;
    for (const Category& category : categories) {
        byName[category.name] = category;
        EXPECT_NE(category.id, drinks);
    }
    EXPECT_EQ(byName.at("Boissons").parentId, std::nullopt);
    // The parent must be the new "Boissons", not the one of the current shop: ids have to be
    // translated, or the two trees would be tied together.
    EXPECT_EQ(byName.at("Sodas").parentId, byName.at("Boissons").id);
    // Its parent was not copied, so there is no new id to point to and the category becomes a
    // root.
    EXPECT_EQ(byName.at("Orphelins").parentId, std::nullopt);
    EXPECT_FALSE(byName.at("Épicerie").isActive);
    EXPECT_EQ(byName.at("Épicerie").description, QStringLiteral("Sec"));
    EXPECT_EQ(byName.count("Ancienne"), 0u);

    const auto products = m_database->products().select(QStringLiteral("establishment_id = ?"), { shop.id }, QStringLiteral("rowid"));
    // Three of the four, as "Retiré" was deleted. They come in their order of insertion, so the
    // first is the copy of the Coca.
    ASSERT_EQ(products.size(), 3u);
    const Product& copy = products[0];
    // Starts from the source and replaces only what may differ: ids, shop, category, promotional
    // price and dates. A change in any other column makes the comparison fail.
    Product expected = source;
    expected.id = copy.id;
    expected.establishmentId = shop.id;
    expected.categoryId = byName.at("Sodas").id;
    expected.promoPrice = std::nullopt;
    expected.createdAt = copy.createdAt;
    expected.updatedAt = copy.updatedAt;
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(copy.version, 1);
    EXPECT_EQ(copy.syncStatus, QStringLiteral("pending"));
    EXPECT_EQ(products[1].name, QStringLiteral("Riz parfumé"));
    EXPECT_EQ(products[1].categoryId, std::nullopt);  // its category was deleted
    EXPECT_EQ(products[2].name, QStringLiteral("Service livraison"));
    EXPECT_EQ(products[2].categoryId, std::nullopt);

    EXPECT_EQ(count(QStringLiteral("stock_balances"), QStringLiteral("product_id IN (SELECT id FROM products WHERE establishment_id = ?)"),
                    { shop.id }), 0);
    // Still the one brand inserted above, so the copy shares it.
    EXPECT_EQ(count(QStringLiteral("brands")), 1);
    // insertCategory() and insertProduct() write to the tables without queuing, so these totals
    // are the copies alone: four categories here, three products below.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'category'")), 4);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'product'")), 3);
}

TEST_F(ShopsTest, RefusedCreationsWriteNothing)
{
    // A copy of the session without one permission; the other cases keep the full session and fail
    // on the name.
    AppSession withoutRight = m_session;
    withoutRight.permissions.remove(QStringLiteral("settings.update"));
    struct Case {
        const char* label;
        std::function<void()> create;
        QString message;
    };
    // The limit is tested one above, with 201 letters. " boutique AWA " shows that names are
    // compared after trimming and regardless of letter case.
    const std::vector<Case> cases = {
        { "without settings.update", [&] { m_service->create(withoutRight, QStringLiteral("Annexe"), {}, {}, true); },
          QStringLiteral("Action non autorisée (settings.update).") },
        { "blank name", [&] { m_service->create(m_session, QStringLiteral(" \t "), {}, {}, true); },
          QStringLiteral("Le nom de la boutique est obligatoire.") },
        { "name over 200", [&] { m_service->create(m_session, QString(201, u'x'), {}, {}, true); },
          QStringLiteral("Le nom de la boutique ne doit pas dépasser 200 caractères.") },
        { "same name in other letter case", [&] { m_service->create(m_session, QStringLiteral(" boutique AWA "), {}, {}, true); },
          QStringLiteral("Une boutique porte déjà ce nom.") },
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(businessRefusalOf(c.create), c.message) << c.label;
        // The whole database is compared after each refusal. The creation that ends the test then
        // gets EST02, so the refused ones used up no code.
        EXPECT_EQ(snapshot(), before) << c.label;
    }

    // An accent makes another name.
    EXPECT_EQ(m_service->create(m_session, QStringLiteral("Boutique Àwa"), {}, {}, false).code, QStringLiteral("EST02"));
}

TEST_F(ShopsTest, ACodeStillHeldByADeletedShopIsSkipped)
{
    // Deleted but still holding EST02, so the next free number is 3 and not 2.
    insertShop(QStringLiteral("EST02"), QStringLiteral("Fermée"), true);

    // Its name is free again, its code is not.
    const Establishment shop = m_service->create(m_session, QStringLiteral("Fermée"), {}, {}, false);

    EXPECT_EQ(shop.code, QStringLiteral("EST03"));
    // The warehouse and the register take the number of the shop's code: 03, although no MAG02 or
    // CAISSE02 exists.
    EXPECT_EQ(m_database->warehouses().selectOne(QStringLiteral("establishment_id = ?"), { shop.id })->code, QStringLiteral("MAG03"));
    EXPECT_EQ(m_database->cashRegisters().selectOne(QStringLiteral("establishment_id = ?"), { shop.id })->code,
              QStringLiteral("CAISSE03"));
}

TEST_F(ShopsTest, AFailureDuringTheCreationUndoesIt)
{
    // A category longer than the catalog accepts, as only a faulty pull could leave it.
    execute(QStringLiteral("INSERT INTO categories (id, establishment_id, name) VALUES (?, ?, ?)"),
            { newId(), m_source.id, QString(121, u'c') });
    // Taken after the faulty category was inserted, so the comparison shows only what the creation
    // leaves behind.
    const auto before = snapshot();

    // True matters here: the error appears when the catalogue copy meets the category of 121
    // letters. Whatever was written for the new shop until then must be rolled back.
    EXPECT_THROW(m_service->create(m_session, QStringLiteral("Annexe"), {}, {}, true), InvalidDataError);
    EXPECT_EQ(snapshot(), before);

    // A creator without a live link to the current shop has no role to take over.
    execute(QStringLiteral("UPDATE user_establishments SET deleted_at = '2024-01-01T00:00:00.000Z'"));
    // A new reference is needed, because removing the links has just changed the database.
    const auto unlinked = snapshot();
    // The catalogue is left out this time, so the faulty category is not reached and the missing
    // link is what makes the creation fail.
    EXPECT_THROW(m_service->create(m_session, QStringLiteral("Annexe"), {}, {}, false), std::runtime_error);
    EXPECT_EQ(snapshot(), unlinked);
}

TEST_F(ShopsTest, ListKeepsInactiveShopsAndAccessibleOnlyLiveLinksToLiveActiveShops)
{
    // These three creations take EST02, EST03 and EST04 and link the administrator to each. The
    // shop inserted next, EST05, has no link at all.
    const QString inactive = m_service->create(m_session, QStringLiteral("Inactive"), {}, {}, false).id;
    const QString deleted = m_service->create(m_session, QStringLiteral("Supprimée"), {}, {}, false).id;
    const QString unlinked = m_service->create(m_session, QStringLiteral("Sans lien"), {}, {}, false).id;
    const QString other = insertShop(QStringLiteral("EST05"), QStringLiteral("D'un autre"));
    execute(QStringLiteral("UPDATE establishments SET is_active = 0 WHERE id = ?"), { inactive });
    execute(QStringLiteral("UPDATE establishments SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE id = ?"), { deleted });
    execute(QStringLiteral("UPDATE user_establishments SET deleted_at = '2024-01-01T00:00:00.000Z' WHERE establishment_id = ?"),
            { unlinked });
    // Another organisation's shop is never listed.
    const QString foreignOrganization = newId();
    // Its shop also uses the code EST01, which is possible because codes only have to differ
    // within one organisation. If it were listed, EST01 would appear twice.
    m_database->organizations().insert(OrganizationsCompanion::insert(foreignOrganization, QStringLiteral("Autre"), QStringLiteral("XAF")));
    m_database->establishments().insert(
        EstablishmentsCompanion::insert(newId(), foreignOrganization, QStringLiteral("Ailleurs"), QStringLiteral("EST01")));

    // Only the deleted EST03 is missing. The inactive EST02 stays, and links play no part in this
    // list.
    EXPECT_EQ(codesOf(m_service->list(m_session.organization.id)), (QStringList { "EST01", "EST02", "EST04", "EST05" }));
    // Each of the others fails on one condition: EST02 is inactive, EST03 is deleted, the link to
    // EST04 is deleted and EST05 has none.
    EXPECT_EQ(codesOf(m_service->accessible(m_adminId)), (QStringList { "EST01" }));

    const QString cashierRole = m_database->roles().selectOne(QStringLiteral("code = 'cashier'"))->id;
    const QString cashier = m_database->users().insertReturning(UsersCompanion::insert(
        newId(), m_session.organization.id, QStringLiteral("Paul Mbarga"), QStringLiteral("paul"), QStringLiteral("x"))).id;
    // The link to EST05 is inserted before the one to EST01, yet EST01 must come first: the result
    // does not follow the order of the links.
    m_database->userEstablishments().insert(UserEstablishmentsCompanion::insert(newId(), cashier, other, cashierRole));
    m_database->userEstablishments().insert(UserEstablishmentsCompanion::insert(newId(), cashier, m_source.id, cashierRole));
    EXPECT_EQ(codesOf(m_service->accessible(cashier)), (QStringList { "EST01", "EST05" }));
}

TEST_F(ShopsTest, SettingTheComputersShopChangesOnlyThatColumn)
{
    const QString annexe = m_service->create(m_session, QStringLiteral("Annexe"), {}, {}, false).id;
    // A second computer set to the same shop as this one, to show that the change is limited to
    // the device asked for.
    DevicesCompanion otherComputer = DevicesCompanion::insert(newId(), QStringLiteral("Caisse 2"), QStringLiteral("windows"),
                                                              QStringLiteral("P02"));
    otherComputer.establishmentId = std::optional<QString>(m_source.id);
    m_database->devices().insert(otherComputer);
    // Taken after all preparations, so that the call below is the only thing between the two
    // snapshots.
    const auto before = snapshot();
    Device expected = *m_database->devices().findById(m_session.deviceId);

    m_service->setDeviceEstablishment(m_session.deviceId, annexe);

    // The expected row is the earlier one with this field replaced, so every other column, dates
    // included, must stay as it was.
    expected.establishmentId = annexe;
    EXPECT_EQ(*m_database->devices().findById(m_session.deviceId), expected);
    auto after = snapshot();
    EXPECT_NE(after.at("devices"), before.at("devices"));
    // Puts the earlier devices rows into the second snapshot, after checking that they differ. The
    // comparison then covers all the other tables, the synchronisation queue included.
    after["devices"] = before.at("devices");
    EXPECT_EQ(after, before) << "only the devices table changes";
    EXPECT_EQ(m_database->devices().findById(otherComputer.id.value())->establishmentId, m_source.id);

    // An id that matches no device is an error, not an update that silently changes nothing.
    EXPECT_THROW(m_service->setDeviceEstablishment(newId(), annexe), std::runtime_error);
}

} // namespace
