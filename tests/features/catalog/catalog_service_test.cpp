// The catalog's products and categories: the draft's validation in order, the uniqueness of
// reference and barcode, the opening stock movement, updates, lookups and searches.

#include "support/database_test.h"
#include "support/database_snapshot.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/catalog/data/catalog_service.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/inventory_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"

#include <functional>
#include <memory>

namespace {

// Runs CatalogService against a database that each test starts with one shop, a session holding
// two catalog rights and a default warehouse. Rows arrive by two paths: through the service when
// its rules are under test, and by direct insert when a test needs a state set up without them.
// Refusals are matched on exception type and exact French sentence, and many tests compare a
// snapshot of the database before and after to show that a refused call left no trace. The session
// has to be seeded before the warehouse and the products, because those rows carry the shop's id.
class CatalogServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since every step after it dereferences m_database.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("catalog.create"), QStringLiteral("catalog.update") });
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse =
            WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Magasin"), QStringLiteral("MAG"));
        // This is the warehouse in which the opening stock of a created product is expected, so
        // its id is kept for comparison.
        warehouse.isDefault = true;
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
        m_service = std::make_unique<CatalogService>(*m_database);
    }

    // A valid draft that tests then alter. With a sale price of 1000, a promotion of 999 passes
    // while 1000 and 1001 are refused.
    static ProductDraft draft(const QString& name)
    {
        return { .name = name, .purchasePrice = 100, .salePrice = 1000 };
    }

    // A product written directly, bypassing the service's rules.
    QString addProduct(const QString& establishment, const QString& name, const std::optional<QString>& sku,
                       const std::optional<QString>& barcode = std::nullopt, bool deleted = false, bool active = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), establishment, name);
        values.sku = sku;
        values.barcode = barcode;
        values.isActive = active;
        // The deletion date is set only on request; otherwise the column is left out of the values
        // and the row counts as live.
        if (deleted)
            values.deletedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        return m_database->products().insertReturning(values).id;
    }

    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    std::unique_ptr<CatalogService> m_service;
};

// Each invalid draft is tried both as a creation and as an update, because the two paths must
// refuse it with the same sentence.
TEST_F(CatalogServiceTest, RefusesAnInvalidDraftOrAMissingRightWritingNothing)
{
    // The rights are emptied on a copy, so m_session keeps its own for the cases that must get as
    // far as the validation.
    AppSession withoutRights = m_session;
    withoutRights.permissions = {};
    // Holds the reference E1 that the "taken reference" case collides with, and later serves as
    // the target of the update attempted without rights.
    const QString existing = addProduct(m_shop, QStringLiteral("Eau"), QStringLiteral("E1"));

    // One fault to inject into a valid draft, with the sentence it must produce; the name only
    // labels the trace when a case fails.
    struct Case {
        const char* name;
        std::function<void(ProductDraft&)> change;
        QString message;
    };
    const QString prices = QStringLiteral("Les prix ne peuvent pas être négatifs.");
    const QString promo = QStringLiteral("Le prix promotionnel doit être inférieur au prix de vente.");
    const QString tax = QStringLiteral("Taux de taxe invalide.");
    // Rows with two faults pin the order of the checks: a blank name is reported before a negative
    // price, and a negative price before an invalid tax rate. The taken reference is written " E1
    // ", so it is found only if the draft is trimmed before the lookup.
    const Case cases[] = {
        // The name comes first, even with every other value wrong.
        { "blank name", [](ProductDraft& d) { d.name = QStringLiteral("   "); d.salePrice = -1; },
          QStringLiteral("Le nom est obligatoire.") },
        { "negative sale price", [](ProductDraft& d) { d.salePrice = -1; d.taxRateBp = -1; }, prices },
        { "negative purchase price", [](ProductDraft& d) { d.purchasePrice = -1; }, prices },
        { "promo above the sale price", [](ProductDraft& d) { d.promoPrice = 1001; }, promo },
        // A promotion lowers the price: the price itself is no promotion.
        { "promo equal to the sale price", [](ProductDraft& d) { d.promoPrice = 1000; }, promo },
        { "negative promo", [](ProductDraft& d) { d.promoPrice = -1; }, promo },
        { "tax above 10000", [](ProductDraft& d) { d.taxRateBp = 10001; }, tax },
        { "negative tax", [](ProductDraft& d) { d.taxRateBp = -1; }, tax },
        { "taken reference", [](ProductDraft& d) { d.sku = QStringLiteral(" E1 "); },
          QStringLiteral("Cette référence est déjà utilisée par un autre produit.") },
        // A sign is never dropped on the way: −5 is refused, not kept as 5 or as −5.
        { "negative alert threshold", [](ProductDraft& d) { d.minStock = -5000; },
          QStringLiteral("Le seuil d'alerte ne peut pas être négatif.") },
        { "negative opening stock", [](ProductDraft& d) { d.initialStock = -5000; },
          QStringLiteral("Le stock initial ne peut pas être négatif.") },
        { "two scans run together", [](ProductDraft& d) { d.barcode = QStringLiteral("61511000000196151100000019"); },
          QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a 26.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The update needs a target other than the holder of E1, otherwise the "taken reference"
        // case would meet its own row. It is inserted before the snapshot so that it belongs to
        // the expected state.
        const QString other = addProduct(m_shop, QStringLiteral("Autre"), std::nullopt);
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        ProductDraft input = draft(QStringLiteral("Produit"));
        c.change(input);
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createProduct(m_session, input); }),
                  c.message);
        // An update also refuses a negative opening stock, although a valid one given to an update
        // creates no movement.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->updateProduct(m_session, other, input); }),
                  c.message);
        EXPECT_EQ(databaseSnapshot(*m_database), before);
    }
    // The loop has added one product per case, so the comparison below needs a new starting point.
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // The draft's name is empty as well, which shows that the right is checked before the draft:
    // the other order would give a ValidationException about the name.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->createProduct(withoutRights, draft(QString()));
              }),
              QStringLiteral("Action non autorisée (catalog.create)."));
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->updateProduct(withoutRights, existing, draft(QString()));
              }),
              QStringLiteral("Action non autorisée (catalog.update)."));
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createCategory(m_session, QStringLiteral(" ")); }),
              QStringLiteral("Le nom est obligatoire."));
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

// Values that lie just inside the limits are accepted, and text made only of blanks is stored as
// null.
TEST_F(CatalogServiceTest, AcceptsTheBoundaryValues)
{
    ProductDraft input = draft(QStringLiteral("  Savon  "));
    // One below the sale price of 1000 is the highest promotion accepted, and 10000 on the next
    // line is the highest tax rate.
    input.promoPrice = 999;
    input.taxRateBp = 10000;
    // After trimming nothing is left, so null is stored. That is why the same draft can be created
    // a second time below; it also shows that two products may share a name.
    input.barcode = QStringLiteral("  ");
    input.description = QStringLiteral("");
    const Product stored = m_service->createProduct(m_session, input);
    EXPECT_EQ(stored.name, QStringLiteral("Savon"));
    EXPECT_EQ(stored.promoPrice, 999);
    EXPECT_EQ(stored.taxRateBp, 10000);
    EXPECT_EQ(stored.barcode, std::nullopt);
    EXPECT_EQ(stored.description, std::nullopt);
    EXPECT_EQ(stored.establishmentId, m_shop);
    // An empty barcode never conflicts.
    EXPECT_NO_THROW(m_service->createProduct(m_session, input));
}

TEST_F(CatalogServiceTest, AReferenceOrBarcodeConflictsOnlyWithALiveProductOfTheShop)
{
    // This session needs no rights: it only supplies the id of a second shop, into which a product
    // is inserted directly.
    const AppSession elsewhere = seedSession(*m_database, QStringLiteral("Autre"), {});
    // `existing` writes the earlier product, `barcode` chooses which key the new draft fills, and
    // `conflicts` tells whether the creation must be refused.
    struct Case {
        const char* name;
        std::function<void()> existing;
        bool barcode;
        bool conflicts;
    };
    const Case cases[] = {
        { "same reference", [&] { addProduct(m_shop, QStringLiteral("A"), QStringLiteral("AB-12")); }, false, true },
        { "inactive product", [&] {
              // The two trailing arguments mean not deleted and not active: a product withdrawn
              // from sale still holds its reference.
              addProduct(m_shop, QStringLiteral("A"), QStringLiteral("AB-12"), std::nullopt, false, false);
          }, false, true },
        { "other case", [&] { addProduct(m_shop, QStringLiteral("A"), QStringLiteral("ab-12")); }, false, false },
        { "deleted product", [&] { addProduct(m_shop, QStringLiteral("A"), QStringLiteral("AB-12"), std::nullopt, true); },
          false, false },
        { "other shop", [&] { addProduct(elsewhere.establishment.id, QStringLiteral("A"), QStringLiteral("AB-12")); },
          false, false },
        { "same barcode", [&] { addProduct(m_shop, QStringLiteral("A"), std::nullopt, QStringLiteral("AB-12")); }, true,
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks the products of earlier cases as deleted, so that only the one written next can
        // conflict. The "other case" row, for instance, ends by creating a live AB-12, which would
        // make the "deleted product" and "other shop" cases fail.
        m_database->customStatement(QStringLiteral("UPDATE products SET deleted_at = '2026-01-01T00:00:00.000'"), {});
        // This has to follow the update above, which would otherwise mark the new row as deleted
        // too.
        c.existing();
        ProductDraft input = draft(QStringLiteral("Nouveau"));
        (c.barcode ? input.barcode : input.sku) = QStringLiteral("  AB-12 ");
        const QString label = c.barcode ? QStringLiteral("code-barres") : QStringLiteral("référence");
        if (c.conflicts) {
            EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createProduct(m_session, input); }),
                      QStringLiteral("Cette %1 est déjà utilisée par un autre produit.").arg(label));
        } else {
            // The cases without a conflict all fill the reference, so sku is the field to compare;
            // it comes back without the blanks typed around it.
            const Product stored = m_service->createProduct(m_session, input);
            EXPECT_EQ(stored.sku, QStringLiteral("AB-12"));
        }
    }
}

TEST_F(CatalogServiceTest, APhysicalProductGetsItsOpeningStockMovement)
{
    ProductDraft input = draft(QStringLiteral("Riz"));
    input.purchasePrice = 1200;
    // Quantities are whole numbers in thousandths, as with the −5 written -5000 earlier: 2500 is
    // an opening stock of 2.5.
    input.initialStock = 2500;
    const Product stored = m_service->createProduct(m_session, input);
    EXPECT_TRUE(stored.isStockable);

    // The condition "1" is true for every row, so this reads the whole table and also shows that
    // no second movement was written.
    const std::vector<StockMovement> movements = m_database->stockMovements().select(QStringLiteral("1"), {});
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].movementType, MovementType::initial);
    EXPECT_EQ(movements[0].referenceType, ReferenceType::product);
    // An opening movement has no other document behind it, so it refers to the product itself.
    EXPECT_EQ(movements[0].referenceId, stored.id);
    EXPECT_EQ(movements[0].warehouseId, m_warehouse);
    EXPECT_EQ(movements[0].quantityIn, 2500);
    // The opening stock is valued at the draft's purchase price, not at its sale price of 1000.
    EXPECT_EQ(movements[0].unitCost, 1200);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT count(*) FROM audit_logs WHERE action = 'create' AND entity_id = ?"),
                               { stored.id })
                  .toInt(),
              1);

    ProductDraft service = draft(QStringLiteral("Livraison"));
    service.productType = QStringLiteral("service");
    // An opening stock on a service is ignored rather than refused: the product is created and the
    // table still holds the single movement of the rice.
    service.initialStock = 5000;
    EXPECT_FALSE(m_service->createProduct(m_session, service).isStockable);
    EXPECT_EQ(m_database->stockMovements().select(QStringLiteral("1"), {}).size(), 1u);
}

// A batch is all or nothing, and its drafts are checked against each other as well as against the
// products already stored.
TEST_F(CatalogServiceTest, ProductsCreatedInOnePassAreStoredAsReturnedOrNoneIs)
{
    // Already in the shop before the batch, so that HUI-1 is a key taken outside it.
    addProduct(m_shop, QStringLiteral("Huile"), QStringLiteral("HUI-1"), QStringLiteral("111"));
    ProductDraft rice = draft(QStringLiteral("  Riz "));
    rice.sku = QStringLiteral(" RIZ-1 ");
    rice.initialStock = 4000;
    rice.promoPrice = 900;
    ProductDraft delivery = draft(QStringLiteral("Livraison"));
    delivery.productType = QStringLiteral("service");
    // Three digits are accepted as a barcode here, unlike the codes of 15 and 26 digits refused in
    // other tests.
    delivery.barcode = QStringLiteral("222");
    ProductDraft salt = draft(QStringLiteral("Sel"));
    salt.description = QStringLiteral("   ");

    // A key taken by the shop or by an earlier draft refuses the whole batch with its sentence.
    const std::pair<ProductDraft, QString> refused[] = {
        { [&] { ProductDraft d = salt; d.sku = QStringLiteral("HUI-1"); return d; }(), QStringLiteral("référence") },
        { [&] { ProductDraft d = salt; d.barcode = QStringLiteral(" 222"); return d; }(), QStringLiteral("code-barres") },
        { [&] { ProductDraft d = salt; d.sku = QStringLiteral("RIZ-1"); return d; }(), QStringLiteral("référence") },
    };
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // The faulty draft comes last, after two valid ones, so an unchanged snapshot shows that those
    // two were not kept either. The second and third cases collide only inside the batch: " 222"
    // with the delivery's barcode, and RIZ-1 with the rice's reference once its blanks are
    // trimmed.
    for (const auto& [last, label] : refused) {
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createProducts(m_session, { rice, delivery, last }); }),
                  QStringLiteral("Cette %1 est déjà utilisée par un autre produit.").arg(label));
        EXPECT_EQ(databaseSnapshot(*m_database), before);
    }

    // The same rice and delivery now go through, so the refused attempts have not left their keys
    // taken.
    const std::vector<Product> created = m_service->createProducts(m_session, { rice, delivery, salt });
    ASSERT_EQ(created.size(), 3u);
    // Nothing is read back, yet each row returned is the row stored and the change queued.
    for (const Product& product : created) {
        SCOPED_TRACE(product.name.toStdString());
        // Compares the complete row, so a column filled in by the database but missing from the
        // returned product would show up here.
        EXPECT_EQ(m_database->products().findById(product.id), product);
        const QString payload = m_database->connection()
                                    .selectValue(QStringLiteral("SELECT payload FROM sync_queue WHERE entity_id = ? "
                                                                "AND entity_type = 'product' AND operation = 'create'"),
                                                 { product.id })
                                    .toString();
        // The texts are compared, not just the values: the queued payload must be exactly the JSON
        // of the stored row, with its dates as ISO text.
        EXPECT_EQ(payload.toStdString(), m_database->products().findById(product.id)->toJson(DateTimeJson::IsoText).dump());
    }
    EXPECT_EQ(created[0].name, QStringLiteral("Riz"));
    EXPECT_EQ(created[0].sku, QStringLiteral("RIZ-1"));
    EXPECT_EQ(created[0].version, 1);
    EXPECT_EQ(created[0].syncStatus, QStringLiteral("pending"));
    EXPECT_FALSE(created[1].isStockable);
    EXPECT_EQ(created[2].description, std::nullopt);
    EXPECT_EQ(m_database->stockMovements().select(QStringLiteral("product_id = ?"), { created[0].id }).size(), 1u);
    // Three is one entry per product of the accepted batch; the three refused batches and the
    // direct insert of Huile have added none.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT count(*) FROM audit_logs WHERE action = 'create' AND entity_type = 'product'"))
                  .toInt(),
              3);
}

TEST_F(CatalogServiceTest, AnOpeningStockWithoutAnActiveWarehouseCreatesNothing)
{
    // Deactivates every warehouse, including the default one from the set-up, so the opening
    // movement has nowhere to go.
    m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_active = 0"), {});
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    ProductDraft input = draft(QStringLiteral("Riz"));
    input.initialStock = 1000;
    // The draft itself is valid; the refusal depends on the state of the shop. The snapshot then
    // shows that the product is not kept without its stock.
    EXPECT_EQ(businessRefusalOf<BusinessException>([&] { m_service->createProduct(m_session, input); }),
              QStringLiteral("Aucun entrepôt actif."));
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

// A value already stored is tolerated for as long as an update leaves it alone; the stricter rule
// applies again once it is typed anew or changed.
TEST_F(CatalogServiceTest, BarcodesAreKeptAsTypedWhateverTheirLastDigitAndStoredValuesAreNoBarToAChange)
{
    // A code stored before, whose last digit is not its EAN check digit (that would be 7): its
    // product's price still changes.
    ProductsCompanion stored = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Biscuits"));
    // In an eight-digit EAN the first digit weighs 3 and the others of the body are 0 here, so the
    // sum is 3 and the check digit 10 − 3 = 7, where this code ends in 1.
    stored.barcode = QStringLiteral("10000001");
    stored.salePrice = 500;
    const Product biscuits = m_database->products().insertReturning(stored);
    ProductDraft change = draft(QStringLiteral("Biscuits"));
    change.barcode = QStringLiteral("10000001");
    change.salePrice = 600;
    const Product updated = m_service->updateProduct(m_session, biscuits.id, change);
    EXPECT_EQ(updated.salePrice, 600);
    EXPECT_EQ(updated.barcode, QStringLiteral("10000001"));

    // A code of 15 digits stored earlier (by a peer, an older build, a GS1 scan) is no bar to its
    // product's changes while it is kept; typed anew or changed, it is refused.
    stored = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Lait"));
    stored.barcode = QStringLiteral("123456789012345");
    stored.salePrice = 800;
    const Product milk = m_database->products().insertReturning(stored);
    change = draft(QStringLiteral("Lait"));
    // The blanks must not make the code look changed: it is compared after trimming, and the
    // stored text stays without them.
    change.barcode = QStringLiteral(" 123456789012345 ");
    change.salePrice = 850;
    EXPECT_EQ(m_service->updateProduct(m_session, milk.id, change).salePrice, 850);
    EXPECT_EQ(m_database->products().findById(milk.id)->barcode, QStringLiteral("123456789012345"));
    // Only the last digit differs and the length is still 15, so it is the change itself that
    // brings the length rule back.
    change.barcode = QStringLiteral("123456789012346");
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->updateProduct(m_session, milk.id, change); }),
              QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a 15."));
    // The milk already holds this code, yet the refusal speaks of its length: a creation has no
    // stored value to keep, and the length is checked before the uniqueness.
    change.barcode = QStringLiteral("123456789012345");
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createProduct(m_session, change); }),
              QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a 15."));

    // A promotion stored at the price itself (an earlier build took one) is no bar either while the
    // two prices are kept; either one changed, the promotion must lie below the price.
    stored = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Savon"));
    stored.salePrice = 300;
    stored.promoPrice = 300;
    const Product soap = m_database->products().insertReturning(stored);
    change = draft(QStringLiteral("Savon de Marseille"));
    change.salePrice = 300;
    change.promoPrice = 300;
    EXPECT_EQ(m_service->updateProduct(m_session, soap.id, change).name, QStringLiteral("Savon de Marseille"));
    // The promotion stays at 300 while the price falls to 250. Having changed one of the pair, the
    // update is judged by the normal rule and refused, and the stored price remains 300.
    change.salePrice = 250;
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->updateProduct(m_session, soap.id, change); }),
              QStringLiteral("Le prix promotionnel doit être inférieur au prix de vente."));
    EXPECT_EQ(m_database->products().findById(soap.id)->salePrice, 300);

    // A shop's own codes of every length of the family, a label with letters, and a code of the
    // family with its check digit, are created as typed.
    const QStringList codes { QStringLiteral("20000002"), QStringLiteral("123456789012"), QStringLiteral("6151100000017"),
                              QStringLiteral("12345678901234"), QStringLiteral("RIZ-25KG-0001"), QStringLiteral("96385074") };
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        ProductDraft input = draft(QStringLiteral("Article ") + code);
        input.barcode = code;
        EXPECT_EQ(m_service->createProduct(m_session, input).barcode, code);
    }
}

TEST_F(CatalogServiceTest, AnUpdateKeepsTheTypeAndRefusesAnotherShopsProduct)
{
    ProductDraft input = draft(QStringLiteral("Riz"));
    input.sku = QStringLiteral("R1");
    const Product created = m_service->createProduct(m_session, input);
    input.name = QStringLiteral("Riz parfumé");
    // Neither this type nor the opening stock on the next line may take effect: an update keeps
    // the product physical and writes no movement.
    input.productType = QStringLiteral("service");
    input.initialStock = 3000;
    const Product updated = m_service->updateProduct(m_session, created.id, input);  // its own sku: no conflict
    EXPECT_EQ(updated.name, QStringLiteral("Riz parfumé"));
    EXPECT_EQ(updated.productType, QStringLiteral("physical"));
    EXPECT_TRUE(updated.isStockable);
    // An update raises the version by exactly one, counted from the version the creation returned.
    EXPECT_EQ(updated.version, created.version + 1);
    EXPECT_TRUE(m_database->stockMovements().select(QStringLiteral("1"), {}).empty());

    // This session does hold the update right, so the refusal below can come only from the product
    // belonging to another shop.
    const AppSession elsewhere = seedSession(*m_database, QStringLiteral("Autre"), { QStringLiteral("catalog.update") });
    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    // A product of another shop and an id that does not exist get the same sentence, so the answer
    // does not reveal that the first one exists.
    for (const QString& id : { created.id, newId() })
        EXPECT_EQ(businessRefusalOf<BusinessException>([&] { m_service->updateProduct(elsewhere, id, input); }),
                  QStringLiteral("Produit introuvable."));
    EXPECT_EQ(databaseSnapshot(*m_database), before);
}

TEST_F(CatalogServiceTest, FindsAndSearchesProducts)
{
    const QString water = addProduct(m_shop, QStringLiteral("Eau minérale"), std::nullopt, QStringLiteral("123"));
    const QString bySku = addProduct(m_shop, QStringLiteral("Bouteille"), QStringLiteral("X-EAU-2"));
    // The barcode "beau" contains "eau", yet this product must stay out of the results: the search
    // looks for the text in names and references, not inside barcodes.
    addProduct(m_shop, QStringLiteral("Jus"), std::nullopt, QStringLiteral("beau"));
    // Its name matches the search but it is inactive, so neither the barcode lookup nor the search
    // may return it.
    addProduct(m_shop, QStringLiteral("Eau gazeuse"), std::nullopt, QStringLiteral("456"), false, false);

    EXPECT_EQ(m_service->findByBarcode(m_shop, QStringLiteral("  123 ")).value().id, water);
    // The code given is a reference, not a barcode: the lookup also accepts a product's sku.
    EXPECT_EQ(m_service->findByBarcode(m_shop, QStringLiteral("X-EAU-2")).value().id, bySku);
    EXPECT_EQ(m_service->findByBarcode(m_shop, QStringLiteral("456")), std::nullopt);

    // The text is trimmed and matched without regard to case, anywhere in the value: "eau" finds
    // both "Eau minérale" and the reference X-EAU-2.
    const std::vector<Product> found = m_service->search(m_shop, QStringLiteral(" eau "), 60);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, bySku);  // by name: Bouteille, Eau minérale
    EXPECT_EQ(found[1].id, water);
    // Two products match, so a single result shows that the last argument caps the list.
    EXPECT_EQ(m_service->search(m_shop, QStringLiteral("eau"), 1).size(), 1u);
    // A quote typed into the search is only a value.
    EXPECT_TRUE(m_service->search(m_shop, QStringLiteral("' OR 1=1 --"), 60).empty());

    // The watched list, unlike the search, includes the inactive product, hence four. The
    // unique_ptr owns the returned query, and its rows are read at once, without running an event
    // loop.
    const std::unique_ptr<WatchedQuery> all(m_service->watchProducts(m_shop, nullptr));
    EXPECT_EQ(CatalogService::productsOf(*all).size(), 4u);
}

TEST_F(CatalogServiceTest, CreatesAndListsCategoriesByName)
{
    // Created first but expected second, so the list cannot simply be in order of insertion; the
    // blanks around the name are dropped.
    m_service->createCategory(m_session, QStringLiteral(" Épicerie "));
    const Category drinks = m_service->createCategory(m_session, QStringLiteral("Boissons"));
    EXPECT_EQ(drinks.parentId, std::nullopt);
    EXPECT_EQ(drinks.establishmentId, m_shop);
    const std::unique_ptr<WatchedQuery> query(m_service->watchCategories(m_shop, nullptr));
    const std::vector<Category> categories = CatalogService::categoriesOf(*query);
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, QStringLiteral("Boissons"));
    EXPECT_EQ(categories[1].name, QStringLiteral("Épicerie"));
}

} // namespace
